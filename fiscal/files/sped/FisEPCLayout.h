#pragma once
// Register layouts of the EFD-Contribuições blocks.

#include "fiscal/files/sped/SpedRegistro.h"

namespace FisEPC {

// Layout of block '0', 'A', 'C', 'D', 'F', 'I', 'M', 'P' or '1' (built once, read-only).
const Sped::LayoutBloco& LayoutContribuicoes(char bloco);

} // namespace FisEPC
