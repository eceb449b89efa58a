/*
 * Computes the figures of an invoice as free functions that share no state, so each result depends
 * on the arguments alone. The row taxes build on each other: BaseSt takes an IPI value, and
 * ValorSt takes a substitution base and the own ICMS. TaxaDespesas and TaxaSt return fractions
 * (0.05 for 5 %), the form in which CalculaCusto multiplies them, while the tax rates and the
 * markup are percentages divided by 100 here. Rounding goes through ArredondaPar, and values
 * returned without it keep their full double precision.
 */
#include "fiscal/invoices/RegrasNotaFiscal.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"

#include <cmath>

namespace NotaFiscalRegras {

double ArredondaPar(double valor, int casas) { return ArredondaDecimal(valor, casas, Desempate::Par); }

double ConferenciaTotal(const ValoresNota& v, bool categoriaDescontoNosItens)
{
    double total = v.mercadorias + v.st + v.frete + v.seguro + v.ipi;
    if (!categoriaDescontoNosItens) total += v.outrasDesp - v.desconto;
    total = ArredondaPar(total, 2);
    return ArredondaPar(total + v.servicos, 2);
}

SomaLinhas SomaItens(const QList<LinhaSoma>& linhas, double aliqInternaParte)
{
    SomaLinhas s;
    for (const LinhaSoma& l : linhas) {
        if (l.valorTotal) s.mercadorias += *l.valorTotal;
        s.ipi += l.valorIpi;
        // Goods and IPI count for every row, but ICMS, discount and ST only for rows that have
        // both a rate and a total. A rate of 0 still counts as having one.
        if (l.icm && l.valorTotal) {
            const double base = l.baseIcms > 0 ? l.baseIcms : *l.valorTotal;
            s.valorIcms += ArredondaPar(*l.icm * base / 100.0, 4);
            s.desconto += l.desconto;
            // A row at rate 0 stays out of the ICMS base, although its discount and ST are still
            // summed.
            if (*l.icm > 0) s.baseIcms += base;
            s.baseSt += l.baseSt;
            // For marked rows the ST is the base times the difference between two rates: a base of
            // 140 with an internal rate of 18 and a row rate of 12 gives 25.20 − 16.80 = 8.40.
            // Other rows bring their amount ready in valorSt.
            if (l.stNfe)
                s.valorSt += ArredondaPar(l.baseSt * aliqInternaParte / 100.0 - l.baseSt * l.aliquotaSt / 100.0, 2);
            else
                s.valorSt += l.valorSt;
        }
    }
    s.mercadorias = ArredondaPar(s.mercadorias, 2);
    return s;
}

QString TextoIcmsItens(const SomaLinhas& s)
{
    return QStringLiteral("Base icms nos ítens: ") + FormataFloat(QStringLiteral("#,##0.00"), s.baseIcms) +
           QStringLiteral("  Vlr Icms: ") + FormataFloat(QStringLiteral("#,##0.00"), s.valorIcms);
}

QString CsosnDoCst(const QString& cst, bool clienteGeraCredito)
{
    const QString c = cst.trimmed();
    if (c == QStringLiteral("000") || c == QStringLiteral("020")) return clienteGeraCredito ? QStringLiteral("101") : QStringLiteral("102");
    if (c == QStringLiteral("030")) return QStringLiteral("203");
    if (c == QStringLiteral("040")) return QStringLiteral("103");
    if (c == QStringLiteral("041")) return QStringLiteral("400");
    if (c == QStringLiteral("060") || c == QStringLiteral("070")) return QStringLiteral("500");
    if (c == QStringLiteral("090")) return QStringLiteral("900");
    // Codes outside the table come back trimmed. None of the table's results is also one of its
    // inputs, so converting a code twice gives the same answer as once.
    return c;
}

FaixaCfop FaixaCFOP(const QString& ufParte, const QString& ufCasa, bool entrada)
{
    const QString uf = ufParte.trimmed().toUpper();
    if (uf == QStringLiteral("EX")) return {7000, 10000};
    if (uf == ufCasa.trimmed().toUpper()) return entrada ? FaixaCfop{1000, 2000} : FaixaCfop{5000, 6000};
    return entrada ? FaixaCfop{2000, 3000} : FaixaCfop{6000, 7000};
}

bool CfopValido(const QString& cfop, const QString& tipoCliFor)
{
    const QString c = cfop.trimmed();
    if (c.isEmpty()) return false;
    const QChar p = c.at(0);
    // Only the first character is examined. Any type other than exactly "F" is held to the
    // customer digits.
    if (tipoCliFor == QStringLiteral("F")) return p == QLatin1Char('1') || p == QLatin1Char('2') || p == QLatin1Char('3');
    return p == QLatin1Char('5') || p == QLatin1Char('6') || p == QLatin1Char('7');
}

QString NormalizaSerie(const QString& serie)
{
    const QString s = serie.trimmed();
    if (s.isEmpty()) return s;
    for (QChar c : s)
        if (!c.isDigit()) return serie;
    bool ok = false;
    const int n = s.toInt(&ok);
    // More than three digits stay as given, so "0001" is not shortened to "001". The unchanged
    // cases return the original text, outer spaces included.
    if (!ok || s.size() > 3) return serie;
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

double ValorIpi(double quantidade, double valorUnitario, double percentual)
{
    return quantidade * valorUnitario * percentual / 100.0;
}

double PercentualIpi(double quantidade, double valorUnitario, double valorIpi)
{
    const double base = quantidade * valorUnitario;
    // Guards the division below when quantity or unit value is 0. Otherwise this inverts ValorIpi:
    // 5 of IPI on 2 × 50 gives 5 %.
    if (valorIpi <= 0 || base == 0) return 0;
    return valorIpi / base * 100.0;
}

double BaseSt(bool simplesNacional, double valorIpi, double quantidade, double valorUnitario, double mvaSt)
{
    if (!simplesNacional) return 0;
    // With IPI 10, 2 units at 50 and an MVA of 40, the base is 110 × 1.4 = 154.00.
    return ArredondaPar((valorIpi + quantidade * valorUnitario) * (1 + mvaSt / 100.0), 2);
}

double IcmsProprio(double baseIcms, double aliquota, const QString& cst)
{
    if (baseIcms > 0 && aliquota > 0) return ArredondaPar(baseIcms * aliquota / 100.0, 2);
    if (baseIcms > 0 && aliquota == 0 && cst.trimmed() == QStringLiteral("202")) return ArredondaPar(baseIcms * 18 / 100.0, 2);
    return 0;
}

double ValorSt(double baseSt, double aliquotaSt, double icmsProprio)
{
    if (baseSt <= 0 || aliquotaSt <= 0) return 0;
    const double v = ArredondaPar(aliquotaSt / 100.0 * baseSt - icmsProprio, 2);
    // The own ICMS can exceed the tax on the substitution base, and the amount then stops at 0.
    // With base 154, rate 18 and own ICMS 18 it is 27.72 − 18 = 9.72.
    return v < 0 ? 0 : v;
}

SomaIss SomaServicos(const QList<LinhaServico>& linhas)
{
    SomaIss s;
    for (const LinhaServico& l : linhas) {
        // The base takes in rows without an ISS rate too, so it can be larger than the amount the
        // tax was computed on.
        s.base += l.valor * l.quantidade;
        if (l.aliquotaIss > 0) s.iss += l.valor * l.quantidade * l.aliquotaIss / 100.0;
    }
    return s;
}

CustoLinha CalculaCusto(const EntradaCusto& e)
{
    CustoLinha c;
    const double unitario = e.valorUnitario;
    const double bruto = e.precoBruto > 0 ? e.precoBruto : unitario;
    c.temBruto = bruto != unitario;
    const bool temQuantidade = e.quantidade != 0;
    // Discount and IPI arrive as totals of the row and are divided by the quantity to match the
    // unit value.
    const double descontoUnitario = e.desconto > 0 && temQuantidade ? e.desconto / e.quantidade : 0;
    const double ipiUnitario = temQuantidade ? e.valorIpi / e.quantidade : 0;
    // Unit value 10, expense rate 0.05, and for 10 units an IPI of 20 and a discount of 10: 10 +
    // 0.50 + 2 − 1 = 11.50.
    c.custo = unitario + unitario * e.taxaDespesas + ipiUnitario - descontoUnitario;
    if (e.produtoSt) c.custo += unitario * e.taxaSt;
    c.custoBruto = c.temBruto ? c.custo + (bruto - unitario) : c.custo;
    c.medio = c.custo;
    c.medioBruto = c.custoBruto;
    // The balance already includes this row's quantity, so subtracting it gives the stock held
    // before. Without earlier stock or a current cost price, the averages stay equal to this row's
    // costs.
    const double anterior = e.saldo - e.quantidade;
    if (anterior > 0 && e.precoCustoAtual > 0 && e.saldo != 0) {
        const double valorAnterior = e.precoCustoAtual * anterior;
        // Weighted average: 10 units at 11.50 joining 20 units at 8.50 give (115 + 170) / 30 =
        // 9.50. The gross average below values the earlier stock at the same current cost.
        c.medio = (c.custo * e.quantidade + valorAnterior) / e.saldo;
        c.medioBruto = (valorAnterior + e.quantidade * c.custoBruto) / e.saldo;
    }
    return c;
}

double TaxaDespesas(double frete, double freteFora, double seguro, double outras, double descontoNota, double descontoItens,
                    double mercadorias)
{
    double despesas = frete + freteFora + seguro + outras;
    if (!(descontoItens > 0)) despesas -= descontoNota;
    // The result is negative when the note discount exceeds the expenses, and it then lowers the
    // cost in CalculaCusto.
    if (despesas != 0 && mercadorias > 0) return despesas / mercadorias;
    return 0;
}

double TaxaSt(double stTotal, double baseSt)
{
    return stTotal > 0 && baseSt > 0 ? stTotal / baseSt : 0;
}

double PrecoComMarkup(double base, double markup) { return base + base * markup / 100.0; }

QList<double> AjustaParcelas(const QList<double>& valores, double totalNota)
{
    double soma = 0;
    for (double v : valores) soma += v;
    soma = ArredondaPar(soma, 2);
    const double total = ArredondaPar(totalNota, 2);
    // Both sums were rounded to cents first, so equal amounts compare equal despite floating-point
    // residue. The zero test protects the division below, and the empty test guarantees that
    // novos.last() exists.
    if (valores.isEmpty() || soma == total || soma == 0) return valores;
    const double fator = (total - soma) / soma;
    QList<double> novos;
    double novaSoma = 0;
    for (double v : valores) {
        novos << ArredondaPar(v + v * fator, 2);
        novaSoma += novos.last();
    }
    novaSoma = ArredondaPar(novaSoma, 2);
    // Three instalments of 33.33 brought to 100.00 each round back to 33.33 and sum to 99.99, so
    // the last becomes 33.34.
    if (novaSoma != total) novos.last() = ArredondaPar(novos.last() + total - novaSoma, 2);
    return novos;
}

} // namespace NotaFiscalRegras
