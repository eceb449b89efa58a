/*
 * Runs SQL text with bound values and turns database errors into exceptions. ExecutaSql prepares,
 * binds and executes; the ranking of names, the fallback row reader and the folding of pending
 * changes build on it. Column names found for row maps sit in one mutex-guarded table keyed by
 * statement text alone, so it must be emptied when the same text may mean other columns.
 */
#include "framework/ExecutaSql.h"

#include "platform/data/Conflito.h"
#include "platform/data/CursorFirebird.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlRecord>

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

ComandoPreparado::ComandoPreparado(const QSqlDatabase& conexao, const QString& sql) : m_q(conexao)
{
    m_q.setForwardOnly(true);
    if (!m_q.prepare(sql)) throw std::runtime_error(m_q.lastError().text().toStdString());
}

// The query returned is the member itself, so the next run discards the rows of the one before.
QSqlQuery& ComandoPreparado::executa(const QVariantList& valores)
{
    for (int i = 0; i < valores.size(); ++i) m_q.bindValue(i, valores[i]);
    if (!m_q.exec()) throw std::runtime_error(m_q.lastError().text().toStdString());
    return m_q;
}

namespace {

QMutex trava;
QHash<QString, QStringList> colunas;

} // namespace

void EsqueceColunasDasConsultas()
{
    QMutexLocker l(&trava);
    colunas.clear();
}

QHash<int, int> LugaresDosNomes(const QSqlDatabase& conexao, const QString& sql)
{
    QHash<int, int> lugares;
    QSqlQuery q = ExecutaSql(conexao, sql);
    int lugar = 0;
    QString anterior;
    while (q.next()) {
        if (q.value(1).isNull()) continue;
        QString nome = q.value(1).toString();
        while (nome.endsWith(QLatin1Char(' '))) nome.chop(1);
        // The test for 0 gives an empty first name a place, since it equals the initial
        // `anterior`. Rows (7, Ana), (3, Ana with a trailing blank), (9, Bia) give 7 and 3 place
        // 1, and 9 place 2.
        if (lugar == 0 || nome != anterior) {
            ++lugar;
            anterior = nome;
        }
        lugares.insert(q.value(0).toInt(), lugar);
    }
    return lugares;
}

bool PercorreSql(const QSqlDatabase& conexao, const QString& sql, const QVariantList& valores,
                 const std::function<bool(const QVector<QVariant>&)>& toma)
{
    // One vector serves every row, so `toma` must copy what it keeps.
    QVector<QVariant> linha;
    if (std::unique_ptr<CursorFirebird> c = CursorFirebird::abre(conexao, sql, valores)) {
        while (c->proxima(linha))
            if (!toma(linha)) return false;
        return true;
    }
    QSqlQuery q = ExecutaSql(conexao, sql, valores);
    linha.resize(q.record().count());
    while (q.next()) {
        for (qsizetype i = 0; i < linha.size(); ++i) linha[i] = q.value(int(i));
        if (!toma(linha)) return false;
    }
    return true;
}

QVariantMap LinhaComoMapa(const QSqlQuery& q)
{
    const QString chave = q.lastQuery();
    QStringList nomes;
    {
        // The lock is not held while columns are described; at worst two threads describe the same
        // statement.
        QMutexLocker l(&trava);
        nomes = colunas.value(chave);
    }
    if (nomes.isEmpty()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) nomes << rec.fieldName(i).toUpper();
        QMutexLocker l(&trava);
        colunas.insert(chave, nomes);
    }
    QVariantMap r;
    for (int i = 0; i < nomes.size(); ++i) r.insert(nomes[i], q.value(i));
    return r;
}

void ConsolidaPendentes(const QSqlDatabase& conexao, const QString& pendentes, const QString& procedimento)
{
    if (Transacao::ativa(conexao)) return;
    // FIRST 1 stops at one pending row, so the count is 0 or 1 however many wait.
    QSqlQuery q = ExecutaSql(conexao, QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST 1 1 AS UM FROM %1)").arg(pendentes));
    if (!q.next() || q.value(0).toInt() == 0) return;
    try {
        Transacao t(conexao);
        ExecutaSql(conexao, QStringLiteral("EXECUTE PROCEDURE ") + procedimento);
        t.commit();
    } catch (const std::exception& e) {
        // The transaction is already unwound here; a write conflict ends the call quietly, any
        // other error reaches the caller.
        if (!ConflitoDeGravacao(e)) throw;
    }
}
