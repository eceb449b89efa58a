#pragma once
// "Últimas Vendas": the recent sales of a product, for the user to pick the sale the goods coming
// back belong to. Lists the sales of the last days (the window editable, consignment notes only
// when "Visualisar Condicional" is ticked) with the days since each one and the exchange period;
// a double click or Enter picks the row, Esc closes with nothing picked.

#include "platform/core/Currency.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;
class QTableWidget;
class QToolButton;

class TformVendaMercadoria : public QDialog {
    Q_OBJECT
public:
    TformVendaMercadoria(QWidget* owner, int idMercadoria);

    // The sale picked: its movement (0 when none) and its gross unit price.
    int idMovimento() const { return m_idMovimento; }
    Currency precoBruto() const { return m_precoBruto; }

    QCheckBox* chbCond;
    QSpinBox* seDias;
    QSpinBox* sePrazo;
    QToolButton* sbFiltra;
    QTableWidget* dbgCardex;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void filtra();
    void escolhe();

    int m_idMercadoria;
    int m_idMovimento = 0;
    Currency m_precoBruto;
    QList<QPair<int, Currency>> m_linhas;   // each row's movement and gross price
    bool m_aberta = false;
};
