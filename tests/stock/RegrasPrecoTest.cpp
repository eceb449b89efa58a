// Price arithmetic: the markup rule, the repricing panels, kit totals, the percentage adjustment
// and the price under a payment condition, with sale prices rounded once, ties to the even cent.
#include "stock/RegrasPreco.h"

#include <gtest/gtest.h>

namespace {

Currency M(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

} // namespace

TEST(RegrasPreco, MeioCentavoVaiAoParEmCadaRegra)
{
    // Exact half-cent results: the binary double of 0,70 × 1,45 is 1,01499…, of 0,50 × 1,09 is
    // 0,54500…01; taken as the decimals they are, each computed price goes to the even cent.
    struct Caso { const char* rotulo; Currency obtido, esperado; };
    const Caso casos[] = {
        {"minimo 0,70 + 45%", AvaliaMarkup(45, 0, 0, 1, 0.70, 0, 0).precoMinimo, M("1.02")},   // 1,015
        {"minimo 0,82 + 25%", AvaliaMarkup(25, 0, 0, 1, 0.82, 0, 0).precoMinimo, M("1.02")},   // 1,025
        {"minimo 0,50 + 9%", AvaliaMarkup(9, 0, 0, 1, 0.50, 0, 0).precoMinimo, M("0.54")},     // 0,545
        {"minimo 0,98 + 25%", AvaliaMarkup(25, 0, 0, 1, 0.98, 0, 0).precoMinimo, M("1.22")},   // 1,225
        {"minimo 12,30 + 5%", AvaliaMarkup(5, 0, 0, 1, 12.30, 0, 0).precoMinimo, M("12.92")},  // 12,915
        {"minimo custo de 8 casas", AvaliaMarkup(10, 0, 0, 1, 1.23456789, 0, 0).precoMinimo, M("1.36")},
        {"remarcacao 2,5 + 0,5%", PrecoPorMarkup(2.5, 0.5), M("2.512")},                       // 2,5125 at 3 places
        {"calculadora 2,025 - 50%", PrecoComDesconto(M("2.025"), 50), M("1.012")},              // 1,0125
        {"reajuste 20,30 + 5%", ReajustaPreco(M("20.30"), 5), M("21.32")},                     // 21,315
        {"reajuste 1,25 + 10%", ReajustaPreco(M("1.25"), 10), M("1.38")},                      // 1,375
        {"reajuste 1,35 + 10%", ReajustaPreco(M("1.35"), 10), M("1.48")},                      // 1,485
        {"taxa 1,00 + 12,5%", PrecoComTaxa(M("1.00"), 12.5, Desempate::Par), M("1.12")},       // 1,125
        {"taxa 0,50 + 9%", PrecoComTaxa(M("0.50"), 9, Desempate::Par), M("0.54")},             // 0,545
        {"taxa 20,30 + 5%", PrecoComTaxa(M("20.30"), 5, Desempate::Par), M("21.32")},          // 21,315
        {"taxa mostrada", PrecoComTaxa(M("1.00"), 12.5, Desempate::LongeDoZero), M("1.13")},
        {"taxa de 8 casas", PrecoComTaxa(M("9.99"), 12.34567891, Desempate::Par), M("11.22")}, // 11,2233333…
        // Stock values are shown as the picture rounds: half away from zero, once.
        {"saldo 1,5 x 0,67", ValorDoSaldo(M("0.67"), 1.5), M("1.01")},                          // 1,005
        {"saldo 0,5 x 2,25", ValorDoSaldo(M("2.25"), 0.5), M("1.13")},                          // 1,125
        {"saldo negativo", ValorDoSaldo(M("0.67"), -1.5), M("-1.01")},
        {"saldo x custo de 8 casas", ValorDoSaldo(MoedaExataDe(0.33333333), 3), M("1.00")},     // 0,99999999
        {"saldo fracionado x custo", ValorDoSaldo(MoedaExataDe(0.335), 3.00000001), M("1.01")}, // 1,00500000335
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido.paraTextoSql(), c.esperado.paraTextoSql()) << c.rotulo;
}

TEST(RegrasPreco, MarkupEscolheMarkupEBaseEArredondaOPrecoMinimo)
{
    struct Caso {
        double produto, subgrupo, geral;
        int base;
        double custo, medio;
        const char* venda;
        const char* minimo;
        bool dispara;
    };
    const Caso casos[] = {
        {30, 0, 0, 1, 10.00, 0, "12.99", "13.00", true},    // cost 10, markup 30: minimum 13.00
        {30, 0, 0, 1, 10.00, 0, "13.00", "13.00", false},
        {0, 0, 30, 1, 10.00, 0, "12.00", "13.00", true},     // no product or subgroup markup: the general one
        {0, 25, 30, 1, 10.00, 0, "12.00", "12.50", true},    // the subgroup's before the general one
        {0, 0, 0, 1, 10.00, 0, "1.00", "0", false},          // no markup anywhere: no check
        {30, 0, 0, 3, 10.00, 12.00, "15.00", "15.60", true}, // base 3 takes the larger of average and cost
        {30, 0, 0, 2, 10.00, 12.00, "15.60", "15.60", false},
        {30, 0, 0, 7, 10.00, 12.00, "0.01", "0", false},     // an unknown base compares against 0
        {33.33, 0, 0, 1, 1.5, 0, "1.99", "2.00", true},      // 1.999950 rounds up to 2.00
        {10, 0, 0, 1, 0.25, 0, "0.27", "0.28", true},        // 0.275 exactly: the even cent is 0.28
    };
    for (const Caso& c : casos) {
        const RegraMarkup r = AvaliaMarkup(c.produto, c.subgrupo, c.geral, c.base, c.custo, c.medio, M(c.venda));
        EXPECT_EQ(r.precoMinimo, M(c.minimo)) << c.venda;
        EXPECT_EQ(r.dispara, c.dispara) << c.venda;
    }
    const RegraMarkup r = AvaliaMarkup(30, 0, 0, 1, 10, 0, M("12.99"));
    EXPECT_EQ(TextoMarkupSaida(r), QStringLiteral("Divergências no preço de venda/custo!\r\rPr.Custo Base p/Cálculo: 10,00\r"
                                                  "Markup sugerido........: 30,00%\r\r1) PREÇO MÍNIMO DE VENDA..: 13,00\r\r"
                                                  "2) PREÇO DE VENDA ATUAL...: 12,99\r\rManter \"PREÇO DE VENDA ATUAL\"?"));
    EXPECT_EQ(TextoMarkupGravacao(r), QStringLiteral("Divergências no preço de venda/custo!\r\rPr.Custo Base p/Cálculo: 10,00\r"
                                                     "Markup sugerido........: 30,00%\rPreço Mínimo de Venda..: 13,00\r\r"
                                                     "Preço de Venda Atual...: 12,99"));
}

TEST(RegrasPreco, PaineisDeRemarcacaoECalculadora)
{
    EXPECT_EQ(PrecoPorMarkup(10, 33.3333), M("13.333"));
    EXPECT_EQ(PrecoComDesconto(100, 12.5), M("87.5"));
    EXPECT_DOUBLE_EQ(MarkupSobre(100, M("87.5")), -12.5);
    EXPECT_DOUBLE_EQ(MarkupSobre(0, M("87.5")), 0);
    EXPECT_NEAR(MarkupSobre(10, M("13.333")), 33.33, 1e-9);
}

TEST(RegrasPreco, ComposicaoDoKit)
{
    const MoedaExata vinteCinco(Currency(25));
    // Two components, 2 x 10.00 and 1 x 5.00 of sale price, discount 10.
    Composicao kit = AplicaComposicao({0, 0, 10}, 10, vinteCinco, 1, false, false);
    EXPECT_EQ(kit.precoVenda, M("22.50"));
    EXPECT_DOUBLE_EQ(kit.precoCusto, 10);
    kit.precoVenda = 20;
    EXPECT_DOUBLE_EQ(AplicaComposicao(kit, 10, vinteCinco, 1, false, true).desconto, 20);
    // Without a discount the price is the components' total, rounded once: 3 x 0,335 = 1,005
    // (quantities of 5 places) goes to the even cent.
    EXPECT_EQ(AplicaComposicao({0, 99, 0}, 10, vinteCinco, 1, false, false).precoVenda, Currency(25));
    EXPECT_EQ(AplicaComposicao({0, 99, 0}, 10, MoedaExata(M("0.335")).vezes(3), 1, false, false).precoVenda, M("1.00"));
    EXPECT_EQ(AplicaComposicao({0, 99, 0}, 10, MoedaExataDe(QStringLiteral("1.0050001")), 1, false, false).precoVenda, M("1.01"));
    // A manufactured product: cost per unit produced, sale price untouched; 0 units count as 1.
    const Composicao fab = AplicaComposicao({0, 50, 0}, 30, MoedaExata(Currency(60)), 3, true, false);
    EXPECT_DOUBLE_EQ(fab.precoCusto, 10);
    EXPECT_EQ(fab.precoVenda, Currency(50));
    EXPECT_DOUBLE_EQ(AplicaComposicao({0, 50, 0}, 30, MoedaExata(Currency(60)), 0, true, false).precoCusto, 30);
}

TEST(RegrasPreco, ReajustePercentual)
{
    struct Caso { const char* preco; double percentual; const char* esperado; };
    const Caso casos[] = {
        {"9.99", 5, "10.49"},     // 9.99 x 1.05 = 10.4895
        {"10.49", -5, "9.99"},    // 10.49 / 1.05 = 9.9905
        {"100", 10, "110"},
        {"110", -10, "100"},      // a negative percentage divides by the same factor
    };
    for (const Caso& c : casos) EXPECT_EQ(ReajustaPreco(M(c.preco), c.percentual), M(c.esperado)) << c.preco;
    // A cost keeps the places asked for (up to its stored 8).
    EXPECT_DOUBLE_EQ(ReajustaCusto(3.3333, 10, 4), 3.6666);          // 3.66663
    EXPECT_DOUBLE_EQ(ReajustaCusto(1.23456785, 10, 8), 1.35802464);  // 1.358024635: the even neighbour
    EXPECT_DOUBLE_EQ(ReajustaCusto(1.35802464, -10, 8), 1.23456785); // 1.234567854…
}

TEST(RegrasPreco, PrecoNaCondicaoDaBusca)
{
    struct Caso {
        const char* venda;
        const char* menor;
        double taxa;
        int parcelas;
        const char* preco;
        bool promocao;
        const char* parcelamento;
    } const casos[] = {
        {"100", "0", 0, 1, "100", false, "1  x  R$ 100,00"},
        {"100", "95", 10, 2, "95", true, "2  x  R$ 47,50"},     // the product's own price for the condition wins
        {"100", "0", 10, 3, "110", false, "3  x  R$ 36,67"},    // the sale price with the condition's rate
        {"100", "-5", 10, 1, "110", false, "1  x  R$ 110,00"},  // a price row not above 0 is no price
        {"1", "0", 12.5, 1, "1.12", false, "1  x  R$ 1,12"},    // 1,125: ties go to the even cent
        {"0.25", "0", 0, 2, "0.25", false, "2  x  R$ 0,13"},    // the instalment as shown: 0,125 away from zero
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parcelamento);
        const PrecoCondicao p = PrecoNaCondicao(M(c.venda), M(c.menor), c.taxa, c.parcelas);
        EXPECT_EQ(p.preco, M(c.preco));
        EXPECT_EQ(p.promocao, c.promocao);
        EXPECT_EQ(p.parcelamento, QString::fromUtf8(c.parcelamento));
    }
}
