#pragma once
// The names of every customer and supplier kept in memory, in name order, so that a search for a
// name that merely contains some text finds its first page without reading the whole register
// from the database. When a name, kind, category or deletion mark changed in the database (the
// sequence SEQ_CLF_NOMES that a trigger moves) it reads only the records changed since (written
// down in CLF_NOMES_ALTERADOS by the same trigger). Read in the background as the search window
// opens, and kept in a file of the workstation between runs (IndiceGuardado).

#include "framework/IndiceGuardado.h"
#include "platform/data/ListaChaves.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>


class IndiceNomesCliFor {
public:
    static IndiceNomesCliFor& instancia();

    // Ids of the first `limite` records (0 = all) of kind "A" or `tipo` whose name holds every one
    // of `termos` (`todos`) or at least one of them, in name order. Terms and names are compared
    // in capitals without accents, as ChaveBusca writes them. `categoriaInativa` above 0 leaves out
    // (or, with `somenteDesativados`, keeps only) the records of that category.
    QList<int> Procura(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa, bool somenteDesativados, int limite);
    // The same ids found as a list read by keys asks for them, in the index as it is now.
    ListaChaves Chaves(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa, bool somenteDesativados, int limite);
    // Begins reading the whole index in the background, when it is not held nor being read.
    void Prepara() { m_indice.Prepara(); }
    // Forgets what it holds (a new connection, a restored database).
    void Invalida() { m_indice.Invalida(); }
    // Whether the index is held, read whole (a search reads only the changes since).
    bool Carregado() const { return m_indice.Carregado(); }
    // Waits for the index being read in the background, if any (not for its file, written after).
    void EsperaCarga() { m_indice.EsperaCarga(); }
    // The file that keeps the index of the program's database between runs.
    static QString Arquivo();
    // Whether the index held was taken from that file (and the changes since), not read whole.
    bool DoArquivo() const { return m_indice.DoArquivo(); }

private:
    IndiceNomesCliFor() = default;

    // A record of the index, beside its name.
    struct Nome {
        int id;
        QChar tipo;
        int categoria;
    };
    struct Forma {
        using Registro = Nome;
        static QString NomeArquivo();
        static QString Tabela();
        static QString Chave();
        static QString SqlVersao();
        static QString SqlTodos();
        static QString SqlTodosEntre();
        static QString SqlChaveSeguinte();
        static QString SqlAlterados();
        static Registro registro(const QVector<QVariant>& linha);
        // The ids, the kinds and the categories, each in a block of its own.
        static constexpr qsizetype BytesPorRegistro = 4 + 2 + 4;
        static void escreve(const std::vector<Registro>& registros, QByteArray& bytes);
        static Registro le(const char* bytes, size_t i, size_t n)
        {
            qint32 id, categoria;
            char16_t tipo;
            std::memcpy(&id, bytes + i * 4, 4);
            std::memcpy(&tipo, bytes + n * 4 + i * 2, 2);
            std::memcpy(&categoria, bytes + n * 6 + i * 4, 4);
            return {id, QChar(tipo), categoria};
        }
    };
    IndiceGuardado<Forma> m_indice;
};
