// The main window's entries of the product maintenance utilities: moving a duplicate's movements,
// deactivating products without movement and writing the cost into past sale lines.
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "stock/FuncionarioDoMenu.h"
#include "stock/formEstoqueAtuCustoVenda.h"
#include "stock/formEstoqueDestativaMerc.h"
#include "stock/formEstoqueTransfMerc.h"

namespace {

// Registered during the initialisation of the globals, before any window can be counted on, so the
// lambdas read formPrincipal only when an entry is chosen. The entries just open windows; the work
// on the products is not done here.
const bool registrado = [] {
    // Opens its window directly, with no employee asked for at the menu, as the cost entry below
    // does too.
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Transferir Lançamentos")}, QStringLiteral("Transferência de Mercadoria"),
                             QStringLiteral("Transferir Lançamentos"), [] { AbreFormModal<TformEstoqueTransfMerc>(formPrincipal); }, {}, {},
                             QStringLiteral("TransferirLancamentos1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Desativar Mercadoria")}, QStringLiteral("Gerenciar Saldos"),
                             QStringLiteral("Desativar Mercadoria"),
                             [] {
                                 // A result of 0 or less leaves the window closed. The message
                                 // asks for a menu set to "Pedir Senha", since the deactivation is
                                 // recorded under an employee. The number is only tested here, not
                                 // handed to the window.
                                 if (FuncionarioDoMenu(QStringLiteral("O menu \"Desativar Mercadoria\" tem que estar configurado\r"
                                                                      "para \"Pedir Senha\", para que no acerto fique registrado\r"
                                                                      "o funcionário!")) > 0)
                                     AbreFormModal<TformEstoqueDestativaMerc>(formPrincipal);
                             },
                             {}, {}, QStringLiteral("DesativarMercadoria1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Atualizar Preço de Custo")}, QStringLiteral("Gerenciar Preços"),
                             QStringLiteral("Atualizar Preço de Custo"), [] { AbreFormModal<TformEstoqueAtuCustoVenda>(formPrincipal); }, {},
                             {}, QStringLiteral("AtualizarPrecodeCusto1")});
    return true;
}();

} // namespace
