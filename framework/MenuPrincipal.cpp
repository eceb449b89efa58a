#include "framework/MenuPrincipal.h"

namespace {
QList<EntradaMenu>& lista()
{
    static QList<EntradaMenu> l;
    return l;
}
} // namespace

namespace MenuPrincipal {

void Registra(const EntradaMenu& entrada) { lista().append(entrada); }

const QList<EntradaMenu>& Entradas() { return lista(); }

QString ItemDireito(const EntradaMenu& e)
{
    if (!e.item.isEmpty()) return e.item;
    QString t = e.caminho.isEmpty() ? QString() : e.caminho.last();
    return t.remove(QLatin1Char('&')).trimmed();
}

} // namespace MenuPrincipal
