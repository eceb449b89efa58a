/*
 * Works out product prices, costs and markups without touching the database. Money goes through
 * MoedaExata and is rounded at the end of the calculation; costs with eight decimals are first
 * turned into whole hundred-millionths or into an exact value, so that binary fractions do not
 * decide a tie. The percentage rules share maisPercentual, except the adjustments, which also have
 * to divide by the factor.
 */
#include "stock/RegrasPreco.h"

#include "platform/core/Formatacao.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t Escala8 = 100000000;

// A cost, a rate or a markup read as the decimal it was written with (8 places), in hundred-millionths.
int64_t emEscala8(double v) { return std::llround(v * double(Escala8)); }

// Zero or a negative `n` gives 1; up to 10^18 fits the type.
int64_t potencia10(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// A cost held exactly (it has up to 8 places, more than Currency keeps), to be worked on as money.
MoedaExata custoExato(double custo) { return MoedaExata(Currency(1)).vezes(custo); }

// v + v × p / 100, exactly: v × (100 + p) / 100.
MoedaExata maisPercentual(const MoedaExata& v, double p) { return v.vezes(100 + p).fracao(1, 100); }

} // namespace

// Cost 10, average 12, markup 30 and base type 3 give base 12 and a minimum of 15.60: a sale price
// of 15.00 fires the rule, 15.60 does not.
RegraMarkup AvaliaMarkup(double markupProduto, double markupSubgrupo, double markupGeral, int tipoBase,
                         double precoCusto, double precoMedio, Currency precoVenda)
{
    RegraMarkup r;
    r.precoVenda = precoVenda;
    r.markup = markupProduto > 0 ? markupProduto : (markupSubgrupo > 0 ? markupSubgrupo : markupGeral);
    // Without a markup above 0 the rule is off: base and minimum stay 0 and `dispara` stays false.
    if (!(r.markup > 0)) return r;
    switch (tipoBase) {
    case 1: r.base = precoCusto; break;
    case 2: r.base = precoMedio; break;
    case 3: r.base = precoMedio > precoCusto ? precoMedio : precoCusto; break;
    default: r.base = 0; break;
    }
    r.precoMinimo = maisPercentual(custoExato(r.base), r.markup).arredonda(2, Desempate::Par);
    r.dispara = precoVenda < r.precoMinimo;
    return r;
}

// Base and prices are shown with two decimals, although the minimum was worked out from the whole
// base. This text ends in a question; the one for saving only informs.
QString TextoMarkupSaida(const RegraMarkup& r)
{
    return QStringLiteral("Divergências no preço de venda/custo!\r\rPr.Custo Base p/Cálculo: ") +
           FormataFloat(QStringLiteral("#0.00"), r.base) + QStringLiteral("\r") + QStringLiteral("Markup sugerido........: ") +
           FormataFloat(QStringLiteral("#0.00%"), r.markup) + QStringLiteral("\r\r") +
           QStringLiteral("1) PREÇO MÍNIMO DE VENDA..: ") + FormataFloat(QStringLiteral("#0.00"), r.precoMinimo) +
           QStringLiteral("\r\r") + QStringLiteral("2) PREÇO DE VENDA ATUAL...: ") +
           FormataFloat(QStringLiteral("#0.00"), r.precoVenda) + QStringLiteral("\r\r") +
           QStringLiteral("Manter \"PREÇO DE VENDA ATUAL\"?");
}

QString TextoMarkupGravacao(const RegraMarkup& r)
{
    return QStringLiteral("Divergências no preço de venda/custo!\r\rPr.Custo Base p/Cálculo: ") +
           FormataFloat(QStringLiteral("#0.00"), r.base) + QStringLiteral("\r") + QStringLiteral("Markup sugerido........: ") +
           FormataFloat(QStringLiteral("#0.00%"), r.markup) + QStringLiteral("\r") +
           QStringLiteral("Preço Mínimo de Venda..: ") + FormataFloat(QStringLiteral("#0.00"), r.precoMinimo) +
           QStringLiteral("\r\r") + QStringLiteral("Preço de Venda Atual...: ") +
           FormataFloat(QStringLiteral("#0.00"), r.precoVenda);
}

double MarkupSobre(double base, Currency preco)
{
    if (!(base > 0) || !(preco > Currency())) return 0;
    return (preco.toDouble() - base) / base * 100;
}

// Cost 1.2345 with markup 10 is 1.35795, rounded to 1.358.
Currency PrecoPorMarkup(double custo, double markup)
{
    return maisPercentual(custoExato(custo), markup).arredonda(3, Desempate::Par);
}

Currency PrecoComDesconto(Currency base, double desconto)
{
    return maisPercentual(base, -desconto).arredonda(3, Desempate::Par);
}

// Starts from the current values, so whatever no rule below reaches is returned unchanged. A total
// cost of 10 over 3 units gives 3.33333333.
Composicao AplicaComposicao(Composicao atual, double custoTotal, const MoedaExata& vendaExata, int unidadesFabricadas,
                            bool fabricado, bool precoDigitado)
{
    // The percentage is a rate: taken over the total at Currency's four places.
    const Currency vendaTotal = vendaExata.arredonda(4, Desempate::Par);
    Composicao r = atual;
    const int u = unidadesFabricadas > 0 ? unidadesFabricadas : 1;
    if (custoTotal > 0) r.precoCusto = double(ArredondaRazao(emEscala8(custoTotal), u, Desempate::Par)) / double(Escala8);
    // A manufactured product takes only the cost from its components; sale price and discount stay
    // as they were.
    if (fabricado) return r;
    if (precoDigitado) {
        if (r.precoVenda > Currency() && vendaTotal > Currency())
            r.desconto = PercentualDe(vendaTotal - r.precoVenda, vendaTotal, 2, Desempate::Par);
    } else if (r.desconto > 0 && vendaTotal > Currency()) {
        // Taken from the exact total, not from the four-place one, so the price is rounded once:
        // 200 less 10 % is 180.00.
        r.precoVenda = maisPercentual(vendaExata, -r.desconto).arredonda(2, Desempate::Par);
    } else {
        r.precoVenda = vendaExata.arredonda(2, Desempate::Par);
    }
    return r;
}

// Dividing on the way down undoes an earlier rise: 10.00 at +10 is 11.00, and 11.00 at -10 is
// 10.00 again. A percentage of 0 divides by 100/100 and only rounds.
Currency ReajustaPreco(Currency preco, double percentual)
{
    const double fator = 100 + std::fabs(percentual);   // (100 + |p|) / 100
    const MoedaExata v(preco);
    return (percentual > 0 ? v.vezes(fator).fracao(1, 100) : v.fracao(100, 1).divide(fator)).arredonda(2, Desempate::Par);
}

double ReajustaCusto(double custo, double percentual, int casas)
{
    // Worked on the stored decimals: c and the factor (100 + |p|) both in hundred-millionths.
    casas = std::clamp(casas, 0, 8);
    // 128 bits are needed: cost 100, factor 110 and 8 places multiply to 1.1E28, far beyond 64
    // bits.
    const __int128 c = emEscala8(custo);
    const __int128 fator = emEscala8(100 + std::fabs(percentual));
    const __int128 escala = potencia10(casas);
    // The divisor removes both scales and the percent. Cost 10 at +10 with 2 places is 1.1E21 /
    // 1E18 = 1100, so 11.00; at -10 the two scales cancel each other and 909 gives 9.09.
    const int64_t r = percentual > 0 ? ArredondaRazao(c * fator * escala, __int128(Escala8) * Escala8 * 100, Desempate::Par)
                                     : ArredondaRazao(c * 100 * escala, fator, Desempate::Par);
    return double(r) / double(escala);
}

Currency PrecoComTaxa(Currency preco, double taxa, Desempate d) { return maisPercentual(preco, taxa).arredonda(2, d); }

Currency ValorDoSaldo(const MoedaExata& preco, double saldo) { return preco.vezes(saldo).arredonda(2, Desempate::LongeDoZero); }

PrecoCondicao PrecoNaCondicao(Currency precoVenda, Currency menorPrecoCondicao, double taxa, int parcelas)
{
    PrecoCondicao r;
    if (menorPrecoCondicao > Currency()) {
        r.preco = menorPrecoCondicao;
        r.promocao = true;
    } else {
        // A rate of 0 passes the price on untouched, without rounding it to cents.
        r.preco = taxa == 0 ? precoVenda : PrecoComTaxa(precoVenda, taxa, Desempate::Par);
    }
    // The instalment as the picture shows it: cents, half away from zero.
    if (parcelas > 0)
        r.parcelamento = FormataFloat(QStringLiteral("#0"), parcelas) + QStringLiteral("  x  ") +
                         FormataFloat(QStringLiteral("R$ #0.00"),
                                      Proporcional(r.preco, Currency(1), Currency(parcelas), 2, Desempate::LongeDoZero));
    return r;
}
