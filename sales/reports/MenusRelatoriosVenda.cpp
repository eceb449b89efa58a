// The sales reports' entries of the main menu ("Pré-Venda" > "Relatórios").

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "sales/reports/formVendaRelComissao.h"

namespace {

const bool registrado = [] {
    const QString preVenda = QStringLiteral("Pré-&Venda"), relatorios = QStringLiteral("&Relatórios");
    MenuPrincipal::Registra({{preVenda, relatorios, QStringLiteral("Comissão")}, QStringLiteral("Relatórios"), QStringLiteral("Comissão"),
                             [] { AbreFormModal<TformVendaRelComissao>(formPrincipal); }, {}, {}, QStringLiteral("Comissao1Click")});
    return true;
}();

} // namespace
