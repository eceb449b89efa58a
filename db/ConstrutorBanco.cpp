/*
 * Creates a Firebird database, runs the schema scripts on it and maintains the page cache setting
 * in its header. Creation and header work go through the ibase C API, while the scripts run over a
 * Qt connection from `abreConexao`. `criaBanco` drives the sequence: create, set the header, run
 * the scripts, record the version when the program's own scripts were used, grant rights. A
 * failure after the database exists removes it again, so a half-built one is not kept on purpose.
 */
#include "db/ConstrutorBanco.h"

#include "db/AtualizacaoEsquema.h"
#include "db/ScriptSql.h"
#include "db/UsuarioAplicacao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/data/ErroFirebird.h"

#include <ibase.h>

#include <stdexcept>

namespace {

// Makes an SQL string literal by doubling inner quotes, since CREATE DATABASE takes its path, user
// and password as literals: D'Avila becomes 'D''Avila'.
QString aspas(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}


// The attachment's parameter block with the user and password.
QByteArray parametrosConexao(const CredenciaisBanco& credenciais)
{
    QByteArray usuario = credenciais.usuario.toUtf8();
    QByteArray senha = credenciais.senha.toUtf8();
    QByteArray dpb;
    // The version byte comes once, at the front; after it each item is a tag, a one-byte length
    // and the value. User SYSDBA gives the tag, 6 and six letters. Callers can therefore append
    // further items to the end of the result.
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(usuario.size())).append(usuario);
    dpb.append(char(isc_dpb_password)).append(char(senha.size())).append(senha);
    return dpb;
}

// An attachment of its own, detached when it goes; throws with `acao` ("configurar") in the message.
class Ligacao {
public:
    Ligacao(const LocalBanco& local, const CredenciaisBanco& credenciais, const QByteArray& itens, const char* acao)
    {
        ISC_STATUS_ARRAY status{};
        const QByteArray nome = local.texto().toUtf8();
        const QByteArray dpb = parametrosConexao(credenciais) + itens;
        // The extra items travel in the same block as the credentials, so attaching is itself what
        // applies them. When this throws, the destructor does not run, and there is no attachment
        // to detach.
        if (isc_attach_database(status, 0, nome.constData(), &m_db, short(dpb.size()), dpb.constData())) {
            throw std::runtime_error(QStringLiteral("Não foi possível %1 o banco de dados em %2: %3")
                                         .arg(QLatin1String(acao), local.texto(), mensagemFirebird(status))
                                         .toStdString());
        }
    }
    ~Ligacao()
    {
        ISC_STATUS_ARRAY status{};
        if (m_db) isc_detach_database(status, &m_db);
    }
    Ligacao(const Ligacao&) = delete;
    Ligacao& operator=(const Ligacao&) = delete;
    isc_db_handle* handle() { return &m_db; }

private:
    // Must be zero before attaching, as the API refuses a handle already in use.
    isc_db_handle m_db = 0;
};

void removeBanco(const LocalBanco& local, const CredenciaisBanco& credenciais)
{
    // Attach and drop; for an embedded file a plain remove is enough.
    if (local.embarcado()) {
        QFile::remove(local.caminho);
        return;
    }
    try {
        Ligacao ligacao(local, credenciais, {}, "remover");
        ISC_STATUS_ARRAY status{};
        // A successful drop zeroes the handle, so the destructor then skips its detach; after a
        // failed drop the handle is still set and gets detached.
        isc_drop_database(status, ligacao.handle());
    } catch (const std::runtime_error&) {
        // Nothing left to remove where it cannot be attached.
    }
}

// Items of the parameter block that rewrite the database's header as the attachment begins.
QByteArray itemPaginasEmCache(int paginas)
{
    QByteArray item;
    item.append(char(isc_dpb_set_page_buffers)).append(char(4));
    // The value goes out lowest byte first, whatever the machine's own byte order: 1000 (0x3E8)
    // becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i) item.append(char((paginas >> (8 * i)) & 0xff));
    return item;
}

QByteArray itemEscritaForcadaDesligada()
{
    QByteArray item;
    item.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    return item;
}

// The page cache written in the header (0: none, the engine's default).
int paginasNoCabecalho(Ligacao& ligacao)
{
    ISC_STATUS_ARRAY status{};
    const char itens[] = {isc_info_set_page_buffers, isc_info_end};
    char resposta[32] = {};
    if (isc_database_info(status, ligacao.handle(), short(sizeof itens), itens, short(sizeof resposta), resposta) != 0)
        throw std::runtime_error(mensagemFirebird(status).toStdString());
    // The reply repeats the item's tag, then has a two-byte length and the value, both lowest byte
    // first. For 1000 pages in four bytes that is the tag, 04 00, E8 03 00 00. Another tag in
    // front means the item was not answered, which counts as no setting.
    if (resposta[0] != isc_info_set_page_buffers) return 0;
    const short tamanho = short(isc_vax_integer(resposta + 1, 2));
    return int(isc_vax_integer(resposta + 3, tamanho));
}

} // namespace

namespace ConstrutorBanco {

namespace {

// The .sql files of a resource folder, in name order.
QList<QPair<QString, QString>> arquivosSql(const QString& pasta)
{
    QList<QPair<QString, QString>> lista;
    QDir dir(pasta);
    // Name order is the running order, so a script's file name decides which scripts it can build
    // upon.
    const QStringList nomes = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& nome : nomes) {
        QFile f(dir.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) continue;
        lista.append({nome, QString::fromUtf8(f.readAll())});
    }
    return lista;
}

} // namespace

QList<QPair<QString, QString>> scripts() { return arquivosSql(QStringLiteral(":/esquema")); }

QList<QPair<QString, QString>> atualizacoesDeDados() { return arquivosSql(QStringLiteral(":/atualizacoes")); }

QString assinaturaEsquema()
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto& [nome, texto] : scripts()) {
        // Names are hashed along with the texts, so renaming a script changes the fingerprint even
        // when its text stays the same. Sixteen hex digits, the first eight bytes of the hash, are
        // kept.
        h.addData(nome.toUtf8());
        h.addData(texto.toUtf8());
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

void aplicaEsquema(QSqlDatabase& db) { aplicaEsquema(db, scripts()); }

void aplicaEsquema(QSqlDatabase& db, const QList<QPair<QString, QString>>& lista)
{
    for (const auto& [nome, texto] : lista) {
        const QStringList comandos = divideScriptSql(texto);
        for (const QString& comando : comandos) {
            // A fresh query per statement, outside an explicit transaction, lets the driver commit
            // each one before the next, so later statements can use the objects just created. The
            // first error stops the run with earlier statements already committed; `criaBanco`
            // deals with that by removing the whole database.
            QSqlQuery q(db);
            if (!q.exec(comando)) {
                throw std::runtime_error(QStringLiteral("Erro no esquema (%1): %2\n%3")
                                             .arg(nome, q.lastError().text(), comando.left(300))
                                             .toStdString());
            }
        }
    }
}

void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais, EscritaForcada escrita)
{
    // The empty list stands for the program's own scripts, and is also what makes the version get
    // recorded.
    criaBanco(local, credenciais, {}, escrita);
}

void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais, const QList<QPair<QString, QString>>& lista,
               EscritaForcada escrita)
{
    if (local.caminho.trimmed().isEmpty())
        throw std::runtime_error("O caminho do banco de dados não foi informado.");
    if (local.embarcado()) {
        QFileInfo info(local.caminho);
        // An existing file is refused before anything is touched. This also protects it from the
        // cleanup below, which deletes whatever is at this path.
        if (info.exists())
            throw std::runtime_error(QStringLiteral("Já existe um arquivo em %1.").arg(local.caminho).toStdString());
        if (!QDir().mkpath(info.absolutePath()))
            throw std::runtime_error(
                QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(info.absolutePath()).toStdString());
    }

    QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8")
                      .arg(aspas(local.texto()), aspas(credenciais.usuario), aspas(credenciais.senha));
    QByteArray sqlUtf8 = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    // Both handles start at zero because CREATE DATABASE runs with no attachment or transaction
    // yet; on success the first one holds an attachment to the new database. A failure here throws
    // outside the try below, so a server database that already existed under that name is not
    // dropped.
    isc_db_handle dbHandle = 0;
    isc_tr_handle trHandle = 0;
    if (isc_dsql_execute_immediate(status, &dbHandle, &trHandle, 0, sqlUtf8.constData(), SQL_DIALECT_V6, nullptr)) {
        throw std::runtime_error(QStringLiteral("Não foi possível criar o banco de dados em %1: %2")
                                     .arg(local.texto(), mensagemFirebird(status))
                                     .toStdString());
    }
    // This attachment has done its work; the header settings need a new one, as they are applied
    // while attaching.
    isc_detach_database(status, &dbHandle);

    const QString nomeConexao = QStringLiteral("construtor-banco");
    try {
        // The header's settings, which copies of the file keep: the page cache, and forced writes
        // (on in a new database) turned off when asked.
        const Ligacao cabecalho(local, credenciais,
                                itemPaginasEmCache(PaginasEmCache) +
                                    (escrita == EscritaForcada::Desligada ? itemEscritaForcadaDesligada() : QByteArray()),
                                "configurar");
        {
            // The inner block ends the handle's life before removeDatabase runs, as Qt requires.
            QSqlDatabase db = abreConexao(nomeConexao, local, credenciais);
            // A caller's own list leaves the version unrecorded, since those scripts need not
            // match the program's schema.
            if (lista.isEmpty()) {
                aplicaEsquema(db);
                AtualizacaoEsquema::registraVersao(db, AtualizacaoEsquema::versaoDoPrograma(), QStringLiteral("CRIACAO"));
            } else {
                aplicaEsquema(db, lista);
            }
            // Comes after the scripts because rights can be granted only on objects that exist.
            UsuarioAplicacao::concedeDireitos(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(nomeConexao);
    } catch (...) {
        // `abreConexao` removes the name itself when opening fails, hence the check. Passing false
        // fetches the connection without reopening it. By this point unwinding has also detached
        // `cabecalho`, so neither attachment made here stands in the way of the removal that
        // follows.
        if (QSqlDatabase::contains(nomeConexao)) {
            QSqlDatabase::database(nomeConexao, false).close();
            QSqlDatabase::removeDatabase(nomeConexao);
        }
        removeBanco(local, credenciais);
        throw;
    }
}

int cacheDePaginas(const LocalBanco& local, const CredenciaisBanco& credenciais)
{
    Ligacao ligacao(local, credenciais, {}, "consultar");
    return paginasNoCabecalho(ligacao);
}

void escreveCacheDePaginas(const LocalBanco& local, const CredenciaisBanco& credenciais, int paginas)
{
    // Constructing the object is the whole operation: the value is written as it attaches, and the
    // destructor detaches at once.
    const Ligacao escrita(local, credenciais, itemPaginasEmCache(paginas), "configurar");
}

bool defineCacheDePaginas(const LocalBanco& local, const CredenciaisBanco& credenciais)
{
    // A value already in the header is kept, even if it differs from `PaginasEmCache`. The result
    // is true only when this call wrote the setting; failures in reading or writing come out as
    // exceptions, not as false.
    if (cacheDePaginas(local, credenciais) != 0) return false;
    escreveCacheDePaginas(local, credenciais, PaginasEmCache);
    return true;
}

} // namespace ConstrutorBanco
