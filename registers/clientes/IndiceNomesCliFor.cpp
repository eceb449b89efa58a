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
#include <cstring>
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
                   const std::atomic_bool* cancela, const QVariantList& valores = {})
{
    if (std::unique_ptr<CursorFirebird> c = CursorFirebird::abre(banco, sql, valores)) {
        QVector<QVariant> v;
        while (c->proxima(v))
            if (!tomaNomeCliFor<Nome>(v[0], v[1], v[2], v[3], lidos, cancela)) return false;
        return true;
    }
    QSqlQuery q = ExecutaSql(banco, sql, valores);
    return leNomesCliFor<Nome>(q, lidos, cancela);
}

const QString SqlNomesCliFor = QStringLiteral("SELECT ID_CLIFOR, TIPO, CODCATEGORIA, NOME FROM CLF_CLIFOR WHERE NOME IS NOT NULL "
                                              "AND (STATUS IS NULL OR STATUS <> 'E')");

// The records changed from a version of the log on, as they are now, through the log joined to the
// register (the log's key finds them): one short statement, where lists of their keys cost the
// database more to prepare than to read.
const QString SqlAlteradosCliFor = QStringLiteral(
    "SELECT C.ID_CLIFOR, C.TIPO, C.CODCATEGORIA, C.NOME FROM CLF_NOMES_ALTERADOS A JOIN CLF_CLIFOR C ON C.ID_CLIFOR = A.ID_CLIFOR "
    "WHERE A.VERSAO >= ? AND C.NOME IS NOT NULL AND (C.STATUS IS NULL OR C.STATUS <> 'E')");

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
                                                    std::optional<Gravacao>* adiada, LeituraCopia copia)
{
    const QString arquivo = CopiaLocal::Arquivo(QStringLiteral("nomes-clifor"), banco);
    if (!copia.valid()) copia = std::async(std::launch::deferred, [arquivo] { return leCopia(arquivo); });
    QByteArray carimbo;
    try {
        carimbo = carimboNomes(banco);
        // While the file is still being read: the statement that reads the records changed since
        // it was written, prepared (the register's first statement on a connection costs it the
        // most).
        if (copia.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
            CursorFirebird::prepara(banco, SqlAlteradosCliFor);
        if (std::optional<Carga> c = daCopia(banco, copia.get(), arquivo, carimbo, adiada)) return std::move(*c);
    } catch (const std::exception&) {
        // Read whole, as without the file (an error of the database is met there again).
    }
    Carga c = leTudo(banco, cancela);
    if (c.erro.isEmpty() && !carimbo.isEmpty()) {
        if (adiada) *adiada = Gravacao{arquivo, carimbo, c};
        else grava(banco, arquivo, carimbo, c);
    }
    return c;
}

std::optional<IndiceNomesCliFor::CopiaLida> IndiceNomesCliFor::leCopia(const QString& arquivo)
{
    try {
        std::optional<CopiaLocal::Copia> lida = CopiaLocal::Le(arquivo);
        if (!lida) return std::nullopt;
        // Kept while the names are read from it.
        const auto copia = std::make_shared<const CopiaLocal::Copia>(std::move(*lida));
        const QByteArrayView dados = copia->conteudo();
        // The numbers and lists at its head through a stream; the arrays and the text, the bulk of
        // it, straight from the file's bytes.
        const QByteArray cabeca = QByteArray::fromRawData(dados.data(), dados.size());
        QDataStream s(cabeca);
        s.setVersion(QDataStream::Qt_6_0);
        CopiaLida c;
        qint64 quantos = -1;
        s >> c.versao >> c.posicao >> quantos;
        if (s.status() != QDataStream::Ok || c.versao < 0 || quantos < 0 || quantos > dados.size() / 10) return std::nullopt;
        const qint64 depois = s.device()->pos();
        const auto n = static_cast<size_t>(quantos);
        const qint64 inicioTexto = depois + quantos * 10 + 8;
        if (inicioTexto > dados.size()) return std::nullopt;
        const char* ids = dados.data() + depois;
        const char* tipos = ids + quantos * 4;
        const char* categorias = tipos + quantos * 2;
        qint64 caracteres = -1;
        s.skipRawData(int(quantos * 10));
        s >> caracteres;
        if (s.status() != QDataStream::Ok || caracteres < 0 || inicioTexto + caracteres * 2 != dados.size()) return std::nullopt;
        const char* texto = dados.data() + inicioTexto;
        if (reinterpret_cast<quintptr>(texto) % alignof(char16_t) == 0) {
            // The names read where the file is, not laid out again.
            if (!c.textos.defineConteudo(QStringView(reinterpret_cast<const char16_t*>(texto), qsizetype(caracteres)), qsizetype(quantos), copia))
                return std::nullopt;
        } else {
            QString copiado(qsizetype(caracteres), Qt::Uninitialized);
            std::memcpy(copiado.data(), texto, size_t(caracteres) * 2);
            if (!c.textos.defineConteudo(std::move(copiado), qsizetype(quantos))) return std::nullopt;
        }
        c.nomes.resize(n);
        for (size_t i = 0; i < n; ++i) {
            qint32 id, categoria;
            char16_t tipo;
            std::memcpy(&id, ids + i * 4, 4);
            std::memcpy(&tipo, tipos + i * 2, 2);
            std::memcpy(&categoria, categorias + i * 4, 4);
            c.nomes[i] = {id, QChar(tipo), categoria};
        }
        c.carimbo = copia->carimbo();
        return c;
    } catch (const std::exception&) {
        return std::nullopt;   // no memory for it: read whole
    }
}

std::optional<IndiceNomesCliFor::Carga> IndiceNomesCliFor::daCopia(const QSqlDatabase& banco, std::optional<CopiaLida> lida,
                                                                   const QString& arquivo, const QByteArray& carimbo,
                                                                   std::optional<Gravacao>* adiada)
{
    if (!lida || lida->carimbo != carimbo) return std::nullopt;
    // The database must still hold what the file was made from: the names' version has not gone
    // back, and the changes the file ends with are still written down as they were.
    QSqlQuery v = versaoNomes(banco);
    const qint64 agora = v.next() ? v.value(0).toLongLong() : 0;
    Carga c;
    if (agora < lida->versao || !c.alteracoes.retoma(banco, lida->posicao)) return std::nullopt;
    c.nomes.recomeca(std::move(lida->nomes), std::move(lida->textos));
    c.versao = lida->versao;
    c.doArquivo = true;
    if (agora != lida->versao) {
        const std::optional<qsizetype> alterados = aplicaAlterados(banco, c.nomes, c.alteracoes);
        if (!alterados) return std::nullopt;
        c.versao = agora;
        if (*alterados >= AlteradosParaRegravar) {
            if (adiada) *adiada = Gravacao{arquivo, carimbo, c};
            else grava(banco, arquivo, carimbo, c);
        }
    }
    return c;
}

void IndiceNomesCliFor::grava(const QSqlDatabase& banco, const QString& arquivo, const QByteArray& carimbo, Carga& carga)
{
    try {
        if (std::optional<QByteArray> dados = conteudoArquivo(banco, carga)) CopiaLocal::Grava(arquivo, carimbo, *dados);
    } catch (const std::exception&) {
        // Without the file the next start reads the whole index, as it always could.
    }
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
    const QString arquivo = CopiaLocal::Arquivo(QStringLiteral("nomes-clifor"), conexao);
    // The index is handed over as soon as it is read; the file that keeps it is written after, so
    // the first search does not wait for the disk.
    auto pronta = std::make_shared<std::promise<Carga>>();
    m_carga = pronta->get_future();
    m_trabalho = std::async(std::launch::async, [this, p, pronta, arquivo] {
        // The file is read while the connection opens and the database is asked whether the file
        // still holds its names.
        LeituraCopia copia = std::async(std::launch::async, [arquivo] { return leCopia(arquivo); });
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(p.driver, p.nome);
            db.setDatabaseName(p.banco);
            db.setUserName(p.usuario);
            db.setPassword(p.senha);
            db.setHostName(p.servidor);
            db.setPort(p.porta);
            db.setConnectOptions(p.opcoes);
            Carga c;
            std::optional<Gravacao> gravacao;
            try {
                if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
                c = carrega(db, &m_cancela, &gravacao, std::move(copia));
            } catch (const std::exception& e) {
                c.erro = QString::fromStdString(e.what());
            }
            pronta->set_value(std::move(c));
            if (gravacao) grava(db, gravacao->arquivo, gravacao->carimbo, gravacao->carga);
            db.close();
        }
        QSqlDatabase::removeDatabase(p.nome);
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
    // As they are now, from the first of these changes on.
    std::vector<TextosOrdenados<Nome>::Entrada> atuais;
    leNomesCliFor<Nome>(banco, SqlAlteradosCliFor, atuais, nullptr, {alteracoes.primeiraDasNovas()});
    nomes.aplica(*alterados, std::move(atuais));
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
