#pragma once
// The cheque windows every place where money moves by cheque uses:
// - "Cadastro de Cheque" (TformCaixaCheque) takes or shows one cheque (dmCNT->cdsCheque): a
//   customer's cheque received or one of the business's own cheques given away. In a settlement it
//   refuses a cheque below the amount settled and, for one above it, asks how the change is given
//   back (money, or held cheques picked in the window below).
// - "Troco com Cheques de Terceiros" (TformCaixaChequeTroco) picks held cheques (customers' cheques
//   still lying, not compensated, in a cash account) to give as change or to pay with, or shows
//   which held cheques a movement handed over.
// The callers write the movements and links; these windows fill the cheque row and tell the choice.

#include "platform/core/Currency.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class DataSet;
class DBEdit;
class DBLookupComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformCaixaCheque : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaCheque(QWidget* owner = nullptr);
    ~TformCaixaCheque() override;

    // Given by the opener.
    QString TipoCheque = QStringLiteral("R");    // "R" received (holder: customers), other: own (suppliers)
    QString OrigemCheque = QStringLiteral("CAIXA");   // "CAIXA" cash windows, "CONTAS" the settlement
    bool SomenteLeitura = false;
    int IdCheque = 0;             // 0 new row, > 0 that cheque in edit, -1 prepared by the caller
    bool PreencheCheque = false;
    QString NumeroCheque;         // cash windows: the number typed in the entry
    int IdCliFor = 0;             // settlement: the customer of the instalments
    // Cash windows: the movement the cheque belongs to.
    Currency ValorMovimento;
    QDate DataMovimento;
    // Settlement: the amount paid, its date and cash account (where held cheques for change lie).
    Currency ValorBaixa;
    QDate DataBaixa;
    int CodCaixa = 0;

    // Left for the opener.
    bool Gravou = false;          // the cheque row was stored
    Currency Troco;               // settlement: cheque value above the amount paid
    QList<int> MovimentosTroco;   // held cheques' cash entries given as change, in list order

    DBLookupComboBox* dblkcbBanco;
    QPushButton* sbBanco;
    DBEdit *dbeAgencia, *dbeNumero, *dbeValor, *dbeEmissao, *dbeVencimento, *dbeEmitente, *dbeObservacao;
    DBEdit *dbeHistorico, *dbeDtBaixa;
    QLabel *lHistorico, *lDtBaixa;
    QLineEdit* eNome;             // "Razão Social/Nome"
    QPushButton *btnConfirmar, *btnCancelar, *btnFechar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void done(int r) override;

private:
    void prepara();
    void confirma();
    void grava();
    void saiNome();
    void mostraNome();
    void abreBancos();
    DataSet* m_bancos;
    QString m_nomeAnterior;
    bool m_preparada = false;
};

class TformCaixaChequeTroco : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaChequeTroco(QWidget* owner = nullptr);

    bool ConsultaTroco = false;      // show the cheques a movement handed over
    int IdBaixa = 0;                 // show mode: that movement
    Currency ValorTroco;             // the change, or the amount to pay with held cheques
    bool PagamentoTerceiros = false; // a payment with held cheques rather than change
    int CodCaixa = 0;                // pick mode: the cash account the held cheques lie in

    // Left for the opener (pick mode): confirmed, and the picked cash entries in list order.
    bool Confirmado = false;
    QList<int> Movimentos;
    Currency Total;

    QTableWidget* dbgCheques;
    QLineEdit *eTotal, *eValorTroco, *eTrocoDinheiro;
    QLabel *lTotal, *lValorTroco, *lTrocoDinheiro;
    QPushButton *btnConfirmar, *btnFechar;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void carrega();
    void soma();
    void confirma();
    bool m_preparada = false;
};

// The received cheque's remark after its change was given: "TROCO DE R$ 30,00 EM DINHEIRO" with no
// held cheques, "TROCO DE R$ 30,00 EM CH.TERCEIROS" when they cover it all, else
// "TROCO CH.TERCEIROS:20,00 - DINHEIRO:10,00".
QString ObservacaoTroco(Currency troco, Currency totalTerceiros);
