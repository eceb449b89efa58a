/*
 * Measures text on a fixed 1200 dpi in-memory device and converts the results to millimetres.
 * Fonts come from fonteQt, the same function the painting uses, so a change there shifts measures
 * and pages together.
 */
#include "platform/report/Medida.h"

#include "platform/report/Pintura.h"

#include <QFontMetricsF>
#include <QImage>

namespace Relatorio::Medida {
namespace {

constexpr double kDpi = 1200;
// About 47.24 device dots per millimetre.
constexpr double kPorMm = kDpi / 25.4;

// A device of fixed resolution, so measures do not depend on the screen.
const QImage& dispositivo()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_Mono);
        i.setDotsPerMeterX(int(kDpi / 0.0254));
        i.setDotsPerMeterY(int(kDpi / 0.0254));
        return i;
    }();
    return img;
}

QFontMetricsF metricas(const Fonte& f)
{
    return QFontMetricsF(fonteQt(f), &dispositivo());
}

} // namespace

double largura(const Fonte& fonte, const QString& texto)
{
    return metricas(fonte).horizontalAdvance(texto) / kPorMm;
}

double alturaLinha(const Fonte& fonte)
{
    return metricas(fonte).lineSpacing() / kPorMm;
}

double alturaQuebrada(const Fonte& fonte, const QString& texto, double larguraMm)
{
    if (texto.isEmpty()) return 0;
    // The height of 1e7 dots is in effect unlimited, so the width alone decides where lines break.
    const QRectF r = metricas(fonte).boundingRect(QRectF(0, 0, larguraMm * kPorMm, 1e7),
                                                  Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, texto);
    return r.height() / kPorMm;
}

double pontosQueCabem(const Fonte& fonte, const QString& texto, double larguraMm, double minimo)
{
    Fonte f = fonte;
    while (f.pontos - 1 >= minimo && largura(f, texto) > larguraMm) f.pontos -= 1;
    // Covers a font that starts out smaller than minimo: the loop does not run and minimo is
    // returned.
    return qMax(minimo, f.pontos);
}

} // namespace Relatorio::Medida
