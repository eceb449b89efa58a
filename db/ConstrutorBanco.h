#pragma once
// Creates a new database from the project's schema (the SQL files of db/sql, built into the program).

#include "db/Conexao.h"

#include <QString>
#include <QStringList>

namespace ConstrutorBanco {

// The schema scripts, in the order they run (name order), as (file name, text).
QList<QPair<QString, QString>> scripts();
// A fingerprint of the whole schema text: changes whenever any script changes.
QString assinaturaEsquema();

// Creates the database file at `local` and runs every script. Throws std::runtime_error with a
// Portuguese message naming the location (or the failing statement) on failure; a database that
// could not be completed is dropped again.
void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais);

// Runs the scripts on an open connection (used by criaBanco).
void aplicaEsquema(QSqlDatabase& db);

} // namespace ConstrutorBanco
