#pragma once
// "Cheques Vinculados": the movements gathered into a group movement (a deposit, a discount of
// cheques, a payment with cheques, a bank-collection credit), with the totals of the selected
// rows; compensates all or part of a deposit, and ungroups a bank-collection credit.

#include <QDialog>

#include "finance/LivroCaixa.h"
#include "platform/core/Currency.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformChequeVinculado : public QDialog {
    Q_OBJECT
public:
    explicit TformChequeVinculado(QWidget* owner = nullptr);
    ~TformChequeVinculado() override;

    int IdGrupo = 0;
    bool Alterou = false;   // the book has to be read again

    QLabel *lDescricao, *lData, *lValor;
    QTableWidget* dbgVinculados;
    QLineEdit *eQtdeSelecionados, *eValorSelecionados, *eQtdeNaoSelecionados, *eValorNaoSelecionados;
    QPushButton *btnSelecionarTudo, *btnCompensar, *btnFechar;
    QGroupBox* pnCompensacao;
    QDateEdit* eDtCompensacao;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void carrega();
    void totaliza();
    QList<int> selecionados() const;
    void compensa();
    void confirma();

    bool m_preparada = false;
    int m_operacao = 0;
    Currency m_valorGrupo;
    QList<int> m_ids;
    QList<Currency> m_valores;
};

// "Histórico do Lançamento": the instalments a movement settled (its own, or those its cheque paid).
class TformCaixaHistorico : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaHistorico(QWidget* owner = nullptr);
    ~TformCaixaHistorico() override;

    LinhaLivro Linha;   // the movement

    QLabel* lCabecalho;
    QTableWidget* dbgHistorico;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_preparada = false;
};
