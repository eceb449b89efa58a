#pragma once
// The workstation's certificate store: a folder of A1 certificates (PKCS#12 files ".pfx" or
// ".p12"). A certificate is listed, and loaded by its serial number, when it opens with the
// password of the settings or has none; the password itself is never part of a message.

#include <QDateTime>
#include <QList>
#include <QString>

class Certificado;

struct CertificadoDoRepositorio {
    QString numeroSerie;    // upper-case hexadecimal
    QString razaoSocial;
    QString cnpj;
    QDateTime validade;
    QString certificadora;  // common name of the issuer
    QString arquivo;
};

namespace RepositorioCertificados {

// Every certificate of the folder that opens (files in name order); files that do not open are
// left out. An empty or missing folder gives an empty list.
QList<CertificadoDoRepositorio> lista(const QString& pasta, const QString& senha);

// Loads the certificate of that serial number (case and blanks ignored). Throws ErroSeguranca
// when no certificate of the folder has it.
void carrega(Certificado& cert, const QString& pasta, const QString& numeroSerie, const QString& senha);

} // namespace RepositorioCertificados
