// The technical-assistance entries of the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/assistance/formAssGerParcela.h"
#include "verticals/assistance/formAssRelatorio.h"

namespace {

// Registers two menu entries while the program's static objects are initialised, so no other code
// has to call it; the constant exists just to run the lambda. Each entry opens its window modally.
const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"),
                              QStringLiteral("&Gerar Contratos")},
                             QStringLiteral("Assistência Técnica"), QStringLiteral("Gerar Contratos"),
                             [] { AbreFormModal<TformAssGerParcela>(formPrincipal); }, {}, {}, QStringLiteral("GerarContratosAss1Click")});
    // As above, formPrincipal is read inside the inner lambda, when the entry is chosen, and not
    // at registration, which runs before main.
    MenuPrincipal::Registra({{QStringLiteral("&Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"),
                              QStringLiteral("Relatório de Contratos")},
                             QStringLiteral("Assistência Técnica"), QStringLiteral("Relatório de Contratos"),
                             [] { AbreFormModal<TformAssRelatorio>(formPrincipal); }, {}, {}, QStringLiteral("RelatoriodeContratosAss1Click")});
    return true;
}();

} // namespace
