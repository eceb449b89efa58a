#include "platform/data/Transacao.h"

#include "platform/data/ErroDados.h"

#include <QHash>
#include <QSqlError>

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
