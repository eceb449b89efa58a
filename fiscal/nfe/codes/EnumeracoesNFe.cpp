/*
 * Translates the NF-e and NFC-e enumerations to code texts, schemas, version numbers and printed
 * descriptions, and reads several of them back. Field codes go through constant tables and the
 * converters of ConversaoPar.h. Services and schema names are found by position instead, so their
 * row order must follow Enumeracoes.h. Printed descriptions come mainly from porTabela, whose
 * empty result for an unknown key is either returned as it is or replaced by a "not defined" text.
 * The tables never change at run time; only RegistrarConversorEventoNFe acts outside this code, by
 * handing over the event reader.
 */
#include "fiscal/nfe/codes/EnumeracoesNFe.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversaoPar.h"

namespace nfe {

namespace {

using SV = TServicoNFe;
using SC = TSchemaNFe;

// One row per service, joining the name and the message schema so that both stay together when a
// service is added.
struct Servico {
    const char16_t* nome;
    SC schema;
};
// Row i belongs to the TServicoNFe value with ordinal i. For example, row 5 is
// srvNfeStatusServico, with schconsStatServ. The repeated RecepcaoEvento rows are needed to keep
// later services in their places; removing one would shift all that follow.
constexpr Servico kServicos[] = {
    {u"NfeRecepcao", SC::schNfe}, {u"NfeRetRecepcao", SC::schconsReciNFe}, {u"NfeCancelamento", SC::schcancNFe},
    {u"NfeInutilizacao", SC::schInutNFe}, {u"NfeConsultaProtocolo", SC::schconsSitNFe},
    {u"NfeStatusServico", SC::schconsStatServ}, {u"NfeConsultaCadastro", SC::schconsCad},
    {u"RecepcaoEvento", SC::schenvEvento}, {u"RecepcaoEvento", SC::schenvEvento}, {u"RecepcaoEvento", SC::schenvEvento},
    {u"NfeConsultaDest", SC::schconsNFeDest}, {u"NfeDownloadNF", SC::schdownloadNFe},
    {u"NfeAutorizacao", SC::schNfe}, {u"NfeRetAutorizacao", SC::schretEnviNFe},
    {u"AdministrarCSCNFCe", SC::schadmCscNFCe}, {u"NFeDistribuicaoDFe", SC::schdistDFeInt},
    {u"EventoEPEC", SC::scheventoEPEC}};

// Derives the text-and-value table that the generic converters take from kServicos, at compile
// time. The row index becomes the enumerator, so the service names are written only once.
struct TabelaServicos {
    EntradaCodigo<SV> t[std::size(kServicos)];
    constexpr TabelaServicos() : t{}
    {
        for (size_t i = 0; i < std::size(kServicos); ++i)
            t[i] = {kServicos[i].nome, SV(i)};
    }
};
constexpr TabelaServicos kTabelaServicos;

// Indexed by the ordinal of TSchemaNFe. Each entry must keep its three-letter "sch" prefix,
// because SchemaNFeParaTexto skips three characters without looking at them.
constexpr const char* kNomesSchema[] = {
    "schErro", "schNfe", "schcancNFe", "schInutNFe", "schEnvCCe", "schEnvEventoCancNFe", "schEnvConfRecebto",
    "schEnvEPEC", "schconsReciNFe", "schconsSitNFe", "schconsStatServ", "schconsCad", "schenvEvento",
    "schconsNFeDest", "schdownloadNFe", "schretEnviNFe", "schadmCscNFCe", "schdistDFeInt", "scheventoEPEC",
    "schCancSubst", "schPedProrrog1", "schPedProrrog2", "schCanPedProrrog1", "schCanPedProrrog2",
    "schManifDestConfirmacao", "schManifDestCiencia", "schManifDestDesconhecimento",
    "schManifDestOperNaoRealizada", "schCompEntrega", "schCancCompEntrega", "schAtorInteressadoNFe"};

// Lists only schemas tied to one event code, written as "e" plus that code. General ones such as
// schenvEvento are absent on purpose of the lookup: SchemaEventoParaTexto gives an empty text for
// them.
constexpr EntradaCodigo<SC> kSchemaEvento[] = {
    {u"e110110", SC::schEnvCCe}, {u"e110111", SC::schcancNFe}, {u"e110112", SC::schCancSubst},
    {u"e110140", SC::schEnvEPEC}, {u"e111500", SC::schPedProrrog1}, {u"e111501", SC::schPedProrrog2},
    {u"e111502", SC::schCanPedProrrog1}, {u"e111503", SC::schCanPedProrrog2},
    {u"e210200", SC::schManifDestConfirmacao}, {u"e210210", SC::schManifDestCiencia},
    {u"e210220", SC::schManifDestDesconhecimento}, {u"e210240", SC::schManifDestOperNaoRealizada},
    {u"e110130", SC::schCompEntrega}, {u"e110131", SC::schCancCompEntrega}, {u"e110150", SC::schAtorInteressadoNFe}};

using FE = TFinalidadeEmissao;
constexpr EntradaCodigo<FE> kFinalidade[] = {{u"1", FE::fnNormal}, {u"2", FE::fnComplementar}, {u"3", FE::fnAjuste}, {u"4", FE::fnDevolucao}};
constexpr EntradaCodigo<TModeloDF> kModelo[] = {{u"55", TModeloDF::moNFe}, {u"65", TModeloDF::moNFCe}};
using VD = TVersaoDF;
constexpr EntradaCodigo<VD> kVersao[] = {{u"2.00", VD::ve200}, {u"3.00", VD::ve300}, {u"3.10", VD::ve310}, {u"4.00", VD::ve400}};
using VQ = TVersaoQrCode;
constexpr EntradaCodigo<VQ> kVersaoQr[] = {{u"0", VQ::veqr000}, {u"1", VQ::veqr100}, {u"2", VQ::veqr200}};
using OV = TOperacaoVeiculo;
// The code is stored with each value because it cannot be computed from the ordinal: toOutros is
// ordinal 3 but "0".
constexpr EntradaCodigo<OV> kOperacaoVeiculo[] = {
    {u"1", OV::toVendaConcessionaria}, {u"2", OV::toFaturamentoDireto}, {u"3", OV::toVendaDireta}, {u"0", OV::toOutros}};
using CV = TCondicaoVeiculo;
constexpr EntradaCodigo<CV> kCondicaoVeiculo[] = {{u"1", CV::cvAcabado}, {u"2", CV::cvInacabado}, {u"3", CV::cvSemiAcabado}};
constexpr EntradaCodigo<TTipoArma> kTipoArma[] = {{u"0", TTipoArma::taUsoPermitido}, {u"1", TTipoArma::taUsoRestrito}};
using IEs = TIndicadorEscala;
constexpr EntradaCodigo<IEs> kEscala[] = {{u"S", IEs::ieRelevante}, {u"N", IEs::ieNaoRelevante}, {u"", IEs::ieNenhum}};
using MF = TModalidadeFrete;
constexpr EntradaCodigo<MF> kFrete[] = {
    {u"0", MF::mfContaEmitente}, {u"1", MF::mfContaDestinatario}, {u"2", MF::mfContaTerceiros},
    {u"3", MF::mfProprioRemetente}, {u"4", MF::mfProprioDestinatario}, {u"9", MF::mfSemFrete}};
using II = TIndicadorIntermediador;
constexpr EntradaCodigo<II> kIntermediador[] = {
    {u"", II::iiSemOperacao}, {u"0", II::iiOperacaoSemIntermediador}, {u"1", II::iiOperacaoComIntermediador}};
constexpr EntradaCodigo<TTipoAutorizacao> kAutorizacao[] = {{u"0", TTipoAutorizacao::taNaoPermite}, {u"1", TTipoAutorizacao::taPermite}};

using TE = TTipoEvento;
// Values are given by ordinal of TTipoEvento: "110112" maps to 53, teCancelamentoPorSubstituicao,
// and "110140" to 13, teEPECNFe rather than teEPEC at 8. Recount these numbers whenever that
// enumeration changes anywhere but at its end.
constexpr EntradaCodigo<TE> kEventoNFe[] = {
    {u"-99999", TE(0)}, {u"110110", TE(1)}, {u"110111", TE(2)}, {u"110112", TE(53)}, {u"110140", TE(13)},
    {u"111500", TE(20)}, {u"111501", TE(21)}, {u"111502", TE(22)}, {u"111503", TE(23)}, {u"210200", TE(3)},
    {u"210210", TE(4)}, {u"210220", TE(5)}, {u"210240", TE(6)}, {u"610600", TE(14)}, {u"610614", TE(37)},
    {u"790700", TE(42)}, {u"990900", TE(19)}, {u"990910", TE(29)}, {u"110180", TE(55)}, {u"610554", TE(40)},
    {u"610510", TE(38)}, {u"610615", TE(41)}, {u"610610", TE(31)}, {u"110130", TE(64)}, {u"110131", TE(65)},
    {u"110150", TE(66)}};

// Linear search in which the first matching key wins. The texts are decoded as UTF-8 because they
// contain accented letters. An unknown key gives an empty QString, which callers use as the sign
// of "not found", so no table entry may have an empty text.
QString porTabela(int n, std::initializer_list<std::pair<int, const char*>> t)
{
    for (const auto& [k, v] : t)
        if (k == n)
            return QString::fromUtf8(v);
    return QString();
}

// Accepts surrounding spaces and leading zeros, so " 04 " gives 4. Text that is not a number gives
// 0, which works as "unknown" only while the calling tables have no key 0; those for colour and
// fuel start at 1.
int comoNumero(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

QString ServicoNFeParaTexto(TServicoNFe v) { return EnumeradoParaTexto(v, kTabelaServicos.t); }
// The three event-reception services share one name, so reading "RecepcaoEvento" can yield only
// one of them. Writing a service and reading it back does not always restore the value.
TServicoNFe TextoParaServicoNFe(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kTabelaServicos.t); }

TSchemaNFe ServicoNFeParaSchema(TServicoNFe v)
{
    const size_t i = size_t(Ord(v));
    // The bound check turns a value beyond the table, such as one cast from a number, into schErro
    // instead of reading past the array.
    return i < std::size(kServicos) ? kServicos[i].schema : SC::schErro;
}

QString SchemaNFeParaTexto(TSchemaNFe v)
{
    const size_t i = size_t(Ord(v));
    // Adding 3 to the pointer drops "sch": schconsStatServ at index 10 becomes "consStatServ".
    return i < std::size(kNomesSchema) ? QString::fromLatin1(kNomesSchema[i] + 3) : QString();
}

QString SchemaEventoParaTexto(TSchemaNFe v) { return EnumeradoParaTexto(v, kSchemaEvento); }

// Each macro line supplies the writer and the reader of one enumeration from the same table, so
// the two directions cannot disagree. Versions are left out because they are read from numbers
// instead of texts.
NFE_PAR_CONVERSORES(FinalidadeEmissao, TFinalidadeEmissao, kFinalidade)
NFE_PAR_CONVERSORES(ModeloDF, TModeloDF, kModelo)
NFE_PAR_CONVERSORES(OperacaoVeiculo, TOperacaoVeiculo, kOperacaoVeiculo)
NFE_PAR_CONVERSORES(CondicaoVeiculo, TCondicaoVeiculo, kCondicaoVeiculo)
NFE_PAR_CONVERSORES(TipoArma, TTipoArma, kTipoArma)
NFE_PAR_CONVERSORES(IndicadorEscala, TIndicadorEscala, kEscala)
NFE_PAR_CONVERSORES(ModalidadeFrete, TModalidadeFrete, kFrete)
NFE_PAR_CONVERSORES(IndicadorIntermediador, TIndicadorIntermediador, kIntermediador)
NFE_PAR_CONVERSORES(TipoAutorizacao, TTipoAutorizacao, kAutorizacao)

QString ModeloDFParaPrefixo(TModeloDF v) { return v == TModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe"); }
QString VersaoDFParaTexto(TVersaoDF v) { return EnumeradoParaTexto(v, kVersao); }

double VersaoDFParaNumero(TVersaoDF v)
{
    switch (v) {
    case VD::ve200: return 2;
    case VD::ve300: return 3;
    case VD::ve310: return 3.1;
    case VD::ve400: return 4;
    }
    // Reached only by a value outside the enumeration; 0 matches no layout version.
    return 0;
}

// Classifies by range and accepts every number, so ok is always true and does not confirm an exact
// version. For example, 2.99 gives ve200, 3.05 gives ve300, and 5 gives ve400.
TVersaoDF NumeroParaVersaoDF(bool& ok, double numero)
{
    ok = true;
    // Compare in hundredths so that 3.1 read from text is not taken for 3.0999...
    const long centesimos = std::lround(numero * 100);
    if (centesimos < 300)
        return VD::ve200;
    if (centesimos < 310)
        return VD::ve300;
    if (centesimos < 400)
        return VD::ve310;
    return VD::ve400;
}

QString VersaoQrCodeParaTexto(TVersaoQrCode v) { return EnumeradoParaTexto(v, kVersaoQr); }

double VersaoQrCodeParaNumero(TVersaoQrCode v)
{
    // 0 stands for veqr000 and also for a value outside the enumeration.
    return v == VQ::veqr100 ? 1 : v == VQ::veqr200 ? 2 : 0;
}

TTipoEvento TextoParaTipoEventoNFe(bool& ok, const QString& s) { return TextoParaEnumerado(ok, s, kEventoNFe); }

void RegistrarConversorEventoNFe() { RegistrarConversorTipoEvento(&TextoParaTipoEventoNFe, QStringLiteral("NFe")); }

// Takes the raw field number, and 0 is a listed key here. An unlisted number is kept in front of
// the fallback text, so 7 prints as "7NÃO DEFINIDO".
QString RestricaoVeiculoParaDescricao(int tpRest)
{
    const QString r = porTabela(tpRest, {{0, "0-NÃO HÁ"}, {1, "1-ALIENAÇÃO FIDUCIÁRIA"}, {2, "2-RESERVA DE DOMICÍLIO"},
                                         {3, "3-RESERVA DE DOMÍNIO"}, {4, "4-PENHOR DE VEÍCULOS"}, {9, "9-OUTRAS"}});
    return r.isEmpty() ? QString::number(tpRest) + QStringLiteral("NÃO DEFINIDO") : r;
}

QString CorDenatranParaDescricao(const QString& cCorDENATRAN)
{
    // The text is compared as a number, so "4" and "04" both give "04-BRANCA". If nothing matches,
    // the text is printed as received, without trimming.
    const QString r = porTabela(comoNumero(cCorDENATRAN),
        {{1, "01-AMARELO"}, {2, "02-AZUL"}, {3, "03-BEGE"}, {4, "04-BRANCA"}, {5, "05-CINZA"}, {6, "06-DOURADA"},
         {7, "07-GRENÁ"}, {8, "08-LARANJA"}, {9, "09-MARROM"}, {10, "10-PRATA"}, {11, "11-PRETA"}, {12, "12-ROSA"},
         {13, "13-ROXA"}, {14, "14-VERDE"}, {15, "15-VERMELHA"}, {16, "16-FANTASIA"}});
    return r.isEmpty() ? cCorDENATRAN + QStringLiteral("NÃO DEFINIDA") : r;
}

QString CondicaoVeiculoParaDescricao(TCondicaoVeiculo v)
{
    // The keys are ordinals while the texts show the codes, which are one higher: cvAcabado is 0
    // and prints "1-ACABADO". A value outside the enumeration gives an empty text.
    return porTabela(Ord(v), {{0, "1-ACABADO"}, {1, "2-INACABADO"}, {2, "3-SEMI-ACABADO"}});
}

// Matches exactly, with no trimming or change of case, so "r" is not defined. Unlike the numeric
// descriptions, the fallback does not include the received text.
QString CondicaoChassiParaDescricao(const QString& vin)
{
    if (vin == QLatin1String("R"))
        return QStringLiteral("R-REMARCADO");
    if (vin == QLatin1String("N"))
        return QStringLiteral("N-NORMAL");
    return QStringLiteral("NÃO DEFINIDA");
}

QString EspecieVeiculoParaDescricao(int espVeic)
{
    const QString r = porTabela(espVeic, {{1, "01-PASSAGEIRO"}, {2, "02-CARGA"}, {3, "03-MISTO"}, {4, "04-CORRIDA"},
                                          {5, "05-TRAÇÃO"}, {6, "06-ESPECIAL"}, {7, "07-COLEÇÃO"}});
    return r.isEmpty() ? QString::number(espVeic) + QStringLiteral("NÃO DEFINIDA") : r;
}

QString TipoVeiculoParaDescricao(int tpVeic)
{
    const QString r = porTabela(tpVeic,
        {{1, "01-BICICLETA"}, {2, "02-CICLOMOTOR"}, {3, "03-MOTONETA"}, {4, "04-MOTOCICLETA"}, {5, "05-TRICICLO"},
         {6, "06-AUTOMÓVEL"}, {7, "07-MICROONIBUS"}, {8, "08-ONIBUS"}, {9, "09-BONDE"}, {10, "10-REBOQUE"},
         {11, "11-SEMI-REBOQUE"}, {12, "12-CHARRETE"}, {13, "13-CAMIONETA"}, {14, "14-CAMINHÃO"}, {15, "15-CARROÇA"},
         {16, "16-CARRO DE MÃO"}, {17, "17-CAMINHÃO TRATOR"}, {18, "18-TRATOR DE RODAS"},
         {19, "19-TRATOR DE ESTEIRAS"}, {20, "20-TRATOR MISTO"}, {21, "21-QUADRICICLO"},
         {22, "22-CHASSI/PLATAFORMA"}, {23, "23-CAMINHONETE"}, {24, "24-SIDE-CAR"}, {25, "25-UTILITÁRIO"},
         {26, "26-MOTOR-CASA"}});
    return r.isEmpty() ? QString::number(tpVeic) + QStringLiteral("NÃO DEFINIDO") : r;
}

// Follows the same path as the colour: "16" and "016" both reach key 16, and a text that is not a
// number falls to 0 and so to the fallback.
QString CombustivelVeiculoParaDescricao(const QString& tpComb)
{
    const QString r = porTabela(comoNumero(tpComb),
        {{1, "01-ÁLCOOL"}, {2, "02-GASOLINA"}, {3, "03-DIESEL"}, {4, "04-GASOGÊNIO"}, {5, "05-GÁS METANO"},
         {6, "06-ELETRICO/F INTERNA"}, {7, "07-ELETRICO/F EXTERNA"}, {8, "08-GASOLINA/GNC"}, {9, "09-ÁLCOOL/GNC"},
         {10, "10-DIESEL / GNC"}, {11, "11-VIDE CAMPO OBSERVAÇÃO"}, {12, "12-ÁLCOOL/GNV"}, {13, "13-GASOLINA/GNV"},
         {14, "14-DIESEL/GNV"}, {15, "15-GÁS NATURAL VEICULAR"}, {16, "16-ÁLCOOL/GASOLINA"},
         {17, "17-GASOLINA/ÁLCOOL/GNV"}, {18, "18-GASOLINA/ELÉTRICO"}});
    return r.isEmpty() ? tpComb + QStringLiteral("NÃO DEFINIDO") : r;
}

QString OperacaoVeiculoParaDescricao(TOperacaoVeiculo v)
{
    // Keyed by ordinal, so the last pair joins toOutros at 3 with the printed code 0.
    return porTabela(Ord(v), {{0, "1-VENDA CONCESSIONÁRIA"}, {1, "2-FAT. DIRETO CONS. FINAL"}, {2, "3-VENDA DIRETA"},
                              {3, "0-OUTROS"}});
}

QString TipoArmaParaDescricao(TTipoArma v)
{
    return porTabela(Ord(v), {{0, "0-USO PERMITIDO"}, {1, "1-USO RESTRITO"}});
}

QString ModalidadeFreteParaDescricao(TModalidadeFrete v, TVersaoDF versao)
{
    // A version value beyond ve400 gives no text, so adding a layout version to the enumeration
    // requires a decision here too.
    if (Ord(versao) > Ord(VD::ve400))
        return QString();
    // The layout version changes the wording of the first two modes: mfContaEmitente prints "0 -
    // REMETENTE" for 4.00 and "0 - EMITENTE" for earlier versions. The other four read the same in
    // both tables, and ordinal 5 prints its code 9.
    if (versao == VD::ve400)
        return porTabela(Ord(v), {{0, "0 - REMETENTE"}, {1, "1 - DESTINATARIO"}, {2, "2 - TERCEIROS"},
                                  {3, "3 - PROP/REMT"}, {4, "4 - PROP/DEST"}, {5, "9 - SEM FRETE"}});
    return porTabela(Ord(v), {{0, "0 - EMITENTE"}, {1, "1 - DEST/REM"}, {2, "2 - TERCEIROS"}, {3, "3 - PROP/REMT"},
                              {4, "4 - PROP/DEST"}, {5, "9 - SEM FRETE"}});
}

} // namespace nfe
