#pragma once
// Enveloped XML-DSig as the fiscal layouts demand: inclusive C14N 1.0, RSA-SHA1, SHA-1 digest,
// one Reference "#Id" to the signed element, KeyInfo with the signer's X.509 certificate,
// written without any blank between elements.

#include <QByteArray>
#include <QString>

class Certificado;

namespace AssinaturaXml {

// Signs the first element named `elementoInf` (found by its Id attribute) whose parent is named
// `elementoDoc`; the Signature becomes the parent's last child (an older Signature there is replaced).
// Returns the whole document, UTF-8 with its XML declaration. Throws ErroSeguranca.
QByteArray assina(const QByteArray& xml, const QString& elementoDoc, const QString& elementoInf,
                  const Certificado& certificado);

// Checks every Signature of the document that refers to an element named `elementoInf`: the
// reference must name that element's Id, the digest must match and the signature value must verify
// with the certificate carried in KeyInfo. When `certificadoEsperado` is given the carried certificate
// must be that one. Returns false with the reason in `erro`.
bool verifica(const QByteArray& xml, const QString& elementoInf, QString& erro,
              const Certificado* certificadoEsperado = nullptr);

} // namespace AssinaturaXml
