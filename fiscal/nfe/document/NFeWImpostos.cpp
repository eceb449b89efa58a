// The item tax groups of the NF-e writer: ICMS (by CST or CSOSN), IPI, II, PIS, COFINS and their
// ST groups, ISSQN, returned goods and the interstate destination ICMS.

#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/NFeW.h"

namespace nfe {

using namespace Qt::Literals::StringLiterals;
using F = TFormatoCampo;

namespace {

// Returns the digits or letters that follow "ICMS" in the group tag, so several codes can share
// one group: cst41 and cst50 both give "40", hence ICMS40. An empty result tells EscreverICMS that
// the code has no group here. cstRep60 also comes back empty, because its group depends on the
// layout version, which this function does not know; the caller fills it in.
QString sufixoGrupoICMS(TCSTICMS cst)
{
    switch (cst) {
    case TCSTICMS::cst00: return u"00"_s;
    case TCSTICMS::cst10: return u"10"_s;
    case TCSTICMS::cst20: return u"20"_s;
    case TCSTICMS::cst30: return u"30"_s;
    case TCSTICMS::cst40: case TCSTICMS::cst41: case TCSTICMS::cst50: return u"40"_s;
    case TCSTICMS::cst51: return u"51"_s;
    case TCSTICMS::cst60: return u"60"_s;
    case TCSTICMS::cst70: return u"70"_s;
    case TCSTICMS::cst80: return u"80"_s;
    case TCSTICMS::cst81: return u"81"_s;
    case TCSTICMS::cst90: return u"90"_s;
    case TCSTICMS::cstPart10: case TCSTICMS::cstPart90: return u"Part"_s;
    case TCSTICMS::cstRep41: return u"ST"_s;
    default: return QString();
    }
}

// Decides whether an optional block has anything to report. Only amounts above zero count, so a
// block whose values are all zero or negative is treated as empty, and so is an empty list.
bool algum(std::initializer_list<Currency> valores)
{
    for (Currency v : valores)
        if (v > Currency())
            return true;
    return false;
}

} // namespace

// ---- ICMS ----

void TNFeW::EscreverICMS(int i)
{
    const TICMS& c = NFe.det[i].Imposto.ICMS;
    // versaoMinima compares with a small tolerance, so a version held as a double still matches
    // 4.00 despite rounding.
    const bool v400 = versaoMinima(4.00);
    const bool v310 = VersaoMaior310;
    const TForcarGeracaoTag forcar = Opcoes.ForcarGerarTagRejeicao938;
    const TTipoAmbiente amb = NFe.ide.tpAmb;
    // Combines the option with the environment of the document. With fgtSomenteProducao, a
    // document in taHomologacao gives false and one in taProducao gives true; fgtSempre ignores
    // the environment.
    const bool forcado = forcar == TForcarGeracaoTag::fgtSempre
        || (forcar == TForcarGeracaoTag::fgtSomenteProducao && amb == TTipoAmbiente::taProducao)
        || (forcar == TForcarGeracaoTag::fgtSomenteHomologacao && amb == TTipoAmbiente::taHomologacao);
    // The same decision as an occurrence count, for the fields whose obligation depends on the
    // option: 1 when forced, 0 otherwise.
    const int occForcado = forcado ? 1 : 0;

    // Shorthands for an amount and a rate. The tag doubles as the description handed to the
    // generator, so only the id, the tag and the occurrence vary between calls.
    auto v = [this](const QString& id, const QString& tag, int occ, Currency valor) {
        d2(id, tag, 1, 15, occ, valor, tag);
    };
    auto p = [this](const QString& id, const QString& tag, int occ, Currency valor) { taxa(id, tag, occ, valor, tag); };
    auto modBC = [&] { texto(u"N13"_s, u"modBC"_s, 1, 1, 1, ModalidadeBCParaTexto(c.modBC), u"Modalidade de determinação da BC do ICMS"_s); };

    // The poverty fund block of the item's own ICMS. One positive value out of the three is enough
    // to send all three to the generator: with vFCP = 2 and the other two at zero, the zeros go
    // along. The caller chooses the occurrence: 1 for CST 10, 20, 51 and 70, 0 for CST 90.
    auto blocoFCP = [&](int occ) {
        if (v400 && algum({c.vBCFCP, c.pFCP, c.vFCP})) {
            v(u"N17a"_s, u"vBCFCP"_s, occ, c.vBCFCP);
            p(u"N17b"_s, u"pFCP"_s, occ, c.pFCP);
            v(u"N17c"_s, u"vFCP"_s, occ, c.vFCP);
        }
    };
    // Same rule as blocoFCP for the fund on the ST side, but with its own test, so it can be
    // written when blocoFCP is not, and the reverse.
    auto blocoFCPST = [&](int occ) {
        if (v400 && algum({c.vBCFCPST, c.pFCPST, c.vFCPST})) {
            v(u"N23a"_s, u"vBCFCPST"_s, occ, c.vBCFCPST);
            p(u"N23b"_s, u"pFCPST"_s, occ, c.pFCPST);
            v(u"N23d"_s, u"vFCPST"_s, occ, c.vFCPST);
        }
    };
    // Writes the ST fields without testing their values, so a caller that wants them omitted must
    // test before calling. The flag affects pMVAST alone: true fixes it at two decimal places, as
    // the CST 90 branch asks, while false lets taxa choose the places by layout version. The
    // margin and the reduction are passed with occurrence 0, the other four fields with 1.
    auto blocoST = [&](bool pMVADuasCasas) {
        texto(u"N18"_s, u"modBCST"_s, 1, 1, 1, ModalidadeBCSTParaTexto(c.modBCST), u"Modalidade de determinação da BC do ICMS ST"_s);
        if (pMVADuasCasas)
            d2(u"N19"_s, u"pMVAST"_s, 1, 5, 0, c.pMVAST, u"pMVAST"_s);
        else
            p(u"N19"_s, u"pMVAST"_s, 0, c.pMVAST);
        p(u"N20"_s, u"pRedBCST"_s, 0, c.pRedBCST);
        v(u"N21"_s, u"vBCST"_s, 1, c.vBCST);
        p(u"N22"_s, u"pICMSST"_s, 1, c.pICMSST);
        v(u"N23"_s, u"vICMSST"_s, 1, c.vICMSST);
    };
    // The reason code goes out only together with a positive exempted amount, so a motDesICMS set
    // in the model without an amount is ignored. The minimum version is a parameter because CST 70
    // takes the block from 3.00 and the other callers from 3.10.
    auto blocoDesoneracao = [&](double versaoMinimaBloco) {
        if (versaoMinima(versaoMinimaBloco) && c.vICMSDeson > Currency()) {
            v(u"N27a"_s, u"vICMSDeson"_s, 1, c.vICMSDeson);
            texto(u"N28"_s, u"motDesICMS"_s, 1, 2, 1, MotivoDesoneracaoParaTexto(c.motDesICMS), u"Motivo da desoneração do ICMS"_s);
        }
    };
    // ST retained earlier in the chain. Forcing opens the block even when everything is zero: at
    // 4.00 with forcado true, vBCSTRet, pST, vICMSSubstituto and vICMSSTRet are all passed with
    // occurrence 1 and value 0. Unforced and all zero, nothing is written. The id of pST is a
    // parameter because CST 60 and CSOSN 500 number that field differently.
    auto blocoRetido = [&](const QString& idPST) {
        if (algum({c.vBCSTRet, c.pST, c.vICMSSubstituto, c.vICMSSTRet}) || forcado) {
            v(u"N26"_s, u"vBCSTRet"_s, 1, c.vBCSTRet);
            if (v400) {
                p(idPST, u"pST"_s, 1, c.pST);
                v(u"N26b"_s, u"vICMSSubstituto"_s, occForcado, c.vICMSSubstituto);
            }
            v(u"N27"_s, u"vICMSSTRet"_s, 1, c.vICMSSTRet);
        }
    };
    // Holds no version test of its own, unlike blocoFCP and blocoFCPST; CST 60 and CSOSN 500 call
    // it inside their own 4.00 test. The id of vFCPSTRet differs between callers, hence the
    // parameter.
    auto blocoFCPSTRet = [&](int occ, const QString& idValor) {
        if (algum({c.vBCFCPSTRet, c.pFCPSTRet, c.vFCPSTRet})) {
            v(u"N27a"_s, u"vBCFCPSTRet"_s, occ, c.vBCFCPSTRet);
            p(u"N27b"_s, u"pFCPSTRet"_s, occ, c.pFCPSTRet);
            v(idValor, u"vFCPSTRet"_s, occ, c.vFCPSTRet);
        }
    };
    // The four effective values stand together: one positive value writes them all with occurrence
    // 1, zeros included.
    auto blocoEfetivo = [&] {
        if (algum({c.pRedBCEfet, c.vBCEfet, c.pICMSEfet, c.vICMSEfet})) {
            p(u"N34"_s, u"pRedBCEfet"_s, 1, c.pRedBCEfet);
            v(u"N35"_s, u"vBCEfet"_s, 1, c.vBCEfet);
            p(u"N36"_s, u"pICMSEfet"_s, 1, c.pICMSEfet);
            v(u"N37"_s, u"vICMSEfet"_s, 1, c.vICMSEfet);
        }
    };
    const bool partilha = c.CST == TCSTICMS::cstPart10 || c.CST == TCSTICMS::cstPart90;
    // For the two Part codes this holds even with UFST empty and pBCOp zero. Both fields then
    // reach the generator as required ones instead of being dropped silently.
    const bool condicaoPartilha = !c.UFST.isEmpty() || !c.pBCOp.isZero() || partilha;
    auto blocoPartilha = [&] {
        if (condicaoPartilha) {
            p(u"N25"_s, u"pBCOp"_s, 1, c.pBCOp);
            texto(u"N24"_s, u"UFST"_s, 2, 2, 1, c.UFST, u"Sigla da UF para qual é devido o ICMS ST"_s);
        }
    };

    // Opened before the code is examined, so each way out of the method, the two early returns
    // included, has to write the matching /ICMS.
    Gerador.GravarGrupo(u"ICMS"_s, u"N01"_s);
    // The issuer's tax regime picks the code table: crtSimplesNacional reads CSOSN and ignores
    // CST, any other regime reads CST and ignores CSOSN.
    const bool simples = NFe.Emit.CRT == TCRT::crtSimplesNacional;
    if (!simples) {
        QString sufixo = sufixoGrupoICMS(c.CST);
        // Must come before the test for an empty suffix, since sufixoGrupoICMS gives nothing for
        // cstRep60 and the item would be reported as invalid.
        if (c.CST == TCSTICMS::cstRep60)
            sufixo = v400 ? u"ST"_s : u"60"_s;
        if (sufixo.isEmpty()) {
            // 45, 91, SN and "no CST" have no group in the NF-e layout: report it, write no sub-group.
            alerta(u"N12"_s, u"CST"_s, u"Tributação do ICMS"_s, kMsgConteudoInvalido);
            // Closes the group already opened above; returning without it would leave the XML
            // unbalanced for everything written afterwards.
            Gerador.GravarGrupo(u"/ICMS"_s);
            return;
        }
        // The tag name is kept for the closing call after the switch. The CST field still carries
        // the item's own code, so cst41 is written as CST 41 inside ICMS40.
        const QString grupo = u"ICMS"_s + sufixo;
        Gerador.GravarGrupo(grupo, u'N' + CSTICMSParaIdGrupo(c.CST));
        texto(u"N11"_s, u"orig"_s, 1, 1, 1, OrigemMercadoriaParaTexto(c.orig), u"Origem da mercadoria"_s);
        texto(u"N12"_s, u"CST"_s, 2, 2, 1, CSTICMSParaTexto(c.CST), u"Tributação do ICMS"_s);
        // The order of calls in each case is the order of the elements in the XML, and the NF-e
        // schema fixes that order. Note that pRedBC goes before vBC for CST 20, 51 and 70 but
        // after it for CST 10 and 90, so the cases cannot be merged by sorting their fields alike.
        switch (c.CST) {
        case TCSTICMS::cst00:
            modBC();
            v(u"N15"_s, u"vBC"_s, 1, c.vBC);
            p(u"N16"_s, u"pICMS"_s, 1, c.pICMS);
            v(u"N17"_s, u"vICMS"_s, 1, c.vICMS);
            // Does not use blocoFCP because this group has no vBCFCP: the fund is computed on the
            // same base as the ICMS. A positive c.vBCFCP alone therefore writes nothing here.
            if (v400 && algum({c.pFCP, c.vFCP})) {
                p(u"N17b"_s, u"pFCP"_s, 1, c.pFCP);
                v(u"N17c"_s, u"vFCP"_s, 1, c.vFCP);
            }
            break;
        case TCSTICMS::cst10:
        case TCSTICMS::cstPart10:
            modBC();
            v(u"N15"_s, u"vBC"_s, 1, c.vBC);
            // The base reduction belongs to the shared operation; when condicaoPartilha is false
            // it is left out even if the model holds a value.
            if (condicaoPartilha)
                d2(u"N14"_s, u"pRedBC"_s, 1, 5, 0, c.pRedBC, u"pRedBC"_s);
            p(u"N16"_s, u"pICMS"_s, 1, c.pICMS);
            v(u"N17"_s, u"vICMS"_s, 1, c.vICMS);
            blocoFCP(1);
            blocoST(false);
            blocoFCPST(1);
            blocoPartilha();
            break;
        case TCSTICMS::cst20:
            modBC();
            p(u"N14"_s, u"pRedBC"_s, 1, c.pRedBC);
            v(u"N15"_s, u"vBC"_s, 1, c.vBC);
            p(u"N16"_s, u"pICMS"_s, 1, c.pICMS);
            v(u"N17"_s, u"vICMS"_s, 1, c.vICMS);
            blocoFCP(1);
            blocoDesoneracao(3.10);
            break;
        case TCSTICMS::cst30:
            blocoST(false);
            blocoFCPST(1);
            blocoDesoneracao(3.10);
            break;
        case TCSTICMS::cst40:
        case TCSTICMS::cst41:
        case TCSTICMS::cst50:
            // The exempted amount changes place with the layout. With the flag off it travels in
            // vICMS, followed by a one-character reason when positive; with it on it has its own
            // field, vICMSDeson, and the reason may take two characters. In both cases a reason
            // without a positive amount is not written.
            if (!v310) {
                v(u"N17"_s, u"vICMS"_s, 0, c.vICMS);
                if (c.vICMS > Currency())
                    texto(u"N28"_s, u"motDesICMS"_s, 1, 1, 0, MotivoDesoneracaoParaTexto(c.motDesICMS), u"Motivo da desoneração do ICMS"_s);
            } else if (c.vICMSDeson > Currency()) {
                v(u"N13a"_s, u"vICMSDeson"_s, 1, c.vICMSDeson);
                texto(u"N13b"_s, u"motDesICMS"_s, 1, 2, 1, MotivoDesoneracaoParaTexto(c.motDesICMS), u"Motivo da desoneração do ICMS"_s);
            }
            break;
        case TCSTICMS::cst51:
            // Only the base mode can be absent in a deferral: dbiNenhum skips the tag. The fields
            // from pRedBC to vICMS are always sent with occurrence 1, so zero values are passed
            // too.
            if (c.modBC != TModalidadeBC::dbiNenhum)
                modBC();
            p(u"N14"_s, u"pRedBC"_s, 1, c.pRedBC);
            v(u"N15"_s, u"vBC"_s, 1, c.vBC);
            p(u"N16"_s, u"pICMS"_s, 1, c.pICMS);
            v(u"N16a"_s, u"vICMSOp"_s, 1, c.vICMSOp);
            p(u"N16b"_s, u"pDif"_s, 1, c.pDif);
            v(u"N16c"_s, u"vICMSDif"_s, 1, c.vICMSDif);
            v(u"N17"_s, u"vICMS"_s, 1, c.vICMS);
            blocoFCP(1);
            break;
        case TCSTICMS::cst60:
            // From 2.00 on the group reports the tax retained before; older layouts take the ST
            // base and value instead. When nothing is positive and the option does not force it,
            // blocoRetido adds nothing and the group may end with just orig and CST.
            if (versaoMinima(2.00)) {
                blocoRetido(u"N26a"_s);
                if (v400) {
                    blocoFCPSTRet(1, u"N27d"_s);
                    blocoEfetivo();
                }
            } else {
                v(u"N21"_s, u"vBCST"_s, 1, c.vBCST);
                v(u"N23"_s, u"vICMSST"_s, 1, c.vICMSST);
            }
            break;
        case TCSTICMS::cst70:
            modBC();
            p(u"N14"_s, u"pRedBC"_s, 1, c.pRedBC);
            v(u"N15"_s, u"vBC"_s, 1, c.vBC);
            p(u"N16"_s, u"pICMS"_s, 1, c.pICMS);
            v(u"N17"_s, u"vICMS"_s, 1, c.vICMS);
            blocoFCP(1);
            blocoST(false);
            blocoFCPST(1);
            blocoDesoneracao(3.00);
            break;
        // These two groups carry only orig and CST, which are already written before the switch.
        case TCSTICMS::cst80:
        case TCSTICMS::cst81:
            break;
        case TCSTICMS::cst90:
        case TCSTICMS::cstPart90:
            // Opens on the base or the value, not on the rate: pICMS = 18 with vBC and vICMS at
            // zero writes nothing. The fund block sits inside the condition, so it is dropped
            // along with the rest.
            if (algum({c.vBC, c.vICMS})) {
                modBC();
                v(u"N15"_s, u"vBC"_s, 1, c.vBC);
                p(u"N14"_s, u"pRedBC"_s, 0, c.pRedBC);
                p(u"N16"_s, u"pICMS"_s, 1, c.pICMS);
                v(u"N17"_s, u"vICMS"_s, 1, c.vICMS);
                blocoFCP(0);
            }
            // The ST part is tested apart from the item's own ICMS, so either can appear alone.
            // The fund on ST follows outside this test and relies on the check within blocoFCPST.
            if (algum({c.vBCST, c.vICMSST}))
                blocoST(true);
            blocoFCPST(0);
            // cstPart90 shares this branch but its group does not receive the exemption fields.
            if (c.CST == TCSTICMS::cst90)
                blocoDesoneracao(3.10);
            blocoPartilha();
            break;
        case TCSTICMS::cstRep41:
        case TCSTICMS::cstRep60:
            // No test on the amounts here: the retained and destination bases and values are sent
            // with occurrence 1 even when zero. Of the fields around them, pST and vICMSSubstituto
            // become required only when the forcing option applies.
            v(u"N26"_s, u"vBCSTRet"_s, 1, c.vBCSTRet);
            if (v400) {
                p(u"N26a"_s, u"pST"_s, occForcado, c.pST);
                v(u"N26b"_s, u"vICMSSubstituto"_s, occForcado, c.vICMSSubstituto);
            }
            v(u"N27"_s, u"vICMSSTRet"_s, 1, c.vICMSSTRet);
            blocoFCPSTRet(0, u"N27c"_s);
            v(u"N31"_s, u"vBCSTDest"_s, 1, c.vBCSTDest);
            v(u"N32"_s, u"vICMSSTDest"_s, 1, c.vICMSSTDest);
            blocoEfetivo();
            break;
        // Codes without a suffix have already returned above. A suffix added to sufixoGrupoICMS
        // without a case here would end in this branch and give a group holding only orig and CST.
        default:
            break;
        }
        Gerador.GravarGrupo(u'/' + grupo);
    } else {
        // Same protocol as the CST side: an empty suffix means the code has no group, which raises
        // an alert, closes ICMS and leaves.
        const QString sufixo = CSOSNParaSufixoGrupo(c.CSOSN);
        if (sufixo.isEmpty()) {
            alerta(u"N12a"_s, u"CSOSN"_s, u"Código de Situação da Operação – Simples Nacional"_s, kMsgConteudoInvalido);
            Gerador.GravarGrupo(u"/ICMS"_s);
            return;
        }
        const QString grupo = u"ICMSSN"_s + sufixo;
        Gerador.GravarGrupo(grupo, u'N' + CSOSNParaIdGrupo(c.CSOSN));
        texto(u"N11"_s, u"orig"_s, 1, 1, 1, OrigemMercadoriaParaTexto(c.orig), u"Origem da mercadoria"_s);
        texto(u"N12a"_s, u"CSOSN"_s, 3, 3, 1, CSOSNParaTexto(c.CSOSN), u"Código de Situação da Operação – Simples Nacional"_s);
        // The credit the buyer may use, written as a pair by codes 101, 201 and 900. It tests
        // nothing itself.
        auto credito = [&] {
            p(u"N29"_s, u"pCredSN"_s, 1, c.pCredSN);
            v(u"N30"_s, u"vCredICMSSN"_s, 1, c.vCredICMSSN);
        };
        switch (c.CSOSN) {
        case TCSOSN::csosn101:
            credito();
            break;
        case TCSOSN::csosn201:
            blocoST(false);
            blocoFCPST(0);
            credito();
            break;
        case TCSOSN::csosn202:
        case TCSOSN::csosn203:
            blocoST(false);
            blocoFCPST(1);
            break;
        case TCSOSN::csosn500:
            blocoRetido(u"N26.1"_s);
            if (v400) {
                blocoFCPSTRet(1, u"N27d"_s);
                blocoEfetivo();
            }
            break;
        case TCSOSN::csosn900:
            // Same opening rule as CST 90, but without the fund block of the item's own ICMS.
            if (algum({c.vBC, c.vICMS})) {
                modBC();
                v(u"N15"_s, u"vBC"_s, 1, c.vBC);
                p(u"N14"_s, u"pRedBC"_s, 0, c.pRedBC);
                p(u"N16"_s, u"pICMS"_s, 1, c.pICMS);
                v(u"N17"_s, u"vICMS"_s, 1, c.vICMS);
            }
            // Unlike CST 90, the margin here follows the precision that taxa picks for the layout.
            if (algum({c.vBCST, c.vICMSST}))
                blocoST(false);
            blocoFCPST(1);
            // The rate alone decides: with pCredSN at zero the pair is left out, whatever
            // vCredICMSSN holds.
            if (c.pCredSN > Currency())
                credito();
            break;
        // Codes that have a suffix but no case above need nothing beyond orig and CSOSN.
        default:
            break;
        }
        Gerador.GravarGrupo(u'/' + grupo);
    }
    Gerador.GravarGrupo(u"/ICMS"_s);
}

// ---- IPI and II ----

void TNFeW::EscreverIPI(int i)
{
    // Only model 55 carries IPI. Leaving this early also keeps the cEnq default below from being
    // stored in the model of an NFC-e.
    if (NFe.ide.modelo != 55)
        return;
    // A non-const reference, because the default for cEnq is stored back in the item.
    TIPI& ipi = NFe.det[i].Imposto.IPI;
    const TCSTIPI cst = ipi.CST;
    // The ranges compare enumerators, so they depend on TCSTIPI declaring the codes of each range
    // in sequence. A new enumerator placed inside a range would count as not taxed.
    const bool naoTributado = (cst >= TCSTIPI::ipi01 && cst <= TCSTIPI::ipi05) || (cst >= TCSTIPI::ipi51 && cst <= TCSTIPI::ipi55);
    // GerarTagIPIparaNaoTributado() is fixed at true, so this exit is not taken at present and
    // IPINT is written.
    if (naoTributado && !Opcoes.GerarTagIPIparaNaoTributado())
        return;
    // An item with code 00, no cEnq and all values zero is taken as having no IPI. The test has to
    // precede the default below: once cEnq became "999" it could not succeed. A non-taxed code
    // such as 53 passes even with no values and still gets its group.
    if (ipi.cEnq.isEmpty() && cst == TCSTIPI::ipi00 && ipi.vBC.isZero() && ipi.qUnid.isZero() && ipi.vUnid.isZero()
        && ipi.pIPI.isZero() && ipi.vIPI.isZero())
        return;
    if (ipi.cEnq.isEmpty())
        ipi.cEnq = u"999"_s;

    Gerador.GravarGrupo(u"IPI"_s, u"O01"_s);
    if (!versaoMinima(4.00))
        texto(u"O02"_s, u"clEnq"_s, 1, 5, 0, ipi.clEnq, u"Classe de enquadramento do IPI para Cigarros e Bebidas"_s);
    texto(u"O03"_s, u"CNPJProd"_s, 14, 14, 0, ipi.CNPJProd, u"CNPJ do produtor da mercadoria"_s);
    texto(u"O04"_s, u"cSelo"_s, 1, 60, 0, ipi.cSelo, u"Código do selo de controle IPI"_s);
    inteiro(u"O05"_s, u"qSelo"_s, 1, 12, 0, ipi.qSelo, u"Quantidade de selo de controle"_s);
    texto(u"O06"_s, u"cEnq"_s, 3, 3, 1, ipi.cEnq, u"Código de Enquadramento Legal do IPI"_s);
    if (naoTributado) {
        Gerador.GravarGrupo(u"IPINT"_s, u"O08"_s);
        texto(u"O09"_s, u"CST"_s, 2, 2, 1, CSTIPIParaTexto(cst), u"Código da situação tributária do IPI"_s);
        Gerador.GravarGrupo(u"/IPINT"_s);
    } else {
        // Chooses between tax per unit and tax by rate; when all four values are zero the rate
        // form is used. If both are filled, say vBC = 100, pIPI = 5, qUnid = 10 and vUnid = 0.50,
        // an alert is raised and the unit form is written, without vBC and pIPI.
        const bool porUnidade = (ipi.qUnid + ipi.vUnid) > Currency();
        if ((ipi.vBC + ipi.pIPI) > Currency() && porUnidade)
            alerta(u"O07"_s, u"IPITrib"_s, u"IPI Tributável"_s,
                   u"As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>"_s);
        Gerador.GravarGrupo(u"IPITrib"_s, u"O07"_s);
        texto(u"O09"_s, u"CST"_s, 2, 2, 1, CSTIPIParaTexto(cst), u"Código da situação tributária do IPI"_s);
        if (porUnidade) {
            decimal(F::fcDecimal4, u"O11"_s, u"qUnid"_s, 1, 16, 1, ipi.qUnid, u"Quantidade total na unidade padrão para tributação"_s);
            decimal(F::fcDecimal4, u"O12"_s, u"vUnid"_s, 1, 15, 1, ipi.vUnid, u"Valor por Unidade Tributável"_s);
        } else {
            d2(u"O10"_s, u"vBC"_s, 1, 15, 1, ipi.vBC, u"Valor da BC do IPI"_s);
            taxa(u"O13"_s, u"pIPI"_s, 1, ipi.pIPI, u"Alíquota do IPI"_s);
        }
        d2(u"O14"_s, u"vIPI"_s, 1, 15, 1, ipi.vIPI, u"Valor do IPI"_s);
        Gerador.GravarGrupo(u"/IPITrib"_s);
    }
    Gerador.GravarGrupo(u"/IPI"_s);
}

void TNFeW::EscreverII(int i)
{
    const TII& ii = NFe.det[i].Imposto.II;
    // A CFOP starting with 3 is an entry from abroad, for which the group is written even when
    // everything is zero: 3102 with no values gives four zero fields, while 5102 with no values
    // gives no group.
    if (!algum({ii.vBC, ii.vDespAdu, ii.vII, ii.vIOF}) && !NFe.det[i].Prod.CFOP.trimmed().startsWith(u'3'))
        return;
    Gerador.GravarGrupo(u"II"_s, u"P01"_s);
    d2(u"P02"_s, u"vBC"_s, 1, 15, 1, ii.vBC, u"Valor BC do Imposto de Importação"_s);
    d2(u"P03"_s, u"vDespAdu"_s, 1, 15, 1, ii.vDespAdu, u"Valor despesas aduaneiras"_s);
    d2(u"P04"_s, u"vII"_s, 1, 15, 1, ii.vII, u"Valor Imposto de Importação"_s);
    d2(u"P04"_s, u"vIOF"_s, 1, 15, 1, ii.vIOF, u"Valor Imposto sobre Operações Financeiras"_s);
    Gerador.GravarGrupo(u"/II"_s);
}

// ---- PIS and COFINS (the same rules, different names) ----

namespace {

// Both tables below fill these members by position. They are all QString, so a swapped pair or a
// member inserted in only one table still compiles and shows up just as wrong tags or ids.
struct NomesContribuicao {
    QString grupo, idGrupo, aliq, idAliq, qtde, idQtde, nt, idNT, outr, idOutr;
    QString idCST, idBC, tagP, idP, idQBC, idVAliq, tagV, idV, alertaOutr, descOutr;
};

// The ids are listed rather than computed because the two taxes are not numbered alike: vPIS is
// Q09, before the quantity fields Q10 and Q11, while vCOFINS is S11, after S09 and S10. The table
// is built once, on first use.
const NomesContribuicao& nomesPIS()
{
    static const NomesContribuicao n{u"PIS"_s, u"Q01"_s, u"PISAliq"_s, u"Q02"_s, u"PISQtde"_s, u"Q03"_s, u"PISNT"_s,
                                     u"Q04"_s, u"PISOutr"_s, u"Q05"_s, u"Q06"_s, u"Q07"_s, u"pPIS"_s, u"Q08"_s,
                                     u"Q10"_s, u"Q11"_s, u"vPIS"_s, u"Q09"_s,
                                     u"As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"_s,
                                     u"Grupo PIS outras operações"_s};
    return n;
}

const NomesContribuicao& nomesCOFINS()
{
    static const NomesContribuicao n{u"COFINS"_s, u"S01"_s, u"COFINSAliq"_s, u"S02"_s, u"COFINSQtde"_s, u"S03"_s,
                                     u"COFINSNT"_s, u"S04"_s, u"COFINSOutr"_s, u"S05"_s, u"S06"_s, u"S07"_s,
                                     u"pCOFINS"_s, u"S08"_s, u"S09"_s, u"S10"_s, u"vCOFINS"_s, u"S11"_s,
                                     u"As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"_s,
                                     u"Grupo PIS outras operações"_s};
    return n;
}

} // namespace

// Writes PIS or COFINS: `codigo` is the CST code text, the values those of the item's group.
static void escreveContribuicao(TNFeW& w, const NomesContribuicao& n, const QString& codigo, Currency vBC,
                                Currency aliquota, Currency valor, Currency qBCProd, Currency vAliqProd, bool modelo55,
                                const std::function<void(const QString&, const QString&, Currency)>& taxa)
{
    // A free function reaches the public generator but not the private helpers of TNFeW, which is
    // why the rate writer arrives as the callback taxa.
    TGerador& g = w.Gerador;
    // Works on the number of the code, so "01" becomes 1. Text that is not a number gives 0, which
    // lies outside the ranges tested below.
    const int cst = codigo.toInt();
    const bool naoTributado = cst >= 4 && cst <= 9;
    const bool outras = cst >= 49;
    const bool vazio = vBC.isZero() && aliquota.isZero() && valor.isZero() && qBCProd.isZero() && vAliqProd.isZero();
    // An NFC-e may omit the tax when all values are zero, except for codes 04 to 09, 49 and 99. So
    // code 01 with zeros writes nothing in model 65 but a PISAliq full of zeros in model 55, and
    // code 07 writes PISNT in both.
    if (!modelo55 && vazio && !(naoTributado || cst == 49 || cst == 99))
        return;
    auto d2 = [&g](const QString& id, const QString& tag, Currency v) {
        g.GravarCampo(TFormatoCampo::fcDecimal2, id, tag, 1, 15, 1, v, tag);
    };
    auto d4 = [&g](const QString& id, const QString& tag, int max, Currency v) {
        g.GravarCampo(TFormatoCampo::fcDecimal4, id, tag, 1, max, 1, v, tag);
    };
    auto cstCampo = [&] { g.GravarCampo(TFormatoCampo::fcTexto, n.idCST, u"CST"_s, 2, 2, 1, codigo, u"Código de Situação Tributária"_s); };

    g.GravarGrupo(n.grupo, n.idGrupo);
    // The code, not the values, picks the form for 01 to 03: a quantity filled in under code 01 is
    // ignored, and so is a base under code 03.
    if (cst == 1 || cst == 2) {
        g.GravarGrupo(n.aliq, n.idAliq);
        cstCampo();
        d2(n.idBC, u"vBC"_s, vBC);
        taxa(n.idP, n.tagP, aliquota);
        d2(n.idV, n.tagV, valor);
        g.GravarGrupo(u'/' + n.aliq);
    } else if (cst == 3) {
        g.GravarGrupo(n.qtde, n.idQtde);
        cstCampo();
        d4(n.idQBC, u"qBCProd"_s, 16, qBCProd);
        d4(n.idVAliq, u"vAliqProd"_s, 15, vAliqProd);
        d2(n.idV, n.tagV, valor);
        g.GravarGrupo(u'/' + n.qtde);
    } else if (naoTributado) {
        g.GravarGrupo(n.nt, n.idNT);
        cstCampo();
        g.GravarGrupo(u'/' + n.nt);
    } else if (outras) {
        // From 49 up the values pick the form. Quantity wins over percentage, and having both
        // raises an alert without stopping the group; with neither, the percentage form goes out
        // with zeros.
        const bool porQuantidade = (qBCProd + vAliqProd) > Currency();
        if ((vBC + aliquota) > Currency() && porQuantidade)
            g.GravarAlerta(n.idOutr, n.outr, n.descOutr, n.alertaOutr);
        g.GravarGrupo(n.outr, n.idOutr);
        cstCampo();
        if (porQuantidade) {
            d4(n.idQBC, u"qBCProd"_s, 16, qBCProd);
            d4(n.idVAliq, u"vAliqProd"_s, 15, vAliqProd);
        } else {
            d2(n.idBC, u"vBC"_s, vBC);
            taxa(n.idP, n.tagP, aliquota);
        }
        d2(n.idV, n.tagV, valor);
        g.GravarGrupo(u'/' + n.outr);
    }
    g.GravarGrupo(u'/' + n.grupo);
}

void TNFeW::EscreverPIS(int i)
{
    const TPIS& pis = NFe.det[i].Imposto.PIS;
    // The five amounts share one type, so the compiler cannot catch a wrong order. Here the tax
    // value comes third, before the quantity pair, whereas EscreverContribuicaoST takes it last.
    escreveContribuicao(*this, nomesPIS(), CSTPISParaTexto(pis.CST), pis.vBC, pis.pPIS, pis.vPIS, pis.qBCProd,
                        pis.vAliqProd, NFe.ide.modelo == 55,
                        [this](const QString& id, const QString& tag, Currency v) { taxa(id, tag, 1, v, tag); });
}

void TNFeW::EscreverCOFINS(int i)
{
    const TCOFINS& cof = NFe.det[i].Imposto.COFINS;
    escreveContribuicao(*this, nomesCOFINS(), CSTCOFINSParaTexto(cof.CST), cof.vBC, cof.pCOFINS, cof.vCOFINS,
                        cof.qBCProd, cof.vAliqProd, NFe.ide.modelo == 55,
                        [this](const QString& id, const QString& tag, Currency v) { taxa(id, tag, 1, v, tag); });
}

// The substitution groups of PIS and COFINS (the same rules, different names): the group's tag,
// the letter of its field ids, the rate and value tags and whose tax the descriptions name.
struct NomesContribuicaoST {
    // doImposto includes the preposition ("do PIS", "da COFINS") because it is joined straight
    // into the descriptions. The struct stays outside the unnamed namespace since the header
    // declares it for a member's signature.
    QString grupo, letra, tagP, tagV, doImposto, descricaoGrupo;
};

void TNFeW::EscreverContribuicaoST(const NomesContribuicaoST& n, Currency vBC, Currency aliquota, Currency qBCProd,
                                   Currency vAliqProd, Currency valor)
{
    if (!algum({vBC, aliquota, qBCProd, vAliqProd, valor}))
        return;
    // Builds ids such as "R02" from the letter and a field number. The zero is fixed, so it suits
    // single digits only: 10 would give "R010".
    const auto id = [&n](int k) { return n.letra + u"0"_s + QString::number(k); };
    const bool percentual = (vBC + aliquota) > Currency();
    const bool quantidade = (qBCProd + vAliqProd) > Currency();
    if (percentual && quantidade)
        alerta(id(1), n.grupo, n.descricaoGrupo,
               u"As TAG <vBC> e <"_s + n.tagP + u"> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"_s);
    // Only one form can stand in the document: with both filled, the quantity form is written.
    Gerador.GravarGrupo(n.grupo, id(1));
    // When only the value is filled, say valor = 3 and the rest zero, the percentage form is used
    // with a zero base and a zero rate.
    if (quantidade) {
        decimal(F::fcDecimal4, id(4), u"qBCProd"_s, 1, 16, 1, qBCProd, u"Quantidade Vendida"_s);
        decimal(F::fcDecimal4, id(5), u"vAliqProd"_s, 1, 15, 1, vAliqProd, u"Alíquota "_s + n.doImposto + u" (em reais)"_s);
    } else {
        d2(id(2), u"vBC"_s, 1, 15, 1, vBC, u"Valor da Base de Cálculo "_s + n.doImposto);
        taxa(id(3), n.tagP, 1, aliquota, u"Alíquota "_s + n.doImposto + u" (em percentual)"_s);
    }
    d2(id(6), n.tagV, 1, 15, 1, valor, u"Valor "_s + n.doImposto);
    Gerador.GravarGrupo(u'/' + n.grupo);
}

void TNFeW::EscreverPISST(int i)
{
    static const NomesContribuicaoST n{u"PISST"_s, u"R"_s, u"pPIS"_s, u"vPIS"_s, u"do PIS"_s, u"Grupo PIS outras operações"_s};
    const TPISST& st = NFe.det[i].Imposto.PISST;
    EscreverContribuicaoST(n, st.vBC, st.pPIS, st.qBCProd, st.vAliqProd, st.vPIS);
}

void TNFeW::EscreverCOFINSST(int i)
{
    static const NomesContribuicaoST n{u"COFINSST"_s, u"T"_s, u"pCOFINS"_s, u"vCOFINS"_s, u"da COFINS"_s,
                                       u"Grupo de COFINS Substituição Tributária"_s};
    const TCOFINSST& st = NFe.det[i].Imposto.COFINSST;
    EscreverContribuicaoST(n, st.vBC, st.pCOFINS, st.qBCProd, st.vAliqProd, st.vCOFINS);
}

// ---- services, returned goods, interstate destination ----

void TNFeW::EscreverISSQN(int i)
{
    const TISSQN& s = NFe.det[i].Imposto.ISSQN;
    // Any one sign of a service opens the group: a positive amount, a municipality code or a
    // service list item. A goods item with none of them gets no ISSQN.
    if (!algum({s.vBC, s.vAliq, s.vISSQN}) && s.cMunFG < 1 && s.cListServ.isEmpty())
        return;
    Gerador.GravarGrupo(u"ISSQN"_s, u"U01"_s);
    d2(u"U02"_s, u"vBC"_s, 1, 15, 1, s.vBC, u"Valor da Base de Cálculo do ISSQN"_s);
    taxa(u"U03"_s, u"vAliq"_s, 1, s.vAliq, u"Alíquota do ISSQN"_s);
    d2(u"U04"_s, u"vISSQN"_s, 1, 15, 1, s.vISSQN, u"Valor do ISSQN"_s);
    municipioComAlerta(u"U05"_s, u"cMunFG"_s, 7, 7, 1, s.cMunFG, u"Código do município de ocorrência do fato gerador do ISSQN"_s);
    // The newer layouts take the list item with its separator, five characters as in "14.01"; the
    // older ones take three or four characters.
    if (VersaoMaior310)
        texto(u"U06"_s, u"cListServ"_s, 5, 5, 1, s.cListServ, u"Item da Lista de Serviços"_s);
    else
        texto(u"U06"_s, u"cListServ"_s, 3, 4, 1, s.cListServ, u"Item da Lista de Serviços"_s);
    // ValidarListaServicos() is fixed at false, so the check is currently skipped.
    if (Opcoes.ValidarListaServicos() && !s.cListServ.isEmpty()) {
        // Drops the third character before converting, so "14.01" becomes "1401" and then 1401.
        // The older form has no separator and is converted as it stands.
        const QString codigo = VersaoMaior310 ? s.cListServ.mid(0, 2) + s.cListServ.mid(3, 2) : s.cListServ;
        if (!ValidarItemListaServicos(codigo.toInt()))
            alerta(u"U06"_s, u"cListServ"_s, u"Item da Lista de Serviços"_s, kMsgConteudoInvalido);
    }
    // True for the 2.xx layouts only: 2.00 passes, 3.00 and 3.10 do not.
    if (versaoMinima(2.00) && !versaoMinima(3.00))
        texto(u"U07"_s, u"cSitTrib"_s, 1, 1, 1, SituacaoISSQNParaTexto(s.cSitTrib), u"Código de Tributação do ISSQN"_s);
    // The deductions, withholdings and place of service go with occurrence 0; indISS and
    // indIncentivo are the two required fields of this part.
    if (VersaoMaior310) {
        d2(u"U07"_s, u"vDeducao"_s, 1, 15, 0, s.vDeducao, u"Valor dedução para redução da Base de Cálculo"_s);
        d2(u"U08"_s, u"vOutro"_s, 1, 15, 0, s.vOutro, u"Valor outras retenções"_s);
        d2(u"U09"_s, u"vDescIncond"_s, 1, 15, 0, s.vDescIncond, u"Valor desconto incondicionado"_s);
        d2(u"U10"_s, u"vDescCond"_s, 1, 15, 0, s.vDescCond, u"Valor desconto condicionado"_s);
        d2(u"U12"_s, u"vISSRet"_s, 1, 15, 0, s.vISSRet, u"Valor retenção ISS"_s);
        texto(u"U13"_s, u"indISS"_s, 1, 1, 1, ExigibilidadeISSParaTexto(s.indISS), u"Indicador da exigibilidade do ISS"_s);
        texto(u"U14"_s, u"cServico"_s, 1, 20, 0, s.cServico, u"Código do serviço prestado dentro do município"_s);
        inteiro(u"U15"_s, u"cMun"_s, 1, 7, 0, s.cMun, u"Código do Município de incidência do imposto"_s);
        inteiro(u"U16"_s, u"cPais"_s, 1, 4, 0, s.cPais, u"Código do País onde o serviço foi prestado"_s);
        texto(u"U17"_s, u"nProcesso"_s, 1, 30, 0, s.nProcesso, u"Número do processo judicial ou administrativo de suspensão da exigibilidade"_s);
        texto(u"U18"_s, u"indIncentivo"_s, 1, 1, 1, IncentivoFiscalParaTexto(s.indIncentivo), u"Indicador de incentivo Fiscal"_s);
    }
    Gerador.GravarGrupo(u"/ISSQN"_s);
}

void TNFeW::EscreverImpostoDevol(int i)
{
    const TDetCollectionItem& item = NFe.det[i];
    // Has no condition of its own: each call writes the group, zeros included, so whether the item
    // has a return must be settled before calling. The inner IPI group holds only the returned tax
    // and is separate from the one EscreverIPI writes.
    Gerador.GravarGrupo(u"impostoDevol"_s, u"U50"_s);
    d2(u"U51"_s, u"pDevol"_s, 1, 5, 1, item.pDevol, u"Percentual da mercadoria devolvida"_s);
    Gerador.GravarGrupo(u"IPI"_s, u"U60"_s);
    d2(u"U61"_s, u"vIPIDevol"_s, 1, 15, 1, item.vIPIDevol, u"Valor do IPI devolvido"_s);
    Gerador.GravarGrupo(u"/IPI"_s);
    Gerador.GravarGrupo(u"/impostoDevol"_s);
}

void TNFeW::EscreverICMSUFDest(int i)
{
    // Also unconditional: the caller decides whether the item is an interstate sale that needs the
    // group, as zero values are written too.
    const TICMSUFDest& u = NFe.det[i].Imposto.ICMSUFDest;
    Gerador.GravarGrupo(u"ICMSUFDest"_s, u"NA01"_s);
    d2(u"NA03"_s, u"vBCUFDest"_s, 1, 15, 1, u.vBCUFDest, u"Valor da BC do ICMS na UF de destino"_s);
    if (versaoMinima(4.00))
        d2(u"NA04"_s, u"vBCFCPUFDest"_s, 1, 15, 1, u.vBCFCPUFDest, u"Valor da BC do FCP na UF de destino"_s);
    taxa(u"NA05"_s, u"pFCPUFDest"_s, 1, u.pFCPUFDest, u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP) na UF de destino"_s);
    taxa(u"NA07"_s, u"pICMSUFDest"_s, 1, u.pICMSUFDest, u"Alíquota interna da UF de destino"_s);
    // Kept at two decimal places in every layout, while the neighbouring rates go through taxa and
    // gain places from 3.10 on.
    d2(u"NA09"_s, u"pICMSInter"_s, 1, 5, 1, u.pICMSInter, u"Alíquota interestadual das UF envolvidas"_s);
    taxa(u"NA11"_s, u"pICMSInterPart"_s, 1, u.pICMSInterPart, u"Percentual provisório de partilha do ICMS Interestadual"_s);
    d2(u"NA13"_s, u"vFCPUFDest"_s, 1, 15, 1, u.vFCPUFDest, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) da UF de destino"_s);
    d2(u"NA15"_s, u"vICMSUFDest"_s, 1, 15, 1, u.vICMSUFDest, u"Valor do ICMS Interestadual para a UF de destino"_s);
    d2(u"NA17"_s, u"vICMSUFRemet"_s, 1, 15, 1, u.vICMSUFRemet, u"Valor do ICMS Interestadual para a UF do remetente"_s);
    Gerador.GravarGrupo(u"/ICMSUFDest"_s);
}

} // namespace nfe
