// The main window's entries of the fiscal listings, the municipal files, the price-check terminal
// export and the data copies.
#include "fiscal/listagens/formEstoqueLayoutPrefeitura.h"
#include "fiscal/listagens/formEstoqueLeituraNFSe.h"
#include "fiscal/listagens/formEstoqueTerminal.h"
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"

namespace {

const QString kEstoque = QStringLiteral("&Estoque");
const QString kNotas = QStringLiteral("&Notas Fiscais");

const bool registrado = [] {
    MenuPrincipal::Registra({{kEstoque, QStringLiteral("Terminal de Consulta")}, QStringLiteral("Estoque"),
                             QStringLiteral("Terminal de Consulta"), [] { AbreFormModal<TformEstoqueTerminal>(formPrincipal); }, {}, {},
                             QStringLiteral("actTerminalConsulta")});
    MenuPrincipal::Registra({{kEstoque, kNotas, QStringLiteral("Arquivo Prefeitura")}, QStringLiteral("Notas Fiscais"),
                             QStringLiteral("Arquivo Prefeitura"), [] { AbreFormModal<TformEstoqueLayoutPrefeitura>(formPrincipal); }, {}, {},
                             QStringLiteral("actArquivoPrefeitura")});
    MenuPrincipal::Registra({{kEstoque, kNotas, QStringLiteral("Capturar número NF Serviço")}, QStringLiteral("Notas Fiscais"),
                             QStringLiteral("Capturar número NF Serviço"), [] { AbreFormModal<TformEstoqueLeituraNFSe>(formPrincipal); }, {},
                             {}, QStringLiteral("actLeituraNFSe")});
    return true;
}();

} // namespace
