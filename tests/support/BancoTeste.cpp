/*
 * Gives each test its own Firebird database by copying a template file, which is built only when
 * no file of its name exists. The first request in a process looks for the template under a lock
 * shared with other processes; later ones reuse the remembered path. The constructor copies it to
 * a temporary folder and connects directly or through the local server, and the destructor closes
 * the connections before that folder goes. The SQL helpers turn errors into exceptions, which end
 * the test.
 */
#include "tests/support/BancoTeste.h"

#include "db/AtualizacaoEsquema.h"
#include "db/ConstrutorBanco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The server opens the file from its own process, possibly under another account, so owner, group
// and others all get access: one hex digit each, with 7 adding the right to enter the folder.
void liberaParaServidor(const QString& caminho, bool pasta)
{
    QFile::setPermissions(caminho, pasta ? QFileDevice::Permissions(0x7777) : QFileDevice::Permissions(0x6666));
}

} // namespace

QString BancoTeste::senhaServidor()
{
    QString senha = qEnvironmentVariable("BALCORA_SENHA_BANCO");
    if (!senha.isEmpty()) return senha;
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (f.open(QIODevice::ReadOnly)) {
        // Multiline lets ^ match at any line of the file; the quotes are optional, so
        // ISC_PASSWORD="abc" and ISC_PASSWORD=abc both capture abc.
        static const QRegularExpression re(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?"), QRegularExpression::MultilineOption);
        QRegularExpressionMatch m = re.match(QString::fromUtf8(f.readAll()));
        if (m.hasMatch()) return m.captured(1);
    }
    return QStringLiteral("masterkey");
}

const char* const BancoTeste::ArquivoDadosIniciais = "300_DADOS_INICIAIS.sql";

QString BancoTeste::modelo(Dados dados)
{
    static QString caminhoPronto[2];
    // One remembered path for each kind of content.
    QString& pronto = caminhoPronto[dados == Dados::DiaUm ? 1 : 0];
    if (!pronto.isEmpty()) return pronto;
    QString pasta = QStringLiteral(BALCORA_BUILD_DIR) + QStringLiteral("/testes-bancos");
    QDir().mkpath(pasta);
    // Named by the scripts' signature and the schema version the builder records in it, and by
    // what the builder adds beyond the scripts (raise the "-c" number when that changes: a
    // template built before would miss it).
    QString caminho = pasta + QStringLiteral("/modelo-") + ConstrutorBanco::assinaturaEsquema() + QStringLiteral("-v") +
                      QString::number(AtualizacaoEsquema::versaoDoPrograma().numero) + QStringLiteral("-c5") +
                      (dados == Dados::DiaUm ? QStringLiteral("-diaum") : QString()) + QStringLiteral(".fdb");
    // Test programs may run in parallel. The existence check and the build sit under the same
    // lock, so a second process waits and then finds the finished file.
    QLockFile trava(pasta + QStringLiteral("/modelo.lock"));
    // Ten minutes in milliseconds: a slow build must not look like an abandoned lock to those
    // waiting.
    trava.setStaleLockTime(600000);
    if (!trava.lock()) throw std::runtime_error("Não foi possível travar o banco modelo dos testes.");
    if (!QFileInfo::exists(caminho)) {
        // Built under a passing name and renamed at the end, so an interrupted build never leaves
        // a partial file under the name others look for.
        QString temporario = caminho + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".fdb");
        const LocalBanco local = LocalBanco::interpreta(temporario);
        if (dados == Dados::DiaUm) {
            ConstrutorBanco::criaBanco(local, CredenciaisBanco{}, ConstrutorBanco::EscritaForcada::Desligada);
        } else {
            QList<QPair<QString, QString>> scripts = ConstrutorBanco::scripts();
            // The rest of the scripts keep their order.
            scripts.removeIf([](const QPair<QString, QString>& s) { return s.first == QLatin1String(ArquivoDadosIniciais); });
            ConstrutorBanco::criaBanco(local, CredenciaisBanco{}, scripts, ConstrutorBanco::EscritaForcada::Desligada);
            QSqlDatabase db = abreConexao(QStringLiteral("modelo-vazio"), local, CredenciaisBanco{});
            // In this branch the version is recorded here, after the scripts have run.
            AtualizacaoEsquema::registraVersao(db, AtualizacaoEsquema::versaoDoPrograma(), QStringLiteral("CRIACAO"));
            db.close();
            // Qt wants no handle left on a connection when it is removed by name.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("modelo-vazio"));
        }
        if (!QFile::rename(temporario, caminho)) throw std::runtime_error("Não foi possível guardar o banco modelo dos testes.");
    }
    pronto = caminho;
    return caminho;
}

BancoTeste::BancoTeste(Modo modo, const QString& nomeConexao, Dados dados) : m_nomeConexao(nomeConexao)
{
    if (modo == Modo::Servidor) {
        // Fixed under /tmp, whatever temporary folder the environment names.
        m_pasta = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/balcora-teste-XXXXXX"));
        liberaParaServidor(m_pasta->path(), true);
    } else {
        m_pasta = std::make_unique<QTemporaryDir>();
    }
    if (!m_pasta->isValid()) throw std::runtime_error("Sem pasta temporária para o banco de teste.");
    QString arquivo = m_pasta->path() + QStringLiteral("/balcora.fdb");
    if (!QFile::copy(modelo(dados), arquivo)) throw std::runtime_error("Não foi possível copiar o banco modelo.");
    if (modo == Modo::Servidor) {
        liberaParaServidor(arquivo, false);
        m_local.servidor = QStringLiteral("127.0.0.1");
        m_local.caminho = arquivo;
        m_credenciais.senha = senhaServidor();
    } else {
        // The copy takes over the template's permissions; the embedded engine needs to write to
        // it.
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_local.caminho = arquivo;
    }
    m_db = abreConexao(m_nomeConexao, m_local, m_credenciais);
}

BancoTeste::~BancoTeste()
{
    m_db.close();
    m_db = QSqlDatabase();
    // Goes through the connections of the whole process, so those from abreOutraConexao need no
    // closing by the test. The false below fetches a handle without opening it.
    for (const QString& nome : QSqlDatabase::connectionNames()) {
        // A background reader's connection belongs to its thread, which closes it itself.
        if (nome.startsWith(QLatin1String("segundo-plano:"))) continue;
        QSqlDatabase d = QSqlDatabase::database(nome, false);
        if (d.databaseName() == m_local.caminho) d.close();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
}

QSqlDatabase BancoTeste::abreOutraConexao(const QString& nome) const
{
    return abreConexao(nome, m_local, m_credenciais);
}

static QSqlQuery preparaEExecuta(QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) throw std::runtime_error(("SQL inválido: " + q.lastError().text() + "\n" + sql).toStdString());
    // Values are bound by position, in the order of the question marks.
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(("Erro no SQL: " + q.lastError().text() + "\n" + sql).toStdString());
    return q;
}

void executaSql(QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    preparaEExecuta(db, sql, valores);
}

QVariant valorSql(QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q = preparaEExecuta(db, sql, valores);
    // No row gives an invalid QVariant.
    return q.next() ? q.value(0) : QVariant();
}

QStringList ColunasDoBanco(QSqlDatabase& db)
{
    // DISTINCT because tables share column names; TRIM because system names may come padded with
    // blanks.
    QSqlQuery q = preparaEExecuta(db, QStringLiteral("SELECT DISTINCT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), {});
    QStringList nomes;
    while (q.next()) nomes << q.value(0).toString();
    return nomes;
}
