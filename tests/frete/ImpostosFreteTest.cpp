// The withholdings of a freight worked out from the kinds and brackets, with the figures of the
// carrier withholding rules (INSS on 20 % of the freight at 11 %, the income-tax table with its
// per-dependent deduction).
#include "verticals/freight/ImpostosFrete.h"

#include <gtest/gtest.h>

using namespace Frete;

namespace {

constexpr int Inss = 1, Irrf = 2, Iss = 3, Adm = 4, SoPJ = 5;

ConfiguracaoImpostos cfg()
{
    ConfiguracaoImpostos c;
    c.codInss = Inss;
    c.codIrrf = Irrf;
    c.codTaxa1 = Adm;
    return c;
}

QList<TipoImposto> tipos()
{
    return {{Inss, "INSS", 20, "F", 0}, {Irrf, "IRRF", 10, "A", 0}, {Iss, "ISS", 0, "A", 0}, {Adm, "TX ADM", 0, "A", 0},
            {SoPJ, "PJ", 0, "J", 0}};
}

QList<FaixaImposto> faixas()
{
    return {{Inss, 0, 99999, 11, 0, 0},
            {Irrf, 0, 1903.98, 0, 0, 0},
            {Irrf, 1903.99, 2826.65, 7.5, 142.80, 189.59},
            {Irrf, 2826.66, 99999, 15, 354.80, 189.59},
            {Iss, 0, 99999, 5, 0, 0},
            {Adm, 0, 99999, 0, 0, 0},
            {SoPJ, 0, 99999, 1, 0, 0}};
}

const LinhaImposto* linha(const QList<LinhaImposto>& l, int cod)
{
    for (const LinhaImposto& x : l)
        if (x.codImposto == cod) return &x;
    return nullptr;
}

} // namespace

TEST(ImpostosFrete, AplicaPorCategoriaDoProprietario)
{
    struct Caso {
        const char* categoria;
        const char* pessoa;
        bool aplica;
    };
    for (const Caso& c : {Caso{"A", "F", true}, {"F", "F", true}, {"J", "F", false}, {"A", "J", true}, {"J", "J", true},
                          {"F", "J", false}, {"A", "", false}})
        EXPECT_EQ(ImpostoAplicavel(QString::fromLatin1(c.categoria), QString::fromLatin1(c.pessoa)), c.aplica)
            << c.categoria << "/" << c.pessoa;
    ValoresImposto v;
    v.valorTotal = 1000;
    QList<int> pj;
    for (const LinhaImposto& l : CalculaImpostos(tipos(), faixas(), v, "J", 0, {}, cfg())) pj << l.codImposto;
    EXPECT_EQ(pj, (QList<int>{Irrf, Iss, Adm, SoPJ}));   // INSS is for natural persons only
}

TEST(ImpostosFrete, InssSobreVintePorCentoDoFrete)
{
    ValoresImposto v;
    v.valorTotal = 1000;
    v.pedagio = 100;
    v.descarga = 50;
    const LinhaImposto* inss = nullptr;
    QList<LinhaImposto> l = CalculaImpostos(tipos(), faixas(), v, "F", 0, {}, cfg());
    inss = linha(l, Inss);
    ASSERT_TRUE(inss && inss->valor);
    EXPECT_DOUBLE_EQ(inss->base, 200);
    EXPECT_DOUBLE_EQ(inss->aliquota, 11);
    EXPECT_DOUBLE_EQ(*inss->valor, 22);
    // Toll and unloading in every base.
    ConfiguracaoImpostos c = cfg();
    c.pedagioDescargaNaBase = true;
    l = CalculaImpostos(tipos(), faixas(), v, "F", 0, {}, c);
    inss = linha(l, Inss);
    EXPECT_DOUBLE_EQ(inss->base, 230);
    EXPECT_NEAR(*inss->valor, 25.30, 1e-9);
    // A fee taken out of the bases (TR_BC 2) lowers every row, INSS's too; the INSS taken out of
    // the IRRF base stays that of the whole freight (22.00).
    c = cfg();
    c.tipoBase = 2;
    v.valorTaxa = 100;
    l = CalculaImpostos(tipos(), faixas(), v, "F", 0, {}, c);
    EXPECT_NEAR(*linha(l, Inss)->valor, 19.80, 1e-9);
    EXPECT_DOUBLE_EQ(linha(l, Iss)->base, 900);
    EXPECT_NEAR(linha(l, Irrf)->base, 90 - 22, 1e-9);
}

TEST(ImpostosFrete, DeducaoPorDependente)
{
    const Faixa f = FaixaDaBase({{Irrf, 0, 10000, 27.5, 100, 189.59}}, Irrf, 5000, 2);
    EXPECT_NEAR(f.deducao, 479.18, 1e-9);
    EXPECT_DOUBLE_EQ(f.aliquota, 27.5);
    // A base above every bracket finds none.
    const Faixa nenhuma = FaixaDaBase(faixas(), Inss, 99999.01, 0);
    EXPECT_FALSE(nenhuma.achada);
    EXPECT_EQ(nenhuma.aliquota, 0);
}

TEST(ImpostosFrete, TaxaAdministrativaEIss)
{
    ValoresImposto v;
    v.valorTotal = 3000;
    v.pedagio = 200;
    v.valorTaxa = 150;
    v.taxa = 5;
    v.temIss = false;
    ConfiguracaoImpostos c = cfg();
    QList<LinhaImposto> l = CalculaImpostos(tipos(), faixas(), v, "F", 0, {}, c);
    const LinhaImposto* adm = linha(l, Adm);
    EXPECT_DOUBLE_EQ(*adm->valor, 150);
    EXPECT_DOUBLE_EQ(adm->aliquota, 5);
    EXPECT_DOUBLE_EQ(adm->base, 3000);
    // ISS with its box cleared: rate 0, value 0, the row kept.
    const LinhaImposto* iss = linha(l, Iss);
    ASSERT_TRUE(iss && iss->valor);
    EXPECT_EQ(iss->aliquota, 0);
    EXPECT_EQ(*iss->valor, 0);
    c.pedagioDescargaNaTaxa = true;
    EXPECT_DOUBLE_EQ(linha(CalculaImpostos(tipos(), faixas(), v, "F", 0, {}, c), Adm)->base, 3200);
    v.temTaxa = false;
    const QList<LinhaImposto> semTaxa = CalculaImpostos(tipos(), faixas(), v, "F", 0, {}, c);   // the rows outlive the look-up
    adm = linha(semTaxa, Adm);
    EXPECT_EQ(adm->aliquota, 0);
    EXPECT_EQ(*adm->valor, 0);
}

// A second freight of the month: the earlier freight joins the base before the reduction, the
// earlier INSS comes off before the bracket is chosen, this freight's INSS after it, and the IRRF
// already withheld comes off the result.
TEST(ImpostosFrete, IrrfComAcumuladoDoMes)
{
    ValoresImposto v;
    v.valorTotal = 40000;
    Acumulados a;
    a.frete = 10000;
    a.inss = 220;
    a.irrf = 50;
    const QList<LinhaImposto> l = CalculaImpostos(tipos(), faixas(), v, "F", 0, a, cfg());
    // Base for the bracket: (40000 + 10000) × 10 % − 220 = 4780 (15 %); this freight's INSS:
    // 20 % of 40000 = 8000 × 11 % = 880; base 4780 − 880 = 3900; 3900 × 15 % − 354.80 − 50.
    const LinhaImposto* irrf = linha(l, Irrf);
    EXPECT_NEAR(irrf->base, 3900, 1e-9);
    EXPECT_DOUBLE_EQ(irrf->aliquota, 15);
    EXPECT_NEAR(*irrf->valor, 180.20, 1e-9);
    // Already withheld beyond this freight's tax: below zero leaves the value empty.
    a.irrf = 500;
    EXPECT_FALSE(linha(CalculaImpostos(tipos(), faixas(), v, "F", 0, a, cfg()), Irrf)->valor);
}

TEST(ImpostosFrete, TaxaEValorDoSeguroEDaTaxa)
{
    EXPECT_DOUBLE_EQ(*ValorDaTaxa(5, 3000), 150);
    EXPECT_FALSE(ValorDaTaxa(0, 3000));
    EXPECT_NEAR(*TaxaDoValor(100, 3000, 0), 3.333333333, 1e-6);
    EXPECT_FALSE(TaxaDoValor(100, 3000, 5));       // a lower rate keeps the stored one
    EXPECT_FALSE(TaxaDoValor(150, 3000, 5));       // the same rate
}
