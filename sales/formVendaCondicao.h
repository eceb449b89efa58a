#pragma once
// "Condição de Pagamento": a gross value under every active payment condition, in cash and by
// cheque, card and store credit (instalments and totals with each species' rate). Enter on a
// condition asks the payment form and hands back the form (0 cash, 1 cheque, 2 card, 3 store
// credit) and the condition; opened as a price table (`SomenteConsulta`) Enter does nothing.

#include "platform/core/Currency.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TformVendaCondicao : public QDialog {
    Q_OBJECT
public:
    TformVendaCondicao(QWidget* owner, Currency valorBruto, bool somenteConsulta = false);
    int FormaEscolhida = -1;
    int CondicaoEscolhida = -1;

    QLabel* lValor;
    QTableWidget* dbgCondicao;
    QPushButton* btnFechar;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void escolhe();
    bool m_consulta;
    QList<int> m_codigos;
};

// The total of a value under a condition for one species (1 cash, 2 cheque, 3 card, 6 store credit):
// the species' rate of the condition (GER_CONDICAOPAGAMENTO_FORMA), else the condition's own rate.
Currency ValorCondicaoEspecie(int codCondicao, int codEspecie, Currency valor);
