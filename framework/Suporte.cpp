/*
 * Builds and opens numbered support pages, and stores a window's SQL text in the database.
 * Parameters steer both: one gives the server's base address, another switches the SQL button as
 * well as the storing of statements. Opening a page and storing a statement are separate calls,
 * and neither triggers the other.
 */
#include "framework/Suporte.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Espera.h"
#include "platform/ui/Dialogos.h"

#include <QDesktopServices>
#include <QSqlQuery>

QUrl EnderecoPaginaSuporte(int pagina)
{
    QString base = PegaParametro(QStringLiteral("UT_SERVIDOR")).Texto().trimmed();
    if (base.isEmpty()) return QUrl();
    // The path is appended as plain text, so a base without a final slash would run into "Apps".
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QUrl url(base + QStringLiteral("Apps/ComandosSQL.aspx"));
    // QUrl lowercases the scheme, so "HTTP" passes too; a base typed without a scheme is refused.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) return QUrl();
    url.setQuery(QStringLiteral("SQL=%1").arg(pagina));
    return url;
}

void AbrePaginaSuporte(int pagina)
{
    const QUrl url = EnderecoPaginaSuporte(pagina);
    if (url.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("O endereço do servidor de suporte não está configurado (parâmetro UT_SERVIDOR)!"));
        return;
    }
    // The wait comes after the address check, so the warning above appears at once.
    Espera::dorme(2000);
    QDesktopServices::openUrl(url);
}

bool MostraBotaoSql()
{
    const ParametrosLidos p({QStringLiteral("GE_SQL"), QStringLiteral("GE_SQL_PERFIL")});
    return p[QStringLiteral("GE_SQL")].Ligado() && p[QStringLiteral("GE_SQL_PERFIL")].Igual(sessao().CodPerfil);
}

void GuardaComandoSql(const QString& codTabela, const QString& nome, const QString& sql)
{
    if (!PegaParametro(QStringLiteral("GE_SQL")).Ligado()) return;
    const QString texto = sql.left(8000);
    // Only a row with status T is reused; a code whose rows all have another status gets a new
    // row.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_COMANDOS_SQL FROM SYS_COMANDOS_SQL WHERE CODTABELA = ? AND STATUS = 'T'"),
                                 {codTabela});
    if (q.next())
        dmSYS->Executa(QStringLiteral("UPDATE SYS_COMANDOS_SQL SET NOME_COMANDO = ?, SQL_ORIGINAL = ?, WHERE_COMANDO = '' WHERE ID_COMANDOS_SQL = ?"),
                       {nome, texto, q.value(0)});
    else
        dmSYS->Executa(QStringLiteral("INSERT INTO SYS_COMANDOS_SQL (ID_COMANDOS_SQL, CODTABELA, NOME_COMANDO, SQL_ORIGINAL, WHERE_COMANDO, STATUS) "
                                      "VALUES (?, ?, ?, ?, '', 'T')"),
                       {dmSYS->NovoCodigo(QStringLiteral("ID_COMANDOS_SQL")), codTabela, nome, texto});
}
