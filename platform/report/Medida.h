#pragma once
// Text measures in millimetres, for layouts that size or place things by their content: a memo
// that grows with its text, a label whose font shrinks until it fits, a column spread to a width.
// Fonts are resolved as when painting (Pintura.h), so what fits here fits on the page.
#include "platform/report/Definicao.h"

#include <QString>

namespace Relatorio::Medida {

// Width of one line of text.
double largura(const Fonte& fonte, const QString& texto);
// Height of one line of the font (ascent + descent + leading).
double alturaLinha(const Fonte& fonte);
// Height of the text wrapped at blanks into `larguraMm` (its own line breaks kept).
double alturaQuebrada(const Fonte& fonte, const QString& texto, double larguraMm);
// The largest size, from the font's own down to `minimo` points in steps of one point, at which
// the text fits in one line of `larguraMm`; `minimo` when none does.
double pontosQueCabem(const Fonte& fonte, const QString& texto, double larguraMm, double minimo);

} // namespace Relatorio::Medida
