// The main window's entries of products and stock.
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "stock/formEstoqueBusca.h"
#include "stock/formEstoqueFabricante.h"
#include "stock/formEstoqueReajuste.h"

namespace {

// The product search is opened once at a time (F6 from any window).
void abreBuscaMercadoria()
{
    static bool aberta = false;
    if (aberta) return;
    aberta = true;
    try {
        AbreFormModal<TformEstoqueBusca>(formPrincipal);
    } catch (...) {
        aberta = false;
        throw;
    }
    aberta = false;
}

const bool registrados = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Mercadorias")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Mercadorias"), abreBuscaMercadoria, {}, QKeySequence(Qt::Key_F6),
                             QStringLiteral("actCadMercadoria")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Fabricante")}, QStringLiteral("Diversos"),
                             QStringLiteral("Fabricante"), [] { AbreFormModal<TformEstoqueFabricante>(formPrincipal); }, {}, {},
                             QStringLiteral("actCadFabricante")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("&Reajustar Preços")}, QStringLiteral("Gerenciar Preços"),
                             QStringLiteral("Reajustar Preços"), [] { AbreFormModal<TformEstoqueReajuste>(formPrincipal); }, {},
                             {}, QStringLiteral("actReajustarPrecos")});
    return true;
}();

} // namespace
