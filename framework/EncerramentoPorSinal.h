#pragma once
// SIGTERM (the desktop session ending, a shutdown, an administrator's kill) closes the program as
// if every open window were cancelled: each window's loop ends and returns "cancelled", a question
// asked afterwards answers at once without waiting for anyone, the work of a window is not saved
// (an open transaction is undone as its code unwinds), and the database is closed when the program
// returns from its start-up routine. Both programs install it once at start.
namespace EncerramentoPorSinal {

void instala();
// Whether the stop was asked: the start-up stops before showing its main window.
bool pedido();

} // namespace EncerramentoPorSinal
