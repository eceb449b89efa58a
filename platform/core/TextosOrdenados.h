#pragma once
// Records kept in memory in the order of their texts (a name, a description; ties by key), each
// text searched for contained terms in one pass (TextosIndexados). Records changed after the whole
// register was laid out are not laid out again one by one, which would copy every text for each
// change: their earlier entries only stop counting, and their present texts are kept apart in a
// small list of their own, in the same order. A search runs through both and merges what it
// finds. Once that list grows past a small share of the register, everything is laid out again
// in one list.
//   `Registro` carries what a search filters on besides the text, with its key in `id`.

#include "platform/core/TextosIndexados.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <vector>

template <class Registro>
class TextosOrdenados {
public:
    struct Entrada {
        Registro registro;
        QString texto;
    };

    // The whole register, in any order.
    void recomeca(std::vector<Entrada> entradas)
    {
        ordena(entradas);
        m_base.monta(entradas);
        m_novos.monta({});
        m_substituidos.clear();
    }

    // The whole register as `registros` and `textos` gave it (already in order: a copy kept of
    // them).
    void recomeca(std::vector<Registro> registros, TextosIndexados textos)
    {
        m_base.registros = std::move(registros);
        m_base.textos = std::move(textos);
        m_novos.monta({});
        m_substituidos.clear();
    }

    // Lays the records changed since out among the others, in one list again.
    void compacta()
    {
        if (m_substituidos.isEmpty()) return;
        std::vector<Entrada> atuais;
        atuais.reserve(m_novos.registros.size());
        for (qsizetype i = 0; i < m_novos.textos.quantidade(); ++i)
            atuais.push_back({m_novos.registros[size_t(i)], m_novos.textos.texto(i).toString()});
        junta(atuais);
    }

    // Every record and its text, in order, once `compacta` laid them out in one list.
    const std::vector<Registro>& registros() const { return m_base.registros; }
    const TextosIndexados& textos() const { return m_base.textos; }

    // The records `alterados` changed: `atuais` holds those that are still to be found, as they are
    // now (a record changed but absent from it was removed). Read through a log of changes it may
    // hold other records too, and a record more than once: only its first entry of a record
    // changed counts.
    void aplica(const QSet<qint64>& alterados, std::vector<Entrada> atuais)
    {
        if (alterados.isEmpty()) return;
        QSet<qint64> tomados;
        std::erase_if(atuais, [&](const Entrada& e) {
            const qint64 id = qint64(e.registro.id);
            if (!alterados.contains(id) || tomados.contains(id)) return true;
            tomados.insert(id);
            return false;
        });
        m_substituidos.unite(alterados);
        for (qsizetype i = 0; i < m_novos.textos.quantidade(); ++i)
            if (!alterados.contains(qint64(m_novos.registros[size_t(i)].id)))
                atuais.push_back({m_novos.registros[size_t(i)], m_novos.textos.texto(i).toString()});
        ordena(atuais);
        if (qsizetype(m_substituidos.size()) > std::max<qsizetype>(2000, m_base.textos.quantidade() / 50)) {
            junta(atuais);
            return;
        }
        m_novos.monta(atuais);
    }

    void limpa()
    {
        m_base.monta({});
        m_novos.monta({});
        m_substituidos.clear();
    }

    // About how many records it holds (a changed record counts twice until everything is laid out
    // again): enough to size a limit.
    qsizetype quantidade() const { return m_base.textos.quantidade() + m_novos.textos.quantidade(); }

    // The records whose text holds every one of `termos` (`todos`) or at least one of them, and
    // that `aceita` takes, in the order of texts; at most `limite` (0 = all).
    std::vector<Registro> Procura(const QStringList& termos, bool todos, const std::function<bool(const Registro&)>& aceita,
                                  qsizetype limite = 0) const
    {
        const std::vector<qsizetype> base = m_base.textos.Procura(
            termos, todos,
            [&](qsizetype i) {
                const Registro& r = m_base.registros[size_t(i)];
                return (m_substituidos.isEmpty() || !m_substituidos.contains(qint64(r.id))) && aceita(r);
            },
            limite);
        const std::vector<qsizetype> novos =
            m_novos.textos.Procura(termos, todos, [&](qsizetype i) { return aceita(m_novos.registros[size_t(i)]); }, limite);
        std::vector<Registro> achados;
        achados.reserve(base.size() + novos.size());
        auto b = base.begin();
        auto n = novos.begin();
        while ((b != base.end() || n != novos.end()) && (limite <= 0 || qsizetype(achados.size()) < limite)) {
            const bool daBase = n == novos.end() ||
                                (b != base.end() && antes(m_base.textos.texto(*b), qint64(m_base.registros[size_t(*b)].id),
                                                          m_novos.textos.texto(*n), qint64(m_novos.registros[size_t(*n)].id)));
            achados.push_back(daBase ? m_base.registros[size_t(*b++)] : m_novos.registros[size_t(*n++)]);
        }
        return achados;
    }

private:
    struct Lista {
        std::vector<Registro> registros;   // the record at each position of `textos`
        TextosIndexados textos;

        void monta(const std::vector<Entrada>& entradas)
        {
            std::vector<Registro> r;
            r.reserve(entradas.size());
            TextosIndexados t;
            qsizetype tamanho = 0;
            for (const Entrada& e : entradas) tamanho += e.texto.size();
            t.reserva(qsizetype(entradas.size()), tamanho);
            for (const Entrada& e : entradas) {
                r.push_back(e.registro);
                t.acrescenta(e.texto);
            }
            registros = std::move(r);
            textos = std::move(t);
        }
    };

    static bool antes(QStringView a, qint64 idA, QStringView b, qint64 idB)
    {
        const int c = a.compare(b, Qt::CaseSensitive);
        return c != 0 ? c < 0 : idA < idB;
    }

    static void ordena(std::vector<Entrada>& entradas)
    {
        std::sort(entradas.begin(), entradas.end(),
                  [](const Entrada& a, const Entrada& b) { return antes(a.texto, qint64(a.registro.id), b.texto, qint64(b.registro.id)); });
    }

    // One list again: the laid-out records not changed, with the changed ones (`atuais`, in order)
    // placed among them.
    void junta(const std::vector<Entrada>& atuais)
    {
        Lista nova;
        TextosIndexados& t = nova.textos;
        nova.registros.reserve(m_base.registros.size() + atuais.size());
        t.reserva(qsizetype(m_base.registros.size() + atuais.size()), m_base.textos.caracteres() + 64 * qsizetype(atuais.size()));
        auto acrescenta = [&](const Registro& r, QStringView texto) {
            nova.registros.push_back(r);
            t.acrescenta(texto);
        };
        auto n = atuais.begin();
        for (size_t i = 0; i < m_base.registros.size(); ++i) {
            const Registro& atual = m_base.registros[i];
            if (m_substituidos.contains(qint64(atual.id))) continue;
            const QStringView texto = m_base.textos.texto(qsizetype(i));
            for (; n != atuais.end() && antes(n->texto, qint64(n->registro.id), texto, qint64(atual.id)); ++n) acrescenta(n->registro, n->texto);
            acrescenta(atual, texto);
        }
        for (; n != atuais.end(); ++n) acrescenta(n->registro, n->texto);
        m_base = std::move(nova);
        m_novos.monta({});
        m_substituidos.clear();
    }

    Lista m_base;                  // as laid out whole
    Lista m_novos;                 // the records changed since, as they are now
    QSet<qint64> m_substituidos;   // records whose entry in m_base no longer counts
};
