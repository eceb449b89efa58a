#pragma once
// The main window's panel of credit-desk requests waiting for an analyst ("ANÁLISE PENDENTE",
// object "pnLiberar"): its timer "Timer1" checks every 15 s (every VE_TEMPO_LIB minutes for the
// profile VE_PERFIL_LIB) and shows the panel while a request waits; a click on the panel opens the
// release window. The sale area installs the check and the window.

#include <functional>

class QWidget;

namespace PainelLiberacao {
std::function<bool()>& Verifica();
std::function<void()>& Abre();
// Hides the panel (a request was just decided).
void Esconde();
// Builds the panel and its timer on the main window (called once by the main window).
QWidget* Cria(QWidget* janela);
// Starts the checks (when the main window is shown and the check is installed).
void Inicia(QWidget* janela);
} // namespace PainelLiberacao
