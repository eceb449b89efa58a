/*
 * Builds an NF-e or NFC-e object from a text of named sections with key=value lines.
 * LeDocumentoIni wraps the text in a Leitor, which turns values into numbers, dates and
 * enumerations, and passes it with one shared TNFe through a chain of readers for identification,
 * references, parties, items, totals, transport, payment and additional texts. Later readers
 * depend on fields the earlier ones have stored, so their order matters. A blank value usually
 * takes a default, while a value that cannot be converted stops the reading with an ErroDocumento
 * that tells where it stands.
 */
#include "fiscal/monitor/DocumentoIni.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/document/NFe.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "platform/core/Texto.h"

#include <QRegularExpression>

using namespace nfe;

namespace monitor {

namespace {

// Typed access to the sections. The conversions share one convention: a blank value yields zero or
// the caller's default, and a filled value that does not convert raises an error instead of
// falling back to that default.
class Leitor {
public:
    Leitor(const IniTexto& doc) : m_doc(doc) {}

    // The trimming makes a value of spaces alone count as blank in all the isEmpty tests of the
    // readers.
    QString texto(const QString& secao, const QString& chave) const { return m_doc.primeiroPreenchido(secao, chave).trimmed(); }
    bool tem(const QString& secao, const QString& chave) const { return m_doc.temChave(secao, chave); }

    // Being noreturn, it can end a validation without a return after it: valor, for instance,
    // dereferences its optional right after the call and relies on control not coming back.
    [[noreturn]] void erro(const QString& secao, const QString& chave, const QString& valor, const QString& motivo) const
    {
        throw ErroDocumento(QStringLiteral("Valor inválido em [%1] %2=%3: %4").arg(secao, chave, TrechoDoValor(valor), motivo));
    }

    // Blank and zero give the same result here, so a caller that must tell "left out" from "0" has
    // to look at the key itself, as leTotais does.
    Currency valor(const QString& secao, const QString& chave) const
    {
        const QString t = texto(secao, chave);
        if (t.isEmpty())
            return {};
        const auto v = Currency::deTexto(t);
        if (!v)
            erro(secao, chave, t, QStringLiteral("não é um número"));
        return *v;
    }

    // Goes through valor, so a blank gives 0 and a bad number raises the same error as in the
    // money fields.
    double real(const QString& secao, const QString& chave) const { return valor(secao, chave).toDouble(); }

    // The default covers a blank value alone. Texts such as "12a", "1.0" or a number beyond the
    // range of int fail the conversion and raise the error.
    int inteiro(const QString& secao, const QString& chave, int padrao = 0) const
    {
        const QString t = texto(secao, chave);
        if (t.isEmpty())
            return padrao;
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok)
            erro(secao, chave, t, QStringLiteral("não é um número inteiro"));
        return v;
    }

    // Returns 0 for a blank value, which callers use as the mark of "not informed". The "[section]
    // key" label is built for the message of LeDataHora, which does not know where its text came
    // from.
    double data(const QString& secao, const QString& chave) const
    {
        return LeDataHora(texto(secao, chave), QStringLiteral("[%1] %2").arg(secao, chave));
    }

    // The enumeration type is deduced from the converter and the default together, so the two must
    // agree. The converter is not called for a blank value, and an unknown code is an error even
    // though a default exists.
    template <typename E>
    E codigo(const QString& secao, const QString& chave, E (*conversor)(bool&, const QString&), E padrao) const
    {
        const QString t = texto(secao, chave);
        if (t.isEmpty())
            return padrao;
        bool ok = false;
        const E v = conversor(ok, t);
        if (!ok)
            erro(secao, chave, t, QStringLiteral("código desconhecido"));
        return v;
    }

    const IniTexto& doc() const { return m_doc; }

private:
    // Held by reference, so the text must outlive the reader. LeDocumentoIni meets this by
    // creating the reader on its stack for the length of one call.
    const IniTexto& m_doc;
};

// Pads with zeros to three digits, giving the suffix that numbers the sections: 1 becomes "001",
// as in Produto001, and 12 becomes "012".
QString tres(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Settles model, numbering, dates and form of issue. It has to run first, because the readers of
// parties, transport and payment choose their rules by ide.modelo.
void leIdentificacao(const Leitor& l, TNFe& nfe, const OpcoesDocumento& op)
{
    const QString s = QStringLiteral("Identificacao");
    if (!l.doc().temSecao(s))
        throw ErroDocumento(QStringLiteral("Documento sem a seção [Identificacao]"));
    TIde& ide = nfe.ide;
    nfe.infNFe.Versao = 4.00;
    ide.natOp = l.texto(s, QStringLiteral("NaturezaOperacao"));
    ide.cNF = l.inteiro(s, QStringLiteral("cNF"));
    ide.modelo = l.inteiro(s, QStringLiteral("Modelo"), 55);
    // With any other model refused here, the rest of the code can test for 65 alone and treat what
    // remains as 55.
    if (ide.modelo != 55 && ide.modelo != 65)
        l.erro(s, QStringLiteral("Modelo"), QString::number(ide.modelo), QStringLiteral("use 55 (NF-e) ou 65 (NFC-e)"));
    ide.serie = l.inteiro(s, QStringLiteral("Serie"), 1);
    ide.nNF = l.inteiro(s, QStringLiteral("Numero"));
    // A missing number arrives as 0 from inteiro, so this one test catches the blank, the zero and
    // the negative. The text is read again so that the message shows what was written.
    if (ide.nNF <= 0)
        l.erro(s, QStringLiteral("Numero"), l.texto(s, QStringLiteral("Numero")), QStringLiteral("informe o número do documento"));
    ide.dEmi = l.data(s, QStringLiteral("dhEmi"));
    // The second key is tried when dhEmi is blank. A dhEmi that is filled but malformed has
    // already thrown, so it does not fall through to Emissao.
    if (ide.dEmi == 0)
        ide.dEmi = l.data(s, QStringLiteral("Emissao"));
    if (ide.dEmi == 0)
        l.erro(s, QStringLiteral("dhEmi"), QString(), QStringLiteral("informe a data e hora de emissão"));
    // For the NFC-e the key is not even read, so a bad exit date there does not stop the document.
    ide.dSaiEnt = ide.modelo == 65 ? 0 : l.data(s, QStringLiteral("dhSaiEnt"));
    ide.verProc = l.texto(s, QStringLiteral("verProc"));
    ide.tpNF = l.codigo(s, QStringLiteral("Tipo"), &TextoParaTipoNF, TTipoNF::tnSaida);
    ide.finNFe = l.codigo(s, QStringLiteral("Finalidade"), &TextoParaFinalidadeEmissao, TFinalidadeEmissao::fnNormal);
    // Read without codigo: "0" alone means not a final consumer, and a blank or any other text
    // counts as final consumer without an error.
    ide.indFinal = l.texto(s, QStringLiteral("indFinal")) == QLatin1String("0") ? TConsumidorFinal::cfNao : TConsumidorFinal::cfConsumidorFinal;
    ide.idDest = l.codigo(s, QStringLiteral("idDest"), &TextoParaDestinoOperacao, TDestinoOperacao::doInterna);
    // A blank presence indicator is taken as a sale over the counter for model 65 and as not
    // applicable for model 55.
    ide.indPres = l.codigo(s, QStringLiteral("indPres"), &TextoParaPresencaComprador,
                           ide.modelo == 65 ? TPresencaComprador::pcPresencial : TPresencaComprador::pcNao);
    ide.tpImp = l.codigo(s, QStringLiteral("tpImp"), &TextoParaTipoImpressao,
                         ide.modelo == 65 ? TTipoImpressao::tiNFCe : TTipoImpressao::tiRetrato);
    ide.procEmi = TProcessoEmissao::peAplicativoContribuinte;
    // The environment comes from the options and not from the document. Anything other than 1
    // selects homologation, so an unset or odd value does not issue in production.
    ide.tpAmb = op.ambiente == 1 ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao;

    // Form of issue: the document's own contingency, or the one the monitor was switched to. The
    // NFC-e has one contingency only, the offline issue (9).
    int forma = l.inteiro(s, QStringLiteral("nFormaEmissao"), 1);
    // A value of 1 in the options means no override and leaves the document's own form standing;
    // any other replaces it. With 6 in the options, a model 55 document goes out as 6, while a
    // model 65 one is turned into 9 just below.
    if (op.formaEmissao != 1)
        forma = op.formaEmissao;
    if (ide.modelo == 65 && forma != 1)
        forma = 9;
    // Tested after the override, so it catches a 9 that came from the document as well as one that
    // came from the options.
    if (ide.modelo == 55 && forma == 9)
        throw ErroDocumento(QStringLiteral("A emissão off-line (forma 9) só existe para a NFC-e (modelo 65): "
                                           "escolha outra forma de emissão para a NF-e (NFe.SetFormaEmissao)"));
    bool ok = false;
    // The converter takes text, hence the trip back from the number. It must see the final form,
    // after the override and the NFC-e adjustment.
    ide.tpEmis = TextoParaTipoEmissao(ok, QString::number(forma));
    if (!ok)
        l.erro(s, QStringLiteral("nFormaEmissao"), QString::number(forma), QStringLiteral("forma de emissão desconhecida"));
    // Any form but the normal one must carry the moment contingency began and a reason. Without
    // its own date the document takes the date of issue, which is already known to be filled at
    // this point.
    if (forma != 1) {
        ide.dhCont = l.data(s, QStringLiteral("dhCont"));
        if (ide.dhCont == 0)
            ide.dhCont = ide.dEmi;
        ide.xJust = l.texto(s, QStringLiteral("xJust"));
        // A reason under 15 characters, blank included, is replaced by this fixed text of 20,
        // since the layout demands at least 15.
        if (ide.xJust.size() < 15)
            ide.xJust = QStringLiteral("SISTEMA INDISPONIVEL");
    }
    // Placed after the general reading so that it wins over whatever idDest and indFinal said. An
    // unknown idDest code has still raised its error above.
    if (ide.modelo == 65) {
        // What the consumer's document demands whatever the form says.
        ide.idDest = TDestinoOperacao::doInterna;
        ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
    }
}

// Adds one reference for each NFRef section. The names are scanned instead of counted up from 001,
// so gaps in the numbering do no harm and the order is that of nomesSecoes.
void leReferencias(const Leitor& l, TNFe& nfe)
{
    // The anchors demand digits right up to the end of the name, so "NFRef" alone or "NFRef001x"
    // is not taken. Being static, the pattern is built once.
    static const QRegularExpression nome(QStringLiteral("^NFRef(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& s : l.doc().nomesSecoes()) {
        if (!nome.match(s).hasMatch())
            continue;
        const QString tipo = l.texto(s, QStringLiteral("Tipo")).toUpper();
        TNFrefCollectionItem& r = nfe.ide.NFref.New();
        // A coupon reference must be marked ECF. Any other type, blank included, is read as a
        // reference by access key and must pass the 44-digit test.
        if (tipo == QLatin1String("ECF")) {
            r.RefECF.modelo = l.codigo(s, QStringLiteral("ModECF"), &TextoParaModeloECF, TModeloECF::meECF);
            r.RefECF.nECF = l.texto(s, QStringLiteral("nECF"));
            r.RefECF.nCOO = l.texto(s, QStringLiteral("nCOO"));
        } else {
            // The length is judged on the result of SoNumeros, so a key written in spaced groups
            // of four is accepted, while the message shows the text as it was typed.
            r.refNFe = SoNumeros(l.texto(s, QStringLiteral("refNFe")));
            if (r.refNFe.size() != 44)
                l.erro(s, QStringLiteral("refNFe"), l.texto(s, QStringLiteral("refNFe")), QStringLiteral("a chave tem 44 dígitos"));
        }
    }
}

// Shared by emitter and recipient. The exterior flag acts at the end, over fields already read.
void leEndereco(const Leitor& l, const QString& s, TEndereco& e, bool exterior)
{
    e.xLgr = l.texto(s, QStringLiteral("Logradouro"));
    e.nro = l.texto(s, QStringLiteral("Numero"));
    e.xCpl = l.texto(s, QStringLiteral("Complemento"));
    e.xBairro = l.texto(s, QStringLiteral("Bairro"));
    e.cMun = l.inteiro(s, QStringLiteral("CidadeCod"));
    e.xMun = l.texto(s, QStringLiteral("Cidade"));
    e.UF = l.texto(s, QStringLiteral("UF")).toUpper();
    // The postal code is kept as a number, so leading zeros are not part of it: "01310-100"
    // becomes 1310100. A blank gives 0 and no error.
    e.CEP = SoNumeros(l.texto(s, QStringLiteral("CEP"))).toInt();
    // A blank country code means 1058, Brazil. The country name is then filled in for that code
    // alone; for another country a missing name stays blank.
    e.cPais = l.inteiro(s, QStringLiteral("PaisCod"), 1058);
    e.xPais = l.texto(s, QStringLiteral("Pais"));
    if (e.xPais.isEmpty())
        e.xPais = e.cPais == 1058 ? QStringLiteral("BRASIL") : QString();
    e.fone = SoNumeros(l.texto(s, QStringLiteral("Fone")));
    // A foreign address takes the layout's fixed city code, city name and state, replacing
    // whatever the document gave. The street, country and telephone stay as read.
    if (exterior) {
        e.cMun = 9999999;
        e.xMun = QStringLiteral("EXTERIOR");
        e.UF = QStringLiteral("EX");
    }
}

// The emitter is mandatory and the recipient optional. Besides the parties, this stores the state
// and city of the taxable event in ide, and the tax regime that leItens needs.
void lePartes(const Leitor& l, TNFe& nfe)
{
    const QString e = QStringLiteral("Emitente");
    if (!l.doc().temSecao(e))
        throw ErroDocumento(QStringLiteral("Documento sem a seção [Emitente]"));
    nfe.Emit.CNPJCPF = SoNumeros(l.texto(e, QStringLiteral("CNPJ")));
    if (nfe.Emit.CNPJCPF.isEmpty())
        l.erro(e, QStringLiteral("CNPJ"), QString(), QStringLiteral("informe o CNPJ do emitente"));
    nfe.Emit.IE = SoNumeros(l.texto(e, QStringLiteral("IE")));
    nfe.Emit.xNome = l.texto(e, QStringLiteral("Razao"));
    nfe.Emit.xFant = l.texto(e, QStringLiteral("Fantasia"));
    nfe.Emit.IM = l.texto(e, QStringLiteral("IM"));
    nfe.Emit.CNAE = l.texto(e, QStringLiteral("CNAE"));
    leEndereco(l, e, nfe.Emit.enderEmit, false);
    // The IBGE city code has seven digits, and the state is cut from it below: 3550308 / 100000
    // gives 35. A shorter code would yield a wrong state, 355030 giving 3, and a blank arrives as
    // 0, so both are refused here.
    if (nfe.Emit.enderEmit.cMun < 1000000)
        l.erro(e, QStringLiteral("CidadeCod"), l.texto(e, QStringLiteral("CidadeCod")), QStringLiteral("informe o código IBGE da cidade"));
    // This choice decides how the items are taxed: leItens asks for a CSOSN under Simples Nacional
    // and for a CST under any other regime.
    nfe.Emit.CRT = l.codigo(e, QStringLiteral("CRT"), &TextoParaCRT, TCRT::crtRegimeNormal);
    // The state and the place of the taxable event are the emitter's.
    nfe.ide.cUF = nfe.Emit.enderEmit.cMun / 100000;
    nfe.ide.cMunFG = nfe.Emit.enderEmit.cMun;

    const QString d = QStringLiteral("Destinatario");
    if (!l.doc().temSecao(d))
        return;
    TDest& dest = nfe.dest;
    // Either sign is enough, the state "EX" or the presence of the idEstrangeiro key. It has to be
    // known before the address is read.
    const bool exterior = l.texto(d, QStringLiteral("UF")).toUpper() == QLatin1String("EX") || l.tem(d, QStringLiteral("idEstrangeiro"));
    dest.CNPJCPF = SoNumeros(l.texto(d, QStringLiteral("CNPJ")));
    if (dest.CNPJCPF.isEmpty())
        dest.CNPJCPF = SoNumeros(l.texto(d, QStringLiteral("CPF")));
    // An empty number passes, which leaves room for a foreigner or an unidentified buyer. A filled
    // one must have the length of a CPF or a CNPJ after SoNumeros, whichever key it came from.
    if (!dest.CNPJCPF.isEmpty() && dest.CNPJCPF.size() != 11 && dest.CNPJCPF.size() != 14)
        l.erro(d, QStringLiteral("CNPJ"), l.texto(d, QStringLiteral("CNPJ")), QStringLiteral("CPF tem 11 dígitos e CNPJ 14"));
    dest.idEstrangeiro = l.texto(d, QStringLiteral("idEstrangeiro"));
    dest.xNome = l.texto(d, QStringLiteral("NomeRazao"));
    // The state registration, or the rural producer's one written after it.
    const QString ie = l.texto(d, QStringLiteral("IE"));
    // "ISENTO" in any letter case becomes an empty registration here, whereas leTransporte keeps
    // the word for the carrier.
    dest.IE = ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0 ? QString() : SoNumeros(ie);
    dest.indIEDest = l.codigo(d, QStringLiteral("indIEDest"), &TextoParaIndicadorIEDest, TIndicadorIEDest::inNaoContribuinte);
    dest.IM = l.texto(d, QStringLiteral("IM"));
    dest.email = l.texto(d, QStringLiteral("Email"));
    leEndereco(l, d, dest.enderDest, exterior);
    // This and the foreign case come after indIEDest was read so that they override it: neither a
    // consumer's document nor a buyer abroad has an ICMS taxpayer as recipient.
    if (nfe.ide.modelo == 65) {
        dest.indIEDest = TIndicadorIEDest::inNaoContribuinte;
        dest.IE.clear();
    }
    if (exterior)
        dest.indIEDest = TIndicadorIEDest::inNaoContribuinte;

    // Ten is the layout's limit for those allowed to download the XML. A missing number is
    // skipped, so autXML003 is read even without autXML002, unlike the item sections.
    for (int n = 1; n <= 10; ++n) {
        const QString a = QStringLiteral("autXML") + tres(n);
        if (!l.doc().temSecao(a))
            continue;
        const QString c = SoNumeros(l.texto(a, QStringLiteral("CNPJ")).isEmpty() ? l.texto(a, QStringLiteral("CNPJCPF")) : l.texto(a, QStringLiteral("CNPJ")));
        // An entry is created after the number is known to be filled, so an empty section leaves
        // no blank entry in the list.
        if (!c.isEmpty())
            nfe.autXML.New().CNPJCPF = c;
    }
}

// "0102" (origin and CSOSN) or "102"; "000" (origin and CST) or "00".
QString ultimos(const QString& t, int n) { return t.size() > n ? t.right(n) : t; }

// The regime selects which code is read and required; the other is ignored. The rates and amounts
// below are copied for any code, without recalculating them or checking that the code uses them.
void leICMS(const Leitor& l, const QString& s, TICMS& i, bool simples)
{
    i.orig = l.codigo(s, QStringLiteral("Orig"), &TextoParaOrigemMercadoria, TOrigemMercadoria::oeNacional);
    // The origin digit cut from the front of "060" is dropped and not used: the origin comes from
    // the Orig key alone.
    const QString cst = ultimos(l.texto(s, QStringLiteral("CST")), 2);
    const QString csosn = ultimos(l.texto(s, QStringLiteral("CSOSN")), 3);
    bool ok = true;
    if (simples) {
        if (csosn.isEmpty())
            l.erro(s, QStringLiteral("CSOSN"), QString(), QStringLiteral("o Simples Nacional usa o CSOSN"));
        i.CSOSN = TextoParaCSOSN(ok, csosn);
        if (!ok)
            l.erro(s, QStringLiteral("CSOSN"), csosn, QStringLiteral("código desconhecido"));
    } else {
        if (cst.isEmpty())
            l.erro(s, QStringLiteral("CST"), QString(), QStringLiteral("informe o CST do ICMS"));
        i.CST = TextoParaCSTICMS(ok, cst);
        if (!ok)
            l.erro(s, QStringLiteral("CST"), cst, QStringLiteral("código desconhecido"));
    }
    i.modBC = l.codigo(s, QStringLiteral("modBC"), &TextoParaModalidadeBC, TModalidadeBC::dbiValorOperacao);
    i.pRedBC = l.valor(s, QStringLiteral("pRedBC"));
    i.vBC = l.valor(s, QStringLiteral("vBC"));
    i.pICMS = l.valor(s, QStringLiteral("pICMS"));
    i.vICMS = l.valor(s, QStringLiteral("vICMS"));
    i.modBCST = l.codigo(s, QStringLiteral("modBCST"), &TextoParaModalidadeBCST, TModalidadeBCST::dbisPrecoTabelado);
    i.pMVAST = l.valor(s, QStringLiteral("pMVAST"));
    i.pRedBCST = l.valor(s, QStringLiteral("pRedBCST"));
    i.vBCST = l.valor(s, QStringLiteral("vBCST"));
    i.pICMSST = l.valor(s, QStringLiteral("pICMSST"));
    i.vICMSST = l.valor(s, QStringLiteral("vICMSST"));
    i.vBCSTRet = l.valor(s, QStringLiteral("vBCSTRet"));
    i.pST = l.valor(s, QStringLiteral("pST"));
    i.vICMSSubstituto = l.valor(s, QStringLiteral("vICMSSubstituto"));
    i.vICMSSTRet = l.valor(s, QStringLiteral("vICMSSTRet"));
    i.vICMSDeson = l.valor(s, QStringLiteral("vICMSDeson"));
    i.motDesICMS = l.codigo(s, QStringLiteral("motDesICMS"), &TextoParaMotivoDesoneracao, TMotivoDesoneracao::mdiOutros);
    i.pCredSN = l.valor(s, QStringLiteral("pCredSN"));
    i.vCredICMSSN = l.valor(s, QStringLiteral("vCredICMSSN"));
    i.pFCP = l.valor(s, QStringLiteral("pFCP"));
    i.vFCP = l.valor(s, QStringLiteral("vFCP"));
}

// Reads Produto001, Produto002 and so on until the first number without a section, so an item
// after a gap is not reached. The companion sections share the suffix: item 2 takes ICMS002,
// IPI002 and PIS002. Needs nfe.Emit.CRT from lePartes.
void leItens(const Leitor& l, TNFe& nfe)
{
    const bool simples = nfe.Emit.CRT == TCRT::crtSimplesNacional;
    for (int n = 1;; ++n) {
        const QString nnn = tres(n);
        const QString s = QStringLiteral("Produto") + nnn;
        if (!l.doc().temSecao(s))
            break;
        TDetCollectionItem& item = nfe.det.New();
        TProd& p = item.Prod;
        p.nItem = n;
        // Punctuation is dropped before the length test, so "5.102" is accepted as 5102.
        p.CFOP = SoNumeros(l.texto(s, QStringLiteral("CFOP")));
        if (p.CFOP.size() != 4)
            l.erro(s, QStringLiteral("CFOP"), l.texto(s, QStringLiteral("CFOP")), QStringLiteral("o CFOP tem 4 dígitos"));
        p.cProd = l.texto(s, QStringLiteral("Codigo"));
        p.xProd = l.texto(s, QStringLiteral("Descricao"));
        // When both are blank the message names Codigo, the first one tested.
        if (p.cProd.isEmpty() || p.xProd.isEmpty())
            l.erro(s, p.cProd.isEmpty() ? QStringLiteral("Codigo") : QStringLiteral("Descricao"), QString(),
                   QStringLiteral("informe o código e a descrição do produto"));
        p.cEAN = l.texto(s, QStringLiteral("cEAN"));
        p.cEANTrib = l.texto(s, QStringLiteral("cEANTRIB"));
        // The layout does not accept an empty bar code, and these words are its mark for a product
        // without one.
        if (p.cEAN.isEmpty())
            p.cEAN = QStringLiteral("SEM GTIN");
        if (p.cEANTrib.isEmpty())
            p.cEANTrib = QStringLiteral("SEM GTIN");
        p.NCM = SoNumeros(l.texto(s, QStringLiteral("NCM")));
        // Besides eight digits, "00" is let through, the layout's value for an item without a
        // classification. A blank is refused.
        if (p.NCM.size() != 8 && p.NCM != QLatin1String("00"))
            l.erro(s, QStringLiteral("NCM"), l.texto(s, QStringLiteral("NCM")), QStringLiteral("o NCM tem 8 dígitos"));
        p.CEST = SoNumeros(l.texto(s, QStringLiteral("CEST")));
        p.uCom = l.texto(s, QStringLiteral("Unidade"));
        p.qCom = l.valor(s, QStringLiteral("Quantidade"));
        p.vUnCom = l.real(s, QStringLiteral("ValorUnitario"));
        // A total given by the document stands even if it differs from the product of quantity and
        // price. Without it, 2.5 units at 3.10 give 7.75. Both cases are then rounded to two
        // decimals.
        p.vProd = l.tem(s, QStringLiteral("ValorTotal")) ? l.valor(s, QStringLiteral("ValorTotal")) : Currency::deDouble(p.qCom.toDouble() * p.vUnCom);
        p.vProd = p.vProd.arredondado(2);
        p.uTrib = l.texto(s, QStringLiteral("uTrib"));
        if (p.uTrib.isEmpty())
            p.uTrib = p.uCom;
        // Taxable unit, quantity and price each fall back on the commercial one separately, so a
        // document may give just the ones that differ.
        p.qTrib = l.tem(s, QStringLiteral("qTrib")) ? l.valor(s, QStringLiteral("qTrib")) : p.qCom;
        p.vUnTrib = l.tem(s, QStringLiteral("vUnTrib")) ? l.real(s, QStringLiteral("vUnTrib")) : p.vUnCom;
        // A missing quantity is read as zero, so this catches blank, zero and negative alike.
        if (p.qCom <= Currency())
            l.erro(s, QStringLiteral("Quantidade"), l.texto(s, QStringLiteral("Quantidade")), QStringLiteral("a quantidade deve ser maior que zero"));
        p.vSeg = l.valor(s, QStringLiteral("vSeg"));
        p.vOutro = l.valor(s, QStringLiteral("vOutro"));
        p.vFrete = l.valor(s, QStringLiteral("vFrete"));
        p.vDesc = l.valor(s, QStringLiteral("vDesc"));
        // Only "0" keeps the item out of the note's product total, a choice leTotais applies when
        // it adds up vProd.
        p.indTot = l.texto(s, QStringLiteral("indTot")) == QLatin1String("0") ? TIndicadorTotal::itNaoSomaTotalNFe : TIndicadorTotal::itSomaTotalNFe;
        p.xPed = l.texto(s, QStringLiteral("xPed"));
        item.infAdProd = l.texto(s, QStringLiteral("infAdProd"));

        const QString devol = QStringLiteral("impostoDevol") + nnn;
        // A CFOP beginning with 3 is an entry from abroad. So 3102 gets a declaration with one
        // addition, while 5202 goes to the other branch, where the same section supplies the
        // returned percentage and IPI.
        if (p.CFOP.startsWith(QLatin1Char('3'))) {
            // The import declaration travels in the item's devolution section.
            TDICollectionItem& di = p.DI.New();
            di.nDI = l.texto(devol, QStringLiteral("nDi"));
            di.dDI = l.data(devol, QStringLiteral("dDi"));
            di.xLocDesemb = l.texto(devol, QStringLiteral("xLocDesemb"));
            di.UFDesemb = l.texto(devol, QStringLiteral("UFDesemb"));
            di.dDesemb = l.data(devol, QStringLiteral("dDesemb"));
            di.tpViaTransp = l.codigo(devol, QStringLiteral("tpViaTransp"), &TextoParaViaTransporte, TViaTransporte::vtMaritima);
            di.vAFRMM = l.valor(devol, QStringLiteral("vAFRMM"));
            di.tpIntermedio = l.codigo(devol, QStringLiteral("tpIntermedio"), &TextoParaFormaImportacao, TFormaImportacao::fiContaPropria);
            di.CNPJ = SoNumeros(l.texto(devol, QStringLiteral("CNPJ")));
            di.UFTerceiro = l.texto(devol, QStringLiteral("UFTerceiro"));
            di.cExportador = l.texto(devol, QStringLiteral("cExportador"));
            const QString adi = QStringLiteral("LADI") + nnn + QStringLiteral("001001");
            const QString adiGeral = QStringLiteral("LADI001001001");
            // Item 2 looks for LADI002001001 and, failing that, uses LADI001001001, so one
            // addition section can serve several imported items.
            const QString sa = l.doc().temSecao(adi) ? adi : adiGeral;
            TAdiCollectionItem& a = di.adi.New();
            a.nAdicao = l.inteiro(sa, QStringLiteral("nAdicao"), 1);
            a.nSeqAdic = l.inteiro(sa, QStringLiteral("nSeqAdi"), 1);
            a.cFabricante = l.texto(sa, QStringLiteral("cFabricante"));
            a.nDraw = l.texto(sa, QStringLiteral("nDraw"));
            if (a.nDraw.size() < 9)
                a.nDraw.clear();   // the drawback act has 9 or 11 digits; a placeholder is left out
        } else if (l.doc().temSecao(devol) && l.tem(devol, QStringLiteral("pDevol"))) {
            item.pDevol = l.valor(devol, QStringLiteral("pDevol"));
            item.vIPIDevol = l.valor(devol, QStringLiteral("vIPIDevol"));
        }

        const QString comb = QStringLiteral("Combustivel") + nnn;
        if (l.doc().temSecao(comb)) {
            TComb& c = p.comb;
            c.cProdANP = l.inteiro(comb, QStringLiteral("cProdANP"));
            c.pMixGN = l.valor(comb, QStringLiteral("pMixGN"));
            c.CODIF = l.texto(comb, QStringLiteral("CODIF"));
            c.qTemp = l.valor(comb, QStringLiteral("qTemp"));
            c.UFCons = l.texto(comb, QStringLiteral("UFCons"));
            c.descANP = l.texto(comb, QStringLiteral("descANP"));
        }

        TImposto& imp = item.Imposto;
        const QString icms = QStringLiteral("ICMS") + nnn;
        // With no ICMS section the item still gets a code: CSOSN 102 under Simples Nacional,
        // otherwise CST 41, not taxed. A section that exists but lacks its code is an error raised
        // in leICMS instead.
        if (l.doc().temSecao(icms))
            leICMS(l, icms, imp.ICMS, simples);
        else if (simples)
            imp.ICMS.CSOSN = TCSOSN::csosn102;
        else
            imp.ICMS.CST = TCSTICMS::cst41;
        imp.vTotTrib = l.valor(s, QStringLiteral("vTotTrib"));

        const QString ufDest = QStringLiteral("ICMSUFDest") + nnn;
        if (l.doc().temSecao(ufDest)) {
            TICMSUFDest& u = imp.ICMSUFDest;
            u.vBCUFDest = l.valor(ufDest, QStringLiteral("vBCUFDest"));
            u.vBCFCPUFDest = l.valor(ufDest, QStringLiteral("vBCFCPUFDest"));
            u.pFCPUFDest = l.valor(ufDest, QStringLiteral("pFCPUFDest"));
            u.pICMSUFDest = l.valor(ufDest, QStringLiteral("pICMSUFDest"));
            u.pICMSInter = l.valor(ufDest, QStringLiteral("pICMSInter"));
            u.pICMSInterPart = l.valor(ufDest, QStringLiteral("pICMSInterPart"));
            u.vFCPUFDest = l.valor(ufDest, QStringLiteral("vFCPUFDest"));
            u.vICMSUFDest = l.valor(ufDest, QStringLiteral("vICMSUFDest"));
            u.vICMSUFRemet = l.valor(ufDest, QStringLiteral("vICMSUFRemet"));
        }

        const QString ipi = QStringLiteral("IPI") + nnn;
        if (l.doc().temSecao(ipi)) {
            TIPI& i = imp.IPI;
            // A blank framing code becomes 999, the general one, because the IPI group cannot go
            // without it.
            i.cEnq = l.texto(ipi, QStringLiteral("cEnq"));
            if (i.cEnq.isEmpty())
                i.cEnq = QStringLiteral("999");
            i.CST = l.codigo(ipi, QStringLiteral("CST"), &TextoParaCSTIPI, TCSTIPI::ipi99);
            i.vBC = l.valor(ipi, QStringLiteral("vBC"));
            i.pIPI = l.valor(ipi, QStringLiteral("pIPI"));
            i.vIPI = l.valor(ipi, QStringLiteral("vIPI"));
            i.qUnid = l.valor(ipi, QStringLiteral("qUnid"));
            i.vUnid = l.valor(ipi, QStringLiteral("vUnid"));
        }

        const QString ii = QStringLiteral("II") + nnn;
        if (l.doc().temSecao(ii)) {
            imp.II.vBC = l.valor(ii, QStringLiteral("vBC"));
            imp.II.vDespAdu = l.valor(ii, QStringLiteral("vDespAdu"));
            imp.II.vII = l.valor(ii, QStringLiteral("vII"));
            imp.II.vIOF = l.valor(ii, QStringLiteral("vIOF"));
        }

        // PIS and COFINS: a group the document leaves out is "other operations" without value.
        const QString pis = QStringLiteral("PIS") + nnn;
        // Read without testing for the section, unlike IPI and II, so that each item ends up with
        // a PIS and a COFINS code.
        imp.PIS.CST = l.codigo(pis, QStringLiteral("CST"), &TextoParaCSTPIS, TCSTPIS::pis99);
        imp.PIS.vBC = l.valor(pis, QStringLiteral("vBC"));
        imp.PIS.pPIS = l.valor(pis, QStringLiteral("pPIS"));
        imp.PIS.vPIS = l.valor(pis, QStringLiteral("vPIS"));
        imp.PIS.qBCProd = l.valor(pis, QStringLiteral("qBCProd"));
        imp.PIS.vAliqProd = l.valor(pis, QStringLiteral("vAliqProd"));
        const QString cof = QStringLiteral("COFINS") + nnn;
        imp.COFINS.CST = l.codigo(cof, QStringLiteral("CST"), &TextoParaCSTCOFINS, TCSTCOFINS::cof99);
        imp.COFINS.vBC = l.valor(cof, QStringLiteral("vBC"));
        imp.COFINS.pCOFINS = l.valor(cof, QStringLiteral("pCOFINS"));
        imp.COFINS.vCOFINS = l.valor(cof, QStringLiteral("vCOFINS"));
        imp.COFINS.qBCProd = l.valor(cof, QStringLiteral("qBCProd"));
        imp.COFINS.vAliqProd = l.valor(cof, QStringLiteral("vAliqProd"));
    }
    // Checked after the loop, so a document whose numbering does not start at 001 also ends up
    // here.
    if (nfe.det.Count() == 0)
        throw ErroDocumento(QStringLiteral("Documento sem itens: falta a seção [Produto001]"));
    // 990 is the layout's limit of items in one note.
    if (nfe.det.Count() > 990)
        throw ErroDocumento(QStringLiteral("Documento com mais de 990 itens"));
}

// The document's own totals take precedence, and the sums over nfe.det fill the ones it omits. It
// must follow leItens, and it comes before the payment reader, which may need vNF.
void leTotais(const Leitor& l, TNFe& nfe)
{
    const QString s = QStringLiteral("Total");
    TICMSTot& t = nfe.total.ICMSTot;
    // Sums of the items, for the totals the document leaves out.
    TICMSTot soma;
    for (const auto& it : nfe.det) {
        const TDetCollectionItem& d = it;
        // The flag affects the product value alone: with one item of 100 counted and one of 30
        // not, vProd is 100, but freight, discount and taxes of both are added.
        const bool entra = d.Prod.indTot == TIndicadorTotal::itSomaTotalNFe;
        if (entra)
            soma.vProd += d.Prod.vProd;
        soma.vFrete += d.Prod.vFrete;
        soma.vSeg += d.Prod.vSeg;
        soma.vDesc += d.Prod.vDesc;
        soma.vOutro += d.Prod.vOutro;
        soma.vBC += d.Imposto.ICMS.vBC;
        soma.vICMS += d.Imposto.ICMS.vICMS;
        soma.vICMSDeson += d.Imposto.ICMS.vICMSDeson;
        soma.vBCST += d.Imposto.ICMS.vBCST;
        soma.vST += d.Imposto.ICMS.vICMSST;
        soma.vFCP += d.Imposto.ICMS.vFCP;
        soma.vIPI += d.Imposto.IPI.vIPI;
        soma.vIPIDevol += d.vIPIDevol;
        soma.vII += d.Imposto.II.vII;
        soma.vPIS += d.Imposto.PIS.vPIS;
        soma.vCOFINS += d.Imposto.COFINS.vCOFINS;
        soma.vFCPUFDest += d.Imposto.ICMSUFDest.vFCPUFDest;
        soma.vICMSUFDest += d.Imposto.ICMSUFDest.vICMSUFDest;
        soma.vICMSUFRemet += d.Imposto.ICMSUFDest.vICMSUFRemet;
        soma.vTotTrib += d.Imposto.vTotTrib;
    }
    // The sum is used when the key is missing or blank. A written "0" is a value and stands as the
    // total.
    auto total = [&](const char* chave, Currency somado) {
        const QString k = QString::fromLatin1(chave);
        return l.tem(s, k) && !l.texto(s, k).isEmpty() ? l.valor(s, k) : somado;
    };
    t.vProd = total("ValorProduto", soma.vProd);
    t.vBC = total("vBC", soma.vBC);
    t.vICMS = total("vICMS", soma.vICMS);
    t.vICMSDeson = total("vICMSDeson", soma.vICMSDeson);
    t.vBCST = total("BaseICMSSubstituicao", soma.vBCST);
    t.vST = total("vST", soma.vST);
    t.vFCP = total("vFCP", soma.vFCP);
    t.vFrete = total("vFrete", soma.vFrete);
    t.vSeg = total("vSeg", soma.vSeg);
    t.vDesc = total("vDesc", soma.vDesc);
    t.vII = total("vII", soma.vII);
    t.vIPI = total("vIPI", soma.vIPI);
    t.vIPIDevol = total("vIPIDevol", soma.vIPIDevol);
    t.vPIS = total("vPIS", soma.vPIS);
    t.vCOFINS = total("vCOFINS", soma.vCOFINS);
    t.vOutro = total("vOutro", soma.vOutro);
    t.vFCPUFDest = total("vFCPUFDest", soma.vFCPUFDest);
    t.vICMSUFDest = total("vICMSUFDest", soma.vICMSUFDest);
    t.vICMSUFRemet = total("vICMSUFRemet", soma.vICMSUFRemet);
    // Differs from the other totals in that a written zero also gives way to the sum of the items.
    t.vTotTrib = l.valor(s, QStringLiteral("vTotTrib"));
    if (t.vTotTrib == Currency())
        t.vTotTrib = soma.vTotTrib;
    // Built from the totals chosen above, not from the raw sums, so a figure given by the document
    // carries through. Products 100, discount 10, ST 5 and freight 8 give 103. ICMS, PIS and
    // COFINS are absent because the price already contains them.
    const Currency calculado = t.vProd - t.vDesc - t.vICMSDeson + t.vST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI + t.vIPIDevol;
    t.vNF = total("ValorNota", calculado);
}

// Freight mode, carrier, withheld ICMS, vehicle and volumes. The Transportador section is not
// required; without a freight code the mode is "no freight".
void leTransporte(const Leitor& l, TNFe& nfe)
{
    const QString s = QStringLiteral("Transportador");
    TTransp& tr = nfe.transp;
    tr.modFrete = l.codigo(s, QStringLiteral("modFrete"), &TextoParaModalidadeFrete, TModalidadeFrete::mfSemFrete);
    // A consumer's document goes out without freight whatever code was read.
    if (nfe.ide.modelo == 65)
        tr.modFrete = TModalidadeFrete::mfSemFrete;
    tr.transporta.CNPJCPF = SoNumeros(l.texto(s, QStringLiteral("CNPJCPF")));
    tr.transporta.xNome = l.texto(s, QStringLiteral("xNome"));
    const QString ie = l.texto(s, QStringLiteral("IE"));
    // The word is rewritten in capitals, whatever its case in the document, because SoNumeros
    // would leave nothing of it.
    tr.transporta.IE = ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ISENTO") : SoNumeros(ie);
    tr.transporta.xEnder = l.texto(s, QStringLiteral("xEnder"));
    tr.transporta.xMun = l.texto(s, QStringLiteral("xMun"));
    tr.transporta.UF = l.texto(s, QStringLiteral("UF")).toUpper();
    tr.retTransp.vServ = l.valor(s, QStringLiteral("vServ"));
    tr.retTransp.vBCRet = l.valor(s, QStringLiteral("vBCRet"));
    tr.retTransp.pICMSRet = l.valor(s, QStringLiteral("pICMSRet"));
    tr.retTransp.vICMSRet = l.valor(s, QStringLiteral("vICMSRet"));
    tr.retTransp.CFOP = SoNumeros(l.texto(s, QStringLiteral("CFOP")));
    tr.retTransp.cMunFG = l.inteiro(s, QStringLiteral("cMunFG"));
    tr.veicTransp.placa = l.texto(s, QStringLiteral("Placa")).toUpper();
    tr.veicTransp.UF = l.texto(s, QStringLiteral("UFPlaca")).toUpper();
    tr.veicTransp.RNTC = l.texto(s, QStringLiteral("RNTC"));
    // Volumes are numbered like the items, and the first missing number ends the list.
    for (int n = 1;; ++n) {
        const QString v = QStringLiteral("Volume") + tres(n);
        if (!l.doc().temSecao(v))
            break;
        TVolCollectionItem& vol = tr.vol.New();
        // Read as a decimal and cut to a whole number, since inteiro would refuse a quantity
        // written as "2.00".
        vol.qVol = int(l.valor(v, QStringLiteral("qVol")).toDouble());
        vol.esp = l.texto(v, QStringLiteral("esp"));
        vol.marca = l.texto(v, QStringLiteral("Marca"));
        vol.nVol = l.texto(v, QStringLiteral("nVol"));
        vol.pesoB = l.valor(v, QStringLiteral("pesoB"));
        vol.pesoL = l.valor(v, QStringLiteral("pesoL"));
    }
}

// Invoice and instalments, then the payments. It runs after leTotais because the payment supplied
// for a consumer's sale takes its amount from vNF.
void leCobrancaEPagamento(const Leitor& l, TNFe& nfe)
{
    // Instalments are read inside this branch, so Duplicata sections have no effect without a
    // Fatura section or in an NFC-e.
    if (l.doc().temSecao(QStringLiteral("Fatura")) && nfe.ide.modelo == 55) {
        const QString f = QStringLiteral("Fatura");
        nfe.cobr.fat.nFat = l.texto(f, QStringLiteral("nFat"));
        nfe.cobr.fat.vOrig = l.valor(f, QStringLiteral("vOrig"));
        nfe.cobr.fat.vDesc = l.valor(f, QStringLiteral("vDesc"));
        nfe.cobr.fat.vLiq = l.valor(f, QStringLiteral("vLiq"));
        for (int n = 1;; ++n) {
            const QString d = QStringLiteral("Duplicata") + tres(n);
            if (!l.doc().temSecao(d))
                break;
            TDupCollectionItem& dup = nfe.cobr.dup.New();
            dup.nDup = l.texto(d, QStringLiteral("nDup"));
            dup.dVenc = l.data(d, QStringLiteral("dVenc"));
            dup.vDup = l.valor(d, QStringLiteral("vDup"));
        }
    }
    for (int n = 1;; ++n) {
        const QString p = QStringLiteral("PAG") + tres(n);
        if (!l.doc().temSecao(p))
            break;
        TpagCollectionItem& pg = nfe.pag.New();
        pg.tPag = l.codigo(p, QStringLiteral("tpag"), &TextoParaFormaPagamento, TFormaPagamento::fpDinheiro);
        // "No payment" forces the amount to zero, even if the document wrote one.
        pg.vPag = pg.tPag == TFormaPagamento::fpSemPagamento ? Currency() : l.valor(p, QStringLiteral("vPag"));
        pg.tpIntegra = l.codigo(p, QStringLiteral("tpIntegra"), &TextoParaTipoIntegracao, TTipoIntegracao::tiNaoInformado);
        pg.CNPJ = SoNumeros(l.texto(p, QStringLiteral("CNPJ")));
        pg.tBand = l.codigo(p, QStringLiteral("tBand"), &TextoParaBandeiraCartao, TBandeiraCartao::bcOutros);
        pg.cAut = l.texto(p, QStringLiteral("cAut"));
        // The form's "FormaPag" (0 cash, 1 on credit) is the payment indicator of layout 4.00.
        const QString forma = l.texto(QStringLiteral("Identificacao"), QStringLiteral("FormaPag"));
        // The indicator comes from the identification section and so is the same for all payments
        // of the document. Values other than 0 and 1, blank included, leave indPag as New() made
        // it.
        if (pg.tPag != TFormaPagamento::fpSemPagamento && (forma == QLatin1String("0") || forma == QLatin1String("1")))
            pg.indPag = forma == QLatin1String("0") ? TIndicadorPagamento::ipVista : TIndicadorPagamento::ipPrazo;
        const bool cartao = pg.tPag == TFormaPagamento::fpCartaoCredito || pg.tPag == TFormaPagamento::fpCartaoDebito;
        // After these two tests the integration type is filled for credit and debit cards and for
        // nothing else: a card without one counts as not integrated, and a type written on cash is
        // removed.
        if (cartao && pg.tpIntegra == TTipoIntegracao::tiNaoInformado)
            pg.tpIntegra = TTipoIntegracao::tiPagNaoIntegrado;
        if (!cartao)
            pg.tpIntegra = TTipoIntegracao::tiNaoInformado;
    }
    if (nfe.pag.Count() == 0) {
        // A document without payment groups: "no payment" for a note, cash for a consumer's sale.
        TpagCollectionItem& pg = nfe.pag.New();
        // The group must exist even when the document brings none. For model 65 it covers the full
        // value of the note, so a sale of 50.00 becomes 50.00 in cash.
        pg.tPag = nfe.ide.modelo == 65 ? TFormaPagamento::fpDinheiro : TFormaPagamento::fpSemPagamento;
        pg.vPag = nfe.ide.modelo == 65 ? nfe.total.ICMSTot.vNF : Currency();
    }
}

// Gathers the free texts and the purchase references, which are optional: a missing one raises no
// error.
void leAdicionais(const Leitor& l, TNFe& nfe)
{
    const QString s = QStringLiteral("DadosAdicionais");
    QStringList partes;
    const QString compl_ = l.texto(s, QStringLiteral("Complemento"));
    if (!compl_.isEmpty())
        partes << compl_;
    // Lines without a key (the linked coupon) are part of the complementary text.
    const QStringList soltas = l.doc().linhasSoltas(s);
    if (!soltas.isEmpty())
        partes << soltas.join(QStringLiteral("; "));
    // Complemento "A" with loose lines "B" and "C" gives "A B; C". The cut at 5000 characters, the
    // layout's limit, takes from the end, so the loose lines go before Complemento does.
    nfe.infAdic.infCpl = partes.join(QLatin1Char(' ')).left(5000);
    nfe.infAdic.infAdFisco = l.texto(s, QStringLiteral("infAdFisco")).left(2000);
    const QString c = QStringLiteral("Compra");
    nfe.compra.xNEmp = l.texto(c, QStringLiteral("xNEmp"));
    nfe.compra.xPed = l.texto(c, QStringLiteral("xPed"));
    nfe.compra.xCont = l.texto(c, QStringLiteral("xCont"));
}

} // namespace

// Turns a date text into the numeric date-time the document uses. Blank gives 0, which callers
// take as "no date"; a filled text that fits none of the formats throws, with onde naming the
// place.
double LeDataHora(const QString& texto, const QString& onde)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    // Tried in this order. Dates with slashes are day first, so 03/04/2024 is 3 April. The
    // year-first forms are told apart by their hyphens.
    static const QStringList formatos = {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy HH:mm"),
                                         QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                         QStringLiteral("yyyy-MM-dd")};
    for (const QString& f : formatos) {
        const QDateTime d = QDateTime::fromString(t.left(f.size() + 2).trimmed(), f);
        if (d.isValid())
            return DataHoraDeQDateTime(d);
        const QDate so = QDate::fromString(t, f);
        // A date alone is placed at the start of its day; startOfDay gives the first valid moment,
        // even where a clock change skips midnight.
        if (so.isValid())
            return DataHoraDeQDateTime(so.startOfDay());
    }
    // Reached when no format matched, which includes impossible dates such as 31/02/2024.
    throw ErroDocumento(QStringLiteral("Data inválida em %1: %2 (use dd/mm/aaaa hh:mm:ss)").arg(onde, TrechoDoValor(t)));
}

// Expects a fresh nfe: the readers append to its lists with New(), so a reused object would keep
// its old items, volumes and payments. When a reader throws, nfe is left partly filled and should
// be discarded.
void LeDocumentoIni(const IniTexto& doc, TNFe& nfe, const OpcoesDocumento& opcoes)
{
    const Leitor l(doc);
    leIdentificacao(l, nfe, opcoes);
    leReferencias(l, nfe);
    // Must come between the identification, whose model it consults, and the items, which depend
    // on the emitter's regime it stores.
    lePartes(l, nfe);
    leItens(l, nfe);
    leTotais(l, nfe);
    leTransporte(l, nfe);
    leCobrancaEPagamento(l, nfe);
    leAdicionais(l, nfe);
}

} // namespace monitor
