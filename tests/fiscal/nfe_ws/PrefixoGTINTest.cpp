#include "fiscal/nfe/validacao/PrefixoGTIN.h"

#include <gtest/gtest.h>

using namespace nfe;

TEST(PrefixoGTIN, PrefixosAlocadosERecusados)
{
    struct Caso { const char* gtin; bool valido; };
    const Caso casos[] = {
        {"7891000315507", true},    // Brazil (789)
        {"17891000315504", true},   // GTIN-14: indicator then the GTIN-13 prefix
        {"036000291452", true},     // GTIN-12 (UPC) reads as 0 + its first two digits
        {"9788575225639", true},    // ISBN
        {"SEM GTIN", true},
        {"", true},
        {"12345670", true},         // GTIN-8
        {"1401234567893", false},   // 140 is not allocated
        {"9801234567891", false},   // refund receipts, never on goods
        {"3811234567890", false},
        {"78910003155", false},     // wrong length
        {"789A000315507", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidarPrefixoGTIN(QLatin1String(c.gtin)).isEmpty(), c.valido) << c.gtin;
    EXPECT_EQ(ValidarPrefixoGTIN(QStringLiteral("1401234567893")), QStringLiteral("Prefixo do GTIN inválido: 140"));
}
