#pragma once
// Label sheets for an ordinary printer: the print rows laid out on pages of labels that fill
// column by column (top to bottom, then the next column), with bar codes.
#include "platform/report/Pagina.h"
#include "stock/etiquetas/Etiquetas.h"

#include <QStringList>

namespace Etiquetas {

// The symbologies offered for sheets, in the order of EM_BARRA_ETIQMERC (item 1 first).
QStringList ModelosBarras();

// The sheet of EM_TAMANHO_ETIQMERC (1 or 2: two across on continuous paper 205 or 170 mm wide;
// 7: 38 × 20 mm, five across on A4; 8: 44 × 18 mm, four across on Letter, without bar codes).
// `modelo` is the symbology's item (from 1; 0 = none chosen). Any other size gives no pages.
// Throws RecusaEtiqueta naming the label whose code the symbology cannot carry.
Relatorio::Documento FolhaDeEtiquetas(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas, int modelo);

} // namespace Etiquetas
