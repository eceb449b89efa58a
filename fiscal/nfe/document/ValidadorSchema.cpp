#include "fiscal/nfe/document/ValidadorSchema.h"

#include "platform/security/XmlSeguro.h"

namespace nfe {

bool ValidarXMLSchema(const QByteArray& xml, const QString& arquivoSchema, QStringList* erros)
{
    QStringList linhas;
    const bool ok = XmlSeguro::validaSchema(xml, QStringLiteral(":/nfe/dados/schemas/") + arquivoSchema, linhas);
    if (erros) *erros = linhas;
    return ok;
}

} // namespace nfe
