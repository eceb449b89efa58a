/*
 * Turns the data of a note into the text blocks that the printed layouts place: item details, tax
 * shares, references, contingency notices and payment lines. Most of the methods return an empty
 * string when their data is absent or their option is off, so callers can concatenate results
 * without testing them. Item details go through the Detalhes helper and meet in TextoInfAdProd,
 * while the note-level parts meet in TextoDadosAdicionais, where semicolons become line breaks.
 * The NFC-e class at the end prefers values already in the document and asks the component only
 * when they are missing.
 */
#include "fiscal/nfe/danfe/DANFEClass.h"

#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/danfe/Formatacao.h"
#include "fiscal/nfe/document/Utilitarios.h"

namespace nfe::danfe {
namespace {

// separator, label, value, separator, label, value, separator ...
class Detalhes {
public:
    explicit Detalhes(QString sep) : m_sep(std::move(sep)) {}
    // The separator follows each entry, and an empty value still prints its label. Callers that
    // want an empty field left out must test it before calling.
    void par(const QString& rotulo, const QString& valor) { m_texto += rotulo + valor + m_sep; }
    void solto(const QString& texto) { m_texto += texto + m_sep; }
    // The leading separator is added here, once, and only if there is some text. With ";" as
    // separator, LOTE A1 and QTD 5 give ";LOTE: A1;QTD: 5;", while no entries give an empty string
    // and no lone separator.
    QString texto() const { return m_texto.isEmpty() ? QString() : m_sep + m_texto; }
private:
    QString m_sep;
    QString m_texto;
};

} // namespace

// Sets which detail fields print by default. Vehicles start with a selection of their fields,
// while fuels and lot tracking start with the whole range up to the enumerator named in each loop.
TFisNFeDANFEClass::TFisNFeDANFEClass()
{
    using V = TDetVeiculo;
    DetVeiculos = {V::dv_chassi, V::dv_xCor, V::dv_nSerie, V::dv_tpComb, V::dv_nMotor, V::dv_anoMod, V::dv_anoFab};
    DetMedicamentos = {TDetMedicamento::dm_nLote, TDetMedicamento::dm_qLote, TDetMedicamento::dm_dFab,
                       TDetMedicamento::dm_dVal, TDetMedicamento::dm_vPMC};
    DetArmamentos = {TDetArmamento::da_tpArma, TDetArmamento::da_nSerie, TDetArmamento::da_nCano, TDetArmamento::da_descr};
    // Walks the enum by number, so it relies on values that run from 0 without gaps and on
    // dc_vCIDE being the last. A value added after it would not be on by default; the next loop
    // depends on dr_cAgreg in the same way.
    for (int i = 0; i <= int(TDetCombustivel::dc_vCIDE); ++i) DetCombustiveis.insert(TDetCombustivel(i));
    for (int i = 0; i <= int(TDetRastro::dr_cAgreg); ++i) DetRastros.insert(TDetRastro(i));
}

// Leaving the custom mode clears the custom percentage, so an old figure cannot come back if the
// mode is chosen again later.
void TFisNFeDANFEClass::SetTributosPercentual(TPercentualTributos valor)
{
    m_tributosPercentual = valor;
    if (valor != TPercentualTributos::ptPersonalizado) m_percentualPersonalizado = 0;
}

// The mode must be set to ptPersonalizado first. A call with 12.5 under any other mode stores 0,
// and switching the mode afterwards does not bring the 12.5 back.
void TFisNFeDANFEClass::SetTributosPercentualPersonalizado(double valor)
{
    m_percentualPersonalizado = m_tributosPercentual == TPercentualTributos::ptPersonalizado ? valor : 0;
}

// The pieces are joined without a separator because each one added here opens with its own when it
// has text. The approximate tax has its own switch, whereas the product-specific details depend on
// ImprimeDetalhamentoEspecifico. An item normally has data for few of these groups, and the others
// contribute nothing.
QString TFisNFeDANFEClass::TextoInfAdProd(const TNFe& nfe, int item) const
{
    QString t = TFisDFeDANFeReport::TextoInfAdProd(nfe, item) + TextoValorAproximadoTributos(nfe, item);
    if (ImprimeDetalhamentoEspecifico)
        t += TextoVeiculo(nfe, item) + TextoMedicamentos(nfe, item) + TextoRastros(nfe, item)
             + TextoArmamentos(nfe, item) + TextoCombustivel(nfe, item);
    return t;
}

QString TFisNFeDANFEClass::TextoVeiculo(const TNFe& nfe, int item) const
{
    if (item < 0 || item >= nfe.det.Count()) return {};
    const TveicProd& v = nfe.det[item].Prod.veicProd;
    // An empty chassis number is taken to mean that the item is not a vehicle, so the other
    // vehicle fields are then ignored.
    if (v.chassi.isEmpty()) return {};
    Detalhes d(SeparadorDetalhes());
    using V = TDetVeiculo;
    // The selected set drives the loop, so its iteration order is the printed order; the other
    // detail methods test their sets in an order fixed by the code. A selected field prints its
    // label even when the value is empty.
    for (V m : DetVeiculos) {
        // There is no default case, which lets the compiler warn about a field added to the enum
        // but not handled here.
        switch (m) {
        case V::dv_tpOp: d.par(QStringLiteral("TIPO DA OPERAÇÃO: "), OperacaoVeiculoParaDescricao(v.tpOp)); break;
        case V::dv_chassi: d.par(QStringLiteral("CHASSI: "), v.chassi); break;
        case V::dv_cCor: d.par(QStringLiteral("CÓDIGO DA COR: "), v.cCor); break;
        case V::dv_xCor: d.par(QStringLiteral("NOME DA COR: "), v.xCor); break;
        case V::dv_pot: d.par(QStringLiteral("POTÊNCIA DO MOTOR: "), v.pot); break;
        case V::dv_cilin: d.par(QStringLiteral("CILINDRADAS: "), v.cilin); break;
        case V::dv_pesoL: d.par(QStringLiteral("PESO LÍQUIDO: "), v.pesoL); break;
        case V::dv_pesoB: d.par(QStringLiteral("PESO BRUTO: "), v.pesoB); break;
        case V::dv_nSerie: d.par(QStringLiteral("NÚMERO DE SÉRIE: "), v.nSerie); break;
        case V::dv_tpComb: d.par(QStringLiteral("COMBUSTÍVEL: "), CombustivelVeiculoParaDescricao(v.tpComb)); break;
        case V::dv_nMotor: d.par(QStringLiteral("NÚMERO DO MOTOR: "), v.nMotor); break;
        case V::dv_CMT: d.par(QStringLiteral("CAP. MÁX. TRAÇÃO: "), v.CMT); break;
        case V::dv_dist: d.par(QStringLiteral("DISTÂNCIA ENTRE EIXOS: "), v.dist); break;
        case V::dv_anoMod: d.par(QStringLiteral("ANO DO MODELO: "), QString::number(v.anoMod)); break;
        case V::dv_anoFab: d.par(QStringLiteral("ANO DE FABRICAÇÃO: "), QString::number(v.anoFab)); break;
        case V::dv_tpPint: d.par(QStringLiteral("TIPO DE PINTURA: "), v.tpPint); break;
        case V::dv_tpVeic: d.par(QStringLiteral("TIPO DE VEÍCULO: "), TipoVeiculoParaDescricao(v.tpVeic)); break;
        case V::dv_espVeic: d.par(QStringLiteral("ESPÉCIE DO VEÍCULO: "), EspecieVeiculoParaDescricao(v.espVeic)); break;
        case V::dv_VIN: d.par(QStringLiteral("VIN (CHASSI): "), CondicaoChassiParaDescricao(v.VIN)); break;
        case V::dv_condVeic: d.par(QStringLiteral("CONDIÇÃO DO VEÍCULO: "), CondicaoVeiculoParaDescricao(v.condVeic)); break;
        case V::dv_cMod: d.par(QStringLiteral("CÓDIGO MARCA MODELO: "), v.cMod); break;
        case V::dv_cCorDENATRAN: d.par(QStringLiteral("CÓDIGO COR DENATRAN: "), CorDenatranParaDescricao(v.cCorDENATRAN)); break;
        case V::dv_lota: d.par(QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: "), QString::number(v.lota)); break;
        case V::dv_tpRest: d.par(QStringLiteral("RESTRIÇÃO: "), RestricaoVeiculoParaDescricao(v.tpRest)); break;
        }
    }
    return d.texto();
}

QString TFisNFeDANFEClass::TextoMedicamentos(const TNFe& nfe, int item) const
{
    if (item < 0 || item >= nfe.det.Count()) return {};
    Detalhes d(SeparadorDetalhes());
    // From layout 4.00 on, the medicine group carries the ANVISA code and the lots are in the
    // tracking group, printed by TextoRastros. Older layouts keep lot, quantity and dates in the
    // medicine itself. The code line is not tied to DetMedicamentos; the maximum price applies to
    // both layouts.
    const bool v400 = nfe.infNFe.GetVersao() >= 4.0;
    for (const auto& m : nfe.det[item].Prod.med) {
        if (v400) {
            d.solto(QStringLiteral("C.P. ANVISA ") + m.cProdANVISA);
        } else {
            if (DetMedicamentos.count(TDetMedicamento::dm_nLote)) d.par(QStringLiteral("LOTE: "), m.nLote);
            if (DetMedicamentos.count(TDetMedicamento::dm_qLote)) d.par(QStringLiteral("QTD: "), FormatarMascara(m.qLote, QStringLiteral(",0.000")));
            if (DetMedicamentos.count(TDetMedicamento::dm_dFab)) d.par(QStringLiteral("FAB: "), FormatarData(m.dFab));
            if (DetMedicamentos.count(TDetMedicamento::dm_dVal)) d.par(QStringLiteral("VAL: "), FormatarData(m.dVal));
        }
        if (DetMedicamentos.count(TDetMedicamento::dm_vPMC) && m.vPMC > Currency())
            d.par(QStringLiteral("PMC: R$"), FormatarValor(m.vPMC));
    }
    return d.texto();
}

QString TFisNFeDANFEClass::TextoRastros(const TNFe& nfe, int item) const
{
    // An empty selection ends the method at once. Otherwise each lot adds its selected fields to
    // one running text, with nothing but the usual separator between lots.
    if (item < 0 || item >= nfe.det.Count() || DetRastros.empty()) return {};
    Detalhes d(SeparadorDetalhes());
    for (const auto& r : nfe.det[item].Prod.rastro) {
        if (DetRastros.count(TDetRastro::dr_nLote)) d.par(QStringLiteral("LOTE: "), r.nLote);
        if (DetRastros.count(TDetRastro::dr_qLote)) d.par(QStringLiteral("QTD: "), FormatarValor(r.qLote));
        if (DetRastros.count(TDetRastro::dr_dFab)) d.par(QStringLiteral("FAB: "), FormatarData(r.dFab));
        if (DetRastros.count(TDetRastro::dr_dVal)) d.par(QStringLiteral("VAL: "), FormatarData(r.dVal));
        // The aggregation code is the one optional field of the group: it is left out when empty,
        // while the other four print whenever they are selected.
        if (DetRastros.count(TDetRastro::dr_cAgreg) && !r.cAgreg.isEmpty()) d.par(QStringLiteral("C.AGREGAÇÃO: "), r.cAgreg);
    }
    return d.texto();
}

// An item may hold several weapons, and their fields follow each other in one text. Without
// weapons the loop adds nothing and the result is empty.
QString TFisNFeDANFEClass::TextoArmamentos(const TNFe& nfe, int item) const
{
    if (item < 0 || item >= nfe.det.Count()) return {};
    Detalhes d(SeparadorDetalhes());
    for (const auto& a : nfe.det[item].Prod.arma) {
        if (DetArmamentos.count(TDetArmamento::da_tpArma)) d.par(QStringLiteral("TIPO DE ARMA: "), TipoArmaParaDescricao(a.tpArma));
        if (DetArmamentos.count(TDetArmamento::da_nSerie)) d.par(QStringLiteral("No. SÉRIE ARMA: "), a.nSerie);
        if (DetArmamentos.count(TDetArmamento::da_nCano)) d.par(QStringLiteral("No. SÉRIE CANO: "), a.nCano);
        if (DetArmamentos.count(TDetArmamento::da_descr)) d.par(QStringLiteral("DESCRIÇÃO ARMA: "), a.descr);
    }
    return d.texto();
}

QString TFisNFeDANFEClass::TextoCombustivel(const TNFe& nfe, int item) const
{
    if (item < 0 || item >= nfe.det.Count()) return {};
    const TComb& c = nfe.det[item].Prod.comb;
    // A product code of zero or less means the item is not a fuel, and the whole block is skipped.
    if (c.cProdANP <= 0) return {};
    Detalhes d(SeparadorDetalhes());
    using C = TDetCombustivel;
    if (DetCombustiveis.count(C::dc_cProdANP)) d.par(QStringLiteral("CÓD. PRODUTO ANP: "), QString::number(c.cProdANP));
    if (DetCombustiveis.count(C::dc_CODIF) && !c.CODIF.isEmpty()) d.par(QStringLiteral("AUTORIZAÇÃO/CODIF: "), c.CODIF);
    if (DetCombustiveis.count(C::dc_qTemp) && c.qTemp > Currency())
        d.par(QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: "), FormatarMascara(c.qTemp, QStringLiteral(",0.0000")));
    if (DetCombustiveis.count(C::dc_UFCons)) d.par(QStringLiteral("UF DE CONSUMO: "), c.UFCons);
    // The taxed quantity decides for the whole CIDE group: if it is zero, the rate and the value
    // are not printed either, even when selected.
    if (c.CIDE.qBCProd > Currency()) {
        if (DetCombustiveis.count(C::dc_qBCProd)) d.par(QStringLiteral("BASE DE CÁLCULO CIDE: "), FormatarMascara(c.CIDE.qBCProd, QStringLiteral(",0.0000")));
        if (DetCombustiveis.count(C::dc_vAliqProd)) d.par(QStringLiteral("ALÍQUOTA CIDE: "), FormatarMascara(c.CIDE.vAliqProd, QStringLiteral(",0.0000")));
        if (DetCombustiveis.count(C::dc_vCIDE)) d.par(QStringLiteral("VALOR CIDE: "), FormatarValor(c.CIDE.vCIDE));
    }
    // The pump readings depend on a nozzle number above zero and not on DetCombustiveis. The pump
    // number is optional and is left out when zero; tank and both readings always accompany the
    // nozzle.
    if (c.encerrante.nBico > 0) {
        d.solto(QStringLiteral("ENCERRANTE"));
        d.par(QStringLiteral("BICO: "), QString::number(c.encerrante.nBico));
        if (c.encerrante.nBomba > 0) d.par(QStringLiteral("BOMBA: "), QString::number(c.encerrante.nBomba));
        d.par(QStringLiteral("TANQUE: "), QString::number(c.encerrante.nTanque));
        d.par(QStringLiteral("NO INÍCIO: "), FormatarMascara(c.encerrante.vEncIni, QStringLiteral(",0.000")));
        d.par(QStringLiteral("NO FINAL: "), FormatarMascara(c.encerrante.vEncFin, QStringLiteral(",0.000")));
    }
    return d.texto();
}

QString TFisNFeDANFEClass::TextoValorAproximadoTributos(const TNFe& nfe, int item) const
{
    if (!ExibeTotalTributosItem || item < 0 || item >= nfe.det.Count()) return {};
    const auto& det = nfe.det[item];
    const Currency trib = det.Imposto.vTotTrib;
    if (trib == Currency()) return {};
    Currency base = det.Prod.vProd;
    // Under ptValorNF the base adds freight, insurance, other charges, IPI and ST to the product
    // value; the other modes, the custom one included, use the product value alone. Tax of 30 on a
    // product of 200 is 15%, but with freight of 20 and IPI of 30 the base is 250 and the share
    // 12%.
    if (TributosPercentual() == TPercentualTributos::ptValorNF)
        base = det.Prod.vProd + det.Prod.vFrete + det.Prod.vSeg + det.Prod.vOutro + det.Imposto.IPI.vIPI + det.Imposto.ICMS.vICMSST;
    QString t = SeparadorDetalhes() + QStringLiteral("Val Aprox Tributos: ") + FormatarValor(trib);
    // A base of zero drops the percentage but keeps the amount, which avoids a division by zero.
    if (base != Currency())
        t += QStringLiteral(" (") + FormatarValor(trib.toDouble() * 100 / base.toDouble()) + QStringLiteral("%)");
    return t;
}

// Works on totals passed by the caller and returns a percentage, not a fraction: 30 of 200 gives
// 15. A base of zero or less gives 0. The custom mode ignores all three arguments and returns the
// stored figure.
double TFisNFeDANFEClass::PercentualTributos(double tributos, double valorProdutos, double valorNF) const
{
    switch (TributosPercentual()) {
    case TPercentualTributos::ptValorProdutos: return valorProdutos > 0 ? tributos * 100 / valorProdutos : 0;
    case TPercentualTributos::ptValorNF: return valorNF > 0 ? tributos * 100 / valorNF : 0;
    case TPercentualTributos::ptPersonalizado: return TributosPercentualPersonalizado();
    }
    // Reached only with a value outside the enumerators; it gives every path a result.
    return 0;
}

// The unit of the result depends on ImprimeDescPorPercentual: money when off, a percentage of the
// gross line when on. A discount of 5 on 4 units at 25 gives 5 / 100, so 5%. If any of the three
// is zero or negative, the percentage is 0.
double TFisNFeDANFEClass::ValorDescontoItem(double desconto, double quantidade, double valorUnitario) const
{
    if (!ImprimeDescPorPercentual) return desconto;
    if (desconto > 0 && quantidade > 0 && valorUnitario > 0) return desconto * 100 / (quantidade * valorUnitario);
    return 0;
}

bool TFisNFeDANFEClass::MostrarDescAcrescItem(double valor) const
{
    switch (ImprimeDescAcrescItem) {
    case TImprimeDescAcrescItem::idaiSempre: return true;
    case TImprimeDescAcrescItem::idaiNunca: return false;
    // Under this option a negative amount counts as no value, just like zero.
    case TImprimeDescAcrescItem::idaiComValor: return valor > 0;
    }
    return true;
}

QString TFisNFeDANFEClass::TextoDocumentosReferenciados(const TNFe& nfe) const
{
    if (!ExibeDadosDocReferenciados || nfe.ide.NFref.isEmpty()) return {};
    QString t;
    // Adds one reference in brackets and writes its label only if the text does not have it yet.
    // Two NF-e keys and then a CT-e key give "NFe Ref.:(k1), (k2), CTe Ref.:(k3)".
    auto junta = [&t](const QString& rotulo, const QString& valor) {
        if (t.isEmpty()) t = rotulo;
        else if (t.contains(rotulo)) t += QStringLiteral(", ");
        else t += QStringLiteral(", ") + rotulo;
        t += QLatin1Char('(') + valor + QLatin1Char(')');
    };
    for (const auto& r : nfe.ide.NFref) {
        if (!r.refNFe.isEmpty()) {
            // In an access key the model follows the state (2 digits), year and month (4) and CNPJ
            // (14), so it starts at index 20. The key is reduced to digits first, since a prefix
            // would shift that position. Models other than 59 and 65 are labelled as NF-e.
            const QString modelo = SoNumeros(r.refNFe).mid(20, 2);
            const QString rotulo = modelo == QLatin1String("59") ? QStringLiteral("CFe-SAT Ref.:")
                                   : modelo == QLatin1String("65") ? QStringLiteral("NFCe Ref.:") : QStringLiteral("NFe Ref.:");
            junta(rotulo, FormataChaveAcesso(r.refNFe));
        }
        if (!r.refCTe.isEmpty()) junta(QStringLiteral("CTe Ref.:"), FormataChaveAcesso(r.refCTe));
        // The kinds are tested one by one and not as alternatives, so each group that is filled
        // adds a reference of its own.
        if (r.RefECF.modelo != TModeloECF::meNenhum)
            junta(QStringLiteral("ECF Ref.:"), QStringLiteral("modelo: ") + ModeloECFParaTexto(r.RefECF.modelo)
                                                   + QStringLiteral(" ECF: ") + r.RefECF.nECF + QStringLiteral(" COO: ") + r.RefECF.nCOO);
        if (!r.RefNF.CNPJ.isEmpty())
            junta(QStringLiteral("NF Ref.:"), QStringLiteral("série: %1 número: %2 emit: %3 modelo: %4")
                                                  .arg(r.RefNF.serie).arg(r.RefNF.nNF).arg(FormatarCNPJouCPF(r.RefNF.CNPJ)).arg(r.RefNF.modelo));
        if (r.RefNFP.nNF > 0)
            junta(QStringLiteral("NFP Ref.:"), QStringLiteral("série: %1 número: %2 modelo: %3 emit: %4 IE: %5 UF: %6")
                                                   .arg(r.RefNFP.serie).arg(r.RefNFP.nNF).arg(r.RefNFP.modelo, FormatarCNPJouCPF(r.RefNFP.CNPJCPF),
                                                                                             r.RefNFP.IE, CodigoUFParaSigla(r.RefNFP.cUF)));
    }
    // The closing separator is added only when a reference was written, which keeps the block
    // empty if no entry had usable data.
    return t.isEmpty() ? t : t + SeparadorDetalhes();
}

QString TFisNFeDANFEClass::TextoContingencia(const TNFe& nfe) const
{
    static const QString tecnico = QStringLiteral("DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    switch (nfe.ide.tpEmis) {
    case TTipoEmissao::teNormal: return {};
    case TTipoEmissao::teDPEC: {
        // A missing start time, or reason below, is replaced by a blank, so the label still prints
        // and the notice keeps its shape.
        const QString dh = nfe.ide.dhCont == 0 ? QStringLiteral(" ") : FormatarDataHora(nfe.ide.dhCont);
        const QString motivo = nfe.ide.xJust.isEmpty() ? QStringLiteral(" ") : nfe.ide.xJust;
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;")
               + QStringLiteral("DATA/HORA INÍCIO: ") + dh + QLatin1Char(';') + QStringLiteral("MOTIVO CONTINGÊNCIA: ") + motivo
               + QLatin1Char(';');
    }
    // Every emission type other than normal and DPEC gets the general notice about technical
    // problems, and so would a type added later.
    default: return tecnico;
    }
}

QString TFisNFeDANFEClass::TextoProtocoloAutorizacao(const TNFe& nfe) const
{
    // The line is meant for these two contingency types and prints only with status 100, use
    // authorized. Other notes get no protocol from this method.
    const bool contingencia = nfe.ide.tpEmis == TTipoEmissao::teContingencia || nfe.ide.tpEmis == TTipoEmissao::teFSDA;
    if (!contingencia || nfe.procNFe.cStat != 100) return {};
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + nfe.procNFe.nProt + QLatin1Char(' ')
           + FormatarDataHora(nfe.procNFe.dhRecbto) + QLatin1Char(';');
}

QString TFisNFeDANFEClass::TextoSuframa(const TNFe& nfe) const
{
    return nfe.dest.ISUF.isEmpty() ? QString() : QStringLiteral("INSCRIÇÃO SUFRAMA: ") + nfe.dest.ISUF + QLatin1Char(';');
}

// Payments appear here only when the option places them in the additional data. The opening
// bracket comes with the first payment and the closing one after the loop, so the early return for
// an empty list is what prevents a lone bracket.
QString TFisNFeDANFEClass::TextoPagamentos(const TNFe& nfe) const
{
    if (ExibeCampoDePagamento != TInformacoesDePagamento::eipAdicionais || nfe.pag.isEmpty()) return {};
    QString t;
    for (const auto& p : nfe.pag) {
        t += t.isEmpty() ? QStringLiteral("Pagamento(s): (") : QStringLiteral(", ");
        t += FormaPagamentoParaDescricao(p.tPag) + QStringLiteral(" R$") + FormatarValor(p.vPag);
    }
    return t + QLatin1Char(')') + SeparadorDetalhes();
}

QString TFisNFeDANFEClass::TextoDadosAdicionais(const TNFe& nfe) const
{
    // Each part starts on a line of its own: a part that does not end in a separator is followed by one.
    const QString partes[] = {TextoProtocoloAutorizacao(nfe), TextoSuframa(nfe), TextoPagamentos(nfe), TextoDocumentosReferenciados(nfe),
                              TextoInfAdFisco(nfe), TextoObsFisco(nfe), TextoProcessosReferenciados(nfe), TextoObsCont(nfe),
                              TextoInfCpl(nfe), TextoContingencia(nfe)};
    // The array order is the printed order. The parts use semicolons as provisional line ends, and
    // these stay until the final replacement.
    QString t;
    for (const QString& p : partes) {
        if (p.isEmpty()) continue;
        // A part that already ends in a semicolon, line feed or space gets no extra separator,
        // which avoids blank lines. "A;", "B" and "C" become "A;B;C" and then three lines.
        if (!t.isEmpty() && !t.endsWith(QLatin1Char(';')) && !t.endsWith(QLatin1Char('\n')) && !t.endsWith(QLatin1Char(' ')))
            t += QLatin1Char(';');
        t += p;
    }
    // Runs once over the joined text, so semicolons typed in the note's own fields also turn into
    // line breaks.
    return t.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
}

// ---- TFisNFeDANFCEClass -------------------------------------------------------------------------

QString TFisNFeDANFCEClass::DescricaoPagamento(const TpagCollectionItem& p) const
{
    QString bandeira, autorizacao;
    const bool cartao = p.tPag == TFormaPagamento::fpCartaoCredito || p.tPag == TFormaPagamento::fpCartaoDebito;
    // Brand and authorization are filled only for credit and debit cards, and then only if the
    // payment was integrated or has an authorization code. For any other payment both stay empty.
    if (cartao && (p.tpIntegra == TTipoIntegracao::tiPagIntegrado || !p.cAut.isEmpty())) {
        bandeira = BandeiraCartaoParaDescricao(p.tBand);
        autorizacao = QStringLiteral("- Aut: ") + p.cAut;
    }
    QString r;
    // The options choose the parts, but their order is fixed: type, brand, authorization. Each of
    // the first two adds a trailing space even when its text is empty.
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaTipo)) r += FormaPagamentoParaDescricao(p.tPag) + QLatin1Char(' ');
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaBandeira)) r += bandeira + QLatin1Char(' ');
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaAutorizacao)) r += autorizacao;
    return r;
}

QString TFisNFeDANFCEClass::TextoQRCode(const TNFe& nfe) const
{
    // The QR text carried by the document is used as it is, apart from trimming. It is built anew
    // only when missing, and without a component the result is empty, so callers must cope with an
    // empty string.
    if (!nfe.infNFeSupl.qrCode.trimmed().isEmpty()) return nfe.infNFeSupl.qrCode.trimmed();
    return FisNFe() ? FisNFe()->MontaURLQRCode(nfe) : QString();
}

QString TFisNFeDANFCEClass::URLConsulta(const TNFe& nfe) const
{
    // Follows the same order as TextoQRCode: the address in the document first, then the
    // component's answer for the state, environment and layout version, and otherwise an empty
    // string.
    if (!nfe.infNFeSupl.urlChave.isEmpty()) return nfe.infNFeSupl.urlChave;
    return FisNFe() ? FisNFe()->PegaURLConsultaNFCe(nfe.ide.cUF, nfe.ide.tpAmb, nfe.infNFe.GetVersao()) : QString();
}

QString TFisNFeDANFCEClass::TextoTributosLei(const TNFe& nfe) const
{
    if (ImprimeTributos == TTributos::trbNenhum) return {};
    // The three shares are fields of this object and are not read from the note, so they must be
    // set for each document before printing.
    const Currency soma = vTribFed + vTribEst + vTribMun;
    // The split line needs a sum above zero. Without one, the separate mode falls through to the
    // single total from the note, and if that is zero too, nothing is printed.
    if (ImprimeTributos == TTributos::trbSeparadamente && soma > Currency())
        return QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ %1 Federal R$ %2 Estadual R$ %3 Municipal R$ %4")
            .arg(FormatarValor(soma), FormatarValor(vTribFed), FormatarValor(vTribEst), FormatarValor(vTribMun));
    if (nfe.total.ICMSTot.vTotTrib > Currency())
        return QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ %1").arg(FormatarValor(nfe.total.ICMSTot.vTotTrib));
    return {};
}

} // namespace nfe::danfe
