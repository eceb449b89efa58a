/*
 * Declares the window whose arrangement is fixed at construction and read again at print time.
 */
#pragma once
// "Relatório analítico de Vendas" in the arrangement its menu item chose.

#include "sales/reports/AnaliticoVendas.h"
#include "sales/reports/RelatorioVenda.h"

namespace JanelaRelatorioEstoque { class CampoFornecedor; }

class TformVendaRelAnalitico : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    TformVendaRelAnalitico(QWidget* owner, AnaliticoVendas::Arranjo arranjo);

    QComboBox *cbTipoData, *dblVendedor, *dblTipoNota, *dblGrupo;
    QPushButton* sbDemitidos;
    QLineEdit* eCliente;
    QCheckBox *chbMudaPagina, *chbPlaca;

protected:
    void imprime() override;

private:
    AnaliticoVendas::Arranjo m_arranjo;
    // Cleared in the constructor for a restricted user and copied into the filter by imprime,
    // which leaves it unchanged.
    bool m_totalGeral = true;
    JanelaRelatorioEstoque::CampoFornecedor* m_cliente;
};
