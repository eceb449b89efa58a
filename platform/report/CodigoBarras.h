#pragma once
// Bar codes from zint's bar patterns, ready to be drawn at any size.
#include "platform/report/Pagina.h"

#include <QString>
#include <memory>
#include <stdexcept>

namespace Relatorio::CodigoBarras {

// The symbol for `dados`. Interleaved 2 of 5 takes digits only (an odd count gets a leading zero);
// EAN-13 takes 12 digits (the check digit is added) or 13 (the check digit is verified); EAN-8
// takes 7 or 8; UPC-A 11 or 12; Code 39 its 43 characters (upper-case letters, digits, " -.$/+%"). Throws std::invalid_argument with a Portuguese message for data the symbology
// cannot carry.
std::shared_ptr<const Simbolo> gera(TipoBarras tipo, const QString& dados);

} // namespace Relatorio::CodigoBarras
