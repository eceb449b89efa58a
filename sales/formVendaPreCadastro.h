#pragma once
// "Pré-Cadastro": a new customer registered in one short form while the customer waits (name,
// CPF or CNPJ checked as they are left, two phones, e-mail, one address and, when allowed, a
// credit limit).

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TformVendaPreCadastro : public QDialog {
    Q_OBJECT
public:
    explicit TformVendaPreCadastro(QWidget* owner = nullptr);

    QLineEdit *eNome, *eCPF, *eCNPJ, *eDDD1, *eFone1, *eDDD2, *eFone2, *eEmail, *eLimite, *eRua, *eNumero, *eComplemento, *eCEP;
    QComboBox *cbTipoFone1, *cbTipoFone2, *cbBairro, *cbCidade;
    QLabel *lblUF, *lblLimite;
    QPushButton *btnSalvar, *btnCancelar;

    int IdCliFor = 0;   // the customer written ("&Salvar"), 0 when none

    void Salvar();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Leaving the CPF or CNPJ box: an invalid document or one of another customer.
    bool confereDocumento(QLineEdit* e);
};
