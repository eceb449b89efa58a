#pragma once
// Windows of the NFC-e package that the sale screen opens: the payment closing and the NFC-e
// form. That package sets these when its library is linked; until then the sale screen does
// without them (see each).

#include "platform/core/Currency.h"

#include <functional>

namespace Ecf {

class TformPrincipal;

// The payment closing of the sale on the screen (F8), shown modally: `desconto` is the sale
// discount to apply (0 when none), `dinheiro` the amount before it. At its conclusion it issues
// the NFC-e, brings the stock up to date (TformEstoqueReprocessaSaldo) and calls
// tela.ConcluiVenda(). Unset: F8 brings the stock up to date and concludes the sale at once
// (no payment data is recorded).
inline std::function<void(TformPrincipal& tela, Currency desconto, Currency dinheiro)> FechamentoVenda;

// The NFC-e form, with its Tag: 1 settings and tool panel ("F10 - ADM"), 2 service status check
// that sets the form of issue and closes itself (each time the sale screen is shown, and
// "Verificar WS"). Unset: "F10 - ADM" and "Verificar WS" are disabled and no check is made.
inline std::function<void(TformPrincipal& tela, int tag)> ConfiguracaoNFCe;

// Sets both to the payment closing (TformFechamentoVenda) and the NFC-e form
// (TformConfiguracaoNFCe); the program calls it at start-up.
void InstalaNFCe();

} // namespace Ecf
