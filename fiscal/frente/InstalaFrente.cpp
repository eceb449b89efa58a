// The front-end exchange installed, when the program starts, where the registers, the stock
// adjustment and the invoice hand a customer or a product to the outside front ends.
#include "fiscal/frente/ExportacaoFrente.h"
#include "registers/clientes/formCliForCad.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueMercadoria.h"

namespace {

const bool instalados = [] {
    TformCliForCad::ExportaFrenteLoja = ExportacaoFrente::ExportaClienteFrente;
    TformEstoqueMercadoria::ExportaFrenteLoja = ExportacaoFrente::ExportaProdutoFrente;
    AtualizaMercadoriaFrenteLoja = ExportacaoFrente::AtualizaMercadoriaAposAcerto;
    AtualizaMercadoriaNotaFrenteLoja = ExportacaoFrente::AtualizaMercadoriaAposNota;
    return true;
}();

} // namespace
