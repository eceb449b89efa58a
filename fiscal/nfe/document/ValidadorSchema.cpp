/*
 * Checks a document against a schema held in the resources and rewrites the validator's English
 * messages for the operator. The two steps are independent: validation returns the messages as
 * received, and the caller passes them on for rewriting.
 */
#include "fiscal/nfe/document/ValidadorSchema.h"

#include "platform/security/XmlSeguro.h"

#include <QRegularExpression>

namespace nfe {

bool ValidarXMLSchema(const QByteArray& xml, const QString& arquivoSchema, QStringList* erros)
{
    QStringList linhas;
    const bool ok = XmlSeguro::validaSchema(xml, QStringLiteral(":/nfe/dados/schemas/") + arquivoSchema, linhas);
    // The list is replaced, not appended to, and this happens on success too, so lines from an
    // earlier call do not remain.
    if (erros) *erros = linhas;
    return ok;
}

QString ErroSchemaLegivel(const QString& texto)
{
    static const QRegularExpression espaco(QStringLiteral("\\{[^}]*\\}"));
    QString t = texto;
    // Namespaces go first because the rules expect the bare element name between the quotes.
    t.remove(espaco);
    struct Regra {
        QRegularExpression de;
        QString para;
    };
    // Order matters: the rule with "Expected is" must precede the shorter "not expected" one,
    // which would otherwise match first and leave the tail in English. In it the expected names
    // are \3, since \2 is the optional "one of".
    static const QList<Regra> regras = {
        {QRegularExpression(QStringLiteral("Element '([^']*)': Missing child element\\(s\\)\\. Expected is \\( ([^)]*) \\)\\.?")),
         QStringLiteral("campo \\1: falta o campo \\2")},
        {QRegularExpression(QStringLiteral("Element '([^']*)': This element is not expected\\. Expected is( one of)? \\( ([^)]*) \\)\\.?")),
         QStringLiteral("campo \\1 fora do lugar: era esperado \\3")},
        {QRegularExpression(QStringLiteral("Element '([^']*)': This element is not expected\\.?")), QStringLiteral("campo \\1 não esperado")},
        {QRegularExpression(QStringLiteral("Element '([^']*)': \\[facet '[^']*'\\] The value '([^']*)' [^\\r\\n]*")),
         QStringLiteral("campo \\1: valor '\\2' não permitido")},
        {QRegularExpression(QStringLiteral("Element '([^']*)': \\[facet '[^']*'\\] The value has a length of '([^']*)'[^\\r\\n]*")),
         QStringLiteral("campo \\1: tamanho \\2 não permitido")},
        {QRegularExpression(QStringLiteral("Element '([^']*)': '([^']*)' is not a valid value[^\\r\\n]*")),
         QStringLiteral("campo \\1: valor '\\2' não permitido")},
    };
    for (const Regra& r : regras) t.replace(r.de, r.para);
    return t;
}

} // namespace nfe
