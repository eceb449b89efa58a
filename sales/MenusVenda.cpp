// The main window's entry of the sale note window ("Pré-Venda", F7), until the sale list opens it.
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "sales/formVendaCadastro.h"

namespace {

void abrePreVenda()
{
    ModoNota modo = ModoNota::Venda;
    if (PegaParametro(QStringLiteral("VE_TRABALHA_ORCTO")).Ligado()) {
        const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"),
                                               PegaParametro(QStringLiteral("VE_TITULO_VENDA")).Texto().trimmed(),
                                               PegaParametro(QStringLiteral("VE_TITULO_ORCTO")).Texto().trimmed());
        if (escolha <= 0) return;
        modo = escolha == 2 ? ModoNota::Orcamento : ModoNota::Venda;
    }
    TformVendaCadastro janela(formPrincipal, modo);
    janela.IdMovimentoInicial = 0;
    Dialogos::Modal(janela);
}

const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Vendas"), QStringLiteral("Pré-&Venda")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Nota de Venda"), abrePreVenda, {}, QKeySequence(Qt::Key_F7),
                             QStringLiteral("actCadNotaVenda")});
    return true;
}();

} // namespace
