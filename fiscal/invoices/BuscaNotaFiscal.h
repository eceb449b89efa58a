#pragma once
// The invoice search's list: the statement built from the window's filters.
//
// A year of notes is over a million rows, so the statement is built for the engine's indexes: the
// notes of the filter and the column they are ordered by are chosen first from the movement table
// and only the tables a condition or the order needs (the narrow rows sorted), and the columns the
// list shows are joined to the rows as they are read. A name criterion starts from the customers (or
// the walk-in names) whose name matches, reaching their notes by the customer index, instead of
// reading every note. The direction is tested without its index (it holds half of the table or
// more) unless the number is searched, so the period's index alone chooses the rows.
//
// The rows and their order are those of the note view filtered as the search always did: notes of
// one direction, not deleted, the loan kind apart (or alone), the state, the stock flag of the
// kind ("Cont."), the model, the text criterion on one column or else the period, the cancelled
// kind; ordered by the column and the movement key (or that order exactly reversed, for a list
// that opens on its last row).

#include "purchasing/RegrasPedido.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace BuscaNotaFiscal {

enum class Situacao { Ativa, Encerrada, Todas, Cancelada };

struct Filtro {
    bool entrada = false;
    bool soEmprestimos = false;   // modes "SE"/"EE": the loan kind alone
    int tipoEmprestimo = 0;       // ES_NOTA_EMPRESTIMO; 0 or less: no loan kind
    bool soMovimentaEstoque = false;   // the profile that sees only notes that move stock
    Situacao situacao = Situacao::Todas;
    int cont = 2;                 // "Cont.": 0 "Sim", 1 "Não", 2 "Todas"
    int modelo = 0;               // with "Todas": the fiscal model, 0 any
    QString campo = QStringLiteral("NUMERO");   // column of the text criterion
    RegrasPedido::Criterio criterio = RegrasPedido::Criterio::Contenha;
    QString texto;                // empty: the period applies instead
    QDate de, ate;
    bool porFechamento = false;   // the period on the closing date
    int tipoCancelada = 0;        // with Situacao::Cancelada, ES_NF_CANCELADA
    QString ordem;                // column of the order; empty: `campo`
    bool base = false;            // direction, deletion, loans and profile only (no state,
                                  // "Cont.", criterion, period or cancelled kind)
    bool doFim = false;           // the rows from the last to the first, for a list read from its
                                  // end (DataSet::setLeituraDoFim)
};

struct Consulta {
    QString sql;
    QVariantMap valores;
};

// The columns of the list (the grid's ten and the note's customer, kind and model).
const QStringList& Colunas();
// The columns a search or an order may name.
const QStringList& ColunasOrdenaveis();

// Throws ErroDados for a column not among ColunasOrdenaveis().
Consulta Monta(const Filtro& filtro);

} // namespace BuscaNotaFiscal
