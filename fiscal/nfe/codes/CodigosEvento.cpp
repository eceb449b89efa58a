/*
 * Translates event, payment, card and distribution codes to enumeration values and back. Two kinds
 * of table are used: EntradaCodigo tables pair text with value and are searched, while kEventos,
 * kBandeiraDescricao and kNomesSchemaDFe are indexed by ordinal, so their row order must follow
 * the enumeration. Event codes are written from kEventos but read through functions kept in
 * registro(), one for each document kind, which must be registered before TextoParaTipoEventoDFe
 * can find them.
 */
#include "fiscal/nfe/codes/CodigosEvento.h"

#include "fiscal/nfe/codes/ConversaoPar.h"

#include <stdexcept>
#include <vector>

namespace nfe {

namespace {

// One row for each event type; the row's position is the ordinal, so no value is stored.
struct Evento {
    const char16_t* codigo;
    const char* literal;   // nullptr: none
};

// Codes repeat: 110112 stands at ordinals 7 and 53, and 110115 at 35 and 57. A code alone
// therefore does not settle the event type, which is why reading goes through a reader chosen by
// document kind. A row inserted in the middle shifts the code of every later ordinal.
constexpr Evento kEventos[] = {
    {u"-99999", "NaoMapeado"}, {u"110110", "CCe"}, {u"110111", "Cancelamento"},
    {u"210200", "ManifDestConfirmacao"}, {u"210210", "ManifDestCiencia"}, {u"210220", "ManifDestDesconhecimento"},
    {u"210240", "ManifDestOperNaoRealizada"}, {u"110112", "Encerramento"}, {u"110113", "EPEC"},
    {u"110114", "InclusaoCondutor"}, {u"110160", "MultiModal"}, {u"310620", "RegistroPassagem"},
    {u"510620", "RegistroPassagemBRId"}, {u"110140", "EPECNFe"}, {u"610600", "RegistroCTe"},
    {u"610501", "RegistroPassagemNFeCancelado"}, {u"610550", "RegistroPassagemNFeRFID"}, {u"610601", "CTeCancelado"},
    {u"610611", "MDFeCancelado"}, {u"990900", "VistoriaSuframa"}, {u"111500", "PedProrrog1"},
    {u"111501", "PedProrrog2"}, {u"111502", "CanPedProrrog1"}, {u"111503", "CanPedProrrog2"},
    {u"411500", "EventoFiscoPP1"}, {u"411501", "EventoFiscoPP2"}, {u"411502", "EventoFiscoCPP1"},
    {u"411503", "EventoFiscoCPP2"}, {u"610500", "RegistroPassagemNFe"}, {u"990910", "ConfInternalizacao"},
    {u"000000", "CTeAutorizado"}, {u"610610", "MDFeAutorizado"}, {u"610110", "PrestDesacordo"}, {u"110170", "GTV"},
    {u"310610", "MDFeAutorizado2"}, {u"110115", "NaoEmbarque"}, {u"310611", "MDFeCancelado2"},
    {u"610614", "MDFeAutorizadoComCTe"}, {u"610510", "RegPasNfeProMDFe"}, {u"610514", "RegPasNfeProMDFeCte"},
    {u"610554", "RegPasAutMDFeComCte"}, {u"610615", "CancelamentoMDFeAutComCTe"}, {u"790700", "AverbacaoExportacao"},
    {u"240130", "AutCteComplementar"}, {u"240131", "CancCteComplementar"}, {u"240140", "CTeSubstituicao"},
    {u"240150", "CTeAnulacao"}, {u"240160", "LiberacaoEPEC"}, {u"240170", "LiberacaoPrazoCanc"},
    {u"440130", "AutorizadoRedespacho"}, {u"440140", "AutorizadoRedespIntermed"},
    {u"440150", "AutorizadoSubcontratacao"}, {u"440160", "AutorizadoServMultimodal"},
    {u"110112", "CancelamentoPorSubstituicao"}, {u"110116", "AlteracaoPoltrona"}, {u"110180", nullptr},
    {u"110181", nullptr}, {u"110115", nullptr}, {u"240140", nullptr}, {u"240150", nullptr}, {u"240170", nullptr},
    {u"110116", nullptr}, {u"110117", "ExcessoBagagem"}, {u"310112", "EncerramentoFisco"},
    {u"110130", "teComprEntregaNFe"}, {u"110131", "CancComprEntregaNFe"}, {u"110150", "AtorInteressadoNFe"}};
// Catches a row added or lost, but not two rows swapped; the order has to be checked against the
// enumeration by hand.
static_assert(std::size(kEventos) == 67);

// The list is built on the first call, so a registration made while other static objects are being
// initialised already finds it, whatever the order of the source files.
std::vector<TStrToTpEventoDFe>& registro()
{
    static std::vector<TStrToTpEventoDFe> r;
    return r;
}

using TA = TTipoAutor;
// The numbering has gaps. A text such as "4" matches no row and reads as the first one,
// taEmpresaEmitente, with ok false.
constexpr EntradaCodigo<TA> kTipoAutor[] = {
    {u"1", TA::taEmpresaEmitente}, {u"2", TA::taEmpresaDestinataria}, {u"3", TA::taEmpresa}, {u"5", TA::taFisco},
    {u"6", TA::taRFB}, {u"9", TA::taOutrosOrgaos}};

using FP = TFormaPagamento;
// Codes are compared as text, so "1" is not "01": it yields fpDinheiro with ok false, and a caller
// that ignores ok would take it for cash.
constexpr EntradaCodigo<FP> kFormaPagamento[] = {
    {u"01", FP::fpDinheiro}, {u"02", FP::fpCheque}, {u"03", FP::fpCartaoCredito}, {u"04", FP::fpCartaoDebito},
    {u"05", FP::fpCreditoLoja}, {u"10", FP::fpValeAlimentacao}, {u"11", FP::fpValeRefeicao},
    {u"12", FP::fpValePresente}, {u"13", FP::fpValeCombustivel}, {u"14", FP::fpDuplicataMercantil},
    {u"15", FP::fpBoletoBancario}, {u"16", FP::fpDepositoBancario}, {u"17", FP::fpPagamentoInstantaneo},
    {u"18", FP::fpTransfBancario}, {u"19", FP::fpProgramaFidelidade}, {u"90", FP::fpSemPagamento},
    {u"98", FP::fpRegimeEspecial}, {u"99", FP::fpOutro}};
// Searched by value, so its order is free, but a payment kind added to kFormaPagamento needs a row
// here too or its description comes out empty. The char16_t literals keep the accented letters.
constexpr EntradaCodigo<FP> kFormaPagamentoDescricao[] = {
    {u"Dinheiro", FP::fpDinheiro}, {u"Cheque", FP::fpCheque}, {u"Cartão de Crédito", FP::fpCartaoCredito},
    {u"Cartão de Débito", FP::fpCartaoDebito}, {u"Crédito Loja", FP::fpCreditoLoja},
    {u"Vale Alimentação", FP::fpValeAlimentacao}, {u"Vale Refeição", FP::fpValeRefeicao},
    {u"Vale Presente", FP::fpValePresente}, {u"Vale Combustível", FP::fpValeCombustivel},
    {u"Duplicata Mercantil", FP::fpDuplicataMercantil}, {u"Boleto Bancário", FP::fpBoletoBancario},
    {u"Deposito Bancário", FP::fpDepositoBancario}, {u"Pagamento Instantâneo (PIX)", FP::fpPagamentoInstantaneo},
    {u"Transferência Bancária", FP::fpTransfBancario}, {u"Programa Fidelidade", FP::fpProgramaFidelidade},
    {u"Sem Pagamento", FP::fpSemPagamento}, {u"Regime Especial NFF", FP::fpRegimeEspecial}, {u"Outro", FP::fpOutro}};

using BC = TBandeiraCartao;
constexpr EntradaCodigo<BC> kBandeira[] = {
    {u"01", BC::bcVisa}, {u"02", BC::bcMasterCard}, {u"03", BC::bcAmericanExpress}, {u"04", BC::bcSorocred},
    {u"05", BC::bcDinersClub}, {u"06", BC::bcElo}, {u"07", BC::bcHipercard}, {u"08", BC::bcAura}, {u"09", BC::bcCabal},
    {u"99", BC::bcOutros}};
// Indexed by ordinal, not by the code in kBandeira: "Outros" is at position 9 although its code is
// "99".
constexpr const char* kBandeiraDescricao[] = {"Visa", "MasterCard", "AmericanExpress", "Sorocred", "Diners Club",
                                              "Elo", "Hipercard", "Aura", "Cabal", "Outros"};

using TI = TTipoIntegracao;
// An unlisted text such as "3" also reads as tiNaoInformado, so ok is what tells the two cases
// apart.
constexpr EntradaCodigo<TI> kTipoIntegracao[] = {{u"", TI::tiNaoInformado}, {u"1", TI::tiPagIntegrado}, {u"2", TI::tiPagNaoIntegrado}};

using IO = TIndicadorOperacaoCSC;
constexpr EntradaCodigo<IO> kOperacaoCSC[] = {{u"1", IO::ioConsultaCSC}, {u"2", IO::ioNovoCSC}, {u"3", IO::ioRevogaCSC}};

using SD = TSituacaoDFe;
// Used for reading only. An unlisted "5" returns snfAutorizada with ok false, so ok must be tested
// before the value is trusted.
constexpr EntradaCodigo<SD> kSituacaoDFe[] = {
    {u"1", SD::snfAutorizada}, {u"2", SD::snfDenegada}, {u"3", SD::snfCancelada}, {u"4", SD::snfEncerrada}};

using MT = TModalTransporte;
constexpr EntradaCodigo<MT> kModal[] = {
    {u"01", MT::mtRodoviario}, {u"02", MT::mtAereo}, {u"03", MT::mtAquaviario}, {u"04", MT::mtFerroviario},
    {u"05", MT::mtDutoviario}, {u"06", MT::mtMultimodal}};

// The position found here is cast straight to TSchemaDFe, so moving a name changes the value it
// reads as.
constexpr const char* kNomesSchemaDFe[] = {
    "schresNFe", "schresEvento", "schprocNFe", "schprocEventoNFe", "schresCTe", "schprocCTe", "schprocCTeOS",
    "schprocEventoCTe", "schresMDFe", "schprocMDFe", "schprocEventoMDFe", "schresBPe", "schprocBPe",
    "schprocEventoBPe"};

} // namespace

// An ordinal past the table gives empty text. Otherwise the result points into the table's static
// characters, which outlive any caller.
QString TipoEventoParaTexto(TTipoEvento v)
{
    const int i = Ord(v);
    return i < int(std::size(kEventos)) ? TextoEstatico(kEventos[i].codigo) : QString();
}

// The null test matters because some rows have no literal: ordinal 35 gives "NaoEmbarque", while
// 57, with the same code, gives empty text.
QString TipoEventoParaLiteral(TTipoEvento v)
{
    const int i = Ord(v);
    return (i < int(std::size(kEventos)) && kEventos[i].literal) ? QString::fromLatin1(kEventos[i].literal) : QString();
}

// Names are put in upper case here and in the lookup, so "NFe" and "nfe" share one entry. A
// repeated registration returns quietly and changes nothing.
void RegistrarConversorTipoEvento(TConversorTipoEvento conversor, const QString& nomeDFe)
{
    const QString nome = nomeDFe.toUpper();
    for (const auto& e : registro())
        if (e.NomeDFe == nome)
            return;
    registro().push_back({conversor, nome});
}

// The loop does not stop at a match, but registration keeps each name once, so at most one reader
// runs. Since ok is written by that reader alone, the caller should set it beforehand.
TTipoEvento TextoParaTipoEventoDFe(bool& ok, const QString& texto, const QString& nomeDFe)
{
    TTipoEvento r = TTipoEvento::teNaoMapeado;
    const QString nome = nomeDFe.toUpper();
    for (const auto& e : registro())
        if (e.NomeDFe == nome)
            r = e.Conversor(ok, texto);
    return r;
}

// Each line defines a writer and a reader over the same table, with the names declared in the
// header.
NFE_PAR_CONVERSORES(TipoAutor, TTipoAutor, kTipoAutor)
NFE_PAR_CONVERSORES(FormaPagamento, TFormaPagamento, kFormaPagamento)
NFE_PAR_CONVERSORES(BandeiraCartao, TBandeiraCartao, kBandeira)
NFE_PAR_CONVERSORES(TipoIntegracao, TTipoIntegracao, kTipoIntegracao)
NFE_PAR_CONVERSORES(IndicadorOperacaoCSC, TIndicadorOperacaoCSC, kOperacaoCSC)

QString FormaPagamentoParaDescricao(TFormaPagamento v) { return EnumeradoParaTexto(v, kFormaPagamentoDescricao); }

// Works by position, so an ordinal beyond the ten names gives empty text.
QString BandeiraCartaoParaDescricao(TBandeiraCartao v)
{
    const int i = Ord(v);
    return i < int(std::size(kBandeiraDescricao)) ? QString::fromUtf8(kBandeiraDescricao[i]) : QString();
}

TSituacaoDFe TextoParaSituacaoDFe(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kSituacaoDFe); }
TModalTransporte TextoParaModalTransporte(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kModal); }

// Reduces a file name to a table name: "resNFe_v1.01.xsd" is cut at the first "_" to "resNFe",
// becomes "schresNFe" and matches position 0. "procNFe" has nothing to cut and ends at position 2.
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
    // Unlike the other readers there is no ok flag and no fallback value. The message shows the
    // name after cutting and prefixing, not the text received.
    throw std::runtime_error(("\"" + nome + "\" não é um valor TSchemaDFe válido.").toStdString());
}

} // namespace nfe
