/*
 * Brings the database to the version of the program, with a backup taken first and put back if the
 * update fails. Atualiza refuses a newer database or one with other connections before it touches
 * anything, then backs up, runs the scripts and finally sets the page cache. Whether the
 * connection has a host name decides both how the backup is made and how it is restored. Failures
 * reach the caller as exceptions whose text is meant for the user.
 */
#include "framework/AtualizacaoBanco.h"

#include "db/ConstrutorBanco.h"
#include "framework/Backup.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/CursorFirebird.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>

#include <stdexcept>

namespace AtualizacaoBanco {

namespace {

// toStdString writes UTF-8, which is why the handlers below read what() with fromUtf8.
[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// The embedded engine's file is copied by the program itself; a server's database goes through gbak.
bool embarcado(const QSqlDatabase& db) { return db.hostName().isEmpty(); }

int outrasConexoes(TdmSYS& sys)
{
    QSqlQuery q = sys.Executa(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                             "AND MON$SYSTEM_FLAG = 0"));
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

Comparacao Compara(TdmSYS& sys)
{
    Comparacao c;
    c.banco = AtualizacaoEsquema::versaoDoBanco(sys.SQLConn);
    c.programa = AtualizacaoEsquema::versaoDoPrograma();
    c.situacao = AtualizacaoEsquema::compara(c.banco, c.programa);
    return c;
}

Resultado Atualiza(TdmSYS& sys, const QString& pastaBackup, const AtualizacaoEsquema::Scripts& scripts,
                   const std::function<void(const QString&)>& progresso)
{
    const Comparacao c = Compara(sys);
    if (c.situacao == AtualizacaoEsquema::Situacao::Posterior)
        falha(QStringLiteral("O banco de dados está na versão %1, mais nova que a deste programa (%2): atualize o programa.")
                  .arg(c.banco.numero)
                  .arg(c.programa.numero));
    // Checked before the backup: putting it back after a failure would lose whatever another
    // station had written in the meantime.
    if (outrasConexoes(sys) > 0)
        falha(QStringLiteral("Há outros usuários conectados ao banco de dados.\n"
                             "Feche o sistema nas outras estações antes de atualizar o banco."));
    if (!QDir().mkpath(pastaBackup)) falha(QStringLiteral("Não foi possível criar a pasta de backup %1.").arg(pastaBackup));

    Resultado r;
    const bool arquivo = embarcado(sys.SQLConn);
    if (progresso) progresso(QStringLiteral("Fazendo o backup do banco de dados..."));
    if (arquivo) {
        r.backup = Backup::NomeSugerido(pastaBackup);
        Backup::FazBackup(sys, r.backup);
    } else {
        // Only the last extension is replaced: a suggested "a.b.bak" would become "a.b.fbk".
        r.backup = QDir(pastaBackup).filePath(QFileInfo(Backup::NomeSugerido(pastaBackup)).completeBaseName() + QStringLiteral(".fbk"));
        Backup::FazBackupGbak(sys, r.backup);
    }

    // The lists' statements kept prepared read the tables as they were.
    const auto descarta = qScopeGuard([&sys] {
        // Runs on return and on exception alike, since a restore replaces the tables just as an
        // update changes them.
        CursorFirebird::descartaPreparados(sys.SQLConn);
        EsqueceColunasDasConsultas();
    });
    try {
        // A copy of a QSqlDatabase refers to the same connection, so the update runs on that of
        // `sys`.
        QSqlDatabase db = sys.SQLConn;
        // An empty `scripts` means the program's own scripts together with their data updates;
        // scripts passed in run without data updates.
        r.passos = scripts.isEmpty() ? AtualizacaoEsquema::atualiza(db, ConstrutorBanco::scripts(), c.programa, progresso,
                                                                    ConstrutorBanco::atualizacoesDeDados())
                                     : AtualizacaoEsquema::atualiza(db, scripts, c.programa, progresso);
    } catch (const std::exception& e) {
        const QString erro = QString::fromUtf8(e.what());
        if (progresso) progresso(QStringLiteral("Repondo o backup..."));
        try {
            // Any header is accepted, as the file was made by this same call.
            if (arquivo) Backup::RestauraBackup(sys, r.backup, [](const Backup::Cabecalho&) { return true; });
            else Backup::RepoeBackupGbak(sys, r.backup);
        } catch (const std::exception& e2) {
            // Thrown from the inner handler, so the message below, which says the database was
            // kept, is not reached.
            falha(QStringLiteral("%1\n\nO backup feito antes da atualização (%2) não pôde ser reposto: %3\n"
                                 "Restaure-o antes de usar o banco de dados.")
                      .arg(erro, r.backup, QString::fromUtf8(e2.what())));
        }
        // Reached only once the backup is back, so the version read at the start holds again: a
        // failed update from 41 to 42 reports 41.
        falha(QStringLiteral("%1\n\nO banco de dados foi mantido como estava, na versão %2.").arg(erro).arg(c.banco.numero));
    }
    // Outside the try: a cache that cannot be set does not undo a finished update, and its text
    // just joins the steps.
    if (const QString cache = DefineCacheDePaginas(sys); !cache.isEmpty()) {
        if (progresso) progresso(cache);
        r.passos << cache;
    }
    return r;
}

// An empty text means there is nothing to report; a failure is returned as text instead of thrown.
QString DefineCacheDePaginas(TdmSYS& sys)
{
    CredenciaisBanco credenciais;
    credenciais.usuario = sys.SQLConn.userName();
    credenciais.senha = sys.SQLConn.password();
    try {
        if (!ConstrutorBanco::defineCacheDePaginas(LocalBanco::daConexao(sys.SQLConn), credenciais)) return {};
    } catch (const std::exception& e) {
        return QStringLiteral("O cache de páginas do banco de dados não foi definido: %1").arg(QString::fromUtf8(e.what()));
    }
    return QStringLiteral("Cache de páginas do banco de dados definido em %1 páginas.").arg(ConstrutorBanco::PaginasEmCache);
}

QString ComandoAtualizacao(const LocalBanco& local)
{
    return QStringLiteral("balcora-banco --atualiza %1").arg(local.texto());
}

} // namespace AtualizacaoBanco
