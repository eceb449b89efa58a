#pragma once
// The maker's support pages, opened in the system's browser: UT_SERVIDOR +
// "Apps/ComandosSQL.aspx?SQL=" + the page number (1 customer search and cash book, 2 product
// search, 3 accounts browser, 4 sale list).

#include <QString>
#include <QUrl>

// The page's address, or an empty QUrl when UT_SERVIDOR is not an http(s) address.
QUrl EnderecoPaginaSuporte(int pagina);
// Opens it (after the 2-second wait the windows use); a message when it is not configured.
void AbrePaginaSuporte(int pagina);

// The SQL button of a list window shows when GE_SQL is on and GE_SQL_PERFIL names the signed-in
// user's profile.
bool MostraBotaoSql();
// With GE_SQL on, keeps a window's last list statement for the SQL page: the row of
// SYS_COMANDOS_SQL with table code `codTabela` and status "T" (inserted when missing) gets `nome`
// and the statement's text (its values are bound, so only the text is kept).
void GuardaComandoSql(const QString& codTabela, const QString& nome, const QString& sql);
