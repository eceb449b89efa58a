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
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(usuario.size())).append(usuario);
    dpb.append(char(isc_dpb_password)).append(char(senha.size())).append(senha);
    return dpb;
}

void removeBanco(const LocalBanco& local, const CredenciaisBanco& credenciais)
{
    // Attach and drop; for an embedded file a plain remove is enough.
    if (local.embarcado()) {
        QFile::remove(local.caminho);
        return;
    }
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    QByteArray nome = local.texto().toUtf8();
    QByteArray dpb = parametrosConexao(credenciais);
    if (isc_attach_database(status, 0, nome.constData(), &db, short(dpb.size()), dpb.constData()) == 0)
        isc_drop_database(status, &db);
}

// Attaching with the forced-writes item of the parameter block rewrites the flag in the header.
void desligaEscritaForcada(const LocalBanco& local, const CredenciaisBanco& credenciais)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    QByteArray nome = local.texto().toUtf8();
    QByteArray dpb = parametrosConexao(credenciais);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    if (isc_attach_database(status, 0, nome.constData(), &db, short(dpb.size()), dpb.constData())) {
        throw std::runtime_error(QStringLiteral("Não foi possível configurar o banco de dados em %1: %2")
                                     .arg(local.texto(), mensagemFirebird(status))
                                     .toStdString());
    }
    isc_detach_database(status, &db);
}

} // namespace

namespace ConstrutorBanco {

namespace {

// The .sql files of a resource folder, in name order.
QList<QPair<QString, QString>> arquivosSql(const QString& pasta)
{
    QList<QPair<QString, QString>> lista;
    QDir dir(pasta);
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
    criaBanco(local, credenciais, {}, escrita);
}

void criaBanco(const LocalBanco& local, const CredenciaisBanco& credenciais, const QList<QPair<QString, QString>>& lista,
               EscritaForcada escrita)
{
    if (local.caminho.trimmed().isEmpty())
        throw std::runtime_error("O caminho do banco de dados não foi informado.");
    if (local.embarcado()) {
        QFileInfo info(local.caminho);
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
    isc_db_handle dbHandle = 0;
    isc_tr_handle trHandle = 0;
    if (isc_dsql_execute_immediate(status, &dbHandle, &trHandle, 0, sqlUtf8.constData(), SQL_DIALECT_V6, nullptr)) {
        throw std::runtime_error(QStringLiteral("Não foi possível criar o banco de dados em %1: %2")
                                     .arg(local.texto(), mensagemFirebird(status))
                                     .toStdString());
    }
    isc_detach_database(status, &dbHandle);

    const QString nomeConexao = QStringLiteral("construtor-banco");
    try {
        // A new database has forced writes on; the flag lives in the file's header, so copies keep it.
        if (escrita == EscritaForcada::Desligada) desligaEscritaForcada(local, credenciais);
        {
            QSqlDatabase db = abreConexao(nomeConexao, local, credenciais);
            if (lista.isEmpty()) {
                aplicaEsquema(db);
                AtualizacaoEsquema::registraVersao(db, AtualizacaoEsquema::versaoDoPrograma(), QStringLiteral("CRIACAO"));
            } else {
                aplicaEsquema(db, lista);
            }
            UsuarioAplicacao::concedeDireitos(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(nomeConexao);
    } catch (...) {
        if (QSqlDatabase::contains(nomeConexao)) {
            QSqlDatabase::database(nomeConexao, false).close();
            QSqlDatabase::removeDatabase(nomeConexao);
        }
        removeBanco(local, credenciais);
        throw;
    }
}

} // namespace ConstrutorBanco
