#pragma once
// "Baixar Estoque" of the point-of-sale program: after a sale it shows the sale's items and brings
// the balances of their products up to date (per product up to 500 lines, the whole stock above),
// by itself on its first timer tick, and closes.

#include <QDialog>

class DBGrid;
class QLabel;
class QTimer;

namespace Ecf {

class TformEstoqueReprocessaSaldo : public QDialog {
    Q_OBJECT
public:
    TformEstoqueReprocessaSaldo(int idMovimento, QWidget* parent = nullptr);
    ~TformEstoqueReprocessaSaldo() override;

    DBGrid* dbgProdutos = nullptr;
    QLabel* lblProgresso = nullptr;
    QTimer* Timer = nullptr;

    // The work of the first tick (runs once; the window closes afterwards, also on a refusal).
    void TimerTimer();

private:
    int m_idMovimento;
    bool m_feito = false;
};

} // namespace Ecf
