#pragma once
// Digests used by the fiscal engine (SHA-1 for XML-DSig, QR codes and the CSRT hash; SHA-256 for the point of sale).

#include <QByteArray>
#include <QString>

class Certificado;

namespace Hash {

QByteArray sha1(const QByteArray& dados);     // 20 raw bytes
QByteArray sha256(const QByteArray& dados);   // 32 raw bytes

// Hexadecimal text of the SHA-256 of `texto` (UTF-8); when `assinar` is true the digest is signed
// (RSA PKCS#1 v1.5 over SHA-256) with the certificate's private key and the signature is given in hex instead.
QString sha256Hex(const QString& texto, bool assinar = false, const Certificado* certificado = nullptr,
                  bool maiusculas = false);

} // namespace Hash
