// Amounts in words as promissory notes, receipts and letters print them.
#include "framework/geFuncoes.h"

#include "tests/support/ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

// Amounts go in as Brazilian text, with a dot for thousands and a comma for decimals, so a case
// can carry more than two decimal places.
QString extenso(const char* valor)
{
    return ValorExtenso(Currency::deTexto(QString::fromLatin1(valor)).value(), "Real", "Reais", "Centavo", "Centavos");
}

TEST(ValorExtenso, AmountsInWords)
{
    struct Caso { const char* valor; const char* esperado; };
    const Caso casos[] = {
        {"0,01", "Um Centavo"},
        {"0,02", "Dois Centavos"},
        {"1,00", "Um Real"},
        {"1,50", "Um Real e Cinquenta Centavos"},                 // singular below 2,00
        {"2,00", "Dois Reais"},
        {"10,10", "Dez Reais e Dez Centavos"},
        {"21,50", "Vinte e Um Reais e Cinquenta Centavos"},
        {"100,00", "Cem Reais"},
        {"101,00", "Cento e Um Reais"},
        {"115,00", "Cento e Quinze Reais"},
        {"999,99", "Novecentos e Noventa e Nove Reais e Noventa e Nove Centavos"},
        {"1.000,00", "Um Mil Reais"},
        {"1.001,00", "Um Mil e Um Reais"},
        {"1.234,56", "Um Mil, Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos"},
        {"1.000.000,00", "Um Milhão de Reais"},
        {"1.000.000,50", "Um Milhão de Reais e Cinquenta Centavos"},
        {"1.000.001,00", "Um Milhão e Um Reais"},
        {"1.200.000,00", "Um Milhão e Duzentos Mil Reais"},
        {"2.000.000,00", "Dois Milhões de Reais"},
        {"2.345.678,91", "Dois Milhões, Trezentos e Quarenta e Cinco Mil, Seiscentos e Setenta e Oito Reais e "
                         "Noventa e Um Centavos"},
        {"1.000.000.000,00", "Um Bilhão de Reais"},
        {"3.000.000.017,00", "Três Bilhões e Dezessete Reais"},
        {"999.999.999.999,99", "Novecentos e Noventa e Nove Bilhões, Novecentos e Noventa e Nove Milhões, "
                               "Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove Reais e "
                               "Noventa e Nove Centavos"},
        {"0,005", "Um Centavo"},                                   // four places in, cents out: half up
        {"0,0049", ""},
        {"1.000.000.000.000,00", "Valor Muito Extenso"},
        {"999.999.999.999,995", "Valor Muito Extenso"},           // rounds past the limit
        {"0,00", ""},
        {"-5,00", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(extenso(c.valor).toStdString(), c.esperado);
    }
}

TEST(ValorExtenso, UnitNamesComeFromTheCaller)
{
    // Currency(1) is one whole unit, while deCentavos(201) is 2,01. Singular or plural is chosen
    // separately for each part, hence "Dois Dólares e Um Cent".
    EXPECT_EQ(ValorExtenso(Currency(1), "Dólar", "Dólares", "Cent", "Cents"), "Um Dólar");
    EXPECT_EQ(ValorExtenso(Currency::deCentavos(201), "Dólar", "Dólares", "Cent", "Cents"), "Dois Dólares e Um Cent");
}

} // namespace
