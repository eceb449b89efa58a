#pragma once
// The point-of-sale program's start-up: connection (its settings file cvc.ini beside the program,
// else the main program's database location), schema version check, data module, login window,
// sale screen.
//
// cvc.ini holds one connection parameter per line, "key=value": `Database` (the server name, a
// colon and the database path on the server, or a plain path for the embedded engine) and
// `User_Name` are read; `RoleName` is always the application's role; the other keys of the old
// connection (driver, dialect, isolation ...) are fixed by the program. The database password is
// never kept there: it is the workstation's private setting, as for the main program (README);
// a `Password` line found in the file is moved there on start-up and taken out of the file.

#include "db/Conexao.h"

#include <QString>

#include <optional>

class QApplication;
class TdmSYS;

namespace Ecf {

struct ParametrosCvc {
    QString database;
    QString usuario;
    QString senha;   // only to move it out of the file
};
// The parameters of a cvc.ini text (keys in any letter case; unknown keys ignored).
ParametrosCvc LeCvc(const QString& texto);
// The file beside the program.
QString ArquivoCvc();

// Connects `sys` to the database of cvc.ini, or of the main program's location file when there is
// no cvc.ini (or it names no database). False with the reason in `erro` when it does not open.
bool ConectaECF(TdmSYS& sys, QString* erro = nullptr);

// The fiscal printer named by ECF.ini ([ECF] IMPRESSORA: 0 BEMATECH, 1 EPSON; else none).
QString NomeImpressoraFiscal();

int executa(QApplication& app);

} // namespace Ecf
