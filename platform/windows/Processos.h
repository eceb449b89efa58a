#pragma once
// Starting an outside program (the free NF-e issuer and the like): the program and its arguments
// are handed to the operating system as a list, never to a shell, so nothing in the text can
// chain or redirect commands. The starter can be replaced (tests record the calls).

#include <QString>
#include <QStringList>

#include <functional>

namespace Processos {

// Starts `programa` with `argumentos`, detached and without waiting; false when it could not start.
using Iniciador = std::function<bool(const QString& programa, const QStringList& argumentos)>;
Iniciador& IniciadorAtual();

// Splits a command line into program and arguments (quotes group, as the command prompt does) and
// starts it through the current starter. False for an empty line or when it could not start.
bool IniciaLinhaComando(const QString& linha);

} // namespace Processos
