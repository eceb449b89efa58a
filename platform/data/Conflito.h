#pragma once
// Telling a write refused because another workstation holds or changed the same row.

#include <QRandomGenerator>
#include <QString>
#include <QThread>

#include <exception>
#include <stdexcept>

// An update conflict, a deadlock or a lock not waited for, by the engine's message.
inline bool ConflitoDeGravacao(const std::exception& e)
{
    const QString m = QString::fromUtf8(e.what()).toLower();
    return m.contains(QLatin1String("update conflict")) || m.contains(QLatin1String("deadlock")) ||
           m.contains(QLatin1String("concurrent")) || m.contains(QLatin1String("lock conflict"));
}

// Runs `escreve` (a transaction of its own) again, a few times, when another workstation wrote the
// same rows meanwhile: the new attempt reads what that one left.
template <class F>
auto ComNovaTentativa(F escreve)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            return escreve();
        } catch (const std::runtime_error& e) {
            if (!ConflitoDeGravacao(e) || tentativa >= 20) throw;
            QThread::msleep(QRandomGenerator::global()->bounded(20, 80));
        }
    }
}
