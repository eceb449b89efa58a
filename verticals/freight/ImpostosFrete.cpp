/*
 * Turns a freight's values, the tax kinds and the bracket table into withheld tax rows, by
 * arithmetic alone and with no state kept between calls. CalculaImpostos filters the kinds by
 * person, works out this freight's INSS first, then gives each remaining kind its base, bracket,
 * rate and amount. The rate helpers serve the entry fields, converting between a fee's rate and
 * its amount over a base.
 */
#include "verticals/freight/ImpostosFrete.h"

#include <cmath>

namespace Frete {

// Case and surrounding blanks are ignored. A person kind other than "F" or "J" matches nothing, so
// CalculaImpostos then returns no rows.
bool ImpostoAplicavel(const QString& categoria, const QString& pessoa)
{
    const QString c = categoria.trimmed().toUpper();
    const QString p = pessoa.trimmed().toUpper();
    if (p == QLatin1String("F")) return c == QLatin1String("A") || c == QLatin1String("F");
    if (p == QLatin1String("J")) return c == QLatin1String("A") || c == QLatin1String("J");
    return false;
}

Faixa FaixaDaBase(const QList<FaixaImposto>& faixas, int codImposto, double base, int dependentes)
{
    Faixa f;
    for (const FaixaImposto& x : faixas) {
        // Both ends count, so with brackets 0 to 1000 and 1000 to 2000 a base of 1000 matches
        // both; the loop runs on and the later one overwrites the first.
        if (x.codImposto != codImposto || base < x.inicial || base > x.final_) continue;
        f.achada = true;
        f.aliquota = x.aliquota;
        f.deducao = x.deducao;
        // The dependents raise the bracket's own deduction: 100 plus 2 dependents at 50 gives 200.
        if (dependentes > 0 && x.deducaoPorDependente > 0) f.deducao += dependentes * x.deducaoPorDependente;
    }
    return f;
}

double BaseTaxa(const ValoresImposto& v, bool pedagioDescargaNaTaxa)
{
    return v.valorTotal + (pedagioDescargaNaTaxa ? v.pedagio + v.descarga : 0.0);
}

std::optional<double> ValorDaTaxa(double taxa, double base)
{
    if (taxa > 0 && base > 0) return base * taxa / 100;
    return std::nullopt;
}

std::optional<double> TaxaDoValor(double valor, double base, double taxaAtual)
{
    if (valor <= 0 || base <= 0) return std::nullopt;
    // The comparison uses the rate rounded to two places, the result does not: 50 over 1500
    // compares as 3.33, so a stored 3.33 stays, while a stored 3 is replaced by 3.3333...
    const double r = std::round(valor / base * 100 * 100) / 100;
    if (r - taxaAtual > 0.01) return valor / base * 100;
    return std::nullopt;
}

namespace {

const TipoImposto* tipo(const QList<TipoImposto>& tipos, int codigo)
{
    for (const TipoImposto& t : tipos)
        if (t.codigo == codigo) return &t;
    return nullptr;
}

// The marker rate of a fee given as a fixed amount.
constexpr double TaxaFixa = 999999;

} // namespace

QList<LinhaImposto> CalculaImpostos(const QList<TipoImposto>& tipos, const QList<FaixaImposto>& faixas,
                                    const ValoresImposto& v, const QString& pessoa, int dependentes,
                                    const Acumulados& acumulados, const ConfiguracaoImpostos& cfg)
{
    QList<LinhaImposto> linhas;
    for (const TipoImposto& t : tipos)
        if (ImpostoAplicavel(t.categoria, pessoa)) linhas << LinhaImposto{t.codigo, 0, 0, std::nullopt};

    const double pedagioDescarga = v.pedagio + v.descarga;

    // This freight's INSS, taken out of the IRRF base below (never less the fee amount).
    double inssFrete = 0;
    // A pass of its own, because the kinds' order may put IRRF before INSS and the IRRF row needs
    // this amount.
    for (const LinhaImposto& l : linhas) {
        if (l.codImposto != cfg.codInss) continue;
        const TipoImposto* k = tipo(tipos, l.codImposto);
        double b = v.valorTotal + (cfg.pedagioDescargaNaBase ? pedagioDescarga : 0.0);
        if (k && k->reducaoBase > 0) b = k->reducaoBase * b / 100;
        const Faixa f = FaixaDaBase(faixas, l.codImposto, b, dependentes);
        inssFrete = f.aliquota > 0 ? b * f.aliquota / 100 - f.deducao : 0.0;
    }

    for (LinhaImposto& l : linhas) {
        const TipoImposto* k = tipo(tipos, l.codImposto);
        const bool irrf = l.codImposto == cfg.codIrrf;
        const bool taxa = l.codImposto == cfg.codTaxa1 || l.codImposto == cfg.codTaxa2;
        // The order of these steps matters: the reduction covers the month's earlier freights too,
        // but the INSS already withheld comes off whole. For IRRF with a total of 1000, 3000
        // accumulated, a 10% reduction and 50 of INSS, the base is 4000 * 10 / 100 - 50 = 350.
        double b = v.valorTotal;
        if (cfg.tipoBase == 2) b -= v.valorTaxa;
        if (cfg.pedagioDescargaNaBase) b += pedagioDescarga;
        if (irrf) b += acumulados.frete;
        if (k && k->reducaoBase > 0) b = k->reducaoBase * b / 100;
        if (irrf) b -= acumulados.inss;

        Faixa f = FaixaDaBase(faixas, l.codImposto, b, dependentes);
        if (f.achada) {
            // Later lines win: a fixed amount beats a given rate, and a freight without the fee
            // beats both. Without a matching bracket none of this runs and the rate stays 0.
            if (taxa) {
                if (v.taxa) f.aliquota = *v.taxa;
                if (v.valorTaxa > 0) f.aliquota = TaxaFixa;
                if (!v.temTaxa) f.aliquota = 0;
            }
            if (l.codImposto == ConfiguracaoImpostos::CodIss && !v.temIss) f.aliquota = 0;
        }

        double q = f.aliquota;
        // The bracket was chosen before this freight's INSS comes off; only the amount is worked
        // out on the lower base.
        double p = irrf ? b - inssFrete : b;
        double valor = 0;
        if (q <= 0) {
            valor = 0;
        } else if (q == TaxaFixa) {
            valor = v.valorTaxa;
            q = v.taxa.value_or(0);
            p = BaseTaxa(v, cfg.pedagioDescargaNaTaxa);
        } else {
            valor = p * q / 100 - f.deducao;
            // The IRRF was computed on the month's whole base, so what earlier freights withheld
            // is subtracted to leave this one's share.
            if (irrf) valor -= acumulados.irrf;
        }
        l.base = p;
        l.aliquota = q;
        // Exactly zero is stored as an amount; only a negative result leaves it empty.
        l.valor = valor >= 0 ? std::optional<double>(valor) : std::nullopt;
    }
    return linhas;
}

} // namespace Frete
