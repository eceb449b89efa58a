/*
 * Passes a price to the one registered callback; the last registration wins, and true means only
 * that a callback ran.
 */
#include "framework/ServicosVenda.h"

namespace ServicosVenda {

namespace {
MostraPrecoCondicoes& precoCondicoes()
{
    static MostraPrecoCondicoes m;
    return m;
}
} // namespace

void RegistraPrecoCondicoes(MostraPrecoCondicoes mostra) { precoCondicoes() = std::move(mostra); }

bool PrecoCondicoes(QWidget* dono, Currency preco)
{
    if (!precoCondicoes()) return false;
    precoCondicoes()(dono, preco);
    return true;
}

} // namespace ServicosVenda
