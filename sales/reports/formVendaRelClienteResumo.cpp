/*
 * Builds a customer sales summary from the filters on screen and passes it to the general print
 * window. The constructor adds the filter rows to the base window's form. On printing, imprime
 * copies them into a ResumoClientes::Filtro, which Recusa must accept before Calcula runs, and
 * Lista turns the result into the data set that AbreImpressao receives. No branch of imprime
 * closes the window, so the user can change a filter and run again.
 */
#include "sales/reports/formVendaRelClienteResumo.h"

#include "framework/Parametros.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/reports/ResumoClientes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

TformVendaRelClienteResumo::TformVendaRelClienteResumo(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelClienteResumo"), QStringLiteral("Resumo de Vendas por Cliente"))
{
    // imprime casts the item's position to ResumoClientes::Ordem, so the items must stay in the
    // order of that enum. The same holds for cbTipoNota, cbModelo and cbCidade.
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Nome Cliente"), QStringLiteral("Maior Compra"), QStringLiteral("Menor Compra")}, 1);
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    edPrimeiros = Nomeado(new QSpinBox(this), "edPrimeiros");
    edPrimeiros->setRange(0, 999999);
    edPrimeiros->setMaximumWidth(100);
    filtros->addRow(QStringLiteral("Clientes que mais compram: Sair primeiros (0 = todos)"), edPrimeiros);
    cbTipoNota = opcoes("cbTipoNota", {QStringLiteral("Ordem de Serviço"), QStringLiteral("Venda de Peças"), QStringLiteral("Todas")}, 2);
    // Disabling locks the choice but not its use: imprime still reads the index the combo was left
    // on.
    cbTipoNota->setEnabled(RelatorioVenda::TemServicos());
    filtros->addRow(QStringLiteral("Tipo de Nota"), cbTipoNota);
    cbCadastrados = marca("cbCadastrados", QStringLiteral("Somente clientes cadastrados"), true);
    filtros->addRow(cbCadastrados);
    cbModelo = opcoes("cbModelo", {QStringLiteral("Total dos meses agrupado"), QStringLiteral("Mês a mês - máx.6 meses (Formato: Retrato)"),
                                   QStringLiteral("Mês a mês - máx.12 meses (Formato: Paisagem) ")});
    filtros->addRow(QStringLiteral("Modelo"), cbModelo);
    cbCidade = opcoes("cbCidade", {QStringLiteral("Dentro"), QStringLiteral("Fora"), QStringLiteral("Todos")}, 2);
    filtros->addRow(QStringLiteral("Com relação à cidade local"), cbCidade);
    cbValor = opcoes("cbValor", {QStringLiteral("Líquido"), QStringLiteral("Bruto")});
    filtros->addRow(QStringLiteral("Valor"), cbValor);
    const bool consignada = PegaRamoAtividade().toUpper().contains(QLatin1String("CONSIGNADA"));
    cbValor->setVisible(consignada);
    // QFormLayout keeps the label as a separate widget, so hiding the combo alone would leave
    // "Valor" standing on an empty row.
    if (QWidget* rotulo = filtros->labelForField(cbValor)) rotulo->setVisible(consignada);
}

void TformVendaRelClienteResumo::imprime()
{
    ResumoClientes::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.ordem = ResumoClientes::Ordem(cbOrdem->currentIndex());
    f.primeiros = edPrimeiros->value();
    f.tipoNota = ResumoClientes::TipoNota(cbTipoNota->currentIndex());
    f.somenteCadastrados = cbCadastrados->isChecked();
    f.modelo = ResumoClientes::Modelo(cbModelo->currentIndex());
    f.cidade = ResumoClientes::Cidade(cbCidade->currentIndex());
    // Gross values need both the visible combo and index 1, "Bruto"; while the row is hidden the
    // filter stays on net.
    f.bruto = cbValor->isVisibleTo(this) && cbValor->currentIndex() == 1;
    const QString recusa = ResumoClientes::Recusa(f);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        // A missing or invalid date at either end sends the focus to the start date; other
        // refusals leave the focus where it was.
        if (!f.inicio.isValid() || !f.fim.isValid()) dtInicial->setFocus();
        return;
    }
    const ResumoClientes::Resultado r = ResumoClientes::Calcula(f);
    if (r.clientes.empty()) {
        Dialogos::Mensagem(RelatorioVenda::SemDados());
        return;
    }
    // lista owns the data set until imprime returns, so it outlives the AbreImpressao call it is
    // lent to.
    const std::unique_ptr<DataSet> lista = ResumoClientes::Lista(r, f, RelatorioVenda::TemServicos());
    AbreImpressao(ResumoClientes::Titulo(f), QString(), *lista, f.primeiros);
}
