#include "registers/clientes/IndiceNomesCliFor.h"

#include "platform/core/Texto.h"

#include "framework/CopiaLocal.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/CursorFirebird.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QSqlError>

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <memory>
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
    m_doArquivo = false;
}

namespace {

// The records a statement reads (ID_CLIFOR, TIPO, CODCATEGORIA, NOME), each with its name as
// ChaveBusca writes it (the database's order of names, case and accents ignored). False: `cancela`
// was set before the end.
template <class Nome>
bool tomaNomeCliFor(const QVariant& id, const QVariant& tipo, const QVariant& categoria, const QVariant& nome,
                    std::vector<typename TextosOrdenados<Nome>::Entrada>& lidos, const std::atomic_bool* cancela)
{
    lidos.push_back({Nome{id.toInt(), tipo.toString().trimmed().front(), categoria.toInt()}, ChaveBusca(nome.toString())});
    return !(cancela && lidos.size() % 10000 == 0 && cancela->load());
}

template <class Nome>
bool leNomesCliFor(QSqlQuery& q, std::vector<typename TextosOrdenados<Nome>::Entrada>& lidos, const std::atomic_bool* cancela = nullptr)
{
    while (q.next())
        if (!tomaNomeCliFor<Nome>(q.value(0), q.value(1), q.value(2), q.value(3), lidos, cancela)) return false;
    return true;
}

// The same for the whole register, through the database's own cursor when it reads the statement
// (a row costs far less than through Qt's driver), else through Qt's driver.
template <class Nome>
bool leNomesCliFor(const QSqlDatabase& banco, const QString& sql, std::vector<typename TextosOrdenados<Nome>::Entrada>& lidos,
                   const std::atomic_bool* cancela)
{
    if (std::unique_ptr<CursorFirebird> c = CursorFirebird::abre(banco, sql, {})) {
        QVector<QVariant> v;
        while (c->proxima(v))
            if (!tomaNomeCliFor<Nome>(v[0], v[1], v[2], v[3], lidos, cancela)) return false;
        return true;
    }
    QSqlQuery q = ExecutaSql(banco, sql);
    return leNomesCliFor<Nome>(q, lidos, cancela);
}

const QString SqlNomesCliFor = QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                                              "AND (STATUS IS NULL OR STATUS <> 'E')");

QSqlQuery versaoNomes(const QSqlDatabase& banco) { return ExecutaSql(banco, QStringLiteral("SELECT GEN_ID(SEQ_CLF_NOMES, 0) FROM RDB$DATABASE")); }

// Changes applied to a copy read from its file beyond which the file is written anew.
constexpr qsizetype AlteradosParaRegravar = 1000;

// What the file of the index is stamped with besides the database: the layout of the file, the
// records it holds and how names are written for the search (a program that writes them
// otherwise does not take the file).
QByteArray carimboNomes(const QSqlDatabase& banco)
{
    static const QByteArray forma = [] {
        QString amostra;
        for (char16_t c = 0x20; c < 0x250; ++c) amostra += QChar(c);
        amostra += QStringLiteral("ẞ ǅ ﬁ Å K");
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(SqlNomesCliFor.toUtf8());
        h.addData(ChaveBusca(amostra).toUtf8());
        return QByteArrayLiteral("nomes-clifor|1|") + h.result().toHex().left(16) + '|';
    }();
    return forma + CopiaLocal::Identidade(banco);
}

} // namespace

QString IndiceNomesCliFor::bancoAtual() { return dmSYS->SQLConn.connectionName() + QLatin1Char('|') + dmSYS->SQLConn.databaseName(); }

QString IndiceNomesCliFor::Arquivo() { return CopiaLocal::Arquivo(QStringLiteral("nomes-clifor"), dmSYS->SQLConn); }

IndiceNomesCliFor::Carga IndiceNomesCliFor::carrega(const QSqlDatabase& banco, const std::atomic_bool* cancela,
                                                    std::optional<Gravacao>* adiada)
{
    const QString arquivo = CopiaLocal::Arquivo(QStringLiteral("nomes-clifor"), banco);
    QByteArray carimbo;
    try {
        carimbo = carimboNomes(banco);
        if (std::optional<Carga> c = daCopia(banco, arquivo, carimbo)) return std::move(*c);
    } catch (const std::exception&) {
        // Read whole, as without the file (an error of the database is met there again).
    }
    Carga c = leTudo(banco, cancela);
    if (c.erro.isEmpty() && !carimbo.isEmpty()) {
        if (!adiada) guarda(banco, arquivo, carimbo, c);
        else if (std::optional<QByteArray> dados = conteudoArquivo(banco, c)) *adiada = Gravacao{arquivo, carimbo, std::move(*dados)};
    }
    return c;
}

std::optional<IndiceNomesCliFor::Carga> IndiceNomesCliFor::daCopia(const QSqlDatabase& banco, const QString& arquivo, const QByteArray& carimbo)
{
    const std::optional<QByteArray> dados = CopiaLocal::Le(arquivo, carimbo);
    if (!dados) return std::nullopt;
    QDataStream s(*dados);
    s.setVersion(QDataStream::Qt_6_0);
    qint64 versao = -1, quantos = -1, caracteres = -1;
    AlteracoesRegistradas::Posicao posicao;
    s >> versao >> posicao >> quantos;
    if (s.status() != QDataStream::Ok || versao < 0 || quantos < 0 || quantos > dados->size() / 10) return std::nullopt;
    const auto n = static_cast<size_t>(quantos);
    std::vector<qint32> ids(n), categorias(n);
    std::vector<char16_t> tipos(n);
    s.readRawData(reinterpret_cast<char*>(ids.data()), int(quantos * 4));
    s.readRawData(reinterpret_cast<char*>(tipos.data()), int(quantos * 2));
    s.readRawData(reinterpret_cast<char*>(categorias.data()), int(quantos * 4));
    s >> caracteres;
    if (s.status() != QDataStream::Ok || caracteres < 0 || caracteres > dados->size() / 2) return std::nullopt;
    QString texto(qsizetype(caracteres), Qt::Uninitialized);
    s.readRawData(reinterpret_cast<char*>(texto.data()), int(caracteres * 2));
    if (s.status() != QDataStream::Ok || !s.atEnd()) return std::nullopt;
    TextosIndexados textos;
    if (!textos.defineConteudo(std::move(texto), qsizetype(quantos))) return std::nullopt;

    // The database must still hold what the file was made from: the names' version has not gone
    // back, and the changes the file ends with are still written down as they were.
    QSqlQuery v = versaoNomes(banco);
    const qint64 agora = v.next() ? v.value(0).toLongLong() : 0;
    Carga c;
    if (agora < versao || !c.alteracoes.retoma(banco, posicao)) return std::nullopt;
    std::vector<Nome> nomes;
    nomes.reserve(n);
    for (size_t i = 0; i < n; ++i) nomes.push_back({ids[i], QChar(tipos[i]), categorias[i]});
    c.nomes.recomeca(std::move(nomes), std::move(textos));
    c.versao = versao;
    c.doArquivo = true;
    if (agora != versao) {
        const std::optional<qsizetype> alterados = aplicaAlterados(banco, c.nomes, c.alteracoes);
        if (!alterados) return std::nullopt;
        c.versao = agora;
        if (*alterados >= AlteradosParaRegravar) guarda(banco, arquivo, carimbo, c);
    }
    return c;
}

void IndiceNomesCliFor::guarda(const QSqlDatabase& banco, const QString& arquivo, const QByteArray& carimbo, Carga& carga)
{
    if (std::optional<QByteArray> dados = conteudoArquivo(banco, carga)) grava({arquivo, carimbo, std::move(*dados)});
}

std::optional<QByteArray> IndiceNomesCliFor::conteudoArquivo(const QSqlDatabase& banco, Carga& carga)
{
    try {
        carga.nomes.compacta();
        const std::vector<Nome>& nomes = carga.nomes.registros();
        const QString& texto = carga.nomes.textos().conteudo();
        std::vector<qint32> ids, categorias;
        std::vector<char16_t> tipos;
        ids.reserve(nomes.size());
        categorias.reserve(nomes.size());
        tipos.reserve(nomes.size());
        for (const Nome& n : nomes) {
            ids.push_back(n.id);
            tipos.push_back(n.tipo.unicode());
            categorias.push_back(n.categoria);
        }
        QByteArray dados;
        dados.reserve(qsizetype(nomes.size()) * 10 + texto.size() * 2 + 4096);
        QDataStream s(&dados, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << carga.versao << carga.alteracoes.posicao(banco) << qint64(nomes.size());
        s.writeRawData(reinterpret_cast<const char*>(ids.data()), int(ids.size() * 4));
        s.writeRawData(reinterpret_cast<const char*>(tipos.data()), int(tipos.size() * 2));
        s.writeRawData(reinterpret_cast<const char*>(categorias.data()), int(categorias.size() * 4));
        s << qint64(texto.size());
        s.writeRawData(reinterpret_cast<const char*>(texto.utf16()), int(texto.size() * 2));
        return dados;
    } catch (const std::exception&) {
        return std::nullopt;   // without the file the next start reads the whole index, as it always could
    }
}

void IndiceNomesCliFor::grava(const Gravacao& g)
{
    try {
        CopiaLocal::Grava(g.arquivo, g.carimbo, g.dados);
    } catch (const std::exception&) {
        // Without the file the next start reads the whole index, as it always could.
    }
}

IndiceNomesCliFor::Carga IndiceNomesCliFor::leTudo(const QSqlDatabase& banco, const std::atomic_bool* cancela)
{
    Carga c;
    QSqlQuery v = versaoNomes(banco);
    c.versao = v.next() ? v.value(0).toLongLong() : 0;
    // The changes written down so far count as read first, so that a change made while the names
    // are read is taken again by the next update.
    c.alteracoes.recomeca(banco);
    std::vector<TextosOrdenados<Nome>::Entrada> lidos;
    if (!leNomesCliFor<Nome>(banco, SqlNomesCliFor, lidos, cancela)) {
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
    m_doArquivo = carga.doArquivo;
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
    // The index is handed over as soon as it is read; the file that keeps it is written after, so
    // the first search does not wait for the disk.
    auto pronta = std::make_shared<std::promise<Carga>>();
    m_carga = pronta->get_future();
    m_trabalho = std::async(std::launch::async, [this, p, pronta] {
        std::optional<Gravacao> gravacao;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(p.driver, p.nome);
            db.setDatabaseName(p.banco);
            db.setUserName(p.usuario);
            db.setPassword(p.senha);
            db.setHostName(p.servidor);
            db.setPort(p.porta);
            db.setConnectOptions(p.opcoes);
            Carga c;
            try {
                if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
                c = carrega(db, &m_cancela, &gravacao);
            } catch (const std::exception& e) {
                c.erro = QString::fromStdString(e.what());
            }
            pronta->set_value(std::move(c));
            db.close();
        }
        QSqlDatabase::removeDatabase(p.nome);
        if (gravacao) grava(*gravacao);
    });
}

void IndiceNomesCliFor::EsperaCarga()
{
    if (m_carga.valid()) m_carga.wait();
}

void IndiceNomesCliFor::cancelaCarga()
{
    if (!m_trabalho.valid()) return;
    m_cancela = true;
    m_trabalho.wait();
    m_trabalho = {};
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
    QSqlQuery v = versaoNomes(dmSYS->SQLConn);
    const qint64 versao = v.next() ? v.value(0).toLongLong() : 0;
    if (versao == m_versao && banco == m_banco) return;
    if (banco == m_banco && m_versao >= 0 && aplicaAlterados(dmSYS->SQLConn, m_nomes, m_alteracoes)) {
        m_versao = versao;
        return;
    }
    cancelaCarga();
    toma(carrega(dmSYS->SQLConn, nullptr));
    m_banco = banco;
}

std::optional<qsizetype> IndiceNomesCliFor::aplicaAlterados(const QSqlDatabase& banco, TextosOrdenados<Nome>& nomes,
                                                            AlteracoesRegistradas& alteracoes)
{
    // The records changed since the last update, as they are now: a record removed or marked
    // deleted leaves the index, the others take their place by name. Many changes (an import):
    // reading everything again costs no more.
    const std::optional<QSet<qint64>> alterados = alteracoes.novas(banco, qsizetype(std::max<qsizetype>(5000, nomes.quantidade() / 10)));
    if (!alterados) return std::nullopt;
    if (alterados->isEmpty()) return 0;
    std::vector<TextosOrdenados<Nome>::Entrada> novos;
    const QList<qint64> ids = alterados->values();
    for (qsizetype i = 0; i < ids.size(); i += 500) {
        QStringList marcas;
        QVariantList valores;
        for (qint64 id : ids.mid(i, 500)) {
            marcas << QStringLiteral("?");
            valores << int(id);
        }
        QSqlQuery c = ExecutaSql(banco, QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE ID_CLIFOR IN (") +
                                            marcas.join(QStringLiteral(", ")) +
                                            QStringLiteral(") AND NOME IS NOT NULL AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 valores);
        leNomesCliFor<Nome>(c, novos);
    }
    nomes.aplica(*alterados, std::move(novos));
    return alterados->size();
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
