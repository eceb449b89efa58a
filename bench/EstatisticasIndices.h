#pragma once
// For the benchmarks: the index figures of the loaded tables recomputed, as a shop's grown database
// has them (a new database keeps those of its empty tables, and the engine plans for empty tables).

#include "tests/support/BancoTeste.h"

#include <QSqlQuery>
#include <QStringList>

inline void RecalculaEstatisticas(QSqlDatabase& db, const QStringList& tabelas)
{
    QSqlQuery indices(db);
    indices.prepare(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = ?"));
    QStringList nomes;
    for (const QString& tabela : tabelas) {
        indices.addBindValue(tabela);
        indices.exec();
        while (indices.next()) nomes << indices.value(0).toString();
    }
    for (const QString& n : nomes) executaSql(db, QStringLiteral("SET STATISTICS INDEX ") + n);
}
