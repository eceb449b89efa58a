/*
 * Builds the XML requests for the NF-e web services (status, situation, receipt, taxpayer
 * register, CSC, distribution, number voiding) and parses the answers into plain fields. A
 * GerarXml empties its Gerador, writes the elements in message order and returns true only if no
 * alert was collected; the text stays in Gerador.ArquivoFormatoXML either way. A LerXml needs the
 * answer in Leitor.Arquivo beforehand and narrows Leitor.Grupo step by step, so the order of group
 * extractions and field reads matters. True from a reader means the expected group was found, not
 * that the service accepted the request: that is told by cStat. Voiding messages can also be
 * loaded back from stored XML, with their signature and answer.
 */
#include "fiscal/nfe/ws/Mensagens.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/ws/Compactacao.h"

#include <QFile>

namespace nfe {

// Only "1", after trimming, selects production. An empty, missing or unknown code falls to
// homologation, so a damaged answer is not taken for a production one.
TTipoAmbiente AmbienteDe(const QString& codigo)
{
    return codigo.trimmed() == QLatin1String("1") ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao;
}

// Counterpart of AmbienteDe: production gives "1" and every other value gives "2", so the two
// functions agree in both directions.
QString AmbienteCodigo(TTipoAmbiente a) { return a == TTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2"); }

namespace {

const QString kAmbiente = QStringLiteral("Identificação do Ambiente");

// Shared by the requests that carry tpAmb. Only the field id changes from one message to another;
// the size is fixed at one character and the field is required.
void campoAmbiente(TGerador& g, const char* id, TTipoAmbiente a)
{
    g.GravarCampo(TFormatoCampo::fcTexto, QLatin1String(id), QStringLiteral("tpAmb"), 1, 1, 1, AmbienteCodigo(a), kAmbiente);
}

// Runs a reader and turns any failure into false, as answer readers do.
template <typename F>
bool seguro(F&& f)
{
    // Only failures derived from std::exception are turned into false. Fields assigned before the
    // failure keep their new values, so after false the object may be partly filled and should not
    // be used as a complete answer.
    try {
        return f();
    } catch (const std::exception&) {
        return false;
    }
}

// The amount passes through a double before it becomes Currency, and it is read from whichever
// group the given reader is positioned on.
Currency dinheiro(TLeitor& l, const char* tag) { return Currency::deDouble(l.Numero(QLatin1String(tag))); }

// Pads on the left up to n characters: "123" with n = 5 becomes "00123". Text that already has n
// characters or more comes back unchanged and is never cut.
QString zeros(const QString& d, int n)
{
    return d.size() < n ? QString(n - d.size(), QLatin1Char('0')) + d : d;
}

} // namespace

// ---------------------------------------------------------------- status
TConsStatServ::TConsStatServ(const QString& v, const QString& ns, const QString& sufixo, bool gerarcUF)
    : versao(v), AtributoNamespace(ns), SufixoGrupo(sufixo), GerarcUF(gerarcUF)
{
}

// SufixoGrupo and AtributoNamespace let one class serve several document types. AtributoNamespace
// must hold the whole attribute, name and quotes included, because it is placed in the opening tag
// as it stands.
bool TConsStatServ::GerarXml()
{
    Gerador.Limpar();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.GravarGrupo(QStringLiteral("consStatServ%1 %2 versao=\"%3\"").arg(SufixoGrupo, AtributoNamespace, versao));
    campoAmbiente(Gerador, "FP03", tpAmb);
    // The state code is written only for services whose constructor call asked for it; otherwise
    // cUF is ignored even when filled.
    if (GerarcUF)
        Gerador.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("FP04"), QStringLiteral("cUF"), 2, 2, 1, cUF,
                            QStringLiteral("Código do UF (Unidade da Federação)"));
    Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("FP05"), QStringLiteral("xServ"), 6, 6, 1, QStringLiteral("STATUS"),
                        QStringLiteral("Descrição do serviço"));
    // The closing tag must repeat the suffix of the opening one, but without its attributes.
    Gerador.GravarGrupo(QStringLiteral("/consStatServ") + SufixoGrupo);
    return Gerador.ListaDeAlertas.isEmpty();
}

// The group name is completed with m_sufixo, which has to match the SufixoGrupo of the request.
// With a different suffix the group is not found and the result is false.
bool TRetConsStatServ::LerXml()
{
    return seguro([&] {
        TLeitor& l = Leitor;
        // Starts again from the whole answer, so a reader object left on an inner group by an
        // earlier read can be used again.
        l.Grupo = l.Arquivo;
        if (l.ExtrairGrupo(1, QStringLiteral("retConsStatServ") + m_sufixo).isEmpty())
            return false;
        versao = l.LerAtributo(QStringLiteral("versao="), QStringLiteral("retConsStatServ"));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        verAplic = l.Texto(QStringLiteral("verAplic"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        cUF = l.Inteiro(QStringLiteral("cUF"));
        dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
        tMed = l.Inteiro(QStringLiteral("tMed"));
        dhRetorno = l.DataHora(QStringLiteral("dhRetorno"));
        xObs = l.Texto(QStringLiteral("xObs"));
        return true;
    });
}

// ---------------------------------------------------------------- situation
bool TConsSitNFe::GerarXml()
{
    Gerador.Limpar();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.GravarGrupo(QStringLiteral("consSitNFe xmlns=\"%1\" versao=\"%2\"").arg(kNamespaceNFe, versao));
    campoAmbiente(Gerador, "EP03", tpAmb);
    Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("EP04"), QStringLiteral("xServ"), 9, 9, 1, QStringLiteral("CONSULTAR"),
                        QStringLiteral("Descrição do serviço"));
    // The key is reduced to its digits before the size check, so a key typed with spaces or
    // punctuation still counts as 44 characters.
    Gerador.GravarCampo(TFormatoCampo::fcNumerico, QStringLiteral("EP05"), QStringLiteral("chNFe"), 44, 44, 1, SoNumeros(chNFe),
                        QStringLiteral("Chave da NFe"));
    Gerador.GravarGrupo(QStringLiteral("/consSitNFe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

namespace {

// Expects the reader to be on infProt already. The tags tpAmb, cStat and xMotivo also exist in the
// enclosing answer, so calling it before narrowing would read the answer's values instead of the
// protocol's.
void lerProtocolo(TLeitor& l, TProcNFe& p)
{
    p.tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
    p.verAplic = l.Texto(QStringLiteral("verAplic"));
    p.chNFe = l.Texto(QStringLiteral("chNFe"));
    p.dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
    p.nProt = l.Texto(QStringLiteral("nProt"));
    p.digVal = l.Texto(QStringLiteral("digVal"));
    p.cStat = l.Inteiro(QStringLiteral("cStat"));
    p.xMotivo = l.Texto(QStringLiteral("xMotivo"));
    p.cMsg = l.Inteiro(QStringLiteral("cMsg"));
    p.xMsg = l.Texto(QStringLiteral("xMsg"));
}

} // namespace

// Reads the answer's own fields first, then up to three optional parts: protocol, cancellation and
// events. The absence of any of these parts does not make the reading fail.
bool TRetConsSitNFe::LerXml()
{
    return seguro([&] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        if (l.ExtrairGrupo(1, QStringLiteral("retConsSitNFe")).isEmpty())
            return false;
        versao = l.LerAtributo(QStringLiteral("versao="), QStringLiteral("retConsSitNFe"));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        verAplic = l.Texto(QStringLiteral("verAplic"));
        nRec = l.Texto(QStringLiteral("nRec"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        cUF = l.Inteiro(QStringLiteral("cUF"));
        dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
        chNFe = l.Texto(QStringLiteral("chNFe"));
        // Only these result codes are expected to bring a protocol. With another code, protNFe and
        // XMLprotNFe are left as they were.
        static const QList<int> comProtocolo = {100, 101, 104, 110, 150, 151, 155, 301, 302, 303};
        if (comProtocolo.contains(cStat) && !l.ExtrairGrupo(1, QStringLiteral("protNFe")).isEmpty()) {
            // The full group is saved before the next extraction, because narrowing to infProt
            // replaces Grupo and the text around it would be lost to XMLprotNFe.
            XMLprotNFe = l.Grupo;
            if (!l.ExtrairGrupo(2, QStringLiteral("infProt")).isEmpty())
                lerProtocolo(l, protNFe);
        }
        // Cleared first so that 0 means "no cancellation in this answer", even when the object is
        // read a second time. The other cancellation fields are not cleared, so this code has to
        // be tested before they are used.
        retCancNFe.cStat = 0;
        if ((cStat == 101 || cStat == 151 || cStat == 155) && !l.ExtrairGrupo(1, QStringLiteral("infCanc")).isEmpty()) {
            retCancNFe.tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
            retCancNFe.verAplic = l.Texto(QStringLiteral("verAplic"));
            retCancNFe.cStat = l.Inteiro(QStringLiteral("cStat"));
            retCancNFe.xMotivo = l.Texto(QStringLiteral("xMotivo"));
            retCancNFe.cUF = l.Inteiro(QStringLiteral("cUF"));
            retCancNFe.chNFe = l.Texto(QStringLiteral("chNFe"));
            retCancNFe.dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
            retCancNFe.nProt = l.Texto(QStringLiteral("nProt"));
        }
        // A new collection replaces the former one at each read, so events from an earlier answer
        // do not pile up with the present ones.
        procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
        // Occurrences are counted from 1 and the loop ends at the first one not found. An answer
        // with no events therefore leaves an empty collection, not a null one.
        for (int k = 1; !l.ExtrairGrupo(1, QStringLiteral("procEventoNFe"), QString(), k).isEmpty(); ++k) {
            TRetEventoNFe& r = procEventoNFe->New().RetEventoNFe;
            // Each event gets its own reader, loaded with its fragment alone, so parsing it does
            // not move the outer reader. The result of its LerXml is not used: an event that
            // cannot be parsed still keeps its entry and its XML.
            r.Leitor.Arquivo = l.Grupo;
            r.XML = l.Grupo;
            r.LerXml();
        }
        return true;
    });
}

// ---------------------------------------------------------------- receipt
TConsReciDFe::TConsReciDFe(const QString& v, const QString& ns, const QString& tipo)
    : versao(v), AtributoNamespace(ns), SufixoGrupo(tipo)
{
}

// SufixoGrupo names the document type in both tags: "NFe" gives consReciNFe and /consReciNFe.
bool TConsReciDFe::GerarXml()
{
    Gerador.Limpar();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.GravarGrupo(QStringLiteral("consReci%1 %2 versao=\"%3\"").arg(SufixoGrupo, AtributoNamespace, versao));
    campoAmbiente(Gerador, "BP03", tpAmb);
    // The receipt number must have exactly 15 characters. It is written as given, without dropping
    // punctuation, so the caller supplies digits only.
    Gerador.GravarCampo(TFormatoCampo::fcNumerico, QStringLiteral("BP04"), QStringLiteral("nRec"), 15, 15, 1, nRec,
                        QStringLiteral("Numero do recibo"));
    Gerador.GravarGrupo(QStringLiteral("/consReci") + SufixoGrupo);
    return Gerador.ListaDeAlertas.isEmpty();
}

// Every type-dependent tag is built from m_tipo. With "NFe" the reader looks for retConsReciNFe,
// then protNFe entries, and takes the key from chNFe.
bool TRetConsReciDFe::LerXml()
{
    return seguro([&] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        if (l.ExtrairGrupo(1, QStringLiteral("retConsReci") + m_tipo).isEmpty())
            return false;
        versao = l.LerAtributo(QStringLiteral("versao="), QStringLiteral("retConsReci") + m_tipo);
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        verAplic = l.Texto(QStringLiteral("verAplic"));
        nRec = l.Texto(QStringLiteral("nRec"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        cUF = l.Inteiro(QStringLiteral("cUF"));
        cMsg = l.Inteiro(QStringLiteral("cMsg"));
        xMsg = l.Texto(QStringLiteral("xMsg"));
        // Protocols are read only for code 104. For any other code the answer is still valid and
        // returns true, with no entry added to ProtDFe, so callers check cStat before looking for
        // protocols.
        if (cStat != 104)
            return true;
        // One entry is added per document of the batch. The protocols are searched at level 2,
        // inside the answer group, and infProt at level 3, inside the protocol just found.
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("prot") + m_tipo, QString(), k).isEmpty(); ++k) {
            TProtDFeCollectionItem& p = ProtDFe.New();
            // Keeps the complete protocol element before narrowing to infProt. The entry exists
            // with this text even if infProt is missing, in which case its other fields keep their
            // initial values.
            p.XMLprotDFe = l.Grupo;
            if (!l.ExtrairGrupo(3, QStringLiteral("infProt")).isEmpty()) {
                p.Id = l.LerAtributo(QStringLiteral("Id="), QStringLiteral("infProt"));
                p.tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
                p.verAplic = l.Texto(QStringLiteral("verAplic"));
                p.chDFe = l.Texto(QStringLiteral("ch") + m_tipo);
                p.dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
                p.nProt = l.Texto(QStringLiteral("nProt"));
                p.digVal = l.Texto(QStringLiteral("digVal"));
                p.cStat = l.Inteiro(QStringLiteral("cStat"));
                p.xMotivo = l.Texto(QStringLiteral("xMotivo"));
                p.cMsg = l.Inteiro(QStringLiteral("cMsg"));
                p.xMsg = l.Texto(QStringLiteral("xMsg"));
            }
        }
        return true;
    });
}

// ---------------------------------------------------------------- taxpayer register
bool TConsCad::GerarXml()
{
    Gerador.Limpar();
    Gerador.ArquivoFormatoXML.clear();
    // This is the one request built here without an environment field; the state goes as its
    // two-letter code, not as the numeric cUF.
    Gerador.GravarGrupo(QStringLiteral("ConsCad xmlns=\"%1\" versao=\"%2\"").arg(kNamespaceNFe, Versao));
    Gerador.GravarGrupo(QStringLiteral("infCons"));
    Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("GP04"), QStringLiteral("xServ"), 8, 8, 1, QStringLiteral("CONS-CAD"),
                        QStringLiteral("Descrição do serviço"));
    Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("GP05"), QStringLiteral("UF"), 2, 2, 1, UF, QStringLiteral("Sigla da UF"));
    // At most one identifier is sent, with IE first, then CNPJ, then CPF. If IE and CNPJ are both
    // filled, the CNPJ is silently left out; if all three are empty, no identifier is written at
    // this point.
    if (!IE.isEmpty())
        Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("GP06"), QStringLiteral("IE"), 2, 14, 1, IE, QStringLiteral("Inscrição Estadual"));
    else if (!CNPJ.isEmpty())
        Gerador.GravarCampoCNPJCPF(QStringLiteral("GP07"), QStringLiteral("GP08"), CNPJ);
    else if (!CPF.isEmpty())
        Gerador.GravarCampoCNPJCPF(QStringLiteral("GP07"), QStringLiteral("GP08"), CPF);
    Gerador.GravarGrupo(QStringLiteral("/infCons"));
    Gerador.GravarGrupo(QStringLiteral("/ConsCad"));
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetConsCad::LerXml()
{
    return seguro([&] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        // Read while Grupo still spans the whole answer, so that an attribute on the element
        // around infCons is found. After the extraction below only the inner group would be
        // searched.
        versao = l.LerAtributo(QStringLiteral("versao="));
        if (l.ExtrairGrupo(1, QStringLiteral("infCons")).isEmpty())
            return false;
        // Restores leading zeros lost by a service that sends the document as a number: "191" with
        // n = 14 becomes "00000000000191". An empty value stays empty, so an absent document is
        // not mistaken for one made of zeros. It reads the current group, which lets it serve both
        // the message and each establishment.
        auto doc = [&](const char* tag, int n) {
            const QString v = l.Texto(QLatin1String(tag)).trimmed();
            return v.isEmpty() ? v : zeros(v, n);
        };
        CNPJ = doc("CNPJ", 14);
        CPF = doc("CPF", 11);
        verAplic = l.Texto(QStringLiteral("verAplic"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        UF = l.Texto(QStringLiteral("UF"));
        IE = l.Texto(QStringLiteral("IE"));
        dhCons = l.DataHora(QStringLiteral("dhCons"));
        cUF = l.Inteiro(QStringLiteral("cUF"));
        // The message's own fields come first in infCons: read them before the establishments.
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("infCad"), QString(), k).isEmpty(); ++k) {
            // The entry repeats tags such as CNPJ, IE and UF that the message also has. These
            // reads give the establishment's values because Grupo is now the infCad just
            // extracted.
            TInfCadCollectionItem& c = InfCad.New();
            c.CNPJ = doc("CNPJ", 14);
            c.CPF = doc("CPF", 11);
            c.IE = l.Texto(QStringLiteral("IE"));
            c.UF = l.Texto(QStringLiteral("UF"));
            c.cSit = l.Inteiro(QStringLiteral("cSit"));
            c.indCredNFe = l.Inteiro(QStringLiteral("indCredNFe"));
            c.indCredCTe = l.Inteiro(QStringLiteral("indCredCTe"));
            c.xNome = l.Texto(QStringLiteral("xNome"));
            c.xFant = l.Texto(QStringLiteral("xFant"));
            c.xRegApur = l.Texto(QStringLiteral("xRegApur"));
            c.CNAE = l.Inteiro(QStringLiteral("CNAE"));
            // These three fields are plain dates without a time, so they are read with the date
            // format instead of DataHora and stored as a numeric day value.
            c.dIniAtiv = l.LerCampo(TFormatoCampo::fcData, QStringLiteral("dIniAtiv")).toDouble();
            c.dUltSit = l.LerCampo(TFormatoCampo::fcData, QStringLiteral("dUltSit")).toDouble();
            c.dBaixa = l.LerCampo(TFormatoCampo::fcData, QStringLiteral("dBaixa")).toDouble();
            c.IEUnica = l.Texto(QStringLiteral("IEUnica"));
            c.IEAtual = l.Texto(QStringLiteral("IEAtual"));
            c.xLgr = l.Texto(QStringLiteral("xLgr"));
            c.nro = l.Texto(QStringLiteral("nro"));
            c.xCpl = l.Texto(QStringLiteral("xCpl"));
            c.xBairro = l.Texto(QStringLiteral("xBairro"));
            c.cMun = l.Inteiro(QStringLiteral("cMun"));
            c.xMun = l.Texto(QStringLiteral("xMun"));
            c.CEP = l.Inteiro(QStringLiteral("CEP"));
            // Puts the reader back on the enclosing level 1 group before the next entry is looked
            // for, undoing the narrowing to this infCad.
            l.Grupo = l.Nivel(1);
        }
        // A successful read leaves at least one entry, so callers can use the first without
        // testing for an empty list. A single blank entry therefore means that nothing was found.
        if (InfCad.isEmpty())
            InfCad.New();
        return true;
    });
}

// ---------------------------------------------------------------- CSC
bool TAdmCSCNFCe::GerarXml()
{
    Gerador.Limpar();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.GravarGrupo(QStringLiteral("admCscNFCe xmlns=\"%1\" versao=\"%2\"").arg(kNamespaceNFe, versao));
    campoAmbiente(Gerador, "AP03", tpAmb);
    Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("AP04"), QStringLiteral("indOp"), 1, 1, 1,
                        IndicadorOperacaoCSCParaTexto(indOp), QStringLiteral("Indicador de Operação"));
    // Takes the first eight digits of the CNPJ as supplied. Nothing is stripped or cut here, so a
    // full or punctuated CNPJ does not fit the size of 8.
    Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("AP05"), QStringLiteral("raizCNPJ"), 8, 8, 1, raizCNPJ, QStringLiteral("Raiz do CNPJ"));
    // Only a revocation has to say which code it concerns. For the other operations idCsc and
    // codigoCsc are not sent, whatever they hold.
    if (indOp == TIndicadorOperacaoCSC::ioRevogaCSC) {
        Gerador.GravarGrupo(QStringLiteral("dadosCsc"));
        // The identifier is padded with zeros to six digits, so 1 is written as "000001". A value
        // above 999999 would not be cut and would exceed the field size.
        Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("AP07"), QStringLiteral("idCsc"), 6, 6, 1,
                            QStringLiteral("%1").arg(idCsc, 6, 10, QLatin1Char('0')), QStringLiteral("Identificador do CSC"));
        Gerador.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("AP08"), QStringLiteral("codigoCsc"), 16, 16, 1, codigoCsc,
                            QStringLiteral("Código do CSC"));
        Gerador.GravarGrupo(QStringLiteral("/dadosCsc"));
    }
    Gerador.GravarGrupo(QStringLiteral("/admCscNFCe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

bool TRetAdmCSCNFCe::LerXml()
{
    return seguro([&] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        if (l.ExtrairGrupo(1, QStringLiteral("retAdmCscNFCe")).isEmpty())
            return false;
        versao = l.LerAtributo(QStringLiteral("versao="), QStringLiteral("retAdmCscNFCe"));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        // Receives the outcome of the conversion and is not tested: an unknown operation indicator
        // does not make the whole answer fail.
        bool ok = false;
        indOp = TextoParaIndicadorOperacaoCSC(ok, l.Texto(QStringLiteral("indOp")));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("dadosCsc"), QString(), k).isEmpty(); ++k) {
            TRetdadosCscCollectionItem& d = dadosCsc.New();
            d.idCsc = l.Inteiro(QStringLiteral("idCsc"));
            d.codigoCsc = l.Texto(QStringLiteral("codigoCsc"));
        }
        // As in the register answer, a blank entry is added when no code came, so the first
        // element exists after a successful read.
        if (dadosCsc.isEmpty())
            dadosCsc.New();
        return true;
    });
}

// ---------------------------------------------------------------- distribution
TDistDFeInt::TDistDFeInt(const QString& v, const QString& ns, const QString& env, const QString& grupo, const QString& tag, bool uf)
    : versao(v), AtributoNamespace(ns), GrupoEnvelope(env), GrupoConsChave(grupo), TagChave(tag), GerarcUFAutor(uf)
{
}

// Writes exactly one of three queries. A specific NSU comes first, then an access key, and without
// both the documents after ultNSU are requested. NSU and chDFe must therefore be empty for a
// sequential query, or ultNSU is ignored.
bool TDistDFeInt::GerarXml()
{
    TGerador& g = Gerador;
    g.Limpar();
    g.ArquivoFormatoXML.clear();
    // The envelope is optional and may carry attributes after its name, since the text is used
    // whole as the opening tag.
    if (!GrupoEnvelope.isEmpty())
        g.GravarGrupo(GrupoEnvelope);
    g.GravarGrupo(QStringLiteral("distDFeInt %1 versao=\"%2\"").arg(AtributoNamespace, versao));
    campoAmbiente(g, "A03", tpAmb);
    if (GerarcUFAutor)
        g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("A04"), QStringLiteral("cUFAutor"), 2, 2, 0, cUFAutor, QStringLiteral("Sigla da UF"));
    g.GravarCampoCNPJCPF(QStringLiteral("A05"), QStringLiteral("A06"), CNPJCPF);
    // Normalises an NSU to 15 digits: "123" becomes "000000000000123". Empty, non-numeric or
    // overflowing text becomes fifteen zeros, so a first query with no stored ultNSU starts from
    // zero.
    auto nsu = [](const QString& t) {
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        return QStringLiteral("%1").arg(ok ? n : 0, 15, 10, QLatin1Char('0'));
    };
    if (!NSU.isEmpty()) {
        g.GravarGrupo(QStringLiteral("consNSU"));
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("A10"), QStringLiteral("NSU"), 1, 15, 1, nsu(NSU), QStringLiteral("NSU específico"));
        g.GravarGrupo(QStringLiteral("/consNSU"));
    } else if (!chDFe.isEmpty()) {
        g.GravarGrupo(GrupoConsChave);
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("A12"), TagChave, 44, 44, 1, chDFe, QStringLiteral("Chave do DFe"));
        // The size check alone would accept any 44 characters. This one examines the key itself,
        // and the element is still written so that the XML can be inspected along with the alert.
        if (!ValidarChave(chDFe))
            g.GravarAlerta(QStringLiteral("A12"), TagChave, QStringLiteral("Chave do DFe"), QStringLiteral("Chave do DFe inválida"));
        g.GravarGrupo(QLatin1Char('/') + GrupoConsChave);
    } else {
        g.GravarGrupo(QStringLiteral("distNSU"));
        g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("A08"), QStringLiteral("ultNSU"), 1, 15, 1, nsu(ultNSU),
                      QStringLiteral("Último NSU recebido pela Empresa"));
        g.GravarGrupo(QStringLiteral("/distNSU"));
    }
    g.GravarGrupo(QStringLiteral("/distDFeInt"));
    // Only the part before the first space goes into the closing tag: an envelope given as "dados
    // xmlns=..." is closed as "/dados".
    if (!GrupoEnvelope.isEmpty())
        g.GravarGrupo(QLatin1Char('/') + GrupoEnvelope.section(QLatin1Char(' '), 0, 0));
    return g.ListaDeAlertas.isEmpty();
}

// Handles errors differently from the other answer readers: a missing retDistDFeInt returns false,
// but a document that cannot be decoded raises an exception. Callers must expect both.
bool TRetDistDFeInt::LerXml()
{
    TLeitor& l = Leitor;
    XML = l.Arquivo;
    l.Grupo = l.Arquivo;
    if (l.ExtrairGrupo(1, QStringLiteral("retDistDFeInt")).isEmpty())
        return false;
    // Kept so that the reader can return to the answer group after each docZip has narrowed it.
    const QString raiz = l.Grupo;
    try {
        versao = l.LerAtributo(QStringLiteral("versao="), QStringLiteral("retDistDFeInt"));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        verAplic = l.Texto(QStringLiteral("verAplic"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        dhResp = l.DataHora(QStringLiteral("dhResp"));
        ultNSU = l.Texto(QStringLiteral("ultNSU"));
        maxNSU = l.Texto(QStringLiteral("maxNSU"));
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("docZip"), QString(), k).isEmpty(); ++k) {
            TdocZipCollectionItem& z = docZip.New();
            // The attributes and the content come from the same element, so its full text is held
            // here while the reader is used for the attributes.
            const QString grupo = l.Grupo;
            z.NSU = l.LerAtributo(QStringLiteral("NSU="));
            z.schema = TextoParaSchemaDFe(l.LerAtributo(QStringLiteral("schema=")));
            // The content lies between the end of the opening tag and the closing one. In <docZip
            // NSU="1">QUJD</docZip> the first ">" is at 15, so ini is 16; the closing tag starts
            // at 20, and 20 - 16 = 4 characters give "QUJD". Trimming matters because the strict
            // decoding below rejects line breaks around the text.
            const int ini = grupo.indexOf(QLatin1Char('>')) + 1;
            z.InfZip = grupo.mid(ini, grupo.indexOf(QLatin1String("</docZip")) - ini).trimmed();
            const QByteArray b64 = z.InfZip.toLatin1();
            const auto dec = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
            // Stops at the first invalid document and names its NSU. Entries already read stay in
            // docZip, and the failing one stays too, with its NSU, schema and InfZip but no
            // decoded content.
            if (!dec)
                throw std::runtime_error("Conteúdo do docZip não é Base64 válido (NSU " + z.NSU.toStdString() + ")");
            const QString doc = QString::fromUtf8(Descompacta(*dec));
            // The decompressed document has a reader of its own, so that walking through it does
            // not disturb the position of l in the answer.
            TLeitor d;
            d.Arquivo = doc;
            d.Grupo = doc;
            // An extracted group normally lacks the XML declaration, so one is put in front to let
            // the stored text stand as a document. Text that already starts with a declaration is
            // not given a second.
            auto comDeclaracao = [](const QString& t) {
                return t.startsWith(QLatin1String("<?xml")) ? t : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + t;
            };
            bool ok = false;
            // The kind of document is found from its root tag, not from the schema attribute. With
            // m_tipo "NFe" the forms tried are resNFe, resEvento, nfeProc or nfeOSProc, and
            // procEventoNFe. If none matches, the entry remains with its NSU, schema and InfZip,
            // and no XML is assigned.
            if (!d.ExtrairGrupo(1, QStringLiteral("res") + m_tipo).isEmpty()) {
                z.XML = comDeclaracao(d.Grupo);
                TresDFe& r = z.resDFe;
                r.chDFe = d.Texto(QStringLiteral("ch") + m_tipo);
                r.CNPJCPF = d.LerCNPJouCPF();
                r.xNome = d.Texto(QStringLiteral("xNome"));
                r.IE = d.Texto(QStringLiteral("IE"));
                r.dhEmi = d.DataHora(QStringLiteral("dhEmi"));
                r.tpNF = TextoParaTipoNF(ok, d.Texto(QStringLiteral("tpNF")));
                r.vNF = dinheiro(d, "vNF");
                r.digVal = d.Texto(QStringLiteral("digVal"));
                r.dhRecbto = d.DataHora(QStringLiteral("dhRecbto"));
                r.nProt = d.Texto(QStringLiteral("nProt"));
                r.cSitDFe = TextoParaSituacaoDFe(ok, d.Texto(QStringLiteral("cSitNFe")));
            } else if (!d.ExtrairGrupo(1, QStringLiteral("resEvento")).isEmpty()) {
                z.XML = comDeclaracao(d.Grupo);
                TresEvento& r = z.resEvento;
                r.cOrgao = d.Inteiro(QStringLiteral("cOrgao"));
                r.CNPJCPF = d.LerCNPJouCPF();
                r.chDFe = d.Texto(QStringLiteral("ch") + m_tipo);
                r.dhEvento = d.DataHora(QStringLiteral("dhEvento"));
                r.tpEvento = TextoParaTipoEventoDFe(ok, d.Texto(QStringLiteral("tpEvento")), m_tipo);
                r.nSeqEvento = d.Inteiro(QStringLiteral("nSeqEvento"));
                r.xEvento = d.Texto(QStringLiteral("xEvento"));
                r.dhRecbto = d.DataHora(QStringLiteral("dhRecbto"));
                r.nProt = d.Texto(QStringLiteral("nProt"));
            } else if (!d.ExtrairGrupo(1, m_tipo.toLower() + QStringLiteral("Proc")).isEmpty()
                       || !d.ExtrairGrupo(1, m_tipo.toLower() + QStringLiteral("OSProc")).isEmpty()) {
                z.XML = comDeclaracao(d.Grupo);
                TresDFe& r = z.resDFe;
                // The key is taken from the Id attribute. For "NFe" the marker Id="NFe has 7
                // characters, so a match at 100 gives the 44 characters from 107 to 150. Without
                // the marker, chDFe is left unset.
                const QString marca = QStringLiteral("Id=\"") + m_tipo;
                const int p = doc.indexOf(marca);
                if (p >= 0)
                    r.chDFe = doc.mid(p + marca.size(), 44);
                d.ExtrairGrupo(2, QStringLiteral("inf") + m_tipo);
                // Issuer, identification and totals are sibling groups. Each extraction narrows
                // Grupo to one of them, so this saved text is put back before the next is
                // searched.
                const QString inf = d.Grupo;
                if (!d.ExtrairGrupo(3, QStringLiteral("emit")).isEmpty()) {
                    r.CNPJCPF = d.LerCNPJouCPF();
                    r.xNome = d.Texto(QStringLiteral("xNome"));
                    r.IE = d.Texto(QStringLiteral("IE"));
                }
                d.Grupo = inf;
                if (!d.ExtrairGrupo(3, QStringLiteral("ide")).isEmpty()) {
                    r.dhEmi = d.DataHora(QStringLiteral("dhEmi"));
                    // A zero date means dhEmi was absent. Layouts that carry only the date use
                    // dEmi, which is then read without a time.
                    if (r.dhEmi == 0)
                        r.dhEmi = d.LerCampo(TFormatoCampo::fcData, QStringLiteral("dEmi")).toDouble();
                    r.tpNF = TextoParaTipoNF(ok, d.Texto(QStringLiteral("tpNF")));
                }
                d.Grupo = inf;
                if (!d.ExtrairGrupo(3, QStringLiteral("total")).isEmpty())
                    r.vNF = dinheiro(d, "vNF");
                // The protocol lies outside the document's inf group, so the search goes back to
                // the whole text.
                d.Grupo = doc;
                if (!d.ExtrairGrupo(1, QStringLiteral("infProt")).isEmpty()) {
                    r.digVal = d.Texto(QStringLiteral("digVal"));
                    r.dhRecbto = d.DataHora(QStringLiteral("dhRecbto"));
                    r.nProt = d.Texto(QStringLiteral("nProt"));
                    // A complete document has no situation field, so the situation is deduced from
                    // the protocol's result code. A code not listed here leaves cSitDFe at its
                    // previous value.
                    switch (d.Inteiro(QStringLiteral("cStat"))) {
                    case 100: r.cSitDFe = TSituacaoDFe::snfAutorizada; break;
                    case 110: r.cSitDFe = TSituacaoDFe::snfDenegada; break;
                    case 101: r.cSitDFe = TSituacaoDFe::snfCancelada; break;
                    case 132: r.cSitDFe = TSituacaoDFe::snfEncerrada; break;
                    default: break;
                    }
                }
            } else if (!d.ExtrairGrupo(1, QStringLiteral("procEvento") + m_tipo).isEmpty()) {
                z.XML = comDeclaracao(d.Grupo);
                TprocEvento& e = z.procEvento;
                if (!d.ExtrairGrupo(2, QStringLiteral("infEvento")).isEmpty()) {
                    e.Id = d.LerAtributo(QStringLiteral("Id="), QStringLiteral("infEvento"));
                    e.cOrgao = d.Inteiro(QStringLiteral("cOrgao"));
                    e.tpAmb = AmbienteDe(d.Texto(QStringLiteral("tpAmb")));
                    e.CNPJ = d.LerCNPJouCPF();
                    e.chDFe = d.Texto(QStringLiteral("ch") + m_tipo);
                    e.dhEvento = d.DataHora(QStringLiteral("dhEvento"));
                    e.tpEvento = TextoParaTipoEventoDFe(ok, d.Texto(QStringLiteral("tpEvento")), m_tipo);
                    e.nSeqEvento = d.Inteiro(QStringLiteral("nSeqEvento"));
                    e.verEvento = d.Texto(QStringLiteral("verEvento"));
                    if (!d.ExtrairGrupo(3, QStringLiteral("detEvento")).isEmpty()) {
                        e.detEvento.versao = d.LerAtributo(QStringLiteral("versao="));
                        e.detEvento.descEvento = d.Texto(QStringLiteral("descEvento"));
                        e.detEvento.nProt = d.Texto(QStringLiteral("nProt"));
                        e.detEvento.xJust = d.Texto(QStringLiteral("xJust"));
                        e.detEvento.xCorrecao = d.Texto(QStringLiteral("xCorrecao"));
                        e.detEvento.tpAutor = d.Inteiro(QStringLiteral("tpAutor"));
                        e.detEvento.verAplic = d.Texto(QStringLiteral("verAplic"));
                        // Saved because each averbação item narrows Grupo. It is restored at the
                        // end of every pass so that the next item is searched from detEvento
                        // again.
                        const QString det = d.Grupo;
                        for (int j = 1; !d.ExtrairGrupo(4, QStringLiteral("itensAverbados"), QString(), j).isEmpty(); ++j) {
                            TitensAverbadosCollectionItem& it = e.detEvento.itensAverbados.New();
                            it.dhEmbarque = d.DataHora(QStringLiteral("dhEmbarque"));
                            it.dhAverbacao = d.DataHora(QStringLiteral("dhAverbacao"));
                            it.nDue = d.Texto(QStringLiteral("nDue"));
                            it.nItem = d.Inteiro(QStringLiteral("nItem"));
                            it.nItemDue = d.Inteiro(QStringLiteral("nItemDue"));
                            it.qItem = d.Inteiro(QStringLiteral("qItem"));
                            it.motAlteracao = d.Inteiro(QStringLiteral("motAlteracao"));
                            d.Grupo = det;
                        }
                    }
                }
                // The answer to the event is a sibling of the event itself, so the reader leaves
                // infEvento and starts again from the whole document.
                d.Grupo = doc;
                QString ret = d.ExtrairGrupo(1, QStringLiteral("retEvento"));
                // Some document types add their name to the tag, so the plain retEvento is tried
                // first and then, for instance, retEventoNFe. If neither exists, RetInfEvento is
                // left untouched.
                if (ret.isEmpty())
                    ret = d.ExtrairGrupo(1, QStringLiteral("retEvento") + m_tipo);
                // This is the second infEvento of the document. It is searched at level 2 after
                // retEvento has been extracted, which keeps it apart from the event's own
                // infEvento read above.
                if (!ret.isEmpty() && !d.ExtrairGrupo(2, QStringLiteral("infEvento")).isEmpty()) {
                    auto& r = e.RetInfEvento;
                    r.Id = d.LerAtributo(QStringLiteral("Id="), QStringLiteral("infEvento"));
                    r.tpAmb = d.Inteiro(QStringLiteral("tpAmb"));
                    r.verAplic = d.Texto(QStringLiteral("verAplic"));
                    r.cOrgao = d.Inteiro(QStringLiteral("cOrgao"));
                    r.cStat = d.Inteiro(QStringLiteral("cStat"));
                    r.xMotivo = d.Texto(QStringLiteral("xMotivo"));
                    r.chDFe = d.Texto(QStringLiteral("ch") + m_tipo);
                    r.tpEvento = TextoParaTipoEventoDFe(ok, d.Texto(QStringLiteral("tpEvento")), m_tipo);
                    r.xEvento = d.Texto(QStringLiteral("xEvento"));
                    r.nSeqEvento = d.Inteiro(QStringLiteral("nSeqEvento"));
                    r.CNPJDest = d.Texto(QStringLiteral("CNPJDest"));
                    r.dhRegEvento = d.DataHora(QStringLiteral("dhRegEvento"));
                    r.nProt = d.Texto(QStringLiteral("nProt"));
                }
            }
            // Undoes the narrowing to the current docZip before the next one is looked for.
            l.Grupo = raiz;
        }
        return true;
    } catch (const std::exception& e) {
        // Whatever standard exception arose reaches the caller as a runtime_error carrying only
        // its message, so one handler type is enough but the original type is lost.
        throw std::runtime_error(e.what());
    }
}

// ---------------------------------------------------------------- asynchronous batch answer
bool TretEnvNFe::LerXml()
{
    return seguro([&] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        if (l.ExtrairGrupo(1, QStringLiteral("retEnviNFe")).isEmpty())
            return false;
        versao = l.LerAtributo(QStringLiteral("versao="), QStringLiteral("retEnviNFe"));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        verAplic = l.Texto(QStringLiteral("verAplic"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        cUF = l.Inteiro(QStringLiteral("cUF"));
        infRec.nRec = l.Texto(QStringLiteral("nRec"));
        infRec.dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
        infRec.tMed = l.Inteiro(QStringLiteral("tMed"));
        return true;
    });
}

// ---------------------------------------------------------------- number voiding
bool TinutNFe::GerarXml()
{
    TGerador& g = Gerador;
    g.Limpar();
    g.ArquivoFormatoXML.clear();
    // The identifier uses a two-digit year, so 2024 becomes 24, while a year already given as 24
    // passes unchanged.
    const int anoCurto = ano > 2000 ? ano - 2000 : ano;
    // Joins fixed-width parts: "ID" 2, state 2, year 2, CNPJ 14, model 2, series 3 and two numbers
    // of 9, in all 43 characters. Model 55, series 1 and numbers 10 to 12 end it with
    // 55001000000010000000012.
    ID = QStringLiteral("ID") + CompletaZerosEsquerda(cUF, 2) + CompletaZerosEsquerda(anoCurto, 2) + SoNumeros(CNPJ)
        + CompletaZerosEsquerda(Modelo, 2) + CompletaZerosEsquerda(Serie, 3) + CompletaZerosEsquerda(nNFIni, 9)
        + CompletaZerosEsquerda(nNFFin, 9);
    g.GravarGrupo(QStringLiteral("inutNFe xmlns=\"%1\" versao=\"%2\"").arg(kNamespaceNFe, Versao));
    g.GravarGrupo(QStringLiteral("infInut Id=\"%1\"").arg(ID));
    // 43 is the full length computed above. As the numeric parts are padded, a shorter ID points
    // to a CNPJ with missing digits: 13 digits give 42 and raise the alert.
    if (ID.size() < 43)
        g.GravarAlerta(QStringLiteral("DP04"), QStringLiteral("ID"), QString(), QStringLiteral("ID de inutilização inválido"));
    campoAmbiente(g, "DP05", tpAmb);
    g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("DP06"), QStringLiteral("xServ"), 10, 10, 1, QStringLiteral("INUTILIZAR"),
                  QStringLiteral("Descrição do serviço"));
    g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("DP07"), QStringLiteral("cUF"), 2, 2, 1, cUF,
                  QStringLiteral("Código do UF (Unidade da Federação)"));
    if (!ValidarCodigoUF(cUF))
        g.GravarAlerta(QStringLiteral("DP07"), QStringLiteral("cUF"), QStringLiteral("Código do UF (Unidade da Federação)"), kMsgConteudoInvalido);
    // Changes the member itself, so after this call ano holds two digits. Generating again is
    // harmless, because 24 is no longer above 2000.
    if (ano > 2000)
        ano -= 2000;
    g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("DP08"), QStringLiteral("ano"), 2, 2, 1, ano, QStringLiteral("Ano"));
    g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("DP09"), QStringLiteral("CNPJ"), 14, 14, 1, SoNumeros(CNPJ), QStringLiteral("CNPJ(MF)"));
    if (!ValidarCNPJ(SoNumeros(CNPJ)))
        g.GravarAlerta(QStringLiteral("DP09"), QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"), kMsgConteudoInvalido);
    g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("DP10"), QStringLiteral("mod"), 2, 2, 1, Modelo, QStringLiteral("Modelo"));
    g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("DP11"), QStringLiteral("serie"), 1, 3, 1, Serie, QStringLiteral("Série do Documento Fiscal"));
    g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("DP12"), QStringLiteral("nNFIni"), 1, 9, 1, nNFIni, QStringLiteral("Numero inicial"));
    g.GravarCampo(TFormatoCampo::fcInteiro, QStringLiteral("DP13"), QStringLiteral("nNFFin"), 1, 9, 1, nNFFin, QStringLiteral("Numero final"));
    // Equal numbers are accepted: they void a single number.
    if (nNFFin < nNFIni)
        g.GravarAlerta(QStringLiteral("DP13"), QStringLiteral("nNFFin"), QStringLiteral("Numero final"),
                       QStringLiteral("O numero final não pode ser menor que o inicial"));
    // The reason is filtered before it is handed over, so the limits of 15 to 255 apply to the
    // cleaned text, which may be shorter than what the user typed.
    g.GravarCampo(TFormatoCampo::fcTexto, QStringLiteral("DP14"), QStringLiteral("xJust"), 15, 255, 1,
                  FiltrarTextoXML(g.Opcoes.RetirarEspacos, Justificativa, g.Opcoes.RetirarAcentos, true, QStringLiteral(";")),
                  QStringLiteral("Justificativa"));
    g.GravarGrupo(QStringLiteral("/infInut"));
    // URI is filled when a signed message was loaded by LeXml. With an empty URI no Signature
    // element is written, and the request goes out ready to be signed.
    if (!Signature.URI.isEmpty()) {
        // The signature is produced by its own generator, so the indentation option is copied to
        // keep both texts in the same form before one is inserted in the other.
        Signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
        Signature.GerarXML();
        g.GravarTexto(Signature.Gerador.ArquivoFormatoXML);
    }
    g.GravarGrupo(QStringLiteral("/inutNFe"));
    return g.ListaDeAlertas.isEmpty();
}

// Accepts a bare answer as well as a stored text that holds request and answer together, as LeXml
// passes it.
bool TRetInutNFe::LerXml()
{
    return seguro([&] {
        TLeitor& l = Leitor;
        l.Grupo = l.Arquivo;
        // The Id is taken only if the request is present, and before any narrowing, while the
        // first Id in the text can still be reached.
        if (l.Arquivo.contains(QLatin1String("<inutNFe")))
            Id = l.LerAtributo(QStringLiteral("Id="));
        // The answer group is preferred. Without it infInut is enough, so a text holding just the
        // request also returns true, with its own numbers and year in these fields.
        if (l.ExtrairGrupo(1, QStringLiteral("retInutNFe")).isEmpty() && l.ExtrairGrupo(1, QStringLiteral("infInut")).isEmpty())
            return false;
        versao = l.LerAtributo(QStringLiteral("versao="));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        verAplic = l.Texto(QStringLiteral("verAplic"));
        cStat = l.Inteiro(QStringLiteral("cStat"));
        xMotivo = l.Texto(QStringLiteral("xMotivo"));
        cUF = l.Inteiro(QStringLiteral("cUF"));
        ano = l.Inteiro(QStringLiteral("ano"));
        CNPJ = l.Texto(QStringLiteral("CNPJ"));
        Modelo = l.Inteiro(QStringLiteral("mod"));
        Serie = l.Inteiro(QStringLiteral("serie"));
        nNFIni = l.Inteiro(QStringLiteral("nNFIni"));
        nNFFin = l.Inteiro(QStringLiteral("nNFFin"));
        dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
        nProt = l.Texto(QStringLiteral("nProt"));
        // The justification belongs to the request, outside the answer group. The search therefore
        // restarts from the whole text, where the first infInut is the request's when both are
        // present.
        l.Grupo = l.Arquivo;
        if (!l.ExtrairGrupo(1, QStringLiteral("infInut")).isEmpty())
            xJust = l.Texto(QStringLiteral("xJust"));
        return true;
    });
}

// Loads request, signature and answer from one text, each part being optional. The result is that
// of the answer reader alone. No exception is caught around the request and signature parts,
// unlike in the answer reader.
bool TinutNFe::LeXml(const QString& xml)
{
    TLeitor& l = Leitor;
    l.Arquivo = xml;
    l.Grupo = xml;
    QString id;
    if (!l.ExtrairGrupo(1, QStringLiteral("infInut")).isEmpty()) {
        // The local copy records whether the request supplied an identifier, which decides at the
        // end if the answer's values are needed.
        id = ID = l.LerAtributo(QStringLiteral("Id="), QStringLiteral("infInut"));
        Versao = l.LerAtributo(QStringLiteral("versao="));
        tpAmb = AmbienteDe(l.Texto(QStringLiteral("tpAmb")));
        cUF = l.Inteiro(QStringLiteral("cUF"));
        ano = l.Inteiro(QStringLiteral("ano"));
        CNPJ = l.Texto(QStringLiteral("CNPJ"));
        Modelo = l.Inteiro(QStringLiteral("mod"));
        Serie = l.Inteiro(QStringLiteral("serie"));
        nNFIni = l.Inteiro(QStringLiteral("nNFIni"));
        nNFFin = l.Inteiro(QStringLiteral("nNFFin"));
        Justificativa = l.Texto(QStringLiteral("xJust"));
    }
    // Signature is a sibling of infInut, so the reader returns to the whole text before looking
    // for it.
    l.Grupo = xml;
    if (!l.ExtrairGrupo(1, QStringLiteral("Signature")).isEmpty()) {
        // Filling URI has a later effect: the next GerarXml will write this signature back into
        // the message. If no signature is found, the values already in Signature are kept.
        Signature.URI = l.LerAtributo(QStringLiteral("Reference URI="));
        Signature.DigestValue = l.Texto(QStringLiteral("DigestValue"));
        Signature.SignatureValue = l.Texto(QStringLiteral("SignatureValue"));
        Signature.X509Certificate = l.Texto(QStringLiteral("X509Certificate"));
    }
    // Starts from a new object so that no field of a previously loaded answer survives, then hands
    // it the entire text, since it looks for parts of the request too.
    RetInutNFe = TRetInutNFe();
    RetInutNFe.Leitor.Arquivo = xml;
    const bool ok = RetInutNFe.LerXml();
    // Without an identifier from the request, ID and tpAmb come from the answer instead. When the
    // request had one, its own values are kept.
    if (id.isEmpty()) {
        ID = RetInutNFe.Id;
        tpAmb = RetInutNFe.tpAmb;
    }
    return ok;
}

// A file that cannot be opened gives false and changes nothing in the object. The content is taken
// as UTF-8, whatever encoding its declaration states, and the file is closed when f goes out of
// scope.
bool TinutNFe::LeArquivoXml(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return LeXml(QString::fromUtf8(f.readAll()));
}

} // namespace nfe
