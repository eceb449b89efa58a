#include "framework/DestinoTexto.h"

#include <gtest/gtest.h>

namespace {

TEST(DestinoTexto, PortaOuArquivoConformeOPainelSql)
{
    PainelSqlVisivel = nullptr;
    EXPECT_EQ(DestinoImpressaoTexto(), QStringLiteral("LPT1"));
    bool visivel = true;
    PainelSqlVisivel = [&] { return visivel; };
    EXPECT_EQ(DestinoImpressaoTexto(), QStringLiteral("C:\\REL.TXT"));
    visivel = false;
    EXPECT_EQ(DestinoImpressaoTexto(), QStringLiteral("LPT1"));
    PainelSqlVisivel = nullptr;
}

} // namespace
