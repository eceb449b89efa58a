#pragma once
// Text reports (lines of fixed-pitch text already laid out by their writer) turned into pages:
// one line per detail band, in a fixed-pitch font, as many lines a page as fit.
#include "platform/report/Definicao.h"

#include <QStringList>

#include <functional>

namespace Relatorio {

struct FormatoTexto {
    Papel papel;
    Fonte fonte{QStringLiteral("Courier New"), 10};
    double alturaLinha = 15 * 25.4 / 96;   // mm; the desktop layouts give 15 screen pixels
    // A line wider than the page makes the font smaller for the whole report, so nothing is cut.
    bool reduzParaCaber = true;
};

// Screen pixels of the desktop report layouts (96 per inch) in millimetres.
constexpr double pixelsParaMm(double pixels) { return pixels * 25.4 / 96; }

// A report of the lines. A line holding a form feed (character 12) ends its page there.
Definicao definicaoTexto(const QStringList& linhas, const FormatoTexto& formato, const QString& titulo = {});

// The same for a report still being written: `primeiras` are the lines written so far, `mais`
// appends the next ones and answers whether more follow (it is not called again once it said no).
// The lines are read as the layout reaches them, so the preview opens on the first page. The font
// is fitted to `largura` characters, or to the widest of `primeiras` when that is wider.
Definicao definicaoTexto(const QStringList& primeiras, std::function<bool(QStringList& mais)> mais, const FormatoTexto& formato,
                         int largura, const QString& titulo = {});

} // namespace Relatorio
