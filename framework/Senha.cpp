#include "framework/Senha.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

constexpr int Iteracoes = 30000;
constexpr int TamanhoSal = 16;
constexpr int TamanhoHash = 32;

QByteArray deriva(const QString& senha, const QByteArray& sal, int iteracoes)
{
    const QByteArray s = senha.toUtf8();
    QByteArray saida(TamanhoHash, '\0');
    if (PKCS5_PBKDF2_HMAC(s.constData(), s.size(), reinterpret_cast<const unsigned char*>(sal.constData()), sal.size(),
                          iteracoes, EVP_sha256(), saida.size(), reinterpret_cast<unsigned char*>(saida.data())) != 1)
        throw std::runtime_error("Falha ao calcular o resumo da senha.");
    return saida;
}

} // namespace

QString CodificaSenha(const QString& senha)
{
    QByteArray sal(TamanhoSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), sal.size()) != 1)
        throw std::runtime_error("Falha ao gerar o sal da senha.");
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(Iteracoes)
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(deriva(senha, sal, Iteracoes).toBase64()));
}

bool ConfereSenha(const QString& senha, const QString& hashGuardado)
{
    const QStringList partes = hashGuardado.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iteracoes = partes[1].toInt(&ok);
    if (!ok || iteracoes < 1000 || iteracoes > 10000000) return false;
    const QByteArray sal = QByteArray::fromBase64(partes[2].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(partes[3].toLatin1());
    if (sal.isEmpty() || esperado.size() != TamanhoHash) return false;
    const QByteArray calculado = deriva(senha, sal, iteracoes);
    return CRYPTO_memcmp(calculado.constData(), esperado.constData(), TamanhoHash) == 0;
}
