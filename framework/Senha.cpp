#include "framework/Senha.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

// PBKDF2-HMAC-SHA256: 600,000 iterations is today's recommendation for this algorithm.
constexpr int Iteracoes = 600000;
constexpr int TamanhoSal = 16;
constexpr int TamanhoHash = 32;

QByteArray deriva(const QString& senha, const QByteArray& sal, int iteracoes)
{
    const QByteArray s = senha.toUtf8();
    QByteArray saida(TamanhoHash, '\0');
    if (PKCS5_PBKDF2_HMAC(s.constData(), int(s.size()), reinterpret_cast<const unsigned char*>(sal.constData()), int(sal.size()),
                          iteracoes, EVP_sha256(), int(saida.size()), reinterpret_cast<unsigned char*>(saida.data())) != 1)
        throw std::runtime_error("Falha ao calcular o resumo da senha.");
    return saida;
}

struct HashGuardado {
    int iteracoes = 0;
    QByteArray sal, hash;
};

bool interpreta(const QString& guardado, HashGuardado& h)
{
    const QStringList partes = guardado.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    h.iteracoes = partes[1].toInt(&ok);
    if (!ok || h.iteracoes < 1000 || h.iteracoes > 10000000) return false;
    h.sal = QByteArray::fromBase64(partes[2].toLatin1());
    h.hash = QByteArray::fromBase64(partes[3].toLatin1());
    return !h.sal.isEmpty() && h.hash.size() == TamanhoHash;
}

} // namespace

int IteracoesSenha() { return Iteracoes; }

QByteArray NovoSal(int bytes)
{
    QByteArray sal(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), int(sal.size())) != 1)
        throw std::runtime_error("Falha ao gerar o sal da senha.");
    return sal;
}

QString CodificaSenha(const QString& senha)
{
    const QByteArray sal = NovoSal(TamanhoSal);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(Iteracoes)
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(deriva(senha, sal, Iteracoes).toBase64()));
}

bool ConfereSenha(const QString& senha, const QString& hashGuardado)
{
    HashGuardado h;
    if (!interpreta(hashGuardado, h)) return false;
    const QByteArray calculado = deriva(senha, h.sal, h.iteracoes);
    return CRYPTO_memcmp(calculado.constData(), h.hash.constData(), TamanhoHash) == 0;
}

bool SenhaDesatualizada(const QString& hashGuardado)
{
    HashGuardado h;
    return !interpreta(hashGuardado, h) || h.iteracoes < Iteracoes;
}

QString ChaveIdentificacaoSenha(const QString& senha, const QByteArray& salBanco)
{
    if (salBanco.size() < TamanhoSal) throw std::runtime_error("Sal de identificação de senhas inválido.");
    return QString::fromLatin1(deriva(senha, salBanco, Iteracoes).toBase64());
}
