#pragma once
// Digests used by the fiscal engine (SHA-1 for XML-DSig, QR codes and the CSRT hash; SHA-256 for the point of sale).

#include <QByteArray>
#include <QString>

class Certificado;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_md_st EVP_MD;

namespace Hash {

QByteArray sha1(const QByteArray& dados);     // 20 raw bytes
QByteArray sha256(const QByteArray& dados);   // 32 raw bytes

// RSA PKCS#1 v1.5 signature of `dados` over the digest `resumo` (EVP_sha1(), EVP_sha256()) with
// the private key `chave`; empty when OpenSSL refuses (the caller says what failed).
QByteArray assinaRsa(EVP_PKEY* chave, const EVP_MD* resumo, const QByteArray& dados);

// Hexadecimal text of the SHA-256 of `texto` (UTF-8); when `assinar` is true the digest is signed
// (RSA PKCS#1 v1.5 over SHA-256) with the certificate's private key and the signature is given in hex instead.
QString sha256Hex(const QString& texto, bool assinar = false, const Certificado* certificado = nullptr,
                  bool maiusculas = false);

} // namespace Hash
