#pragma once
// "Desconto de Duplicatas": open receivables handed to a bank, gathered into a discount batch (one
// movement in the bank account whose value is the batch's sum, one batch row per instalment, and
// on each instalment the bank and the document type that mark it discounted).

#include "finance/LivroCaixa.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

class TformCaixaDescontoDup : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaDescontoDup(QWidget* owner = nullptr);
    ~TformCaixaDescontoDup() override;

    int IdMovimento = 0;    // an existing batch; 0 for a new one
    int CodCaixa = 0;       // its bank account
    QDate DataLote;         // its date
    bool EdicaoLote = true; // false: shown only
    int IdFuncionario = 0;

    QWidget* pnEntrada;
    QLineEdit *eDuplicata, *eVencimento, *eValor, *eCliente;
    QDateEdit* eDtDesconto;
    QComboBox* cbCaixa;
    QPushButton *btnAdicionar, *btnCancela, *btnExcluir, *btnConfirmar, *btnFechar;
    QTableWidget* dbgLote;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void carregaLote();
    void procura();
    void limpa();
    void adiciona();
    void exclui();
    bool confirma();

    bool m_preparada = false;
    bool m_confirmado = false;
    DuplicataDesconto m_achada;
    QList<int> m_linhas;   // CODDUPDESC of the grid's rows
};
