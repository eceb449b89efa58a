/*
 * Draws boxes, lines and text on a report band from positions in form pixels, converting to
 * millimetres only when handing them to the band; line thickness passes through unconverted.
 */
#include "fiscal/nfe/danfe/Quadros.h"

#include "platform/report/Medida.h"

namespace nfe::danfe {

void Quadro::campo(double x, double y, double w, double h, const QString& titulo, const QString& valor, Relatorio::Alinhamento a)
{
    caixa(x, y, w, h);
    texto(x + 2, y + 1, w - 4, 9, titulo, m_e.titulo);
    // The measured line height is in millimetres and must return to pixels before it is mixed with
    // y and h: 2.54 mm is 9.6 px.
    const double alturaValor = Relatorio::Medida::alturaLinha(m_e.valor) * 96 / 25.4;
    const double largura = a == Relatorio::Alinhamento::Esquerda ? w - 4 - m_e.reducaoPDF : w - 4;
    texto(x + 2, y + h - alturaValor - 1, largura, alturaValor, valor, m_e.valor, a);
}

void Quadro::caixa(double x, double y, double w, double h, double espessura)
{
    m_b.caixa({px(x), px(y), px(w), px(h)}, espessura);
}

void Quadro::secao(double x, double y, double w, const QString& t)
{
    texto(x, y, w, 10, t, m_e.secao);
}

void Quadro::texto(double x, double y, double w, double h, const QString& t, const Relatorio::Fonte& f, Relatorio::Alinhamento a,
                   bool quebra)
{
    // An empty value adds no text, though campo has already drawn its frame.
    if (t.isEmpty()) return;
    m_b.texto({px(x), px(y), px(w), px(h)}, t).alinha(a).quebra(quebra).fonte = f;
}

void Quadro::linha(double x1, double y1, double x2, double y2, double espessura)
{
    m_b.linha({px(x1), px(y1)}, {px(x2), px(y2)}, espessura);
}

} // namespace nfe::danfe
