/*
 * Holds one table of callbacks for the whole program, so that the sale code can open windows and
 * prints without linking against the areas that provide them. The Define functions store a
 * callable in the table, replacing the one before, and the functions at the end run theirs only
 * when it is set.
 */
#include "sales/GanchosVenda.h"

#include "finance/formContaCadastro.h"

#include <QApplication>

GanchosVenda& ganchosVenda()
{
    // Built on the first call, so a Define function run during static initialisation finds the
    // table ready whatever the order of the source files.
    static GanchosVenda g;
    return g;
}

// As in the other Define functions, passing an empty function unsets the hook.
void DefineImpressaoNota(ImpressaoNotaVenda a) { ganchosVenda().impressao = std::move(a); }
void DefineAprovacaoOrcamento(AcaoNotaVenda a) { ganchosVenda().aprovacaoOrcamento = std::move(a); }
void DefineParcelasNota(AcaoNotaVenda a) { ganchosVenda().parcelas = std::move(a); }
void DefineConferenciaNota(AcaoNotaVenda a) { ganchosVenda().conferencia = std::move(a); }
void DefineRequisicaoNota(AcaoRequisicaoNota a) { ganchosVenda().requisicao = std::move(a); }
void DefineEncerramentoNota(AcaoNotaVenda a) { ganchosVenda().encerramento = std::move(a); }
void DefineDadosAdicionaisLinha(AcaoLinhaVenda a) { ganchosVenda().dadosAdicionaisLinha = std::move(a); }
void DefinePrecoUnitarioLinha(AcaoLinhaVenda a) { ganchosVenda().precoUnitarioLinha = std::move(a); }
void DefineAcertoConsignacao(AcaoConsignacao a) { ganchosVenda().acertoConsignacao = std::move(a); }
void DefineRelatorioVendaConsignada(AcaoConsignacao a) { ganchosVenda().relatorioVendaConsignada = std::move(a); }
void DefinePaginaMedicao(MontaPaginaNota m) { ganchosVenda().paginaMedicao = std::move(m); }
void DefinePaginaCheckList(MontaPaginaNota m) { ganchosVenda().paginaCheckList = std::move(m); }
void DefineImpressoesOrdemServico(AcaoNotaVenda checkList, AcaoNotaVenda custos)
{
    ganchosVenda().impressaoCheckList = std::move(checkList);
    ganchosVenda().impressaoCustos = std::move(custos);
}
// A plain flag, not a counter: it stays set until a call with false.
void OcultaFaturamentoNota(bool ocultar) { ganchosVenda().faturamentoOculto = ocultar; }

void ImprimeNotaVenda(int idMovimento, ModoNota modo)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test before each
    // run.
    if (ganchosVenda().impressao) ganchosVenda().impressao(idMovimento, modo);
}

void AprovaOrcamento(int idMovimento)
{
    if (ganchosVenda().aprovacaoOrcamento) ganchosVenda().aprovacaoOrcamento(idMovimento);
}

void AbreParcelasNota(int idMovimento)
{
    // activeWindow() is null when no window of the application is active, so the browser's parent
    // may be null.
    if (ganchosVenda().parcelas) ganchosVenda().parcelas(idMovimento);
    else AbreContasVenda(QApplication::activeWindow(), idMovimento);
}

void ImprimeAcertoConsignacao(const ImpressaoConsignacao& i)
{
    if (ganchosVenda().acertoConsignacao) ganchosVenda().acertoConsignacao(i);
}

void ImprimeVendaConsignada(const ImpressaoConsignacao& i)
{
    if (ganchosVenda().relatorioVendaConsignada) ganchosVenda().relatorioVendaConsignada(i);
}
