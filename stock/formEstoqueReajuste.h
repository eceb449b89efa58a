#pragma once
// "Reajuste de Preços de Mercadorias": raises or lowers one price column of many products by a
// percentage, after a password, with one audit line for the run.

#include "stock/ReajustePrecos.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TformEstoqueReajuste : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueReajuste(QWidget* parent = nullptr);

    QDoubleSpinBox* edtPercentual = nullptr;
    QRadioButton *rbVenda = nullptr, *rbCusto = nullptr, *rbCompra = nullptr;
    QComboBox* dblGrupo = nullptr;       // item data: CODGRUPO (-1 = none)
    QComboBox* dblSubGrupo = nullptr;    // item data: CODSUBGRUPO (-1 = none)
    QPlainTextEdit* mmProcessamento = nullptr;
    QPushButton* btnReajustar = nullptr;
    QPushButton* btnFechar = nullptr;

    void btnReajustarClick();
    // Backspace or Delete in either look-up clears the subgroup.
    void LimpaSubGrupo();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
