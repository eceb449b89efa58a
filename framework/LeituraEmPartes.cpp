#include "framework/LeituraEmPartes.h"

#include "framework/ExecutaSql.h"
#include "platform/data/ConexaoPropria.h"
#include "platform/data/CursorFirebird.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace LeituraEmPartes {

namespace {

std::atomic<qint64> g_largura{LarguraPadrao};
std::atomic_bool g_emBloco{true};

using Coluna = CursorFirebird::Coluna;
using Descricao = CursorFirebird::Descricao;

// A row fetched through the cursor.
class LinhaDoCursor final : public Linha {
public:
    explicit LinhaDoCursor(CursorFirebird& c) : m_c(c), m_colunas(int(c.registro().count())) {}
    int colunas() const override { return m_colunas; }
    Coluna coluna(int i) const override { return m_c.coluna(i); }
    QVariant valor(int i) override { return m_c.valor(i); }

private:
    CursorFirebird& m_c;
    int m_colunas;
};

// A range packed: its rows' columns one after the other as text, nothing between rows. An integer
// is its digits closed by ';'; a text its length in bytes (of UTF-8), ':' and its bytes; a null ';'
// alone. The statement gives the rows' count and all of them in one text blob (LIST, in no
// promised order; null with no row). LIST writes each row as a piece of its own, and the blob is
// handed over a piece per call: the engine copies it first (SUBSTRING), into pieces of many rows.
struct Bloco {
    QString sql;
    std::vector<Descricao> colunas;
};

// The packed statement of the rows `entre` gives with columns `colunas`; nothing when a column
// cannot be said exactly that way (a number with places, a date, a blob, a text not in UTF-8), or a
// row could be longer than a text value can be.
std::optional<Bloco> bloco(const QString& entre, std::vector<Descricao> colunas)
{
    constexpr qsizetype MaiorTexto = 32765;
    QStringList partes, nomes;
    qsizetype bytes = 0;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Descricao& c = colunas[i];
        const QString nome = QStringLiteral("C%1").arg(i);
        nomes << nome;
        QString parte;
        if (c.forma == Coluna::Forma::Inteiro && c.casas == 0) {
            parte = nome + QStringLiteral(" || ';'");
            bytes += 21;
        } else if (c.forma == Coluna::Forma::Texto && c.utf8) {
            // A text of any character set stored comes to the program in UTF-8: its length is
            // that of its UTF-8 bytes (a CHAR keeps the spaces that fill it to its characters).
            const qsizetype caracteres = std::max<qsizetype>(1, (c.bytes + 3) / 4);
            const QString utf8 = QStringLiteral("CAST(%1 AS VARCHAR(%2) CHARACTER SET UTF8)").arg(nome).arg(caracteres);
            parte = QStringLiteral("OCTET_LENGTH(%1) || ':' || %1").arg(utf8);
            bytes += c.bytes + 6;
        } else {
            return std::nullopt;
        }
        partes << (c.anulavel ? QStringLiteral("COALESCE(%1, ';')").arg(parte) : parte);
    }
    if (colunas.empty() || bytes > MaiorTexto) return std::nullopt;
    const QString sql = QStringLiteral("SELECT COUNT(*), SUBSTRING(LIST(%1, '') FROM 1) FROM (%2) T (%3)")
                            .arg(partes.join(QStringLiteral(" || ")), entre, nomes.join(QStringLiteral(", ")));
    return Bloco{sql, std::move(colunas)};
}

[[noreturn]] void malFormado() { throw std::runtime_error("As linhas de uma faixa do cadastro vieram do banco numa forma inesperada."); }

// The rows of a range packed, taken one by one where they lie in the blob.
class LinhaDoBloco final : public Linha {
public:
    explicit LinhaDoBloco(const std::vector<Descricao>& d) : m_d(d), m_c(d.size()), m_fixos(d.size()) {}
    int colunas() const override { return int(m_d.size()); }
    Coluna coluna(int i) const override { return m_c[size_t(i)]; }
    QVariant valor(int i) override { return CursorFirebird::valor(m_c[size_t(i)], m_d[size_t(i)].tipo); }

    // Each row of `b` in turn, handed to `toma`: how many, or nothing when `parar` said so on the
    // way. Throws when the bytes are not rows packed as asked for.
    std::optional<qint64> percorre(QByteArrayView b, const std::function<void(Linha&)>& toma, const std::function<bool()>& parar)
    {
        const char* p = b.data();
        const char* const fim = p + b.size();
        qint64 n = 0;
        while (p < fim) {
            for (size_t i = 0; i < m_d.size(); ++i) p = le(p, fim, i);
            toma(*this);
            if (++n % 4096 == 0 && parar()) return std::nullopt;
        }
        return n;
    }

private:
    // Column `i` of the row at `p`; where the next one begins.
    const char* le(const char* p, const char* fim, size_t i)
    {
        const Descricao& d = m_d[i];
        Coluna& c = m_c[i];
        c = Coluna{};
        if (p < fim && *p == ';') {
            if (!d.anulavel) malFormado();
            c.forma = Coluna::Forma::Nula;
            return p + 1;
        }
        if (d.forma == Coluna::Forma::Inteiro) {
            const auto [depois, erro] = std::from_chars(p, fim, c.inteiro);
            if (erro != std::errc() || depois == fim || *depois != ';') malFormado();
            c.forma = Coluna::Forma::Inteiro;
            return depois + 1;
        }
        qsizetype tamanho = 0;
        const auto [depois, erro] = std::from_chars(p, fim, tamanho);
        if (erro != std::errc() || depois == fim || *depois != ':' || tamanho < 0 || tamanho > d.bytes || tamanho > fim - depois - 1)
            malFormado();
        c.forma = Coluna::Forma::Texto;
        c.bytes = depois + 1;
        c.tamanho = tamanho;
        if (d.fixo && tamanho < d.bytes) {
            // A CHAR comes from the cursor filled with spaces up to its bytes.
            QByteArray& f = m_fixos[i];
            f.resize(d.bytes);
            std::copy_n(c.bytes, tamanho, f.data());
            std::fill(f.data() + tamanho, f.data() + d.bytes, ' ');
            c.bytes = f.constData();
            c.tamanho = d.bytes;
        }
        return depois + 1 + tamanho;
    }

    const std::vector<Descricao>& m_d;
    std::vector<Coluna> m_c;
    std::vector<QByteArray> m_fixos;
};

// The packed statement for `entre` on `banco`, as its columns allow.
std::optional<Bloco> blocoPara(const QSqlDatabase& banco, const QString& entre, const QVariantList& valores)
{
    if (!g_emBloco) return std::nullopt;
    // Described by running it over no key.
    std::unique_ptr<CursorFirebird> c = CursorFirebird::abre(banco, entre, valores + QVariantList{qint64(1), qint64(0)});
    if (!c) return std::nullopt;
    std::vector<Descricao> colunas;
    for (int i = 0; i < c->registro().count(); ++i) colunas.push_back(c->descricao(i));
    c->fecha();
    return bloco(entre, std::move(colunas));
}

// The ranges handed out to the readers, and how the reading ends.
class Faixas {
public:
    explicit Faixas(std::optional<qint64> primeira)
    {
        m_fim = !primeira;
        if (primeira) m_proximo = *primeira;
    }
    // The next range not yet read (both ends included); nothing at the end.
    std::optional<std::pair<qint64, qint64>> proxima()
    {
        const std::lock_guard l(m_trava);
        if (m_fim) return std::nullopt;
        const qint64 largura = g_largura.load();
        const qint64 de = m_proximo;
        const qint64 ate = de > std::numeric_limits<qint64>::max() - (largura - 1) ? std::numeric_limits<qint64>::max() : de + largura - 1;
        if (ate == std::numeric_limits<qint64>::max()) m_fim = true;
        else m_proximo = ate + 1;
        return std::pair{de, ate};
    }
    // A range held no row: the next key there is after it (nothing: none, the end).
    void depoisDeVazia(std::optional<qint64> seguinte)
    {
        const std::lock_guard l(m_trava);
        if (!seguinte) m_fim = true;
        else m_proximo = std::max(m_proximo, *seguinte);
    }
    bool fim()
    {
        const std::lock_guard l(m_trava);
        return m_fim;
    }
    // The first error met stops every reader; it is thrown in the calling thread.
    void falhou(std::exception_ptr e)
    {
        const std::lock_guard l(m_trava);
        if (!m_erro) m_erro = e;
        parar = true;
    }
    std::exception_ptr erro()
    {
        const std::lock_guard l(m_trava);
        return m_erro;
    }
    std::atomic_bool parar{false};

private:
    std::mutex m_trava;
    qint64 m_proximo = 0;
    bool m_fim = false;
    std::exception_ptr m_erro;
};

std::optional<qint64> seguinte(const QSqlDatabase& banco, const QString& sql, qint64 desde)
{
    std::optional<qint64> chave;
    PercorreSql(banco, sql, {desde}, [&](const QVector<QVariant>& linha) {
        if (!linha.constFirst().isNull()) chave = linha.constFirst().toLongLong();
        return false;
    });
    return chave;
}

} // namespace

void defineLargura(qint64 chaves) { g_largura = std::max<qint64>(1, chaves); }
void defineEmBloco(bool emBloco) { g_emBloco = emBloco; }

bool emBloco(const QSqlDatabase& banco, const QString& entre) { return CursorFirebird::Anexo::de(banco) && blocoPara(banco, entre, {}); }

std::optional<bool> le(const QSqlDatabase& banco, const Comandos& comandos, int leitores, const std::atomic_bool* cancela,
                       const std::function<void(int leitor, Linha& linha)>& toma, const std::function<void(int leitor)>& fim)
{
    if (!CursorFirebird::Anexo::de(banco)) return std::nullopt;
    const std::optional<Bloco> empacotada = blocoPara(banco, comandos.entre, comandos.valores);
    const auto daFaixa = [&](std::pair<qint64, qint64> faixa) { return comandos.valores + QVariantList{faixa.first, faixa.second}; };
    // From the least BIGINT but one: the engine's index finds (nearly) no key from the least one on.
    Faixas faixas(seguinte(banco, comandos.seguinte, std::numeric_limits<qint64>::min() + 1));
    const auto cancelada = [&] { return faixas.parar.load() || (cancela && cancela->load()); };
    // The rows of a range on `db`, each handed to `toma`: how many (nothing: stopped on the way).
    const auto leFaixa = [&](int n, const QSqlDatabase& db, std::pair<qint64, qint64> faixa) -> std::optional<qint64> {
        const auto entrega = [&](Linha& l) { toma(n, l); };
        if (empacotada) {
            std::unique_ptr<CursorFirebird> c = CursorFirebird::abre(db, empacotada->sql, daFaixa(faixa));
            if (!c || !c->avanca()) throw std::runtime_error("Leitura em partes sem o cursor do banco.");
            const qint64 contadas = c->valor(0).toLongLong();
            const QByteArray linhas = c->valor(1).toByteArray();
            c->fecha();
            LinhaDoBloco linha(empacotada->colunas);
            const std::optional<qint64> lidas = linha.percorre(linhas, entrega, cancelada);
            if (lidas && *lidas != contadas) malFormado();
            return lidas;
        }
        std::unique_ptr<CursorFirebird> c = CursorFirebird::abre(db, comandos.entre, daFaixa(faixa));
        if (!c) throw std::runtime_error("Leitura em partes sem o cursor do banco.");
        LinhaDoCursor linha(*c);
        qint64 linhas = 0;
        while (c->avanca()) {
            entrega(linha);
            if (++linhas % 4096 == 0 && cancelada()) return std::nullopt;
        }
        return linhas;
    };
    // Reads ranges on `db` until none is left; `depoisDaPrimeira` once its first range is read.
    const auto leitor = [&](int n, const QSqlDatabase& db, const std::function<void()>& depoisDaPrimeira) {
        try {
            bool primeira = true;
            while (!cancelada()) {
                const std::optional<std::pair<qint64, qint64>> faixa = faixas.proxima();
                if (!faixa) break;
                const std::optional<qint64> lidas = leFaixa(n, db, *faixa);
                if (!lidas) break;
                const qint64 linhas = *lidas;
                if (linhas == 0 && faixa->second < std::numeric_limits<qint64>::max())
                    faixas.depoisDeVazia(seguinte(db, comandos.seguinte, faixa->second + 1));
                if (primeira && depoisDaPrimeira) depoisDaPrimeira();
                primeira = false;
            }
            if (!cancelada()) fim(n);
        } catch (...) {
            faixas.falhou(std::current_exception());
        }
    };
    // Extra readers only once the first range is read and more are left: a small register is
    // read on the one connection.
    std::vector<std::thread> extras;
    const ConexaoPropria::Parametros parametros = ConexaoPropria::Parametros::de(banco);
    const auto abreExtras = [&] {
        if (faixas.fim()) return;
        for (int n = 1; n < leitores; ++n)
            extras.emplace_back([&, n] {
                ConexaoPropria propria(parametros, QStringLiteral("leitura-em-partes"));
                // One that does not open leaves its ranges to the others.
                if (propria.aberta()) leitor(n, propria.db(), {});
            });
    };
    leitor(0, banco, abreExtras);
    for (std::thread& t : extras) t.join();
    if (std::exception_ptr e = faixas.erro()) std::rethrow_exception(e);
    return !(cancela && cancela->load());
}

} // namespace LeituraEmPartes
