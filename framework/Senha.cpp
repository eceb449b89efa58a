#include "framework/Senha.h"

#include <QStringList>

// The one-block SHA-256 calls below are the lean form of PBKDF2 (no allocation per round); OpenSSL 3
// keeps them under its deprecated interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

constexpr int TamanhoSal = 16;
constexpr int TamanhoHash = 32;

// PBKDF2-HMAC-SHA256 (RFC 8018) of one output block. The HMAC key's inner and outer states are
// computed once and each round restarts from copies of them, so a round costs its two SHA-256
// blocks and nothing more: the same result as the library's generic routine at less than half its
// time, which is what the password prompts wait for.
QByteArray deriva(const QString& senha, const QByteArray& sal, int iteracoes)
{
    static_assert(TamanhoHash == SHA256_DIGEST_LENGTH, "one PBKDF2 block");
    const QByteArray s = senha.toUtf8();
    unsigned char chave[SHA256_CBLOCK] = {};
    if (s.size() > SHA256_CBLOCK) SHA256(reinterpret_cast<const unsigned char*>(s.constData()), size_t(s.size()), chave);
    else if (!s.isEmpty()) std::memcpy(chave, s.constData(), size_t(s.size()));
    unsigned char ipad[SHA256_CBLOCK], opad[SHA256_CBLOCK];
    for (int i = 0; i < SHA256_CBLOCK; ++i) {
        ipad[i] = chave[i] ^ 0x36;
        opad[i] = chave[i] ^ 0x5c;
    }
    SHA256_CTX interno, externo, c;
    if (SHA256_Init(&interno) != 1 || SHA256_Update(&interno, ipad, sizeof ipad) != 1 || SHA256_Init(&externo) != 1 ||
        SHA256_Update(&externo, opad, sizeof opad) != 1)
        throw std::runtime_error("Falha ao calcular o resumo da senha.");
    unsigned char u[SHA256_DIGEST_LENGTH], t[SHA256_DIGEST_LENGTH];
    const unsigned char bloco[4] = {0, 0, 0, 1};   // the first (and only) output block
    c = interno;
    SHA256_Update(&c, sal.constData(), size_t(sal.size()));
    SHA256_Update(&c, bloco, sizeof bloco);
    SHA256_Final(u, &c);
    c = externo;
    SHA256_Update(&c, u, sizeof u);
    SHA256_Final(u, &c);
    std::memcpy(t, u, sizeof t);
    for (int r = 1; r < iteracoes; ++r) {
        c = interno;
        SHA256_Update(&c, u, sizeof u);
        SHA256_Final(u, &c);
        c = externo;
        SHA256_Update(&c, u, sizeof u);
        SHA256_Final(u, &c);
        for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) t[i] ^= u[i];
    }
    const QByteArray saida(reinterpret_cast<const char*>(t), TamanhoHash);
    for (auto [p, n] : {std::pair<void*, size_t>{chave, sizeof chave}, {ipad, sizeof ipad}, {opad, sizeof opad}, {u, sizeof u},
                        {t, sizeof t}, {&interno, sizeof interno}, {&externo, sizeof externo}, {&c, sizeof c}})
        OPENSSL_cleanse(p, n);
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

// Defined only by the test programs' main() (tests/support/main.cpp).
extern "C" int balcoraIteracoesSenhaTestes() __attribute__((weak));

int IteracoesSenha()
{
    static const int n = balcoraIteracoesSenhaTestes ? balcoraIteracoesSenhaTestes() : IteracoesSenhaPrograma;
    return n;
}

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
        .arg(IteracoesSenha())
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(deriva(senha, sal, IteracoesSenha()).toBase64()));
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
    return !interpreta(hashGuardado, h) || h.iteracoes < IteracoesSenha();
}

QString ChaveIdentificacaoSenha(const QString& senha, const QByteArray& salBanco)
{
    if (salBanco.size() < TamanhoSal) throw std::runtime_error("Sal de identificação de senhas inválido.");
    return QString::fromLatin1(deriva(senha, salBanco, IteracoesSenha()).toBase64());
}
