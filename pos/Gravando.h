#pragma once
// Runs a step that writes the sale: a refusal of the sale's own rules is shown as a notice, one of
// the database goes through the framework's error translator; either way the action ends there.

#include "framework/TrataErro.h"
#include "platform/core/Abort.h"
#include "platform/ui/Dialogos.h"
#include "pos/VendaECF.h"

namespace Ecf {

template <class F>
auto Gravando(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const RecusaVenda& r) {
        Dialogos::MostraAviso(r.mensagem());
        Abort();
    } catch (const std::runtime_error& e) {
        TrataErroGravacao(QString::fromUtf8(e.what()));
    }
}

} // namespace Ecf
