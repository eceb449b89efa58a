#include "platform/core/Arredondamento.h"

#include <gtest/gtest.h>

namespace {

Currency de(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

// Half-cent ties and their neighbours, rounded to cents both ways, from typed text and from the
// double a rate or a sum of doubles hands over.
TEST(Arredondamento, ArredondaEmpatesDeMeioCentavoAoParOuLongeDoZero)
{
    struct Caso {
        const char* valor;
        const char* par;
        const char* longe;
    };
    const Caso casos[] = {
        {"1,015", "1,02", "1,02"},   {"1,025", "1,02", "1,03"},   {"0,545", "0,54", "0,55"},   {"1,225", "1,22", "1,23"},
        {"0,005", "0,00", "0,01"},   {"0,015", "0,02", "0,02"},   {"2,675", "2,68", "2,68"},   {"9,995", "10,00", "10,00"},
        {"-1,015", "-1,02", "-1,02"}, {"-1,025", "-1,02", "-1,03"}, {"1,0151", "1,02", "1,02"}, {"1,0249", "1,02", "1,02"},
        {"1.234,565", "1.234,56", "1.234,57"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(Arredonda(de(c.valor), 2, Desempate::Par), de(c.par));
        EXPECT_EQ(Arredonda(de(c.valor), 2, Desempate::LongeDoZero), de(c.longe));
        EXPECT_EQ(de(c.valor).arredondado(2), de(c.longe));   // Currency's own rounding is for display
        const double v = de(c.valor).toDouble();
        EXPECT_DOUBLE_EQ(ArredondaDecimal(v, 2, Desempate::Par), de(c.par).toDouble());
        EXPECT_DOUBLE_EQ(ArredondaDecimal(v, 2, Desempate::LongeDoZero), de(c.longe).toDouble());
    }
}

// Every exact half-cent below 10,00 goes to the even cent, whether it comes as text or as the
// nearest double (where a binary rounding sends about a third of them the wrong way).
TEST(Arredondamento, TodosOsMeiosCentavosAbaixoDeDezVaoAoCentavoPar)
{
    int errados = 0;
    for (int c = 0; c < 1000; ++c) {
        const int64_t milesimos = int64_t(c) * 10 + 5;
        const Currency empate = Currency::deRaw(milesimos * 10);
        const int64_t esperado = c % 2 == 0 ? c : c + 1;
        if (Arredonda(empate, 2, Desempate::Par) != Currency::deCentavos(esperado)) ++errados;
        if (ArredondaDecimal(double(milesimos) / 1000.0, 2, Desempate::Par) != double(esperado) / 100.0) ++errados;
    }
    EXPECT_EQ(errados, 0);
}

TEST(Arredondamento, ProdutoComTaxaArredondadoUmaSoVez)
{
    struct Caso {
        const char* valor;
        double fator;
        int casas;
        const char* par;
        const char* longe;
    };
    const Caso casos[] = {
        {"20,30", 0.05, 2, "1,02", "1,02"},        // 1,015
        {"20,50", 0.05, 2, "1,02", "1,03"},        // 1,025
        {"10,90", 0.05, 2, "0,54", "0,55"},        // 0,545
        {"24,50", 0.05, 2, "1,22", "1,23"},        // 1,225
        {"3", 0.333, 2, "1,00", "1,00"},           // a quantity of 3 at 0,333
        {"1,0149", 1, 2, "1,01", "1,01"},          // 1,0149 is no tie: never 1,015 first, then 1,02
        {"100", 0.123456, 4, "12,3456", "12,3456"},
        {"-20,30", 0.05, 2, "-1,02", "-1,02"},
        {"33,33", 1.5, 2, "50,00", "50,00"},       // 49,995
        {"12,35", 0.1, 2, "1,24", "1,24"},         // 1,235
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " x " + std::to_string(c.fator));
        EXPECT_EQ(Multiplica(de(c.valor), c.fator, c.casas, Desempate::Par), de(c.par));
        EXPECT_EQ(Multiplica(de(c.valor), c.fator, c.casas, Desempate::LongeDoZero), de(c.longe));
    }
}

TEST(Arredondamento, PercentualDeUmaParteSobreABase)
{
    EXPECT_DOUBLE_EQ(PercentualDe(de("1,02"), de("20,30"), 4, Desempate::Par), 5.0246);
    EXPECT_DOUBLE_EQ(PercentualDe(de("10"), de("300"), 4, Desempate::Par), 3.3333);
    EXPECT_DOUBLE_EQ(PercentualDe(de("20"), de("300"), 4, Desempate::Par), 6.6667);
    EXPECT_DOUBLE_EQ(PercentualDe(de("1"), de("8"), 1, Desempate::Par), 12.5);    // 12,5 exactly
    EXPECT_DOUBLE_EQ(PercentualDe(de("1"), de("16"), 1, Desempate::Par), 6.2);    // 6,25 → 6,2
    EXPECT_DOUBLE_EQ(PercentualDe(de("1"), de("16"), 1, Desempate::LongeDoZero), 6.3);
    EXPECT_DOUBLE_EQ(PercentualDe(de("5"), Currency(), 4, Desempate::Par), 0.0);
}

TEST(Arredondamento, ParteProporcionalArredondadaUmaSoVez)
{
    // 20,30 × 1,00 / 20,00 = 1,015: the even cent; 20,50 × 1 / 20 = 1,025 likewise.
    EXPECT_EQ(Proporcional(de("20,30"), de("1"), de("20"), 2, Desempate::Par), de("1,02"));
    EXPECT_EQ(Proporcional(de("20,50"), de("1"), de("20"), 2, Desempate::Par), de("1,02"));
    EXPECT_EQ(Proporcional(de("20,50"), de("1"), de("20"), 2, Desempate::LongeDoZero), de("1,03"));
    EXPECT_EQ(Proporcional(de("100"), de("1"), de("3"), 4, Desempate::Par), de("33,3333"));
    EXPECT_EQ(Proporcional(de("100"), de("1"), Currency(), 2, Desempate::Par), Currency());
}

TEST(Arredondamento, RazaoArredondadaComDenominadorNegativoOuZero)
{
    EXPECT_EQ(ArredondaRazao(5, 2, Desempate::Par), 2);
    EXPECT_EQ(ArredondaRazao(7, 2, Desempate::Par), 4);
    EXPECT_EQ(ArredondaRazao(5, -2, Desempate::Par), -2);
    EXPECT_EQ(ArredondaRazao(-5, 2, Desempate::LongeDoZero), -3);
    EXPECT_EQ(ArredondaRazao(5, 0, Desempate::Par), 0);
}

} // namespace

// Sums read through the database driver may come as text in scientific notation when their
// shortest form is short (200000.00 as "2e+05"); they are the same amounts.
TEST(Arredondamento, MoedaDeTextoEmNotacaoCientifica)
{
    for (const auto& [texto, esperado] : {std::pair{"2e+05", "200.000,00"}, std::pair{"1.5e+06", "1.500.000,00"}, std::pair{"-3e+05", "-300.000,00"},
                                          std::pair{"12345.67", "12.345,67"}, std::pair{"2.5e-01", "0,25"}, std::pair{"1.23456e+05", "123.456,00"},
                                          std::pair{"abc", "0,00"}, std::pair{"2e5", "0,00"}, std::pair{"1,5e+03", "0,00"}, std::pair{"1e+", "0,00"}})
        EXPECT_EQ(MoedaDe(QString::fromLatin1(texto)).formatado(), QString::fromUtf8(esperado)) << texto;
}

// A sum of prices times quantities of 5 places comes as decimal text of 7 places: kept whole, it
// rounds once (1,0050001 is past the half cent; at 4 places it would be a tie going to 1,00).
TEST(Arredondamento, MoedaExataDeTextoGuardaTodasAsCasas)
{
    struct Caso { QVariant v; const char* centavosPar; } const casos[] = {
        {QStringLiteral("1.0050001"), "1.01"}, {QStringLiteral("1.005"), "1.00"}, {QStringLiteral("-2.0150000"), "-2.02"},
        {QStringLiteral("12"), "12.00"},       {QStringLiteral("2e+05"), "200000.00"}, {QVariant(0.545), "0.54"},
        {QVariant(QVariant::fromValue(Currency::deRaw(10250))), "1.02"}, {QVariant(), "0.00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MoedaExataDe(c.v).arredonda(2, Desempate::Par).paraTextoSql(2), QString::fromLatin1(c.centavosPar)) << c.v.toString().toStdString();
}
