#pragma once
// "Atualização dos custos na nota de venda": each sold item keeps the product's cost for the profit
// reports; this writes the current cost into the items sold before it was formed or updated.

#include <QDialog>

class QListWidget;
class QPushButton;
class QRadioButton;

class TformEstoqueAtuCustoVenda : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueAtuCustoVenda(QWidget* owner = nullptr);

    QRadioButton *rbAposReajuste, *rbCustoZerado;   // "Tipo de verificação na atualização"
    QListWidget* lbItens;
    QPushButton *btnAtu, *btnFechar;

    void btnAtuClick();
};
