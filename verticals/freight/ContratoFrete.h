#pragma once
// The freight contract: the owner's, driver's, tractor's and trailer's data, the legs, the value
// block (freight, toll, unloading, advances, insurance, taxes and the final balance), the carried
// invoices in two columns, the clauses and the advance and balance receipts.

#include "platform/core/Currency.h"
#include "platform/report/Pagina.h"
#include "verticals/freight/DadosFrete.h"
#include "verticals/freight/ReciboAutonomo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace Frete {

struct PessoaContrato {
    QString pessoa;   // "F" or "J"
    QString nome, endereco, bairro, cidade, estado, cep, documento, telefone, rg, email, inss;
    QString mae, pai, conjuge, cnh, categoriaCnh;
    QDate nascimento, vencimentoCnh;
};

struct VeiculoContrato {
    QString placa, ano, modelo, marca, chassi, cor, cidade, estado, renavam;
};

struct TrechoContrato {
    QString origem, destino;
    Currency valor;
};

struct Contrato {
    Frete frete;
    PessoaContrato proprietario, motorista;
    VeiculoContrato cavalo, carreta;
    QList<TrechoContrato> trechos;
    Currency adiantamentos;   // paid on the payables settled as advances ("P")
    QString cheques;          // "CHQ:n CHQ:m" of the cheques of those payments
    QStringList clausulas;    // the freight's notes (when chosen) and the contract's clauses
    bool mostraTaxa = true;   // false: the administration fee is left out of the value block
};

// Reads the freight and everything its contract prints; `comObservacao` puts the freight's notes
// and a blank line before the configured clauses.
Contrato LeContrato(int codFrete, bool comObservacao, bool mostraTaxa);

// The value block, one line each, amounts "R$ #,##0.00" padded on the left to 14 characters.
QStringList BlocoValores(const Contrato& c);
// What is left to pay at delivery: the freight's balance less the advances.
Currency SaldoFinal(const Contrato& c);

// The invoice columns: the first with its heading and the first ten invoices; the second with its
// heading and the rest, or, with at most ten invoices, three blank lines and the cheques (empty
// when there are none: the column is not printed).
struct ColunasNotas {
    QString primeira, segunda;
};
ColunasNotas NotasDoContrato(const Contrato& c);

// The receipts' texts (justified to 103); the advance receipt is empty without advances.
QStringList ReciboAdiantamento(const Contrato& c);
QStringList ReciboSaldo(const Contrato& c);

// The contract (A4 portrait).
Relatorio::Documento ImprimeContrato(const Contrato& c, const EmpresaRecibo& e);

} // namespace Frete
