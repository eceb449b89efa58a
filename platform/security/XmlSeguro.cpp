/*
 * Parses XML held in memory and validates it against schemas through libxml2, which is configured
 * once per process. Both validaSchema overloads run valida, which takes a compiled schema from a
 * shared cache, parses the document with le and gathers the errors in a list; they differ only in
 * how they render that list. Schemas kept as Qt resources are read through input callbacks
 * registered by inicia. That set-up has to precede the other libxml2 work, so le and valida both
 * begin with it.
 */
#include "platform/security/XmlSeguro.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <cstring>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

namespace {

std::once_flag g_iniciado;
// Held by schemaDe during both lookup and compilation, so two threads asking for the same path
// compile it once.
std::mutex g_schemas;

struct SchemaCompilado {
    xmlSchemaPtr schema = nullptr;
};

QHash<QString, SchemaCompilado>& cacheSchemas()
{
    // Nothing removes an entry, so a schema pointer stays usable after the lock is released. A
    // schema file changed on disk is not read again while the program runs.
    static QHash<QString, SchemaCompilado> c;
    return c;
}

// One validation or parsing error, as libxml2 reports it.
struct Erro {
    int linha = 0;
    QString mensagem;
};

// `ctx` is the list registered together with this handler. libxml2 ends its messages with a line
// break, hence the trim.
void juntaErro(void* ctx, const xmlError* e)
{
    auto* lista = static_cast<QList<Erro>*>(ctx);
    if (e && e->message)
        lista->append({e->line, QString::fromUtf8(e->message).trimmed()});
}

QString juntaMensagens(const QList<Erro>& erros)
{
    QStringList l;
    for (const Erro& e : erros) l << e.mensagem;
    return l.join(QStringLiteral("\r\n"));
}

void silencia(void*, const char*, ...) {}

// Resources (":/…") reach libxml2 as "qrc:/…" addresses, so a schema's includes resolve there too.
const char kQrc[] = "qrc:";
// sizeof counts the terminating zero, so the comparison covers the four characters of "qrc:".
int casaQrc(const char* uri) { return uri && std::strncmp(uri, kQrc, sizeof(kQrc) - 1) == 0; }
void* abreQrc(const char* uri)
{
    // Turns the address back into a resource name: "qrc:/x/a.xsd" loses four characters and
    // becomes ":/x/a.xsd".
    auto* arquivo = new QFile(QLatin1Char(':') + QString::fromUtf8(uri + sizeof(kQrc) - 1));
    if (!arquivo->open(QIODevice::ReadOnly)) {
        delete arquivo;
        return nullptr;
    }
    return arquivo;
}
int leQrc(void* contexto, char* buffer, int tamanho) { return int(static_cast<QFile*>(contexto)->read(buffer, tamanho)); }
int fechaQrc(void* contexto)
{
    delete static_cast<QFile*>(contexto);
    return 0;
}

xmlSchemaPtr schemaDe(const QString& caminho, QList<Erro>& erros)
{
    std::lock_guard<std::mutex> trava(g_schemas);
    auto& c = cacheSchemas();
    auto it = c.find(caminho);
    if (it != c.end())
        return it->schema;
    // ":/x/a.xsd" becomes "qrc:/x/a.xsd"; relative includes resolve against that address and so
    // come back to abreQrc.
    const QByteArray nome = caminho.startsWith(QLatin1String(":/")) ? QByteArray(kQrc) + caminho.mid(1).toUtf8()
                                                                     : QFile::encodeName(caminho);
    QList<Erro> carga;
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(nome.constData());
    xmlSchemaSetParserStructuredErrors(pctx, reinterpret_cast<xmlStructuredErrorFunc>(juntaErro), &carga);
    xmlSchemaPtr s = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (!s) {
        // A failure is not cached, so the next call tries to load the schema again. The summary
        // goes in before the parser's own messages.
        erros.append({0, QStringLiteral("Schema inválido: ") + caminho});
        erros.append(carga);
        return nullptr;
    }
    c.insert(caminho, SchemaCompilado{s});
    return s;
}

// Validates, collecting every error; false with `erros` filled when invalid.
bool valida(const QByteArray& xml, const QString& arquivoSchema, QList<Erro>& erros)
{
    XmlSeguro::inicia();
    if (arquivoSchema.trimmed().isEmpty()) {
        erros.append({0, QStringLiteral("Arquivo de Schema não especificado")});
        return false;
    }
    if (!QFileInfo::exists(arquivoSchema)) {
        erros.append({0, QStringLiteral("Arquivo \r\n") + arquivoSchema + QStringLiteral("\r\nNão encontrado")});
        return false;
    }
    xmlSchemaPtr schema = schemaDe(arquivoSchema, erros);
    if (!schema)
        return false;
    QString erroLeitura;
    xmlDocPtr doc = XmlSeguro::le(xml, &erroLeitura);
    if (!doc) {
        erros.append({0, erroLeitura});
        return false;
    }
    // The compiled schema is shared, but this context belongs to one call, so validation runs
    // outside the cache lock.
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctx, reinterpret_cast<xmlStructuredErrorFunc>(juntaErro), &erros);
    const int r = xmlSchemaValidateDoc(vctx, doc);
    xmlSchemaFreeValidCtxt(vctx);
    xmlFreeDoc(doc);
    // libxml2 returns a positive code for an invalid document and -1 for an internal error, which
    // may report nothing; the general message keeps a failure from having an empty list.
    if (r != 0 && erros.isEmpty()) erros.append({0, QStringLiteral("Documento inválido pelo schema")});
    return r == 0;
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
        // libxml2 tries the handlers registered last first, so "qrc:" addresses are claimed before
        // its built-in file handlers see them.
        xmlRegisterInputCallbacks(casaQrc, abreQrc, leQrc, fechaQrc);
    });
}

xmlDoc* le(const QByteArray& xml, QString* erro)
{
    inicia();
    xmlParserCtxtPtr ctx = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadMemory(ctx, xml.constData(), int(xml.size()), "documento.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
    if (!doc && erro) {
        // The error belongs to `ctx`, so its text is copied before the context is freed.
        const xmlError* e = xmlCtxtGetLastError(ctx);
        *erro = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("XML mal formado");
    }
    xmlFreeParserCtxt(ctx);
    return doc;
}

bool validaSchema(const QByteArray& xml, const QString& arquivoSchema, QString& erro)
{
    QList<Erro> erros;
    const bool ok = valida(xml, arquivoSchema, erros);
    erro = ok ? QString() : juntaMensagens(erros);
    return ok;
}

bool validaSchema(const QByteArray& xml, const QString& arquivoSchema, QStringList& linhas)
{
    QList<Erro> erros;
    const bool ok = valida(xml, arquivoSchema, erros);
    linhas.clear();
    for (const Erro& e : erros) linhas << (e.linha > 0 ? QStringLiteral("linha %1: %2").arg(e.linha).arg(e.mensagem) : e.mensagem);
    return ok;
}

} // namespace XmlSeguro
