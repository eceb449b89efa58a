#pragma once
// "Resumo de Vendas por Cliente": the customers' purchases of a period, ranked or month by month.

#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QSpinBox;

class TformVendaRelClienteResumo : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaRelClienteResumo(QWidget* owner = nullptr);

    QComboBox* cbOrdem;
    QSpinBox* edPrimeiros;
    QComboBox* cbTipoNota;
    QCheckBox* cbCadastrados;
    QComboBox* cbModelo;
    QComboBox* cbCidade;
    QComboBox* cbValor;      // shown to consignment shops

protected:
    void imprime() override;
};
