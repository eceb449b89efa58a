#pragma once

#include <QSqlDatabase>

// Transaction of one connection: begins in its constructor, rolls back in its destructor unless
// commit() ran. A transaction opened while another is open on the same connection joins it:
// only the outermost one commits; an inner one left without commit dooms the whole, and the
// outer commit() then throws ErroDados. Inside a transaction that other code opened directly on
// the connection, it joins that one and leaves its commit or rollback to that code.
class Transacao {
public:
    explicit Transacao(const QSqlDatabase& db);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    void commit();
    bool externa() const { return m_externa; }
    static bool ativa(const QSqlDatabase& db);

private:
    QSqlDatabase m_db;
    bool m_externa = false;
    bool m_alheia = false;   // joined a transaction that other code opened with QSqlDatabase::transaction()
    bool m_feita = false;
};
