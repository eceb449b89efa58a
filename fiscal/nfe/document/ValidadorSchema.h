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

// A validation message as the operator can read it: the namespaces taken out of element names and
// the validator's usual sentences said in Portuguese ("Element 'CSOSN': [facet 'enumeration'] The
// value '' is not an element of the set ..." → "campo CSOSN: valor '' não permitido"); any other
// text passes unchanged.
QString ErroSchemaLegivel(const QString& texto);

} // namespace nfe
