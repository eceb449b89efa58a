// The software-house support entries of the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/formGeraContratos.h"

namespace {

const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("Software"), QStringLiteral("&Gerar Contratos")}, QStringLiteral("Software"),
                             QStringLiteral("Gerar Contratos"), [] { AbreFormModal<TformContaGeraParcela>(formPrincipal); }, {}, {},
                             QStringLiteral("GerarContratos1Click")});
    return true;
}();

} // namespace
