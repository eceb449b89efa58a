#pragma once
// "Resumo Compra/Venda": the period's sales, cost of goods sold, purchases and the stock's value.

#include "sales/reports/RelatorioVenda.h"

class QComboBox;
class QPlainTextEdit;

class TformVendaResumo : public JanelaRelatorioVenda {
    Q_OBJECT
public:
    explicit TformVendaResumo(QWidget* owner = nullptr);

    QComboBox* cbTipo;
    QComboBox* cbTipoData;
    QComboBox* cbSituacao;
    QPlainTextEdit* memoProgresso;

protected:
    void imprime() override;
};
