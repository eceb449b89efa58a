/*
 * Waits while keeping the application's events running, and supplies the current time. Waiting and
 * clock share process-wide state: in instant mode dorme returns at once, moving a fixed clock
 * forward instead, so aguarda and agora stay consistent.
 */
#include "platform/core/Espera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
bool g_instantaneo = false;
QDateTime g_agoraFixo;
std::function<void(int)> g_aoDormir;
} // namespace

namespace Espera {

void dorme(int milissegundos)
{
    if (milissegundos <= 0) return;
    if (g_instantaneo) {
        if (g_agoraFixo.isValid()) g_agoraFixo = g_agoraFixo.addMSecs(milissegundos);
        if (g_aoDormir) g_aoDormir(milissegundos);
        return;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milissegundos) {
        // Handlers can run during the wait, so callers must expect their state to change.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        qint64 falta = milissegundos - t.elapsed();
        if (falta > 0) QThread::msleep(ulong(std::min<qint64>(falta, 20)));
    }
}

bool aguarda(const std::function<bool()>& pronto, int limite, int intervalo)
{
    int passado = 0;
    for (;;) {
        if (pronto()) return true;
        // Counts requested intervals, not elapsed time. With limite 100 and intervalo 40, pronto
        // is tried at 0, 40, 80 and 120.
        if (passado >= limite) return false;
        dorme(intervalo);
        passado += intervalo;
    }
}

int intervalo(int milissegundos) { return g_instantaneo ? 1 : milissegundos; }

QDateTime agora()
{
    return g_agoraFixo.isValid() ? g_agoraFixo : QDateTime::currentDateTime();
}

void modoInstantaneo(bool ligado) { g_instantaneo = ligado; }
// An invalid momento returns agora to the system clock.
void fixaAgora(const QDateTime& momento) { g_agoraFixo = momento; }
void aoDormir(std::function<void(int)> acao) { g_aoDormir = std::move(acao); }

} // namespace Espera
