#include "framework/ExecutaSql.h"

#include <QSqlError>

#include <stdexcept>

QSqlQuery ExecutaSql(const QSqlDatabase& conexao, const QString& sql, const QVariantList& valores,
                     std::optional<QSql::NumericalPrecisionPolicy> precisao)
{
    QSqlQuery q(conexao);
    q.setForwardOnly(true);
    if (precisao) q.setNumericalPrecisionPolicy(*precisao);
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}
