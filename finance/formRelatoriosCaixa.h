#pragma once
// The windows of the money text reports: "Relatório: Movimento Financeiro" (the day's movement)
// and "Resumo do Recebimento" (receipts of a period). Each asks the period, shows the step being
// computed and prints to the chosen output.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TformCaixaRelMovFinanceiro : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaRelMovFinanceiro(QWidget* owner = nullptr);
    QLineEdit *dtpInicial, *dtpFinal;
    QCheckBox* chkDetalhamento;   // "Sair Detalharmento das saídas"
    QPlainTextEdit* mmProcessamento;
    QPushButton *btnImprimir, *btnFechar;
    void btnImprimirClick();

protected:
};

class TformContaResumoRec : public QDialog {
    Q_OBJECT
public:
    explicit TformContaResumoRec(QWidget* owner = nullptr);
    QLineEdit *dtpInicial, *dtpFinal;
    QPlainTextEdit* mmProcessamento;
    QPushButton *btnImprimir, *btnFechar;
    void btnImprimirClick();
};

class QComboBox;
class QRadioButton;

class TformCaixaFluxoCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaFluxoCaixa(QWidget* owner = nullptr);
    QLineEdit *dtpInicial, *dtpFinal;
    QRadioButton *rbAnalitico, *rbSintetico;
    QComboBox* dblkcbConta;
    QCheckBox* chkTipo[8];   // account types 1 to 8
    QCheckBox *chkApenasCompensado, *chkUmPorFolha, *chkSaldoAnterior;
    QPlainTextEdit* mmProcessamento;
    QPushButton *btnImprimir, *btnFechar;
    void btnImprimirClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
};
