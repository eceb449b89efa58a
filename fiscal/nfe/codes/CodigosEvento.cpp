#include "fiscal/nfe/codes/CodigosEvento.h"

#include "fiscal/nfe/codes/ConversaoPar.h"

#include <stdexcept>
#include <vector>

namespace nfe {

namespace {

struct Evento {
    const char* codigo;
    const char* literal;   // nullptr: none
};

constexpr Evento kEventos[] = {
    {"-99999", "NaoMapeado"}, {"110110", "CCe"}, {"110111", "Cancelamento"},
    {"210200", "ManifDestConfirmacao"}, {"210210", "ManifDestCiencia"}, {"210220", "ManifDestDesconhecimento"},
    {"210240", "ManifDestOperNaoRealizada"}, {"110112", "Encerramento"}, {"110113", "EPEC"},
    {"110114", "InclusaoCondutor"}, {"110160", "MultiModal"}, {"310620", "RegistroPassagem"},
    {"510620", "RegistroPassagemBRId"}, {"110140", "EPECNFe"}, {"610600", "RegistroCTe"},
    {"610501", "RegistroPassagemNFeCancelado"}, {"610550", "RegistroPassagemNFeRFID"}, {"610601", "CTeCancelado"},
    {"610611", "MDFeCancelado"}, {"990900", "VistoriaSuframa"}, {"111500", "PedProrrog1"},
    {"111501", "PedProrrog2"}, {"111502", "CanPedProrrog1"}, {"111503", "CanPedProrrog2"},
    {"411500", "EventoFiscoPP1"}, {"411501", "EventoFiscoPP2"}, {"411502", "EventoFiscoCPP1"},
    {"411503", "EventoFiscoCPP2"}, {"610500", "RegistroPassagemNFe"}, {"990910", "ConfInternalizacao"},
    {"000000", "CTeAutorizado"}, {"610610", "MDFeAutorizado"}, {"610110", "PrestDesacordo"}, {"110170", "GTV"},
    {"310610", "MDFeAutorizado2"}, {"110115", "NaoEmbarque"}, {"310611", "MDFeCancelado2"},
    {"610614", "MDFeAutorizadoComCTe"}, {"610510", "RegPasNfeProMDFe"}, {"610514", "RegPasNfeProMDFeCte"},
    {"610554", "RegPasAutMDFeComCte"}, {"610615", "CancelamentoMDFeAutComCTe"}, {"790700", "AverbacaoExportacao"},
    {"240130", "AutCteComplementar"}, {"240131", "CancCteComplementar"}, {"240140", "CTeSubstituicao"},
    {"240150", "CTeAnulacao"}, {"240160", "LiberacaoEPEC"}, {"240170", "LiberacaoPrazoCanc"},
    {"440130", "AutorizadoRedespacho"}, {"440140", "AutorizadoRedespIntermed"},
    {"440150", "AutorizadoSubcontratacao"}, {"440160", "AutorizadoServMultimodal"},
    {"110112", "CancelamentoPorSubstituicao"}, {"110116", "AlteracaoPoltrona"}, {"110180", nullptr},
    {"110181", nullptr}, {"110115", nullptr}, {"240140", nullptr}, {"240150", nullptr}, {"240170", nullptr},
    {"110116", nullptr}, {"110117", "ExcessoBagagem"}, {"310112", "EncerramentoFisco"},
    {"110130", "teComprEntregaNFe"}, {"110131", "CancComprEntregaNFe"}, {"110150", "AtorInteressadoNFe"}};
static_assert(std::size(kEventos) == 67);

std::vector<TStrToTpEventoDFe>& registro()
{
    static std::vector<TStrToTpEventoDFe> r;
    return r;
}

using TA = TTipoAutor;
constexpr EntradaCodigo<TA> kTipoAutor[] = {
    {"1", TA::taEmpresaEmitente}, {"2", TA::taEmpresaDestinataria}, {"3", TA::taEmpresa}, {"5", TA::taFisco},
    {"6", TA::taRFB}, {"9", TA::taOutrosOrgaos}};

using FP = TFormaPagamento;
constexpr EntradaCodigo<FP> kFormaPagamento[] = {
    {"01", FP::fpDinheiro}, {"02", FP::fpCheque}, {"03", FP::fpCartaoCredito}, {"04", FP::fpCartaoDebito},
    {"05", FP::fpCreditoLoja}, {"10", FP::fpValeAlimentacao}, {"11", FP::fpValeRefeicao},
    {"12", FP::fpValePresente}, {"13", FP::fpValeCombustivel}, {"14", FP::fpDuplicataMercantil},
    {"15", FP::fpBoletoBancario}, {"16", FP::fpDepositoBancario}, {"17", FP::fpPagamentoInstantaneo},
    {"18", FP::fpTransfBancario}, {"19", FP::fpProgramaFidelidade}, {"90", FP::fpSemPagamento},
    {"98", FP::fpRegimeEspecial}, {"99", FP::fpOutro}};
constexpr EntradaCodigo<FP> kFormaPagamentoDescricao[] = {
    {"Dinheiro", FP::fpDinheiro}, {"Cheque", FP::fpCheque}, {"Cartão de Crédito", FP::fpCartaoCredito},
    {"Cartão de Débito", FP::fpCartaoDebito}, {"Crédito Loja", FP::fpCreditoLoja},
    {"Vale Alimentação", FP::fpValeAlimentacao}, {"Vale Refeição", FP::fpValeRefeicao},
    {"Vale Presente", FP::fpValePresente}, {"Vale Combustível", FP::fpValeCombustivel},
    {"Duplicata Mercantil", FP::fpDuplicataMercantil}, {"Boleto Bancário", FP::fpBoletoBancario},
    {"Deposito Bancário", FP::fpDepositoBancario}, {"Pagamento Instantâneo (PIX)", FP::fpPagamentoInstantaneo},
    {"Transferência Bancária", FP::fpTransfBancario}, {"Programa Fidelidade", FP::fpProgramaFidelidade},
    {"Sem Pagamento", FP::fpSemPagamento}, {"Regime Especial NFF", FP::fpRegimeEspecial}, {"Outro", FP::fpOutro}};

using BC = TBandeiraCartao;
constexpr EntradaCodigo<BC> kBandeira[] = {
    {"01", BC::bcVisa}, {"02", BC::bcMasterCard}, {"03", BC::bcAmericanExpress}, {"04", BC::bcSorocred},
    {"05", BC::bcDinersClub}, {"06", BC::bcElo}, {"07", BC::bcHipercard}, {"08", BC::bcAura}, {"09", BC::bcCabal},
    {"99", BC::bcOutros}};
constexpr const char* kBandeiraDescricao[] = {"Visa", "MasterCard", "AmericanExpress", "Sorocred", "Diners Club",
                                              "Elo", "Hipercard", "Aura", "Cabal", "Outros"};

using TI = TTipoIntegracao;
constexpr EntradaCodigo<TI> kTipoIntegracao[] = {{"", TI::tiNaoInformado}, {"1", TI::tiPagIntegrado}, {"2", TI::tiPagNaoIntegrado}};

using IO = TIndicadorOperacaoCSC;
constexpr EntradaCodigo<IO> kOperacaoCSC[] = {{"1", IO::ioConsultaCSC}, {"2", IO::ioNovoCSC}, {"3", IO::ioRevogaCSC}};

using SD = TSituacaoDFe;
constexpr EntradaCodigo<SD> kSituacaoDFe[] = {
    {"1", SD::snfAutorizada}, {"2", SD::snfDenegada}, {"3", SD::snfCancelada}, {"4", SD::snfEncerrada}};

using MT = TModalTransporte;
constexpr EntradaCodigo<MT> kModal[] = {
    {"01", MT::mtRodoviario}, {"02", MT::mtAereo}, {"03", MT::mtAquaviario}, {"04", MT::mtFerroviario},
    {"05", MT::mtDutoviario}, {"06", MT::mtMultimodal}};

constexpr const char* kNomesSchemaDFe[] = {
    "schresNFe", "schresEvento", "schprocNFe", "schprocEventoNFe", "schresCTe", "schprocCTe", "schprocCTeOS",
    "schprocEventoCTe", "schresMDFe", "schprocMDFe", "schprocEventoMDFe", "schresBPe", "schprocBPe",
    "schprocEventoBPe"};

} // namespace

QString TipoEventoParaTexto(TTipoEvento v)
{
    const int i = Ord(v);
    return i < int(std::size(kEventos)) ? QString::fromLatin1(kEventos[i].codigo) : QString();
}

QString TipoEventoParaLiteral(TTipoEvento v)
{
    const int i = Ord(v);
    return (i < int(std::size(kEventos)) && kEventos[i].literal) ? QString::fromLatin1(kEventos[i].literal) : QString();
}

void RegistrarConversorTipoEvento(TConversorTipoEvento conversor, const QString& nomeDFe)
{
    const QString nome = nomeDFe.toUpper();
    for (const auto& e : registro())
        if (e.NomeDFe == nome)
            return;
    registro().push_back({conversor, nome});
}

TTipoEvento TextoParaTipoEventoDFe(bool& ok, const QString& texto, const QString& nomeDFe)
{
    TTipoEvento r = TTipoEvento::teNaoMapeado;
    const QString nome = nomeDFe.toUpper();
    for (const auto& e : registro())
        if (e.NomeDFe == nome)
            r = e.Conversor(ok, texto);
    return r;
}

NFE_PAR_CONVERSORES(TipoAutor, TTipoAutor, kTipoAutor)
NFE_PAR_CONVERSORES(FormaPagamento, TFormaPagamento, kFormaPagamento)
NFE_PAR_CONVERSORES(BandeiraCartao, TBandeiraCartao, kBandeira)
NFE_PAR_CONVERSORES(TipoIntegracao, TTipoIntegracao, kTipoIntegracao)
NFE_PAR_CONVERSORES(IndicadorOperacaoCSC, TIndicadorOperacaoCSC, kOperacaoCSC)

QString FormaPagamentoParaDescricao(TFormaPagamento v) { return EnumeradoParaTexto(v, kFormaPagamentoDescricao); }

QString BandeiraCartaoParaDescricao(TBandeiraCartao v)
{
    const int i = Ord(v);
    return i < int(std::size(kBandeiraDescricao)) ? QString::fromUtf8(kBandeiraDescricao[i]) : QString();
}

TSituacaoDFe TextoParaSituacaoDFe(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kSituacaoDFe); }
TModalTransporte TextoParaModalTransporte(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kModal); }

TSchemaDFe TextoParaSchemaDFe(const QString& s)
{
    QString nome = s;
    const int sublinhado = nome.indexOf(QLatin1Char('_'));
    if (sublinhado >= 0)
        nome.truncate(sublinhado);
    if (!nome.startsWith(QLatin1String("sch")))
        nome.prepend(QLatin1String("sch"));
    for (int i = 0; i < int(std::size(kNomesSchemaDFe)); ++i)
        if (nome.compare(QLatin1String(kNomesSchemaDFe[i]), Qt::CaseInsensitive) == 0)
            return TSchemaDFe(i);
    throw std::runtime_error(("\"" + nome + "\" não é um valor TSchemaDFe válido.").toStdString());
}

} // namespace nfe
