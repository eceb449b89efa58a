#include "framework/LeituraEmPartes.h"

#include "framework/ExecutaSql.h"
#include "platform/data/ConexaoPropria.h"
#include "platform/data/CursorFirebird.h"

#include <QVariant>

#include <algorithm>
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

std::optional<bool> le(const QSqlDatabase& banco, const Comandos& comandos, int leitores, const std::atomic_bool* cancela,
                       const std::function<void(int leitor, CursorFirebird& cursor)>& toma, const std::function<void(int leitor)>& fim)
{
    if (!CursorFirebird::Anexo::de(banco)) return std::nullopt;
    Faixas faixas(seguinte(banco, comandos.seguinte, std::numeric_limits<qint64>::min()));
    const auto cancelada = [&] { return faixas.parar.load() || (cancela && cancela->load()); };
    // Reads ranges on `db` until none is left; `depoisDaPrimeira` once its first range is read.
    const auto leitor = [&](int n, const QSqlDatabase& db, const std::function<void()>& depoisDaPrimeira) {
        try {
            bool primeira = true;
            while (!cancelada()) {
                const std::optional<std::pair<qint64, qint64>> faixa = faixas.proxima();
                if (!faixa) break;
                std::unique_ptr<CursorFirebird> c = CursorFirebird::abre(db, comandos.entre, {faixa->first, faixa->second});
                if (!c) throw std::runtime_error("Leitura em partes sem o cursor do banco.");
                qint64 linhas = 0;
                while (c->avanca()) {
                    toma(n, *c);
                    if (++linhas % 4096 == 0 && cancelada()) break;
                }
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
