// The dairy's entries of the main menu.

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "verticals/dairy/formLaticinioColeta.h"
#include "verticals/dairy/formLaticinioFechamento.h"
#include "verticals/dairy/formLaticinioProducao.h"

namespace {

// Adds the dairy entries to the main menu as a side effect of initializing a constant, so no
// function has to be called for them to appear. The lambda runs during static initialization and
// hands each entry over with a callback. The callbacks capture nothing and read formPrincipal only
// when the entry is chosen, so the main form need not exist yet at registration. All but the
// settings entry open a modal form.
const bool menusLaticinio = [] {
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Coleta de Leite")},
                             QStringLiteral("Laticínio"), QStringLiteral("Coleta de Leite"),
                             [] { AbreFormModal<TformLaticinioColeta>(formPrincipal); }, {}, {}, QStringLiteral("ColetadeLeite1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Fechamento")},
                             QStringLiteral("Laticínio"), QStringLiteral("Fechamento"),
                             [] { AbreFormModal<TformLaticinioFechamento>(formPrincipal); }, {}, {}, QStringLiteral("FechamentoLeite1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Tipo de Leite")}, QStringLiteral("Laticínio"), QStringLiteral("Tipo de Leite"),
                             [] { AbreFormModal<TformTipoLeite>(formPrincipal); }, {}, {}, QStringLiteral("TipodeLeite1Click")});
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Produção")}, QStringLiteral("Laticínio"), QStringLiteral("Produção"),
                             [] { AbreFormModal<TformLaticinioProducao>(formPrincipal); }, {}, {}, QStringLiteral("ProducaoLeite1Click")});
    // The path has three levels here, which puts the entry under a Relatórios submenu; the caption
    // is longer than the last level, because "Produção" alone is already the data entry form.
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Relatórios"), QStringLiteral("Produção")}, QStringLiteral("Laticínio"),
                             QStringLiteral("Relatório da Produção"), [] { AbreFormModal<TformLaticinioRelProducao>(formPrincipal); }, {}, {},
                             QStringLiteral("RelProducaoLeite1Click")});
    // The dairy's parameters (sector LT).
    MenuPrincipal::Registra({{QStringLiteral("Laticínio"), QStringLiteral("Configurações")}, QStringLiteral("Laticínio"), QStringLiteral("Configurações"),
                             [] { formPrincipal->AbreConfiguracoes(QStringLiteral("Configurações do módulo Laticínio"), QStringLiteral("LT")); }, {},
                             {}, QStringLiteral("ConfiguracoesLeite1Click")});
    // The value carries no information; it only gives the constant an initializer, and so the
    // lambda a moment to run.
    return true;
}();

} // namespace
