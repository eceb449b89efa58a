/*
 * Checks how numbers, money, dates and texts become Brazilian printed text under a mask, and how a
 * mask is recognised as one for numbers or for dates. Formato::numero is tested with doubles
 * alone, then Formato::valor with variants, whose type helps decide the treatment. The largest
 * table runs each value through six masks and calls both forms of valor, the plain one and the one
 * that is handed an old text to write into. Both must give the same text, and the second must also
 * respect who owns the old one.
 */
#include "platform/report/Formato.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

TEST(Formato, MascarasNumericas)
{
    struct Caso { double valor; const char* mascara; const char* esperado; };
    // Masks are written with a comma for thousands and a point for decimals, and the output swaps
    // them. Semicolons separate sections for positive, negative and zero values: -3 by the second
    // section gives (3,00), with no minus sign added. Zeros in a mask set a minimum width and
    // never cut, so 1234567 by "000000" keeps its seven digits. A # prints nothing when there is
    // no digit for it, which leaves 0.5 as ",5" and 12 by "0.##" without its comma.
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
    // Day and month both have one digit and differ, so missing padding or a swap of the two would
    // show.
    const QDate d(2026, 3, 7);
    EXPECT_EQ(Formato::valor(d, QStringLiteral("DD/MM/YYYY")), QStringLiteral("07/03/2026"));
    EXPECT_EQ(Formato::valor(d, QStringLiteral("dd/mm/yy")), QStringLiteral("07/03/26"));
    EXPECT_EQ(Formato::valor(QDateTime(d, QTime(14, 5)), QStringLiteral("dd/mm/yyyy hh:nn")), QStringLiteral("07/03/2026 14:05"));
    // Here mm follows the hours and means minutes, giving 05. In the mask above it stands between
    // day and year and means the month, while nn always stands for minutes there.
    EXPECT_EQ(Formato::valor(QDateTime(d, QTime(14, 5)), QStringLiteral("hh:mm")), QStringLiteral("14:05"));
    // money arrives as decimal text from the database: formatted exactly, not through a double
    EXPECT_EQ(Formato::valor(QStringLiteral("1234567890123.45"), QStringLiteral("#,##0.00")), QStringLiteral("1.234.567.890.123,45"));
    EXPECT_EQ(Formato::valor(QVariant::fromValue(Currency::deCentavos(-1999)), QStringLiteral("#,##0.00")), QStringLiteral("-19,99"));
    EXPECT_EQ(Formato::valor(7, QStringLiteral("00000")), QStringLiteral("00007"));
    // A null value prints nothing, not 0,00. The comparison accepts a null or an empty string,
    // since Qt holds them equal.
    EXPECT_EQ(Formato::valor(QVariant(), QStringLiteral("#,##0.00")), QString());
    // Text that is not a number passes through unchanged whatever the number mask.
    EXPECT_EQ(Formato::valor(QStringLiteral("abc"), QStringLiteral("#,##0.00")), QStringLiteral("abc"));
    // With no mask a number keeps just the digits it needs, with a decimal comma, and a date falls
    // back to day, month and four-digit year.
    EXPECT_EQ(Formato::valor(2.5, QString()), QStringLiteral("2,5"));
    EXPECT_EQ(Formato::valor(d, QString()), QStringLiteral("07/03/2026"));
}

// A list's number columns by the masks its models print them with, and with none: each value by
// "#0.00", "#,##0.00", "#,###,##0.00", "#,##0.0000", "0.####" and "". The same texts come written in
// the room of a text used before (taken when it is its own and large enough), and a text shared
// with another is left as the other holds it.
TEST(Formato, ValoresDasColunasDeUmaListaEscritosNoLugar)
{
    const QString mascaras[] = {QStringLiteral("#0.00"), QStringLiteral("#,##0.00"), QStringLiteral("#,###,##0.00"),
                                QStringLiteral("#,##0.0000"), QStringLiteral("0.####"), QString()};
    // The raw count is in ten-thousandths, so 12345 is 1,2345. Rounding to two places goes half
    // away from zero: raw 49 gives 0,00 and raw 50 gives 0,01. Raw -9999950 is -999,995, which
    // carries into a new thousands group as -1.000,00. The smallest qint64 is in the table because
    // its magnitude does not fit in the same type, so negating it first would overflow.
    const auto moeda = [](qint64 raw) { return QVariant::fromValue(Currency::deRaw(raw)); };
    struct Caso {
        // The type matters as much as the value: numeric text is formatted by a mask, but with no
        // mask it comes back exactly as written. So "1234.565" keeps its point, and " -0,5 " keeps
        // its spaces.
        QVariant valor;
        const char16_t* textos;   // by each mask, separated by " | "
    };
    // The doubles 1.005 and 2.675 are stored slightly below those decimals, yet must give 1,01 and
    // 2,68, so rounding has to follow the decimal digits rather than the binary value. With no
    // mask, very large or small values use an exponent: 1e14 is written out, while -1e15 is -1e+15
    // and 0.00005 is 5e-05. Under a mask no exponent appears, even for 1e20. NaN and infinity
    // print nothing by a mask and nan or inf without one.
    const Caso casos[] = {
        {moeda(0), u"0,00 | 0,00 | 0,00 | 0,0000 | 0 | 0"},
        {moeda(-1), u"0,00 | 0,00 | 0,00 | -0,0001 | -0,0001 | -0,0001"},
        {moeda(49), u"0,00 | 0,00 | 0,00 | 0,0049 | 0,0049 | 0,0049"},
        {moeda(50), u"0,01 | 0,01 | 0,01 | 0,0050 | 0,005 | 0,005"},
        {moeda(-50), u"-0,01 | -0,01 | -0,01 | -0,0050 | -0,005 | -0,005"},
        {moeda(-49), u"0,00 | 0,00 | 0,00 | -0,0049 | -0,0049 | -0,0049"},
        {moeda(12345), u"1,23 | 1,23 | 1,23 | 1,2345 | 1,2345 | 1,2345"},
        {moeda(-9999950), u"-1000,00 | -1.000,00 | -1.000,00 | -999,9950 | -999,995 | -999,995"},
        {moeda(99999999995), u"10000000,00 | 10.000.000,00 | 10.000.000,00 | 9.999.999,9995 | 9999999,9995 | 9999999,9995"},
        {moeda(1234567890123456789), u"123456789012345,68 | 123.456.789.012.345,68 | 123.456.789.012.345,68 | 123.456.789.012.345,6789 | 123456789012345,6789 | 123456789012345,6789"},
        {moeda(std::numeric_limits<qint64>::max()), u"922337203685477,58 | 922.337.203.685.477,58 | 922.337.203.685.477,58 | 922.337.203.685.477,5807 | 922337203685477,5807 | 922337203685477,5807"},
        {moeda(std::numeric_limits<qint64>::min()), u"-922337203685477,58 | -922.337.203.685.477,58 | -922.337.203.685.477,58 | -922.337.203.685.477,5808 | -922337203685477,5808 | -922337203685477,5808"},
        {QVariant(0.0), u"0,00 | 0,00 | 0,00 | 0,0000 | 0 | 0"},
        {QVariant(-0.0), u"0,00 | 0,00 | 0,00 | 0,0000 | 0 | 0"},
        {QVariant(-3.0), u"-3,00 | -3,00 | -3,00 | -3,0000 | -3 | -3"},
        {QVariant(1234567.0), u"1234567,00 | 1.234.567,00 | 1.234.567,00 | 1.234.567,0000 | 1234567 | 1234567"},
        {QVariant(0.005), u"0,01 | 0,01 | 0,01 | 0,0050 | 0,005 | 0,005"},
        {QVariant(-0.005), u"-0,01 | -0,01 | -0,01 | -0,0050 | -0,005 | -0,005"},
        {QVariant(0.015), u"0,02 | 0,02 | 0,02 | 0,0150 | 0,015 | 0,015"},
        {QVariant(1.005), u"1,01 | 1,01 | 1,01 | 1,0050 | 1,005 | 1,005"},
        {QVariant(2.675), u"2,68 | 2,68 | 2,68 | 2,6750 | 2,675 | 2,675"},
        {QVariant(-2.675), u"-2,68 | -2,68 | -2,68 | -2,6750 | -2,675 | -2,675"},
        {QVariant(0.125), u"0,13 | 0,13 | 0,13 | 0,1250 | 0,125 | 0,125"},
        {QVariant(0.00005), u"0,00 | 0,00 | 0,00 | 0,0001 | 0,0001 | 5e-05"},
        {QVariant(-0.00004), u"0,00 | 0,00 | 0,00 | 0,0000 | 0 | -4e-05"},
        {QVariant(999.995), u"1000,00 | 1.000,00 | 1.000,00 | 999,9950 | 999,995 | 999,995"},
        {QVariant(12.3456789), u"12,35 | 12,35 | 12,35 | 12,3457 | 12,3457 | 12,3456789"},
        {QVariant(99999999999999.0), u"99999999999999,00 | 99.999.999.999.999,00 | 99.999.999.999.999,00 | 99.999.999.999.999,0000 | 99999999999999 | 99999999999999"},
        {QVariant(1e14), u"100000000000000,00 | 100.000.000.000.000,00 | 100.000.000.000.000,00 | 100.000.000.000.000,0000 | 100000000000000 | 100000000000000"},
        {QVariant(-1e15), u"-1000000000000000,00 | -1.000.000.000.000.000,00 | -1.000.000.000.000.000,00 | -1.000.000.000.000.000,0000 | -1000000000000000 | -1e+15"},
        {QVariant(123456789012.345), u"123456789012,35 | 123.456.789.012,35 | 123.456.789.012,35 | 123.456.789.012,3450 | 123456789012,345 | 123456789012,345"},
        {QVariant(1e20), u"100000000000000000000,00 | 100.000.000.000.000.000.000,00 | 100.000.000.000.000.000.000,00 | 100.000.000.000.000.000.000,0000 | 100000000000000000000 | 1e+20"},
        {QVariant(1.5e-7), u"0,00 | 0,00 | 0,00 | 0,0000 | 0 | 1,5e-07"},
        {QVariant(std::nan("")), u" |  |  |  |  | nan"},
        {QVariant(std::numeric_limits<double>::infinity()), u" |  |  |  |  | inf"},
        {QVariant(float(2.5f)), u"2,50 | 2,50 | 2,50 | 2,5000 | 2,5 | 2,5"},
        {QVariant(7), u"7,00 | 7,00 | 7,00 | 7,0000 | 7 | 7"},
        {QVariant(qlonglong(-1234567)), u"-1234567,00 | -1.234.567,00 | -1.234.567,00 | -1.234.567,0000 | -1234567 | -1234567"},
        {QVariant(QStringLiteral("1234.565")), u"1234,57 | 1.234,57 | 1.234,57 | 1.234,5650 | 1234,565 | 1234.565"},
        {QVariant(QStringLiteral(" -0,5 ")), u"-0,50 | -0,50 | -0,50 | -0,5000 | -0,5 |  -0,5 "},
        {QVariant(QStringLiteral("abc")), u"abc | abc | abc | abc | abc | abc"},
        {QVariant(), u" |  |  |  |  | "},
    };
    for (const Caso& c : casos) {
        // Empty parts are kept by split, so a null value yields six empty texts. The spaces of a
        // text that has its own remain after the separator is removed.
        const QStringList esperados = QString::fromUtf16(c.textos).split(QStringLiteral(" | "));
        // A row with too few or too many texts stops the test here, before the loop indexes the
        // list by mask.
        ASSERT_EQ(esperados.size(), std::size(mascaras)) << c.valor.toString().toStdString();
        for (size_t m = 0; m < std::size(mascaras); ++m) {
            SCOPED_TRACE(c.valor.toString().toStdString() + " por \"" + mascaras[m].toStdString() + '"');
            const QString& esperado = esperados[qsizetype(m)];
            EXPECT_EQ(Formato::valor(c.valor, mascaras[m]), esperado);
            // a number taken into the room given, any other text leaving it as it was
            QString sobra(40, QLatin1Char('x'));
            // The address is noted before the call so that the result can be shown to occupy the
            // same memory, not merely to hold equal text.
            const QChar* const lugar = sobra.constData();
            const QString escrito = Formato::valor(c.valor, mascaras[m], sobra);
            EXPECT_EQ(escrito, esperado);
            const int tipo = c.valor.typeId();
            const bool numero = !mascaras[m].isEmpty() && std::isfinite(c.valor.toDouble()) &&
                                (tipo == qMetaTypeId<Currency>() || tipo == QMetaType::Double || tipo == QMetaType::Float ||
                                 tipo == QMetaType::Int || tipo == QMetaType::LongLong);
            // Taking the room leaves the caller's string null; otherwise it must still hold its
            // forty characters.
            EXPECT_EQ(sobra.isNull(), numero);
            if (numero) EXPECT_EQ(escrito.constData(), lugar);
            else EXPECT_EQ(sobra, QString(40, QLatin1Char('x')));
            // A room of one character is too small for most results, and the text must come out
            // right all the same.
            QString curta(1, QLatin1Char('x'));
            EXPECT_EQ(Formato::valor(c.valor, mascaras[m], curta), esperado);
            const QString outro(30, QLatin1Char('y'));
            // Copying a QString shares its characters until one side changes them. Writing in
            // place here would therefore alter outro as well, which the last check would catch.
            QString compartilhada = outro;
            EXPECT_EQ(Formato::valor(c.valor, mascaras[m], compartilhada), esperado);
            EXPECT_EQ(outro, QString(30, QLatin1Char('y')));
        }
    }
}

TEST(Formato, ReconheceMascaras)
{
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("#,##0.00")));
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("000000")));
    // The letter of the currency prefix does not stop this from being a number mask, and quoted
    // letters are accepted in the next one.
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("R$ #,##0.00")));
    EXPECT_TRUE(Formato::ehMascaraNumero(QStringLiteral("'Nota '000")));
    EXPECT_FALSE(Formato::ehMascaraNumero(QStringLiteral("DD/MM/YYYY")));
    // Ordinary unquoted words make it plain text, even with a 0 that could be a digit position.
    EXPECT_FALSE(Formato::ehMascaraNumero(QStringLiteral("Rua 0")));
    EXPECT_FALSE(Formato::ehMascaraNumero(QString()));
    // Date letters are recognised in either case and with a two-digit or four-digit year.
    EXPECT_TRUE(Formato::ehMascaraData(QStringLiteral("DD/MM/YYYY")));
    EXPECT_TRUE(Formato::ehMascaraData(QStringLiteral("dd/mm/yy")));
    EXPECT_FALSE(Formato::ehMascaraData(QStringLiteral("#,##0.00")));
}

} // namespace
