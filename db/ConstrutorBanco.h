#pragma once
// Creates a new database from the project's schema (the SQL files of db/sql, built into the program).

#include "db/Conexao.h"

#include <QString>
#include <QStringList>

namespace ConstrutorBanco {

// The schema scripts, in the order they run (name order), as (file name, text).
QList<QPair<QString, QString>> scripts();
// The data updates of the versions (db/sql/atualizacoes/<version>_<name>.sql), in name order.
QList<QPair<QString, QString>> atualizacoesDeDados();
// A fingerprint of the whole schema text: changes whenever any script changes.
QString assinaturaEsquema();

// Whether the engine flushes every commit to the disk before it returns ("forced writes"). Every
// real database keeps it on: a machine that stops loses nothing committed. Throw-away databases
// (the tests') may turn it off: their commits then cost no disk flush.
enum class EscritaForcada { Ligada, Desligada };

// Creates the database file at `local`, runs every script, records the schema's version and grants
// the application's role its rights (see UsuarioAplicacao). Throws std::runtime_error with a
// Portuguese message naming the location (or the failing statement) on failure; a database that
// could not be completed is dropped again.
void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais, EscritaForcada escrita = EscritaForcada::Ligada);

// The same from other scripts (an older schema kept by the tests), with no version recorded
// (the role's rights granted all the same).
void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais, const QList<QPair<QString, QString>>& scripts,
               EscritaForcada escrita = EscritaForcada::Ligada);

// Runs the scripts on an open connection (used by criaBanco).
void aplicaEsquema(QSqlDatabase& db);
void aplicaEsquema(QSqlDatabase& db, const QList<QPair<QString, QString>>& scripts);

} // namespace ConstrutorBanco
