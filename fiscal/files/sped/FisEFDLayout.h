#pragma once
// Register layouts of the EFD ICMS/IPI blocks.

#include "fiscal/files/sped/SpedRegistro.h"

namespace FisEFD {

// Layout of block '0', 'B', 'C', 'D', 'E', 'G', 'H', 'K' or '1' (built once, read-only).
const Sped::LayoutBloco& LayoutFiscal(char bloco);

// CFOP without blanks, "(", ")", ",", "-", "." and "/".
QString LimpaCFOP(const QString& cfop);

} // namespace FisEFD
