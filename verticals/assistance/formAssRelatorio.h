#pragma once
// "Relação de Contratos": the technical-assistance contracts listed through the generic print,
// filtered by classification and situation, optionally only those of customers without accounts
// due in a period.

#include <QDialog>

class DataSet;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TformAssRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformAssRelatorio(QWidget* owner = nullptr);

    QComboBox *cbOrdem, *cbClassificacao1, *cbClassificacao2;
    QCheckBox *chkNormal, *chkIrregular, *chkSemContas;
    QLineEdit *edtDtInicial, *edtDtFinal;
    QPushButton *btnImprimir, *btnFechar;
    DataSet* cdsContrato;   // the list printed

    void Imprimir();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};
