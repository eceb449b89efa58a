#include "platform/report/Formato.h"

#include <gtest/gtest.h>

namespace {

TEST(Formato, MascarasNumericas)
{
    struct Caso { double valor; const char* mascara; const char* esperado; };
    const Caso casos[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {-1234567.891, "#,##0.00", "-1.234.567,89"},
        {0, "#,##0.00", "0,00"},
        {0.005, "#,##0.00", "0,01"},          // half away from zero
        {-0.005, "#,##0.00", "-0,01"},
        {-0.004, "#,##0.00", "0,00"},         // no minus sign on a value rounded to zero
        {42, "000000", "000042"},
        {1234567, "000000", "1234567"},
        {3.5, "0", "4"},
        {12.5, "0.##", "12,5"},
        {12, "0.##", "12"},
        {0.5, "#.##", ",5"},
        {1500, "R$ #,##0.00", "R$ 1.500,00"},
        {-3, "#,##0.00;(#,##0.00)", "(3,00)"},
        {0, "#,##0.00;-#,##0.00;Zero", "Zero"},
        {1e15, "#,##0", "1.000.000.000.000.000"},
        {7, "'Nota 0'000", "Nota 0007"},                // quoted text is literal, digits included
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.mascara) + " " + std::to_string(c.valor));
        EXPECT_EQ(Formato::numero(c.valor, QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado));
    }
}

TEST(Formato, ValoresPorTipoEMascara)
{
    const QDate d(2026, 3, 7);
    EXPECT_EQ(Formato::valor(d, QStringLiteral("DD/MM/YYYY")), QStringLiteral("07/03/2026"));
    EXPECT_EQ(Formato::valor(d, QStringLiteral("dd/mm/yy")), QStringLiteral("07/03/26"));
    EXPECT_EQ(Formato::valor(QDateTime(d, QTime(14, 5)), QStringLiteral("dd/mm/yyyy hh:nn")), QStringLiteral("07/03/2026 14:05"));
    EXPECT_EQ(Formato::valor(QDateTime(d, QTime(14, 5)), QStringLiteral("hh:mm")), QStringLiteral("14:05"));
    // money arrives as decimal text from the database: formatted exactly, not through a double
    EXPECT_EQ(Formato::valor(QStringLiteral("1234567890123.45"), QStringLiteral("#,##0.00")), QStringLiteral("1.234.567.890.123,45"));
    EXPECT_EQ(Formato::valor(QVariant::fromValue(Currency::deCentavos(-1999)), QStringLiteral("#,##0.00")), QStringLiteral("-19,99"));
    EXPECT_EQ(Formato::valor(7, QStringLiteral("00000")), QStringLiteral("00007"));
    EXPECT_EQ(Formato::valor(QVariant(), QStringLiteral("#,##0.00")), QString());
    EXPECT_EQ(Formato::valor(QStringLiteral("abc"), QStringLiteral("#,##0.00")), QStringLiteral("abc"));
    EXPECT_EQ(Formato::valor(2.5, QString()), QStringLiteral("2,5"));
    EXPECT_EQ(Formato::valor(d, QString()), QStringLiteral("07/03/2026"));
}

TEST(Formato, ReconheceMascaras)
{
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("#,##0.00")));
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("000000")));
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("R$ #,##0.00")));
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("'Nota '000")));
    EXPECT_FALSE(Formato::ehMascaraNumero(QStringLiteral("DD/MM/YYYY")));
    EXPECT_FALSE(Formato::ehMascaraNumero(QStringLiteral("Rua 0")));
    EXPECT_FALSE(Formato::ehMascaraNumero(QString()));
    EXPECT_TRUE(Formato::ehMascaraData(QStringLiteral("DD/MM/YYYY")));
    EXPECT_TRUE(Formato::ehMascaraData(QStringLiteral("dd/mm/yy")));
    EXPECT_FALSE(Formato::ehMascaraData(QStringLiteral("#,##0.00")));
}

} // namespace
