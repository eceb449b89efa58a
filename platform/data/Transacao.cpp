#include "platform/data/Transacao.h"

#include "platform/data/ErroDados.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QHash<QString, int>& profundidades()
{
    static QHash<QString, int> p;
    return p;
}
QHash<QString, bool>& condenadas()
{
    static QHash<QString, bool> c;
    return c;
}

QString textoErro(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

} // namespace

Transacao::Transacao(const QSqlDatabase& db) : m_db(db)
{
    const QString nome = m_db.connectionName();
    int& p = profundidades()[nome];
    if (p == 0) {
        if (m_db.transaction()) {
            m_externa = true;
        } else if (m_db.lastError().type() == QSqlError::NoError) {
            // The connection is already inside a transaction opened by other code: join it and
            // leave its end to that code.
            m_alheia = true;
        } else {
            profundidades().remove(nome);
            throw ErroBanco(textoErro(m_db.lastError()));
        }
        condenadas()[nome] = false;
    }
    ++p;
}

Transacao::~Transacao()
{
    const QString nome = m_db.connectionName();
    int& p = profundidades()[nome];
    --p;
    if (!m_feita) {
        if (m_externa) m_db.rollback();
        else condenadas()[nome] = true;
    }
    if (p <= 0) profundidades().remove(nome);
}

void Transacao::commit()
{
    if (m_feita) return;
    const QString nome = m_db.connectionName();
    if (!m_externa) {
        m_feita = true;
        if (m_alheia && condenadas().value(nome))
            throw ErroDados(QStringLiteral("A operação foi desfeita: uma parte dela não pôde ser gravada."));
        return;
    }
    if (condenadas().value(nome)) {
        m_db.rollback();
        m_feita = true;
        throw ErroDados(QStringLiteral("A operação foi desfeita: uma parte dela não pôde ser gravada."));
    }
    if (!m_db.commit()) {
        QString erro = textoErro(m_db.lastError());
        m_db.rollback();
        m_feita = true;
        throw ErroBanco(erro);
    }
    m_feita = true;
}

bool Transacao::ativa(const QSqlDatabase& db) { return profundidades().value(db.connectionName()) > 0; }

namespace {

void executaPonto(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) throw ErroBanco(textoErro(q.lastError()));
}

} // namespace

PontoSalvamento::PontoSalvamento(const QSqlDatabase& db) : m_db(db)
{
    static quint64 seq = 0;
    const QString nome = m_db.connectionName();
    if (profundidades().value(nome) <= 0) throw ErroBanco(QStringLiteral("Ponto de salvamento fora de uma transação."));
    m_nome = QStringLiteral("PS_%1").arg(++seq);
    m_condenadaAntes = condenadas().value(nome);
    executaPonto(m_db, QStringLiteral("SAVEPOINT ") + m_nome);
}

PontoSalvamento::~PontoSalvamento()
{
    if (m_feito) return;
    try {
        desfaz();
    } catch (...) {
        // The transaction cannot be trusted any more: let its commit fail.
        condenadas()[m_db.connectionName()] = true;
    }
}

void PontoSalvamento::mantem()
{
    if (m_feito) return;
    m_feito = true;
    executaPonto(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_nome);
}

void PontoSalvamento::desfaz()
{
    if (m_feito) return;
    m_feito = true;
    executaPonto(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_nome);
    condenadas()[m_db.connectionName()] = m_condenadaAntes;
}
