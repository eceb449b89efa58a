/*
 * Keeps the stop functions of background work and runs them in registration order; none is
 * removed, so each may be called again.
 */
#include "framework/TrabalhoEmSegundoPlano.h"

#include <vector>

namespace TrabalhoEmSegundoPlano {

namespace {

std::vector<std::function<void()>>& registrados()
{
    static std::vector<std::function<void()>> t;
    return t;
}

} // namespace

void Registra(std::function<void()> encerra) { registrados().push_back(std::move(encerra)); }

void Encerra()
{
    for (const std::function<void()>& encerra : registrados()) encerra();
}

} // namespace TrabalhoEmSegundoPlano
