// The workshop's fleet, trips and man-hours in the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/fleet/formAgendamentoEntregaMontagem.h"
#include "verticals/fleet/formControleHomemHora.h"
#include "verticals/fleet/formControleTransportes.h"
#include "verticals/fleet/formFrota.h"

namespace {

// The lambda runs during static initialisation, so the entries are registered before main does its
// work and no other code has to call this one. The constant itself only gives the lambda a place
// to run.
const bool menusFrota = [] {
    const QString preVenda = QStringLiteral("Pré-&Venda"), cadastros = QStringLiteral("&Cadastros");
    // The window is created by the lambda when the entry is chosen, not at registration.
    // formPrincipal is also named inside it, so the main window need not exist yet at this point.
    MenuPrincipal::Registra({{preVenda, cadastros, QStringLiteral("Controle de Transportes")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Controle de Transportes"), [] { AbreFormModal<TformControleTransportes>(formPrincipal); }, {}, {},
                             QStringLiteral("ControledeTransportes1Click")});
    MenuPrincipal::Registra({{preVenda, cadastros, QStringLiteral("Controle Homem Hora")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Controle Homem Hora"), [] { AbreFormModal<TformControleHomemHora>(formPrincipal); }, {}, {},
                             QStringLiteral("ControleHomemHora1Click")});
    // The one entry here that does not sit under the shared preVenda caption; its path has four
    // levels instead of three.
    MenuPrincipal::Registra({{QStringLiteral("&Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Assistência Técnica"), QStringLiteral("Frota")},
                             QStringLiteral("Assistência Técnica"), QStringLiteral("Frota"), [] { AbreFormModal<TformFrota>(formPrincipal); }, {}, {},
                             QStringLiteral("Frota1Click")});
    MenuPrincipal::Registra({{preVenda, QStringLiteral("&Relatórios"), QStringLiteral("Entregas")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Entregas"), [] { AbreFormModal<TformAgendamentoEntregaMontagem>(formPrincipal); }, {}, {},
                             QStringLiteral("Entregas1Click")});
    return true;
}();

} // namespace
