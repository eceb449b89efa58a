/*
 * Translates the coded fields of a fiscal document to enumeration values and back, with one
 * constant table for each field and a pair of functions generated over it. Table order carries
 * meaning: the first row is the value returned, with ok false, for an unlisted text, and the last
 * row holding a value is the one written. In kCRT the "3" must therefore stay after the other
 * crtRegimeNormal row.
 */
#include "fiscal/nfe/codes/ConversoesDocumento.h"

#include "fiscal/nfe/codes/ConversaoPar.h"

namespace nfe {

namespace {

using TA = TTipoAmbiente;
// An unlisted text reads as taProducao with ok false, so a caller that skips the check would treat
// bad input as the production environment.
constexpr EntradaCodigo<TA> kTipoAmbiente[] = {{u"1", TA::taProducao}, {u"2", TA::taHomologacao}};

using TE = TTipoEmissao;
// The codes start at "1"; "0" is not among them and reads as teNormal with ok false.
constexpr EntradaCodigo<TE> kTipoEmissao[] = {
    {u"1", TE::teNormal}, {u"2", TE::teContingencia}, {u"3", TE::teSCAN}, {u"4", TE::teDPEC}, {u"5", TE::teFSDA},
    {u"6", TE::teSVCAN}, {u"7", TE::teSVCRS}, {u"8", TE::teSVCSP}, {u"9", TE::teOffLine}};

using TI = TTipoImpressao;
constexpr EntradaCodigo<TI> kTipoImpressao[] = {
    {u"0", TI::tiSemGeracao}, {u"1", TI::tiRetrato}, {u"2", TI::tiPaisagem}, {u"3", TI::tiSimplificado},
    {u"4", TI::tiNFCe}, {u"5", TI::tiMsgEletronica}};

using IP = TIndicadorPagamento;
constexpr EntradaCodigo<IP> kIndicadorPagamento[] = {
    {u"0", IP::ipVista}, {u"1", IP::ipPrazo}, {u"2", IP::ipOutras}, {u"", IP::ipNenhum}};

using PE = TProcessoEmissao;
constexpr EntradaCodigo<PE> kProcessoEmissao[] = {
    {u"0", PE::peAplicativoContribuinte}, {u"1", PE::peAvulsaFisco}, {u"2", PE::peAvulsaContribuinte},
    {u"3", PE::peContribuinteAplicativoFisco}};

// Here "0" is a real code, tnEntrada, which is also the fallback; ok alone tells "0" from an
// unlisted "2".
constexpr EntradaCodigo<TTipoNF> kTipoNF[] = {{u"0", TTipoNF::tnEntrada}, {u"1", TTipoNF::tnSaida}};

using DO = TDestinoOperacao;
constexpr EntradaCodigo<DO> kDestinoOperacao[] = {{u"1", DO::doInterna}, {u"2", DO::doInterestadual}, {u"3", DO::doExterior}};

using CF = TConsumidorFinal;
constexpr EntradaCodigo<CF> kConsumidorFinal[] = {{u"0", CF::cfNao}, {u"1", CF::cfConsumidorFinal}};

using PC = TPresencaComprador;
// The codes jump from "5" to "9", so "7" is unlisted and gives pcNao with ok false.
constexpr EntradaCodigo<PC> kPresencaComprador[] = {
    {u"0", PC::pcNao}, {u"1", PC::pcPresencial}, {u"2", PC::pcInternet}, {u"3", PC::pcTeleatendimento},
    {u"4", PC::pcEntregaDomicilio}, {u"5", PC::pcPresencialForaEstabelecimento}, {u"9", PC::pcOutros}};

using IE = TIndicadorIEDest;
// The value's ordinal is not its code: the third row is written "9", so neither may be computed
// from the other.
constexpr EntradaCodigo<IE> kIndicadorIEDest[] = {{u"1", IE::inContribuinte}, {u"2", IE::inIsento}, {u"9", IE::inNaoContribuinte}};

// The empty text reads as the normal regime; the normal regime is written "3".
constexpr EntradaCodigo<TCRT> kCRT[] = {
    {u"", TCRT::crtRegimeNormal}, {u"1", TCRT::crtSimplesNacional}, {u"2", TCRT::crtSimplesExcessoReceita},
    {u"3", TCRT::crtRegimeNormal}};

using ME = TModeloECF;
// Letter case is ignored on reading, so "2d" gives meECF, while writing produces "2D".
constexpr EntradaCodigo<ME> kModeloECF[] = {{u"", ME::meNenhum}, {u"2B", ME::meECR}, {u"2C", ME::mePDV}, {u"2D", ME::meECF}};

using PR = TIndicadorProcesso;
// Shares its enumeration with kOrigemProcesso below; a new value needs a row in both, or one of
// the two texts comes out empty.
constexpr EntradaCodigo<PR> kIndicadorProcesso[] = {
    {u"0", PR::ipSEFAZ}, {u"1", PR::ipJusticaFederal}, {u"2", PR::ipJusticaEstadual}, {u"3", PR::ipSecexRFB},
    {u"9", PR::ipOutros}};
// Readable names for the same values, used for writing only through OrigemProcessoParaTexto, so no
// text is read back from here.
constexpr EntradaCodigo<PR> kOrigemProcesso[] = {
    {u"SEFAZ", PR::ipSEFAZ}, {u"JUSTIÇA FEDERAL", PR::ipJusticaFederal}, {u"JUSTIÇA ESTADUAL", PR::ipJusticaEstadual},
    {u"SECEX / RFB", PR::ipSecexRFB}, {u"OUTROS", PR::ipOutros}};

using VT = TViaTransporte;
// Codes are compared to their full length: "1" does not match "10", and "01" does not match "1".
constexpr EntradaCodigo<VT> kViaTransporte[] = {
    {u"1", VT::vtMaritima}, {u"2", VT::vtFluvial}, {u"3", VT::vtLacustre}, {u"4", VT::vtAerea}, {u"5", VT::vtPostal},
    {u"6", VT::vtFerroviaria}, {u"7", VT::vtRodoviaria}, {u"8", VT::vtConduto}, {u"9", VT::vtMeiosProprios},
    {u"10", VT::vtEntradaSaidaFicta}, {u"11", VT::vtCourier}, {u"12", VT::vtEmMaos}};

using FI = TFormaImportacao;
constexpr EntradaCodigo<FI> kFormaImportacao[] = {{u"1", FI::fiContaPropria}, {u"2", FI::fiContaOrdem}, {u"3", FI::fiEncomenda}};

} // namespace

// Each line generates XxxParaTexto and TextoParaXxx over one table. Adding a field takes a table
// above, a line here and the two declarations for its callers.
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
