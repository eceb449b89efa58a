#pragma once
// The main program's start-up: splash, database (location file or registry; the company chosen
// among the "MP:" lines), data modules in their order, first administrator on a new database,
// sign-in (three attempts), main window.

#include <QString>

#include <memory>

class QApplication;
class TdmSYS;
class TformPrincipal;

namespace Inicializacao {

// Finds the database and connects `sys` to it (asking which company when the location file lists
// several). Returns false when there is no usable location or the database does not open.
bool ConectaBancoDeDados(TdmSYS& sys, QString* erro = nullptr);
// The engine's refusal says another program holds the embedded database file.
bool BancoEmUsoPorOutraCopia(const QString& erro);

// Compares the connected database's schema version with the program's; when they differ, shows
// the upgrade window (offering the upgrade on the embedded engine). True when the program may go on.
bool ConfereVersaoDoBanco(TdmSYS& sys);

// Runs the start-up up to the main window (not shown). Returns nullptr when the program must end
// (each reason already told to the user). `sys` must outlive the window.
std::unique_ptr<TformPrincipal> Inicia(QApplication& app, TdmSYS& sys);

int executa(QApplication& app);

} // namespace Inicializacao
