#pragma once
// Windows and prints of later areas that the sale note window opens. Each area installs its hook
// when its library is linked (the Define… functions, at start-up); while a hook is unset its
// command does nothing and the buttons it alone serves are disabled. Every hook the window offers
// is a member of GanchosVenda: a later package adds its own there.

#include "sales/NotaVenda.h"

#include <QDate>

#include <functional>

class QWidget;

using AcaoNotaVenda = std::function<void(int idMovimento)>;
// The note's requisition, from its goods pages or (consumo) its consumption material page.
using AcaoRequisicaoNota = std::function<void(int idMovimento, bool consumo)>;
using ImpressaoNotaVenda = std::function<void(int idMovimento, ModoNota modo)>;
using AcaoLinhaVenda = std::function<void(int idMovimento, int idItem)>;
// The print of a consignment note: the settlement on the text printer (every good, or from a start
// date on) and, for the one company that asked for it, the consigned-sale report.
struct ImpressaoConsignacao {
    int idMovimento = 0;
    bool todas = true;             // every good ("Sim"), else without the goods wholly returned
    QDate inicio;                  // goods from this date on
    bool agrupaFuncionario = false;   // grouped by employee and entry date
};
using AcaoConsignacao = std::function<void(const ImpressaoConsignacao&)>;
// A page that a later area fills: the builder gets the empty page once, when the window is built;
// it follows the note shown through TformVendaCadastro::notaMostrada.
using MontaPaginaNota = std::function<void(QWidget* pagina)>;

struct GanchosVenda {
    // The sale print form (after "Faturar" with VE_FATURAR_IMPRIME, and the print command).
    ImpressaoNotaVenda impressao;
    // The quote approval (the "Aprovar" button of quote mode).
    AcaoNotaVenda aprovacaoOrcamento;
    // The note's instalments; unset: the accounts browser on them.
    AcaoNotaVenda parcelas;
    // The "Conferência" button of the goods lines (consignment, clothing manufacture, technical
    // assistance and workshops): the check-out of the note's goods, or in the service businesses
    // the summary of its consumption material.
    AcaoNotaVenda conferencia;
    // The requisition window of a note: with GE_TRABALHA_REQ the button "Requisição" opens it, and
    // a sale note saved without lines offers it ("Requisitar mercadoria agora?").
    AcaoRequisicaoNota requisicao;
    // "Encerrar": the completion of a service order (or, with VE_BOTAO_ENCERRAR, of any sale note).
    AcaoNotaVenda encerramento;
    // "Dados Adicionais" of a goods line (a vehicle's plate, RENAVAM and city), opened on the line
    // just saved when its product's first classification is VE_CLASSIF_PLACA.
    AcaoLinhaVenda dadosAdicionaisLinha;
    // Where goods leave by requisition, changing a line offers its unit price ("Preço Unitário").
    AcaoLinhaVenda precoUnitarioLinha;
    // The consignment settlement print and the consigned-sale report; unset, the note is stored
    // and nothing is printed.
    AcaoConsignacao acertoConsignacao;
    AcaoConsignacao relatorioVendaConsignada;
    // The service order's measurements page and the vehicle check list page.
    MontaPaginaNota paginaMedicao;
    MontaPaginaNota paginaCheckList;
    // The service order's vehicle check-in sheet and its trip and man-hour cost prints (buttons of
    // the check list page, shown while installed; the cost prints also from the costs page).
    AcaoNotaVenda impressaoCheckList;
    AcaoNotaVenda impressaoCustos;
    // A caller that opens one note for inspection hides its "Faturar" while set (the audit release list).
    bool faturamentoOculto = false;
};
GanchosVenda& ganchosVenda();

void DefineImpressaoNota(ImpressaoNotaVenda imprimir);
void DefineAprovacaoOrcamento(AcaoNotaVenda aprovar);
void DefineParcelasNota(AcaoNotaVenda abrir);
void DefineConferenciaNota(AcaoNotaVenda conferir);
void DefineRequisicaoNota(AcaoRequisicaoNota requisitar);
void DefineEncerramentoNota(AcaoNotaVenda encerrar);
void DefineDadosAdicionaisLinha(AcaoLinhaVenda abrir);
void DefinePrecoUnitarioLinha(AcaoLinhaVenda abrir);
void DefineAcertoConsignacao(AcaoConsignacao imprimir);
void DefineRelatorioVendaConsignada(AcaoConsignacao imprimir);
void DefinePaginaMedicao(MontaPaginaNota montar);
void DefinePaginaCheckList(MontaPaginaNota montar);
void DefineImpressoesOrdemServico(AcaoNotaVenda checkList, AcaoNotaVenda custos);
void OcultaFaturamentoNota(bool ocultar);

// Run the installed hook (nothing while none is; the instalments open the accounts browser).
void ImprimeNotaVenda(int idMovimento, ModoNota modo = ModoNota::Venda);
void AprovaOrcamento(int idMovimento);
void AbreParcelasNota(int idMovimento);
void ImprimeAcertoConsignacao(const ImpressaoConsignacao& impressao);
void ImprimeVendaConsignada(const ImpressaoConsignacao& impressao);
