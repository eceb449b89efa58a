#include "fiscal/nfe/document/ValidadorSchema.h"

#include <QFile>
#include <QHash>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace nfe {

namespace {

// libxml2 reads "qrc:/..." addresses (the schema and everything it includes) from the resources.
const char kEsquema[] = "qrc:";

int casaQrc(const char* uri) { return uri && std::strncmp(uri, kEsquema, sizeof(kEsquema) - 1) == 0; }

void* abreQrc(const char* uri)
{
    auto* arquivo = new QFile(QLatin1Char(':') + QString::fromUtf8(uri + sizeof(kEsquema) - 1));
    if (!arquivo->open(QIODevice::ReadOnly)) {
        delete arquivo;
        return nullptr;
    }
    return arquivo;
}

int leQrc(void* contexto, char* buffer, int tamanho)
{
    return int(static_cast<QFile*>(contexto)->read(buffer, tamanho));
}

int fechaQrc(void* contexto)
{
    delete static_cast<QFile*>(contexto);
    return 0;
}

void registraLeitor()
{
    static std::once_flag feito;
    std::call_once(feito, [] {
        xmlInitParser();
        xmlRegisterInputCallbacks(casaQrc, abreQrc, leQrc, fechaQrc);
    });
}

struct Erros {
    QStringList linhas;
};

void coletaErro(void* contexto, const xmlError* erro)
{
    auto* e = static_cast<Erros*>(contexto);
    if (!erro)
        return;
    QString msg = QString::fromUtf8(erro->message ? erro->message : "erro desconhecido").trimmed();
    e->linhas.append(QStringLiteral("linha %1: %2").arg(erro->line).arg(msg));
}

struct Esquema {
    xmlSchemaPtr schema = nullptr;
    QStringList errosCarga;
};

Esquema& carrega(const QString& arquivo)
{
    static QHash<QString, Esquema> cache;
    static std::mutex trava;
    std::lock_guard<std::mutex> l(trava);
    auto it = cache.find(arquivo);
    if (it != cache.end())
        return *it;
    registraLeitor();
    Esquema esquema;
    const QByteArray endereco = QByteArray(kEsquema) + "/nfe/dados/schemas/" + arquivo.toUtf8();
    if (!QFile::exists(QStringLiteral(":/nfe/dados/schemas/") + arquivo)) {
        esquema.errosCarga.append(QStringLiteral("Arquivo de schema não encontrado: ") + arquivo);
    } else {
        Erros erros;
        xmlSchemaParserCtxtPtr ctx = xmlSchemaNewParserCtxt(endereco.constData());
        xmlSchemaSetParserStructuredErrors(ctx, reinterpret_cast<xmlStructuredErrorFunc>(coletaErro), &erros);
        esquema.schema = xmlSchemaParse(ctx);
        xmlSchemaFreeParserCtxt(ctx);
        if (!esquema.schema)
            esquema.errosCarga = erros.linhas.isEmpty() ? QStringList{QStringLiteral("Schema inválido: ") + arquivo}
                                                        : erros.linhas;
    }
    return *cache.insert(arquivo, esquema);
}

} // namespace

bool ValidarXMLSchema(const QByteArray& xml, const QString& arquivoSchema, QStringList* erros)
{
    Esquema& esquema = carrega(arquivoSchema);
    if (!esquema.schema) {
        if (erros)
            *erros = esquema.errosCarga;
        return false;
    }
    Erros coletados;
    xmlSetStructuredErrorFunc(&coletados, reinterpret_cast<xmlStructuredErrorFunc>(coletaErro));
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "documento.xml", "UTF-8", XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc) {
        if (erros)
            *erros = QStringList{QStringLiteral("XML mal formado")} + coletados.linhas;
        return false;
    }
    xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(esquema.schema);
    xmlSchemaSetValidStructuredErrors(ctx, reinterpret_cast<xmlStructuredErrorFunc>(coletaErro), &coletados);
    const int resultado = xmlSchemaValidateDoc(ctx, doc);
    xmlSchemaFreeValidCtxt(ctx);
    xmlFreeDoc(doc);
    if (erros)
        *erros = coletados.linhas;
    return resultado == 0;
}

} // namespace nfe
