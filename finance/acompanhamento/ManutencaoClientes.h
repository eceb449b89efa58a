#pragma once
// Batch work on the customer register that belongs with collection: the A to G classification by
// purchase frequency and payment delays, the automatic deactivation of customers without recent
// purchases, and the transfer of every movement of a duplicated record to the other one. Each run
// is one transaction with its change audit (table code "CFO").

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ManutencaoClientes {

using Progresso = std::function<void(const QString& linha)>;

// --- classification ----------------------------------------------------------------------------

// The seven categories, by letter, with their exact names.
QString NomeCategoria(QChar letra);
// The letter of one customer: registered after the period began "G"; a largest delay above the
// limit "E"; no purchases "G", purchases reaching r "A" (no delay) or "C" (late); then fewer
// purchases than r "B" (no delay) or "D" (late). A null letter keeps the customer's category
// (purchases reaching r while nothing is due yet).
QChar Letra(bool cadastroNoPeriodo, int maiorAtraso, int limiteAtraso, int compras, int r);

struct OpcoesClassificacao {
    QDate de, ate;
    int diasAtraso = 10;
    int comprasMes = 2;
};
// The period's default start: the first day of the month of 180 days before today.
QDate InicioPadrao(const QDate& hoje);
// Classifies every customer ("C" or "A"); missing categories are created; CL_CLA_CLI_DATA gets
// today. Returns how many customers changed category.
int Classifica(const OpcoesClassificacao& o, const Progresso& progresso = {});

// --- deactivation ------------------------------------------------------------------------------

struct Inativo {
    int idCliFor = 0;
    QString nome;
    QDate ultimaCompra;
};
// Customers not in the deactivated category whose last purchase is older than `dias` days (or
// who never bought).
QList<Inativo> Inativos(int dias);
// Moves them into CL_CATCLI_INATIVO, each with its audit line. Returns how many.
int Desativa(const QList<int>& idsCliFor, int idFuncionario);

// --- transfer ----------------------------------------------------------------------------------

// Moves every movement of `antigo` to `novo` (movements, instalments, cheques, cooperative claims
// and their members, purchase orders, products' supplier) with the audit line, all or nothing.
// `tipo` "C" customer, "F" supplier. Returns the steps announced.
QStringList Transfere(int antigo, int novo, const QString& tipo, int idFuncionario);

} // namespace ManutencaoClientes
