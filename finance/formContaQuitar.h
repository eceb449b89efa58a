#pragma once
// "Quitação de contas": the payment of the instalments selected in the accounts browser. Settles
// every selected instalment in one transaction with its cash movement (or one cheque for all),
// partial settlements leaving the rest on a remainder, and refuses the whole settlement when
// another workstation settled one of them meanwhile. "Plano de Contas" (TformContaDespesa) asks
// for the plan of accounts of a discount.

#include "finance/BaixaContas.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TformContaCadastro;

class TformContaDespesa : public QDialog {
    Q_OBJECT
public:
    TformContaDespesa(QWidget* owner, const QString& tipo);
    QComboBox* dblkcbPlanoConta1;
    QPushButton *btnOK, *btnCancelar;
};

class TformContaQuitar : public QDialog {
    Q_OBJECT
public:
    explicit TformContaQuitar(TformContaCadastro* browser);

    bool NotaCredito = false;
    bool Quitou = false;       // something was written

    QGroupBox* gbInformacoes;
    QComboBox* cbCaixa;
    QComboBox* cbForma;
    QLineEdit *dbeData, *dbeValor, *dbeMulta, *dbeJuros, *dbeAntecipacao, *dbeLiquido, *dbeValorPago, *dbeRestante, *dbeValorEntrada, *dbeTroco;
    QCheckBox* chkParcial;
    QPushButton *btnTirarJuros, *btnTirarMulta, *btnTirarDesconto;
    QPushButton *btnOK, *btnChTer, *BtnCancelar;
    QGroupBox* gbCartao;
    QLineEdit* eCartao;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void done(int r) override;

private:
    bool AtualizarValor();
    void tiraVoltaValor(QPushButton* b);
    Currency campo(QLineEdit* e) const;
    void escreve(QLineEdit* e, Currency v);
    int especie() const;

    TformContaCadastro* m_browser;
    RegistroQuitacao m_reg;
    Currency m_multaInicial, m_jurosInicial, m_antecipacaoInicial;
    bool m_recalcula = false;
    bool m_terceiros = false;
    bool m_preparada = false;
    QList<ContaAQuitar> m_contas;
};
