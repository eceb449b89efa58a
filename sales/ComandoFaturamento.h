#pragma once
// "Faturar" of a sale note as a command: the checks of the note, then every question the invoicing
// asks (who invoices, the walk-in customer's kind of sale, the discount, the billing date, the
// confirmation, the invoice issue, the instalments), each answered by the caller before anything
// is written; then the note is written in one short transaction (GravaFaturamento). The questions
// are handed in: the note window answers them with its boxes.

#include "finance/ContaNova.h"
#include "platform/core/Currency.h"
#include "sales/Faturamento.h"

#include <QDate>
#include <QString>

#include <optional>

class Campo;
class DataSet;
class NotaVenda;

// What the invoicing asks of the user. None is asked inside a transaction.
class PerguntasFaturamento {
public:
    virtual ~PerguntasFaturamento() = default;
    // A refusal (warning) or a notice (information) shown to the user.
    virtual void aviso(const QString& texto) = 0;
    virtual void mensagem(const QString& texto) = 0;
    // The customer's credit at invoicing; false when refused (told by the check itself).
    virtual bool creditoDoCliente() = 0;
    // A registered customer is shown on the note (its name found).
    virtual bool clienteMostrado() = 0;
    // Who invoices (the right asks the password, so that the employee is stamped); 0 when refused.
    virtual int funcionario() = 0;
    // "Cliente em Atraso!!!": true to invoice all the same.
    virtual bool faturaEmAtraso(int idCliFor) = 0;
    // The customer of a note that makes instalments: registered, or, for a walk-in customer, the
    // registered customer its cheque or card sale is written to; false when there is none.
    virtual bool clienteDasParcelas(int& clienteCheque, int& clienteCartao) = 0;
    // The discount box of the invoicing (VE_PEDIR_DESCONTO): the percentage, none when cancelled.
    virtual std::optional<double> descontoPercentual(bool servico) = 0;
    // The header changed (totals, discount): shown again.
    virtual void notaMudou() = 0;
    // The billing date (VE_PEDIR_DT_FATURAR), none when cancelled.
    virtual std::optional<QDate> dataFaturamento() = 0;
    // The lines' discounts reviewed one by one (VE_GRAVA_DESC_INDIV).
    virtual void revisaDescontos(int idMovimento) = 0;
    virtual bool confirma(const QString& texto) = 0;
    // "Emitir NF:" (VE_FATURAR_FECHA).
    virtual bool emitirNF() = 0;
    // The instalments of a note without them, none when the instalment form was cancelled.
    virtual std::optional<PlanoParcelas> parcelas(const QDate& dataFaturamento, int clienteCheque, int clienteCartao) = 0;
};

// The note kind's and payment condition's figures the invoicing reads.
struct TipoNotaFaturamento {
    bool geraParcela = false;
    bool baixaSaldo = false;
};
TipoNotaFaturamento TipoNotaDoFaturamento(int codTipoNota);
struct CondicaoFaturamento {
    int parcelas = 0;
    int entrada = 0;
};
CondicaoFaturamento CondicaoDoFaturamento(int codCondicao);

// Stores the note's header being edited; a refusal of the database (already shown) ends the command.
void GravaCabecalhoNota(DataSet& cabecalho);

struct ResultadoComandoFaturamento : ResultadoFaturamento {
    bool diversasFormas = false;   // the instalments were confirmed with "Diversas Formas"
};

class FaturamentoNota {
public:
    // `tiposDevolucao`: the exchange and return kinds, which close without value.
    FaturamentoNota(NotaVenda& nota, PerguntasFaturamento& perguntas, const QString& tiposDevolucao);
    // Checks, asks and writes. Not invoiced (refused or cancelled): nothing written, the refusal
    // told or left in the result.
    ResultadoComandoFaturamento executa();

private:
    bool desconto(bool servico);
    Campo& cab(const char* nome) const;
    NotaVenda& m_nota;
    PerguntasFaturamento& m_perguntas;
    QString m_tiposDevolucao;
};
