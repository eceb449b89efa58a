#pragma once
// Names and facts of this machine that the program asks Windows for.

#include <QString>

namespace Sistema {

QString PegaUsuarioWindows();      // the user signed in to the operating system
QString PegaNomeComputador();      // the computer (terminal) name written to audit rows

} // namespace Sistema
