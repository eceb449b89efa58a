/*
 * Answers the GerarNota SOAP call over local HTTPS and keeps what it received for the tests to
 * read. A request passes the header checks, then leEnvelope, which checks the structure and
 * collects the fields, then recusas, which judges their values. A structural error becomes a SOAP
 * fault, a refused value an ordinary answer with Resultado 0, and anything else a numbered note.
 * The handler runs on server threads, so the counters and the last request sit in Dados under a
 * mutex that their getters take too.
 */
#include "tests/fiscal/servico_sefaz/ServicoNFSe.h"

#include "platform/security/XmlSeguro.h"
#include "platform/security/ClienteHttps.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <libxml/tree.h>

namespace {

const char* const kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kXsi = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kUrn = "urn:sigiss_ws";

// tcDescricaoRps as the service declares it: name and whether it is an integer.
const std::pair<const char*, bool> Campos[] = {
    {"ccm", false}, {"cnpj", false}, {"senha", false}, {"crc", true}, {"crc_estado", false}, {"aliquota_simples", false},
    {"id_sis_legado", false}, {"servico", true}, {"situacao", false}, {"valor", false}, {"base", false}, {"descricaoNF", false},
    {"tomador_tipo", true}, {"tomador_cnpj", false}, {"tomador_email", false}, {"tomador_ie", false}, {"tomador_im", false},
    {"tomador_razao", false}, {"tomador_fantasia", false}, {"tomador_endereco", false}, {"tomador_numero", false},
    {"tomador_complemento", false}, {"tomador_bairro", false}, {"tomador_CEP", false}, {"tomador_cod_cidade", false},
    {"tomador_fone", false}, {"tomador_ramal", false}, {"tomador_fax", false}, {"rps_num", true}, {"rps_serie", false},
    {"rps_dia", true}, {"rps_mes", true}, {"rps_ano", true}, {"outro_municipio", true}, {"cod_outro_municipio", true},
    {"retencao_iss", false}, {"pis", false}, {"cofins", false}, {"inss", false}, {"irrf", false}, {"csll", false},
    {"tipo_obra", true}, {"dia_emissao", true}, {"mes_emissao", true}, {"ano_emissao", true},
};

// A null node or one without a namespace gives an empty string, which fails the later comparisons
// instead of crashing. nome has no such guard and needs a node.
QString nomeNs(xmlNodePtr n) { return n && n->ns ? QString::fromUtf8(reinterpret_cast<const char*>(n->ns->href)) : QString(); }
QString nome(xmlNodePtr n) { return QString::fromUtf8(reinterpret_cast<const char*>(n->name)); }

// Skips text and comment nodes, so indentation in the envelope does not matter. A null node gives
// null, which lets leEnvelope chain the calls and test the result once.
xmlNodePtr primeiro(xmlNodePtr n)
{
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}
xmlNodePtr seguinte(xmlNodePtr n)
{
    for (xmlNodePtr c = n ? n->next : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}
// Reads the type attribute of the xsi namespace and returns it as written, prefix included.
// libxml2 returns a copy that must be freed; a missing attribute gives an empty string.
QString tipo(xmlNodePtr n)
{
    xmlChar* v = xmlGetNsProp(n, BAD_CAST "type", BAD_CAST kXsi);
    const QString r = v ? QString::fromUtf8(reinterpret_cast<char*>(v)) : QString();
    xmlFree(v);
    return r;
}
QString texto(xmlNodePtr n)
{
    xmlChar* v = xmlNodeGetContent(n);
    const QString r = QString::fromUtf8(reinterpret_cast<char*>(v));
    xmlFree(v);
    return r;
}

// The envelope's structure; empty when right, else why it is not.
QString leEnvelope(const QByteArray& corpo, QHash<QString, QString>& rps)
{
    QString erro;
    xmlDoc* doc = XmlSeguro::le(corpo, &erro);
    if (!doc) return QStringLiteral("XML malformado: ") + erro;
    // Frees the tree on each of the early returns below. The field values are copied into
    // QStrings, so rps stays valid afterwards.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> guarda(doc, xmlFreeDoc);
    xmlNodePtr env = xmlDocGetRootElement(doc);
    if (nome(env) != QLatin1String("Envelope") || nomeNs(env) != QLatin1String(kSoap11)) return QStringLiteral("envelope SOAP 1.1 esperado");
    xmlNodePtr body = primeiro(env);
    // A SOAP header is optional here and is stepped over without being read.
    if (body && nome(body) == QLatin1String("Header")) body = seguinte(body);
    if (!body || nome(body) != QLatin1String("Body") || nomeNs(body) != QLatin1String(kSoap11)) return QStringLiteral("Body ausente");
    xmlNodePtr op = primeiro(body);
    if (!op || nome(op) != QLatin1String("GerarNota") || nomeNs(op) != QLatin1String(kUrn)) return QStringLiteral("operação GerarNota esperada");
    xmlNodePtr parte = primeiro(op);
    // The last condition refuses a second element beside DescricaoRps.
    if (!parte || nome(parte) != QLatin1String("DescricaoRps") || seguinte(parte)) return QStringLiteral("parte DescricaoRps esperada");
    const QString t = tipo(parte);
    // The prefix is the client's choice, so only the ending is compared: "tns:tcDescricaoRps"
    // passes, while the bare name fails for lack of the colon.
    if (!t.endsWith(QLatin1String(":tcDescricaoRps"))) return QStringLiteral("tipo da parte: ") + t;
    xmlNodePtr c = primeiro(parte);
    // Table and elements advance together, which enforces order as well as presence: if cnpj comes
    // where ccm should be, the error is "campo ccm esperado". On an error rps keeps the fields
    // read so far, but the handler then discards it.
    for (const auto& [campo, inteiro] : Campos) {
        if (!c || nome(c) != QLatin1String(campo)) return QStringLiteral("campo %1 esperado").arg(QLatin1String(campo));
        // The prefix is compared literally here, so a type written with a prefix other than xsd is
        // refused.
        if (tipo(c) != (inteiro ? QLatin1String("xsd:int") : QLatin1String("xsd:string")))
            return QStringLiteral("tipo do campo %1: %2").arg(QLatin1String(campo), tipo(c));
        const QString v = texto(c);
        bool ok = true;
        // toInt also fails on empty text, so an integer field must carry a number even when it has
        // no meaning for the note.
        if (inteiro) v.toInt(&ok);
        if (!ok) return QStringLiteral("campo %1 não é inteiro: %2").arg(QLatin1String(campo), v);
        rps.insert(QLatin1String(campo), v);
        c = seguinte(c);
    }
    // The walk ended on the last table entry, so any element left over is one the service does not
    // declare.
    if (c) return QStringLiteral("campo a mais: ") + nome(c);
    return {};
}

// What the municipality refuses in a well-formed RPS.
QStringList recusas(const QHash<QString, QString>& r, const QString& senha)
{
    // Reasons accumulate instead of stopping at the first, so one answer can carry several
    // DescricaoErro items. An empty list means the RPS is accepted.
    QStringList e;
    // For valor, "150", "150.5" and "150.50" match, while "150,50", "150.505" and ".5" do not.
    static const QRegularExpression cnpj(QStringLiteral("^\\d{14}$")), doc(QStringLiteral("^(\\d{11}|\\d{14})$")),
        valor(QStringLiteral("^\\d+(\\.\\d{1,2})?$"));
    if (r.value(QStringLiteral("senha")) != senha) e << QStringLiteral("Senha inválida para o prestador");
    if (!cnpj.match(r.value(QStringLiteral("cnpj"))).hasMatch()) e << QStringLiteral("CNPJ do prestador inválido");
    if (r.value(QStringLiteral("ccm")).isEmpty()) e << QStringLiteral("CCM do prestador não informado");
    // toInt gives 0 for missing or non-numeric text, so the comparison covers those cases too.
    if (r.value(QStringLiteral("servico")).toInt() <= 0) e << QStringLiteral("Serviço não informado");
    if (!QStringList{"tp", "tt", "is", "im", "nt"}.contains(r.value(QStringLiteral("situacao")))) e << QStringLiteral("Situação inválida");
    if (!doc.match(r.value(QStringLiteral("tomador_cnpj"))).hasMatch()) e << QStringLiteral("CPF/CNPJ do tomador inválido");
    if (!valor.match(r.value(QStringLiteral("valor"))).hasMatch()) e << QStringLiteral("Valor inválido");
    if (r.value(QStringLiteral("tomador_cod_cidade")).size() != 7) e << QStringLiteral("Código IBGE da cidade do tomador inválido");
    // QDate rejects impossible combinations such as 31 February, as well as the zeros that
    // unreadable parts turn into.
    if (!QDate(r.value(QStringLiteral("ano_emissao")).toInt(), r.value(QStringLiteral("mes_emissao")).toInt(),
               r.value(QStringLiteral("dia_emissao")).toInt())
             .isValid())
        e << QStringLiteral("Data de emissão inválida");
    return e;
}

// The ampersand must be replaced first; otherwise the "&" of a fresh "&lt;" would be escaped again
// into "&amp;lt;".
QString escapa(QString s) { return s.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;")); }

// Builds the answer for both outcomes: a refusal passes zeros, empty strings and the reasons, a
// success passes an empty list and so an empty DescricaoErros array. The item ids count from 1.
std::string resposta(int resultado, int nota, const QString& link, const QString& autenticidade, const QStringList& erros)
{
    QString itens;
    int id = 0;
    for (const QString& e : erros)
        itens += QStringLiteral("<item xsi:type=\"tns:tcEstruturaDescricaoErros\"><id xsi:type=\"xsd:int\">%1</id>"
                                "<DescricaoProcesso xsi:type=\"xsd:string\">Emissão de nota</DescricaoProcesso>"
                                "<DescricaoErro xsi:type=\"xsd:string\">%2</DescricaoErro></item>")
                     .arg(++id)
                     .arg(escapa(e));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"%1\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"%2\" "
                          "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:tns=\"urn:sigiss_ws\">"
                          "<SOAP-ENV:Body><ns1:GerarNotaResponse xmlns:ns1=\"urn:sigiss_ws\">"
                          "<RetornoNota xsi:type=\"tns:tcRetornoNota\"><Resultado xsi:type=\"xsd:int\">%3</Resultado>"
                          "<Nota xsi:type=\"xsd:int\">%4</Nota><LinkImpressao xsi:type=\"xsd:string\">%5</LinkImpressao>"
                          "<autenticidade xsi:type=\"xsd:string\">%6</autenticidade></RetornoNota>"
                          "<DescricaoErros xsi:type=\"SOAP-ENC:Array\">%7</DescricaoErros>"
                          "</ns1:GerarNotaResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>")
        .arg(QLatin1String(kSoap11), QLatin1String(kXsi))
        .arg(resultado)
        .arg(nota)
        .arg(escapa(link), autenticidade, itens)
        .toStdString();
}

std::string falha(const QString& motivo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"%1\"><SOAP-ENV:Body>"
                          "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>%2</faultstring></SOAP-ENV:Fault>"
                          "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
        .arg(QLatin1String(kSoap11), escapa(motivo))
        .toStdString();
}

} // namespace

struct ServicoNFSe::Dados {
    std::unique_ptr<httplib::SSLServer> servidor;
    std::thread linha;
    int porta = 0;
    QString senha;
    // Mutable so that the const getters can lock it.
    mutable std::mutex trava;
    QHash<QString, QString> ultimo;
    int autorizadas = 0, chamadas = 0;
};

ServicoNFSe::ServicoNFSe(const QString& senha) : d(std::make_unique<Dados>())
{
    // Prepares the XML layer before the server thread exists and can start parsing.
    XmlSeguro::inicia();
    d->senha = senha;
    const PkiTeste& pki = PkiTeste::instancia();
    d->servidor = std::make_unique<httplib::SSLServer>(pki.servidorPem.toUtf8().constData(), pki.servidorChavePem.toUtf8().constData());
    // Connections kept by another thread of the client hold the stop at most this long.
    d->servidor->set_keep_alive_timeout(1);
    d->servidor->set_keep_alive_max_count(100);   // as public web servers allow
    // The answer leaves at once, as from the authorities' servers: its headers and body are two
    // writes, and the body would otherwise wait for the client's delayed acknowledgement (~40 ms).
    d->servidor->set_tcp_nodelay(true);
    // The handler captures the Dados pointer, not the service object. Dados is on the heap, and
    // the destructor joins the server thread before releasing it, so the pointer holds for as long
    // as requests run.
    Dados* dd = d.get();
    auto atende = [dd](const httplib::Request& req, httplib::Response& res) {
        const std::string acao = req.get_header_value("SOAPAction");
        QHash<QString, QString> rps;
        QString erro;
        // The quotes are part of the header value in SOAP 1.1, so an unquoted action is refused.
        if (acao != "\"urn:sigiss_ws#GerarNota\"")
            erro = QStringLiteral("SOAPAction inválida: ") + QString::fromStdString(acao);
        else if (req.get_header_value("Content-Type").rfind("text/xml", 0) != 0)
            erro = QStringLiteral("Content-Type inválido");
        else
            erro = leEnvelope(QByteArray::fromStdString(req.body), rps);
        // Parsing is finished by now and used only locals; the lock covers the shared state from
        // here to the end of the answer.
        std::lock_guard<std::mutex> t(dd->trava);
        // Counts malformed calls too, so chamadas can exceed autorizadas.
        ++dd->chamadas;
        if (!erro.isEmpty()) {
            res.status = 500;
            res.set_content(falha(erro), "text/xml; charset=utf-8");
            return;
        }
        // Set before the values are judged: a refused RPS is visible in ultimoRps, while a
        // malformed call leaves the previous one in place.
        dd->ultimo = rps;
        const QStringList e = recusas(rps, dd->senha);
        if (!e.isEmpty()) {
            res.set_content(resposta(0, 0, QString(), QString(), e), "text/xml; charset=utf-8");
            return;
        }
        // The counter rises only for accepted notes, so the first is 1001 with code AUT1001 and a
        // refusal leaves no gap.
        const int nota = 1000 + ++dd->autorizadas;
        res.set_content(resposta(1, nota, linkRecebido(nota), QStringLiteral("AUT%1").arg(nota), {}), "text/xml; charset=utf-8");
    };
    // Both paths share one handler, so their notes are numbered in the same sequence.
    d->servidor->Post("/testevaladares/ws/sigiss_ws.php", atende);
    d->servidor->Post("/valadares/ws/sigiss_ws.php", atende);
    // Binding happens before the thread starts, so the port is known and fixed when the
    // constructor returns. The loop below then waits until the server really accepts calls.
    d->porta = d->servidor->bind_to_any_port("127.0.0.1");
    d->linha = std::thread([dd] { dd->servidor->listen_after_bind(); });
    while (!d->servidor->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

ServicoNFSe::~ServicoNFSe()
{
    // A connection the client keeps open holds a server thread until it closes: the test's own
    // thread closes its connections, so stopping does not wait for the keep-alive to run out.
    ClienteHttps::encerraConexoes();
    // stop makes the listening call return, and only then can join finish; the reverse order would
    // wait forever.
    d->servidor->stop();
    d->linha.join();
}

// Needs no lock because the port is written once, in the constructor.
int ServicoNFSe::porta() const { return d->porta; }
QString ServicoNFSe::host() const { return QStringLiteral("127.0.0.1:%1").arg(d->porta); }

QHash<QString, QString> ServicoNFSe::ultimoRps() const
{
    // The copy is made while the lock is held, so a request arriving meanwhile cannot change it
    // halfway.
    std::lock_guard<std::mutex> t(d->trava);
    return d->ultimo;
}
int ServicoNFSe::autorizadas() const
{
    std::lock_guard<std::mutex> t(d->trava);
    return d->autorizadas;
}
int ServicoNFSe::chamadas() const
{
    std::lock_guard<std::mutex> t(d->trava);
    return d->chamadas;
}

QString ServicoNFSe::linkRecebido(int nota)
{
    // Both %1 markers take the number: 1001 gives "nota=1001&cod=AUT1001", the same code the
    // answer carries in autenticidade.
    return QStringLiteral("Imprimir: https://nfse.prefeitura.test/imprime.php?nota=%1&cod=AUT%1#pg").arg(nota);
}
