#pragma once
// Records kept in memory in the order of their texts (a name, a description; ties by key), each
// text searched for contained terms in one pass (TextosIndexados). Records changed after the whole
// register was laid out are not laid out again one by one, which would copy every text for each
// change: their earlier entries only stop counting, and their present texts are kept apart in a
// small list of their own, in the same order. A search runs through both and merges what it
// finds. Once that list grows past a small share of the register, everything is laid out again
// in one list. Both lists are never changed once laid out, only replaced: a search taken a few
// records at a time (Busca) holds the ones it began with, so what it finds later is what the
// register held when it began, whatever changed since.
//   `Registro` carries what a search filters on besides the text, with its key in `id`.

#include "platform/core/TextosIndexados.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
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
        m_base = Lista::monta(entradas);
        m_novos = Lista::monta({});
        m_substituidos.clear();
    }

    // A part of the register, read apart from the others (in a thread of its own): its records
    // with their texts, in any order, then put in order there (`ordena`).
    class Lote {
    public:
        void acrescenta(const Registro& registro, QStringView texto)
        {
            m_registros.push_back(registro);
            m_textos.acrescenta(texto);
        }
        void ordena()
        {
            std::vector<Chave> chaves(m_registros.size());
            std::vector<quint64> cabecas(chaves.size());
            for (size_t i = 0; i < chaves.size(); ++i) {
                cabecas[i] = prefixo(quint32(i), 0);
                chaves[i] = {cabecas[i], quint32(i)};
            }
            ordena(chaves.begin(), chaves.end(), 0);
            m_ordem.resize(chaves.size());
            m_cabecas.resize(chaves.size());
            for (size_t i = 0; i < chaves.size(); ++i) {
                m_ordem[i] = chaves[i].posicao;
                m_cabecas[i] = cabecas[m_ordem[i]];
            }
        }

    private:
        friend class TextosOrdenados;
        // A position with the characters of its text from some place on packed in one number, so
        // that most comparisons read no text (the texts lie all over the memory: reading one is a
        // cache miss, paid once per character group instead of once per comparison).
        struct Chave {
            quint64 prefixo;
            quint32 posicao;
        };
        // Three characters from `desde` on, each one above 0 (0: past the end, below any character),
        // in the order the texts are compared in (character by character, a text before the longer
        // ones it begins).
        quint64 prefixo(quint32 posicao, qsizetype desde) const
        {
            const QStringView t = m_textos.texto(posicao);
            quint64 p = 0;
            for (qsizetype k = desde; k < desde + 3; ++k) p = (p << 17) | (k < t.size() ? quint64(t[k].unicode()) + 1 : 0);
            return p;
        }
        // Puts [de, ate) in order, their texts equal before `desde` and their prefixes from there.
        void ordena(typename std::vector<Chave>::iterator de, typename std::vector<Chave>::iterator ate, qsizetype desde)
        {
            if (ate - de <= 16) {
                std::sort(de, ate, [this](const Chave& a, const Chave& b) {
                    return antes(m_textos.texto(a.posicao), qint64(m_registros[a.posicao].id), m_textos.texto(b.posicao),
                                 qint64(m_registros[b.posicao].id));
                });
                return;
            }
            std::sort(de, ate, [](const Chave& a, const Chave& b) { return a.prefixo < b.prefixo; });
            while (de != ate) {
                auto fim = std::find_if(de, ate, [&](const Chave& c) { return c.prefixo != de->prefixo; });
                if (fim - de > 1) {
                    if ((de->prefixo & 0x1FFFF) == 0) {
                        // The texts ended, equal: by key.
                        std::sort(de, fim, [this](const Chave& a, const Chave& b) {
                            return qint64(m_registros[a.posicao].id) < qint64(m_registros[b.posicao].id);
                        });
                    } else {
                        for (auto c = de; c != fim; ++c) c->prefixo = prefixo(c->posicao, desde + 3);
                        ordena(de, fim, desde + 3);
                    }
                }
                de = fim;
            }
        }
        std::vector<Registro> m_registros;
        TextosIndexados m_textos;
        std::vector<quint32> m_ordem;   // the positions in order, once `ordena` put them so
        std::vector<quint64> m_cabecas;   // and the first characters of each one's text, packed (`prefixo`)
    };

    // The whole register as the parts `lotes` hold it (each put in order, no record in two of
    // them), laid out in one list: the parts merged in order.
    void recomeca(std::vector<Lote> lotes)
    {
        auto l = std::make_shared<Lista>();
        qsizetype quantos = 0, caracteres = 0;
        for (const Lote& lote : lotes) {
            Q_ASSERT(lote.m_ordem.size() == lote.m_registros.size());
            quantos += qsizetype(lote.m_registros.size());
            caracteres += lote.m_textos.caracteres() - qsizetype(lote.m_registros.size());   // without the closing marks
        }
        l->registros.reserve(size_t(quantos));
        l->textos.reserva(quantos, caracteres);
        std::vector<size_t> proximo(lotes.size(), 0);   // in each part's order
        for (;;) {
            // The part whose next record comes first (few parts: each one looked at), by the first
            // characters packed, and the texts read only where those are equal.
            const Lote* menor = nullptr;
            size_t qual = 0;
            quint64 cabeca = 0;
            for (size_t k = 0; k < lotes.size(); ++k) {
                const Lote& lote = lotes[k];
                if (proximo[k] >= lote.m_ordem.size()) continue;
                const quint32 i = lote.m_ordem[proximo[k]];
                const quint64 c = lote.m_cabecas[proximo[k]];
                const quint32 j = menor ? menor->m_ordem[proximo[qual]] : 0;
                if (!menor || c < cabeca ||
                    (c == cabeca && antes(lote.m_textos.texto(i), qint64(lote.m_registros[i].id), menor->m_textos.texto(j), qint64(menor->m_registros[j].id)))) {
                    menor = &lote;
                    qual = k;
                    cabeca = c;
                }
            }
            if (!menor) break;
            const quint32 i = menor->m_ordem[proximo[qual]++];
            l->registros.push_back(menor->m_registros[i]);
            l->textos.acrescenta(menor->m_textos.texto(i));
        }
        m_base = std::move(l);
        m_novos = Lista::monta({});
        m_substituidos.clear();
    }

    // Records read where another holds them (a file mapped into memory), each as `le` takes it out
    // of `bytes` (record i of `quantos`), kept there by `dono` for as long as they are held.
    struct Emprestados {
        const char* bytes = nullptr;
        qsizetype quantos = 0;
        Registro (*le)(const char* bytes, size_t i, size_t quantos) = nullptr;
        std::shared_ptr<const void> dono;
    };

    // The whole register as `registros` and `textos` gave it (already in order, as many of each: a
    // copy kept of them, its records read where they are).
    void recomeca(Emprestados registros, TextosIndexados textos)
    {
        Q_ASSERT(registros.quantos == textos.quantidade());
        auto base = std::make_shared<Lista>();
        base->emprestados = std::move(registros);
        base->textos = std::move(textos);
        m_base = std::move(base);
        m_novos = Lista::monta({});
        m_substituidos.clear();
    }

    // Lays the records changed since out among the others, in one list again, of its own records.
    void compacta()
    {
        if (m_substituidos.isEmpty()) {
            if (m_base->emprestados.le) {
                auto base = std::make_shared<Lista>();
                base->registros.reserve(size_t(m_base->textos.quantidade()));
                for (qsizetype i = 0; i < m_base->textos.quantidade(); ++i) base->registros.push_back(m_base->registro(i));
                base->textos = m_base->textos;
                m_base = std::move(base);
            }
            return;
        }
        std::vector<Entrada> atuais;
        atuais.reserve(m_novos->registros.size());
        for (qsizetype i = 0; i < m_novos->textos.quantidade(); ++i)
            atuais.push_back({m_novos->registros[size_t(i)], m_novos->textos.texto(i).toString()});
        junta(atuais);
    }

    // Every record and its text, in order, once `compacta` laid them out in one list.
    const std::vector<Registro>& registros() const { return m_base->registros; }
    const TextosIndexados& textos() const { return m_base->textos; }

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
        for (qsizetype i = 0; i < m_novos->textos.quantidade(); ++i)
            if (!alterados.contains(qint64(m_novos->registros[size_t(i)].id)))
                atuais.push_back({m_novos->registros[size_t(i)], m_novos->textos.texto(i).toString()});
        ordena(atuais);
        if (qsizetype(m_substituidos.size()) > std::max<qsizetype>(2000, m_base->textos.quantidade() / 50)) {
            junta(atuais);
            return;
        }
        m_novos = Lista::monta(atuais);
    }

    void limpa()
    {
        m_base = Lista::monta({});
        m_novos = Lista::monta({});
        m_substituidos.clear();
    }

    // About how many records it holds (a changed record counts twice until everything is laid out
    // again): enough to size a limit.
    qsizetype quantidade() const { return m_base->textos.quantidade() + m_novos->textos.quantidade(); }

private:
    struct Lista;

public:
    // One search's records, in the order of texts, found a few at a time as they are asked for,
    // in the lists the index held when the search began (kept by it).
    class Achados {
    public:
        // The next records found, at most `n` (fewer only at the end).
        std::vector<Registro> proximos(qsizetype n)
        {
            std::vector<Registro> achados;
            const std::function<bool(qsizetype)> daBase = [this](qsizetype i) {
                const Registro r = m_base->registro(i);
                return (m_substituidos.isEmpty() || !m_substituidos.contains(qint64(r.id))) && m_aceita(r);
            };
            const std::function<bool(qsizetype)> dosNovos = [this](qsizetype i) { return m_aceita(m_novos->registros[size_t(i)]); };
            while (qsizetype(achados.size()) < n) {
                const qsizetype falta = n - qsizetype(achados.size());
                enche(m_daBase, m_percursoBase, falta, daBase);
                enche(m_dosNovos, m_percursoNovos, falta, dosNovos);
                if (m_daBase.empty() && m_dosNovos.empty()) break;
                const qsizetype b = m_daBase.empty() ? -1 : m_daBase.front(), v = m_dosNovos.empty() ? -1 : m_dosNovos.front();
                const bool daLista = v < 0 || (b >= 0 && antes(m_base->textos.texto(b), qint64(m_base->registro(b).id),
                                                               m_novos->textos.texto(v), qint64(m_novos->registros[size_t(v)].id)));
                std::deque<qsizetype>& fila = daLista ? m_daBase : m_dosNovos;
                achados.push_back((daLista ? m_base : m_novos)->registro(fila.front()));
                fila.pop_front();
            }
            return achados;
        }

    private:
        friend class TextosOrdenados;
        Achados(std::shared_ptr<const Lista> base, std::shared_ptr<const Lista> novos, QSet<qint64> substituidos, const QStringList& termos,
                bool todos, std::function<bool(const Registro&)> aceita)
            : m_base(std::move(base)), m_novos(std::move(novos)), m_substituidos(std::move(substituidos)), m_aceita(std::move(aceita)),
              m_percursoBase(m_base->textos, termos, todos), m_percursoNovos(m_novos->textos, termos, todos)
        {
        }
        // Positions found ahead in one list, so that the next of each list can be compared.
        static void enche(std::deque<qsizetype>& fila, TextosIndexados::Percurso& percurso, qsizetype n,
                          const std::function<bool(qsizetype)>& aceita)
        {
            while (fila.empty() && !percurso.fim())
                for (qsizetype i : percurso.proximos(n, aceita)) fila.push_back(i);
        }

        std::shared_ptr<const Lista> m_base, m_novos;
        QSet<qint64> m_substituidos;   // a copy shares the set until the index changes it
        std::function<bool(const Registro&)> m_aceita;
        TextosIndexados::Percurso m_percursoBase, m_percursoNovos;
        std::deque<qsizetype> m_daBase, m_dosNovos;
    };

    // The records whose text holds every one of `termos` (`todos`) or at least one of them, and
    // that `aceita` takes, in the order of texts, found as they are asked for: what the index
    // holds now, whatever changes in it afterwards.
    Achados Busca(const QStringList& termos, bool todos, std::function<bool(const Registro&)> aceita) const
    {
        return Achados(m_base, m_novos, m_substituidos, termos, todos, std::move(aceita));
    }

    // The same at once: at most `limite` (0 = all).
    std::vector<Registro> Procura(const QStringList& termos, bool todos, const std::function<bool(const Registro&)>& aceita,
                                  qsizetype limite = 0) const
    {
        return Busca(termos, todos, aceita).proximos(limite > 0 ? limite : quantidade());
    }

private:
    struct Lista {
        std::vector<Registro> registros;   // the record at each position of `textos`, unless...
        Emprestados emprestados;           // ...read where another holds them (`le` given)
        TextosIndexados textos;

        Registro registro(qsizetype i) const
        {
            return emprestados.le ? emprestados.le(emprestados.bytes, size_t(i), size_t(emprestados.quantos)) : registros[size_t(i)];
        }

        static std::shared_ptr<const Lista> monta(const std::vector<Entrada>& entradas)
        {
            auto l = std::make_shared<Lista>();
            l->registros.reserve(entradas.size());
            qsizetype tamanho = 0;
            for (const Entrada& e : entradas) tamanho += e.texto.size();
            l->textos.reserva(qsizetype(entradas.size()), tamanho);
            for (const Entrada& e : entradas) {
                l->registros.push_back(e.registro);
                l->textos.acrescenta(e.texto);
            }
            return l;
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
        const Lista& base = *m_base;
        auto nova = std::make_shared<Lista>();
        TextosIndexados& t = nova->textos;
        const qsizetype quantos = base.textos.quantidade();
        nova->registros.reserve(size_t(quantos) + atuais.size());
        t.reserva(quantos + qsizetype(atuais.size()), base.textos.caracteres() + 64 * qsizetype(atuais.size()));
        auto acrescenta = [&](const Registro& r, QStringView texto) {
            nova->registros.push_back(r);
            t.acrescenta(texto);
        };
        auto n = atuais.begin();
        for (qsizetype i = 0; i < quantos; ++i) {
            const Registro atual = base.registro(i);
            if (m_substituidos.contains(qint64(atual.id))) continue;
            const QStringView texto = base.textos.texto(i);
            for (; n != atuais.end() && antes(n->texto, qint64(n->registro.id), texto, qint64(atual.id)); ++n) acrescenta(n->registro, n->texto);
            acrescenta(atual, texto);
        }
        for (; n != atuais.end(); ++n) acrescenta(n->registro, n->texto);
        m_base = std::move(nova);
        m_novos = Lista::monta({});
        m_substituidos.clear();
    }

    std::shared_ptr<const Lista> m_base = Lista::monta({});    // as laid out whole
    std::shared_ptr<const Lista> m_novos = Lista::monta({});   // the records changed since, as they are now
    QSet<qint64> m_substituidos;   // records whose entry in m_base no longer counts
};
