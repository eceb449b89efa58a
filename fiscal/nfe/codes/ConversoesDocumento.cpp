#include "fiscal/nfe/codes/ConversoesDocumento.h"

#include "fiscal/nfe/codes/ConversaoPar.h"

namespace nfe {

namespace {

using TA = TTipoAmbiente;
constexpr EntradaCodigo<TA> kTipoAmbiente[] = {{"1", TA::taProducao}, {"2", TA::taHomologacao}};

using TE = TTipoEmissao;
constexpr EntradaCodigo<TE> kTipoEmissao[] = {
    {"1", TE::teNormal}, {"2", TE::teContingencia}, {"3", TE::teSCAN}, {"4", TE::teDPEC}, {"5", TE::teFSDA},
    {"6", TE::teSVCAN}, {"7", TE::teSVCRS}, {"8", TE::teSVCSP}, {"9", TE::teOffLine}};

using TI = TTipoImpressao;
constexpr EntradaCodigo<TI> kTipoImpressao[] = {
    {"0", TI::tiSemGeracao}, {"1", TI::tiRetrato}, {"2", TI::tiPaisagem}, {"3", TI::tiSimplificado},
    {"4", TI::tiNFCe}, {"5", TI::tiMsgEletronica}};

using IP = TIndicadorPagamento;
constexpr EntradaCodigo<IP> kIndicadorPagamento[] = {
    {"0", IP::ipVista}, {"1", IP::ipPrazo}, {"2", IP::ipOutras}, {"", IP::ipNenhum}};

using PE = TProcessoEmissao;
constexpr EntradaCodigo<PE> kProcessoEmissao[] = {
    {"0", PE::peAplicativoContribuinte}, {"1", PE::peAvulsaFisco}, {"2", PE::peAvulsaContribuinte},
    {"3", PE::peContribuinteAplicativoFisco}};

constexpr EntradaCodigo<TTipoNF> kTipoNF[] = {{"0", TTipoNF::tnEntrada}, {"1", TTipoNF::tnSaida}};

using DO = TDestinoOperacao;
constexpr EntradaCodigo<DO> kDestinoOperacao[] = {{"1", DO::doInterna}, {"2", DO::doInterestadual}, {"3", DO::doExterior}};

using CF = TConsumidorFinal;
constexpr EntradaCodigo<CF> kConsumidorFinal[] = {{"0", CF::cfNao}, {"1", CF::cfConsumidorFinal}};

using PC = TPresencaComprador;
constexpr EntradaCodigo<PC> kPresencaComprador[] = {
    {"0", PC::pcNao}, {"1", PC::pcPresencial}, {"2", PC::pcInternet}, {"3", PC::pcTeleatendimento},
    {"4", PC::pcEntregaDomicilio}, {"5", PC::pcPresencialForaEstabelecimento}, {"9", PC::pcOutros}};

using IE = TIndicadorIEDest;
constexpr EntradaCodigo<IE> kIndicadorIEDest[] = {{"1", IE::inContribuinte}, {"2", IE::inIsento}, {"9", IE::inNaoContribuinte}};

// The empty text reads as the normal regime; the normal regime is written "3".
constexpr EntradaCodigo<TCRT> kCRT[] = {
    {"", TCRT::crtRegimeNormal}, {"1", TCRT::crtSimplesNacional}, {"2", TCRT::crtSimplesExcessoReceita},
    {"3", TCRT::crtRegimeNormal}};

using ME = TModeloECF;
constexpr EntradaCodigo<ME> kModeloECF[] = {{"", ME::meNenhum}, {"2B", ME::meECR}, {"2C", ME::mePDV}, {"2D", ME::meECF}};

using PR = TIndicadorProcesso;
constexpr EntradaCodigo<PR> kIndicadorProcesso[] = {
    {"0", PR::ipSEFAZ}, {"1", PR::ipJusticaFederal}, {"2", PR::ipJusticaEstadual}, {"3", PR::ipSecexRFB},
    {"9", PR::ipOutros}};
constexpr EntradaCodigo<PR> kOrigemProcesso[] = {
    {"SEFAZ", PR::ipSEFAZ}, {"JUSTIÇA FEDERAL", PR::ipJusticaFederal}, {"JUSTIÇA ESTADUAL", PR::ipJusticaEstadual},
    {"SECEX / RFB", PR::ipSecexRFB}, {"OUTROS", PR::ipOutros}};

using VT = TViaTransporte;
constexpr EntradaCodigo<VT> kViaTransporte[] = {
    {"1", VT::vtMaritima}, {"2", VT::vtFluvial}, {"3", VT::vtLacustre}, {"4", VT::vtAerea}, {"5", VT::vtPostal},
    {"6", VT::vtFerroviaria}, {"7", VT::vtRodoviaria}, {"8", VT::vtConduto}, {"9", VT::vtMeiosProprios},
    {"10", VT::vtEntradaSaidaFicta}, {"11", VT::vtCourier}, {"12", VT::vtEmMaos}};

using FI = TFormaImportacao;
constexpr EntradaCodigo<FI> kFormaImportacao[] = {{"1", FI::fiContaPropria}, {"2", FI::fiContaOrdem}, {"3", FI::fiEncomenda}};

} // namespace

NFE_PAR_CONVERSORES(TipoAmbiente, TTipoAmbiente, kTipoAmbiente)
NFE_PAR_CONVERSORES(TipoEmissao, TTipoEmissao, kTipoEmissao)
NFE_PAR_CONVERSORES(TipoImpressao, TTipoImpressao, kTipoImpressao)
NFE_PAR_CONVERSORES(IndicadorPagamento, TIndicadorPagamento, kIndicadorPagamento)
NFE_PAR_CONVERSORES(ProcessoEmissao, TProcessoEmissao, kProcessoEmissao)
NFE_PAR_CONVERSORES(TipoNF, TTipoNF, kTipoNF)
NFE_PAR_CONVERSORES(DestinoOperacao, TDestinoOperacao, kDestinoOperacao)
NFE_PAR_CONVERSORES(ConsumidorFinal, TConsumidorFinal, kConsumidorFinal)
NFE_PAR_CONVERSORES(PresencaComprador, TPresencaComprador, kPresencaComprador)
NFE_PAR_CONVERSORES(IndicadorIEDest, TIndicadorIEDest, kIndicadorIEDest)
NFE_PAR_CONVERSORES(CRT, TCRT, kCRT)
NFE_PAR_CONVERSORES(ModeloECF, TModeloECF, kModeloECF)
NFE_PAR_CONVERSORES(IndicadorProcesso, TIndicadorProcesso, kIndicadorProcesso)
NFE_PAR_CONVERSORES(ViaTransporte, TViaTransporte, kViaTransporte)
NFE_PAR_CONVERSORES(FormaImportacao, TFormaImportacao, kFormaImportacao)

QString OrigemProcessoParaTexto(TIndicadorProcesso v) { return EnumeradoParaTexto(v, kOrigemProcesso); }

} // namespace nfe
