#pragma once
// The maker's support pages, opened in the system's browser: UT_SERVIDOR +
// "Apps/ComandosSQL.aspx?SQL=" + the page number (1 customer search and cash book, 2 product
// search, 3 accounts browser, 4 sale list).

#include <QUrl>

// The page's address, or an empty QUrl when UT_SERVIDOR is not an http(s) address.
QUrl EnderecoPaginaSuporte(int pagina);
// Opens it (after the 2-second wait the windows use); a message when it is not configured.
void AbrePaginaSuporte(int pagina);
