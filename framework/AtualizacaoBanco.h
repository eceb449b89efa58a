#pragma once
// Upgrading the connected database to this program's schema, safely: nobody else connected, a
// backup first (the program's own container on the embedded engine, gbak through a server), then
// the upgrade; when a step fails the backup is put back (the file swapped back, or gbak -rep), so
// the database stays as it was, at its previous version.

#include "db/AtualizacaoEsquema.h"
#include "db/Conexao.h"

#include <QString>
#include <QStringList>

#include <functional>

class TdmSYS;

namespace AtualizacaoBanco {

struct Resultado {
    QString backup;        // the backup taken before the upgrade
    QStringList passos;    // what the upgrade did
};

// The database's version against the program's.
struct Comparacao {
    AtualizacaoEsquema::Situacao situacao = AtualizacaoEsquema::Situacao::Atual;
    AtualizacaoEsquema::Versao banco;
    AtualizacaoEsquema::Versao programa;
};
Comparacao Compara(TdmSYS& sys);

// Backs up into `pastaBackup` and upgrades. Throws std::runtime_error in Portuguese: refused
// (newer database, other users connected, backup failed) with the database untouched; or the
// failing step's message, after the backup was put back (saying so, or saying where the backup
// is when it could not be put back).
Resultado Atualiza(TdmSYS& sys, const QString& pastaBackup,
                   const AtualizacaoEsquema::Scripts& scripts = {},
                   const std::function<void(const QString&)>& progresso = {});

// Writes the page cache a new database gets (ConstrutorBanco::PaginasEmCache) into the header of the
// connected database when the header has no size of its own, through the connection's location
// and user. The line telling what was done (empty when nothing was), or why it could not be done:
// the cache is the engine's memory, not the data, so an upgrade does not fail for it. Atualiza
// runs it after the schema's steps.
QString DefineCacheDePaginas(TdmSYS& sys);

// The command the administrator runs on the server for a database at `local`.
QString ComandoAtualizacao(const LocalBanco& local);

} // namespace AtualizacaoBanco
