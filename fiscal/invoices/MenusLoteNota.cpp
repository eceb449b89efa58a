// The main window's entry of the emission batch, the transport window's "Im&primir" of the note
// on the pre-printed form, the billing queue the invoice search opens and its view of a sale.
#include "fiscal/invoices/FilaFaturamento.h"
#include "fiscal/invoices/LayoutsNotaFiscal.h"
#include "fiscal/invoices/formEstoqueFaturamento.h"
#include "fiscal/invoices/formEstoqueLoteEmissaoNF.h"
#include "fiscal/invoices/formNotaFiscalBusca.h"
#include "fiscal/invoices/formNotaFiscalTransportadoraCad.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "sales/formVendaCadastro.h"
#include "stock/dmENS.h"

#include <QSqlQuery>

namespace {

QStringList observacaoDaNota(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBSERVACAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    return q.next() ? EmissaoLoteNota::LinhasObservacao(q.value(0).toString(), 100000) : QStringList();
}

// "Im&primir" of the transport window: the layout of the form in use (GE_CODIGO_IMP_NF).
void imprimeFormulario(QWidget* dono, int idMovimento)
{
    const int modelo = PegaParametro(QStringLiteral("GE_CODIGO_IMP_NF")).Inteiro(0);
    if (modelo == 5 || modelo == 6) {
        ImprimeNotaFormularioUnica(dono, idMovimento, observacaoDaNota(idMovimento));
        return;
    }
    ImprimeNotaModelo(dono, idMovimento, modelo, observacaoDaNota(idMovimento));
}

// "Visualizar" of the billing queue: the queued sale in the sale window's view mode.
bool visualizaVenda(QWidget* dono, int idMovimento)
{
    dmENS->dspMovimentoSaidaTag = -idMovimento;
    struct Volta {
        ~Volta() { dmENS->dspMovimentoSaidaTag = 0; }
    } volta;
    TformVendaCadastro janela(dono, ModoNota::Venda);
    return janela.VisualizaParaFaturamento();
}

const bool registrado = [] {
    documentosNotaFiscal().formulario = imprimeFormulario;
    FilaFaturamento::VisualizaVenda = visualizaVenda;
    janelaFaturamento() = [](QWidget* dono) {
        TformEstoqueFaturamento janela(dono);
        Dialogos::Modal(janela);
        return janela.NotaCriada;
    };
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Notas Fiscais"), QStringLiteral("&Emissão de Nota Fiscal")},
                             QStringLiteral("Notas Fiscais"), QStringLiteral("Emissão de Nota Fiscal"),
                             [] { AbreFormModal<TformEstoqueLoteEmissaoNF>(formPrincipal); }, {}, {}, QStringLiteral("actLoteEmissaoNF")});
    return true;
}();

} // namespace
