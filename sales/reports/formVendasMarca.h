#pragma once
// "Vendas por Marca": the period's goods sales by vehicle brand as a bar chart and a grid; the
// chart can be printed.

#include "sales/reports/RelatorioVenda.h"

class QTableWidget;
namespace Relatorio {
class GraficoBarras;
}

class TformVendasMarca : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendasMarca(QWidget* owner = nullptr);

    QPushButton* btnImprimirGrafico;
    Relatorio::GraficoBarras* grafico;
    QTableWidget* grdMarcas;

protected:
    void imprime() override;
};
