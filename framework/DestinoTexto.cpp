/*
 * Chooses the text-print destination at each call; an empty check, or a null window or panel,
 * means LPT1.
 */
#include "framework/DestinoTexto.h"

#include "framework/formPrincipal.h"

#include <QFrame>

std::function<bool()> PainelSqlVisivel = [] {
    return formPrincipal && formPrincipal->pnlComandosSQL && formPrincipal->pnlComandosSQL->isVisible();
};

QString DestinoImpressaoTexto()
{
    return PainelSqlVisivel && PainelSqlVisivel() ? QStringLiteral("C:\\REL.TXT") : QStringLiteral("LPT1");
}
