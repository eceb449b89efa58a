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
    bool embarcado() const { return servidor.isEmpty(); }
    QString texto() const;   // back to "host:path" or the plain path
};

struct CredenciaisBanco {
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;
};

// Opens a named connection (UTF-8, exact decimals). Throws std::runtime_error with the driver's
// message when the database cannot be opened.
QSqlDatabase abreConexao(const QString& nomeConexao, const LocalBanco& local, const CredenciaisBanco& credenciais);
