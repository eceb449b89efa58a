#pragma once
// "Relação Contratos": chooses the contract type, the customer category and the order, and
// previews the contract list.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

class TformSoftwareRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TformSoftwareRelatorio(QWidget* owner = nullptr);

    QComboBox *cbTipoContrato, *cbCategoria, *cbOrdem;
    QCheckBox *chkSoftware, *chkTotalizar;
    QPushButton *btnImprimir, *btnFechar;

    void Imprimir();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
};
