/*
 * Totals a period's sales by brand and shows them as a bar chart and a grid. Here imprime only
 * fills the screen; printing belongs to btnImprimirGrafico, which stays hidden until the first
 * results are in and then prints the chart as it stands.
 */
#include "sales/reports/formVendasMarca.h"

#include "platform/report/Diagramacao.h"
#include "platform/report/Formato.h"
#include "platform/report/GraficoBarras.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "sales/reports/VendasMarca.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TformVendasMarca::TformVendasMarca(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendasMarca"), QStringLiteral("Vendas por Marca"))
{
    // This window takes today from the workstation's clock, and prints only its chart.
    mostraData(dtInicial, QDate::currentDate());
    mostraData(dtFinal, QDate::currentDate());
    cbLogomarca->setVisible(false);
    btnImprimir->setText(QStringLiteral("Resultados"));
    btnImprimirGrafico = botao("btnImprimirGrafico", QStringLiteral("Imprimir Gráfico"));
    // Hidden until imprime has given the chart its bars, so that an undefined chart can't be
    // printed.
    btnImprimirGrafico->setVisible(false);
    grafico = Nomeado(new Relatorio::GraficoBarras(this), "grafico");
    grafico->setMinimumSize(640, 300);
    grdMarcas = Nomeado(new QTableWidget(0, 2, this), "grdMarcas");
    grdMarcas->setHorizontalHeaderLabels({QStringLiteral("Marca"), QStringLiteral("Total")});
    grdMarcas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMarcas->verticalHeader()->setVisible(false);
    grdMarcas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdMarcas->setMaximumHeight(160);
    principal->insertWidget(1, grafico, 1);
    principal->insertWidget(2, grdMarcas);
    // Builds a report whose only content is a picture in the title band. It redraws the chart from
    // its present bars and runs no query, so dates changed after the last results do not affect
    // the print.
    connect(btnImprimirGrafico, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            Relatorio::Definicao d;
            d.titulo = windowTitle();
            d.papel = Relatorio::Papel::a4Paisagem();
            d.bandaTitulo.altura = 185;
            // The image is drawn at ten pixels for each report unit: 277 x 185 becomes 2770 x
            // 1850. Keep both sizes in the same proportion, or the chart will be stretched.
            d.bandaTitulo.imagem({0, 0, 277, 185}, grafico->imagem(QSize(2770, 1850)));
            Relatorio::Saida::imprime(Relatorio::diagrama(d));
        });
    });
}

void TformVendasMarca::imprime()
{
    const auto linhas = VendasMarca::Totais(inicio(), fim());
    std::vector<Relatorio::GraficoBarras::Barra> barras;
    // The rows must exist before setItem can fill them. Setting the count also drops rows left
    // over from a longer earlier result.
    grdMarcas->setRowCount(int(linhas.size()));
    for (int i = 0; i < int(linhas.size()); ++i) {
        const VendasMarca::Linha& l = linhas[size_t(i)];
        // Only the bar's height uses a double; the grid's text is formatted from the original
        // total.
        barras.push_back({l.marca, l.total.toDouble()});
        grdMarcas->setItem(i, 0, new QTableWidgetItem(l.marca));
        auto* total = new QTableWidgetItem(Formato::numero(l.total, QStringLiteral("R$ #,##0.00")));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdMarcas->setItem(i, 1, total);
    }
    // The bars are moved into the chart, so barras must not be read after this. A period without
    // sales passes an empty list and leaves the grid without rows.
    grafico->define(QStringLiteral("Vendas por marca"), std::move(barras));
    btnImprimirGrafico->setVisible(true);
}
