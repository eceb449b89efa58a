#pragma once
// The application's own database user. Workstations do not connect as SYSDBA: the database holds
// a role with the rights the programs need on the database's own objects (tables, views,
// procedures, functions, sequences, exceptions, and creating the key counters' sequences), and
// the server holds a user that is granted that role. SYSDBA is needed only to build or upgrade the
// database, back it up through the server and restore it.

#include <QSqlDatabase>
#include <QString>

namespace UsuarioAplicacao {

// The role the application user connects with.
inline const QString Papel = QStringLiteral("BALCORA_APLICACAO");
// The application user's name when the installer names no other.
inline const QString UsuarioPadrao = QStringLiteral("BALCORA");

// True for the server's administrator (no role needed, every right).
bool administrador(const QString& usuario);

// Creates the role when missing and grants it every right on the database's own objects; run
// after building or upgrading the database, so objects added later are covered. Needs a
// connection as SYSDBA (or the database's owner). Throws std::runtime_error in Portuguese.
void concedeDireitos(QSqlDatabase& db);

// Creates the user on the server (or changes its password when it exists), never as an
// administrator, and grants it the role. Needs a connection as SYSDBA. The name must be a plain
// identifier other than SYSDBA. Throws std::runtime_error in Portuguese.
void defineUsuario(QSqlDatabase& db, const QString& usuario, const QString& senha);

} // namespace UsuarioAplicacao
