/*
 * Holds one replaceable callback in a function-local static, built on first use, and reports
 * whether there was one to run.
 */
#include "framework/ServicosFiscais.h"

namespace ServicosFiscais {

namespace {
EditaEmitente& edicaoEmitente()
{
    static EditaEmitente e;
    return e;
}
} // namespace

void RegistraEdicaoEmitente(EditaEmitente edita) { edicaoEmitente() = std::move(edita); }

bool EdicaoEmitente(QWidget* dono)
{
    if (!edicaoEmitente()) return false;
    edicaoEmitente()(dono);
    return true;
}

} // namespace ServicosFiscais
