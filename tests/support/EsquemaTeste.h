#pragma once
// Databases of an older schema and what tests compare across an upgrade: the metadata as the
// system tables hold it, and every row of every table.

#include "db/AtualizacaoEsquema.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace EsquemaTeste {

// The schema scripts of a folder (*.sql, in name order).
AtualizacaoEsquema::Scripts scriptsDaPasta(const QString& pasta);
// The schema as it was before the products' tables: db/sql of commit 4ab8234, kept in
// tests/db/esquema-anterior.
AtualizacaoEsquema::Scripts scriptsAnteriores();
// An embedded database of that schema, built once per build folder and copied to `arquivo`.
void copiaBancoAnterior(const QString& arquivo);

// One row in every table (after the rows the scripts put there), parents before children;
// fails (throws) when a table refuses it, or with `pulaRecusadas` leaves that table as it was (a
// whole schema's checks and triggers refuse the same value in every column). The tables filled.
QStringList preencheTodasAsTabelas(QSqlDatabase& db, bool pulaRecusadas = false);

// Metadata, one sorted line per item: relations, columns with their types, defaults and
// positions, indexes with their columns, constraints, views', procedures', functions' and
// triggers' sources and parameters, sequences, domains, exceptions, roles and grants.
// Names Firebird makes up (RDB$12, INTEG_3, RDB$PRIMARY4 ...) are written as "<auto>".
QStringList metadados(QSqlDatabase& db);

// The tables with their columns in position order.
QMap<QString, QStringList> colunasDasTabelas(QSqlDatabase& db);
// Every row of each table, reading only the given columns, as sorted text lines.
QMap<QString, QStringList> linhas(QSqlDatabase& db, const QMap<QString, QStringList>& colunas);

// Lines of `a` missing from `b` ("- ") and of `b` missing from `a` ("+ "), for failure messages.
QString diferencas(const QStringList& a, const QStringList& b);

} // namespace EsquemaTeste
