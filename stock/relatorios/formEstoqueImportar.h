#pragma once
// "Importar Tabela": the pharmacy price table of a folder imported into the product register.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TformEstoqueImportar : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueImportar(QWidget* owner = nullptr);

    QLineEdit* edtPasta;
    QPushButton *btnFat, *BitBtn1;
    QSpinBox* speConverter;
    QPlainTextEdit* mmLog;
    QLabel* pnMsg;

    void btnFatClick();
    void BitBtn1Click();
};
