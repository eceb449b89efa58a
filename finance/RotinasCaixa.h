#pragma once
// Posting, reversing and selecting cash movements: the routines every area calls to record money
// that enters or leaves a cash or bank account (CXA_CAIXAMOVIMENTO).

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// The record with which an area asks for a posting. An invalid QVariant is written as null.
struct TCaixaMovimento {
    QVariant CODCAIXA;
    QVariant ID_CONTA;
    QVariant ID_CHEQUE;
    QVariant ID_CHEQUETROCO;
    QVariant CODFORMAPAGAMENTO;
    QVariant ID_MOVIMENTOORIGEMDESTINO;
    QVariant DTMOVIMENTO;
    QVariant DTCOMPENSACAO;
    QString TIPO;        // "E" entry, "S" exit
    QString STATUS;      // "C", "N" ... (see the movement table)
    QString HISTORICO;
    Currency VALOR;
    Currency VALORTROCO;
};

// Posts one movement, and in consignment shops (line of activity "CONSIGNADA" with an accessory
// account CX_ACESSORIO) the accessory credit beside it, all in one transaction (joining the
// caller's). The cash-flow class comes from the instalment or CX_FC_RECEBIMENTO when
// CX_CAIXA_COM_FC is on; a partner movement makes the document "TROCO/CH"; the employee is the
// session's FuncionarioBaixa. Returns the main movement's key (also left in the Tag of
// dmCXA->cdsCaixaMovimento). Throws std::runtime_error when the database refuses.
int LancaMovimentoCaixa(const TCaixaMovimento& movimento);

// The same posting for many movements in a row (a bank return posts thousands): the cash settings
// are read and the insert prepared once, at the first posting. Used inside one transaction of the
// caller's, and never after it ends.
class LancamentosCaixa {
public:
    LancamentosCaixa();
    ~LancamentosCaixa();
    LancamentosCaixa(const LancamentosCaixa&) = delete;
    LancamentosCaixa& operator=(const LancamentosCaixa&) = delete;
    // As LancaMovimentoCaixa.
    int lanca(const TCaixaMovimento& movimento);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Reverses the live movement (status neither "E" nor "T") of an instalment (porCheque false) or a
// cheque that carries `valor` (cut to 2 places): it becomes "T" with a reversal entry "E" in the
// opposite direction, and so does its partner; the accessory credit becomes "T"; the received
// cheques it handed over go back to "N" with their dates emptied and their links removed. All or
// nothing. When no such movement is found, or the match is itself a reversal, or another
// workstation reversed it first, "Movimento de caixa não encontrado verifique!" is shown, nothing
// changes and false is returned.
bool EstornaMovimentoCaixa(int id, const QString& motivo, Currency valor, bool porCheque);

// The cash movements of a fixed condition on CXA_CAIXAMOVIMENTO, with :ID bound to `id` when it is
// above 0 (e.g. "WHERE ID_CAIXAMOVIMENTO = :ID"); opens dmCXA->cdsCaixaMovimento on its first row.
void AbreMovimentoCaixa(int id, const QString& condicao);

// What the accessory credit of one instalment is computed from.
struct DadosAcessorio {
    Currency valorMercadorias;   // ENS_MOVIMENTO.VALORMERCADORIAS
    Currency valorDesconto;      // ENS_MOVIMENTO.VALORDESCONTO
    Currency valorAcessorio;     // ENS_MOVIMENTO_CONSIGNACAO.VALORACESSORIO
    Currency descontoAcessorio;  // ENS_MOVIMENTO_CONSIGNACAO.DESCONTOACESSORIO
    QString agrupamento;         // species group of the instalment's payment form
};
// The credit of one instalment paid with `valor` (value × net accessories / net goods, 0 unless
// everything is positive); a card group ("CART…") takes off `taxaCartao` per cent.
Currency CreditoAcessorio(const DadosAcessorio& d, Currency valor, Currency taxaCartao);
// The same for a cheque that paid several instalments: each takes its share of `valor` by its
// net goods over their total.
Currency CreditoAcessorioCheque(const QList<DadosAcessorio>& contas, Currency valor, Currency taxaCartao);
// From the database: by instalment when `idConta` is valid, else by the cheque's instalments.
Currency CalculaCreditoAcessorio(const QVariant& idCheque, const QVariant& idConta, Currency valor);

// True when the payment form's species is a card (3 or 4); false for codes of 0 or less.
bool EspecieACompensar(int codFormaPagamento);
