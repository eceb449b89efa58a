/*
 * Fills the NFe object from the document text held in the reader's Arquivo. The Id and version
 * attributes of infNFe are checked first and raise when unusable; then the groups are cut one
 * after another and their fields copied into NFe. Reads go through one shared cursor, the reader's
 * current group: cutting a group moves it, so a group's own fields are read before its sub-groups
 * are cut, or the group is put back afterwards. The det items are read in the middle of this, one
 * by one, with Arquivo swapped for each item's text and restored at the end. Item reading relies
 * on the version and ide.tpNF being already stored, so those steps must come first.
 */
#include "fiscal/nfe/leitura/NFeR.h"

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/codes/Validacao.h"

#include <QRegularExpression>
#include <stdexcept>

namespace nfe {

namespace {

// Reads the number as a double and turns it into Currency in one place. It also serves quantities,
// weights and percentages, not just amounts. A missing tag gives zero, so the result does not tell
// an absent field from a written 0.
Currency dinheiro(TLeitor& l, const char* tag) { return Currency::deDouble(l.Numero(QLatin1String(tag))); }
QString texto(TLeitor& l, const char* tag) { return l.Texto(QLatin1String(tag)); }
int inteiro(TLeitor& l, const char* tag) { return l.Inteiro(QLatin1String(tag)); }
// Uses the numeric kind but hands the value back as text. Access keys are 44 digits long and would
// not fit an int, and codes held as text need no conversion back.
QString cru(TLeitor& l, const char* tag) { return l.LerCampo(TFormatoCampo::fcNumerico, QLatin1String(tag)).toString(); }
// Date without time, in days as LerCampo counts them. Date-times go through DataHora instead.
double data(TLeitor& l, const char* tag) { return l.LerCampo(TFormatoCampo::fcData, QLatin1String(tag)).toDouble(); }

// Reads a field and converts it to its enum with the converter for that table. The converter's ok
// flag stays here: an unknown code or a missing tag (empty text) does not raise, and the field
// takes whatever conv returns for it.
template <typename E>
E codigo(TLeitor& l, const char* tag, E (*conv)(bool&, const QString&))
{
    // Needed because the converters take the flag by reference; its value is not looked at.
    bool ok = false;
    return conv(ok, l.Texto(QLatin1String(tag)));
}

} // namespace

// Reads an address from the reader's current group, so the caller must have just cut enderEmit or
// enderDest. Both parties share it because the two groups have the same fields.
void TNFeR::lerEndereco(TEndereco& e)
{
    TLeitor& l = Leitor;
    e.xLgr = texto(l, "xLgr");
    e.nro = texto(l, "nro");
    e.xCpl = texto(l, "xCpl");
    e.xBairro = texto(l, "xBairro");
    e.cMun = inteiro(l, "cMun");
    e.xMun = texto(l, "xMun");
    e.UF = texto(l, "UF");
    e.CEP = inteiro(l, "CEP");
    e.cPais = inteiro(l, "cPais");
    // An absent or zero country code becomes 1058, and an absent country name becomes BRASIL
    // below. The two are tested apart: an address that gives just a name keeps that name and still
    // gets 1058.
    if (e.cPais == 0)
        e.cPais = 1058;
    e.xPais = texto(l, "xPais");
    if (e.xPais.isEmpty())
        e.xPais = QStringLiteral("BRASIL");
    e.fone = texto(l, "fone");
}

// Expects Leitor.Arquivo to hold the whole document. The only value returned is true; failures are
// raised as std::runtime_error. Lists are cleared before they are refilled, but when a group is
// absent most of its plain fields keep what NFe held before the call.
bool TNFeR::LerXml()
{
    TLeitor& l = Leitor;
    // Every group is read here and none is kept: they are views into the document, not copies.
    struct SemCopia {
        TLeitor& l;
        // Views are acceptable here because the values go into NFe as fields and no group text
        // outlives the reading.
        explicit SemCopia(TLeitor& leitor) : l(leitor) { l.GruposSemCopia = true; }
        // Runs on the normal return and also when a raise leaves the method, so the reader does
        // not stay in view mode for its next user. It sets the flag to false whatever it was
        // before.
        ~SemCopia() { l.GruposSemCopia = false; }
    } semCopia(l);
    // Attributes and fields are read from the current group, and nothing has been cut yet, so the
    // whole document is made current.
    l.Grupo = l.Arquivo;
    const QString id = l.LerAtributo(QStringLiteral("Id="), QStringLiteral("infNFe"));
    // The test looks at what SoNumeros leaves of the Id, so an absent Id is refused and so is one
    // for which nothing is left. The Id itself is stored as it was read.
    if (SoNumeros(id).isEmpty())
        throw std::runtime_error("Não encontrei o atributo: Id");
    NFe.infNFe.ID = id;
    bool ok = false;
    const double versao = QString(l.LerAtributo(QStringLiteral("versao="), QStringLiteral("infNFe"))).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw std::runtime_error("Não encontrei o atributo: versao");
    NFe.infNFe.Versao = versao;
    // Set once both attributes have been accepted and before the groups are read.
    NFe.Lido = true;
    // The document's groups are found through the reader's index of the whole text (an absent
    // group costs no search); the items are read apart, each from its own text.
    const QString tudo = l.Arquivo;
    // The small margin keeps a version a hair under the whole number on the right side. Version
    // 2.00 sets neither flag, 3.10 sets v3 alone, and 4.00 sets both, so v3 means 3 or later.
    const bool v3 = versao >= 3.0 - 1e-9, v4 = versao >= 4.0 - 1e-9;

    // The pattern used from here on: ExtrairGrupo cuts the group and makes it current, and the
    // reads inside the block then see that group's text. Without the cut, a tag such as tpAmb or
    // vBC, which occurs in several groups, could be taken from the wrong one.
    if (!l.ExtrairGrupo(1, QStringLiteral("ide")).isEmpty()) {
        TIde& ide = NFe.ide;
        ide.cUF = inteiro(l, "cUF");
        ide.cNF = inteiro(l, "cNF");
        // An absent code and a written 0 both become -2, so 0 does not remain in cNF after ide has
        // been read.
        if (ide.cNF == 0)
            ide.cNF = -2;
        ide.natOp = texto(l, "natOp");
        // Read from ide in any version; each payment further down has an indPag of its own.
        ide.indPag = codigo(l, "indPag", TextoParaIndicadorPagamento);
        ide.modelo = inteiro(l, "mod");
        ide.serie = inteiro(l, "serie");
        ide.nNF = inteiro(l, "nNF");
        // From version 3 the issue and exit moments are single date-time tags. Earlier layouts
        // have a date tag for each and a separate time for the exit, so hSaiEnt is filled just in
        // that branch.
        if (v3) {
            const QString dhEmi = l.Texto(QStringLiteral("dhEmi"));
            // Anchored to the end of the text, where the offset stands: a dhEmi ending in
            // 14:30:00-03:00 gives -03:00. Being static, the expression is built once and not for
            // each document.
            static const QRegularExpression fuso(QStringLiteral("[+-]\\d\\d:\\d\\d$"));
            const QRegularExpressionMatch m = fuso.match(dhEmi);
            // The offset is kept apart because dEmi is stored as a plain number of days. A
            // date-time without a numeric offset at its end leaves this empty.
            NFe.FusoHorarioLido = m.hasMatch() ? m.captured(0) : QString();
            ide.dEmi = l.DataHora(QStringLiteral("dhEmi"));
            ide.dSaiEnt = l.DataHora(QStringLiteral("dhSaiEnt"));
        } else {
            ide.dEmi = l.LerCampo(TFormatoCampo::fcData, QStringLiteral("dEmi")).toDouble();
            ide.dSaiEnt = l.LerCampo(TFormatoCampo::fcData, QStringLiteral("dSaiEnt")).toDouble();
            ide.hSaiEnt = l.LerCampo(TFormatoCampo::fcHora, QStringLiteral("hSaiEnt")).toDouble();
        }
        ide.tpNF = codigo(l, "tpNF", TextoParaTipoNF);
        // Read under the version test because codigo assigns its result even for a missing tag: in
        // an older document it would replace the field's value with the converter's answer to an
        // empty text.
        if (v3)
            ide.idDest = codigo(l, "idDest", TextoParaDestinoOperacao);
        ide.cMunFG = inteiro(l, "cMunFG");
        ide.tpImp = codigo(l, "tpImp", TextoParaTipoImpressao);
        ide.tpEmis = codigo(l, "tpEmis", TextoParaTipoEmissao);
        ide.cDV = inteiro(l, "cDV");
        ide.tpAmb = codigo(l, "tpAmb", TextoParaTipoAmbiente);
        ide.finNFe = codigo(l, "finNFe", TextoParaFinalidadeEmissao);
        if (v3) {
            ide.indFinal = codigo(l, "indFinal", TextoParaConsumidorFinal);
            ide.indPres = codigo(l, "indPres", TextoParaPresencaComprador);
        }
        // The same care for a field read from version 4 on.
        if (v4)
            ide.indIntermed = codigo(l, "indIntermed", TextoParaIndicadorIntermediador);
        ide.procEmi = codigo(l, "procEmi", TextoParaProcessoEmissao);
        ide.verProc = texto(l, "verProc");
        ide.dhCont = l.DataHora(QStringLiteral("dhCont"));
        ide.xJust = texto(l, "xJust");
        // Cleared so that reading into an NFe already filled does not append to the old
        // references.
        ide.NFref.Clear();
        // Occurrences count from 1 and the loop ends at the first one not found. Each search cuts
        // from level 1, still ide, so cutting a level 2 group inside the loop does not disturb the
        // next search.
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("NFref"), QString(), k).isEmpty(); ++k) {
            TNFrefCollectionItem& r = ide.NFref.New();
            r.refNFe = cru(l, "refNFe");
            // The closing bracket in the searched text matters: without it refNFP and refNFe would
            // match too. The test decides which record receives the values, since refNF and refNFP
            // share tags such as cUF, mod and serie and the fields are read from the whole NFref
            // group.
            if (l.Grupo.contains(QLatin1String("<refNF>"))) {
                r.RefNF.cUF = inteiro(l, "cUF");
                r.RefNF.AAMM = cru(l, "AAMM");
                r.RefNF.CNPJ = cru(l, "CNPJ");
                r.RefNF.modelo = inteiro(l, "mod");
                r.RefNF.serie = inteiro(l, "serie");
                r.RefNF.nNF = inteiro(l, "nNF");
            }
            if (l.Grupo.contains(QLatin1String("<refNFP>"))) {
                r.RefNFP.cUF = inteiro(l, "cUF");
                r.RefNFP.AAMM = cru(l, "AAMM");
                r.RefNFP.CNPJCPF = l.LerCNPJouCPF();
                r.RefNFP.IE = cru(l, "IE");
                // The model passes through an int before being stored as text, which drops leading
                // zeros: 04 becomes 4, and a missing tag becomes 0.
                r.RefNFP.modelo = QString::number(inteiro(l, "mod"));
                r.RefNFP.serie = inteiro(l, "serie");
                r.RefNFP.nNF = inteiro(l, "nNF");
            }
            r.refCTe = cru(l, "refCTe");
            r.RefECF.modelo = codigo(l, "mod", TextoParaModeloECF);
            r.RefECF.nECF = texto(l, "nECF");
            r.RefECF.nCOO = texto(l, "nCOO");
            // Makes ide current again after the reference, so that a read following the loop does
            // not start from the last NFref.
            l.Grupo = l.Nivel(1);
        }
    }
    // The CNPJ or CPF, whichever the group carries, ends in the single field CNPJCPF.
    if (!l.ExtrairGrupo(1, QStringLiteral("emit")).isEmpty()) {
        TEmit& e = NFe.Emit;
        e.CNPJCPF = l.LerCNPJouCPF();
        e.xNome = texto(l, "xNome");
        e.xFant = texto(l, "xFant");
        e.IE = texto(l, "IE");
        e.IEST = texto(l, "IEST");
        e.IM = texto(l, "IM");
        e.CNAE = texto(l, "CNAE");
        e.CRT = codigo(l, "CRT", TextoParaCRT);
        // Last in the block because this cut makes the address current: a field of emit read after
        // it would be searched for inside enderEmit.
        if (!l.ExtrairGrupo(2, QStringLiteral("enderEmit")).isEmpty())
            lerEndereco(e.enderEmit);
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("dest")).isEmpty()) {
        TDest& d = NFe.dest;
        d.CNPJCPF = l.LerCNPJouCPF();
        // As in ide, fields that came with version 3 are skipped for older documents.
        if (v3)
            d.idEstrangeiro = texto(l, "idEstrangeiro");
        d.xNome = texto(l, "xNome");
        if (v3)
            d.indIEDest = codigo(l, "indIEDest", TextoParaIndicadorIEDest);
        d.IE = texto(l, "IE");
        d.ISUF = texto(l, "ISUF");
        if (v3)
            d.IM = texto(l, "IM");
        d.email = texto(l, "email");
        if (!l.ExtrairGrupo(2, QStringLiteral("enderDest")).isEmpty())
            lerEndereco(d.enderDest);
    } else {
        // A document without dest still leaves with a definite indIEDest, the value the converter
        // gives for code 9. This happens in any version.
        bool ok2 = false;
        NFe.dest.indIEDest = TextoParaIndicadorIEDest(ok2, QStringLiteral("9"));
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("avulsa")).isEmpty()) {
        TAvulsa& a = NFe.avulsa;
        a.CNPJ = texto(l, "CNPJ");
        a.xOrgao = texto(l, "xOrgao");
        a.matr = texto(l, "matr");
        a.xAgente = texto(l, "xAgente");
        a.fone = texto(l, "fone");
        a.UF = texto(l, "UF");
        a.nDAR = texto(l, "nDAR");
        a.dEmi = data(l, "dEmi");
        a.vDAR = dinheiro(l, "vDAR");
        a.repEmi = texto(l, "repEmi");
        a.dPag = data(l, "dPag");
    }
    // Both groups have the same fields, so one body fills either through the pointer; the two
    // targets must have the same type for this list to compile. Unlike lerEndereco, an absent
    // country stays 0 and empty here.
    for (auto [grupo, local] : {std::pair{"retirada", &NFe.retirada}, std::pair{"entrega", &NFe.entrega}}) {
        if (l.ExtrairGrupo(1, QLatin1String(grupo)).isEmpty())
            continue;
        TLocal& e = *local;
        e.CNPJCPF = l.LerCNPJouCPF();
        e.xNome = texto(l, "xNome");
        e.xLgr = texto(l, "xLgr");
        e.nro = texto(l, "nro");
        e.xCpl = texto(l, "xCpl");
        e.xBairro = texto(l, "xBairro");
        e.cMun = inteiro(l, "cMun");
        e.xMun = texto(l, "xMun");
        e.UF = texto(l, "UF");
        e.CEP = inteiro(l, "CEP");
        e.cPais = inteiro(l, "cPais");
        e.xPais = texto(l, "xPais");
        e.fone = texto(l, "fone");
        e.email = texto(l, "email");
        e.IE = texto(l, "IE");
    }
    NFe.autXML.Clear();
    // Each occurrence adds one entry holding just the CNPJ or CPF.
    for (int k = 1; !l.ExtrairGrupo(1, QStringLiteral("autXML"), QString(), k).isEmpty(); ++k)
        NFe.autXML.New().CNPJCPF = l.LerCNPJouCPF();

    // Must follow ide, whose tpNF is used when the IPI is read. It replaces the reader's Arquivo
    // while it works and puts it back before returning, which the level 1 cuts below depend on.
    lerItens(tudo);

    // Total is cut again before each of its three sub-groups, so each block stands alone and can
    // be moved or dropped. When total is absent the second cut is not tried.
    if (!l.ExtrairGrupo(1, QStringLiteral("total")).isEmpty() && !l.ExtrairGrupo(2, QStringLiteral("ICMSTot")).isEmpty()) {
        TICMSTot& t = NFe.total.ICMSTot;
        t.vBC = dinheiro(l, "vBC");
        t.vICMS = dinheiro(l, "vICMS");
        t.vICMSDeson = dinheiro(l, "vICMSDeson");
        t.vFCPUFDest = dinheiro(l, "vFCPUFDest");
        t.vICMSUFDest = dinheiro(l, "vICMSUFDest");
        t.vICMSUFRemet = dinheiro(l, "vICMSUFRemet");
        t.vFCP = dinheiro(l, "vFCP");
        t.vBCST = dinheiro(l, "vBCST");
        t.vST = dinheiro(l, "vST");
        t.vFCPST = dinheiro(l, "vFCPST");
        t.vFCPSTRet = dinheiro(l, "vFCPSTRet");
        t.vProd = dinheiro(l, "vProd");
        t.vFrete = dinheiro(l, "vFrete");
        t.vSeg = dinheiro(l, "vSeg");
        t.vDesc = dinheiro(l, "vDesc");
        t.vII = dinheiro(l, "vII");
        t.vIPI = dinheiro(l, "vIPI");
        t.vIPIDevol = dinheiro(l, "vIPIDevol");
        t.vPIS = dinheiro(l, "vPIS");
        t.vCOFINS = dinheiro(l, "vCOFINS");
        t.vOutro = dinheiro(l, "vOutro");
        t.vNF = dinheiro(l, "vNF");
        t.vTotTrib = dinheiro(l, "vTotTrib");
    }
    // vBC, vPIS, vCOFINS and vOutro exist in ICMSTot as well; reading them from the level 2 group
    // keeps the service totals apart from the goods totals.
    if (!l.ExtrairGrupo(1, QStringLiteral("total")).isEmpty() && !l.ExtrairGrupo(2, QStringLiteral("ISSQNtot")).isEmpty()) {
        TISSQNtot& t = NFe.total.ISSQNtot;
        t.vServ = dinheiro(l, "vServ");
        t.vBC = dinheiro(l, "vBC");
        t.vISS = dinheiro(l, "vISS");
        t.vPIS = dinheiro(l, "vPIS");
        t.vCOFINS = dinheiro(l, "vCOFINS");
        if (v3) {
            t.dCompet = data(l, "dCompet");
            t.vDeducao = dinheiro(l, "vDeducao");
            t.vOutro = dinheiro(l, "vOutro");
            t.vDescIncond = dinheiro(l, "vDescIncond");
            t.vDescCond = dinheiro(l, "vDescCond");
            t.vISSRet = dinheiro(l, "vISSRet");
            t.cRegTrib = codigo(l, "cRegTrib", TextoParaRegimeEspecial);
        }
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("total")).isEmpty() && !l.ExtrairGrupo(2, QStringLiteral("retTrib")).isEmpty()) {
        TretTrib& t = NFe.total.retTrib;
        t.vRetPIS = dinheiro(l, "vRetPIS");
        t.vRetCOFINS = dinheiro(l, "vRetCOFINS");
        t.vRetCSLL = dinheiro(l, "vRetCSLL");
        t.vBCIRRF = dinheiro(l, "vBCIRRF");
        t.vIRRF = dinheiro(l, "vIRRF");
        t.vBCRetPrev = dinheiro(l, "vBCRetPrev");
        t.vRetPrev = dinheiro(l, "vRetPrev");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("transp")).isEmpty()) {
        TTransp& t = NFe.transp;
        t.modFrete = codigo(l, "modFrete", TextoParaModalidadeFrete);
        // The wagon and the ferry are direct fields of transp, so they are read before its
        // sub-groups are cut.
        t.vagao = texto(l, "vagao");
        t.balsa = texto(l, "balsa");
        if (!l.ExtrairGrupo(2, QStringLiteral("transporta")).isEmpty()) {
            t.transporta.CNPJCPF = l.LerCNPJouCPF();
            t.transporta.xNome = texto(l, "xNome");
            t.transporta.IE = texto(l, "IE");
            t.transporta.xEnder = texto(l, "xEnder");
            t.transporta.xMun = texto(l, "xMun");
            t.transporta.UF = texto(l, "UF");
        }
        // Makes transp current again after transporta. The level 2 cuts work from level 1 in any
        // case.
        l.Grupo = l.Nivel(1);
        if (!l.ExtrairGrupo(2, QStringLiteral("retTransp")).isEmpty()) {
            t.retTransp.vServ = dinheiro(l, "vServ");
            t.retTransp.vBCRet = dinheiro(l, "vBCRet");
            t.retTransp.pICMSRet = dinheiro(l, "pICMSRet");
            t.retTransp.vICMSRet = dinheiro(l, "vICMSRet");
            t.retTransp.CFOP = cru(l, "CFOP");
            t.retTransp.cMunFG = texto(l, "cMunFG").toInt();
        }
        l.Grupo = l.Nivel(1);
        if (!l.ExtrairGrupo(2, QStringLiteral("veicTransp")).isEmpty()) {
            t.veicTransp.placa = texto(l, "placa");
            t.veicTransp.UF = texto(l, "UF");
            t.veicTransp.RNTC = texto(l, "RNTC");
        }
        t.reboque.Clear();
        // Trailers repeat placa, UF and RNTC of veicTransp, so each one is read from its own cut.
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("reboque"), QString(), k).isEmpty(); ++k) {
            TreboqueCollectionItem& r = t.reboque.New();
            r.placa = texto(l, "placa");
            r.UF = texto(l, "UF");
            r.RNTC = texto(l, "RNTC");
        }
        t.vol.Clear();
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("vol"), QString(), k).isEmpty(); ++k) {
            TVolCollectionItem& v = t.vol.New();
            v.qVol = inteiro(l, "qVol");
            v.esp = texto(l, "esp");
            v.marca = texto(l, "marca");
            v.nVol = texto(l, "nVol");
            v.pesoL = dinheiro(l, "pesoL");
            v.pesoB = dinheiro(l, "pesoB");
            // Seals are level 3, cut from the volume at level 2. This loop leaves levels 1 and 2
            // alone, so the outer loop can go on to the next volume. The volume's own fields are
            // read before it, while the volume is still current.
            for (int j = 1; !l.ExtrairGrupo(3, QStringLiteral("lacres"), QString(), j).isEmpty(); ++j)
                v.Lacres.New().nLacre = texto(l, "nLacre");
        }
    }
    // The cut of cobr serves as the test that billing data exists. Both fat and dup are then cut
    // at level 1 too, replacing cobr there, so they are searched for in the reader's whole text.
    if (!l.ExtrairGrupo(1, QStringLiteral("cobr")).isEmpty()) {
        if (!l.ExtrairGrupo(1, QStringLiteral("fat")).isEmpty()) {
            NFe.cobr.fat.nFat = texto(l, "nFat");
            NFe.cobr.fat.vOrig = dinheiro(l, "vOrig");
            NFe.cobr.fat.vDesc = dinheiro(l, "vDesc");
            NFe.cobr.fat.vLiq = dinheiro(l, "vLiq");
        }
        // Done even when fat is absent, but not when cobr itself is: then the list keeps its
        // former entries.
        NFe.cobr.dup.Clear();
        for (int k = 1; !l.ExtrairGrupo(1, QStringLiteral("dup"), QString(), k).isEmpty(); ++k) {
            TDupCollectionItem& d = NFe.cobr.dup.New();
            d.nDup = texto(l, "nDup");
            d.dVenc = data(l, "dVenc");
            d.vDup = dinheiro(l, "vDup");
        }
    }
    // Before version 3 no payments are read and NFe.pag is left untouched.
    if (v3) {
        NFe.pag.Clear();
        // In version 4 pag occurs once as a wrapper and holds the change given. It is read now
        // because the loop below puts detPag in its place at level 1.
        if (v4 && !l.ExtrairGrupo(1, QStringLiteral("pag")).isEmpty())
            NFe.pag.vTroco = dinheiro(l, "vTroco");
        // The repeated group differs by version: a 3.10 document with two payments has two pag
        // groups, while a 4.00 document has one pag with two detPag inside. Either way the loop
        // adds two entries.
        const QString grupo = v4 ? QStringLiteral("detPag") : QStringLiteral("pag");
        for (int k = 1; !l.ExtrairGrupo(1, grupo, QString(), k).isEmpty(); ++k) {
            TpagCollectionItem& p = NFe.pag.New();
            p.indPag = codigo(l, "indPag", TextoParaIndicadorPagamento);
            p.tPag = codigo(l, "tPag", TextoParaFormaPagamento);
            p.vPag = dinheiro(l, "vPag");
            // Card data is optional, and cutting it moves the current group, so the payment's own
            // fields are read first.
            if (!l.ExtrairGrupo(2, QStringLiteral("card")).isEmpty()) {
                p.tpIntegra = codigo(l, "tpIntegra", TextoParaTipoIntegracao);
                p.CNPJ = texto(l, "CNPJ");
                p.tBand = codigo(l, "tBand", TextoParaBandeiraCartao);
                p.cAut = texto(l, "cAut");
            }
        }
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("infIntermed")).isEmpty()) {
        NFe.infIntermed.CNPJ = texto(l, "CNPJ");
        NFe.infIntermed.idCadIntTran = texto(l, "idCadIntTran");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("infAdic")).isEmpty()) {
        TInfAdic& a = NFe.infAdic;
        a.infAdFisco = texto(l, "infAdFisco");
        a.infCpl = texto(l, "infCpl");
        // Same shape for both lists, so one body fills either; as with retirada and entrega, the
        // two lists must share a type.
        for (auto [grupo, lista] : {std::pair{"obsCont", &a.obsCont}, std::pair{"obsFisco", &a.obsFisco}}) {
            lista->Clear();
            for (int k = 1; !l.ExtrairGrupo(2, QLatin1String(grupo), QString(), k).isEmpty(); ++k) {
                TobsItem& o = lista->New();
                // The field name is an attribute of the observation's own opening tag, while its
                // text is an element inside. This works because a cut group includes its opening
                // tag.
                o.xCampo = l.LerAtributo(QStringLiteral("xCampo"));
                o.xTexto = texto(l, "xTexto");
            }
        }
        a.procRef.Clear();
        // The level 2 cuts of the two observation lists left infAdic at level 1, so procRef can be
        // cut from it without cutting infAdic again.
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("procRef"), QString(), k).isEmpty(); ++k) {
            TprocRefCollectionItem& p = a.procRef.New();
            p.nProc = texto(l, "nProc");
            p.indProc = codigo(l, "indProc", TextoParaIndicadorProcesso);
        }
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("exporta")).isEmpty()) {
        NFe.exporta.UFEmbarq = texto(l, "UFEmbarq");
        NFe.exporta.xLocEmbarq = texto(l, "xLocEmbarq");
        NFe.exporta.UFSaidaPais = texto(l, "UFSaidaPais");
        NFe.exporta.xLocExporta = texto(l, "xLocExporta");
        NFe.exporta.xLocDespacho = texto(l, "xLocDespacho");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("compra")).isEmpty()) {
        NFe.compra.xNEmp = texto(l, "xNEmp");
        NFe.compra.xPed = texto(l, "xPed");
        NFe.compra.xCont = texto(l, "xCont");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("cana")).isEmpty()) {
        TCana& c = NFe.cana;
        c.safra = texto(l, "safra");
        c.ref = texto(l, "ref");
        // The season's totals are kept as plain doubles and do not pass through Currency, unlike
        // the amounts and the daily quantities below.
        c.qTotMes = l.Numero(QStringLiteral("qTotMes"));
        c.qTotAnt = l.Numero(QStringLiteral("qTotAnt"));
        c.qTotGer = l.Numero(QStringLiteral("qTotGer"));
        c.vFor = dinheiro(l, "vFor");
        c.vTotDed = dinheiro(l, "vTotDed");
        c.vLiqFor = dinheiro(l, "vLiqFor");
        c.forDia.Clear();
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("forDia"), QString(), k).isEmpty(); ++k) {
            TForDiaCollectionItem& f = c.forDia.New();
            // The day is an attribute of the group's opening tag; a value that is not a whole
            // number gives 0.
            f.dia = l.LerAtributo(QStringLiteral("dia")).toInt();
            f.qtde = dinheiro(l, "qtde");
        }
        c.deduc.Clear();
        for (int k = 1; !l.ExtrairGrupo(2, QStringLiteral("deduc"), QString(), k).isEmpty(); ++k) {
            TDeducCollectionItem& d = c.deduc.New();
            d.xDed = texto(l, "xDed");
            d.vDed = dinheiro(l, "vDed");
        }
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("infRespTec")).isEmpty()) {
        NFe.infRespTec.CNPJ = texto(l, "CNPJ");
        NFe.infRespTec.xContato = texto(l, "xContato");
        NFe.infRespTec.email = texto(l, "email");
        NFe.infRespTec.fone = texto(l, "fone");
    }
    // The first signature values of the text: those of the Signature element when there is one.
    if (l.ExtrairGrupo(1, QStringLiteral("Signature")).isEmpty())
        l.Grupo = l.Arquivo;
    // The element name is part of the searched text, so the URI taken is the one written right
    // after Reference.
    NFe.signature.URI = l.LerAtributo(QStringLiteral("Reference URI="));
    NFe.signature.DigestValue = texto(l, "DigestValue");
    NFe.signature.SignatureValue = texto(l, "SignatureValue");
    NFe.signature.X509Certificate = texto(l, "X509Certificate");
    if (!l.ExtrairGrupo(1, QStringLiteral("infNFeSupl")).isEmpty()) {
        // The reader does not interpret CDATA, so the section marks may come along with the value
        // and are taken out here.
        QString qr = texto(l, "qrCode");
        // The opening mark is 9 characters long and the closing one 3, hence the lengths removed.
        // Each is looked for and removed on its own, so a value written without CDATA passes
        // unchanged.
        const int c = qr.indexOf(QLatin1String("<![CDATA["));
        if (c >= 0)
            qr.remove(c, 9);
        const int f = qr.indexOf(QLatin1String("]]>"));
        if (f >= 0)
            qr.remove(f, 3);
        NFe.infNFeSupl.qrCode = qr;
        NFe.infNFeSupl.urlChave = texto(l, "urlChave");
    }
    // The protocol has its own tpAmb, kept in procNFe and separate from the one in ide. When the
    // text carries no protocol, procNFe is left as it was.
    if (!l.ExtrairGrupo(1, QStringLiteral("protNFe")).isEmpty()) {
        TProcNFe& p = NFe.procNFe;
        p.tpAmb = codigo(l, "tpAmb", TextoParaTipoAmbiente);
        p.verAplic = texto(l, "verAplic");
        p.chNFe = texto(l, "chNFe");
        p.dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
        p.nProt = texto(l, "nProt");
        p.digVal = texto(l, "digVal");
        p.cStat = inteiro(l, "cStat");
        p.xMotivo = texto(l, "xMotivo");
        p.cMsg = inteiro(l, "cMsg");
        p.xMsg = texto(l, "xMsg");
    }
    return true;
}

// Expects prod to be the current group and level 2 of the reader. Its sub-groups are cut at level
// 3 and theirs at level 4, and it returns with the cursor on whichever group was handled last, so
// the caller must reposition it.
void TNFeR::lerProduto(TProd& p)
{
    TLeitor& l = Leitor;
    // Kept so that prod can be made current again after the loops below have moved the cursor.
    const QString prod = l.Grupo;
    bool ok = false;
    p.NVE.Clear();
    // The group and its field are the same element: a cut group keeps its own tags, so the tag NVE
    // is found inside the group NVE.
    for (int k = 1; !l.ExtrairGrupo(3, QStringLiteral("NVE"), QString(), k).isEmpty(); ++k)
        p.NVE.New().NVE = texto(l, "NVE");
    p.DI.Clear();
    for (int k = 1; !l.ExtrairGrupo(3, QStringLiteral("DI"), QString(), k).isEmpty(); ++k) {
        TDICollectionItem& di = p.DI.New();
        di.nDI = texto(l, "nDI");
        di.dDI = data(l, "dDI");
        di.xLocDesemb = texto(l, "xLocDesemb");
        di.UFDesemb = texto(l, "UFDesemb");
        di.dDesemb = data(l, "dDesemb");
        // Passing through an int normalises the code before conversion: 07 is converted as 7, and
        // a missing tag as 0 instead of an empty text. The same is done for tpIntermedio.
        di.tpViaTransp = TextoParaViaTransporte(ok, QString::number(inteiro(l, "tpViaTransp")));
        di.vAFRMM = dinheiro(l, "vAFRMM");
        di.tpIntermedio = TextoParaFormaImportacao(ok, QString::number(inteiro(l, "tpIntermedio")));
        di.CNPJ = l.LerCNPJouCPF();
        di.UFTerceiro = texto(l, "UFTerceiro");
        di.cExportador = texto(l, "cExportador");
        // Additions are cut from the import declaration at level 3. The declaration's own fields
        // come first because this loop moves the cursor to each addition.
        for (int j = 1; !l.ExtrairGrupo(4, QStringLiteral("adi"), QString(), j).isEmpty(); ++j) {
            TAdiCollectionItem& a = di.adi.New();
            a.nAdicao = inteiro(l, "nAdicao");
            a.nSeqAdic = inteiro(l, "nSeqAdic");
            a.cFabricante = texto(l, "cFabricante");
            a.vDescDI = dinheiro(l, "vDescDI");
            a.nDraw = texto(l, "nDraw");
        }
    }
    p.detExport.Clear();
    for (int k = 1; !l.ExtrairGrupo(3, QStringLiteral("detExport"), QString(), k).isEmpty(); ++k) {
        TdetExportCollectionItem& e = p.detExport.New();
        e.nDraw = texto(l, "nDraw");
        // nRE, chNFe and qExport belong to exportInd, which is optional; nDraw belongs to
        // detExport and has already been read.
        if (!l.ExtrairGrupo(4, QStringLiteral("exportInd")).isEmpty()) {
            e.nRE = texto(l, "nRE");
            e.chNFe = texto(l, "chNFe");
            e.qExport = dinheiro(l, "qExport");
        }
    }
    p.rastro.Clear();
    for (int k = 1; !l.ExtrairGrupo(3, QStringLiteral("rastro"), QString(), k).isEmpty(); ++k) {
        TRastroCollectionItem& r = p.rastro.New();
        r.nLote = texto(l, "nLote");
        r.qLote = dinheiro(l, "qLote");
        r.dFab = data(l, "dFab");
        r.dVal = data(l, "dVal");
        r.cAgreg = texto(l, "cAgreg");
    }
    // Makes prod current again after the repeated groups.
    l.Grupo = prod;
    if (!l.ExtrairGrupo(3, QStringLiteral("veicProd")).isEmpty()) {
        TveicProd& v = p.veicProd;
        v.tpOp = codigo(l, "tpOp", TextoParaOperacaoVeiculo);
        v.chassi = texto(l, "chassi");
        v.cCor = texto(l, "cCor");
        v.xCor = texto(l, "xCor");
        v.pot = texto(l, "pot");
        v.cilin = texto(l, "cilin");
        // For vehicles the weights, like power and displacement, are stored as text as read, while
        // the weights of transported volumes are converted to numbers.
        v.pesoL = texto(l, "pesoL");
        v.pesoB = texto(l, "pesoB");
        v.nSerie = texto(l, "nSerie");
        v.tpComb = texto(l, "tpComb");
        v.nMotor = texto(l, "nMotor");
        v.CMT = texto(l, "CMT");
        v.dist = texto(l, "dist");
        v.anoMod = inteiro(l, "anoMod");
        v.anoFab = inteiro(l, "anoFab");
        v.tpPint = texto(l, "tpPint");
        v.tpVeic = inteiro(l, "tpVeic");
        v.espVeic = inteiro(l, "espVeic");
        v.VIN = texto(l, "VIN");
        v.condVeic = codigo(l, "condVeic", TextoParaCondicaoVeiculo);
        v.cMod = texto(l, "cMod");
        v.cCorDENATRAN = texto(l, "cCorDENATRAN");
        v.lota = inteiro(l, "lota");
        v.tpRest = inteiro(l, "tpRest");
    }
    // Medicines and weapons are lists, unlike veicProd and comb, which are read once at most for a
    // product.
    p.med.Clear();
    for (int k = 1; !l.ExtrairGrupo(3, QStringLiteral("med"), QString(), k).isEmpty(); ++k) {
        TmedCollectionItem& m = p.med.New();
        m.cProdANVISA = texto(l, "cProdANVISA");
        m.xMotivoIsencao = texto(l, "xMotivoIsencao");
        m.nLote = texto(l, "nLote");
        m.qLote = dinheiro(l, "qLote");
        m.dFab = data(l, "dFab");
        m.dVal = data(l, "dVal");
        m.vPMC = dinheiro(l, "vPMC");
    }
    p.arma.Clear();
    for (int k = 1; !l.ExtrairGrupo(3, QStringLiteral("arma"), QString(), k).isEmpty(); ++k) {
        TarmaCollectionItem& a = p.arma.New();
        a.tpArma = codigo(l, "tpArma", TextoParaTipoArma);
        a.nSerie = texto(l, "nSerie");
        a.nCano = texto(l, "nCano");
        a.descr = texto(l, "descr");
    }
    l.Grupo = prod;
    if (!l.ExtrairGrupo(3, QStringLiteral("comb")).isEmpty()) {
        TComb& c = p.comb;
        // Remembered because the optional sub-groups that follow each move the cursor; comb is put
        // back before each next cut.
        const QString comb = l.Grupo;
        c.cProdANP = inteiro(l, "cProdANP");
        c.pMixGN = dinheiro(l, "pMixGN");
        c.descANP = texto(l, "descANP");
        c.pGLP = dinheiro(l, "pGLP");
        c.pGNn = dinheiro(l, "pGNn");
        c.pGNi = dinheiro(l, "pGNi");
        c.vPart = dinheiro(l, "vPart");
        c.CODIF = cru(l, "CODIF");
        c.qTemp = dinheiro(l, "qTemp");
        c.UFCons = texto(l, "UFCons");
        // First value for the consumption state. If the ICMSCons group is present, its own UFCons
        // replaces it further down.
        c.ICMSCons.UFCons = c.UFCons;
        if (!l.ExtrairGrupo(4, QStringLiteral("CIDE")).isEmpty()) {
            c.CIDE.qBCProd = dinheiro(l, "qBCProd");
            c.CIDE.vAliqProd = dinheiro(l, "vAliqProd");
            c.CIDE.vCIDE = dinheiro(l, "vCIDE");
        }
        l.Grupo = comb;
        if (!l.ExtrairGrupo(4, QStringLiteral("encerrante")).isEmpty()) {
            c.encerrante.nBico = inteiro(l, "nBico");
            c.encerrante.nBomba = inteiro(l, "nBomba");
            c.encerrante.nTanque = inteiro(l, "nTanque");
            c.encerrante.vEncIni = dinheiro(l, "vEncIni");
            c.encerrante.vEncFin = dinheiro(l, "vEncFin");
        }
        l.Grupo = comb;
        if (!l.ExtrairGrupo(4, QStringLiteral("ICMSComb")).isEmpty()) {
            c.ICMSComb.vBCICMS = dinheiro(l, "vBCICMS");
            c.ICMSComb.vICMS = dinheiro(l, "vICMS");
            c.ICMSComb.vBCICMSST = dinheiro(l, "vBCICMSST");
            c.ICMSComb.vICMSST = dinheiro(l, "vICMSST");
        }
        l.Grupo = comb;
        if (!l.ExtrairGrupo(4, QStringLiteral("ICMSInter")).isEmpty()) {
            c.ICMSInter.vBCICMSSTDest = dinheiro(l, "vBCICMSSTDest");
            c.ICMSInter.vICMSSTDest = dinheiro(l, "vICMSSTDest");
        }
        l.Grupo = comb;
        if (!l.ExtrairGrupo(4, QStringLiteral("ICMSCons")).isEmpty()) {
            c.ICMSCons.vBCICMSSTCons = dinheiro(l, "vBCICMSSTCons");
            c.ICMSCons.vICMSSTCons = dinheiro(l, "vICMSSTCons");
            c.ICMSCons.UFCons = texto(l, "UFCons");
        }
    }
}

// Expects imposto to be the current group and level 2. The taxes are siblings at level 3 that
// reuse tags such as vBC and CST, so each is read from its own cut, with imposto made current
// again in between.
void TNFeR::lerImposto(TImposto& im)
{
    TLeitor& l = Leitor;
    const QString imposto = l.Grupo;
    bool ok = false;
    im.vTotTrib = dinheiro(l, "vTotTrib");
    // The whole ICMS group is read with one list of fields, without choosing among the variants it
    // may contain. A field that the variant lacks comes out as zero, empty or the converter's
    // answer to an empty text.
    if (!l.ExtrairGrupo(3, QStringLiteral("ICMS")).isEmpty()) {
        TICMS& i = im.ICMS;
        i.orig = codigo(l, "orig", TextoParaOrigemMercadoria);
        i.CST = codigo(l, "CST", TextoParaCSTICMS);
        // Converted from an int, so a group without CSOSN passes 0 to the converter and not an
        // empty text.
        i.CSOSN = TextoParaCSOSN(ok, QString::number(inteiro(l, "CSOSN")));
        i.modBC = codigo(l, "modBC", TextoParaModalidadeBC);
        i.pRedBC = dinheiro(l, "pRedBC");
        i.vBC = dinheiro(l, "vBC");
        i.pICMS = dinheiro(l, "pICMS");
        i.vICMSOp = dinheiro(l, "vICMSOp");
        i.pDif = dinheiro(l, "pDif");
        i.vICMSDif = dinheiro(l, "vICMSDif");
        i.vICMS = dinheiro(l, "vICMS");
        i.vBCFCP = dinheiro(l, "vBCFCP");
        i.pFCP = dinheiro(l, "pFCP");
        i.vFCP = dinheiro(l, "vFCP");
        i.modBCST = codigo(l, "modBCST", TextoParaModalidadeBCST);
        i.pMVAST = dinheiro(l, "pMVAST");
        i.pRedBCST = dinheiro(l, "pRedBCST");
        i.vBCST = dinheiro(l, "vBCST");
        i.pICMSST = dinheiro(l, "pICMSST");
        i.vICMSST = dinheiro(l, "vICMSST");
        i.vBCFCPST = dinheiro(l, "vBCFCPST");
        i.pFCPST = dinheiro(l, "pFCPST");
        i.vFCPST = dinheiro(l, "vFCPST");
        i.UFST = texto(l, "UFST");
        i.pBCOp = dinheiro(l, "pBCOp");
        i.vBCSTRet = dinheiro(l, "vBCSTRet");
        i.vICMSSTRet = dinheiro(l, "vICMSSTRet");
        i.vICMSDeson = dinheiro(l, "vICMSDeson");
        i.vBCFCPSTRet = dinheiro(l, "vBCFCPSTRet");
        i.pFCPSTRet = dinheiro(l, "pFCPSTRet");
        i.vFCPSTRet = dinheiro(l, "vFCPSTRet");
        i.pST = dinheiro(l, "pST");
        i.motDesICMS = codigo(l, "motDesICMS", TextoParaMotivoDesoneracao);
        i.pCredSN = dinheiro(l, "pCredSN");
        i.vCredICMSSN = dinheiro(l, "vCredICMSSN");
        i.vBCSTDest = dinheiro(l, "vBCSTDest");
        i.vICMSSTDest = dinheiro(l, "vICMSSTDest");
        i.pRedBCEfet = dinheiro(l, "pRedBCEfet");
        i.vBCEfet = dinheiro(l, "vBCEfet");
        i.pICMSEfet = dinheiro(l, "pICMSEfet");
        i.vICMSEfet = dinheiro(l, "vICMSEfet");
        i.vICMSSubstituto = dinheiro(l, "vICMSSubstituto");
        // Sharing and ST-repass groups share their CST with other groups: the sub-group tells them apart.
        const QString grupo = l.Grupo;
        // Looks for the start of the opening tag, bracket included, so a field such as vICMSST,
        // whose tag begins with v, is not taken for the group ICMSST in the branch below.
        if (grupo.contains(QLatin1String("<ICMSPart"))) {
            // Inside ICMSPart a CST of 10 becomes the value for 10part and 90 the one for 90part;
            // another CST stays as read.
            if (i.CST == TCSTICMS::cst10)
                i.CST = TextoParaCSTICMS(ok, QStringLiteral("10part"));
            else if (i.CST == TCSTICMS::cst90)
                i.CST = TextoParaCSTICMS(ok, QStringLiteral("90part"));
        } else if (grupo.contains(QLatin1String("<ICMSST"))) {
            // Inside ICMSST a CST of 41 becomes the value for 41rep and 60 the one for 60rep.
            // Without this step such an item could not be told from one that has the same CST in
            // an ordinary group.
            if (i.CST == TCSTICMS::cst41)
                i.CST = TextoParaCSTICMS(ok, QStringLiteral("41rep"));
            else if (i.CST == TCSTICMS::cst60)
                i.CST = TextoParaCSTICMS(ok, QStringLiteral("60rep"));
        }
    }
    l.Grupo = imposto;
    // A sibling of ICMS inside imposto, so it is cut from level 2 like the others.
    if (!l.ExtrairGrupo(3, QStringLiteral("ICMSUFDest")).isEmpty()) {
        TICMSUFDest& u = im.ICMSUFDest;
        u.vBCUFDest = dinheiro(l, "vBCUFDest");
        u.vBCFCPUFDest = dinheiro(l, "vBCFCPUFDest");
        u.pFCPUFDest = dinheiro(l, "pFCPUFDest");
        u.pICMSUFDest = dinheiro(l, "pICMSUFDest");
        u.pICMSInter = dinheiro(l, "pICMSInter");
        u.pICMSInterPart = dinheiro(l, "pICMSInterPart");
        u.vFCPUFDest = dinheiro(l, "vFCPUFDest");
        u.vICMSUFDest = dinheiro(l, "vICMSUFDest");
        u.vICMSUFRemet = dinheiro(l, "vICMSUFRemet");
    }
    l.Grupo = imposto;
    if (!l.ExtrairGrupo(3, QStringLiteral("IPI")).isEmpty()) {
        TIPI& p = im.IPI;
        p.clEnq = texto(l, "clEnq");
        p.CNPJProd = texto(l, "CNPJProd");
        p.cSelo = texto(l, "cSelo");
        p.qSelo = inteiro(l, "qSelo");
        p.cEnq = texto(l, "cEnq");
        // Starting value by the direction of the document: 53 for an entry, 03 otherwise. It
        // stands if neither IPITrib nor IPINT follows. It needs ide.tpNF, which is why ide is read
        // before the items.
        p.CST = TextoParaCSTIPI(ok, NFe.ide.tpNF == TTipoNF::tnEntrada ? QStringLiteral("53") : QStringLiteral("03"));
        l.Grupo = imposto;
        // Cut at level 3, from imposto and not from the IPI group just read, which it replaces at
        // that level. The fields of IPI had to be read before this point.
        if (!l.ExtrairGrupo(3, QStringLiteral("IPITrib")).isEmpty()) {
            p.CST = codigo(l, "CST", TextoParaCSTIPI);
            p.vBC = dinheiro(l, "vBC");
            p.qUnid = dinheiro(l, "qUnid");
            p.vUnid = dinheiro(l, "vUnid");
            p.pIPI = dinheiro(l, "pIPI");
            p.vIPI = dinheiro(l, "vIPI");
        }
        l.Grupo = imposto;
        if (!l.ExtrairGrupo(3, QStringLiteral("IPINT")).isEmpty())
            p.CST = codigo(l, "CST", TextoParaCSTIPI);
    }
    l.Grupo = imposto;
    if (!l.ExtrairGrupo(3, QStringLiteral("II")).isEmpty()) {
        im.II.vBC = dinheiro(l, "vBC");
        im.II.vDespAdu = dinheiro(l, "vDespAdu");
        im.II.vII = dinheiro(l, "vII");
        im.II.vIOF = dinheiro(l, "vIOF");
    }
    l.Grupo = imposto;
    // One list of fields again serves the variants inside the group: value-based ones fill vBC and
    // pPIS, quantity-based ones qBCProd and vAliqProd, and the rest stay zero.
    if (!l.ExtrairGrupo(3, QStringLiteral("PIS")).isEmpty()) {
        im.PIS.CST = codigo(l, "CST", TextoParaCSTPIS);
        im.PIS.vBC = dinheiro(l, "vBC");
        im.PIS.pPIS = dinheiro(l, "pPIS");
        im.PIS.vPIS = dinheiro(l, "vPIS");
        im.PIS.qBCProd = dinheiro(l, "qBCProd");
        im.PIS.vAliqProd = dinheiro(l, "vAliqProd");
    }
    l.Grupo = imposto;
    // PISST has no CST of its own here, so im.PIS.CST remains the one read above.
    if (!l.ExtrairGrupo(3, QStringLiteral("PISST")).isEmpty()) {
        im.PISST.vBC = dinheiro(l, "vBC");
        im.PISST.pPIS = dinheiro(l, "pPIS");
        im.PISST.qBCProd = dinheiro(l, "qBCProd");
        im.PISST.vAliqProd = dinheiro(l, "vAliqProd");
        im.PISST.vPIS = dinheiro(l, "vPIS");
    }
    l.Grupo = imposto;
    if (!l.ExtrairGrupo(3, QStringLiteral("COFINS")).isEmpty()) {
        im.COFINS.CST = codigo(l, "CST", TextoParaCSTCOFINS);
        im.COFINS.vBC = dinheiro(l, "vBC");
        im.COFINS.pCOFINS = dinheiro(l, "pCOFINS");
        im.COFINS.qBCProd = dinheiro(l, "qBCProd");
        im.COFINS.vAliqProd = dinheiro(l, "vAliqProd");
        im.COFINS.vCOFINS = dinheiro(l, "vCOFINS");
    }
    l.Grupo = imposto;
    if (!l.ExtrairGrupo(3, QStringLiteral("COFINSST")).isEmpty()) {
        im.COFINSST.vBC = dinheiro(l, "vBC");
        im.COFINSST.pCOFINS = dinheiro(l, "pCOFINS");
        im.COFINSST.qBCProd = dinheiro(l, "qBCProd");
        im.COFINSST.vAliqProd = dinheiro(l, "vAliqProd");
        im.COFINSST.vCOFINS = dinheiro(l, "vCOFINS");
    }
    l.Grupo = imposto;
    // The service tax of the item. Its vBC, vOutro and cMunFG repeat names used elsewhere in the
    // document, and the level 3 cut keeps them apart.
    if (!l.ExtrairGrupo(3, QStringLiteral("ISSQN")).isEmpty()) {
        TISSQN& s = im.ISSQN;
        s.vBC = dinheiro(l, "vBC");
        s.vAliq = dinheiro(l, "vAliq");
        s.vISSQN = dinheiro(l, "vISSQN");
        s.cMunFG = inteiro(l, "cMunFG");
        s.cListServ = texto(l, "cListServ");
        s.cSitTrib = codigo(l, "cSitTrib", TextoParaSituacaoISSQN);
        s.vDeducao = dinheiro(l, "vDeducao");
        s.vOutro = dinheiro(l, "vOutro");
        s.vDescIncond = dinheiro(l, "vDescIncond");
        s.vDescCond = dinheiro(l, "vDescCond");
        s.vISSRet = dinheiro(l, "vISSRet");
        s.indISS = codigo(l, "indISS", TextoParaExigibilidadeISS);
        s.cServico = texto(l, "cServico");
        s.cMun = inteiro(l, "cMun");
        s.cPais = inteiro(l, "cPais");
        s.nProcesso = texto(l, "nProcesso");
        s.indIncentivo = codigo(l, "indIncentivo", TextoParaIncentivoFiscal);
    }
}

// Reads the det items of the whole document text given in tudo. It takes the text as a parameter
// because the reader's Arquivo is replaced by each item in turn.
void TNFeR::lerItens(const QString& tudo)
{
    TLeitor& l = Leitor;
    // Holds the reader's text so that it can be put back after the last item.
    const QString semItens = l.Arquivo;
    // The quote style is settled once for the document, from how versao is written, and is then
    // used to find each item's number.
    const QChar aspas = tudo.contains(QLatin1String("versao=\"")) ? QLatin1Char('"') : QLatin1Char('\'');
    // No item at all is not an error: the list is left empty and the method returns before
    // touching Arquivo.
    const int ini = tudo.indexOf(QLatin1String("<det nItem="));
    NFe.det.Clear();
    if (ini < 0)
        return;
    // Items end where the totals begin. Without a total group the length passed to mid is -1,
    // which takes the text up to its end.
    int fim = tudo.indexOf(QLatin1String("<total"), ini);
    QString resto = tudo.mid(ini, fim < 0 ? -1 : fim - ini);
    // Takes out carriage return and line feed pairs, so they do not end up inside field values; a
    // lone line feed stays.
    RemoveTodos(resto, u"\r\n");
    // Items are taken in turn by position: each is read from its own text only, and nothing is
    // copied but the item itself.
    qsizetype de = 0;
    // Goes on while an item opens at or after de. An item that never closes ends the loop, and the
    // items already read are kept.
    while (resto.indexOf(QLatin1String("<det nItem="), de) >= 0) {
        const qsizetype f = resto.indexOf(QLatin1String("</det>"), de);
        if (f < 0)
            break;
        // The closing tag is 6 characters long and belongs to the item: with de at 0 and the tag
        // found at 500, the item is the first 506 characters and the next search starts at 506.
        const QString item = resto.mid(de, f + 6 - de);
        de = f + 6;
        // Makes level 1 cuts search this item alone, so a field missing here is not picked up from
        // a neighbouring item.
        l.Arquivo = item;
        // Skips nItem= and the quote, 7 characters. In an item starting with det nItem="12" the
        // name is found at 5, so a is 12, the closing quote is at 14 and the number read is 12.
        const int a = item.indexOf(QStringLiteral("nItem=") + aspas) + 7;
        const QString numero = item.mid(a, item.indexOf(aspas, a) - a);
        bool ok = false;
        // The number must be a whole number; otherwise the reading stops with an error that quotes
        // it.
        const int nItem = numero.toInt(&ok);
        if (!ok)
            throw std::runtime_error(("'" + numero + "' não é um número de item válido").toStdString());
        l.Grupo = item;
        // The item text runs to its first "</det>": when it starts with its opening tag it is the
        // group itself.
        const QString abertura = QStringLiteral("<det nItem=") + aspas + numero + aspas + QLatin1Char('>');
        // Matches an opening tag with nItem as its sole attribute and no extra spaces. Any other
        // form goes to ExtrairGrupo, where the closing name must be given separately because the
        // opening text contains the attribute.
        const qsizetype ini = item.indexOf(abertura);
        if (ini >= 0)
            l.DefinirGrupo(1, item.mid(ini).trimmed());
        else
            l.ExtrairGrupo(1, QStringLiteral("det nItem=") + aspas + numero + aspas, QStringLiteral("det"));
        TDetCollectionItem& d = NFe.det.New();
        d.Prod.nItem = nItem;
        // A direct field of det, so it is read before prod becomes the current group.
        d.infAdProd = texto(l, "infAdProd");
        if (!l.ExtrairGrupo(2, QStringLiteral("prod")).isEmpty()) {
            TProd& p = d.Prod;
            p.cProd = texto(l, "cProd");
            p.cEAN = texto(l, "cEAN");
            p.xProd = texto(l, "xProd");
            p.NCM = texto(l, "NCM");
            p.CEST = texto(l, "CEST");
            p.cBenef = texto(l, "cBenef");
            p.EXTIPI = texto(l, "EXTIPI");
            p.SetCFOP(l.LerCampo(TFormatoCampo::fcNumerico, QStringLiteral("CFOP")).toString());
            p.uCom = texto(l, "uCom");
            p.qCom = dinheiro(l, "qCom");
            // Unit prices, here and in vUnTrib, stay plain doubles and do not pass through
            // Currency, unlike the quantities and totals around them.
            p.vUnCom = l.Numero(QStringLiteral("vUnCom"));
            p.vProd = dinheiro(l, "vProd");
            p.cEANTrib = texto(l, "cEANTrib");
            p.uTrib = texto(l, "uTrib");
            p.qTrib = dinheiro(l, "qTrib");
            p.vUnTrib = l.Numero(QStringLiteral("vUnTrib"));
            p.vFrete = dinheiro(l, "vFrete");
            p.vSeg = dinheiro(l, "vSeg");
            p.vDesc = dinheiro(l, "vDesc");
            p.vOutro = dinheiro(l, "vOutro");
            // Read as a number, cut to an int and written back as text before conversion: 1 is
            // converted as 1, and a missing tag as 0.
            p.indTot = TextoParaIndicadorTotal(ok, QString::number(int(l.Numero(QStringLiteral("indTot")))));
            p.xPed = texto(l, "xPed");
            p.nItemPed = texto(l, "nItemPed");
            p.nRECOPI = texto(l, "nRECOPI");
            p.nFCI = texto(l, "nFCI");
            // The version flags of LerXml are local to it, so the test is made again from the
            // version it stored, with the same margin.
            if (NFe.infNFe.GetVersao() >= 4.0 - 1e-9) {
                p.indEscala = codigo(l, "indEscala", TextoParaIndicadorEscala);
                p.CNPJFab = texto(l, "CNPJFab");
            }
            // Comes last because it moves the cursor into the sub-groups of prod.
            lerProduto(p);
        }
        // Level 1 still holds the det group; it becomes current again for the parts of the item
        // that stand beside prod.
        l.Grupo = l.Nivel(1);
        if (!l.ExtrairGrupo(2, QStringLiteral("imposto")).isEmpty())
            lerImposto(d.Imposto);
        l.Grupo = l.Nivel(1);
        if (!l.ExtrairGrupo(2, QStringLiteral("impostoDevol")).isEmpty()) {
            // The returned share is a direct field of impostoDevol, so it is read before the IPI
            // inside that group is cut.
            d.pDevol = dinheiro(l, "pDevol");
            if (!l.ExtrairGrupo(3, QStringLiteral("IPI")).isEmpty())
                d.vIPIDevol = dinheiro(l, "vIPIDevol");
        }
    }
    // Gives the reader its text back, so that LerXml can go on cutting total and the groups after
    // it.
    l.Arquivo = semItens;
}

} // namespace nfe
