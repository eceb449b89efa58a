/*
 * Finds and orders the text items of a laid-out page. The searches return pointers into itens,
 * which hold until that vector is changed.
 */
#include "platform/report/Pagina.h"

#include <algorithm>

namespace Relatorio {

QStringList Pagina::textos() const
{
    std::vector<const ItemPagina*> t;
    for (const ItemPagina& i : itens)
        if (i.tipo == ItemPagina::Tipo::Texto) t.push_back(&i);
    // Tops within 0.01 mm count as one line, so 10.000 and 10.005 are ordered by their left edges.
    // Items at the same place keep the order in which they were added.
    std::stable_sort(t.begin(), t.end(), [](const ItemPagina* a, const ItemPagina* b) {
        if (qAbs(a->area.top() - b->area.top()) > 0.01) return a->area.top() < b->area.top();
        return a->area.left() < b->area.left();
    });
    QStringList r;
    for (const ItemPagina* i : t) r << i->texto;
    return r;
}

std::vector<const ItemPagina*> Pagina::acha(const QString& texto) const
{
    std::vector<const ItemPagina*> r;
    for (const ItemPagina& i : itens)
        if (i.tipo == ItemPagina::Tipo::Texto && i.texto == texto) r.push_back(&i);
    return r;
}

std::vector<const ItemPagina*> Pagina::contendo(const QString& trecho) const
{
    std::vector<const ItemPagina*> r;
    for (const ItemPagina& i : itens)
        if (i.tipo == ItemPagina::Tipo::Texto && i.texto.contains(trecho)) r.push_back(&i);
    return r;
}

} // namespace Relatorio
