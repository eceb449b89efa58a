/*
 * Prints either a summary per size or a detailed list of customers and dependants. The window
 * holds the choice of model and the filters; the print button reads them, runs the matching query
 * on a data set that lives just for that call, and hands the rows to the column report.
 * MontaConsulta turns the filters into SQL on its own, without running anything.
 */
#include "registers/confeccao/formCliforRelManequim.h"

#include "framework/dmSYS.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "registers/pessoal/JanelaRelatorio.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TformCliforRelManequim::TformCliforRelManequim(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCliforRelManequim"));
    setWindowTitle(QStringLiteral("Relatório de Clientes por Manequim"));
    auto* l = new QVBoxLayout(this);
    auto* modelo = new QGroupBox(QStringLiteral("Modelo do Relatório"), this);
    auto* lm = new QHBoxLayout(modelo);
    rbResumo = new QRadioButton(QStringLiteral("Resumo"), modelo);
    rbDetalhado = new QRadioButton(QStringLiteral("Detalhado"), modelo);
    rbResumo->setObjectName(QStringLiteral("rbResumo"));
    rbDetalhado->setObjectName(QStringLiteral("rbDetalhado"));
    // Checked before the toggled signal is connected below, so nothing fires here. The filter box
    // starts enabled by default, which already agrees with this choice.
    rbDetalhado->setChecked(true);
    lm->addWidget(rbResumo);
    lm->addWidget(rbDetalhado);
    l->addWidget(modelo);
    gbFiltro = new QGroupBox(QStringLiteral("Filtro para o relatório detalhado"), this);
    auto* f = new QFormLayout(gbFiltro);
    // Builds one numeric filter, names the widget and adds its row to the form. Zero is the lowest
    // value and also the starting one, so a filter left untouched does not restrict the list.
    auto numero = [&](const char* nome, const QString& rotulo) {
        auto* s = new QSpinBox(gbFiltro);
        s->setObjectName(QLatin1String(nome));
        s->setRange(0, 999);
        f->addRow(rotulo, s);
        return s;
    };
    edtTamanhoInicial = numero("edtTamanhoInicial", QStringLiteral("Tamanho Inicial >="));
    edtTamanhoFinal = numero("edtTamanhoFinal", QStringLiteral("Tamanho Final <="));
    edtSapatoInicial = numero("edtSapatoInicial", QStringLiteral("Nº sapato Inicial >="));
    edtSapatoFinal = numero("edtSapatoFinal", QStringLiteral("Nº sapato Final <="));
    cbTamanho2 = new QComboBox(gbFiltro);
    cbTamanho2->setObjectName(QStringLiteral("cbTamanho2"));
    cbTamanho2->addItems({QString(), QStringLiteral("P"), QStringLiteral("PP"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG"),
                          QStringLiteral("EG")});
    f->addRow(QStringLiteral("Tamanho 2"), cbTamanho2);
    l->addWidget(gbFiltro);
    // The filters act on the detailed list alone, so choosing the summary greys them out.
    connect(rbDetalhado, &QRadioButton::toggled, gbFiltro, &QWidget::setEnabled);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    JanelaRelatorio::AdicionaImprimirFechar(this, botoes, [this] { btnImprimirClick(); });
    l->addLayout(botoes);
}

ConsultaSql TformCliforRelManequim::MontaConsulta() const
{
    // NULLS FIRST puts the row without a dependant ahead of the dependants listed under the same
    // name.
    ConsultaSql c(QStringLiteral("SELECT NOME, DEPENDENTE, MANEQUIM, MANEQUIM2, SAPATO, DTNASCIMENTO, DDD, TELEFONE FROM VW_CLIFOR_MANEQUIM "
                                 "ORDER BY NOME, DEPENDENTE NULLS FIRST"));
    // Pairs each box with its condition and the parameter named in it. The name in the third
    // column must match the one after the colon in the second, or the value would not reach its
    // condition.
    const struct {
        QSpinBox* caixa;
        const char* condicao;
        const char* nome;
    } limites[] = {{edtTamanhoInicial, "MANEQUIM >= :T1", "T1"},
                   {edtTamanhoFinal, "MANEQUIM <= :T2", "T2"},
                   {edtSapatoInicial, "SAPATO >= :S1", "S1"},
                   {edtSapatoFinal, "SAPATO <= :S2", "S2"}};
    // Only limits above zero are added. With sizes 40 and 0 and both shoe boxes at 0, the sole
    // condition is MANEQUIM >= :T1 with T1 = 40, leaving the upper end open.
    for (const auto& li : limites)
        if (li.caixa->value() > 0) c.onde(QLatin1String(li.condicao), {{QLatin1String(li.nome), li.caixa->value()}});
    // The letter size is compared for equality, not as a range. The blank first item of the list
    // means no condition.
    if (!cbTamanho2->currentText().isEmpty()) c.onde(QStringLiteral("MANEQUIM2 = :T3"), {{QStringLiteral("T3"), cbTamanho2->currentText()}});
    return c;
}

void TformCliforRelManequim::btnImprimirClick()
{
    DataSet ds(dmSYS->SQLConn, QString());
    // The summary has a fixed statement and leaves here, so values still standing in the disabled
    // filters have no effect on it.
    if (rbResumo->isChecked()) {
        ds.setConsulta(ConsultaSql(QStringLiteral("SELECT TIPO, TAMANHO, QT_CLIENTE FROM VW_CLIFOR_MANEQUIM_RESUMO ORDER BY TIPO, TAMANHO")));
        ds.Open();
        JanelaRelatorio::ImprimeColunas(QStringLiteral("RELATORIO DE CLIENTES POR TAMANHO"), ds,
                                        {{"TIPO", "TIPO", 15}, {"TAMANHO", "TAMANHO", 7}, {"QT_CLIENTE", "QT.CLIENTE", 10}});
        return;
    }
    ds.setConsulta(MontaConsulta());
    ds.Open();
    // Each entry starts with a column of the query, so a name changed in MontaConsulta must be
    // changed here too.
    JanelaRelatorio::ImprimeColunas(QStringLiteral("RELATORIO DE CLIENTES POR MANEQUIM"), ds,
                                    {{"NOME", "NOME", 40},
                                     {"DEPENDENTE", "DEPENDENTE", 30},
                                     {"MANEQUIM", "TAM.1", 7},
                                     {"MANEQUIM2", "TAM.2", 7},
                                     {"SAPATO", "SAPATO", 8},
                                     {"DTNASCIMENTO", "DT.NASC.", 12},
                                     {"DDD", "DDD", 3},
                                     {"TELEFONE", "TELEFONE", 11}});
}
