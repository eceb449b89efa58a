#pragma once
// "Mapa de Vendas" (and, in cancelled mode, "Vendas Canceladas"): the filter panel, the chart by
// seller or payment condition drawn on the window, the month buttons, the printout and the exports.

#include "sales/reports/MapaVendas.h"
#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QLineEdit;
namespace JanelaRelatorioEstoque {
class CampoFornecedor;
}
namespace Relatorio {
class GraficoBarras;
}

class TformVendaRelMapa : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    TformVendaRelMapa(QWidget* owner, bool canceladas);

    QComboBox* cbTipoData;
    QComboBox* cbOrdem;
    QComboBox* cbFiltro;            // local, outside the city, all
    QComboBox* lcbVendedor;
    QComboBox* lcbTipoNota;
    QLineEdit* edCliente;
    QComboBox* cbTipoRelatorio;
    QLineEdit* edDesconto;          // "Sair apenas vendas c/descontos acima de "
    QLineEdit* edAno;
    QPushButton* btnGraficoVendedor;
    QPushButton* btnGraficoCondicao;
    QPushButton* btnExcel;
    Relatorio::GraficoBarras* grafico;

    // The rows of the last chart or print run (what "Excel" writes).
    const std::vector<QVariantList>& linhas() const { return m_linhas; }

protected:
    void imprime() override;

private:
    MapaVendas::Filtro filtro() const;
    // Runs the rows; false (after the empty-result message) when there are none.
    bool abreLinhas(const MapaVendas::Filtro& f);
    void desenhaGrafico(bool porCondicao);

    bool m_canceladas;
    bool m_consignada;
    JanelaRelatorioEstoque::CampoFornecedor* m_cliente;
    std::vector<QVariantList> m_linhas;
};
