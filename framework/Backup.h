#pragma once
// Backup and restore of the database.
//  - The program's own container: the database file, frozen while it is read (Firebird's backup
//    lock, so users can go on working), compressed with zlib, with its size and SHA-256 in a header.
//    Works where the database file is reachable from this machine (embedded engine, or a server
//    on this machine).
//  - gbak, the Firebird tool: backup and restore through the server.
// A restore never replaces the live database without the caller's confirmation, checks the whole
// backup before touching anything, and leaves the old database intact when anything fails.
// Freezing the database, gbak and counting the other users are the server administrator's: a
// workstation connected as the application's user passes SYSDBA's credentials as `administrador`
// (used for that operation only, gbak getting them in its environment).

#include "db/Conexao.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class TdmSYS;

namespace Backup {

struct Cabecalho {
    QString banco;        // file name of the database backed up
    qint64 tamanho = 0;   // bytes of the database file
    QDateTime data;
    QByteArray sha256;    // of the database file
};

// Writes the container of the connected database to `arquivoDestino` (written under a temporary
// name and renamed when complete) and logs it in SYS_BKP. Throws std::runtime_error in Portuguese.
void FazBackup(TdmSYS& sys, const QString& arquivoDestino,
               const std::optional<CredenciaisBanco>& administrador = std::nullopt);

// Reads and checks a whole container (header, size, checksum) into `arquivoSaida`.
// Throws std::runtime_error("Arquivo de backup inválido ou corrompido!") on any fault.
Cabecalho ExtraiBackup(const QString& arquivoBackup, const QString& arquivoSaida);

// Restores a container over the connected database. `confirma` is asked (with the backup's
// header) after the backup has been checked and before the live database is touched; false
// cancels. Returns false when cancelled. The connection is reopened on the restored database.
bool RestauraBackup(TdmSYS& sys, const QString& arquivoBackup, const std::function<bool(const Cabecalho&)>& confirma,
                    const std::optional<CredenciaisBanco>& administrador = std::nullopt);

// gbak through the server (the password goes to gbak in its environment, never on its command line).
void FazBackupGbak(TdmSYS& sys, const QString& arquivoDestino,
                   const std::optional<CredenciaisBanco>& administrador = std::nullopt);
// Restores a gbak backup into a new file beside the live database, asks `confirma`, then puts it
// in place. Returns false when cancelled.
bool RestauraBackupGbak(TdmSYS& sys, const QString& arquivoBackup, const std::function<bool()>& confirma,
                        const std::optional<CredenciaisBanco>& administrador = std::nullopt);

// Puts a gbak backup back over the connected database through the server (gbak -rep), with no
// question: for undoing a failed change the caller made itself. Nobody else may be connected.
void RepoeBackupGbak(TdmSYS& sys, const QString& arquivoBackup);

// The name suggested for a backup made now: "<folder>/BALCORA_yyyyMMdd_hhmmss.bkp".
QString NomeSugerido(const QString& pasta);

} // namespace Backup
