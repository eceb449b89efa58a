#pragma once
// Opening the Firebird database through Qt's QIBASE driver.
// A location is either a plain file path (embedded engine, one program on one machine) or
// "host:path" / "host/port:path" (the Firebird server, several workstations).

#include <QSqlDatabase>
#include <QString>

struct LocalBanco {
    QString servidor;   // empty = embedded engine
    int porta = 0;      // 0 = default
    QString caminho;

    static LocalBanco interpreta(const QString& local);
    // Where an open connection's database is.
    static LocalBanco daConexao(const QSqlDatabase& db);
    bool embarcado() const { return servidor.isEmpty(); }
    QString texto() const;   // back to "host:path" or the plain path
};

struct CredenciaisBanco {
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;
};

// Note on Qt's Firebird driver: a SELECT run outside an explicit transaction gets a transaction of
// its own that stays open (with its snapshot) for as long as the QSqlQuery object lives, even
// after finish(). Read the rows and let the query go: a kept query reads stale data and holds
// back the server's garbage collection. (Non-SELECT statements are committed after each run.)
// Datasets read their lists through platform/data/CursorFirebird instead: a read-only,
// read-committed transaction of the cursor's own, ended with the last row read.
//
// Opens a named connection (UTF-8, exact decimals; a user other than SYSDBA with the application's role). Throws std::runtime_error with the driver's
// message when the database cannot be opened.
QSqlDatabase abreConexao(const QString& nomeConexao, const LocalBanco& local, const CredenciaisBanco& credenciais);
