#pragma once

class QWidget;

// Shows a program's main window over the whole screen: sized to its screen's free area first, so
// that it fills the screen also where the desktop does not maximize windows.
void MostraMaximizada(QWidget& janela);
