/*
 * Copies the parameters of an open connection and opens another under a unique name; a failed open
 * leaves its message in m_erro and does not throw.
 */
#include "platform/data/ConexaoPropria.h"

#include <QSqlError>

#include <atomic>

ConexaoPropria::Parametros ConexaoPropria::Parametros::de(const QSqlDatabase& db)
{
    return {db.driverName(), db.databaseName(), db.userName(), db.password(), db.hostName(), db.connectOptions(), db.port()};
}

ConexaoPropria::ConexaoPropria(const Parametros& p, const QString& uso)
{
    // Atomic because several threads may construct at once, and addDatabase replaces an existing
    // connection of the same name.
    static std::atomic<quint64> serie{0};
    m_nome = QStringLiteral("segundo-plano:%1-%2").arg(uso).arg(++serie);
    m_db = QSqlDatabase::addDatabase(p.driver, m_nome);
    m_db.setDatabaseName(p.banco);
    m_db.setUserName(p.usuario);
    m_db.setPassword(p.senha);
    m_db.setHostName(p.servidor);
    m_db.setPort(p.porta);
    m_db.setConnectOptions(p.opcoes);
    if (!m_db.open()) m_erro = m_db.lastError().text();
}

ConexaoPropria::~ConexaoPropria()
{
    m_db.close();
    // The member must let go of the connection first: removeDatabase expects no QSqlDatabase still
    // using it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_nome);
}
