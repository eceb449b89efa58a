/*
 * Draws a titled horizontal bar chart, with labels on the left and values after the bars. Both the
 * widget's paint event and imagem go through pinta, which works from the painter's current font
 * and the area it is given. It paints no background, so each caller provides the white one. New
 * data arrives through define, which schedules a repaint.
 */
#include "platform/report/GraficoBarras.h"

#include "platform/report/Formato.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Relatorio {

GraficoBarras::GraficoBarras(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(300, 200);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void GraficoBarras::define(const QString& titulo, std::vector<Barra> barras)
{
    m_titulo = titulo;
    m_barras = std::move(barras);
    update();
}

void GraficoBarras::pinta(QPainter& p, const QRectF& area) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QFont fonte = p.font();
    fonte.setBold(true);
    p.setFont(fonte);
    const QFontMetricsF mt(fonte);
    p.setPen(Qt::black);
    const double alturaTitulo = mt.height() * 1.6;
    p.drawText(QRectF(area.left(), area.top(), area.width(), alturaTitulo), Qt::AlignCenter, m_titulo);
    fonte.setBold(false);
    // Many bars: the labels' type shrinks to a bar's height (not below 6 pixels), and when even
    // that does not fit, only every n-th bar is named so that no two labels run into each other.
    const double alturaGrafico = area.height() - alturaTitulo - 4;
    // Height of one bar's slot; with no bars the whole height stands in, which avoids dividing by
    // zero.
    const double fatiaPrevista = m_barras.empty() ? alturaGrafico : alturaGrafico / double(m_barras.size());
    if (QFontMetricsF(fonte).height() > fatiaPrevista) fonte.setPixelSize(std::max(6, int(fatiaPrevista)));
    p.setFont(fonte);
    const QFontMetricsF m(fonte);
    // With 100 bars in 400 pixels a slot is 4 and the type is set to 6 pixels; if its line height
    // is 7, ceil(7 / 4) names every second bar.
    const size_t passo = std::max<size_t>(1, size_t(std::ceil(m.height() / std::max(1.0, fatiaPrevista))));

    // Labels on the left, values after the bars: each side as wide as its longest text.
    double rotulos = 0, valores = 0, maximo = 0;
    for (const Barra& b : m_barras) {
        rotulos = std::max(rotulos, m.horizontalAdvance(b.rotulo));
        valores = std::max(valores, m.horizontalAdvance(Formato::numero(b.valor, mascara)));
        maximo = std::max(maximo, std::abs(b.valor));
    }
    // Capped at 35% of the width so that long labels are elided instead of crowding out the bars.
    rotulos = std::min(rotulos + 8, area.width() * 0.35);
    // The 12 taken off on the right match the value text below: a gap of 4 plus a box of valores +
    // 8, so the longest bar's value still ends inside the area.
    const QRectF grafico(area.left() + rotulos, area.top() + alturaTitulo, area.width() - rotulos - valores - 12, alturaGrafico);
    p.setPen(QPen(Qt::gray, 1));
    p.drawLine(grafico.topLeft(), grafico.bottomLeft());
    // The axis is already drawn, so an empty chart shows title and axis; leaving here also
    // protects the division by the bar count.
    if (m_barras.empty() || grafico.width() <= 0 || grafico.height() <= 0) {
        p.restore();
        return;
    }
    const double fatia = grafico.height() / double(m_barras.size());
    const double espessura = std::max(1.0, fatia * larguraBarra);
    for (size_t i = 0; i < m_barras.size(); ++i) {
        const Barra& b = m_barras[i];
        const double centro = grafico.top() + fatia * (double(i) + 0.5);
        // Lengths follow the magnitude: in 400 pixels, 50 and -200 give 100 and 400. Negative bars
        // also run to the right, and the sign shows in the value text alone. When all values are
        // zero the length is zero.
        const double comprimento = maximo > 0 ? grafico.width() * std::abs(b.valor) / maximo : 0;
        p.fillRect(QRectF(grafico.left(), centro - espessura / 2, comprimento, espessura), QColor(0x33, 0x66, 0xcc));
        if (i % passo != 0) continue;
        p.setPen(Qt::black);
        const double alturaTexto = std::max(fatia, m.height());
        p.drawText(QRectF(area.left(), centro - alturaTexto / 2, rotulos - 6, alturaTexto), Qt::AlignRight | Qt::AlignVCenter,
                   m.elidedText(b.rotulo, Qt::ElideRight, rotulos - 6));
        p.drawText(QRectF(grafico.left() + comprimento + 4, centro - alturaTexto / 2, valores + 8, alturaTexto),
                   Qt::AlignLeft | Qt::AlignVCenter, Formato::numero(b.valor, mascara));
    }
    p.restore();
}

QImage GraficoBarras::imagem(const QSize& tamanho) const
{
    QImage img(tamanho, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f = font();
    // The type grows with the image: a height of 800 gives 20 pixels, and 10 is the least.
    f.setPixelSize(std::max(10, tamanho.height() / 40));
    p.setFont(f);
    pinta(p, QRectF(QPointF(10, 10), QSizeF(tamanho) - QSizeF(20, 20)));
    return img;
}

void GraficoBarras::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    pinta(p, QRectF(rect()).adjusted(8, 8, -8, -8));
}

} // namespace Relatorio
