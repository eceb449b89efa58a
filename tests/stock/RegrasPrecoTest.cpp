// Price arithmetic: rounding ties to the even neighbour, the markup rule, the repricing panels,
// kit totals and the percentage adjustment.
#include "stock/RegrasPreco.h"

#include <gtest/gtest.h>

TEST(RegrasPreco, ArredondaMeioParaOPar)
{
    struct Caso { double valor; int casas; double esperado; };
    const Caso casos[] = {
        {2.345, 2, 2.34}, {2.355, 2, 2.36}, {-2.345, 2, -2.34}, {10.4895, 2, 10.49}, {9.9905, 2, 9.99},
        {13.33333333, 3, 13.333}, {0.125, 2, 0.12}, {0.135, 2, 0.14}, {12345678.125, 2, 12345678.12},
    };
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(ArredondaPar(c.valor, c.casas), c.esperado) << c.valor;
}

TEST(RegrasPreco, MarkupEscolheMarkupEBaseEArredondaOPrecoMinimo)
{
    struct Caso {
        double produto, subgrupo, geral;
        int base;
        double custo, medio, venda;
        double minimo;
        bool dispara;
    };
    const Caso casos[] = {
        {30, 0, 0, 1, 10.00, 0, 12.99, 13.00, true},    // cost 10, markup 30: minimum 13.00
        {30, 0, 0, 1, 10.00, 0, 13.00, 13.00, false},
        {0, 0, 30, 1, 10.00, 0, 12.00, 13.00, true},     // no product or subgroup markup: the general one
        {0, 25, 30, 1, 10.00, 0, 12.00, 12.50, true},    // the subgroup's before the general one
        {0, 0, 0, 1, 10.00, 0, 1.00, 0, false},          // no markup anywhere: no check
        {30, 0, 0, 3, 10.00, 12.00, 15.00, 15.60, true}, // base 3 takes the larger of average and cost
        {30, 0, 0, 2, 10.00, 12.00, 15.60, 15.60, false},
        {30, 0, 0, 7, 10.00, 12.00, 0.01, 0, false},     // an unknown base compares against 0
        {33.33, 0, 0, 1, 1.5, 0, 1.99, 2.00, true},      // 1.999950 rounds up to 2.00
        {10, 0, 0, 1, 0.25, 0, 0.27, 0.28, true},        // 0.275 exactly: the even cent is 0.28
    };
    for (const Caso& c : casos) {
        const RegraMarkup r = AvaliaMarkup(c.produto, c.subgrupo, c.geral, c.base, c.custo, c.medio, c.venda);
        EXPECT_DOUBLE_EQ(r.precoMinimo, c.minimo) << c.venda;
        EXPECT_EQ(r.dispara, c.dispara) << c.venda;
    }
    const RegraMarkup r = AvaliaMarkup(30, 0, 0, 1, 10, 0, 12.99);
    EXPECT_EQ(TextoMarkupSaida(r), QStringLiteral("Divergências no preço de venda/custo!\r\rPr.Custo Base p/Cálculo: 10,00\r"
                                                  "Markup sugerido........: 30,00%\r\r1) PREÇO MÍNIMO DE VENDA..: 13,00\r\r"
                                                  "2) PREÇO DE VENDA ATUAL...: 12,99\r\rManter \"PREÇO DE VENDA ATUAL\"?"));
    EXPECT_EQ(TextoMarkupGravacao(r), QStringLiteral("Divergências no preço de venda/custo!\r\rPr.Custo Base p/Cálculo: 10,00\r"
                                                     "Markup sugerido........: 30,00%\rPreço Mínimo de Venda..: 13,00\r\r"
                                                     "Preço de Venda Atual...: 12,99"));
}

TEST(RegrasPreco, PaineisDeRemarcacaoECalculadora)
{
    EXPECT_DOUBLE_EQ(PrecoPorMarkup(10, 33.3333), 13.333);
    EXPECT_DOUBLE_EQ(PrecoComDesconto(100, 12.5), 87.5);
    EXPECT_DOUBLE_EQ(MarkupSobre(100, 87.5), -12.5);
    EXPECT_DOUBLE_EQ(MarkupSobre(0, 87.5), 0);
    EXPECT_NEAR(MarkupSobre(10, 13.333), 33.33, 1e-9);
}

TEST(RegrasPreco, ComposicaoDoKit)
{
    // Two components, 2 x 10.00 and 1 x 5.00 of sale price, discount 10.
    Composicao kit = AplicaComposicao({0, 0, 10}, 10, 25, 1, false, false);
    EXPECT_DOUBLE_EQ(kit.precoVenda, 22.50);
    EXPECT_DOUBLE_EQ(kit.precoCusto, 10);
    kit.precoVenda = 20;
    EXPECT_DOUBLE_EQ(AplicaComposicao(kit, 10, 25, 1, false, true).desconto, 20);
    // Without a discount the price is the components' total.
    EXPECT_DOUBLE_EQ(AplicaComposicao({0, 99, 0}, 10, 25, 1, false, false).precoVenda, 25);
    // A manufactured product: cost per unit produced, sale price untouched; 0 units count as 1.
    const Composicao fab = AplicaComposicao({0, 50, 0}, 30, 60, 3, true, false);
    EXPECT_DOUBLE_EQ(fab.precoCusto, 10);
    EXPECT_DOUBLE_EQ(fab.precoVenda, 50);
    EXPECT_DOUBLE_EQ(AplicaComposicao({0, 50, 0}, 30, 60, 0, true, false).precoCusto, 30);
}

TEST(RegrasPreco, ReajustePercentual)
{
    struct Caso { double preco, percentual; int casas; double esperado; };
    const Caso casos[] = {
        {9.99, 5, 2, 10.49},     // 9.99 x 1.05 = 10.4895
        {10.49, -5, 2, 9.99},    // 10.49 / 1.05 = 9.9905
        {100, 10, 2, 110},
        {110, -10, 2, 100},      // a negative percentage divides by the same factor
        {1.25, 10, 2, 1.38},     // 1.375 exactly: to the even cent
        {1.35, 10, 2, 1.48},     // 1.485 exactly: to the even cent
        {3.3333, 10, 4, 3.6666}, // 3.66663 with four decimals
    };
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(ReajustaPreco(c.preco, c.percentual, c.casas), c.esperado) << c.preco;
}

TEST(RegrasPreco, PrecoNaCondicaoDaBusca)
{
    struct Caso {
        double venda, menor, taxa;
        int parcelas;
        double preco;
        bool promocao;
        const char* parcelamento;
    } const casos[] = {
        {100, 0, 0, 1, 100, false, "1  x  R$ 100,00"},
        {100, 95, 10, 2, 95, true, "2  x  R$ 47,50"},     // the product's own price for the condition wins
        {100, 0, 10, 3, 110, false, "3  x  R$ 36,67"},    // the sale price with the condition's rate
        {100, -5, 10, 1, 110, false, "1  x  R$ 110,00"},  // a price row not above 0 is no price
        {1, 0, 12.5, 1, 1.12, false, "1  x  R$ 1,12"},    // 1,125: ties go to the even cent
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parcelamento);
        const PrecoCondicao p = PrecoNaCondicao(c.venda, c.menor, c.taxa, c.parcelas);
        EXPECT_DOUBLE_EQ(p.preco, c.preco);
        EXPECT_EQ(p.promocao, c.promocao);
        EXPECT_EQ(p.parcelamento, QString::fromUtf8(c.parcelamento));
    }
}
