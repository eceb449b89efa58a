#pragma once
// A connection of a background thread's own to the database another connection is open on.
//
// Qt's SQL objects belong to the thread that made them: a background thread does not use the
// program's connection but opens one of its own, with the parameters the program's connection was
// opened with (location, user, password, role and character set), taken in that connection's
// thread. Its name starts with "segundo-plano:", which marks a connection its thread closes.

#include <QSqlDatabase>
#include <QString>

class ConexaoPropria {
public:
    // What opening a connection like `db` takes; read in `db`'s thread.
    struct Parametros {
        QString driver, banco, usuario, senha, servidor, opcoes;
        int porta = -1;
        static Parametros de(const QSqlDatabase& db);
    };
    // Opens the connection in the calling thread, which alone uses it and destroys this object;
    // `uso` names what it is for. aberta() tells whether it opened (erro() why not).
    ConexaoPropria(const Parametros& p, const QString& uso);
    ~ConexaoPropria();   // closed and removed
    ConexaoPropria(const ConexaoPropria&) = delete;
    ConexaoPropria& operator=(const ConexaoPropria&) = delete;

    bool aberta() const { return m_db.isOpen(); }
    QString erro() const { return m_erro; }
    QSqlDatabase& db() { return m_db; }

private:
    QString m_nome;
    QSqlDatabase m_db;
    QString m_erro;
};
