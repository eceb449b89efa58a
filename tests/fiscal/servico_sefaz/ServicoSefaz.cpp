/*
 * Plays the tax authority's NF-e, NFC-e and MDF-e web services over local HTTPS with client
 * certificates, keeping what it authorises in memory so that later queries, cancellations and
 * closings see it. The POST handler applies a simulated failure, reads the CNPJ of the client
 * certificate, checks the SOAP envelope and passes the message to atende or atendeMDFe, whose
 * answer it wraps. Both run with the mutex of Dados held, since they use its maps without locking.
 * They also need bruto set beforehand, because signatures are checked on the text as received.
 */
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include "platform/security/AssinaturaXml.h"
#include "platform/security/Certificado.h"
#include "platform/security/XmlSeguro.h"
#include "platform/security/ClienteHttps.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <libxml/tree.h>
#include <openssl/x509.h>
#include <zlib.h>

namespace {

const char* const kNsNFe = "http://www.portalfiscal.inf.br/nfe";
const char* const kNsSoap = "http://www.w3.org/2003/05/soap-envelope";

QString local(xmlNodePtr n) { return QString::fromUtf8(reinterpret_cast<const char*>(n->name)); }

// Skips whitespace and comment nodes. A null node gives null, so calls can be chained along the
// envelope.
xmlNodePtr primeiroFilho(xmlNodePtr n)
{
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

// Searches depth first through n, its descendants and then its following siblings, and returns the
// first match. A caller that wants nothing but the inside of a node passes n->children.
xmlNodePtr procura(xmlNodePtr n, const char* nome)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST nome))
            return n;
        if (xmlNodePtr r = procura(n->children, nome))
            return r;
    }
    return nullptr;
}

// Does not look inside a match, so nested elements of the same name are not counted. pedaco counts
// in the same way, which lets the k-th node here be paired with the k-th slice of raw text there.
void todos(xmlNodePtr n, const char* nome, QList<xmlNodePtr>& saida)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST nome))
            saida.append(n);
        else
            todos(n->children, nome, saida);
    }
}

// Gives the first match's text without surrounding blanks. A missing element and an empty one both
// give an empty string, so callers cannot tell them apart.
QString texto(xmlNodePtr raiz, const char* nome)
{
    xmlNodePtr n = procura(raiz, nome);
    if (!n)
        return {};
    xmlChar* v = xmlNodeGetContent(n);
    QString r = QString::fromUtf8(reinterpret_cast<char*>(v));
    xmlFree(v);
    return r.trimmed();
}

// Accepts a null node, so the result of procura can be passed on untested; the outcome is then an
// empty string.
QString atributo(xmlNodePtr n, const char* nome)
{
    xmlChar* v = n ? xmlGetProp(n, BAD_CAST nome) : nullptr;
    QString r = v ? QString::fromUtf8(reinterpret_cast<char*>(v)) : QString();
    xmlFree(v);
    return r;
}

// The element as a document of its own (namespaces carried along).
QByteArray documentoDe(xmlNodePtr n)
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    // The copy leaves the request's tree untouched. Its namespace may be declared on an ancestor
    // left behind, so the reconciling step below adds the missing declarations; without them the
    // schema check would see undeclared names.
    xmlNodePtr copia = xmlDocCopyNode(n, doc, 1);
    xmlDocSetRootElement(doc, copia);
    xmlReconciliateNs(doc, copia);
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, doc, copia, 0, 0);
    QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    xmlFreeDoc(doc);
    return r;
}

// Local time is shown at a fixed offset of three hours behind UTC, whatever the machine's zone:
// 15:00 UTC comes out as 12:00:00-03:00.
QString agora() { return QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate); }

QByteArray gzipBase64(const QByteArray& dados)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized to zlib's upper bound, so the single deflate call with Z_FINISH has room
    // for the whole output; it is then cut to the bytes written.
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(int(z.total_out));
    deflateEnd(&z);
    return saida.toBase64();
}

struct Nota {
    QString protNFe;   // the protNFe element as sent
    // A cancellation event must quote this protocol, or it is refused with 222.
    QString nProt;
    bool cancelada = false;
    QStringList eventos;   // procEventoNFe texts
};

// NFC-e only: the QR code (version 2, online) must carry the hash of its parameters with the CSC.
bool qrCodeConfere(xmlNodePtr nfe, const QString& chave)
{
    // Characters 21 and 22 of the key are the model; anything but 65 carries no QR code to check
    // and passes.
    if (chave.mid(20, 2) != QLatin1String("65"))
        return true;
    const QString qr = texto(nfe, "qrCode");
    const int p = qr.indexOf(QLatin1String("?p="));
    if (p < 0)
        return false;
    // Online: key|2|tpAmb|idCSC|hash; offline (form of issue 9 in the key): key|2|tpAmb|day|vNF|digVal|idCSC|hash.
    const QStringList partes = qr.mid(p + 3).split(QLatin1Char('|'));
    // Character 35 of the key is the form of issue. It decides whether 8 or 5 parts are expected,
    // since an offline code also carries the day, the value and the digest.
    const bool offline = chave.mid(34, 1) == QLatin1String("9");
    if (partes.size() != (offline ? 8 : 5) || partes[0] != chave || partes[1] != QLatin1String("2"))
        return false;
    // The hash covers all the parts but the last, still joined by "|", with the CSC appended
    // without a separator: for an online code, "key|2|tpAmb|idCSC" followed directly by the CSC.
    const QString base = partes.mid(0, partes.size() - 1).join(QLatin1Char('|'));
    const QByteArray hash = QCryptographicHash::hash((base + QLatin1String(ServicoSefaz::kCsc)).toUtf8(),
                                                     QCryptographicHash::Sha1).toHex().toUpper();
    // The comparison is case-sensitive, so the hash must arrive as upper-case hexadecimal.
    return partes.last().toLatin1() == hash;
}

struct Rejeicao {
    int cStat;
    QString xMotivo;
};

} // namespace

// Everything the service remembers between requests. Server threads and the test's own thread both
// reach it, so its changing fields are used under trava; the port and the delay are set in the
// constructor.
struct ServicoSefaz::Dados {
    std::unique_ptr<httplib::SSLServer> servidor;
    std::thread linha;
    int porta = 0;
    int atrasoMs;
    mutable std::mutex trava;
    Falha falha = Falha::Nenhuma;
    int statusServico = 107;
    // How many queries on a receipt are answered with 105 before the result is given; with 1, the
    // second query gets it.
    int emProcessamento = 1;
    // Pairs of schema name and document XML, compressed when they are sent.
    QList<QPair<QString, QByteArray>> distribuicao;
    QStringList recebidas, rejeicoes;
    QList<int> portasClientes;
    QString ultimo;
    // Shared by all prefixes, so no two numbers handed out have the same last twelve digits.
    qint64 contador = 0;
    QHash<QString, Nota> notas;                 // by key
    QHash<QString, QString> numeros;            // CNPJ, model, series and number (key digits 7-34) -> key
    QHash<QString, QStringList> lotes;          // receipt -> protNFe texts
    QHash<QString, int> consultasLote;          // receipt -> queries so far
    QSet<QString> inutilizadas;
    QHash<QString, QString> manifestos;         // MDF-e key -> authorisation protocol
    QHash<QString, QString> protocolosMDFe;     // MDF-e key -> its protMDFe as answered
    QSet<QString> manifestosEncerrados;
    // The failure as it stood when the current request began; a defineFalha during the request
    // does not change how that request is answered.
    Falha falhaAtual = Falha::Nenhuma;
    QString bruto;   // the request as received: signed parts are checked as they were sent

    // The k-th (from 0) element `nome` of the raw request, with its tags.
    QByteArray pedaco(const QString& nome, int k) const
    {
        // de moves past each closing tag, so a nested element of the same name is not counted. The
        // search is textual and expects tags without a prefix.
        int de = 0;
        for (int i = 0;; ++i) {
            int a = bruto.indexOf(QLatin1Char('<') + nome, de);
            // The character after the name must end it: a search for "evento" skips a longer tag
            // that merely begins with the same letters.
            while (a >= 0 && bruto.at(a + nome.size() + 1) != QLatin1Char(' ') && bruto.at(a + nome.size() + 1) != QLatin1Char('>'))
                a = bruto.indexOf(QLatin1Char('<') + nome, a + 1);
            // A missing element or closing tag gives an empty slice.
            if (a < 0)
                return {};
            const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
            const int f = bruto.indexOf(fecha, a);
            if (f < 0)
                return {};
            if (i == k)
                return bruto.mid(a, f + fecha.size() - a).toUtf8();
            de = f + fecha.size();
        }
    }

    // Pads the counter to twelve digits behind the prefix: "135" with the counter at 7 gives
    // 135000000000007.
    QString novoNumero(const char* prefixo)
    {
        return QString::fromLatin1(prefixo) + QStringLiteral("%1").arg(++contador, 12, 10, QLatin1Char('0'));
    }

    // Records the code and reason for the test to read, for example "204 Rejeicao: ...". It does
    // not build the answer; the caller does that separately.
    QString rejeita(int cStat, const QString& motivo)
    {
        rejeicoes.append(QStringLiteral("%1 %2").arg(cStat).arg(motivo));
        return motivo;
    }

    // The message itself, or a rejection of the whole request.
    QString atende(const QString& servico, xmlNodePtr msg, const QString& cnpjCertificado, int& cStatLote);
    // The MDF-e services: the answer element, or a SOAP fault's reason in `falhaSoap`.
    QString atendeMDFe(const QString& servico, xmlNodePtr env, const QString& cnpjCertificado, QString& falhaSoap);
};

namespace {

QString ret(const QString& raiz, const QString& versao, const QString& corpo)
{
    // All the markers are filled by one arg call, so a "%1" that happens to stand inside corpo is
    // not taken for a marker.
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">%4</%1>").arg(raiz, QLatin1String(kNsNFe), versao, corpo);
}

QString base(int cStat, const QString& xMotivo)
{
    return QStringLiteral("<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>")
        .arg(cStat).arg(xMotivo);
}

QString schemaDe(const QString& raiz, xmlNodePtr msg)
{
    static const QHash<QString, QString> mapa = {
        {QStringLiteral("consStatServ"), QStringLiteral("consStatServ_v4.00.xsd")},
        {QStringLiteral("enviNFe"), QStringLiteral("enviNFe_v4.00.xsd")},
        {QStringLiteral("consReciNFe"), QStringLiteral("consReciNFe_v4.00.xsd")},
        {QStringLiteral("consSitNFe"), QStringLiteral("consSitNFe_v4.00.xsd")},
        {QStringLiteral("inutNFe"), QStringLiteral("inutNFe_v4.00.xsd")},
        {QStringLiteral("ConsCad"), QStringLiteral("consCad_v2.00.xsd")},
        {QStringLiteral("distDFeInt"), QStringLiteral("distDFeInt_v1.01.xsd")},
    };
    // The first tpEvento found picks the schema for the whole batch, so a batch is expected to
    // hold events of one kind.
    if (raiz == QLatin1String("envEvento")) {
        // Each event type has its own envelope schema.
        const QString tp = texto(msg, "tpEvento");
        if (tp == QLatin1String("110110"))
            return QStringLiteral("envCCe_v1.00.xsd");
        if (tp == QLatin1String("110111"))
            return QStringLiteral("envEventoCancNFe_v1.00.xsd");
        if (tp.startsWith(QLatin1String("2102")))
            return QStringLiteral("envConfRecebto_v1.00.xsd");
        return QStringLiteral("envEvento_v1.00.xsd");
    }
    // An unlisted root gives an empty name, which atende takes as nothing to validate.
    return mapa.value(raiz);
}

} // namespace

// Chooses the branch by the message's root element; servico appears only in the text for an
// unknown message. Returns the answer without its SOAP wrapping and leaves the batch-level code in
// cStat. The caller must hold trava and have set bruto and falhaAtual.
QString ServicoSefaz::Dados::atende(const QString& servico, xmlNodePtr msg, const QString& cnpjCertificado, int& cStat)
{
    const QString raiz = local(msg);
    const QByteArray doc = documentoDe(msg);
    const QString schema = schemaDe(raiz, msg);
    cStat = 0;
    const Falha falha = falhaAtual;
    if (!schema.isEmpty()) {
        QString erro;
        // Validation comes before any branch, so the code below can rely on the structure the
        // schema demands.
        if (!XmlSeguro::validaSchema(doc, QStringLiteral(BALCORA_SCHEMAS "/") + schema, erro)) {
            cStat = 225;
            rejeita(225, erro);
            // The answer's root is the request's with "ret" and a capital: enviNFe becomes
            // retEnviNFe. The client gets the general text, while the validator's own message goes
            // to rejeicoes.
            return ret(QStringLiteral("ret") + raiz.left(1).toUpper() + raiz.mid(1), QStringLiteral("4.00"),
                       base(225, QStringLiteral("Rejeicao: Falha no Schema XML")) + QStringLiteral("<cUF>35</cUF>"));
        }
    }

    if (raiz == QLatin1String("consStatServ")) {
        // The configured code is returned as it is; a value other than 107 or 108 gets the text
        // for a stop without forecast.
        cStat = statusServico;
        return ret(QStringLiteral("retConsStatServ"), QStringLiteral("4.00"),
                   base(cStat, cStat == 107 ? QStringLiteral("Servico em Operacao")
                               : cStat == 108 ? QStringLiteral("Servico Paralisado Momentaneamente (curto prazo)")
                                              : QStringLiteral("Servico Paralisado sem Previsao"))
                       + QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto><tMed>1</tMed>").arg(agora()));
    }

    if (raiz == QLatin1String("enviNFe")) {
        QList<xmlNodePtr> nfes;
        todos(msg, "NFe", nfes);
        QStringList protocolos;
        int indice = 0;
        for (xmlNodePtr nfe : nfes) {
            // The signature is checked on the slice as sent. Text written out again from the tree
            // could carry other namespace declarations and so give another digest.
            const QByteArray xml = pedaco(QStringLiteral("NFe"), indice++);
            xmlNodePtr inf = procura(nfe->children, "infNFe");
            // The Id is "NFe" followed by the key; dropping three characters leaves the key.
            const QString chave = atributo(inf, "Id").mid(3);
            // With DigestDiferente the note is still authorised, but the protocol carries a digest
            // that does not belong to it, which lets a test see how the client reacts to the
            // mismatch.
            const QString digest = falha == Falha::DigestDiferente ? QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=") : texto(nfe, "DigestValue");
            QString erro;
            int c = 100;
            QString motivo = QStringLiteral("Autorizado o uso da NF-e");
            // The first failing check decides the code. The signature comes first, so the later
            // checks work on content whose signature verified.
            if (!AssinaturaXml::verifica(xml, QStringLiteral("infNFe"), erro)) {
                c = 297;
                motivo = QStringLiteral("Rejeicao: Assinatura difere do calculado");
            } else if (texto(procura(inf->children, "emit"), "CNPJ").left(8) != cnpjCertificado.left(8)) {
                // Eight digits identify the company and the rest the branch: 11222333000181 gives
                // 11222333, so a certificate of one branch may sign for another.
                c = 213;
                motivo = QStringLiteral("Rejeicao: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital");
            } else if (!qrCodeConfere(nfe, chave)) {
                c = 464;
                motivo = QStringLiteral("Rejeicao: Codigo de Hash no QR-Code difere do calculado");
            } else if (notas.contains(chave)) {
                // The same key again is a plain duplicate, even when the content is identical, and
                // the protocol stored the first time stays as it is.
                c = 204;
                motivo = QStringLiteral("Rejeicao: Duplicidade de NF-e");
            } else if (numeros.contains(chave.mid(6, 28)) && numeros.value(chave.mid(6, 28)) != chave) {
                // Same emitter, model, series and number under another key.
                c = 539;
                // The key already registered is named in the text, so a client can find out which
                // document holds the number.
                motivo = QStringLiteral("Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe:%1][nRec:%2]")
                             .arg(numeros.value(chave.mid(6, 28)), novoNumero("351"));
            }
            // A rejected note gets no authorisation protocol, and the empty string is what later
            // marks it as such.
            const QString nProt = c == 100 ? novoNumero("135") : QString();
            // The Id needs a number in either case, so a rejection takes one with the prefix "000"
            // and leaves the nProt element out.
            const QString prot = QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID%1\"><tpAmb>2</tpAmb>"
                                                "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%2</chNFe><dhRecbto>%3</dhRecbto>"
                                                "%4<digVal>%5</digVal><cStat>%6</cStat><xMotivo>%7</xMotivo></infProt></protNFe>")
                                     .arg(nProt.isEmpty() ? novoNumero("000") : nProt, chave, agora(),
                                          nProt.isEmpty() ? QString() : QStringLiteral("<nProt>%1</nProt>").arg(nProt),
                                          digest)
                                     .arg(c)
                                     .arg(motivo);
            if (c == 100) {
                // The protocol is stored exactly as sent, so that consSitNFe can repeat it later.
                // The second map takes key characters 7 to 34, 14 of CNPJ, 2 of model, 3 of series
                // and 9 of number, to catch the same number under another key.
                notas.insert(chave, Nota{prot, nProt, false, {}});
                numeros.insert(chave.mid(6, 28), chave);
            }
            else
                rejeita(c, motivo);
            protocolos.append(prot);
        }
        // A direct answer needs both the flag and a single note; two notes with indSinc 1 still
        // get a receipt. The notes are already decided and stored here, so only the delivery of
        // the result differs.
        if (texto(msg, "indSinc") == QLatin1String("1") && nfes.size() == 1) {
            cStat = 104;
            return ret(QStringLiteral("retEnviNFe"), QStringLiteral("4.00"),
                       base(104, QStringLiteral("Lote processado"))
                           + QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto>").arg(agora()) + protocolos.first());
        }
        const QString nRec = novoNumero("351");
        // Keeps the finished protocols under the receipt number until consReciNFe asks for them.
        lotes.insert(nRec, protocolos);
        cStat = 103;
        return ret(QStringLiteral("retEnviNFe"), QStringLiteral("4.00"),
                   base(103, QStringLiteral("Lote recebido com sucesso"))
                       + QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto><infRec><nRec>%2</nRec><tMed>1</tMed></infRec>")
                             .arg(agora(), nRec));
    }

    if (raiz == QLatin1String("consReciNFe")) {
        const QString nRec = texto(msg, "nRec");
        QString corpo;
        // Tested first because the subscript in the next condition would create a counter for an
        // unknown receipt.
        if (!lotes.contains(nRec)) {
            cStat = 106;
            corpo = base(106, QStringLiteral("Rejeicao: Lote nao localizado"));
        } else if (consultasLote[nRec]++ < emProcessamento) {
            cStat = 105;
            corpo = base(105, QStringLiteral("Lote em processamento"));
        } else {
            cStat = 104;
            corpo = base(104, QStringLiteral("Lote processado"));
        }
        // base does not write the receipt number, so it is inserted right after verAplic.
        corpo = corpo.replace(QStringLiteral("</verAplic>"), QStringLiteral("</verAplic><nRec>%1</nRec>").arg(nRec))
            + QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto>").arg(agora());
        // The batch is not removed, so asking again returns the same protocols.
        if (cStat == 104)
            corpo += lotes.value(nRec).join(QString());
        return ret(QStringLiteral("retConsReciNFe"), QStringLiteral("4.00"), corpo);
    }

    if (raiz == QLatin1String("consSitNFe")) {
        const QString chave = texto(msg, "chNFe");
        // An unknown key is an ordinary answer to a query and is not recorded in rejeicoes.
        if (!notas.contains(chave)) {
            cStat = 217;
            return ret(QStringLiteral("retConsSitNFe"), QStringLiteral("4.00"),
                       base(217, QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ"))
                           + QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto><chNFe>%2</chNFe>").arg(agora(), chave));
        }
        const Nota& n = notas[chave];
        // A cancelled note still returns its original protocol, followed by the events registered
        // on it, the cancellation among them.
        cStat = n.cancelada ? 101 : 100;
        return ret(QStringLiteral("retConsSitNFe"), QStringLiteral("4.00"),
                   base(cStat, n.cancelada ? QStringLiteral("Cancelamento de NF-e homologado") : QStringLiteral("Autorizado o uso da NF-e"))
                       + QStringLiteral("<cUF>35</cUF><dhRecbto>%1</dhRecbto><chNFe>%2</chNFe>").arg(agora(), chave)
                       + n.protNFe + n.eventos.join(QString()));
    }

    if (raiz == QLatin1String("inutNFe")) {
        QString erro;
        xmlNodePtr inf = procura(msg->children, "infInut");
        // Echoes the requested range in each answer of this branch, accepted or refused.
        const QString corpoBase = QStringLiteral("<cUF>%1</cUF><ano>%2</ano><CNPJ>%3</CNPJ><mod>%4</mod><serie>%5</serie>"
                                                 "<nNFIni>%6</nNFIni><nNFFin>%7</nNFFin><dhRecbto>%8</dhRecbto>")
                                      .arg(texto(inf, "cUF"), texto(inf, "ano"), texto(inf, "CNPJ"), texto(inf, "mod"),
                                           texto(inf, "serie"), texto(inf, "nNFIni"), texto(inf, "nNFFin"), agora());
        // Sets the outer cStat and records anything but 102 as a rejection. An empty nProt leaves
        // its element out.
        auto resposta = [&](int c, const QString& motivo, const QString& nProt) {
            cStat = c;
            if (c != 102)
                rejeita(c, motivo);
            return ret(QStringLiteral("retInutNFe"), QStringLiteral("4.00"),
                       QStringLiteral("<infInut>") + base(c, motivo) + corpoBase
                           + (nProt.isEmpty() ? QString() : QStringLiteral("<nProt>%1</nProt>").arg(nProt)) + QStringLiteral("</infInut>"));
        };
        // The request is a single signed element, so slice 0 of the raw text is the whole of it.
        if (!AssinaturaXml::verifica(pedaco(QStringLiteral("inutNFe"), 0), QStringLiteral("infInut"), erro))
            return resposta(297, QStringLiteral("Rejeicao: Assinatura difere do calculado"), {});
        if (texto(inf, "CNPJ").left(8) != cnpjCertificado.left(8))
            return resposta(213, QStringLiteral("Rejeicao: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"), {});
        // The Id stands for the range, and a repeat is recognised by an equal Id.
        const QString faixa = atributo(inf, "Id");
        if (inutilizadas.contains(faixa))
            return resposta(563, QStringLiteral("Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa de inutilizacao"), {});
        inutilizadas.insert(faixa);
        return resposta(102, QStringLiteral("Inutilizacao de numero homologado"), novoNumero("135"));
    }

    if (raiz == QLatin1String("ConsCad")) {
        // The answer is fixed apart from the time and the CNPJ, which is echoed from the query;
        // nothing stored is consulted.
        cStat = 111;
        const QString cnpj = texto(msg, "CNPJ");
        return ret(QStringLiteral("retConsCad"), QStringLiteral("2.00"),
                   QStringLiteral("<infCons><verAplic>SP-CAD</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrencia</xMotivo>"
                                  "<UF>SP</UF><CNPJ>%1</CNPJ><dhCons>%2</dhCons><cUF>35</cUF><infCad><IE>111111111111</IE><CNPJ>%1</CNPJ>"
                                  "<UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>EMPRESA TESTE LTDA</xNome>"
                                  "<ender><xLgr>RUA A</xLgr><nro>1</nro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>1001000</CEP></ender>"
                                  "</infCad></infCons>")
                       .arg(cnpj, agora()));
    }

    if (raiz == QLatin1String("envEvento")) {
        QList<xmlNodePtr> eventos;
        todos(msg, "evento", eventos);
        QString resultados;
        int indice = 0;
        for (xmlNodePtr ev : eventos) {
            // The raw slice serves twice: for the signature check, and for the copy stored with
            // the note when the event is accepted.
            const QByteArray xml = pedaco(QStringLiteral("evento"), indice++);
            xmlNodePtr inf = procura(ev->children, "infEvento");
            const QString chave = texto(inf, "chNFe");
            const QString tp = texto(inf, "tpEvento");
            QString erro;
            int c = 135;
            QString motivo = QStringLiteral("Evento registrado e vinculado a NF-e");
            // Types beginning with 2102 come from the recipient, who may act on notes this service
            // did not issue. They therefore skip the checks on the stored note.
            const bool manifesto = tp.startsWith(QLatin1String("2102"));
            if (!AssinaturaXml::verifica(xml, QStringLiteral("infEvento"), erro)) {
                c = 297;
                motivo = QStringLiteral("Rejeicao: Assinatura difere do calculado");
            } else if (!manifesto && !notas.contains(chave)) {
                c = 217;
                motivo = QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ");
            } else if (!manifesto && notas[chave].cancelada) {
                // Once a note is cancelled, any further event on it other than the recipient's is
                // refused with this code.
                c = 573;
                motivo = QStringLiteral("Rejeicao: Duplicidade de Evento");
            } else if (tp == QLatin1String("110111") && texto(inf, "nProt") != notas[chave].nProt) {
                c = 222;
                motivo = QStringLiteral("Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado");
            }
            // Numbered only when accepted; the rejected answer below takes a "000" number for its
            // Id and carries just the key.
            const QString nProt = c == 135 ? novoNumero("135") : QString();
            const QString retInf = QStringLiteral("<infEvento Id=\"ID%1\"><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                                                  "<cOrgao>%2</cOrgao><cStat>%3</cStat><xMotivo>%4</xMotivo>%5</infEvento>")
                                       .arg(nProt.isEmpty() ? novoNumero("000") : nProt, texto(inf, "cOrgao"))
                                       .arg(c)
                                       .arg(motivo,
                                            c == 135 ? QStringLiteral("<chNFe>%1</chNFe><tpEvento>%2</tpEvento><xEvento>%3</xEvento>"
                                                                      "<nSeqEvento>%4</nSeqEvento><dhRegEvento>%5</dhRegEvento><nProt>%6</nProt>")
                                                           .arg(chave, tp, texto(inf, "descEvento"), texto(inf, "nSeqEvento"), agora(), nProt)
                                                     : QStringLiteral("<chNFe>%1</chNFe>").arg(chave));
            if (c == 135) {
                // An accepted recipient event on an unknown note is answered but stored nowhere.
                if (notas.contains(chave)) {
                    // Joins the event as received with its answer in the form consSitNFe later
                    // returns.
                    notas[chave].eventos.append(QStringLiteral("<procEventoNFe versao=\"1.00\">") + QString::fromUtf8(xml)
                                                + QStringLiteral("<retEvento versao=\"1.00\">") + retInf
                                                + QStringLiteral("</retEvento></procEventoNFe>"));
                    if (tp == QLatin1String("110111"))
                        notas[chave].cancelada = true;
                }
            } else {
                rejeita(c, motivo);
            }
            // Accepted and rejected events alike get a retEvento, in the order they were sent.
            resultados += QStringLiteral("<retEvento versao=\"1.00\">") + retInf + QStringLiteral("</retEvento>");
        }
        // 128 says that the batch was processed, whatever happened to the single events; the
        // client has to read each retEvento.
        cStat = 128;
        return ret(QStringLiteral("retEnvEvento"), QStringLiteral("1.00"),
                   QStringLiteral("<idLote>%1</idLote>").arg(texto(msg, "idLote"))
                       + base(128, QStringLiteral("Lote de Evento Processado")).replace(QStringLiteral("<cStat>"), QStringLiteral("<cOrgao>35</cOrgao><cStat>"))
                       + resultados);
    }

    if (raiz == QLatin1String("distDFeInt")) {
        QString docs;
        // The number asked for in the request is not read: each query returns the whole configured
        // list, with fresh NSU values from the shared counter.
        for (const auto& [schema, xml] : distribuicao)
            docs += QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
                        .arg(novoNumero("000"), schema, QString::fromLatin1(gzipBase64(xml)));
        // An empty list gives 137, and the loteDistDFeInt group is then left out altogether.
        cStat = distribuicao.isEmpty() ? 137 : 138;
        return ret(QStringLiteral("retDistDFeInt"), QStringLiteral("1.01"),
                   QStringLiteral("<tpAmb>2</tpAmb><verAplic>1.5.0</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                                  "<dhResp>%3</dhResp><ultNSU>000000000000002</ultNSU><maxNSU>000000000000002</maxNSU>")
                           .arg(cStat)
                           .arg(cStat == 137 ? QStringLiteral("Nenhum documento localizado") : QStringLiteral("Documento localizado"), agora())
                       + (docs.isEmpty() ? QString() : QStringLiteral("<loteDistDFeInt>") + docs + QStringLiteral("</loteDistDFeInt>")));
    }

    // This root has no entry in schemaDe, so it arrives here unvalidated; indOp is echoed and the
    // rest is constant.
    if (raiz == QLatin1String("admCscNFCe")) {
        cStat = 150;
        return ret(QStringLiteral("retAdmCscNFCe"), QStringLiteral("1.00"),
                   QStringLiteral("<tpAmb>2</tpAmb><indOp>%1</indOp><cStat>150</cStat><xMotivo>Consulta CSC realizada</xMotivo>"
                                  "<dadosCsc><idCsc>000001</idCsc><codigoCsc>0123456789ABCDEF</codigoCsc></dadosCsc>")
                       .arg(texto(msg, "indOp")));
    }

    // The empty result is still wrapped in a normal envelope by the handler, so the entry in
    // rejeicoes is what tells the test why the answer has no content.
    cStat = 244;
    rejeita(244, QStringLiteral("mensagem desconhecida: ") + raiz + QStringLiteral(" em ") + servico);
    return {};
}

namespace {

const char* const kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";

QString retMDFe(const QString& raiz, const QString& corpo)
{
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"3.00\">%3</%1>").arg(raiz, QLatin1String(kNsMDFe), corpo);
}

// A part of an MDF-e message checked on its own schema (the modal and the event detail are open
// content in the main schemas).
QStringList errosSchemaMDFeServico(const QByteArray& xml, const QString& principal, const QString& parte, const QString& schemaParte)
{
    // Errors of the main schema and of the part are gathered together, so one failed test shows
    // both. An empty list means valid.
    QStringList erros;
    QString e;
    if (!XmlSeguro::validaSchema(xml, QStringLiteral(BALCORA_SCHEMAS_MDFE "/") + principal, e))
        erros << e;
    const QString texto = QString::fromUtf8(xml);
    // Finds the part by text, and its absence counts as an error: a manifest without rodo reports
    // "grupo rodo ausente".
    const int a = texto.indexOf(QLatin1Char('<') + parte);
    const int f = texto.indexOf(QStringLiteral("</") + parte + QLatin1Char('>'));
    if (a < 0 || f < 0) {
        erros << QStringLiteral("grupo %1 ausente").arg(parte);
        return erros;
    }
    // The 3 stands for "</" and ">": for rodo, f plus 7 is the end of "</rodo>".
    QString trecho = texto.mid(a, f + parte.size() + 3 - a);
    // The slice has lost the namespace it inherited from its parent, so it is declared again right
    // after the tag name: "<rodo>" becomes "<rodo xmlns=...>".
    trecho.insert(parte.size() + 1, QStringLiteral(" xmlns=\"%1\"").arg(QLatin1String(kNsMDFe)));
    if (!XmlSeguro::validaSchema(trecho.toUtf8(), QStringLiteral(BALCORA_SCHEMAS_MDFE "/") + schemaParte, e))
        erros << e;
    return erros;
}

} // namespace

// Checks the SOAP header and body of an MDF-e call, then serves the three known services. A fault
// in the wrapping goes out through falhaSoap with an empty result, while a business rejection is a
// normal answer with its own cStat. The caller holds trava and has set bruto.
QString ServicoSefaz::Dados::atendeMDFe(const QString& servico, xmlNodePtr env, const QString& cnpjCertificado, QString& falhaSoap)
{
    // SOAP 1.2 with the layout 3.00 header: cUF and versaoDados in the service's namespace.
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/mdfe/wsdl/") + servico;
    xmlNodePtr cab = primeiroFilho(env);
    // Each step gives null when the previous one is missing, so the checks below see a null node
    // and report it instead of following it.
    xmlNodePtr cabMsg = cab && local(cab) == QLatin1String("Header") ? primeiroFilho(cab) : nullptr;
    xmlNodePtr corpo = cabMsg ? cab->next : nullptr;
    while (corpo && corpo->type != XML_ELEMENT_NODE)
        corpo = corpo->next;
    xmlNodePtr dados = corpo && local(corpo) == QLatin1String("Body") ? primeiroFilho(corpo) : nullptr;
    // Matches both the local name and the service's own namespace; a null node or one without a
    // namespace does not match.
    auto noNs = [&](xmlNodePtr n, const char* nome) {
        return n && local(n) == QLatin1String(nome) && n->ns && QString::fromUtf8(reinterpret_cast<const char*>(n->ns->href)) == ns;
    };
    // cUF only has to be filled in; it is not compared with the emitter's state.
    if (!noNs(cabMsg, "mdfeCabecMsg") || texto(cabMsg, "versaoDados") != QLatin1String("3.00") || texto(cabMsg, "cUF").isEmpty()) {
        falhaSoap = QStringLiteral("Cabecalho mdfeCabecMsg ausente ou invalido (namespace %1, versaoDados 3.00)").arg(ns);
        return {};
    }
    if (!noNs(dados, "mdfeDadosMsg")) {
        falhaSoap = QStringLiteral("Elemento mdfeDadosMsg ausente ou fora do namespace ") + ns;
        return {};
    }
    // Hides the function of the same name, because MDF-e answers carry cUF in this position and
    // another application version.
    auto base = [](int c, const QString& motivo) {
        return QStringLiteral("<tpAmb>2</tpAmb><cUF>43</cUF><verAplic>RS20260101</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo>").arg(c).arg(motivo);
    };

    if (servico == QLatin1String("MDFeRecepcaoSinc")) {
        // The manifest alone, gzip in Base64.
        xmlChar* b64 = xmlNodeGetContent(dados);
        const QByteArray zip = QByteArray::fromBase64(QByteArray(reinterpret_cast<char*>(b64)).trimmed());
        xmlFree(b64);
        // The output must fit in 4 MiB. A larger or truncated stream does not reach Z_STREAM_END
        // and is answered with the fault below.
        QByteArray xml(4 * 1024 * 1024, Qt::Uninitialized);
        z_stream z{};
        inflateInit2(&z, 15 + 16);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData()));
        z.avail_in = uInt(zip.size());
        z.next_out = reinterpret_cast<Bytef*>(xml.data());
        z.avail_out = uInt(xml.size());
        const int rz = inflate(&z, Z_FINISH);
        // Cuts the buffer to the bytes actually written, so its uninitialised tail is not read.
        xml.resize(qsizetype(z.total_out));
        inflateEnd(&z);
        if (rz != Z_STREAM_END) {
            falhaSoap = QStringLiteral("mdfeDadosMsg nao e um gzip valido");
            return {};
        }
        // Kept uncompressed and before validation, so a test can also read a manifest that was
        // refused.
        recebidas.append(QString::fromUtf8(xml));
        auto rejeitaMDFe = [&](int c, const QString& motivo) {
            rejeita(c, motivo);
            return retMDFe(QStringLiteral("retMDFe"), base(c, motivo));
        };
        // The road modal is required here, not just in its usual place but valid against its own
        // schema.
        const QStringList erros = errosSchemaMDFeServico(xml, QStringLiteral("mdfe_v3.00.xsd"), QStringLiteral("rodo"),
                                                         QStringLiteral("mdfeModalRodoviario_v3.00.xsd"));
        if (!erros.isEmpty()) {
            // The validator's messages stay in rejeicoes; the client receives the general text.
            rejeita(215, erros.join(QLatin1Char('\n')));
            return retMDFe(QStringLiteral("retMDFe"), base(215, QStringLiteral("Rejeicao: Falha no schema XML")));
        }
        xmlDocPtr doc = XmlSeguro::le(xml);
        xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
        xmlNodePtr inf = procura(raiz, "infMDFe");
        // The Id is "MDFe" followed by the key, so four characters are dropped here, against three
        // for NF-e.
        const QString chave = atributo(inf, "Id").mid(4);
        // Each value is looked up inside its own group, since names such as CNPJ or UF can occur
        // elsewhere in the document.
        const QString tpAmb = texto(procura(inf, "ide"), "tpAmb");
        const QString cnpj = texto(procura(inf, "emit"), "CNPJ");
        const QString cUF = texto(procura(inf, "ide"), "cUF");
        const QString ufEmitente = texto(procura(inf, "enderEmit"), "UF");
        const QString digest = texto(raiz, "DigestValue");
        // The values were copied into QStrings above. From here on raiz and inf point to freed
        // memory and must not be used.
        xmlFreeDoc(doc);
        QString erro;
        if (!AssinaturaXml::verifica(xml, QStringLiteral("infMDFe"), erro))
            return rejeitaMDFe(297, QStringLiteral("Rejeicao: Assinatura difere do calculado"));
        if (tpAmb != QLatin1String("2"))
            return rejeitaMDFe(252, QStringLiteral("Rejeicao: Ambiente informado diverge do Ambiente de recebimento"));
        // Emitters of these four states are accepted. Another state looks up an empty code, which
        // differs from cUF, and is refused with 226.
        static const QHash<QString, QString> codigosUf = {{QStringLiteral("MG"), QStringLiteral("31")}, {QStringLiteral("SP"), QStringLiteral("35")},
                                                          {QStringLiteral("RJ"), QStringLiteral("33")}, {QStringLiteral("PR"), QStringLiteral("41")}};
        if (codigosUf.value(ufEmitente) != cUF)
            return rejeitaMDFe(226, QStringLiteral("Rejeicao: Codigo da UF do Emitente diverge da UF autorizadora"));
        if (cnpj.left(8) != cnpjCertificado.left(8))
            return rejeitaMDFe(213, QStringLiteral("Rejeicao: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"));
        if (manifestos.contains(chave))
            return rejeitaMDFe(204, QStringLiteral("Rejeicao: Duplicidade de MDF-e"));
        const QString nProt = novoNumero("943");
        // The bare protocol number is kept apart from the full element: the closing event must
        // quote the number, and MDFeConsulta repeats the element.
        manifestos.insert(chave, nProt);
        const QString prot = QStringLiteral("<protMDFe versao=\"3.00\"><infProt Id=\"MDFe%1\"><tpAmb>2</tpAmb><verAplic>RS20260101</verAplic>"
                                            "<chMDFe>%2</chMDFe><dhRecbto>%3</dhRecbto><nProt>%1</nProt><digVal>%4</digVal><cStat>100</cStat>"
                                            "<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>")
                                 .arg(nProt, chave, agora(), digest);
        protocolosMDFe.insert(chave, prot);
        return retMDFe(QStringLiteral("retMDFe"), base(100, QStringLiteral("Autorizado o uso do MDF-e")) + prot);
    }

    if (servico == QLatin1String("MDFeRecepcaoEvento")) {
        xmlNodePtr ev = primeiroFilho(dados);
        // The event is taken from the raw request, because its signature was made over that text.
        const QByteArray xml = pedaco(QStringLiteral("eventoMDFe"), 0);
        recebidas.append(QString::fromUtf8(xml));
        xmlNodePtr inf = procura(ev, "infEvento");
        const QString chave = texto(inf, "chMDFe");
        const QString tp = texto(inf, "tpEvento");
        // A code of 135 brings a protocol; any other is recorded as a rejection and answered
        // without nProt, with a "000" number for its Id.
        auto resposta = [&](int c, const QString& motivo) {
            const QString nProt = c == 135 ? novoNumero("943") : QString();
            if (c != 135)
                rejeita(c, motivo);
            return retMDFe(QStringLiteral("retEventoMDFe"),
                           QStringLiteral("<infEvento Id=\"ID%1\"><tpAmb>2</tpAmb><verAplic>RS20260101</verAplic><cOrgao>%2</cOrgao>"
                                          "<cStat>%3</cStat><xMotivo>%4</xMotivo><chMDFe>%5</chMDFe><tpEvento>%6</tpEvento>"
                                          "<xEvento>Encerramento</xEvento><nSeqEvento>%7</nSeqEvento><dhRegEvento>%8</dhRegEvento>%9</infEvento>")
                               .arg(nProt.isEmpty() ? novoNumero("000") : nProt, texto(inf, "cOrgao"))
                               .arg(c)
                               .arg(motivo, chave, tp, texto(inf, "nSeqEvento"), agora(),
                                    nProt.isEmpty() ? QString() : QStringLiteral("<nProt>%1</nProt>").arg(nProt)));
        };
        // The detail must be evEncMDFe, so closing a manifest is the one event that gets through.
        const QStringList erros = errosSchemaMDFeServico(xml, QStringLiteral("eventoMDFe_v3.00.xsd"), QStringLiteral("evEncMDFe"),
                                                         QStringLiteral("evEncMDFe_v3.00.xsd"));
        if (!erros.isEmpty()) {
            // resposta records the rejection as well, so a schema failure leaves two entries: this
            // one with the details and one with the general text.
            rejeita(215, erros.join(QLatin1Char('\n')));
            return resposta(215, QStringLiteral("Rejeicao: Falha no schema XML"));
        }
        QString erro;
        if (!AssinaturaXml::verifica(xml, QStringLiteral("infEvento"), erro))
            return resposta(297, QStringLiteral("Rejeicao: Assinatura difere do calculado"));
        if (texto(inf, "tpAmb") != QLatin1String("2"))
            return resposta(252, QStringLiteral("Rejeicao: Ambiente informado diverge do Ambiente de recebimento"));
        if (texto(inf, "CNPJ").left(8) != cnpjCertificado.left(8))
            return resposta(213, QStringLiteral("Rejeicao: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"));
        // The manifest must exist before its protocol can be compared, and a closed one is
        // reported last; a wrong protocol on a closed manifest therefore gives 222, not 631.
        if (!manifestos.contains(chave))
            return resposta(217, QStringLiteral("Rejeicao: MDF-e nao consta na base de dados da SEFAZ"));
        if (texto(inf, "nProt") != manifestos.value(chave))
            return resposta(222, QStringLiteral("Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado"));
        if (manifestosEncerrados.contains(chave))
            return resposta(631, QStringLiteral("Rejeicao: Duplicidade de evento"));
        // From here on MDFeConsulta answers 132 for this key.
        manifestosEncerrados.insert(chave);
        return resposta(135, QStringLiteral("Evento registrado e vinculado a MDF-e"));
    }
    if (servico == QLatin1String("MDFeConsulta")) {
        xmlNodePtr cons = primeiroFilho(dados);
        // No signature is checked on a query, so a copy written from the tree is enough.
        const QByteArray xml = documentoDe(cons);
        recebidas.append(QString::fromUtf8(xml));
        QString e;
        if (!XmlSeguro::validaSchema(xml, QStringLiteral(BALCORA_SCHEMAS_MDFE "/consSitMDFe_v3.00.xsd"), e)) {
            rejeita(215, e);
            return retMDFe(QStringLiteral("retConsSitMDFe"), base(215, QStringLiteral("Rejeicao: Falha no schema XML")));
        }
        const QString chave = texto(cons, "chMDFe");
        if (!protocolosMDFe.contains(chave))
            return retMDFe(QStringLiteral("retConsSitMDFe"), base(217, QStringLiteral("Rejeicao: MDF-e nao consta na base de dados da SEFAZ")));
        const bool encerrado = manifestosEncerrados.contains(chave);
        // A closed manifest changes the code and text but still returns the authorisation protocol
        // from the time it was issued.
        return retMDFe(QStringLiteral("retConsSitMDFe"),
                       base(encerrado ? 132 : 100, encerrado ? QStringLiteral("Encerramento de MDF-e homologado") : QStringLiteral("Autorizado o uso do MDF-e"))
                           + protocolosMDFe.value(chave));
    }
    falhaSoap = QStringLiteral("Servico MDF-e desconhecido: ") + servico;
    return {};
}

ServicoSefaz::ServicoSefaz(int atrasoTempoEsgotadoMs) : d(std::make_unique<Dados>())
{
    d->atrasoMs = atrasoTempoEsgotadoMs;
    const PkiTeste& pki = PkiTeste::instancia();
    // The third file is the root for client certificates: the server then demands one and accepts
    // those issued by the test CA, so a certificate from elsewhere fails in the TLS handshake,
    // before the handler runs.
    d->servidor = std::make_unique<httplib::SSLServer>(pki.servidorPem.toUtf8().constData(), pki.servidorChavePem.toUtf8().constData(),
                                                       pki.caPem.toUtf8().constData());
    // Connections kept by another thread of the client hold the stop at most this long.
    d->servidor->set_keep_alive_timeout(1);
    d->servidor->set_keep_alive_max_count(100);   // as public web servers allow
    // The answer leaves at once, as from the authorities' servers: its headers and body are two
    // writes, and the body would otherwise wait for the client's delayed acknowledgement (~40 ms).
    d->servidor->set_tcp_nodelay(true);
    // The handler holds the Dados pointer, which stays valid because para joins the server thread
    // before Dados is released.
    Dados* dd = d.get();
    // The captured last part of the path is the service name and later also the end of the
    // expected namespace.
    d->servidor->Post(R"(/ws/([A-Za-z0-9]+))", [dd](const httplib::Request& req, httplib::Response& res) {
        const QString servico = QString::fromStdString(req.matches[1]);
        Falha falha;
        {
            // The lock covers just this short block and the failure is copied out, so the
            // simulated delay below does not block other requests or the getters.
            std::lock_guard<std::mutex> t(dd->trava);
            dd->ultimo = servico;
            // Two requests with the same client port in a row came over the same kept connection,
            // which is how a test can see reuse.
            dd->portasClientes.append(req.remote_port);
            falha = dd->falha;
        }
        // Sends a SOAP 1.2 fault with status 500. motivo is placed in the XML as it is, without
        // escaping.
        auto falhaSoap = [&](const QString& motivo) {
            res.status = 500;
            res.set_content(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"%1\"><soap:Body>"
                                           "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                                           "<soap:Reason><soap:Text xml:lang=\"pt-BR\">%2</soap:Text></soap:Reason></soap:Fault>"
                                           "</soap:Body></soap:Envelope>")
                                .arg(QLatin1String(kNsSoap), motivo)
                                .toStdString(),
                            "application/soap+xml; charset=utf-8");
        };
        // After the wait the request goes on normally. A note may thus be authorised although the
        // client has already given up, and a later consSitNFe finds it.
        if (falha == Falha::TempoEsgotado)
            std::this_thread::sleep_for(std::chrono::milliseconds(dd->atrasoMs));
        // This failure and the SOAP fault below leave before the message is read, so nothing is
        // added to the received messages or the notes.
        if (falha == Falha::Http500) {
            res.status = 500;
            res.set_content("Internal Server Error", "text/plain");
            return;
        }
        if (falha == Falha::SoapFault)
            return falhaSoap(QStringLiteral("Server was unable to process request."));

        const QString tipo = QString::fromStdString(req.get_header_value("Content-Type"));
        // Tested as a prefix, so parameters such as the charset may follow.
        if (!tipo.startsWith(QLatin1String("application/soap+xml")))
            return falhaSoap(QStringLiteral("Tipo de conteudo invalido: ") + tipo);

        // The CNPJ of the client certificate.
        QString cnpjCert;
        // get1 returns a counted reference, so the certificate must be freed here.
        if (X509* x = SSL_get1_peer_certificate(req.ssl)) {
            unsigned char* buf = nullptr;
            // With a null buffer pointer OpenSSL allocates the DER output itself, hence the
            // OPENSSL_free further down.
            const int n = i2d_X509(x, &buf);
            Certificado c;
            c.carregaX509(QString::fromLatin1(QByteArray(reinterpret_cast<char*>(buf), n).toBase64()));
            cnpjCert = c.cnpj();
            OPENSSL_free(buf);
            X509_free(x);
        }

        xmlDocPtr doc = XmlSeguro::le(QByteArray::fromStdString(req.body));
        xmlNodePtr env = doc ? xmlDocGetRootElement(doc) : nullptr;
        QString erro;
        // MDF-e calls take a path of their own, because their layout requires the SOAP header that
        // the NF-e path below refuses.
        if (servico.startsWith(QLatin1String("MDFe"))) {
            if (!env || local(env) != QLatin1String("Envelope") || !env->ns || !xmlStrEqual(env->ns->href, BAD_CAST kNsSoap)) {
                if (doc)
                    xmlFreeDoc(doc);
                return falhaSoap(QStringLiteral("Envelope SOAP 1.2 invalido"));
            }
            QString resposta;
            {
                std::lock_guard<std::mutex> t(dd->trava);
                // Must be set before the call, since pedaco cuts the signed event out of it; the
                // same lock keeps another request from replacing it in between.
                dd->bruto = QString::fromStdString(req.body);
                resposta = dd->atendeMDFe(servico, env, cnpjCert, erro);
                if (!erro.isEmpty())
                    dd->rejeicoes.append(erro);
            }
            // resposta is plain text by now and no longer refers to the tree.
            xmlFreeDoc(doc);
            if (!erro.isEmpty())
                return falhaSoap(erro);
            const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/mdfe/wsdl/") + servico;
            // The wrapping element differs for each service, in the namespace that ends in the
            // service's name.
            const QString resultado = servico == QLatin1String("MDFeRecepcaoSinc") ? QStringLiteral("mdfeRecepcaoResult")
                                    : servico == QLatin1String("MDFeConsulta")     ? QStringLiteral("mdfeConsultaMDFResult")
                                                                                    : QStringLiteral("mdfeRecepcaoEventoResult");
            res.set_content(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"%1\"><soap:Body>"
                                           "<%2 xmlns=\"%3\">%4</%2></soap:Body></soap:Envelope>")
                                .arg(QLatin1String(kNsSoap), resultado, ns, resposta)
                                .toStdString(),
                            "application/soap+xml; charset=utf-8");
            return;
        }
        // Stays null when one of the first two conditions below matches; it is assigned inside the
        // third, and the code after the chain depends on that.
        xmlNodePtr corpo = nullptr;
        if (!env || local(env) != QLatin1String("Envelope") || !env->ns || !xmlStrEqual(env->ns->href, BAD_CAST kNsSoap))
            erro = QStringLiteral("Envelope SOAP 1.2 invalido");
        else if (primeiroFilho(env) && local(primeiroFilho(env)) == QLatin1String("Header"))
            erro = QStringLiteral("Cabecalho SOAP nao esperado na versao 4.00");
        else if (!(corpo = primeiroFilho(env)) || local(corpo) != QLatin1String("Body"))
            erro = QStringLiteral("Body SOAP ausente");
        xmlNodePtr dados = corpo ? primeiroFilho(corpo) : nullptr;
        // The distribution service wraps its message once more.
        if (dados && local(dados) == QLatin1String("nfeDistDFeInteresse"))
            dados = primeiroFilho(dados);
        const QString nsEsperado = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + servico;
        // Runs only when the envelope passed, so the first error found is kept. The namespace must
        // end in the very service called, which catches a message posted to the wrong address.
        if (erro.isEmpty() && (!dados || (local(dados) != QLatin1String("nfeDadosMsg") && local(dados) != QLatin1String("nfeDadosMsgZip")) || !dados->ns
                               || QString::fromUtf8(reinterpret_cast<const char*>(dados->ns->href)) != nsEsperado))
            erro = QStringLiteral("Elemento nfeDadosMsg ausente ou fora do namespace ") + nsEsperado;
        xmlNodePtr msg = dados ? primeiroFilho(dados) : nullptr;
        // A zipped batch comes as the Base64 of a gzip stream in nfeDadosMsgZip.
        xmlDocPtr descompactado = nullptr;
        QString textoDescompactado;
        // Looks at the Body's first element again, since for a zipped batch dados has no child
        // element that could serve as the message.
        if (corpo && primeiroFilho(corpo) && local(primeiroFilho(corpo)) == QLatin1String("nfeDadosMsgZip")) {
            xmlChar* b64 = xmlNodeGetContent(primeiroFilho(corpo));
            const QByteArray zip = QByteArray::fromBase64(QByteArray(reinterpret_cast<char*>(b64)));
            xmlFree(b64);
            QByteArray xml;
            z_stream z{};
            inflateInit2(&z, 15 + 16);
            // The uncompressed batch must fit in this 8 MiB buffer; it is cut to the bytes written
            // before it is parsed.
            xml.resize(8 * 1024 * 1024);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData()));
            z.avail_in = uInt(zip.size());
            z.next_out = reinterpret_cast<Bytef*>(xml.data());
            z.avail_out = uInt(xml.size());
            inflate(&z, Z_FINISH);
            xml.resize(qsizetype(z.total_out));
            inflateEnd(&z);
            // Kept as text because bruto must hold the uncompressed batch; the notes' signed
            // elements cannot be found in the Base64 request.
            textoDescompactado = QString::fromUtf8(xml);
            // A second tree, independent of the request's, which has to be freed on both the
            // failing and the normal way out.
            descompactado = XmlSeguro::le(xml);
            msg = descompactado ? xmlDocGetRootElement(descompactado) : nullptr;
            erro = msg ? QString() : QStringLiteral("Lote compactado inválido");
        }
        if (erro.isEmpty() && !msg)
            erro = QStringLiteral("Mensagem vazia");
        if (!erro.isEmpty()) {
            // Both trees are released before the fault is sent; erro is a string of its own and
            // outlives them.
            if (doc)
                xmlFreeDoc(doc);
            if (descompactado)
                xmlFreeDoc(descompactado);
            std::lock_guard<std::mutex> t(dd->trava);
            dd->rejeicoes.append(erro);
            return falhaSoap(erro);
        }

        QString resposta;
        {
            std::lock_guard<std::mutex> t(dd->trava);
            // The message alone is kept, without its envelope and already uncompressed.
            dd->recebidas.append(QString::fromUtf8(documentoDe(msg)));
            dd->bruto = descompactado ? textoDescompactado : QString::fromStdString(req.body);
            // Hands over the copy taken at the start of the request, not the current setting,
            // which may have changed during a delay.
            dd->falhaAtual = falha;
            int cStat = 0;
            resposta = dd->atende(servico, msg, cnpjCert, cStat);
        }
        // The answer no longer refers to the nodes, so the trees can go before it is wrapped.
        xmlFreeDoc(doc);
        if (descompactado)
            xmlFreeDoc(descompactado);
        const bool distribuicao = servico == QLatin1String("NFeDistribuicaoDFe");
        // The distribution service has two elements around its result where the others have one,
        // so opening and closing parts are chosen together.
        const QString abre = distribuicao
            ? QStringLiteral("<nfeDistDFeInteresseResponse xmlns=\"%1\"><nfeDistDFeInteresseResult>").arg(nsEsperado)
            : QStringLiteral("<nfeResultMsg xmlns=\"%1\">").arg(nsEsperado);
        const QString fecha = distribuicao ? QStringLiteral("</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse>")
                                           : QStringLiteral("</nfeResultMsg>");
        res.set_content(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"%1\" "
                                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                                       "<soap:Body>%2%3%4</soap:Body></soap:Envelope>")
                            .arg(QLatin1String(kNsSoap), abre, resposta, fecha)
                            .toStdString(),
                        "application/soap+xml; charset=utf-8");
    });
    // Bound before the thread starts, so the port is known at once and url can be used as soon as
    // the constructor returns.
    d->porta = d->servidor->bind_to_any_port("127.0.0.1");
    d->linha = std::thread([dd] { dd->servidor->listen_after_bind(); });
    // Without this wait a test could connect, or stop the server, before it is listening.
    while (!d->servidor->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

ServicoSefaz::~ServicoSefaz() { para(); }

void ServicoSefaz::para()
{
    // An already joined thread means the service is stopped, so a second call, or the destructor
    // after an explicit para, does nothing.
    if (!d->linha.joinable()) return;
    // A connection the client keeps open holds a server thread until it closes: the test's own
    // thread closes its connections, so stopping does not wait for the keep-alive to run out.
    ClienteHttps::encerraConexoes();
    // stop ends the listening call and must come before join, which would otherwise not return.
    d->servidor->stop();
    d->linha.join();
}

// Starts listening again after para, with notes, batches and settings as they were, since Dados is
// untouched. It does nothing while the service runs.
void ServicoSefaz::retoma()
{
    if (d->linha.joinable()) return;
    // The same port is required because the client's table already holds addresses with it.
    // Another program may have taken it meanwhile, and then this throws.
    if (!d->servidor->bind_to_port("127.0.0.1", d->porta)) throw std::runtime_error("serviço de teste: porta tomada");
    Dados* dd = d.get();
    d->linha = std::thread([dd] { dd->servidor->listen_after_bind(); });
    while (!d->servidor->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

int ServicoSefaz::porta() const { return d->porta; }

QString ServicoSefaz::url(const QString& servico) const
{
    return QStringLiteral("https://127.0.0.1:%1/ws/%2").arg(d->porta).arg(servico);
}

// Builds the client's service table in INI form with the local addresses. The port is part of each
// address, so the table belongs to this instance.
QString ServicoSefaz::tabelaServicos() const
{
    const QStringList servicos = {
        QStringLiteral("NfeStatusServico_4.00=") + url(QStringLiteral("NFeStatusServico4")),
        QStringLiteral("NfeAutorizacao_4.00=") + url(QStringLiteral("NFeAutorizacao4")),
        QStringLiteral("NfeRetAutorizacao_4.00=") + url(QStringLiteral("NFeRetAutorizacao4")),
        QStringLiteral("NfeConsultaProtocolo_4.00=") + url(QStringLiteral("NFeConsultaProtocolo4")),
        QStringLiteral("NfeInutilizacao_4.00=") + url(QStringLiteral("NFeInutilizacao4")),
        QStringLiteral("NfeConsultaCadastro_4.00=") + url(QStringLiteral("CadConsultaCadastro4")),
        QStringLiteral("RecepcaoEvento_4.00=") + url(QStringLiteral("NFeRecepcaoEvento4")),
        QStringLiteral("AdministrarCSCNFCe_4.00=") + url(QStringLiteral("CscNFCe")),
    };
    QString t = QStringLiteral("; tabela de teste: todos os servicos no servidor local\n");
    // Both environments lead to the local server, so a test configured for production does not
    // reach a real service through this table either.
    for (const char* amb : {"H", "P"}) {
        for (const char* modelo : {"NFe", "NFCe"}) {
            t += QStringLiteral("[%1_SP_%2]\n").arg(QLatin1String(modelo), QLatin1String(amb)) + servicos.join(QLatin1Char('\n'))
                + QStringLiteral("\nURL-QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
                                 "URL-ConsultaNFCe=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\n");
            // The contingency sections hold no addresses of their own; Usar refers them to the
            // normal section, as in [NFe_SVC-AN_H] pointing to NFe_SP_H.
            t += QStringLiteral("[%1_SVC-AN_%2]\nUsar=%1_SP_%2\n").arg(QLatin1String(modelo), QLatin1String(amb));
            t += QStringLiteral("[%1_SVC-RS_%2]\nUsar=%1_SP_%2\n").arg(QLatin1String(modelo), QLatin1String(amb));
        }
        // The national environment's events reach the same service; "?AN" shows the route taken.
        t += QStringLiteral("[NFe_AN_%1]\nRecepcaoEvento_4.00=%2?AN\nNFeDistribuicaoDFe_1.01=%3\n")
                 .arg(QLatin1String(amb), url(QStringLiteral("NFeRecepcaoEvento4")), url(QStringLiteral("NFeDistribuicaoDFe")));
        // NFC-e has no national addresses of its own here and borrows those of the NF-e section
        // above.
        t += QStringLiteral("[NFCe_AN_%1]\nUsar=NFe_AN_%1\n").arg(QLatin1String(amb));
        t += QStringLiteral("[MDFe_SVRS_%1]\nMDFeRecepcaoSinc_3.00=%2\nMDFeRecepcaoEvento_3.00=%3\nMDFeConsulta_3.00=%4\n"
                            "URL-QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n")
                 .arg(QLatin1String(amb), url(QStringLiteral("MDFeRecepcaoSinc")), url(QStringLiteral("MDFeRecepcaoEvento")),
                      url(QStringLiteral("MDFeConsulta")));
    }
    return t;
}

// Stays in force for later requests until it is set again; a request already past its first lock
// keeps the earlier value.
void ServicoSefaz::defineFalha(Falha f) { std::lock_guard<std::mutex> t(d->trava); d->falha = f; }
void ServicoSefaz::defineStatusServico(int cStat) { std::lock_guard<std::mutex> t(d->trava); d->statusServico = cStat; }
// Read at the time of each query, so it also affects batches sent before the call.
void ServicoSefaz::defineConsultasEmProcessamento(int n) { std::lock_guard<std::mutex> t(d->trava); d->emProcessamento = n; }
void ServicoSefaz::defineDocumentosDistribuicao(const QList<QPair<QString, QByteArray>>& docs)
{
    // Replaces the earlier list; an empty one brings back the answer 137.
    std::lock_guard<std::mutex> t(d->trava);
    d->distribuicao = docs;
}
// One entry for each request, not for each connection, in order of arrival.
QList<int> ServicoSefaz::portasClientes() const { std::lock_guard<std::mutex> t(d->trava); return d->portasClientes; }
// Returns a copy made under the lock, so the caller can go through it while requests keep
// arriving.
QStringList ServicoSefaz::mensagensRecebidas() const { std::lock_guard<std::mutex> t(d->trava); return d->recebidas; }
// Business rejections read "code reason"; errors in the envelope are recorded as the bare reason.
QStringList ServicoSefaz::rejeicoes() const { std::lock_guard<std::mutex> t(d->trava); return d->rejeicoes; }
// Updated before any simulated failure, so it shows the service called even when the call was
// answered with an error.
QString ServicoSefaz::ultimoServico() const { std::lock_guard<std::mutex> t(d->trava); return d->ultimo; }
