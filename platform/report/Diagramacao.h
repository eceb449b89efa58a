#pragma once
// Lays a report definition out into pages. Two passes: the first places the bands and works out
// group, page and report totals; the second fills {pagina}/{paginas} once the page count is known.
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <vector>

namespace Relatorio {

// One report. Its pages are numbered from 1. Throws std::invalid_argument (Portuguese message)
// when a bar code's data cannot be encoded: a document is never printed with a wrong symbol.
Documento diagrama(const Definicao& definicao);

// Several reports in one job, one after another; each report numbers its pages from 1 and counts
// only its own pages. Title, author and keywords of the job come from the first report.
Documento diagrama(const std::vector<Definicao>& definicoes);

// Whether a band of `altura` mm still fits at `y` on a page whose printable area ends at `limite`.
// Bands taller than a whole empty page are placed anyway (and cut), so the layout always ends.
bool cabe(double y, double altura, double limite, bool paginaVazia);

} // namespace Relatorio
