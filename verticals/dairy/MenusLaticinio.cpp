// The dairy's entries of the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/dairy/formLaticinioColeta.h"
#include "verticals/dairy/formLaticinioFechamento.h"

namespace {

const bool menusLaticinio = [] {
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Coleta de Leite")},
                             QStringLiteral("Laticínio"), QStringLiteral("Coleta de Leite"),
                             [] { AbreFormModal<TformLaticinioColeta>(formPrincipal); }, {}, {}, QStringLiteral("ColetadeLeite1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Fechamento")},
                             QStringLiteral("Laticínio"), QStringLiteral("Fechamento"),
                             [] { AbreFormModal<TformLaticinioFechamento>(formPrincipal); }, {}, {}, QStringLiteral("FechamentoLeite1Click")});
    return true;
}();

} // namespace
