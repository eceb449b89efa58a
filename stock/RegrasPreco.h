#pragma once
// The price arithmetic of products: the markup rule, the repricing and promotional-price panels,
// kit totals, the percentage adjustment and a price under a payment condition. No database and no
// windows here.
//
// Sale prices are money (Currency) and are rounded once, through the one rounding of
// platform/core/Arredondamento.h, ties to the even neighbour. Costs, average and purchase prices
// are stored with 8 decimals, more than Currency's 4, so they stay double on purpose and are read
// as the decimal they were stored as; markups, discounts and rates are percentages (double).

#include "platform/core/Arredondamento.h"

#include <QString>

// The markup rule for one product.
struct RegraMarkup {
    double markup = 0;        // m: product, else subgroup, else general markup
    double base = 0;          // b: cost, average or the larger by ES_PRBASE_MARKUP (a cost: double)
    Currency precoMinimo;     // p = b + m × b / 100, rounded to cents, ties to the even cent
    Currency precoVenda;
    bool dispara = false;     // sale price below p (only with m above 0)
};
// markupProduto/markupSubgrupo/markupGeral: the three markups in order of preference;
// tipoBase: 1 cost, 2 average, 3 the larger of average and cost, other: 0.
RegraMarkup AvaliaMarkup(double markupProduto, double markupSubgrupo, double markupGeral, int tipoBase,
                         double precoCusto, double precoMedio, Currency precoVenda);
// The question asked when the sale price is left, and the warning shown at save.
QString TextoMarkupSaida(const RegraMarkup& r);
QString TextoMarkupGravacao(const RegraMarkup& r);

// Markup of a sale price over a base, in percent (not rounded); 0 unless both are above 0.
double MarkupSobre(double base, Currency preco);
// Repricing panel: price from cost and markup, c + c × m / 100 rounded to three decimals.
Currency PrecoPorMarkup(double custo, double markup);
// Promotional-price calculator: base less the discount percent, rounded to three decimals.
Currency PrecoComDesconto(Currency base, double desconto);

// Kit totals applied to the product: cost = total cost / units produced (0 counts as 1) when the
// total is above 0; for a product that is not manufactured, the discount follows a price the user
// typed, otherwise the sale price follows the discount (cents).
struct Composicao {
    double precoCusto = 0;
    Currency precoVenda;
    double desconto = 0;
};
// `vendaTotal` is the components' sale total unrounded (prices times quantities of 5 decimals).
Composicao AplicaComposicao(Composicao atual, double custoTotal, const MoedaExata& vendaTotal, int unidadesFabricadas,
                            bool fabricado, bool precoDigitado);

// The percentage adjustment of one price: p > 0 multiplies by |p|/100 + 1, p < 0 divides by the
// same factor. A sale price is rounded to cents; a cost price (8 decimals stored) to `casas`.
Currency ReajustaPreco(Currency preco, double percentual);
double ReajustaCusto(double custo, double percentual, int casas);

// A sale price raised by a rate in percent, p + p × taxa / 100, worked exactly and rounded once
// to cents: ties to the even cent where the price is computed (1,00 at 12,5 % is 1,12), away from
// zero where it is only shown as the picture shows it (1,13).
Currency PrecoComTaxa(Currency preco, double taxa, Desempate d);

// A stock value as the lists show it: a unit price (a sale price, or a cost of 8 decimals taken
// whole) times a balance, worked exactly and rounded once to cents as the picture rounds, half
// away from zero (1,5 at 0,67 is 1,005: 1,01).
Currency ValorDoSaldo(const MoedaExata& preco, double saldo);

// A product's price under one payment condition, as the product search lists it: its lowest
// price row for the condition when above 0 (a promotional price), otherwise the sale price raised
// by the condition's rate (cents); with instalments, "n  x  R$ v" per instalment.
struct PrecoCondicao {
    Currency preco;
    bool promocao = false;
    QString parcelamento;
};
PrecoCondicao PrecoNaCondicao(Currency precoVenda, Currency menorPrecoCondicao, double taxa, int parcelas);
