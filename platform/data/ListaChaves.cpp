/*
 * Fetches keys from a source on demand and accumulates them in a state shared by copies. trecho
 * and todas first call acha to extend the known keys, then return from them, so reading through
 * one copy also advances the others.
 */
#include "platform/data/ListaChaves.h"

#include <limits>

ListaChaves::ListaChaves(QList<qint64> chaves) : m_estado(std::make_shared<Estado>(Estado{std::move(chaves), {}})) {}

ListaChaves::ListaChaves(Fonte fonte) : m_estado(std::make_shared<Estado>(Estado{{}, std::move(fonte)})) {}

void ListaChaves::acha(qsizetype ate) const
{
    if (!m_estado) return;
    Estado& e = *m_estado;
    while (e.fonte && e.achadas.size() < ate) {
        const qsizetype antes = e.achadas.size(), pedidas = ate - antes;
        e.fonte(pedidas, e.achadas);
        // A short answer ends the list; dropping the source stops the loop and marks the list as
        // whole.
        if (e.achadas.size() - antes < pedidas) e.fonte = {};   // the end of the list
    }
}

QList<qint64> ListaChaves::trecho(qsizetype de, qsizetype n) const
{
    if (n <= 0 || de < 0) return {};
    // Clamped because de + n could overflow.
    acha(n > std::numeric_limits<qsizetype>::max() - de ? std::numeric_limits<qsizetype>::max() : de + n);
    return m_estado ? m_estado->achadas.mid(de, n) : QList<qint64>();
}

QList<qint64> ListaChaves::todas() const
{
    acha(std::numeric_limits<qsizetype>::max());
    return m_estado ? m_estado->achadas : QList<qint64>();
}

bool ListaChaves::operator==(const ListaChaves& outra) const
{
    if (m_estado == outra.m_estado) return true;
    // A list without state counts as whole and empty. Unfinished lists with separate states
    // compare unequal without fetching keys.
    const bool inteira = !m_estado || !m_estado->fonte, outraInteira = !outra.m_estado || !outra.m_estado->fonte;
    return inteira && outraInteira && todas() == outra.todas();
}
