#pragma once
// "Saldos do Caixa": up to a date, the compensated and not-compensated balance of every cash and
// bank account per payment-form group, with the totals of the current account and of all.

#include "finance/LivroCaixa.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformCaixaSaldo : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaSaldo(QWidget* owner = nullptr);
    ~TformCaixaSaldo() override;

    int CodCaixa = 0;   // the account to show; 0 for all

    QDateEdit* eData;
    QComboBox* cbCaixa;
    QPushButton *btnFiltrar, *btnAtualizar, *btnImprimir, *btnFechar;
    QTableWidget* dbgSaldo;
    QLineEdit *eCaixaSelecionado, *eCompensadoCaixa, *eNaoCompensadoCaixa, *eSaldoCaixa;
    QLineEdit *eCompensadoGeral, *eNaoCompensadoGeral, *eSaldoGeral;
    QGroupBox* pnTotalGeral;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void filtra();
    void atualiza();
    void imprime();
    void totaliza();

    bool m_preparada = false;
    QList<SaldoForma> m_saldos;
    QDate m_data;       // the filter last applied
    int m_conta = 0;
};
