/*
 * Turns location text into host, port and path, and opens named QIBASE connections from those
 * parts. Parsing and `texto` are counterparts: `abreConexao` hands the parts to the driver, and
 * `daConexao` reads them back from a connection. An empty host selects the embedded engine
 * throughout.
 */
#include "db/Conexao.h"

#include "db/UsuarioAplicacao.h"

#include <QSqlError>
#include <stdexcept>

LocalBanco LocalBanco::interpreta(const QString& localOriginal)
{
    LocalBanco l;
    QString local = localOriginal.trimmed();
    int doisPontos = local.indexOf(QLatin1Char(':'));
    // "C:\..." (one letter before the colon) and "/..." are plain paths.
    if (doisPontos > 1 && !local.startsWith(QLatin1Char('/'))) {
        QString servidor = local.left(doisPontos);
        l.caminho = local.mid(doisPontos + 1);
        int barra = servidor.indexOf(QLatin1Char('/'));
        if (barra > 0) {
            // With "srv/3051:/dados/x.fdb" the colon is at 8 and the slash at 3, giving port 3051
            // and host "srv". Text that is not a number gives 0, the default port.
            l.porta = servidor.mid(barra + 1).toInt();
            servidor = servidor.left(barra);
        }
        l.servidor = servidor;
    } else {
        l.caminho = local;
    }
    return l;
}

LocalBanco LocalBanco::daConexao(const QSqlDatabase& db)
{
    LocalBanco l;
    l.servidor = db.hostName();
    // Qt reports -1 for a port that was not set; here that becomes 0.
    l.porta = qMax(0, db.port());
    l.caminho = db.databaseName();
    return l;
}

QString LocalBanco::texto() const
{
    if (embarcado()) return caminho;
    QString s = servidor;
    if (porta > 0) s += QLatin1Char('/') + QString::number(porta);
    return s + QLatin1Char(':') + caminho;
}

QSqlDatabase abreConexao(const QString& nomeConexao, const LocalBanco& local, const CredenciaisBanco& credenciais)
{
    if (QSqlDatabase::contains(nomeConexao)) QSqlDatabase::removeDatabase(nomeConexao);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConexao);
    if (!local.embarcado()) {
        db.setHostName(local.servidor);
        if (local.porta > 0) db.setPort(local.porta);
    }
    db.setDatabaseName(local.caminho);
    db.setUserName(credenciais.usuario);
    db.setPassword(credenciais.senha);
    // Any user but the administrator works through the application's role (its rights are there).
    db.setConnectOptions(UsuarioAplicacao::administrador(credenciais.usuario)
                             ? QStringLiteral("ISC_DPB_LC_CTYPE=UTF8")
                             : QStringLiteral("ISC_DPB_LC_CTYPE=UTF8;ISC_DPB_SQL_ROLE_NAME=") + UsuarioAplicacao::Papel);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        QString erro = db.lastError().text();
        // The local handle must let go of the connection before removeDatabase, or Qt warns that
        // it is still in use. The error text was copied out first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nomeConexao);
        throw std::runtime_error(erro.toStdString());
    }
    return db;
}
