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

// A savepoint inside the open transaction of a connection: a part of the work that can be undone
// alone while the rest of the transaction goes on. Undone in its destructor unless mantem() ran;
// undoing also clears what an inner Transacao left without commit meanwhile (its work is gone
// with the rest). Throws ErroBanco when no transaction is open or the engine refuses it.
class PontoSalvamento {
public:
    explicit PontoSalvamento(const QSqlDatabase& db);
    ~PontoSalvamento();
    PontoSalvamento(const PontoSalvamento&) = delete;
    PontoSalvamento& operator=(const PontoSalvamento&) = delete;

    void mantem();   // keeps the work done since the mark
    void desfaz();   // undoes it now

private:
    QSqlDatabase m_db;
    QString m_nome;
    bool m_condenadaAntes = false;
    bool m_feito = false;
};
