#pragma once
// The price arithmetic of products: exact rounding to n decimals with ties to the even
// neighbour, the markup rule, the repricing and promotional-price panels, kit totals and the
// percentage adjustment factor. No database and no windows here.

#include <QString>

// Rounds `valor` (read as the decimal it was stored as, at most 8 places) to `casas` decimals; a
// value exactly midway goes to the even neighbour.
double ArredondaPar(double valor, int casas);

// The markup rule for one product.
struct RegraMarkup {
    double markup = 0;        // m: product, else subgroup, else general markup
    double base = 0;          // b: cost, average or the larger by ES_PRBASE_MARKUP
    double precoMinimo = 0;   // p = b + m × b / 100, rounded to two decimals
    double precoVenda = 0;
    bool dispara = false;     // sale price below p (only with m above 0)
};
// markupProduto/markupSubgrupo/markupGeral: the three markups in order of preference;
// tipoBase: 1 cost, 2 average, 3 the larger of average and cost, other: 0.
RegraMarkup AvaliaMarkup(double markupProduto, double markupSubgrupo, double markupGeral, int tipoBase,
                         double precoCusto, double precoMedio, double precoVenda);
// The question asked when the sale price is left, and the warning shown at save.
QString TextoMarkupSaida(const RegraMarkup& r);
QString TextoMarkupGravacao(const RegraMarkup& r);

// Markup of a sale price over a base, in percent (not rounded); 0 unless both are above 0.
double MarkupSobre(double base, double preco);
// Repricing panel: price from cost and markup, rounded to three decimals.
double PrecoPorMarkup(double custo, double markup);
// Promotional-price calculator: base less the discount percent, rounded to three decimals.
double PrecoComDesconto(double base, double desconto);

// Kit totals applied to the product: cost = total cost / units produced (0 counts as 1) when the
// total is above 0; for a product that is not manufactured, the discount follows a price the user
// typed, otherwise the sale price follows the discount.
struct Composicao {
    double precoCusto = 0;
    double precoVenda = 0;
    double desconto = 0;
};
Composicao AplicaComposicao(Composicao atual, double custoTotal, double vendaTotal, int unidadesFabricadas,
                            bool fabricado, bool precoDigitado);

// The percentage adjustment of one price: p > 0 multiplies by |p|/100 + 1, p < 0 divides by the
// same factor; rounded to `casas` decimals, ties to even.
double ReajustaPreco(double preco, double percentual, int casas);

// A product's price under one payment condition, as the product search lists it: its lowest
// price row for the condition when above 0 (a promotional price), otherwise the sale price raised
// by the condition's rate (two decimals, ties to even); with instalments, "n  x  R$ v" per
// instalment.
struct PrecoCondicao {
    double preco = 0;
    bool promocao = false;
    QString parcelamento;
};
PrecoCondicao PrecoNaCondicao(double precoVenda, double menorPrecoCondicao, double taxa, int parcelas);
