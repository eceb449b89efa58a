#pragma once
// The four pre-printed invoice forms in use besides the 52-line batch form (GE_CODIGO_IMP_NF 1 to
// 4): each page fills the boxes of its form as plain text with Epson ESC/P codes; the last page
// carries the totals, the others "#" runs in their place. Only the text: see FormularioPreImpresso
// for the note's data.

#include "fiscal/invoices/FormularioPreImpresso.h"

class QWidget;

namespace LayoutsNotaFiscal {

// Items per page of a layout (1 to 4; any other value is layout 1).
int ItensPorPagina(int modelo);
// Pages of the note on that layout (layouts 2 and 4 print one page when there are no items).
int Paginas(int modelo, const FormularioPreImpresso::Nota& n);
// Every line of every page, then the closing ESC 2 line.
QStringList Linhas(int modelo, const FormularioPreImpresso::Nota& n, const FormularioPreImpresso::Opcoes& o);

} // namespace LayoutsNotaFiscal

// Prints the note open in the transport window on the layout `modelo` (asks "Impressora",
// "Vídeo" or "Não Imprimir").
void ImprimeNotaModelo(QWidget* dono, int idMovimento, int modelo, const QStringList& observacao);
