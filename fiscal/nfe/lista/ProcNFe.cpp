/*
 * Joins an NF-e with its authorisation protocol into one nfeProc text. GerarNFeProc works from the
 * two texts in the record or, when both are empty, fills them from files: the protocol comes from
 * a receipt reply, a status reply or the record's own fields. Problems go to the alert list of the
 * record's Gerador, and the wrapper is built only while that list is empty. The XML is cut and
 * joined as plain strings, so the signed NFe element goes in character for character, apart from a
 * namespace its opening tag may lack.
 */
#include "fiscal/nfe/lista/ProcNFe.h"

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/config/Configuracoes.h"
#include "fiscal/nfe/leitura/Leitor.h"

#include <QFile>

namespace nfe {

namespace {

const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// False for an empty path or a file that does not open, with texto left untouched; an empty file
// still counts as read.
bool leArquivo(const QString& caminho, QString& texto)
{
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    texto = QString::fromUtf8(f.readAll());
    return true;
}

// Protocol values come from the authority and are written as they were received, but an "&" or "<"
// in a reason text must not break the document.
QString escapa(const QString& v)
{
    QString r = v;
    // The ampersand goes first: done later, it would escape the "&" of the "&lt;" just written and
    // give "&amp;lt;".
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return r;
}

// Puts valor in unescaped, so free text has to pass through escapa first.
QString elemento(const QString& tag, const QString& valor) { return QStringLiteral("<%1>%2</%1>").arg(tag, valor); }

// The first element `tag` of `texto`, as its tag, inner text and closing tag ("<tag></tag>" when missing).
QString primeiro(const QString& texto, const QString& tag)
{
    // Finds only an opening tag without attributes.
    const int a = texto.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    const int f = texto.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'));
    if (a < 0 || f < a)
        return elemento(tag, QString());
    // The 3 covers the "</" and ">" around the closing name: for cStat holding 100, a = 0 and f =
    // 10, so 10 + 5 + 3 = 18 characters.
    return texto.mid(a, f - a + tag.size() + 3);
}

} // namespace

qsizetype InicioNFe(const QString& xml)
{
    // The character after "<NFe" must be ">" or a space, so an element whose longer name merely
    // begins with NFe is passed over.
    for (qsizetype i = xml.indexOf(QLatin1String("<NFe")); i >= 0; i = xml.indexOf(QLatin1String("<NFe"), i + 4))
        if (i + 4 < xml.size() && (xml.at(i + 4) == QLatin1Char('>') || xml.at(i + 4).isSpace()))
            return i;
    return -1;
}

QString ElementoNFe(const QString& xml)
{
    const qsizetype i = InicioNFe(xml);
    if (i < 0)
        return {};
    const int f = xml.indexOf(QLatin1String("</NFe>"), i);
    if (f < 0)
        return {};
    QString e = xml.mid(i, f + 6 - i);
    // Inside an nfeProc the namespace may be declared on the wrapper only: the element alone needs
    // it (its canonical form, and so its signature, is the same).
    const int fimTag = e.indexOf(QLatin1Char('>'));
    // Only the opening tag is searched, since a namespace declared on an inner element would not
    // serve the NFe itself. Position 4 is just after "<NFe".
    if (!e.left(fimTag).contains(QLatin1String("xmlns=")))
        e.insert(4, QStringLiteral(" xmlns=\"%1\"").arg(kNamespace));
    return e;
}

QString MontarNFeProc(const QString& xmlNFe, const QString& xmlProtocolo, const QString& versao)
{
    const QString nfe = ElementoNFe(xmlNFe);
    if (nfe.isEmpty() || xmlProtocolo.isEmpty())
        return {};
    // The arguments are filled in before the document is appended, so a "%1" inside its text is
    // never taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"%1\" xmlns=\"%2\">").arg(versao, kNamespace) + nfe
        + xmlProtocolo + QStringLiteral("</nfeProc>");
}

// The result says only that no alert was raised; the wrapper itself is left in ArquivoFormatoXML,
// which stays empty when either text is missing.
bool GerarNFeProc(TProcNFe& p)
{
    TGerador& g = p.Gerador;
    g.ListaDeAlertas.clear();
    g.ArquivoFormatoXML.clear();
    // Files are read only when both texts are empty. As they are stored in the record, a later
    // call with the same record reuses them.
    if (p.XMLNFe.isEmpty() && p.XMLProtocolo.isEmpty()) {
        QString nfe;
        if (!leArquivo(p.ArquivoNFe, nfe))
            g.GravarAlerta(QStringLiteral("XR04"), QStringLiteral("NFE"), QStringLiteral("NFE"), QStringLiteral("Arquivo não encontrado"));
        const int a = nfe.indexOf(QLatin1String("Id=\"NFe"));
        // Skips the 7 characters of the searched text, so chNFe holds the key without its "NFe"
        // prefix.
        p.chNFe = a >= 0 ? nfe.mid(a + 7, nfe.indexOf(QLatin1Char('"'), a + 7) - a - 7) : QString();
        if (p.chNFe.trimmed().isEmpty())
            g.GravarAlerta(QStringLiteral("XR01"), QStringLiteral("ID/NFE"), QStringLiteral("Numero da chave da NFe"), kMsgNenhumValor);
        // The receipt reply wins when both reply files are given.
        const bool temRecibo = !p.ArquivoRetConsReci.isEmpty(), temSituacao = !p.ArquivoRetConsSit.isEmpty();
        if (!temRecibo && !temSituacao) {
            if (p.chNFe.isEmpty() && p.nProt.isEmpty()) {
                g.GravarAlerta(QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO"), QStringLiteral("RECIBO/SITUAÇÃO"), QStringLiteral("Arquivo não encontrado"));
            } else {
                // A verAplic starting with "SV" does not begin with a state, so the state comes
                // from the key's first two digits; otherwise "SP_1" gives "SP".
                const QString uf = p.verAplic.startsWith(QLatin1String("SV")) ? CUFParaUF(p.chNFe.left(2).toInt()) : p.verAplic.left(2);
                const double versao = TextoParaVersao(p.Versao);
                QString dh = DataHoraParaTextoXML(p.dhRecbto);
                // The small tolerance keeps 3.10 itself on this side despite floating-point
                // rounding; from that version on the time carries its zone offset.
                if (versao >= 3.10 - 1e-9)
                    dh += FusoHorarioUF(uf, p.dhRecbto);
                // The Id needs the "ID" prefix, added only when nProt lacks it: 135 gives "ID135",
                // while the nProt element keeps the value as given.
                p.XMLProtocolo = QStringLiteral("<protNFe versao=\"%1\"><infProt Id=\"%2\">").arg(p.Versao, p.nProt.contains(QLatin1String("ID")) ? p.nProt : QStringLiteral("ID") + p.nProt)
                    + elemento(QStringLiteral("tpAmb"), TipoAmbienteParaTexto(p.tpAmb)) + elemento(QStringLiteral("verAplic"), escapa(p.verAplic))
                    + elemento(QStringLiteral("chNFe"), p.chNFe) + elemento(QStringLiteral("dhRecbto"), dh) + elemento(QStringLiteral("nProt"), p.nProt)
                    + elemento(QStringLiteral("digVal"), p.digVal) + elemento(QStringLiteral("cStat"), QString::number(p.cStat))
                    + elemento(QStringLiteral("xMotivo"), escapa(p.xMotivo)) + elemento(QStringLiteral("cMsg"), QString::number(p.cMsg))
                    + elemento(QStringLiteral("xMsg"), escapa(p.xMsg)) + QStringLiteral("</infProt></protNFe>");
            }
        } else if (temRecibo) {
            QString ret;
            if (!leArquivo(p.ArquivoRetConsReci, ret)) {
                g.GravarAlerta(QStringLiteral("XR06"), QStringLiteral("PROTOCOLO"), QStringLiteral("PROTOCOLO"), QStringLiteral("Arquivo não encontrado"));
            } else {
                TLeitor l;
                l.Arquivo = ret;
                // Groups count from 1 and the first empty one ends the search, as one reply may
                // hold protocols of several documents.
                for (int k = 1; !l.ExtrairGrupo(1, QStringLiteral("protNFe"), QString(), k).isEmpty(); ++k) {
                    const QString grupo = l.Grupo;
                    if (l.Texto(QStringLiteral("chNFe")) == p.chNFe)
                        p.nProt = l.Texto(QStringLiteral("nProt"));
                    if (l.Texto(QStringLiteral("chNFe")) == p.chNFe && !p.nProt.trimmed().isEmpty()) {
                        p.XMLProtocolo = grupo;
                        // Drops the alerts raised by groups passed over before the match; left in
                        // place, they would stop the wrapper from being built.
                        g.ListaDeAlertas.clear();
                        break;
                    }
                    g.GravarAlerta(QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/NFe"), QStringLiteral("Numero do protocolo"), kMsgNenhumValor);
                }
            }
        } else {
            QString ret;
            if (!leArquivo(p.ArquivoRetConsSit, ret)) {
                g.GravarAlerta(QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO"), QStringLiteral("SITUAÇÃO"), QStringLiteral("Arquivo não encontrado"));
            } else {
                const QString cStat = primeiro(ret, QStringLiteral("cStat"));
                // With these codes the protocol number and date are taken from the infCanc block
                // instead of infProt.
                const bool cancelada = cStat.contains(QLatin1String(">101<")) || cStat.contains(QLatin1String(">151<")) || cStat.contains(QLatin1String(">155<"));
                const QString abre = cancelada ? QStringLiteral("<infCanc") : QStringLiteral("<infProt");
                const QString fecha = cancelada ? QStringLiteral("</infCanc>") : QStringLiteral("</infProt>");
                const int a = ret.indexOf(abre), f = ret.indexOf(fecha);
                // Stays empty when the block is missing or unclosed, and the elements taken from
                // it then come out empty too.
                const QString parte = a >= 0 && f > a ? ret.mid(a, f - a) : QString();
                const QString nProtElem = primeiro(parte, QStringLiteral("nProt"));
                // Strips the 7 characters of the opening tag and the 8 of the closing one: an
                // 18-character element leaves 3, and an empty one leaves none.
                const QString nProt = nProtElem.mid(7, nProtElem.size() - 15);
                // Elements are copied whole from the reply, already escaped there, so escapa must
                // not be applied again.
                p.XMLProtocolo = QStringLiteral("<protNFe versao=\"%1\"><infProt Id=\"ID%2\">").arg(p.Versao, nProt) + primeiro(ret, QStringLiteral("tpAmb"))
                    + primeiro(ret, QStringLiteral("verAplic")) + primeiro(ret, QStringLiteral("chNFe")) + primeiro(parte, QStringLiteral("dhRecbto"))
                    + nProtElem + primeiro(ret, QStringLiteral("digVal")) + cStat + primeiro(ret, QStringLiteral("xMotivo"))
                    + primeiro(ret, QStringLiteral("cMsg")) + primeiro(ret, QStringLiteral("xMsg")) + QStringLiteral("</infProt></protNFe>");
            }
        }
        p.XMLNFe = nfe;
    }
    if (g.ListaDeAlertas.isEmpty() && !p.XMLNFe.isEmpty() && !p.XMLProtocolo.isEmpty())
        g.ArquivoFormatoXML = MontarNFeProc(p.XMLNFe, p.XMLProtocolo, p.Versao);
    return g.ListaDeAlertas.isEmpty();
}

} // namespace nfe
