#include "registers/clientes/IndiceNomesCliFor.h"

#include "platform/core/Texto.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"

#include <QCoreApplication>
#include <QSqlError>

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <stdexcept>

IndiceNomesCliFor& IndiceNomesCliFor::instancia()
{
    static IndiceNomesCliFor i;
    return i;
}

IndiceNomesCliFor::~IndiceNomesCliFor() { cancelaCarga(); }

void IndiceNomesCliFor::Invalida()
{
    cancelaCarga();
    m_nomes.limpa();
    m_versao = -1;
}

namespace {

// The records a statement reads (ID_CLIFOR, TIPO, CODCATEGORIA, NOME), each with its name as
// ChaveBusca writes it (the database's order of names, case and accents ignored). False: `cancela`
// was set before the end.
template <class Nome>
bool leNomesCliFor(QSqlQuery& q, std::vector<typename TextosOrdenados<Nome>::Entrada>& lidos, const std::atomic_bool* cancela = nullptr)
{
    while (q.next()) {
        lidos.push_back({Nome{q.value(0).toInt(), q.value(1).toString().trimmed().front(), q.value(2).toInt()}, ChaveBusca(q.value(3).toString())});
        if (cancela && lidos.size() % 10000 == 0 && cancela->load()) return false;
    }
    return true;
}

const QString SqlNomesCliFor = QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                                              "AND (STATUS IS NULL OR STATUS <> 'E')");

} // namespace

QString IndiceNomesCliFor::bancoAtual() { return dmSYS->SQLConn.connectionName() + QLatin1Char('|') + dmSYS->SQLConn.databaseName(); }

IndiceNomesCliFor::Carga IndiceNomesCliFor::leTudo(const QSqlDatabase& banco, const std::atomic_bool* cancela)
{
    Carga c;
    QSqlQuery v = ExecutaSql(banco, QStringLiteral("SELECT GEN_ID(SEQ_CLF_NOMES, 0) FROM RDB$DATABASE"));
    c.versao = v.next() ? v.value(0).toLongLong() : 0;
    // The changes written down so far count as read first, so that a change made while the names
    // are read is taken again by the next update.
    c.alteracoes.recomeca(banco);
    std::vector<TextosOrdenados<Nome>::Entrada> lidos;
    QSqlQuery q = ExecutaSql(banco, SqlNomesCliFor);
    if (!leNomesCliFor<Nome>(q, lidos, cancela)) {
        c.erro = QStringLiteral("Leitura cancelada.");
        return c;
    }
    c.nomes.recomeca(std::move(lidos));
    return c;
}

void IndiceNomesCliFor::toma(Carga&& carga)
{
    m_nomes = std::move(carga.nomes);
    m_versao = carga.versao;
    m_alteracoes = std::move(carga.alteracoes);
}

void IndiceNomesCliFor::Prepara()
{
    if (!dmSYS || !dmSYS->SQLConn.isOpen() || m_semFundo) return;
    const QString banco = bancoAtual();
    if ((Carregado() && banco == m_banco) || (m_carga.valid() && banco == m_bancoCarga)) return;
    cancelaCarga();
    static bool aoSair = false;
    if (!aoSair) {
        // Before the program's connections and the database engine go away.
        qAddPostRoutine([] { instancia().cancelaCarga(); });
        aoSair = true;
    }
    // A connection of the thread's own, to the same database as the program's ("segundo-plano:"
    // marks a connection that its thread closes).
    static int serie = 0;
    const QSqlDatabase& conexao = dmSYS->SQLConn;
    struct Parametros {
        QString driver, nome, banco, usuario, senha, servidor, opcoes;
        int porta;
    } p{conexao.driverName(), QStringLiteral("segundo-plano:indice-nomes-clifor-%1").arg(++serie), conexao.databaseName(), conexao.userName(),
        conexao.password(), conexao.hostName(), conexao.connectOptions(), conexao.port()};
    m_bancoCarga = banco;
    m_carga = std::async(std::launch::async, [this, p] {
        Carga c;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(p.driver, p.nome);
            db.setDatabaseName(p.banco);
            db.setUserName(p.usuario);
            db.setPassword(p.senha);
            db.setHostName(p.servidor);
            db.setPort(p.porta);
            db.setConnectOptions(p.opcoes);
            try {
                if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
                c = leTudo(db, &m_cancela);
            } catch (const std::exception& e) {
                c.erro = QString::fromStdString(e.what());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(p.nome);
        return c;
    });
}

void IndiceNomesCliFor::EsperaCarga()
{
    if (m_carga.valid()) m_carga.wait();
}

void IndiceNomesCliFor::cancelaCarga()
{
    if (!m_carga.valid()) return;
    m_cancela = true;
    m_carga.wait();
    m_carga = {};
    m_cancela = false;
}

bool IndiceNomesCliFor::tomaCargaPronta()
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

void IndiceNomesCliFor::atualiza()
{
    const QString banco = bancoAtual();
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT GEN_ID(SEQ_CLF_NOMES, 0) FROM RDB$DATABASE"));
    const qint64 versao = v.next() ? v.value(0).toLongLong() : 0;
    if (versao == m_versao && banco == m_banco) return;
    if (banco == m_banco && m_versao >= 0 && atualizaAlterados()) {
        m_versao = versao;
        return;
    }
    cancelaCarga();
    toma(leTudo(dmSYS->SQLConn, nullptr));
    m_banco = banco;
}

bool IndiceNomesCliFor::atualizaAlterados()
{
    // The records changed since the last update, as they are now: a record removed or marked
    // deleted leaves the index, the others take their place by name. Many changes (an import):
    // reading everything again costs no more.
    const std::optional<QSet<qint64>> alterados = m_alteracoes.novas(qsizetype(std::max<qsizetype>(5000, m_nomes.quantidade() / 10)));
    if (!alterados) return false;
    if (alterados->isEmpty()) return true;
    std::vector<TextosOrdenados<Nome>::Entrada> novos;
    const QList<qint64> ids = alterados->values();
    for (qsizetype i = 0; i < ids.size(); i += 500) {
        QStringList marcas;
        QVariantList valores;
        for (qint64 id : ids.mid(i, 500)) {
            marcas << QStringLiteral("?");
            valores << int(id);
        }
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE ID_CLIFOR IN (") +
                                         marcas.join(QStringLiteral(", ")) +
                                         QStringLiteral(") AND NOME IS NOT NULL AND (STATUS IS NULL OR STATUS <> 'E')"),
                                     valores);
        leNomesCliFor<Nome>(c, novos);
    }
    m_nomes.aplica(*alterados, std::move(novos));
    return true;
}

QList<int> IndiceNomesCliFor::Procura(const QStringList& termos, bool todos, const QString& tipo, int categoriaInativa,
                                      bool somenteDesativados, int limite)
{
    const QChar t = tipo.isEmpty() ? QLatin1Char('A') : tipo.at(0);
    auto aceita = [&](const Nome& n) {
        if (n.tipo != QLatin1Char('A') && n.tipo != t) return false;
        return categoriaInativa <= 0 || (n.categoria == categoriaInativa) == somenteDesativados;
    };
    // A read begun in the background (when the window opened) is waited for, only for what it has
    // left: reading here from the start would cost more.
    EsperaCarga();
    if (!(Carregado() && m_banco == bancoAtual())) tomaCargaPronta();
    atualiza();
    QList<int> ids;
    for (const Nome& n : m_nomes.Procura(termos, todos, aceita, limite)) ids << n.id;
    return ids;
}
