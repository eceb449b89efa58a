// Number pictures and edit masks: the cases the screens, printouts and outside files rely on.
#include "platform/core/Formatacao.h"

#include "tests/support/ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

struct CasoFloat {
    const char* mascara;
    double valor;
    const char* esperado;
};

TEST(FormataFloat, PicturesOfThePrintoutsAndFiles)
{
    const CasoFloat casos[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#0.00", 1234.567, "1234,57"},          // no grouping without ","
        {"#0.00", 1000000, "1000000,00"},
        {"#0.00", -12.3, "-12,30"},
        {"0.00", 0.125, "0,13"},                // half away from zero
        {"0.00", -0.125, "-0,13"},
        {"0.00", 1.005, "1,01"},                // not 1,00 from the binary 1.00499…
        {"0.00", -0.001, "0,00"},               // no "-" on a value that rounds to zero
        {"0.000", 2.5, "2,500"},
        {"0.0000", 0.1 + 0.2, "0,3000"},
        {"0,00", 0, "000"},                     // "," only groups: three digits, no decimals
        {"0,00", 1234, "1.234"},
        {"#00", 7, "07"},
        {"#00", 123, "123"},
        {"00", 5.5, "06"},
        {"#", 0, ""},
        {"#.##", 0.5, ",5"},
        {"0.##", 2, "2"},
        {"0.##", 1.5, "1,5"},
        {"R$ #,##0.00", 1234.5, "R$ 1.234,50"},
        {"#,##0.00%", 12.5, "12,50%"},
        {"#.00%", 0.5, ",50%"},
        {"+,0.00", 1234.5, "+1.234,50"},
        {"-,0.00", 1234.5, "-1.234,50"},        // a literal "-", not a sign
        {"R$ #0.00", 7, "R$ 7,00"},
        {"\"Total: \"0.00", 3, "Total: 3,00"},
        {"0.00;(0.00)", -4.5, "(4,50)"},        // the negative section carries no "-"
        {"0.00", -4.5, "-4,50"},                // and is not kept for the next picture
        {"0.00;-0.00;\"zero\"", 0, "zero"},
        {"0.00;-0.00;\"zero\"", 0.001, "zero"},  // rounds to zero: zero section
        {"0.00;;\"zero\"", -2, "-2,00"},          // empty negative section: the positive one with "-"
        {"", 1234.5, "1234,5"},                   // general form
        {"", 0.1 + 0.2, "0,3"},
        {"", -2, "-2"},
        {"", -0.0, "0"},
        {"000000", 42, "000042"},                 // a product code mask
        {"#,##0", 999999999999999.0, "999.999.999.999.999"},   // the largest whole number of 15 digits
        {"#,##0", 1e15, "1.000.000.000.000.000"},
        {"0.00", -0.0, "0,00"},                   // whole numbers: no "-" on a negative zero
        {"0.00;(0.00)", -0.0, "0,00"},
        {"#,##0.00", -99999999999999.0, "-99.999.999.999.999,00"},
        {"#,##0.00", 100000000000000.0, "100.000.000.000.000,00"},
    };
    for (const CasoFloat& c : casos) {
        SCOPED_TRACE(std::string(c.mascara) + " / " + std::to_string(c.valor));
        EXPECT_EQ(FormataFloat(QString::fromUtf8(c.mascara), c.valor).toStdString(), c.esperado);
    }
}

TEST(FormataFloat, CurrencyIsExactAndReachesItsLimits)
{
    EXPECT_EQ(FormataFloat("0.00", Currency::deRaw(10050)), "1,01");   // 1.005 exactly
    EXPECT_EQ(FormataFloat("#,##0.00", Currency::deTexto("999999999999.99").value()), "999.999.999.999,99");
    EXPECT_EQ(FormataFloat("0.0000", Currency::deRaw(-1)), "-0,0001");
    EXPECT_EQ(FormataFloat("0", Currency::deRaw(std::numeric_limits<int64_t>::min())), "-922337203685478");
    EXPECT_EQ(FormataFloat("0.00", Currency::deRaw(std::numeric_limits<int64_t>::max())), "922337203685477,58");
}

TEST(FormataFloat, CurrencyWritesWhatTheSameDecimalWrites)
{
    // A Currency is rounded by integer arithmetic; a double below 10^11 with four places is exact
    // in its 15 digits: both must give the same text, halves, carries, signs and zero sections too.
    const char* const mascaras[] = {"#,##0.00", "0.00", "#0.0", "0", "##0.00%", "0.000000", "#,##0.00;(#,##0.00);-", "#.##"};
    const int64_t brutos[] = {0, 1, 49, 50, 4999, 5000, 9950, 99995, 100000, 123456789, 999999995, 1234567894999, -1, -50, -5000,
                              -99995, -123456789, -1234567895000};
    for (const char* m : mascaras)
        for (int64_t b : brutos) {
            SCOPED_TRACE(std::string(m) + " / " + std::to_string(b));
            EXPECT_EQ(FormataFloat(QString::fromUtf8(m), Currency::deRaw(b)), FormataFloat(QString::fromUtf8(m), double(b) / 10000));
        }
}

TEST(FormataFloat, LargeAndOddDoublesNeverBreakTheText)
{
    EXPECT_EQ(FormataFloat("#,##0", 1e20), "100.000.000.000.000.000.000");
    EXPECT_EQ(FormataFloat("0.00", 1e-20), "0,00");
    EXPECT_EQ(FormataFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormataFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FormataMascara, DocumentMasksOfThePrintouts)
{
    struct Caso { const char* mascara; const char* texto; const char* esperado; };
    const Caso casos[] = {
        {"999.999.999-99;0;_", "12345678909", "123.456.789-09"},
        {"99.999.999/9999-99;0;_", "11222333000181", "11.222.333/0001-81"},
        {"000.000.000-00;0;_", "123", "123.___.___-__"},          // unfilled positions get the blank
        {"999.999.999-99;0; ", "123", "123.   .   -  "},
        {"00000-000;0;_", "30140071", "30140-071"},
        {"99999-999;0;_", "301400719999", "30140-071"},           // extra characters dropped
        {"(99)9999-9999;1;_", "(31)3333-4444", "(31)3333-4444"},  // literals held in the text
        {"!\\(99\\)9999;0;_", "311234", "(31)1234"},
        {"999.999.999-99", "12345678909", "123.456.789-09"},       // no fields: no literals, "_"
        {"999.999.999-99;0;_", "", "___.___.___-__"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mascara);
        EXPECT_EQ(FormataMascara(QString::fromUtf8(c.mascara), QString::fromUtf8(c.texto)).toStdString(), c.esperado);
    }
}

} // namespace
