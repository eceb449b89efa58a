#pragma once
// The texts of a whole register kept in memory, in the order of texts (TextosOrdenados), so that a
// search for texts that merely contain some terms finds its matches without the database reading
// the whole register for each search. When the register changed in the database it reads only the
// records changed since (written down in a log by a trigger, which also moves a sequence: the
// register's version, AlteracoesRegistradas); it is read whole the first time, and after many
// changes at once.
// The whole read (seconds at 800,000 records) runs on a connection of its own in another thread,
// begun when a search window opens (Prepara), so that the first search, typed meanwhile, waits at
// most for what is left of it. It reads the register in parts by ranges of keys, several at the
// same time on connections of their own (LeituraEmPartes), each part put in order in its reader's
// thread, the parts merged at the end. What a whole read gives is kept in a file of the workstation
// (CopiaLocal), stamped with the database and the changes it holds; the next start of the program
// reads that file and the records changed since instead. Any doubt about the file (another
// database, damaged, cut short, changes it ends with no longer written down in the database, too
// many changes since) reads the whole index again, and writes the file anew.
//   `Forma` tells one index from another:
//     using Registro = ...;            what a search filters on besides the text, its key in `id`
//     static QString NomeArquivo();    the name of its file (and of its background connection)
//     static QString Tabela(), Chave(); the log of changes and its key column
//     static QString SqlVersao();      the sequence the trigger moves, read
//     static QString SqlTodos();       every record to be found: the record's columns, the text last
//     static QString SqlTodosEntre();  the same, of the records whose key lies between the two "?"
//                                      (both included, as BIGINT): the register read in parts
//     static QString SqlChaveSeguinte();  the least key of the register from the "?" on (as BIGINT)
//     static QString SqlAlterados();   the log's changes (version, key) above the second "?", each
//                                      followed by its record's columns as SqlTodos gives them when
//                                      its version is above the first "?" and the record is to be
//                                      found (nulls otherwise)
//     static Registro registro(const QVector<QVariant>& linha);   a record from those columns
//     static constexpr qsizetype BytesPorRegistro;                 its size in the file
//     static void escreve(const std::vector<Registro>&, QByteArray&);   the records' bytes in the file
//     static Registro le(const char* bytes, size_t i, size_t n);   record i of the n `escreve` wrote

#include "framework/AlteracoesRegistradas.h"
#include "framework/CopiaLocal.h"
#include "framework/ExecutaSql.h"
#include "framework/LeituraEmPartes.h"
#include "framework/TrabalhoEmSegundoPlano.h"
#include "framework/dmSYS.h"
#include "platform/core/Texto.h"
#include "platform/core/TextosOrdenados.h"
#include "platform/data/ConexaoPropria.h"
#include "platform/data/CursorFirebird.h"
#include "platform/data/DataSet.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QtEndian>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

template <class Forma>
class IndiceGuardado {
public:
    using Registro = typename Forma::Registro;
    using Achados = typename TextosOrdenados<Registro>::Achados;

    IndiceGuardado() = default;
    IndiceGuardado(const IndiceGuardado&) = delete;
    IndiceGuardado& operator=(const IndiceGuardado&) = delete;
    ~IndiceGuardado() { cancelaCarga(); }

    // The records whose text holds every one of `termos` (`todos`) or at least one of them, and
    // that `aceita` takes, in the order of texts, found as they are asked for in the index as it
    // is now (brought up to date first): a change it takes afterwards does not change what they
    // are. Terms and texts are compared in capitals without accents, as ChaveBusca writes them.
    Achados Busca(const QStringList& termos, bool todos, std::function<bool(const Registro&)> aceita)
    {
        // A read begun in the background (when the window opened) is waited for, only for what it
        // has left: reading here from the start would cost more.
        EsperaCarga();
        if (!(Carregado() && m_banco == bancoAtual())) tomaCargaPronta();
        atualiza();
        return m_textos.Busca(termos, todos, std::move(aceita));
    }

    // Begins reading the whole index in the background, when it is not held nor being read.
    void Prepara()
    {
        if (!dmSYS || !dmSYS->SQLConn.isOpen() || m_semFundo) return;
        const QString banco = bancoAtual();
        if ((Carregado() && banco == m_banco) || (m_carga.valid() && banco == m_bancoCarga)) return;
        cancelaCarga();
        if (!m_aoSair) {
            // Before the program's connections and the database engine go away (the index lives
            // as long as the program), and before the program's connection is replaced.
            qAddPostRoutine(cancelaAoSair);
            indices().push_back(this);
            TrabalhoEmSegundoPlano::Registra([this] { Invalida(); });
            m_aoSair = true;
        }
        // A connection of the thread's own, to the same database as the program's, opened only
        // when the file and what the program's connection reads for it below are not enough.
        const QSqlDatabase& conexao = dmSYS->SQLConn;
        const ConexaoPropria::Parametros p = ConexaoPropria::Parametros::de(conexao);
        m_bancoCarga = banco;
        const QString arquivo = CopiaLocal::Arquivo(Forma::NomeArquivo(), conexao);
        // The file of this database, laid out and checked in the background from here on, and what
        // the database gives for the point its bytes end at: read meanwhile here, through the
        // program's connection (a new connection pays for its first statements many times what
        // they cost here). What is read counts only if the checked bytes give the same point.
        std::shared_ptr<const CopiaLocal::Copia> copia;
        LeituraCopia lida = semCopia();
        std::optional<Adiantado> adiantado;
        QByteArray esperado;
        try {
            esperado = carimbo(conexao);
            if (std::optional<CopiaLocal::Copia> aberta = CopiaLocal::Abre(arquivo); aberta && aberta->carimbo() == esperado) {
                copia = std::make_shared<const CopiaLocal::Copia>(std::move(*aberta));
                lida = std::async(std::launch::async, [copia] { return leCopia(copia); });
                if (const std::optional<Ponto> ponto = pontoDe(copia->conteudo())) adiantado = desde(conexao, *ponto);
            }
        } catch (const std::exception&) {
            adiantado.reset();   // the background asks the database itself
        }
        auto pronta = std::make_shared<std::promise<Carga>>();
        m_carga = pronta->get_future();
        m_trabalho = std::async(std::launch::async, [this, p, pronta, arquivo, esperado, lida = std::move(lida),
                                                      adiantado = std::move(adiantado)]() mutable {
            std::optional<Gravacao> gravacao;
            std::optional<Carga> doArquivo;
            // A file the database no longer holds the history of, or far behind, is read whole
            // (the file's reading, begun already, is let go).
            if (adiantado && adiantado->aceito && adiantado->alterados)
                doArquivo = daCopia(lida.get(), esperado, arquivo, std::move(*adiantado), &gravacao);
            if (doArquivo) {
                pronta->set_value(std::move(*doArquivo));
            } else {
                ConexaoPropria propria(p, QStringLiteral("indice-") + Forma::NomeArquivo());
                Carga c;
                try {
                    if (!propria.aberta()) throw std::runtime_error(propria.erro().toStdString());
                    // The file, being read, taken with what the database gives now (when nothing
                    // was asked of it yet); else read whole.
                    c = carrega(propria.db(), &m_cancela, &gravacao, adiantado ? semCopia() : std::move(lida));
                } catch (const std::exception& e) {
                    c.erro = QString::fromStdString(e.what());
                }
                pronta->set_value(std::move(c));
            }
            // Written once the index is handed over, with no connection: the position it is
            // written with was read with the index.
            if (gravacao) grava(*gravacao);
        });
    }

    // Forgets what it holds (a new connection, a restored database).
    void Invalida()
    {
        cancelaCarga();
        m_textos.limpa();
        m_versao = -1;
        m_doArquivo = false;
    }
    // Whether the index is held, read whole (a search reads only the changes since).
    bool Carregado() const { return m_versao >= 0; }
    // Waits for the index being read in the background, if any (not for its file, written after).
    void EsperaCarga()
    {
        if (m_carga.valid()) m_carga.wait();
    }
    // The file that keeps the index of the program's database between runs.
    static QString Arquivo() { return CopiaLocal::Arquivo(Forma::NomeArquivo(), dmSYS->SQLConn); }
    // Whether the index held was taken from that file (and the changes since), not read whole.
    bool DoArquivo() const { return m_doArquivo; }

private:
    using Entrada = typename TextosOrdenados<Registro>::Entrada;
    // What a whole read gives.
    struct Carga {
        TextosOrdenados<Registro> textos;
        qint64 versao = -1;
        AlteracoesRegistradas alteracoes{Forma::Tabela(), Forma::Chave()};
        QString erro;
        bool doArquivo = false;
    };
    // The file of the index to be written: what it is to hold, laid out and written once the index
    // is handed over, with its position in the log (read from the database beforehand).
    struct Gravacao {
        QString arquivo;
        QByteArray carimbo;
        Carga carga;
        AlteracoesRegistradas::Posicao posicao;
    };
    // What the file of the index holds, read before the database is asked (its stamp is compared
    // after).
    struct CopiaLida {
        QByteArray carimbo;
        qint64 versao = -1;
        qint64 fimDosTextos = 0;   // where the position in the log begins
        AlteracoesRegistradas::Posicao posicao;
        typename TextosOrdenados<Registro>::Emprestados registros;   // read where the file is
        TextosIndexados textos;
    };
    using LeituraCopia = std::future<std::optional<CopiaLida>>;
    static LeituraCopia semCopia()
    {
        std::promise<std::optional<CopiaLida>> nenhuma;
        nenhuma.set_value(std::nullopt);
        return nenhuma.get_future();
    }

    // The records changed since a point of the log: their keys, and those still to be found as
    // they are now.
    struct Alterados {
        QSet<qint64> chaves;
        std::vector<Entrada> atuais;
    };
    // Where an index stands in the database, as its file says.
    struct Ponto {
        qint64 versao = -1;
        qint64 quantos = 0;
        AlteracoesRegistradas::Posicao posicao;
        bool operator==(const Ponto&) const = default;
    };
    // What the database gives for a point: whether it still holds what the file was made from (the
    // version has not gone back, and the changes the file ends with are still written down as
    // they were), its version now, and the changes since (nothing when too many changed).
    struct Adiantado {
        Ponto ponto;
        bool aceito = false;
        qint64 agora = -1;
        AlteracoesRegistradas alteracoes{Forma::Tabela(), Forma::Chave()};
        std::optional<Alterados> alterados;
        // So many changed that the file is to be written anew: the position it is written with.
        std::optional<AlteracoesRegistradas::Posicao> regravar;
    };

    // Changes applied to a copy read from its file beyond which the file is written anew.
    static constexpr qsizetype AlteradosParaRegravar = 1000;

    static QString bancoAtual() { return dmSYS->SQLConn.connectionName() + QLatin1Char('|') + dmSYS->SQLConn.databaseName(); }

    static std::vector<IndiceGuardado*>& indices()
    {
        static std::vector<IndiceGuardado*> i;
        return i;
    }
    static void cancelaAoSair()
    {
        for (IndiceGuardado* i : indices()) i->cancelaCarga();
    }

    static qint64 versaoAtual(const QSqlDatabase& banco)
    {
        QSqlQuery v = ExecutaSql(banco, Forma::SqlVersao());
        return v.next() ? v.value(0).toLongLong() : 0;
    }

    // A record of the statement's row (its columns, the text last) with its text as ChaveBusca
    // writes it (the database's order of texts, case and accents ignored).
    static Entrada entrada(const QVector<QVariant>& linha) { return {Forma::registro(linha), ChaveBusca(linha.constLast().toString())}; }

    // Every record to be found, laid out in `textos`. False: `cancela` was set before the end.
    static bool leTodos(const QSqlDatabase& banco, TextosOrdenados<Registro>& textos, const std::atomic_bool* cancela)
    {
        using Lote = typename TextosOrdenados<Registro>::Lote;
        const int leitores = DataSet::leitoresAdiante();
        std::vector<Lote> lotes(static_cast<size_t>(leitores));
        // Each reader's row: the record's columns as values (the text's left null), and the text's
        // key made straight from the bytes fetched.
        struct Linha {
            QVector<QVariant> colunas;
            QString chave;
        };
        std::vector<Linha> linhas(static_cast<size_t>(leitores));
        const auto toma = [&](int leitor, LeituraEmPartes::Linha& c) {
            Linha& l = linhas[size_t(leitor)];
            if (l.colunas.isEmpty()) l.colunas.resize(c.colunas());
            const int texto = int(l.colunas.size()) - 1;
            for (int i = 0; i < texto; ++i) l.colunas[i] = c.valor(i);
            const CursorFirebird::Coluna t = c.coluna(texto);
            if (t.forma == CursorFirebird::Coluna::Forma::Texto) ChaveBusca(QByteArrayView(t.bytes, t.tamanho), l.chave);
            else l.chave = ChaveBusca(c.valor(texto).toString());
            lotes[size_t(leitor)].acrescenta(Forma::registro(l.colunas), l.chave);
        };
        const std::optional<bool> lido = LeituraEmPartes::le(banco, {Forma::SqlTodosEntre(), Forma::SqlChaveSeguinte()}, leitores, cancela,
                                                             toma, [&](int leitor) { lotes[size_t(leitor)].ordena(); });
        if (lido) {
            if (*lido) textos.recomeca(std::move(lotes));
            return *lido;
        }
        // A connection the client library's cursor does not read: one statement.
        std::vector<Entrada> lidos;
        const bool inteiro = PercorreSql(banco, Forma::SqlTodos(), {}, [&](const QVector<QVariant>& linha) {
            lidos.push_back(entrada(linha));
            return !(cancela && lidos.size() % 10000 == 0 && cancela->load());
        });
        if (inteiro) textos.recomeca(std::move(lidos));
        return inteiro;
    }

    // The log of changes from above `desde` on, and as they are now the records of the changes
    // above `juntadas` that are still to be found: one statement.
    struct Registradas {
        AlteracoesRegistradas::Registradas log;
        std::vector<Entrada> atuais;
    };
    static Registradas leRegistradas(const QSqlDatabase& banco, qint64 juntadas, qint64 desde)
    {
        Registradas r;
        PercorreSql(banco, Forma::SqlAlterados(), {juntadas, desde}, [&](const QVector<QVariant>& linha) {
            r.log.append({linha[0].toLongLong(), linha[1].toLongLong()});
            if (!linha.constLast().isNull()) r.atuais.push_back(entrada(linha.mid(2)));
            return true;
        });
        return r;
    }

    // The records changed since `alteracoes` last looked, of an index of `quantos` records, from
    // `lidas` (read from where it says, joined above its last change taken); nothing when too many
    // changed (an import: reading everything again costs no more).
    static std::optional<Alterados> alterados(const QSqlDatabase& banco, AlteracoesRegistradas& alteracoes, Registradas lidas, qint64 quantos)
    {
        const qint64 juntadas = alteracoes.ultima();
        std::optional<QSet<qint64>> chaves = alteracoes.novas(lidas.log, qsizetype(std::max<qint64>(5000, quantos / 10)));
        if (!chaves) return std::nullopt;
        // A change written down late (drawn before the last look, committed after it) was not
        // joined with its record: the records read again from it on.
        if (!chaves->isEmpty() && alteracoes.primeiraDasNovas() <= juntadas)
            lidas = leRegistradas(banco, alteracoes.primeiraDasNovas() - 1, alteracoes.primeiraDasNovas() - 1);
        return Alterados{std::move(*chaves), std::move(lidas.atuais)};
    }

    // What the database gives for `ponto`.
    static Adiantado desde(const QSqlDatabase& banco, const Ponto& ponto)
    {
        Adiantado a;
        a.ponto = ponto;
        a.agora = versaoAtual(banco);
        if (a.agora < ponto.versao) return a;
        const std::optional<qint64> inicio = a.alteracoes.retoma(banco, ponto.posicao);
        if (!inicio) return a;
        a.aceito = true;
        Registradas lidas = leRegistradas(banco, ponto.posicao.ultima, *inicio);
        a.alterados = alterados(banco, a.alteracoes, std::move(lidas), ponto.quantos);
        if (a.alterados && a.alterados->chaves.size() >= AlteradosParaRegravar) a.regravar = a.alteracoes.posicao(banco);
        return a;
    }

    // What the file of the index is stamped with besides the database: the index, the records it
    // holds and how texts are written for the search (a program that writes them otherwise does
    // not take the file).
    static QByteArray carimbo(const QSqlDatabase& banco)
    {
        static const QByteArray forma = [] {
            QString amostra;
            for (char16_t c = 0x20; c < 0x250; ++c) amostra += QChar(c);
            amostra += QStringLiteral("ẞ ǅ ﬁ Å K");
            QCryptographicHash h(QCryptographicHash::Sha256);
            h.addData(Forma::SqlTodos().toUtf8());
            h.addData(ChaveBusca(amostra).toUtf8());
            return Forma::NomeArquivo().toUtf8() + QByteArrayLiteral("|2|") + h.result().toHex().left(16) + '|';
        }();
        return forma + CopiaLocal::Identidade(banco);
    }

    // The index of `banco`: from the file that keeps it (`copia`, being read, or read here),
    // brought up to date, or read whole; the file written anew when it was missing or far behind
    // (with `adiada`, what to write is left there instead, to be written once the index is handed
    // over).
    static Carga carrega(const QSqlDatabase& banco, const std::atomic_bool* cancela, std::optional<Gravacao>* adiada = nullptr,
                         LeituraCopia copia = {})
    {
        const QString arquivo = CopiaLocal::Arquivo(Forma::NomeArquivo(), banco);
        if (!copia.valid()) copia = std::async(std::launch::deferred, [arquivo] { return leCopia(arquivo); });
        QByteArray esperado;
        std::optional<Gravacao> gravacao;
        try {
            esperado = carimbo(banco);
            std::optional<CopiaLida> lida = copia.get();
            if (lida && lida->carimbo == esperado) {
                Adiantado a = desde(banco, pontoDe(*lida));
                if (std::optional<Carga> c = daCopia(std::move(lida), esperado, arquivo, std::move(a), &gravacao)) {
                    if (gravacao) {
                        if (adiada) *adiada = std::move(gravacao);
                        else grava(*gravacao);
                    }
                    return std::move(*c);
                }
            }
        } catch (const std::exception&) {
            // Read whole, as without the file (an error of the database is met there again).
        }
        Carga c = leTudo(banco, cancela);
        if (c.erro.isEmpty() && !esperado.isEmpty()) {
            try {
                Gravacao g{arquivo, esperado, c, c.alteracoes.posicao(banco)};
                if (adiada) *adiada = std::move(g);
                else grava(g);
            } catch (const std::exception&) {
                // Without the file the next start reads the whole index, as it always could.
            }
        }
        return c;
    }

    static Carga leTudo(const QSqlDatabase& banco, const std::atomic_bool* cancela)
    {
        Carga c;
        c.versao = versaoAtual(banco);
        // The changes written down so far count as read first, so that a change made while the
        // register is read is taken again by the next update.
        c.alteracoes.recomeca(banco, c.versao);
        if (!leTodos(banco, c.textos, cancela)) c.erro = QStringLiteral("Leitura cancelada.");
        return c;
    }

    // The file: the version, the number of records and the number of characters (8 bytes each),
    // the records' bytes, the texts one after the other (each closed by the mark TextosIndexados
    // lays them out with), where each text starts (4 bytes each: the texts are not run through at
    // a start to find them), and last the position in the log through a stream.
    static constexpr qsizetype Cabeca = 3 * 8;

    static std::optional<CopiaLida> leCopia(const QString& arquivo)
    {
        std::optional<CopiaLocal::Copia> aberta = CopiaLocal::Abre(arquivo);
        if (!aberta) return std::nullopt;
        return leCopia(std::make_shared<const CopiaLocal::Copia>(std::move(*aberta)));
    }

    // `copia` is kept while the texts are read from it.
    static std::optional<CopiaLida> leCopia(const std::shared_ptr<const CopiaLocal::Copia>& copia)
    {
        try {
            // Its bytes are checked while they are laid out (each bound checked meanwhile); what
            // is laid out counts only once they are found whole.
            // The texts' closing marks are checked there too, on the same pass over the bytes.
            const std::optional<Numeros> numeros = numerosDe(copia->conteudo());
            if (!numeros) return std::nullopt;
            std::future<bool> inteira = std::async(std::launch::async, [copia, n = *numeros] {
                if (!textosAlinhados(copia->conteudo(), n)) return copia->inteira();   // copied, and checked there
                return copia->inteira([&](qsizetype de, qsizetype ate) { return fechadosEm(copia->conteudo(), n, de, ate); });
            });
            std::optional<CopiaLida> c = leConteudo(copia);
            if (!inteira.get() || !c) return std::nullopt;
            // The position in the log, only from bytes found whole.
            std::optional<AlteracoesRegistradas::Posicao> posicao = posicaoDe(copia->conteudo(), c->fimDosTextos);
            if (!posicao) return std::nullopt;
            c->posicao = std::move(*posicao);
            c->carimbo = copia->carimbo();
            return c;
        } catch (const std::exception&) {
            return std::nullopt;   // no memory for it: read whole
        }
    }

    // The numbers at the head of the file's bytes (version, records, characters), when the bytes
    // hold as many records and characters.
    struct Numeros {
        qint64 versao, quantos, caracteres;
        qint64 fimDosTextos() const { return Cabeca + quantos * (Forma::BytesPorRegistro + 4) + caracteres * 2; }
    };
    static std::optional<Numeros> numerosDe(QByteArrayView dados)
    {
        if (dados.size() < Cabeca) return std::nullopt;
        Numeros n;
        std::memcpy(&n, dados.data(), Cabeca);
        constexpr qsizetype Bytes = Forma::BytesPorRegistro;
        const qint64 resto = dados.size() - Cabeca;
        const auto [versao, quantos, caracteres] = n;
        if (versao < 0 || quantos < 0 || caracteres < 0 || quantos > resto / (Bytes + 4) || caracteres > (resto - quantos * (Bytes + 4)) / 2)
            return std::nullopt;
        return n;
    }

    // Where the starts of the texts are in the file's bytes, and the texts.
    static qsizetype lugarDosTextos(const Numeros& n) { return Cabeca + n.quantos * Forma::BytesPorRegistro; }
    static qsizetype lugarDosInicios(const Numeros& n) { return lugarDosTextos(n) + n.caracteres * 2; }
    // Whether the texts can be read where they are (else they are copied first).
    static bool textosAlinhados(QByteArrayView dados, const Numeros& n)
    {
        return reinterpret_cast<quintptr>(dados.data() + lugarDosTextos(n)) % alignof(char16_t) == 0;
    }

    // Whether each text whose closing mark (before the next text's start) lies among bytes
    // [de, ate) of the file's bytes is closed there. That the starts go up, from the first at 0 to
    // the last inside the texts, is checked as they are laid out: then every mark lies in one
    // piece of the bytes and is found by halving. The bytes are not yet checked, so a start out of
    // that order only refuses.
    static bool fechadosEm(QByteArrayView dados, const Numeros& n, qsizetype de, qsizetype ate)
    {
        const qsizetype texto = lugarDosTextos(n);
        // The characters whose first byte is in [de, ate); the texts starting right after them.
        const auto caractere = [&](qsizetype byte) { return std::clamp<qsizetype>((byte - texto + 1) / 2, 0, n.caracteres); };
        const qsizetype primeiro = caractere(de), ultimo = caractere(ate);
        if (primeiro >= ultimo || n.quantos < 2) return true;
        const char* inicios = dados.data() + lugarDosInicios(n);
        const auto* c = reinterpret_cast<const char16_t*>(dados.data() + texto);
        // from the first text from 1 on starting after `primeiro`
        for (qsizetype i = TextosIndexados::primeiroAcima(inicios, 1, n.quantos, primeiro); i < n.quantos; ++i) {
            const qsizetype s = TextosIndexados::inicioEm(inicios, i);
            if (s > ultimo) break;
            if (s <= primeiro || !TextosIndexados::fechadoAntes(c, s)) return false;
        }
        return true;
    }

    // The position in the log that ends the file's bytes, from `inicio` on, through a stream. Each
    // list's length is checked against the bytes left before the stream reads it (bytes not yet
    // checked must not ask for a huge list).
    static std::optional<AlteracoesRegistradas::Posicao> posicaoDe(QByteArrayView dados, qint64 inicio)
    {
        const QByteArrayView fim = dados.sliced(qsizetype(inicio));
        qsizetype lugar = 8;
        for (const qsizetype bytes : {8, 16}) {
            if (fim.size() - lugar < 4) return std::nullopt;
            const auto n = qsizetype(qFromBigEndian<quint32>(fim.data() + lugar));
            lugar += 4;
            if (n > (fim.size() - lugar) / bytes) return std::nullopt;
            lugar += n * bytes;
        }
        const QByteArray bytes = QByteArray::fromRawData(fim.data(), fim.size());
        QDataStream s(bytes);
        s.setVersion(QDataStream::Qt_6_0);
        AlteracoesRegistradas::Posicao p;
        s >> p;
        if (s.status() != QDataStream::Ok || !s.atEnd()) return std::nullopt;
        return p;
    }

    // The point the file's bytes give, before they are checked.
    static std::optional<Ponto> pontoDe(QByteArrayView dados)
    {
        const std::optional<Numeros> n = numerosDe(dados);
        if (!n) return std::nullopt;
        std::optional<AlteracoesRegistradas::Posicao> p = posicaoDe(dados, n->fimDosTextos());
        if (!p) return std::nullopt;
        return Ponto{n->versao, n->quantos, std::move(*p)};
    }
    // The point of a file read and checked.
    static Ponto pontoDe(const CopiaLida& lida) { return {lida.versao, qint64(lida.registros.quantos), lida.posicao}; }

    // The records and texts of the file's bytes, not yet checked: every size and place is checked
    // against the bytes there are.
    static std::optional<CopiaLida> leConteudo(const std::shared_ptr<const CopiaLocal::Copia>& copia)
    {
        const QByteArrayView dados = copia->conteudo();
        const std::optional<Numeros> numeros = numerosDe(dados);
        if (!numeros) return std::nullopt;
        const auto [versao, quantos, caracteres] = *numeros;
        CopiaLida c;
        c.versao = versao;
        const auto n = static_cast<size_t>(quantos);
        const char* registros = dados.data() + Cabeca;
        const char* texto = dados.data() + lugarDosTextos(*numeros);
        const char* lidos = dados.data() + lugarDosInicios(*numeros);
        c.fimDosTextos = numeros->fimDosTextos();
        if (textosAlinhados(dados, *numeros)) {
            // The texts and their starts read where the file is, not laid out again (nor the
            // memory for them taken); their closing marks are checked as the bytes are summed
            // (`fechadosEm`).
            if (!c.textos.defineConteudo(QStringView(reinterpret_cast<const char16_t*>(texto), qsizetype(caracteres)),
                                         QByteArrayView(lidos, qsizetype(n) * 4), copia, TextosIndexados::Fechos::PeloChamador))
                return std::nullopt;
        } else {
            QString copiado(qsizetype(caracteres), Qt::Uninitialized);
            std::memcpy(copiado.data(), texto, size_t(caracteres) * 2);
            std::vector<quint32> inicios(n);
            std::memcpy(inicios.data(), lidos, n * 4);
            if (!c.textos.defineConteudo(std::move(copiado), std::move(inicios))) return std::nullopt;
        }
        // The records too, each taken out of the file's bytes as a search asks for it.
        c.registros = {registros, qsizetype(n), &Forma::le, copia};
        return c;
    }

    // The index from the file read (`lida`) and what the database gave for its point (`a`);
    // nothing when either is refused. When far behind, what to write to the file anew is left in
    // `gravacao`.
    static std::optional<Carga> daCopia(std::optional<CopiaLida> lida, const QByteArray& esperado, const QString& arquivo, Adiantado a,
                                        std::optional<Gravacao>* gravacao)
    {
        if (!lida || lida->carimbo != esperado || !(pontoDe(*lida) == a.ponto) || !a.aceito || !a.alterados) return std::nullopt;
        try {
            Carga c;
            c.alteracoes = std::move(a.alteracoes);
            c.textos.recomeca(std::move(lida->registros), std::move(lida->textos));
            c.versao = a.agora;
            c.doArquivo = true;
            if (!a.alterados->chaves.isEmpty()) c.textos.aplica(a.alterados->chaves, std::move(a.alterados->atuais));
            if (a.regravar) *gravacao = Gravacao{arquivo, esperado, c, std::move(*a.regravar)};
            return c;
        } catch (const std::exception&) {
            return std::nullopt;   // no memory for it: read whole
        }
    }

    // Lays `carga` out in the file and writes it (an error leaves the file as it was: the next
    // start reads the index whole, as it always could).
    static void grava(Gravacao& g)
    {
        try {
            if (std::optional<QByteArray> dados = conteudoArquivo(g.carga, g.posicao)) CopiaLocal::Grava(g.arquivo, g.carimbo, *dados);
        } catch (const std::exception&) {
            // Without the file the next start reads the whole index, as it always could.
        }
    }

    // What the file holds for `carga`; nothing when it cannot be made.
    static std::optional<QByteArray> conteudoArquivo(Carga& carga, const AlteracoesRegistradas::Posicao& posicaoNoLog)
    {
        try {
            carga.textos.compacta();
            const std::vector<Registro>& registros = carga.textos.registros();
            const QString& texto = carga.textos.textos().conteudo();
            const QByteArrayView inicios = carga.textos.textos().inicios();
            if (texto.size() > qsizetype(std::numeric_limits<quint32>::max())) return std::nullopt;
            QByteArray bytes;
            bytes.reserve(qsizetype(registros.size()) * Forma::BytesPorRegistro);
            Forma::escreve(registros, bytes);
            if (bytes.size() != qsizetype(registros.size()) * Forma::BytesPorRegistro) return std::nullopt;
            QByteArray posicao;
            {
                QDataStream s(&posicao, QIODevice::WriteOnly);
                s.setVersion(QDataStream::Qt_6_0);
                s << posicaoNoLog;
            }
            const qint64 numeros[3] = {carga.versao, qint64(registros.size()), qint64(texto.size())};
            QByteArray dados;
            dados.reserve(Cabeca + bytes.size() + texto.size() * 2 + inicios.size() + posicao.size());
            dados.append(reinterpret_cast<const char*>(numeros), sizeof numeros);
            dados.append(bytes);
            dados.append(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
            dados.append(inicios);
            dados.append(posicao);
            return dados;
        } catch (const std::exception&) {
            return std::nullopt;   // without the file the next start reads the whole index, as it always could
        }
    }

    // Takes the records changed since into `textos`, from `inicio` on (`inicioDaLeitura`): how many,
    // or nothing when too many changed. A record removed or no longer to be found leaves the index,
    // the others take their place by text.
    static std::optional<qsizetype> aplicaAlterados(const QSqlDatabase& banco, TextosOrdenados<Registro>& textos, AlteracoesRegistradas& alteracoes,
                                                    qint64 inicio)
    {
        std::optional<Alterados> a = alterados(banco, alteracoes, leRegistradas(banco, alteracoes.ultima(), inicio), textos.quantidade());
        if (!a) return std::nullopt;
        if (!a->chaves.isEmpty()) textos.aplica(a->chaves, std::move(a->atuais));
        return a->chaves.size();
    }

    void toma(Carga&& carga)
    {
        m_textos = std::move(carga.textos);
        m_versao = carga.versao;
        m_alteracoes = std::move(carga.alteracoes);
        m_doArquivo = carga.doArquivo;
    }

    void cancelaCarga()
    {
        if (!m_trabalho.valid()) return;
        m_cancela = true;
        m_trabalho.wait();
        m_trabalho = {};
        m_carga = {};
        m_cancela = false;
    }

    // True: a read finished in the background is now held.
    bool tomaCargaPronta()
    {
        if (!m_carga.valid() || m_carga.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        Carga c = m_carga.get();
        if (m_bancoCarga != bancoAtual()) return false;
        if (!c.erro.isEmpty()) {
            // Read here, as before, where the background cannot (the error reaches the user then).
            m_semFundo = true;
            return false;
        }
        toma(std::move(c));
        m_banco = m_bancoCarga;
        return true;
    }

    // The log, not the register's version, tells whether something changed since the last look:
    // a change drawn before it and committed after it leaves the version as that look saw it.
    void atualiza()
    {
        const QString banco = bancoAtual();
        if (banco == m_banco && m_versao >= 0) {
            const std::optional<qint64> inicio = m_alteracoes.inicioDaLeitura(dmSYS->SQLConn);
            if (!inicio || aplicaAlterados(dmSYS->SQLConn, m_textos, m_alteracoes, *inicio)) return;
        }
        cancelaCarga();
        toma(carrega(dmSYS->SQLConn, nullptr));
        m_banco = banco;
    }

    TextosOrdenados<Registro> m_textos;
    qint64 m_versao = -1;   // the register's version the index was read at (-1: not held)
    AlteracoesRegistradas m_alteracoes{Forma::Tabela(), Forma::Chave()};
    QString m_banco;
    bool m_doArquivo = false;
    // The read in the background (the index, ready before the file is written) and the database it
    // reads; the work in the background ends when the file is written.
    std::future<Carga> m_carga;
    std::future<void> m_trabalho;
    QString m_bancoCarga;
    std::atomic_bool m_cancela{false};
    bool m_semFundo = false;   // the background read failed here: read in the search itself
    bool m_aoSair = false;
};
