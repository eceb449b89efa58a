// The technical-assistance entries of the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/assistance/formAssGerParcela.h"

namespace {

const bool menus = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"),
                              QStringLiteral("&Gerar Contratos")},
                             QStringLiteral("Assistência Técnica"), QStringLiteral("Gerar Contratos"),
                             [] { AbreFormModal<TformAssGerParcela>(formPrincipal); }, {}, {}, QStringLiteral("GerarContratosAss1Click")});
    return true;
}();

} // namespace
