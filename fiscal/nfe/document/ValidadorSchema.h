#pragma once
// Schema validation of NF-e documents against the official schemas shipped with the engine
// (resources under :/nfe/dados/schemas). Each schema is parsed once and kept for the process.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nfe {

// Validates `xml` (UTF-8) against the schema file of the package ("nfe_v4.00.xsd",
// "procNFe_v4.00.xsd" ...). Returns true when valid; otherwise `erros` gets one line per error
// ("linha N: message"). A schema that cannot be found or parsed is reported in `erros` too.
bool ValidarXMLSchema(const QByteArray& xml, const QString& arquivoSchema, QStringList* erros = nullptr);

} // namespace nfe
