#pragma once
// "Gerar parcelas de taxas": one receivable of a member's registration, adhesion and analysis fees,
// opened from the vehicles tab of the customer register for the member on screen.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TformCopGerarTaxas : public QDialog {
    Q_OBJECT
public:
    TformCopGerarTaxas(QWidget* owner, int idCliFor);

    QDateEdit* dtVencimento;
    QLineEdit *edtTxInscricao, *edtTxAdesao, *edtTxAnalise;
    QComboBox* cbLocalCobranca;
    QPushButton *btnLocalCobranca, *btnGerar, *btnCancelar;

    void btnGerarClick();

private:
    void carregaLocais(int escolhido);
    int m_idCliFor;
};
