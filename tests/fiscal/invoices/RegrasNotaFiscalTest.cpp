// The arithmetic of invoice entry, case by case: rounding to the even neighbour, the conference
// total, the header sums over the goods rows, the CSOSN table, CFOP ranges, series, IPI and ST,
// the ISS sum and the cost of an incoming note.
#include "fiscal/invoices/RegrasNotaFiscal.h"

#include <gtest/gtest.h>

using namespace NotaFiscalRegras;

TEST(RegrasNotaFiscal, ArredondamentoParaOPar)
{
    EXPECT_DOUBLE_EQ(ArredondaPar(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(ArredondaPar(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(ArredondaPar(2.5, 0), 2);
    EXPECT_DOUBLE_EQ(ArredondaPar(3.5, 0), 4);
    EXPECT_DOUBLE_EQ(ArredondaPar(10.004, 2), 10.0);
    // Ties written in decimal, whose nearest double lies just off the half.
    EXPECT_DOUBLE_EQ(ArredondaPar(1.015, 2), 1.02);
    EXPECT_DOUBLE_EQ(ArredondaPar(1.225, 2), 1.22);
    EXPECT_DOUBLE_EQ(ArredondaPar(0.545, 2), 0.54);
}

TEST(RegrasNotaFiscal, TotalDaConferencia)
{
    ValoresNota v;
    v.mercadorias = 100;
    v.st = 7;
    v.frete = 3;
    v.seguro = 2;
    v.outrasDesp = 5;
    v.desconto = 10;
    v.ipi = 4;
    v.servicos = 50;
    EXPECT_DOUBLE_EQ(ConferenciaTotal(v, false), 161);   // 100 + 7 + 3 + 2 + 5 − 10 + 4 + 50
    // The category that folds discount and other expenses into the goods leaves both out.
    EXPECT_DOUBLE_EQ(ConferenciaTotal(v, true), 166);
}

TEST(RegrasNotaFiscal, SomasDasLinhas)
{
    LinhaSoma a;   // 2 × 50 at 18 %, IPI 5
    a.valorTotal = 100;
    a.icm = 18;
    a.valorIpi = 5;
    LinhaSoma b;   // reduced base 40 at 12 %, discount 2
    b.valorTotal = 60;
    b.icm = 12;
    b.baseIcms = 40;
    b.desconto = 2;
    LinhaSoma c;   // rate 0: adds to the value (0) but not to the base
    c.valorTotal = 30;
    c.icm = 0;
    LinhaSoma d;   // an ICMS code but no total: nothing
    d.icm = 18;
    d.valorIpi = 1;
    LinhaSoma st;  // ST for the NF-e: base 100 at the party's 18 % less the 12 % of the row
    st.valorTotal = 10;
    st.icm = 0;
    st.baseSt = 100;
    st.aliquotaSt = 12;
    st.stNfe = true;
    const SomaLinhas s = SomaItens({a, b, c, d, st}, 18);
    EXPECT_DOUBLE_EQ(s.mercadorias, 200);
    EXPECT_DOUBLE_EQ(s.ipi, 6);
    EXPECT_DOUBLE_EQ(s.baseIcms, 140);
    EXPECT_DOUBLE_EQ(s.valorIcms, 18 + 4.8);
    EXPECT_DOUBLE_EQ(s.desconto, 2);
    EXPECT_DOUBLE_EQ(s.baseSt, 100);
    EXPECT_DOUBLE_EQ(s.valorSt, 6);
    EXPECT_EQ(TextoIcmsItens(s), QStringLiteral("Base icms nos ítens: 140,00  Vlr Icms: 22,80"));
}

TEST(RegrasNotaFiscal, TabelaCstParaCsosn)
{
    const struct {
        const char* cst;
        bool credito;
        const char* csosn;
    } casos[] = {{"000", true, "101"}, {"000", false, "102"}, {"020", true, "101"}, {"030", false, "203"}, {"040", false, "103"},
                 {"041", false, "400"}, {"060", false, "500"}, {"070", true, "500"}, {"090", false, "900"}, {"010", false, "010"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cst);
        EXPECT_EQ(CsosnDoCst(QLatin1String(c.cst), c.credito), QLatin1String(c.csosn));
    }
}

TEST(RegrasNotaFiscal, FaixaDeCfopEPrimeiroDigito)
{
    const struct {
        const char* uf;
        bool entrada;
        int inicio, fim;
    } casos[] = {{"MG", true, 1000, 2000}, {"MG", false, 5000, 6000}, {"SP", true, 2000, 3000}, {"SP", false, 6000, 7000},
                 {"EX", false, 7000, 10000}, {"EX", true, 7000, 10000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        const FaixaCfop f = FaixaCFOP(QLatin1String(c.uf), QStringLiteral("MG"), c.entrada);
        EXPECT_EQ(f.inicio, c.inicio);
        EXPECT_EQ(f.fim, c.fim);
    }
    EXPECT_TRUE(CfopValido(QStringLiteral("5102"), QStringLiteral("C")));
    EXPECT_TRUE(CfopValido(QStringLiteral("7101"), QStringLiteral("C")));
    EXPECT_FALSE(CfopValido(QStringLiteral("5102"), QStringLiteral("F")));
    EXPECT_TRUE(CfopValido(QStringLiteral("2102"), QStringLiteral("F")));
    EXPECT_FALSE(CfopValido(QString(), QStringLiteral("F")));
    EXPECT_FALSE(CfopValido(QString(), QStringLiteral("C")));
}

TEST(RegrasNotaFiscal, Serie)
{
    EXPECT_EQ(NormalizaSerie(QStringLiteral("1")), QStringLiteral("001"));
    EXPECT_EQ(NormalizaSerie(QStringLiteral("12")), QStringLiteral("012"));
    EXPECT_EQ(NormalizaSerie(QStringLiteral("A1")), QStringLiteral("A1"));
    EXPECT_EQ(NormalizaSerie(QString()), QString());
}

TEST(RegrasNotaFiscal, IpiESubstituicao)
{
    EXPECT_DOUBLE_EQ(ValorIpi(2, 50, 10), 10);
    EXPECT_DOUBLE_EQ(PercentualIpi(2, 50, 10), 10);
    EXPECT_DOUBLE_EQ(PercentualIpi(0, 50, 10), 0);   // no quantity: no division by zero
    EXPECT_DOUBLE_EQ(BaseSt(true, 10, 2, 45, 40), 140);
    EXPECT_DOUBLE_EQ(BaseSt(false, 10, 2, 45, 40), 0);
    EXPECT_DOUBLE_EQ(IcmsProprio(100, 18, QStringLiteral("000")), 18);
    EXPECT_DOUBLE_EQ(IcmsProprio(100, 0, QStringLiteral("202")), 18);
    EXPECT_DOUBLE_EQ(IcmsProprio(100, 0, QStringLiteral("000")), 0);
    EXPECT_DOUBLE_EQ(ValorSt(100, 18, 20), 0);      // negative results are clamped
    EXPECT_DOUBLE_EQ(ValorSt(140, 18, 18), 7.2);
}

TEST(RegrasNotaFiscal, SomaDoIss)
{
    const SomaIss s = SomaServicos({{100, 1, 5}, {50, 2, 0}});
    EXPECT_DOUBLE_EQ(s.base, 200);
    EXPECT_DOUBLE_EQ(s.iss, 5);
}

TEST(RegrasNotaFiscal, CustoDeUmaEntrada)
{
    // Freight 10 on goods of 100, no discounts: every cost is 10 % above its unit price, plus its IPI per unit.
    const double taxa = TaxaDespesas(10, 0, 0, 0, 0, 0, 100);
    EXPECT_DOUBLE_EQ(taxa, 0.1);
    EntradaCusto e;
    e.valorUnitario = 20;
    e.quantidade = 4;
    e.valorIpi = 8;
    e.taxaDespesas = taxa;
    e.saldo = 4;   // first purchase: the average is the cost
    CustoLinha c = CalculaCusto(e);
    EXPECT_DOUBLE_EQ(c.custo, 24);
    EXPECT_DOUBLE_EQ(c.medio, 24);
    EXPECT_FALSE(c.temBruto);
    // 6 more in stock at 12: (24 × 4 + 12 × 6) / 10.
    e.saldo = 10;
    e.precoCustoAtual = 12;
    c = CalculaCusto(e);
    EXPECT_DOUBLE_EQ(c.medio, 16.8);
    // A gross price of 25: the gross cost carries the difference.
    e.precoBruto = 25;
    c = CalculaCusto(e);
    EXPECT_TRUE(c.temBruto);
    EXPECT_DOUBLE_EQ(c.custoBruto, 29);
    // Row discounts leave the note's discount out of the expenses; a zero quantity divides nothing.
    EXPECT_DOUBLE_EQ(TaxaDespesas(10, 0, 0, 0, 5, 2, 100), 0.1);
    EXPECT_DOUBLE_EQ(TaxaDespesas(10, 0, 0, 0, 5, 0, 100), 0.05);
    e.quantidade = 0;
    e.desconto = 3;
    EXPECT_DOUBLE_EQ(CalculaCusto(e).custo, 22);
    EXPECT_DOUBLE_EQ(TaxaSt(10, 0), 0);
    EXPECT_DOUBLE_EQ(PrecoComMarkup(24, 50), 36);
}

TEST(RegrasNotaFiscal, ParcelasAjustadasAoTotal)
{
    const struct {
        QList<double> parcelas;
        double total;
        QList<double> esperado;
    } casos[] = {
        {{60, 40}, 110, {66, 44}},
        {{10, 10, 10}, 31, {10.33, 10.33, 10.34}},   // the last one takes the missing cent
        {{50, 50}, 90, {45, 45}},
        {{33.33, 33.33, 33.34}, 100, {33.33, 33.33, 33.34}},   // already the total: unchanged
        {{}, 50, {}},
        {{0, 0}, 50, {0, 0}},   // nothing to scale from
    };
    for (const auto& c : casos) EXPECT_EQ(AjustaParcelas(c.parcelas, c.total), c.esperado) << c.total;
}
