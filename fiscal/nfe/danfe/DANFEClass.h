/*
 * Holds the print options and the text-building interface of two sibling report classes on
 * TFisDeDANFeReport's side of the hierarchy. The options are mostly public fields, so a caller
 * sets them before printing and the renderer reads them while it runs. Options that depend on each
 * other, or that go with a second value, sit behind setters instead. The text methods are const
 * and take the document as an argument, so they keep no state between documents; the virtual ones
 * let a layout replace a single text without touching the rest.
 */
#pragma once
// The settings and texts shared inside one family of layouts: the NF-e DANFE layouts (portrait,
// landscape, simplified) print the same product details and additional data; the two DANFC-e
// renderings (report and receipt) the same payment lines.

#include "fiscal/nfe/danfe/DFeReport.h"

#include <set>

namespace nfe::danfe {

// The print enumerations shared with the engine (TImprimirUnidQtdeValor, TImprimeDescAcrescItem,
// TPosRecibo, TPosReciboLayout, TPercentualTributos, TDetFormato) are those of the code tables.
enum class TDescricaoPagamento : uint8_t { icaTipo, icaBandeira, icaAutorizacao };

enum class TDetVeiculo : uint8_t {
    dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb, dv_nMotor,
    dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN, dv_condVeic, dv_cMod,
    dv_cCorDENATRAN, dv_lota, dv_tpRest
};
enum class TDetMedicamento : uint8_t { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum class TDetArmamento : uint8_t { da_tpArma, da_nSerie, da_nCano, da_descr };
enum class TDetCombustivel : uint8_t { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum class TDetRastro : uint8_t { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

class TFisNFeDANFEClass : public TFisDFeDANFeReport {
public:
    TFisNFeDANFEClass();

    TImprimirUnidQtdeValor ImprimeValor = TImprimirUnidQtdeValor::iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TImprimeDescAcrescItem ImprimeDescAcrescItem = TImprimeDescAcrescItem::idaiSempre;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    // These five sets start empty, so no detail field is selected until the caller inserts the
    // ones wanted. A set also means that inserting a field twice has no effect and that insertion
    // order is not kept.
    std::set<TDetVeiculo> DetVeiculos;
    std::set<TDetMedicamento> DetMedicamentos;
    std::set<TDetArmamento> DetArmamentos;
    std::set<TDetCombustivel> DetCombustiveis;
    std::set<TDetRastro> DetRastros;
    bool ExpandirDadosAdicionaisAuto = false;
    TInformacoesDePagamento ExibeCampoDePagamento = TInformacoesDePagamento::eipNunca;

    TPercentualTributos TributosPercentual() const { return m_tributosPercentual; }
    double TributosPercentualPersonalizado() const { return m_percentualPersonalizado; }
    // The percentage mode and the custom figure are private, so code outside the class changes
    // them through these two setters and reads them back through the getters above.
    void SetTributosPercentual(TPercentualTributos valor);
    void SetTributosPercentualPersonalizado(double valor);

    QString TextoInfAdProd(const TNFe& nfe, int item) const override;
    virtual QString TextoVeiculo(const TNFe& nfe, int item) const;
    virtual QString TextoMedicamentos(const TNFe& nfe, int item) const;
    virtual QString TextoArmamentos(const TNFe& nfe, int item) const;
    virtual QString TextoCombustivel(const TNFe& nfe, int item) const;
    virtual QString TextoRastros(const TNFe& nfe, int item) const;
    virtual double ValorDescontoItem(double desconto, double quantidade, double valorUnitario) const;
    virtual QString TextoDocumentosReferenciados(const TNFe& nfe) const;
    virtual QString TextoContingencia(const TNFe& nfe) const;
    virtual double PercentualTributos(double tributos, double valorProdutos, double valorNF) const;
    virtual QString TextoValorAproximadoTributos(const TNFe& nfe, int item) const;
    QString TextoProtocoloAutorizacao(const TNFe& nfe) const;
    QString TextoSuframa(const TNFe& nfe) const;
    QString TextoPagamentos(const TNFe& nfe) const;
    QString TextoDadosAdicionais(const TNFe& nfe) const;   // its ";" already turned into CR LF
    bool MostrarDescAcrescItem(double valor) const;

private:
    TPercentualTributos m_tributosPercentual = TPercentualTributos::ptValorProdutos;
    double m_percentualPersonalizado = 0;
};

class TFisNFeDANFCEClass : public TFisDFeDANFeReport {
public:
    int LarguraBobina = 302;            // screen pixels at 96 per inch (302 is 80 mm)
    bool ImprimeDescAcrescItem = true;
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;
    bool ImprimeLogoLateral = false;
    int EspacoFinal = 38;
    // Type and card brand are selected from the start; the authorization has to be inserted by the
    // caller.
    std::set<TDescricaoPagamento> DescricaoPagamentos{TDescricaoPagamento::icaTipo, TDescricaoPagamento::icaBandeira};

    bool ImprimeEmUmaLinha() const { return m_umaLinha; }
    bool ImprimeEmDuasLinhas() const { return m_duasLinhas; }
    // Turning one form on turns the other off, so both flags are never true together. Turning a
    // form off leaves the other alone, so both can be false: after SetImprimeEmUmaLinha(true) and
    // then SetImprimeEmUmaLinha(false), neither is set.
    void SetImprimeEmUmaLinha(bool v) { m_umaLinha = v; if (v) m_duasLinhas = false; }
    void SetImprimeEmDuasLinhas(bool v) { m_duasLinhas = v; if (v) m_umaLinha = false; }

    // The ESC/POS receipt reads this to choose between the consumer and company copy labels, and
    // prints either label just while the document has no protocol number.
    bool ViaConsumidor = false;
    // Fallback for the change line: the ESC/POS receipt uses it when the document's own vTroco is
    // not above zero.
    Currency ValorTroco;

    virtual QString DescricaoPagamento(const TpagCollectionItem& pagamento) const;

    // Shared by both renderings: the QR text, the consultation address and the tax line.
    QString TextoQRCode(const TNFe& nfe) const;
    QString URLConsulta(const TNFe& nfe) const;
    QString TextoTributosLei(const TNFe& nfe) const;   // empty when none is printed

private:
    // Write these through the setters, even inside the class, since the rule that they exclude
    // each other is kept there and nowhere else.
    bool m_umaLinha = false;
    bool m_duasLinhas = false;
};

} // namespace nfe::danfe
