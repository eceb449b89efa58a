#pragma once
// Fiscal windows for areas that do not depend on the fiscal files area (the CT-e window's
// "Configurações" edits the issuer's data of the fiscal configuration). The fiscal files area
// installs them when it is linked; until then each one does nothing.

#include <functional>

class QWidget;

namespace ServicosFiscais {

// Edits the issuer's data (ECF_CONFIGURACAO) and closes on confirm or cancel.
using EditaEmitente = std::function<void(QWidget* dono)>;
void RegistraEdicaoEmitente(EditaEmitente edita);
// False when no fiscal files area installed the window.
bool EdicaoEmitente(QWidget* dono);

} // namespace ServicosFiscais
