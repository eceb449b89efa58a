/*
 * Checks that the text report destination follows the PainelSqlVisivel hook at each call:
 * C:\REL.TXT while it returns true, LPT1 otherwise.
 */
#include "framework/DestinoTexto.h"

#include <gtest/gtest.h>

namespace {

TEST(DestinoTexto, PortaOuArquivoConformeOPainelSql)
{
    EXPECT_EQ(DestinoImpressaoTexto(), QStringLiteral("LPT1"));   // no main window
    const auto original = PainelSqlVisivel;
    bool visivel = true;
    PainelSqlVisivel = [&] { return visivel; };
    EXPECT_EQ(DestinoImpressaoTexto(), QStringLiteral("C:\\REL.TXT"));
    visivel = false;
    EXPECT_EQ(DestinoImpressaoTexto(), QStringLiteral("LPT1"));
    // The test's hook refers to a local variable, so it must not outlive the test.
    PainelSqlVisivel = original;
}

} // namespace
