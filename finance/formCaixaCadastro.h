#pragma once
// "Conta/Caixa": one cash or bank account of the register "Cadastro de Conta\Caixa" (type, default
// date, posting window, activity, the linked bank, agency, current account and holder) and the
// employees allowed on it.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TformCaixaCadastro : public QDialog {
    Q_OBJECT
public:
    // `codCaixa` 0 for a new account.
    explicit TformCaixaCadastro(QWidget* owner = nullptr, int codCaixa = 0);
    ~TformCaixaCadastro() override;

    int CodCaixa() const { return m_codigo; }

    QLineEdit *eCodigo, *eNome, *eDiasAnterior, *eDiasPosterior, *eMovimentoFinanceiro, *eAtivo, *eAgencia, *eContaCorrente, *eCliFor;
    QComboBox *cbTipo, *cbDataPadrao, *cbBanco;
    QPushButton *btnSalvar, *btnCancelar, *btnFuncionarios;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void carrega();
    void confereCliFor();
    int grava();
    void funcionarios();

    int m_codigo = 0;
    int m_idCliFor = 0;
    QString m_textoCliFor;
    bool m_preparada = false;
};

namespace CadastroCaixas {
// The employees allowed on an account, in the generic grid register.
void AbreFuncionarios(QWidget* dono, int codCaixa, const QString& nome);
// The discount rates of an account's bank; refused for an account without a bank.
void AbreJuros(int codCaixa);
} // namespace CadastroCaixas
