/*
 * Reads scheduled deliveries or assemblies with one query whose date column depends on `montagem`,
 * and words the matching report title. Lista builds the SQL and its positional values side by
 * side, then copies each row into a Linha. Titulo takes the same flag and dates, so both should be
 * called with the same arguments.
 */
#include "verticals/fleet/EntregasAgendadas.h"

#include "framework/dmSYS.h"

#include <QSqlQuery>
#include <QVariant>

namespace EntregasAgendadas {

QList<Linha> Lista(bool montagem, const QDate& de, const QDate& ate, const QString& apelido)
{
    // Outer joins keep a scheduled item that has no fitter, product or customer on record; those
    // texts come back empty.
    QString sql = QStringLiteral("SELECT M.NUMERO, M.DTEMISSAO, C.NOME, E.DESCRICAO, F.APELIDO, A.CLIENTE_LEVOU, E.QUANTIDADE_VOLUME "
                                 "FROM ENS_AGENDAMENTO A LEFT OUTER JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = A.ID_MOVIMENTO "
                                 "LEFT OUTER JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                 "LEFT OUTER JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = A.ID_MERCADORIA "
                                 "LEFT OUTER JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = A.ID_FUNCIONARIO ");
    // Values bind by position: both dates first, then the nickname if its condition is added.
    QVariantList v{de, ate};
    if (montagem) {
        sql += QStringLiteral("WHERE A.DATA_MONTAGEM >= ? AND A.DATA_MONTAGEM <= ?");
        // The nickname counts only for assemblies. Once applied, it also drops rows without a
        // fitter, since NULL matches no LIKE.
        if (!apelido.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND F.APELIDO LIKE ?");
            v << QLatin1Char('%') + apelido.trimmed() + QLatin1Char('%');
        }
    } else {
        sql += QStringLiteral("WHERE A.DATA_ENTREGA >= ? AND A.DATA_ENTREGA <= ?");
    }
    QSqlQuery q = dmSYS->Executa(sql + QStringLiteral(" ORDER BY M.NUMERO, A.ID_AGENDAMENTO"), v);
    QList<Linha> r;
    while (q.next()) {
        Linha l;
        l.numero = q.value(0).toString().trimmed();
        l.emissao = q.value(1).toDate();
        l.cliente = q.value(2).toString().trimmed();
        l.mercadoria = q.value(3).toString().trimmed();
        l.montador = q.value(4).toString().trimmed();
        l.clienteLevou = q.value(5).toString().trimmed();
        // A NULL volume count becomes 0.
        l.volumes = q.value(6).toInt();
        r << l;
    }
    return r;
}

QString Titulo(bool montagem, const QDate& de, const QDate& ate)
{
    const QString d1 = de.toString(QStringLiteral("dd/MM/yyyy"));
    return montagem ? QStringLiteral("Relação de montagem agendada para a data:") + d1
                    : QStringLiteral("Relação de entrega agendada para a data:") + d1 + QStringLiteral(" - ") + ate.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace EntregasAgendadas
