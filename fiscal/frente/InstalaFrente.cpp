// The front-end exchange installed when the program starts: where the registers, the stock
// adjustment and the invoice hand a customer or a product to the outside front ends, and the
// exchange and Z-reduction windows in the main menu.
#include "fiscal/frente/ExportacaoFrente.h"
#include "fiscal/frente/formEstoqueECF.h"
#include "fiscal/frente/formEstoqueReducao.h"
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliForCad.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueMercadoria.h"

namespace {

const bool instalados = [] {
    TformCliForCad::ExportaFrenteLoja = ExportacaoFrente::ExportaClienteFrente;
    TformEstoqueMercadoria::ExportaFrenteLoja = ExportacaoFrente::ExportaProdutoFrente;
    AtualizaMercadoriaFrenteLoja = ExportacaoFrente::AtualizaMercadoriaAposAcerto;
    AtualizaMercadoriaNotaFrenteLoja = ExportacaoFrente::AtualizaMercadoriaAposNota;
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Comunicação ECF")},
                             QStringLiteral("Módulo ECF"), QStringLiteral("Comunicação ECF"),
                             [] { AbreFormModal<TformEstoqueECF>(formPrincipal); }, {}, {}, QStringLiteral("ComunicaoECF1")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Redução &Z")},
                             QStringLiteral("Módulo ECF"), QStringLiteral("Redução Z"),
                             [] { AbreFormModal<TformEstoqueReducao>(formPrincipal); }, {}, {}, QStringLiteral("ReducaoZ1")});
    return true;
}();

} // namespace
