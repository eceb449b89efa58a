#pragma once
// The discount dialogs of the sale note: "Desconto na Nota" (a percentage or an amount for the
// goods, on service notes for goods and services apart, or for one service item), keeping
// percentage and amount consistent as each box is left; and "Verificando desconto", which spreads
// the note's discount over its goods lines and closes by itself; "Cupom Desconto", the gift coupon
// of goods of the gift group coming back in a requisition.

#include "sales/DescontoVenda.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

class TformVendaDesconto : public QDialog {
    Q_OBJECT
public:
    // `opcoes` are read and written in place; `Confirmado` tells "Confirmar" from "Cancelar".
    TformVendaDesconto(QWidget* owner, OpcoesVenda& opcoes);
    bool Confirmado = false;
    // The percentage shown when confirmed (the text of the goods percentage box).
    QString PercentualMostrado;

    QWidget* pnPecas;
    QLineEdit* DBEdit2;    // goods percentage
    QLineEdit* dbeValor;   // goods amount
    QWidget* pnServ;
    QLineEdit* DBEdit1;    // goods percentage (service note)
    QLineEdit* DBEdit3;    // goods amount (service note)
    QLineEdit* DBEdit4;    // services percentage
    QLineEdit* DBEdit5;    // services amount
    QLabel* lServ;
    QPushButton* btnConfirmaData;
    QPushButton* btnCancelaData;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void percentualSaiu();
    void valorSaiu();
    void servicoPercentualSaiu();
    void servicoValorSaiu();
    void mostra();
    QLineEdit* percentual() const;
    QLineEdit* valor() const;
    OpcoesVenda& m_op;
};

class TformVendaVerificaDesconto : public QDialog {
    Q_OBJECT
public:
    TformVendaVerificaDesconto(QWidget* owner, int idMovimento);
    // The spread was written (false: nothing could be spread and the note's lines stayed as they were).
    bool Gravado = false;
    QTableWidget* dbgItens;

protected:
    void showEvent(QShowEvent* e) override;

private:
    int m_id;
    QTimer* m_timer;
};

class TformVendaCupomDesconto : public QDialog {
    Q_OBJECT
public:
    // `naRequisicao`: the units of the product already in the requisition being typed.
    TformVendaCupomDesconto(QWidget* owner, int idMercadoria, int naRequisicao);
    // The gift note the coupon named (0 when cancelled).
    int idMovimento() const { return m_idMovimento; }

    QLineEdit* edtCodigo;
    QPushButton* BitBtn1;   // "Confirma"
    QPushButton* BitBtn2;   // "Cancela"

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void confirma();
    int m_idMercadoria;
    int m_naRequisicao;
    int m_idMovimento = 0;
};
