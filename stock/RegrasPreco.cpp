#include "stock/RegrasPreco.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"

#include <cmath>
#include <cstdlib>

namespace {

using Int = __int128;

constexpr qint64 Escala8 = 100000000;

Int potencia10(int n)
{
    Int r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

qint64 paraEscala8(double v) { return std::llround(v * double(Escala8)); }

// num/den rounded to `casas` decimals, ties to even, as a double.
double arredondaRacional(Int num, Int den, int casas)
{
    return double(ArredondaRazao(num * potencia10(casas), den, Desempate::Par)) / double(qint64(potencia10(casas)));
}

} // namespace

double ArredondaPar(double valor, int casas) { return ArredondaDecimal(valor, casas, Desempate::Par); }

RegraMarkup AvaliaMarkup(double markupProduto, double markupSubgrupo, double markupGeral, int tipoBase,
                         double precoCusto, double precoMedio, double precoVenda)
{
    RegraMarkup r;
    r.precoVenda = precoVenda;
    r.markup = markupProduto > 0 ? markupProduto : (markupSubgrupo > 0 ? markupSubgrupo : markupGeral);
    if (!(r.markup > 0)) return r;
    switch (tipoBase) {
    case 1: r.base = precoCusto; break;
    case 2: r.base = precoMedio; break;
    case 3: r.base = precoMedio > precoCusto ? precoMedio : precoCusto; break;
    default: r.base = 0; break;
    }
    // b + m × b / 100 = b × (100 + m) / 100, exactly, then rounded.
    const Int b = paraEscala8(r.base);
    const Int m = paraEscala8(r.markup);
    r.precoMinimo = arredondaRacional(b * (Int(100) * Escala8 + m), Int(Escala8) * Escala8 * 100, 2);
    r.dispara = paraEscala8(precoVenda) < paraEscala8(r.precoMinimo);
    return r;
}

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

double MarkupSobre(double base, double preco)
{
    if (!(base > 0) || !(preco > 0)) return 0;
    return (preco - base) / base * 100;
}

double PrecoPorMarkup(double custo, double markup)
{
    const Int c = paraEscala8(custo);
    const Int m = paraEscala8(markup);
    return arredondaRacional(c * (Int(100) * Escala8 + m), Int(Escala8) * Escala8 * 100, 3);
}

double PrecoComDesconto(double base, double desconto)
{
    const Int b = paraEscala8(base);
    const Int d = paraEscala8(desconto);
    return arredondaRacional(b * (Int(100) * Escala8 - d), Int(Escala8) * Escala8 * 100, 3);
}

Composicao AplicaComposicao(Composicao atual, double custoTotal, double vendaTotal, int unidadesFabricadas,
                            bool fabricado, bool precoDigitado)
{
    Composicao r = atual;
    const int u = unidadesFabricadas > 0 ? unidadesFabricadas : 1;
    if (custoTotal > 0) r.precoCusto = arredondaRacional(paraEscala8(custoTotal), Int(Escala8) * u, 8);
    if (fabricado) return r;
    const Int vt = paraEscala8(vendaTotal);
    if (precoDigitado) {
        if (r.precoVenda > 0 && vendaTotal > 0)
            r.desconto = arredondaRacional((vt - paraEscala8(r.precoVenda)) * 100, vt, 2);
    } else if (r.desconto > 0 && vendaTotal > 0) {
        r.precoVenda = arredondaRacional(vt * (Int(100) * Escala8 - paraEscala8(r.desconto)), Int(Escala8) * Escala8 * 100, 2);
    } else {
        r.precoVenda = ArredondaPar(vendaTotal, 2);
    }
    return r;
}

double ReajustaPreco(double preco, double percentual, int casas)
{
    const Int c = paraEscala8(preco);
    const Int fator = Int(100) * Escala8 + paraEscala8(std::fabs(percentual));   // (100 + |p|) at 1e8
    if (percentual > 0) return arredondaRacional(c * fator, Int(Escala8) * Escala8 * 100, casas);
    return arredondaRacional(c * 100, fator, casas);
}

PrecoCondicao PrecoNaCondicao(double precoVenda, double menorPrecoCondicao, double taxa, int parcelas)
{
    PrecoCondicao r;
    if (menorPrecoCondicao > 0) {
        r.preco = menorPrecoCondicao;
        r.promocao = true;
    } else {
        r.preco = taxa == 0 ? precoVenda : ArredondaPar(precoVenda + precoVenda * taxa / 100, 2);
    }
    if (parcelas > 0)
        r.parcelamento = FormataFloat(QStringLiteral("#0"), parcelas) + QStringLiteral("  x  ") +
                         FormataFloat(QStringLiteral("R$ #0.00"), r.preco / parcelas);
    return r;
}
