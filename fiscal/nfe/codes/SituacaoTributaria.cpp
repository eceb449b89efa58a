/*
 * Converts the tax enums of an item to the texts used in the document and back, driven by constant
 * tables that pair each text with its enum value. Most enums use one table for both directions
 * through NFE_PAR_CONVERSORES. The ICMS CST and CSOSN have separate writing and reading tables
 * because the texts differ by direction. Further lookups give the group identifiers and tag
 * suffixes of the ICMS groups, where several codes share one group. There is no mutable state, so
 * calls may come in any order.
 */
#include "fiscal/nfe/codes/SituacaoTributaria.h"

#include "fiscal/nfe/codes/ConversaoPar.h"

namespace nfe {

namespace {

using OM = TOrigemMercadoria;
// The codes run from 0 to 8 without gaps, and there is no entry for an empty text.
constexpr EntradaCodigo<OM> kOrigem[] = {
    {u"0", OM::oeNacional}, {u"1", OM::oeEstrangeiraImportacaoDireta}, {u"2", OM::oeEstrangeiraAdquiridaBrasil},
    {u"3", OM::oeNacionalConteudoImportacaoSuperior40}, {u"4", OM::oeNacionalProcessosBasicos},
    {u"5", OM::oeNacionalConteudoImportacaoInferiorIgual40}, {u"6", OM::oeEstrangeiraImportacaoDiretaSemSimilar},
    {u"7", OM::oeEstrangeiraAdquiridaBrasilSemSimilar}, {u"8", OM::oeNacionalConteudoImportacaoSuperior70}};

using C = TCSTICMS;
// Same entry order for both directions: no CST first, then 00..90, then 91, SN, partitions, pass-ons.
constexpr EntradaCodigo<C> kCSTICMSEscrita[] = {
    {u"", C::cstVazio}, {u"00", C::cst00}, {u"10", C::cst10}, {u"20", C::cst20}, {u"30", C::cst30}, {u"40", C::cst40},
    {u"41", C::cst41}, {u"45", C::cst45}, {u"50", C::cst50}, {u"51", C::cst51}, {u"60", C::cst60}, {u"70", C::cst70},
    {u"80", C::cst80}, {u"81", C::cst81}, {u"90", C::cst90}, {u"90", C::cstICMSOutraUF}, {u"SN", C::cstICMSSN},
    {u"10", C::cstPart10}, {u"90", C::cstPart90}, {u"41", C::cstRep41}, {u"60", C::cstRep60}};
// The texts here are all distinct, so each leads to one value, while the writing table repeats
// "10", "41", "60" and "90". A round trip can therefore change the value: cstPart10 is written as
// "10", which reads back as cst10.
constexpr EntradaCodigo<C> kCSTICMSLeitura[] = {
    {u"", C::cstVazio}, {u"00", C::cst00}, {u"10", C::cst10}, {u"20", C::cst20}, {u"30", C::cst30}, {u"40", C::cst40},
    {u"41", C::cst41}, {u"45", C::cst45}, {u"50", C::cst50}, {u"51", C::cst51}, {u"60", C::cst60}, {u"70", C::cst70},
    {u"80", C::cst80}, {u"81", C::cst81}, {u"90", C::cst90}, {u"91", C::cstICMSOutraUF}, {u"SN", C::cstICMSSN},
    {u"10part", C::cstPart10}, {u"90part", C::cstPart90}, {u"41rep", C::cstRep41}, {u"60rep", C::cstRep60}};

using S = TCSOSN;
// The value for no code is written as "0", whereas the reading table pairs it with the empty text;
// the other entries are the same in both.
constexpr EntradaCodigo<S> kCSOSNEscrita[] = {
    {u"0", S::csosnVazio}, {u"101", S::csosn101}, {u"102", S::csosn102}, {u"103", S::csosn103}, {u"201", S::csosn201},
    {u"202", S::csosn202}, {u"203", S::csosn203}, {u"300", S::csosn300}, {u"400", S::csosn400}, {u"500", S::csosn500},
    {u"900", S::csosn900}};
constexpr EntradaCodigo<S> kCSOSNLeitura[] = {
    {u"", S::csosnVazio}, {u"101", S::csosn101}, {u"102", S::csosn102}, {u"103", S::csosn103}, {u"201", S::csosn201},
    {u"202", S::csosn202}, {u"203", S::csosn203}, {u"300", S::csosn300}, {u"400", S::csosn400}, {u"500", S::csosn500},
    {u"900", S::csosn900}};

using MB = TModalidadeBC;
// Here the empty text is a code of its own, standing for dbiNenhum.
constexpr EntradaCodigo<MB> kModalidadeBC[] = {
    {u"0", MB::dbiMargemValorAgregado}, {u"1", MB::dbiPauta}, {u"2", MB::dbiPrecoTabelado},
    {u"3", MB::dbiValorOperacao}, {u"", MB::dbiNenhum}};

using MS = TModalidadeBCST;
// The digits do not carry over from kModalidadeBC: added-value margin is "0" there but "4" here,
// and price list is "2" there but "0" here. This table has no empty entry.
constexpr EntradaCodigo<MS> kModalidadeBCST[] = {
    {u"0", MS::dbisPrecoTabelado}, {u"1", MS::dbisListaNegativa}, {u"2", MS::dbisListaPositiva},
    {u"3", MS::dbisListaNeutra}, {u"4", MS::dbisMargemValorAgregado}, {u"5", MS::dbisPauta},
    {u"6", MS::dbisValordaOperacao}};

using MD = TMotivoDesoneracao;
// Codes below 10 have no leading zero, and the numbering jumps from 12 to 16 and then to 90, so a
// code cannot be derived from a position in the table.
constexpr EntradaCodigo<MD> kMotivoDesoneracao[] = {
    {u"1", MD::mdiTaxi}, {u"2", MD::mdiDeficienteFisico}, {u"3", MD::mdiProdutorAgropecuario},
    {u"4", MD::mdiFrotistaLocadora}, {u"5", MD::mdiDiplomaticoConsular}, {u"6", MD::mdiAmazoniaLivreComercio},
    {u"7", MD::mdiSuframa}, {u"8", MD::mdiVendaOrgaosPublicos}, {u"9", MD::mdiOutros},
    {u"10", MD::mdiDeficienteCondutor}, {u"11", MD::mdiDeficienteNaoCondutor}, {u"12", MD::mdiOrgaoFomento},
    {u"16", MD::mdiOlimpiadaRio2016}, {u"90", MD::mdiSolicitadoFisco}};

using I = TCSTIPI;
// The codes of both directions of the tax share this table, and they are not in numeric order: 00,
// 49, 50 and 99 precede 01 to 05 and 51 to 55.
constexpr EntradaCodigo<I> kCSTIPI[] = {
    {u"00", I::ipi00}, {u"49", I::ipi49}, {u"50", I::ipi50}, {u"99", I::ipi99}, {u"01", I::ipi01}, {u"02", I::ipi02},
    {u"03", I::ipi03}, {u"04", I::ipi04}, {u"05", I::ipi05}, {u"51", I::ipi51}, {u"52", I::ipi52}, {u"53", I::ipi53},
    {u"54", I::ipi54}, {u"55", I::ipi55}};

// The position of a text is the numeric value of its enum constant, for PIS and COFINS alike.
// Inserting or moving a text without the same change in both enums would shift every later pair.
constexpr const char16_t* kCodigosPISCOFINS[] = {
    u"01", u"02", u"03", u"04", u"05", u"06", u"07", u"08", u"09", u"49", u"50", u"51", u"52", u"53", u"54", u"55", u"56",
    u"60", u"61", u"62", u"63", u"64", u"65", u"66", u"67", u"70", u"71", u"72", u"73", u"74", u"75", u"98", u"99"};

// Builds the pairs for either enum from the one list of texts, so the two tables cannot drift
// apart.
template <typename E>
struct TabelaPISCOFINS {
    EntradaCodigo<E> t[33];
    constexpr TabelaPISCOFINS() : t{}
    {
        // The cast takes the enum value from the index: i = 9 pairs "49" with the tenth constant.
        // The constructor runs at compile time, so a list shorter than 33 would fail to compile,
        // but texts added beyond 33 would be ignored until this bound and the array size grow.
        for (int i = 0; i < 33; ++i)
            t[i] = {kCodigosPISCOFINS[i], E(i)};
    }
};
constexpr TabelaPISCOFINS<TCSTPIS> kCSTPIS;
constexpr TabelaPISCOFINS<TCSTCOFINS> kCSTCOFINS;

using SI = TSituacaoISSQN;
// The empty text belongs to the value for no situation; the others are single capital letters.
constexpr EntradaCodigo<SI> kSituacaoISSQN[] = {
    {u"", SI::ISSQNcSitTribVazio}, {u"N", SI::ISSQNcSitTribNORMAL}, {u"R", SI::ISSQNcSitTribRETIDA},
    {u"S", SI::ISSQNcSitTribSUBSTITUTA}, {u"I", SI::ISSQNcSitTribISENTA}};

using EX = TExigibilidadeISS;
constexpr EntradaCodigo<EX> kExigibilidadeISS[] = {
    {u"1", EX::exiExigivel}, {u"2", EX::exiNaoIncidencia}, {u"3", EX::exiIsencao}, {u"4", EX::exiExportacao},
    {u"5", EX::exiImunidade}, {u"6", EX::exiSuspensaDecisaoJudicial}, {u"7", EX::exiSuspensaProcessoAdministrativo}};

// No is "2", not "0", so the text cannot be treated as a boolean flag.
constexpr EntradaCodigo<TIncentivoFiscal> kIncentivoFiscal[] = {{u"1", TIncentivoFiscal::iiSim}, {u"2", TIncentivoFiscal::iiNao}};

using RE = TRegimeEspecial;
// Unlike the two tables above, this one has a "0" entry, for no special regime.
constexpr EntradaCodigo<RE> kRegimeEspecial[] = {
    {u"0", RE::retNenhum}, {u"1", RE::retMicroempresaMunicipal}, {u"2", RE::retEstimativa},
    {u"3", RE::retSociedadeProfissionais}, {u"4", RE::retCooperativa}, {u"5", RE::retMicroempresarioIndividual},
    {u"6", RE::retMicroempresarioEmpresaPP}};

// "0" keeps the item's value out of the invoice total and "1" adds it.
constexpr EntradaCodigo<TIndicadorTotal> kIndicadorTotal[] = {
    {u"0", TIndicadorTotal::itNaoSomaTotalNFe}, {u"1", TIndicadorTotal::itSomaTotalNFe}};

// Works only from value to text, since CSTs that share a group repeat its identifier: 40, 41 and
// 50 all give "06". cstVazio, cst45, cstICMSOutraUF and cstICMSSN have no entry.
constexpr EntradaCodigo<C> kIdGrupoICMS[] = {
    {u"02", C::cst00}, {u"03", C::cst10}, {u"04", C::cst20}, {u"05", C::cst30}, {u"06", C::cst40}, {u"06", C::cst41},
    {u"06", C::cst50}, {u"07", C::cst51}, {u"08", C::cst60}, {u"09", C::cst70}, {u"10", C::cst80}, {u"11", C::cst81},
    {u"12", C::cst90}, {u"10a", C::cstPart10}, {u"10a", C::cstPart90}, {u"10b", C::cstRep41}, {u"10b", C::cstRep60}};

} // namespace

// These enums need a single table each. The PIS and COFINS lines pass the member t because the
// pairs sit in an array inside the struct.
NFE_PAR_CONVERSORES(OrigemMercadoria, TOrigemMercadoria, kOrigem)
NFE_PAR_CONVERSORES(ModalidadeBC, TModalidadeBC, kModalidadeBC)
NFE_PAR_CONVERSORES(ModalidadeBCST, TModalidadeBCST, kModalidadeBCST)
NFE_PAR_CONVERSORES(MotivoDesoneracao, TMotivoDesoneracao, kMotivoDesoneracao)
NFE_PAR_CONVERSORES(CSTIPI, TCSTIPI, kCSTIPI)
NFE_PAR_CONVERSORES(CSTPIS, TCSTPIS, kCSTPIS.t)
NFE_PAR_CONVERSORES(CSTCOFINS, TCSTCOFINS, kCSTCOFINS.t)
NFE_PAR_CONVERSORES(SituacaoISSQN, TSituacaoISSQN, kSituacaoISSQN)
NFE_PAR_CONVERSORES(ExigibilidadeISS, TExigibilidadeISS, kExigibilidadeISS)
NFE_PAR_CONVERSORES(IncentivoFiscal, TIncentivoFiscal, kIncentivoFiscal)
NFE_PAR_CONVERSORES(RegimeEspecial, TRegimeEspecial, kRegimeEspecial)
NFE_PAR_CONVERSORES(IndicadorTotal, TIndicadorTotal, kIndicadorTotal)

QString CSTICMSParaTexto(TCSTICMS v) { return EnumeradoParaTexto(v, kCSTICMSEscrita); }
// Success is reported through ok, so callers should check it before using the returned value.
TCSTICMS TextoParaCSTICMS(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kCSTICMSLeitura); }
QString CSOSNParaTexto(TCSOSN v) { return EnumeradoParaTexto(v, kCSOSNEscrita); }
TCSOSN TextoParaCSOSN(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kCSOSNLeitura); }

QString CSTICMSParaIdGrupo(TCSTICMS v) { return EnumeradoParaTexto(v, kIdGrupoICMS); }

// Codes with the same fields share a sub-group named after the lowest of them, so 103, 300 and 400
// all give "102".
QString CSOSNParaSufixoGrupo(TCSOSN v)
{
    switch (v) {
    case S::csosn101: return QStringLiteral("101");
    case S::csosn102: case S::csosn103: case S::csosn300: case S::csosn400: return QStringLiteral("102");
    case S::csosn201: return QStringLiteral("201");
    case S::csosn202: case S::csosn203: return QStringLiteral("202");
    case S::csosn500: return QStringLiteral("500");
    case S::csosn900: return QStringLiteral("900");
    default: return QString();
    }
}

// The cases are grouped exactly as in CSOSNParaSufixoGrupo; a code moved in one switch must move
// in the other, or alerts would point to a different group than the tag.
QString CSOSNParaIdGrupo(TCSOSN v)
{
    switch (v) {
    case S::csosn101: return QStringLiteral("10c");
    case S::csosn102: case S::csosn103: case S::csosn300: case S::csosn400: return QStringLiteral("10d");
    case S::csosn201: return QStringLiteral("10e");
    case S::csosn202: case S::csosn203: return QStringLiteral("10f");
    case S::csosn500: return QStringLiteral("10g");
    case S::csosn900: return QStringLiteral("10h");
    default: return QString();
    }
}

} // namespace nfe
