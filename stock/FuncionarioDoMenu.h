#pragma once
// Menus whose work records the employee who did it: their right must ask for a password.

#include <QString>

// The employee the menu's password identified (sessao().TagFuncionario). When the right asked for
// no password (the master tag) `aviso` is shown and 0 comes back; 0 too when the prompt was cancelled.
int FuncionarioDoMenu(const QString& aviso);
