#pragma once
// Telling a write refused because another workstation holds or changed the same row.

#include <QString>

#include <exception>

// An update conflict, a deadlock or a lock not waited for, by the engine's message.
inline bool ConflitoDeGravacao(const std::exception& e)
{
    const QString m = QString::fromUtf8(e.what()).toLower();
    return m.contains(QLatin1String("update conflict")) || m.contains(QLatin1String("deadlock")) ||
           m.contains(QLatin1String("concurrent")) || m.contains(QLatin1String("lock conflict"));
}
