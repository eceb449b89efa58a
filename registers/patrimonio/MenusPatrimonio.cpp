// The main window's entries of the fixed assets: the register, the sections, the movements and
// the two reports.
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/patrimonio/dmPAT.h"
#include "registers/patrimonio/formPatrimonio.h"

namespace {

// The initializer runs once while the program's statics are set up, before any window exists; the
// bool is there only to make it run. For that reason the entries hold lambdas: formPrincipal is
// read when the user picks the entry, not at registration.
const bool registrado = [] {
    const QString menu = QStringLiteral("&Patrimônio");
    MenuPrincipal::Registra({{menu, QStringLiteral("Ítens do Patrimônio")}, QStringLiteral("Patrimônio"), QStringLiteral("Ítens do Patrimônio"),
                             [] { AbreFormModal<TformPatrimonioCad>(formPrincipal); }, {}, {}, QStringLiteral("ItensPatrimonioClick")});
    MenuPrincipal::Registra({{menu, QStringLiteral("Movimentação")}, QStringLiteral("Patrimônio"), QStringLiteral("Movimentação"),
                             [] { AbreFormModal<TformPatrimonioMovimentoCad>(formPrincipal); }, {}, {}, QStringLiteral("MovimentacaoPatrimonioClick")});
    // A path of three parts puts both reports in a Patrimônio submenu of the reports menu, while
    // the two entries above sit directly under their own menu.
    const QString relatorios = QStringLiteral("&Relatórios"), patrimonio = QStringLiteral("Patrimônio");
    MenuPrincipal::Registra({{relatorios, patrimonio, QStringLiteral("Relação do Patrimônio")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Relação do Patrimônio"), [] { AbreFormModal<TformPatrimonioRelatorio>(formPrincipal); }, {}, {},
                             QStringLiteral("RelacaoPatrimonioClick")});
    MenuPrincipal::Registra({{relatorios, patrimonio, QStringLiteral("Movimentação do Patrimônio")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Movimentação do Patrimônio"), [] { AbreFormModal<TformPatrimonioRelMovimento>(formPrincipal); },
                             {}, {}, QStringLiteral("RelMovimentacaoPatrimonioClick")});
    // The section table has no window class here; it joins the auxiliary registers with a function
    // that fetches its data set. dmPAT is still null at this point, so the pointer must be read on
    // use.
    CadastrosAuxiliares::Acrescenta({"CadSessaoClick", "Patrimônio", "Sessão", "Sessão do Patrimônio", [] { return dmPAT->cdsSessao; },
                                     {QStringLiteral("Patrimônio")}, "Sessão"});
    return true;
}();

} // namespace
