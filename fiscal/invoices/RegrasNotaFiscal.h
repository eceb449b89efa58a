#pragma once
// The arithmetic and the tables of invoice entry, with no window and no database: rounding to the
// even neighbour, the conference total and the header sums over the goods rows, the CST-to-CSOSN
// table of the Simples Nacional, the CFOP range by direction and state, the row taxes (ICMS base,
// IPI, substitution tax), the ISS sum of the service rows and the cost and price arithmetic of an
// incoming note. Money stays in double precision, as the note's values are; only what a rule says
// is rounded.

#include <QList>
#include <QString>

#include <optional>

namespace NotaFiscalRegras {

// value / 10^-casas rounded to the nearest whole number (a tie goes to the even one), times 10^-casas.
double ArredondaPar(double valor, int casas);

// The header values that make up the total of a note (empty values count as 0).
struct ValoresNota {
    double mercadorias = 0, st = 0, frete = 0, seguro = 0, outrasDesp = 0, desconto = 0, ipi = 0, servicos = 0;
};
// The conference total: goods + ST + freight + insurance + other expenses − discount + IPI (the
// category whose discount and other expenses are folded into the goods leaves both out), rounded
// to cents, then the services value added and rounded again. ST and freight paid outside the
// note never count.
double ConferenciaTotal(const ValoresNota& v, bool categoriaDescontoNosItens);

// One goods row as the header sums read it. `icm` is the rate of the row's aliquot (empty when
// the row has none); `valorTotal` empty when the row has no total.
struct LinhaSoma {
    std::optional<double> valorTotal, icm;
    double valorIpi = 0, desconto = 0, baseIcms = 0, baseSt = 0, aliquotaSt = 0, valorSt = 0;
    bool stNfe = false;
};
struct SomaLinhas {
    double mercadorias = 0, ipi = 0, valorIcms = 0, baseIcms = 0, desconto = 0, baseSt = 0, valorSt = 0;
};
// The sums of TotalizaItens over the rows (the party's internal rate prices the ST of rows marked
// for the NF-e). Goods are rounded to cents; the ICMS value term of each row to 4 decimals.
SomaLinhas SomaItens(const QList<LinhaSoma>& linhas, double aliqInternaParte);
// "Base icms nos ítens: 1.234,56  Vlr Icms: 222,22"
QString TextoIcmsItens(const SomaLinhas& s);

// The CSOSN the Simples Nacional writes for a product's CST on an outgoing note ("101" or "102"
// for "000"/"020" by whether the customer generates ICMS credit). Other codes stay.
QString CsosnDoCst(const QString& cst, bool clienteGeraCredito);

// The CFOP range of a party: [inicio, fim) of the 4-digit code.
struct FaixaCfop {
    int inicio = 0, fim = 0;
    bool contem(int cfop) const { return cfop >= inicio && cfop < fim; }
};
FaixaCfop FaixaCFOP(const QString& ufParte, const QString& ufCasa, bool entrada);
// First digit of the CFOP: "5", "6", "7" for a customer ("C"), "1", "2", "3" for a supplier ("F").
bool CfopValido(const QString& cfop, const QString& tipoCliFor);

// A series made of digits only is written with 3 digits ("1" → "001"); any other stays.
QString NormalizaSerie(const QString& serie);

// IPI of a row: value from the rate (leaving the rate box) and rate from the value (leaving the value box).
double ValorIpi(double quantidade, double valorUnitario, double percentual);
double PercentualIpi(double quantidade, double valorUnitario, double valorIpi);
// Substitution tax: base = (IPI + quantity × unit) × (1 + MVA / 100) rounded to cents (Simples
// Nacional; 0 under the other regimes); amount = rate / 100 × base − own ICMS, rounded to cents,
// never negative. Own ICMS = base ICMS × rate / 100 rounded; a row with CST "202" and no rate
// takes a fixed 18 %.
double BaseSt(bool simplesNacional, double valorIpi, double quantidade, double valorUnitario, double mvaSt);
double IcmsProprio(double baseIcms, double aliquota, const QString& cst);
double ValorSt(double baseSt, double aliquotaSt, double icmsProprio);

// The ISS sum of a note's service rows: base Σ value × quantity, ISS over the rows with a rate.
struct LinhaServico {
    double valor = 0, quantidade = 0, aliquotaIss = 0;
};
struct SomaIss {
    double base = 0, iss = 0;
};
SomaIss SomaServicos(const QList<LinhaServico>& linhas);

// Cost of one goods row of an incoming note (per unit), and its average with the stock before it.
struct CustoLinha {
    double custo = 0, custoBruto = 0, medio = 0, medioBruto = 0;
    bool temBruto = false;
};
struct EntradaCusto {
    double valorUnitario = 0, precoBruto = 0, quantidade = 0, desconto = 0, valorIpi = 0;
    double taxaDespesas = 0, taxaSt = 0;
    bool produtoSt = false;
    double saldo = 0;          // the product's balance, this note included
    double precoCustoAtual = 0;
};
// A row with no quantity is priced at its unit value (nothing is divided by zero).
CustoLinha CalculaCusto(const EntradaCusto& e);
// Expense rate: (freight + freight outside + insurance + other − note discount unless the rows
// carry discounts) / goods, 0 without goods or expenses. ST rate: ST total / ST base, 0 unless both > 0.
double TaxaDespesas(double frete, double freteFora, double seguro, double outras, double descontoNota, double descontoItens,
                    double mercadorias);
double TaxaSt(double stTotal, double baseSt);
// Instalments brought to a note's new total: each value grown by the same factor (total − sum) /
// sum and rounded to cents, the last one taking what rounding leaves. Unchanged when their sum,
// in cents, already is the total or is zero.
QList<double> AjustaParcelas(const QList<double>& valores, double totalNota);

// Sale price from a base price and a markup: base + base × markup / 100.
double PrecoComMarkup(double base, double markup);

} // namespace NotaFiscalRegras
