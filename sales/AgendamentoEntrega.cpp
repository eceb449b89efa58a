/*
 * Keeps the delivery and assembly rows of a sale in ENS_AGENDAMENTO. Reading a sale's schedule
 * also creates it on first use, so the caller receives rows that already have keys, changes them
 * in memory and writes them back one at a time by key. The writer is a plain UPDATE: it relies on
 * rows the reader has made and adds none itself.
 */
#include "sales/AgendamentoEntrega.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

QList<AgendamentoEntrega> AgendamentoDaVenda(int idMovimento, bool& criou)
{
    criou = false;
    // One existing row is enough to skip the creation; the sale's product lines are not compared
    // with the rows already there.
    if (!dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_AGENDAMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento}).next()) {
        Transacao t(dmSYS->SQLConn);
        QSqlQuery i = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                    "AND ID_MERCADORIA IS NOT NULL ORDER BY ID_ITENSMOVIMENTO"),
                                     {idMovimento});
        QList<int> produtos;
        while (i.next()) produtos << i.value(0).toInt();
        // The list is not made distinct, so two lines of the same product give two rows, each with
        // its own dates.
        for (int p : produtos)
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_AGENDAMENTO (ID_AGENDAMENTO, ID_MOVIMENTO, ID_MERCADORIA, CLIENTE_LEVOU) "
                                          "VALUES (?, ?, ?, 'N')"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_AGENDAMENTO")), idMovimento, p});
        t.commit();
        // A sale without product lines inserts nothing, so `criou` stays false although no
        // schedule existed.
        criou = !produtos.isEmpty();
    }
    QList<AgendamentoEntrega> linhas;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT A.ID_AGENDAMENTO, M.DESCRICAO, M.QUANTIDADE_VOLUME, A.CLIENTE_LEVOU, A.DATA_ENTREGA, "
                                                "A.DATA_MONTAGEM, A.ID_FUNCIONARIO FROM ENS_AGENDAMENTO A "
                                                "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = A.ID_MERCADORIA "
                                                "WHERE A.ID_MOVIMENTO = ? ORDER BY A.ID_AGENDAMENTO"),
                                 {idMovimento});
    // NULL dates become invalid QDates and a NULL fitter becomes 0, the same values
    // GravaAgendamentoEntrega turns back into NULL.
    while (q.next())
        linhas << AgendamentoEntrega{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toInt(),
                                     q.value(3).toString().trimmed() == QLatin1String("S"), q.value(4).toDate(), q.value(5).toDate(),
                                     q.value(6).toInt()};
    return linhas;
}

void GravaAgendamentoEntrega(const AgendamentoEntrega& a)
{
    const auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); };
    dmSYS->Executa(QStringLiteral("UPDATE ENS_AGENDAMENTO SET CLIENTE_LEVOU = ?, DATA_ENTREGA = ?, DATA_MONTAGEM = ?, ID_FUNCIONARIO = ? "
                                  "WHERE ID_AGENDAMENTO = ?"),
                   {a.clienteLevou ? QStringLiteral("S") : QStringLiteral("N"), data(a.entrega), data(a.montagem),
                    a.idMontador > 0 ? QVariant(a.idMontador) : QVariant(QMetaType(QMetaType::Int)), a.id});
}
