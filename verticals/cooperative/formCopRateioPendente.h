#pragma once
// "Rateios Pendentes": a member's apportioned claim instalments not yet billed, with the part of
// his share that falls on each vehicle, found by member or by plate.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformCopRateioPendente : public QDialog {
    Q_OBJECT
public:
    explicit TformCopRateioPendente(QWidget* owner = nullptr);

    QLineEdit* edtPlaca;
    QPushButton *btnFiltrarPlaca, *btnFiltrarCliente, *btnFechar;
    QComboBox* cbCliente;
    QTableWidget* grdPendentes;
    QLabel* lblTotal;

    void btnFiltrarPlacaClick();
    void btnFiltrarClienteClick();
};
