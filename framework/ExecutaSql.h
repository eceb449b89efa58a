#pragma once
// The one way statements run with bound values (TdmSYS::Executa goes through here too).

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

// Runs a statement with bound values on `conexao`, forward only; throws std::runtime_error with the
// database's text. `precisao`, when given, replaces the connection's: LowPrecisionDouble gives the
// numbers as binary values instead of text, which halves the cost of a read of many rows whose
// amounts fit a double.
QSqlQuery ExecutaSql(const QSqlDatabase& conexao, const QString& sql, const QVariantList& valores = {},
                     std::optional<QSql::NumericalPrecisionPolicy> precisao = {});
