#pragma once
// Loading a benchmark's cash movements and cheques: the balance and search triggers are switched
// off while millions of rows go in, then the day balances and the cheques' search tails are
// filled from the loaded rows by the same data update an upgraded database runs, so the database
// is as a shop's is.
#include "db/ScriptSql.h"
#include "tests/support/BancoTeste.h"

#include <QFile>
#include <QSqlDatabase>

#include <functional>

inline void carregaCaixaSemGatilhos(QSqlDatabase& db, const std::function<void()>& carga)
{
    const char* gatilhos[] = {"TG_CXA_MOVIMENTO_SALDO", "TG_CNT_CHEQUE_SALDO", "TG_CNT_CHEQUE_BUSCA"};
    for (const char* g : gatilhos) executaSql(db, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(g)));
    carga();
    for (const char* g : gatilhos) executaSql(db, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(g)));
    QFile f(QStringLiteral(":/atualizacoes/0076_saldos_caixa_busca_cheques.sql"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("atualização dos saldos do caixa não encontrada");
    for (const QString& sql : divideScriptSql(QString::fromUtf8(f.readAll()))) executaSql(db, sql);
}
