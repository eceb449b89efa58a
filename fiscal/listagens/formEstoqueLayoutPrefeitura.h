#pragma once
// "Layout Prefeitura": the municipal service file EMPRESA.TXT of a period.

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformEstoqueLayoutPrefeitura : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueLayoutPrefeitura(QWidget* parent = nullptr);
    QLineEdit *ePasta, *eSimples;
    QDateEdit *dtpDatai, *dtpDataf;
    QPushButton *btnConfirmar, *btnCancelar, *btnConfig;
    QTableWidget* dbgNotas;
    void btnConfirmarClick();
    void btnConfigClick();
};
