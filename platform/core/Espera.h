#pragma once
// The one clock and wait service: every fixed sleep, answer-file poll and timer interval of the
// program goes through here, so tests can make waits instant and move the clock.

#include <QDateTime>
#include <functional>

namespace Espera {

// Blocks for the given milliseconds (processing GUI events in between when an application runs).
void dorme(int milissegundos);

// Polls `pronto` every `intervalo` ms until it is true or `limite` ms have passed. Returns whether it became true.
bool aguarda(const std::function<bool()>& pronto, int limite, int intervalo = 100);

// The interval of a window's timer: the given milliseconds, or 1 ms while waits are instant (so a
// test sees the ticks at once).
int intervalo(int milissegundos);

// The workstation's clock (never the server's: that comes from the database).
QDateTime agora();

// For tests: waits return at once (the clock advances by the time asked) and `agora` is fixed.
void modoInstantaneo(bool ligado);
void fixaAgora(const QDateTime& momento);   // invalid QDateTime = real clock again
// For tests: what happens during each instant wait (another program's work while this one
// pauses, e.g. the command monitor answering); empty = nothing.
void aoDormir(std::function<void(int)> acao);

} // namespace Espera
