/*
 * Computes SHA-1 and SHA-256 digests and RSA signatures with OpenSSL. The digest functions and
 * assinaRsa work on raw bytes, while sha256Hex turns text into UTF-8, picks between digest and
 * signature, and gives the result in hexadecimal.
 */
#include "platform/security/Hash.h"

#include "platform/security/Certificado.h"
#include "platform/security/ErroSeguranca.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace Hash {

QByteArray sha1(const QByteArray& dados)
{
    QByteArray r(SHA_DIGEST_LENGTH, Qt::Uninitialized);
    SHA1(reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size()),
         reinterpret_cast<unsigned char*>(r.data()));
    return r;
}

QByteArray assinaRsa(EVP_PKEY* chave, const EVP_MD* resumo, const QByteArray& dados)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t n = 0;
    QByteArray r;
    // The first EVP_DigestSign has no output buffer and only reports the largest signature size in
    // n; the second signs. A 2048-bit key gives n = 256.
    if (EVP_DigestSignInit(ctx, nullptr, resumo, nullptr, chave) == 1
        && EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size())) == 1) {
        r.resize(qsizetype(n));
        // The second call may set n lower than the first, hence the resize; on failure the
        // half-filled buffer is cleared so the caller sees an empty result.
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(r.data()), &n,
                           reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size())) == 1)
            r.resize(qsizetype(n));
        else
            r.clear();
    }
    EVP_MD_CTX_free(ctx);
    return r;
}

QByteArray sha256(const QByteArray& dados)
{
    QByteArray r(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size()),
           reinterpret_cast<unsigned char*>(r.data()));
    return r;
}

QString sha256Hex(const QString& texto, bool assinar, const Certificado* certificado, bool maiusculas)
{
    const QByteArray dados = texto.toUtf8();
    QByteArray saida;
    if (!assinar) {
        saida = sha256(dados);
    } else {
        // Checked before signing, so a missing certificate and one without a key give the same
        // typed error.
        if (!certificado || !certificado->temChavePrivada())
            throw ErroSemChavePrivada(QStringLiteral("Certificado sem chave privada: não é possível assinar."));
        saida = certificado->assinaSha256(dados);
    }
    // A digest gives 64 characters; a signature gives two per byte, so 512 with a 2048-bit key.
    const QString hex = QString::fromLatin1(saida.toHex());
    return maiusculas ? hex.toUpper() : hex;
}

} // namespace Hash
