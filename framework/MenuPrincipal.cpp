/*
 * Keeps the registered menu entries in one list, in order of registration, and runs them by action
 * name under the same conditions as the menu.
 */
#include "framework/MenuPrincipal.h"

#include "framework/Acesso.h"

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

bool Executa(const QString& nome)
{
    for (const EntradaMenu& e : lista()) {
        // An entry without an action is passed over and the search goes on; a hidden or refused
        // one ends it with false.
        if (e.nome != nome || !e.acao) continue;
        if (e.visivel && !e.visivel()) return false;
        if (!e.grupo.isEmpty() && !TemAcesso(nullptr, QStringLiteral("formPrincipal"), e.grupo, ItemDireito(e))) return false;
        e.acao();
        return true;
    }
    return false;
}

} // namespace MenuPrincipal
