// The main window's entries of purchasing.
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "purchasing/formPedidoBusca.h"
#include "purchasing/formTransportadoraCadastro.h"

namespace {

// The constant exists only so that its initializer runs: the lambda registers the entries during
// static initialization, without any call from elsewhere.
const bool registrado = [] {
    // The action lambdas run when the entry is used, not here, so formPrincipal is read only at
    // that moment and need not exist yet at registration.
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Cadastros"), QStringLiteral("Diversos"),
                              QStringLiteral("Transportadora")},
                             QStringLiteral("Diversos"), QStringLiteral("Transportadora"),
                             [] { AbreFormModal<TformTransportadoraCadastro>(formPrincipal); }, {}, {},
                             QStringLiteral("actCadTransportadoraExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Pedidos de Compra")}, QStringLiteral("Cadastros"),
                             QStringLiteral("Pedidos de Compra"), [] { AbreFormModal<TformPedidoBusca>(formPrincipal); }, {}, {},
                             QStringLiteral("actCadPedidosExecute")});
    return true;
}();

} // namespace
