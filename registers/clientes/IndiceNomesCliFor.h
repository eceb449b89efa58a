#pragma once
// The names of every customer and supplier kept in memory, in name order, so that a search for a
// name that merely contains some text finds its first page without reading the whole register
// from the database. When a name, kind, category or deletion mark changed in the database (the
// sequence SEQ_CLF_NOMES that a trigger moves) it reads only the records changed since (written
// down in CLF_NOMES_ALTERADOS by the same trigger); it is read whole the first time, and after
// many changes at once.
// The names are kept in TextosOrdenados: a search runs through the whole register in one pass, and
// a change costs the records changed, not the whole register.
// The whole read (seconds at 800,000 records) runs on a connection of its own in another thread,
// begun when the search window opens, so that the first search, typed meanwhile, waits at most
// for what is left of it. What a whole read gives is kept in a file of the workstation
// (CopiaLocal), stamped with the database and the changes it holds; the next start of the program
// reads that file and the records changed since instead. Any doubt about the file (another
// database, damaged, cut short, changes it ends with no longer written down in the database, too
// many changes since) reads the whole index again, and writes the file anew.

#include "framework/AlteracoesRegistradas.h"
#include "platform/core/TextosOrdenados.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>
#include <future>
#include <optional>
#include <vector>


class IndiceNomesCliFor {
public:
    static IndiceNomesCliFor& instancia();

    // Ids of the first `limite` records (0 = all) of kind "A" or `tipo` whose name holds every one
    // of `termos` (`todos`) or at least one of them, in name order. Terms and names are compared
    // in capitals without accents, as ChaveBusca writes them. `categoriaInativa` above 0 leaves out
    // (or, with `somenteDesativados`, keeps only) the records of that category.
    QList<int> Procura(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa, bool somenteDesativados, int limite);
    // Begins reading the whole index in the background, when it is not held nor being read.
    void Prepara();
    // Forgets what it holds (a new connection, a restored database).
    void Invalida();
    // Whether the index is held, read whole (a search reads only the changes since).
    bool Carregado() const { return m_versao >= 0; }
    // Waits for the index being read in the background, if any (not for its file, written after).
    void EsperaCarga();
    // The file that keeps the index of the program's database between runs.
    static QString Arquivo();
    // Whether the index held was taken from that file (and the changes since), not read whole.
    bool DoArquivo() const { return m_doArquivo; }

    ~IndiceNomesCliFor();

private:
    // A record of the index, beside its name.
    struct Nome {
        int id;
        QChar tipo;
        int categoria;
    };
    // What a whole read gives.
    struct Carga {
        TextosOrdenados<Nome> nomes;
        qint64 versao = -1;
        AlteracoesRegistradas alteracoes{QStringLiteral("CLF_NOMES_ALTERADOS"), QStringLiteral("ID_CLIFOR")};
        QString erro;
        bool doArquivo = false;
    };
    // The file of the index to be written: what it is to hold, laid out and written once the
    // index is handed over.
    struct Gravacao {
        QString arquivo;
        QByteArray carimbo;
        Carga carga;
    };
    // What the file of the index holds, read before the database is asked (its stamp is compared
    // after).
    struct CopiaLida {
        QByteArray carimbo;
        qint64 versao = -1;
        AlteracoesRegistradas::Posicao posicao;
        std::vector<Nome> nomes;
        TextosIndexados textos;
    };
    using LeituraCopia = std::future<std::optional<CopiaLida>>;
    IndiceNomesCliFor() = default;
    static QString bancoAtual();
    // The index of `banco`: from the file that keeps it (`copia`, being read, or read here),
    // brought up to date, or read whole; the file written anew when it was missing or far behind
    // (with `adiada`, what to write is left there instead, to be written once the index is
    // handed over).
    static Carga carrega(const QSqlDatabase& banco, const std::atomic_bool* cancela, std::optional<Gravacao>* adiada = nullptr,
                         LeituraCopia copia = {});
    static Carga leTudo(const QSqlDatabase& banco, const std::atomic_bool* cancela);
    static std::optional<CopiaLida> leCopia(const QString& arquivo);
    static std::optional<Carga> daCopia(const QSqlDatabase& banco, std::optional<CopiaLida> lida, const QString& arquivo,
                                        const QByteArray& carimbo, std::optional<Gravacao>* adiada);
    // What the file holds for `carga`; nothing when it cannot be made.
    static std::optional<QByteArray> conteudoArquivo(const QSqlDatabase& banco, Carga& carga);
    // Lays `carga` out in the file and writes it (an error leaves the file as it was: the next
    // start reads the index whole, as it always could).
    static void grava(const QSqlDatabase& banco, const QString& arquivo, const QByteArray& carimbo, Carga& carga);
    // Takes the records changed since into `nomes`: how many, or nothing when too many changed.
    static std::optional<qsizetype> aplicaAlterados(const QSqlDatabase& banco, TextosOrdenados<Nome>& nomes, AlteracoesRegistradas& alteracoes);
    void toma(Carga&& carga);
    void cancelaCarga();
    bool tomaCargaPronta();   // true: a read finished in the background is now held
    void atualiza();

    TextosOrdenados<Nome> m_nomes;
    qint64 m_versao = -1;
    AlteracoesRegistradas m_alteracoes{QStringLiteral("CLF_NOMES_ALTERADOS"), QStringLiteral("ID_CLIFOR")};
    QString m_banco;
    bool m_doArquivo = false;
    // The read in the background (the index, ready before the file is written) and the database
    // it reads; the work in the background ends when the file is written.
    std::future<Carga> m_carga;
    std::future<void> m_trabalho;
    QString m_bancoCarga;
    std::atomic_bool m_cancela{false};
    bool m_semFundo = false;   // the background read failed here: read in the search itself
};
