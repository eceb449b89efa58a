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

// The pages of 16 KB the engine keeps of a database in its memory, written in the database's header
// (the embedded engine of a workstation and the server both take it from there; an administrator
// may change it with "gfix -buffers"). The engine's default, 2,048 pages (32 MB), is less than a
// list of 200,000 products reads, so such a list read its pages again and again from the system's
// file cache. The memory is taken as pages are read, up to 160 MB: a workstation with 800,000
// products stays within 500 MB, the engine included.
constexpr int PaginasEmCache = 10000;

// The page cache written in the header of the database at `local` (0: none, the engine's default).
int cacheDePaginas(const LocalBanco& local, const CredenciaisBanco& credenciais);
// Writes `paginas` there (0: back to the engine's default).
void escreveCacheDePaginas(const LocalBanco& local, const CredenciaisBanco& credenciais, int paginas);
// Writes PaginasEmCache into the header of the database at `local`, unless the header already has
// a size of its own (kept as it is). Tells whether it wrote. Needs the database's owner or the
// administrator; throws std::runtime_error in Portuguese when the database cannot be attached or
// the header written.
bool defineCacheDePaginas(const LocalBanco& local, const CredenciaisBanco& credenciais);

// Creates the database file at `local` with PaginasEmCache in its header, runs every script, records
// the schema's version and grants the application's role its rights (see UsuarioAplicacao). Throws
// std::runtime_error with a Portuguese message naming the location (or the failing statement) on
// failure; a database that could not be completed is dropped again.
void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais, EscritaForcada escrita = EscritaForcada::Ligada);

// The same from other scripts (an older schema kept by the tests), with no version recorded
// (the role's rights granted all the same).
void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais, const QList<QPair<QString, QString>>& scripts,
               EscritaForcada escrita = EscritaForcada::Ligada);

// Runs the scripts on an open connection (used by criaBanco).
void aplicaEsquema(QSqlDatabase& db);
void aplicaEsquema(QSqlDatabase& db, const QList<QPair<QString, QString>>& scripts);

} // namespace ConstrutorBanco
