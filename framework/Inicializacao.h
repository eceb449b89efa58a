#pragma once
// The main program's start-up.
class QApplication;
class TdmSYS;

namespace Inicializacao {

// Finds the database (location file, else registry) and connects `sys` to it. On failure shows
// "O caminho do banco de dados não foi informado corretamente!" and returns false.
bool ConectaBancoDeDados(TdmSYS& sys);

int executa(QApplication& app);

} // namespace Inicializacao
