#pragma once
// The descriptions of every product kept in memory, in the order of descriptions, so that a search
// for descriptions that merely contain some texts finds every match, in order, without the
// database reading the whole register for each search (a contained text can use no index). When a
// product was added or removed or a description changed in the database (the sequence
// SEQ_EST_DESCRICOES that a trigger moves) it reads only the products changed since (written down
// in EST_DESCRICOES_ALTERADAS by the same trigger). Read in the background as the search window
// opens, and kept in a file of the workstation between runs (IndiceGuardado).

#include "framework/IndiceGuardado.h"
#include "platform/data/ListaChaves.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>


class IndiceDescricoesMercadoria {
public:
    static IndiceDescricoesMercadoria& instancia();

    // Ids of the products whose description holds every one of `termos` (`todos`) or at least one
    // of them, in the order of descriptions (case and accents ignored; ties by id). Terms and
    // descriptions are compared in capitals without accents, as ChaveBusca writes them; a product
    // without a description is never found.
    QList<qint64> Procura(const QStringList& termos, bool todos);
    // The same ids found as a list read by keys asks for them, in the index as it is now.
    ListaChaves Chaves(const QStringList& termos, bool todos);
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
    IndiceDescricoesMercadoria() = default;

    struct Produto {
        qint64 id;
    };
    struct Forma {
        using Registro = Produto;
        static QString NomeArquivo();
        static QString Tabela();
        static QString Chave();
        static QString SqlVersao();
        static QString SqlTodos();
        static QString SqlTodosEntre();
        static QString SqlChaveSeguinte();
        static QString SqlAlterados();
        static Registro registro(const QVector<QVariant>& linha);
        static constexpr qsizetype BytesPorRegistro = 8;
        static void escreve(const std::vector<Registro>& registros, QByteArray& bytes);
        static Registro le(const char* bytes, size_t i, size_t)
        {
            qint64 id;
            std::memcpy(&id, bytes + i * 8, 8);
            return {id};
        }
    };
    IndiceGuardado<Forma> m_indice;
};
