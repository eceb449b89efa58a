#pragma once
// Sounds that call someone's attention (the support agenda's waiting calls): a sound file played
// by the player the program installs. Without a player nothing is played and Toca says so, so the
// caller can fall back on the system beep.

#include <QString>

#include <functional>

namespace AvisoSonoro {

using Tocador = std::function<void(const QString& arquivo)>;

// Installs the player (an empty function removes it).
void Define(Tocador tocador);
// Plays the file; false when no player is installed.
bool Toca(const QString& arquivo);

} // namespace AvisoSonoro
