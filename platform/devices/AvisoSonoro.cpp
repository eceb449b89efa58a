/*
 * Keeps one player function for the whole program and hands it the sound files to play.
 */
#include "platform/devices/AvisoSonoro.h"

namespace AvisoSonoro {

namespace {
Tocador& tocador()
{
    static Tocador t;
    return t;
}
} // namespace

void Define(Tocador t) { tocador() = std::move(t); }

bool Toca(const QString& arquivo)
{
    if (!tocador()) return false;
    tocador()(arquivo);
    return true;
}

} // namespace AvisoSonoro
