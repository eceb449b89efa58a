#pragma once
// The keys of a list whose order and selection were found outside the database (a search in the
// texts kept in memory), in the list's order, found a packet at a time as the list is read: the
// first packet's keys without the rest being looked for. The keys found are kept, so the list read
// again (a dataset reopened, a statement put back) gives the same keys without looking for them
// again; copies share them. Used by the thread that reads the list.

#include <QList>

#include <functional>
#include <memory>

class ListaChaves {
public:
    // Appends the next keys, at most `n`, to `destino`: fewer only when none is left.
    using Fonte = std::function<void(qsizetype n, QList<qint64>& destino)>;

    ListaChaves() = default;
    ListaChaves(QList<qint64> chaves);   // keys known at once
    explicit ListaChaves(Fonte fonte);

    // The keys from position `de` on, at most `n` (fewer only at the end of the list).
    QList<qint64> trecho(qsizetype de, qsizetype n) const;
    // Every key.
    QList<qint64> todas() const;

    // The same list: the same keys already known whole, or copies of the one list.
    bool operator==(const ListaChaves& outra) const;

private:
    struct Estado {
        QList<qint64> achadas;
        Fonte fonte;   // empty once every key was found
    };
    // Finds keys until `ate` are known or the list ends.
    void acha(qsizetype ate) const;
    std::shared_ptr<Estado> m_estado;
};
