#pragma once
// Paints the page model: the one painting routine behind PDF, printer and preview.
#include "platform/report/Pagina.h"

#include <QFont>
#include <QString>

class QPainter;
class QPrinter;

namespace Relatorio {

// The font to paint with. Names of the desktop platform ("Arial", "Courier New", "Times New Roman",
// "MS Sans Serif" …) fall back to the metric-compatible or nearest fonts installed here.
QFont fonteQt(const Fonte& fonte);

// Paints one page. The painter's origin is the page's top-left corner and its device has
// `pontosPorMm` device pixels per millimetre.
void pintaPagina(const Pagina& pagina, QPainter& painter, double pontosPorMm);

// Writes the document as PDF (title, author and keywords in its metadata), through a temporary
// file renamed into place. Throws std::runtime_error with a Portuguese message on failure.
void gravaPdf(const Documento& documento, const QString& caminho, int resolucao = 600);

// Prints pages `de` to `ate` (1-based across the whole job; ate = 0: to the last) on the printer,
// each page on paper of its own size. Returns false when the printer could not start.
bool imprime(const Documento& documento, QPrinter& impressora, int de = 1, int ate = 0);

} // namespace Relatorio
