#include "fiscal/nfe/codes/SituacaoTributaria.h"

#include "fiscal/nfe/codes/ConversaoPar.h"

namespace nfe {

namespace {

using OM = TOrigemMercadoria;
constexpr EntradaCodigo<OM> kOrigem[] = {
    {"0", OM::oeNacional}, {"1", OM::oeEstrangeiraImportacaoDireta}, {"2", OM::oeEstrangeiraAdquiridaBrasil},
    {"3", OM::oeNacionalConteudoImportacaoSuperior40}, {"4", OM::oeNacionalProcessosBasicos},
    {"5", OM::oeNacionalConteudoImportacaoInferiorIgual40}, {"6", OM::oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", OM::oeEstrangeiraAdquiridaBrasilSemSimilar}, {"8", OM::oeNacionalConteudoImportacaoSuperior70}};

using C = TCSTICMS;
// Same entry order for both directions: no CST first, then 00..90, then 91, SN, partitions, pass-ons.
constexpr EntradaCodigo<C> kCSTICMSEscrita[] = {
    {"", C::cstVazio}, {"00", C::cst00}, {"10", C::cst10}, {"20", C::cst20}, {"30", C::cst30}, {"40", C::cst40},
    {"41", C::cst41}, {"45", C::cst45}, {"50", C::cst50}, {"51", C::cst51}, {"60", C::cst60}, {"70", C::cst70},
    {"80", C::cst80}, {"81", C::cst81}, {"90", C::cst90}, {"90", C::cstICMSOutraUF}, {"SN", C::cstICMSSN},
    {"10", C::cstPart10}, {"90", C::cstPart90}, {"41", C::cstRep41}, {"60", C::cstRep60}};
constexpr EntradaCodigo<C> kCSTICMSLeitura[] = {
    {"", C::cstVazio}, {"00", C::cst00}, {"10", C::cst10}, {"20", C::cst20}, {"30", C::cst30}, {"40", C::cst40},
    {"41", C::cst41}, {"45", C::cst45}, {"50", C::cst50}, {"51", C::cst51}, {"60", C::cst60}, {"70", C::cst70},
    {"80", C::cst80}, {"81", C::cst81}, {"90", C::cst90}, {"91", C::cstICMSOutraUF}, {"SN", C::cstICMSSN},
    {"10part", C::cstPart10}, {"90part", C::cstPart90}, {"41rep", C::cstRep41}, {"60rep", C::cstRep60}};

using S = TCSOSN;
constexpr EntradaCodigo<S> kCSOSNEscrita[] = {
    {"0", S::csosnVazio}, {"101", S::csosn101}, {"102", S::csosn102}, {"103", S::csosn103}, {"201", S::csosn201},
    {"202", S::csosn202}, {"203", S::csosn203}, {"300", S::csosn300}, {"400", S::csosn400}, {"500", S::csosn500},
    {"900", S::csosn900}};
constexpr EntradaCodigo<S> kCSOSNLeitura[] = {
    {"", S::csosnVazio}, {"101", S::csosn101}, {"102", S::csosn102}, {"103", S::csosn103}, {"201", S::csosn201},
    {"202", S::csosn202}, {"203", S::csosn203}, {"300", S::csosn300}, {"400", S::csosn400}, {"500", S::csosn500},
    {"900", S::csosn900}};

using MB = TModalidadeBC;
constexpr EntradaCodigo<MB> kModalidadeBC[] = {
    {"0", MB::dbiMargemValorAgregado}, {"1", MB::dbiPauta}, {"2", MB::dbiPrecoTabelado},
    {"3", MB::dbiValorOperacao}, {"", MB::dbiNenhum}};

using MS = TModalidadeBCST;
constexpr EntradaCodigo<MS> kModalidadeBCST[] = {
    {"0", MS::dbisPrecoTabelado}, {"1", MS::dbisListaNegativa}, {"2", MS::dbisListaPositiva},
    {"3", MS::dbisListaNeutra}, {"4", MS::dbisMargemValorAgregado}, {"5", MS::dbisPauta},
    {"6", MS::dbisValordaOperacao}};

using MD = TMotivoDesoneracao;
constexpr EntradaCodigo<MD> kMotivoDesoneracao[] = {
    {"1", MD::mdiTaxi}, {"2", MD::mdiDeficienteFisico}, {"3", MD::mdiProdutorAgropecuario},
    {"4", MD::mdiFrotistaLocadora}, {"5", MD::mdiDiplomaticoConsular}, {"6", MD::mdiAmazoniaLivreComercio},
    {"7", MD::mdiSuframa}, {"8", MD::mdiVendaOrgaosPublicos}, {"9", MD::mdiOutros},
    {"10", MD::mdiDeficienteCondutor}, {"11", MD::mdiDeficienteNaoCondutor}, {"12", MD::mdiOrgaoFomento},
    {"16", MD::mdiOlimpiadaRio2016}, {"90", MD::mdiSolicitadoFisco}};

using I = TCSTIPI;
constexpr EntradaCodigo<I> kCSTIPI[] = {
    {"00", I::ipi00}, {"49", I::ipi49}, {"50", I::ipi50}, {"99", I::ipi99}, {"01", I::ipi01}, {"02", I::ipi02},
    {"03", I::ipi03}, {"04", I::ipi04}, {"05", I::ipi05}, {"51", I::ipi51}, {"52", I::ipi52}, {"53", I::ipi53},
    {"54", I::ipi54}, {"55", I::ipi55}};

constexpr const char* kCodigosPISCOFINS[] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
    "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

template <typename E>
struct TabelaPISCOFINS {
    EntradaCodigo<E> t[33];
    constexpr TabelaPISCOFINS() : t{}
    {
        for (int i = 0; i < 33; ++i)
            t[i] = {kCodigosPISCOFINS[i], E(i)};
    }
};
constexpr TabelaPISCOFINS<TCSTPIS> kCSTPIS;
constexpr TabelaPISCOFINS<TCSTCOFINS> kCSTCOFINS;

using SI = TSituacaoISSQN;
constexpr EntradaCodigo<SI> kSituacaoISSQN[] = {
    {"", SI::ISSQNcSitTribVazio}, {"N", SI::ISSQNcSitTribNORMAL}, {"R", SI::ISSQNcSitTribRETIDA},
    {"S", SI::ISSQNcSitTribSUBSTITUTA}, {"I", SI::ISSQNcSitTribISENTA}};

using EX = TExigibilidadeISS;
constexpr EntradaCodigo<EX> kExigibilidadeISS[] = {
    {"1", EX::exiExigivel}, {"2", EX::exiNaoIncidencia}, {"3", EX::exiIsencao}, {"4", EX::exiExportacao},
    {"5", EX::exiImunidade}, {"6", EX::exiSuspensaDecisaoJudicial}, {"7", EX::exiSuspensaProcessoAdministrativo}};

constexpr EntradaCodigo<TIncentivoFiscal> kIncentivoFiscal[] = {{"1", TIncentivoFiscal::iiSim}, {"2", TIncentivoFiscal::iiNao}};

using RE = TRegimeEspecial;
constexpr EntradaCodigo<RE> kRegimeEspecial[] = {
    {"0", RE::retNenhum}, {"1", RE::retMicroempresaMunicipal}, {"2", RE::retEstimativa},
    {"3", RE::retSociedadeProfissionais}, {"4", RE::retCooperativa}, {"5", RE::retMicroempresarioIndividual},
    {"6", RE::retMicroempresarioEmpresaPP}};

constexpr EntradaCodigo<TIndicadorTotal> kIndicadorTotal[] = {
    {"0", TIndicadorTotal::itNaoSomaTotalNFe}, {"1", TIndicadorTotal::itSomaTotalNFe}};

constexpr EntradaCodigo<C> kIdGrupoICMS[] = {
    {"02", C::cst00}, {"03", C::cst10}, {"04", C::cst20}, {"05", C::cst30}, {"06", C::cst40}, {"06", C::cst41},
    {"06", C::cst50}, {"07", C::cst51}, {"08", C::cst60}, {"09", C::cst70}, {"10", C::cst80}, {"11", C::cst81},
    {"12", C::cst90}, {"10a", C::cstPart10}, {"10a", C::cstPart90}, {"10b", C::cstRep41}, {"10b", C::cstRep60}};

} // namespace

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
TCSTICMS TextoParaCSTICMS(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kCSTICMSLeitura); }
QString CSOSNParaTexto(TCSOSN v) { return EnumeradoParaTexto(v, kCSOSNEscrita); }
TCSOSN TextoParaCSOSN(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kCSOSNLeitura); }

QString CSTICMSParaIdGrupo(TCSTICMS v) { return EnumeradoParaTexto(v, kIdGrupoICMS); }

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
