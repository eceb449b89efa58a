#pragma once
// "Exportação e Importação": the product and supplier registers moved between installations
// through a transfer file.

#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TformEstoqueTransferencia : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueTransferencia(QWidget* parent = nullptr);
    QButtonGroup* rgTipo;
    QLineEdit* eArquivo;
    QDateEdit *dtpProduto, *dtpFornecedor;
    QPushButton *btnTransf, *btnAjuda;
    QPlainTextEdit* meLog;
    QLabel* pnResultado;
    void AplicaTipo();
    void btnTransfClick();
};
