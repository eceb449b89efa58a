#pragma once
// The one way statements run with bound values (TdmSYS::Executa goes through here too).

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <optional>

// Runs a statement with bound values on `conexao`, forward only; throws std::runtime_error with the
// database's text. `precisao`, when given, replaces the connection's: LowPrecisionDouble gives the
// numbers as binary values instead of text, which halves the cost of a read of many rows whose
// amounts fit a double.
QSqlQuery ExecutaSql(const QSqlDatabase& conexao, const QString& sql, const QVariantList& valores = {},
                     std::optional<QSql::NumericalPrecisionPolicy> precisao = {});

// Each row a SELECT reads with bound values, through the database's own cursor when it reads the
// statement (a row costs far less than through Qt's driver, and the statement stays prepared on
// the connection for the next time), else through Qt's driver; until `toma` says false (then
// false). Throws as ExecutaSql does.
bool PercorreSql(const QSqlDatabase& conexao, const QString& sql, const QVariantList& valores,
                 const std::function<bool(const QVector<QVariant>&)>& toma);

// The row an executed query stands on, as a map by upper-case column name. The column names are
// kept per statement text until EsqueceColunasDasConsultas: describing a result through Qt's Firebird driver costs
// one more statement per decimal column, and a statement's columns do not change while it runs.
QVariantMap LinhaComoMapa(const QSqlQuery& q);
// Forgets the kept column names: another database was opened, or the schema was just updated.
void EsqueceColunasDasConsultas();

// The places of names in the order a statement gives them, as the engine sorts them by their
// collation (its columns: a key and a name; ordered by the name): the same name, trailing blanks
// aside, shares a place; places count from 1. A key with no name is left out: looked up, it has
// place 0, before every name, where the engine puts a null name.
QHash<int, int> LugaresDosNomes(const QSqlDatabase& conexao, const QString& sql);

// One statement prepared once and run many times (a loop over the items of a document): each
// run binds `valores` in order and returns the query positioned before its first row. Throws
// std::runtime_error with the database's text, as ExecutaSql does.
class ComandoPreparado {
public:
    ComandoPreparado(const QSqlDatabase& conexao, const QString& sql);
    QSqlQuery& executa(const QVariantList& valores);

private:
    QSqlQuery m_q;
};

// Sums kept by triggers as signed change rows (`pendentes`, a table) beside their folded rows:
// the changes written since the last fold are folded by `procedimento` in their own short
// transaction on `conexao`. Nothing is done inside a caller's transaction (a refused fold would
// undo its work), nor when another workstation folds the same rows first (the readers sum both
// tables, so they read the same either way).
void ConsolidaPendentes(const QSqlDatabase& conexao, const QString& pendentes, const QString& procedimento);
