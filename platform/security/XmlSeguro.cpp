#include "platform/security/XmlSeguro.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

namespace {

std::once_flag g_iniciado;
std::mutex g_schemas;

struct SchemaCompilado {
    xmlSchemaPtr schema = nullptr;
};

QHash<QString, SchemaCompilado>& cacheSchemas()
{
    static QHash<QString, SchemaCompilado> c;
    return c;
}

void juntaErro(void* ctx, const xmlError* e)
{
    auto* lista = static_cast<QStringList*>(ctx);
    if (e && e->message)
        lista->append(QString::fromUtf8(e->message).trimmed());
}

void silencia(void*, const char*, ...) {}

xmlSchemaPtr schemaDe(const QString& caminho, QString& erro)
{
    std::lock_guard<std::mutex> trava(g_schemas);
    auto& c = cacheSchemas();
    auto it = c.find(caminho);
    if (it != c.end())
        return it->schema;
    QStringList erros;
    const QByteArray nome = QFile::encodeName(caminho);
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(nome.constData());
    xmlSchemaSetParserStructuredErrors(pctx, reinterpret_cast<xmlStructuredErrorFunc>(juntaErro), &erros);
    xmlSchemaPtr s = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (!s) {
        erro = QStringLiteral("Schema inválido: ") + caminho + QStringLiteral("\r\n") + erros.join(QStringLiteral("\r\n"));
        return nullptr;
    }
    c.insert(caminho, SchemaCompilado{s});
    return s;
}

} // namespace

namespace XmlSeguro {

void inicia()
{
    std::call_once(g_iniciado, [] {
        xmlInitParser();
        // Nothing is ever fetched from the network, whatever a document or schema asks.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        xmlSetGenericErrorFunc(nullptr, silencia);
    });
}

xmlDoc* le(const QByteArray& xml, QString* erro)
{
    inicia();
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, xml.constData(), int(xml.size()), "documento.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
    if (!doc && erro) {
        const xmlError* e = xmlCtxtGetLastError(ctx);
        *erro = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("XML mal formado");
    }
    xmlFreeParserCtxt(ctx);
    return doc;
}

bool validaSchema(const QByteArray& xml, const QString& arquivoSchema, QString& erro)
{
    inicia();
    erro.clear();
    if (arquivoSchema.trimmed().isEmpty()) {
        erro = QStringLiteral("Arquivo de Schema não especificado");
        return false;
    }
    if (!QFileInfo::exists(arquivoSchema)) {
        erro = QStringLiteral("Arquivo \r\n") + arquivoSchema + QStringLiteral("\r\nNão encontrado");
        return false;
    }
    xmlSchemaPtr schema = schemaDe(arquivoSchema, erro);
    if (!schema)
        return false;
    xmlDocPtr doc = le(xml, &erro);
    if (!doc)
        return false;
    QStringList erros;
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctx, reinterpret_cast<xmlStructuredErrorFunc>(juntaErro), &erros);
    const int r = xmlSchemaValidateDoc(vctx, doc);
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    if (r != 0) {
        erro = erros.isEmpty() ? QStringLiteral("Documento inválido pelo schema") : erros.join(QStringLiteral("\r\n"));
        return false;
    }
    return true;
}

} // namespace XmlSeguro
