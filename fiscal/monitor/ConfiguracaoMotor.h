#pragma once
// The engine's settings file of the monitor folder ("MonitorFiscalNFe.ini") is typed by hand as
// well as written by the monitor, so it is read as Windows reads an INI file: values stand as typed
// (a Windows path keeps its backslashes), section and key names compare without letter case, keys
// the engine does not know are kept. The engine itself reads and writes its settings through
// QSettings, whose INI form takes a backslash as an escape; these bridge the two.

#include "platform/windows/IniTexto.h"

namespace nfe {
class TConfiguracoes;
}

namespace monitor {

// Sets the engine's settings from the text (keys missing keep their current value).
void LeConfiguracaoMotor(nfe::TConfiguracoes& conf, const IniTexto& ini);
// Writes the engine's settings into the text, over the keys already there.
void GravaConfiguracaoMotor(const nfe::TConfiguracoes& conf, IniTexto& ini);

} // namespace monitor
