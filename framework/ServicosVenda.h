#pragma once
// Sale windows for areas that do not depend on the sales area (the product search's F4 shows a
// price under every payment condition). The sales area installs them when it is linked; until
// then each one does nothing.

#include "platform/core/Currency.h"

#include <functional>

class QWidget;

namespace ServicosVenda {

// Shows `preco` under every active payment condition, for looking only (nothing is chosen).
using MostraPrecoCondicoes = std::function<void(QWidget* dono, Currency preco)>;
void RegistraPrecoCondicoes(MostraPrecoCondicoes mostra);
// False when no sales area installed the window.
bool PrecoCondicoes(QWidget* dono, Currency preco);

} // namespace ServicosVenda
