#include "framework/DestinoTexto.h"

std::function<bool()> PainelSqlVisivel;

QString DestinoImpressaoTexto()
{
    return PainelSqlVisivel && PainelSqlVisivel() ? QStringLiteral("C:\\REL.TXT") : QStringLiteral("LPT1");
}
