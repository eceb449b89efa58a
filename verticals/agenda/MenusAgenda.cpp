// The process agenda in the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/agenda/formProcessoAgenda.h"

namespace {

// Adds the Processos entry to the main menu during static initialisation, through a lambda whose
// result is merely a placeholder; choosing the entry opens TformProcessoAgenda modally over
// formPrincipal.
const bool menuAgenda = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Processos")}, QStringLiteral("Diversos"),
                             QStringLiteral("Processos"), [] { AbreFormModal<TformProcessoAgenda>(formPrincipal); }, {}, {},
                             QStringLiteral("Processos1Click")});
    return true;
}();

} // namespace
