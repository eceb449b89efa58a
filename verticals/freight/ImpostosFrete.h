#pragma once
// Taxes withheld from a freight owner (INSS, IRRF, ISS, SEST/SENAT, administration fee): which tax
// kinds apply to an owner, the bracket of a base, and the rebuilding of a freight's tax rows from
// the kinds, the bracket table and the owner's month-to-date sums. No database here: the freight
// data module reads the tables and sums and writes the rows.

#include <QList>
#include <QString>

#include <optional>

namespace Frete {

// A tax kind (TRA_TIPOIMPOSTO).
struct TipoImposto {
    int codigo = 0;
    QString nome;
    double reducaoBase = 0;     // share of the amount that forms the base, in percent; 0 the whole
    QString categoria;          // "F", "J" or "A"
    int codPlanoConta = 0;
};

// One bracket of a kind (TRA_IMPOSTO): bases from `inicial` to `final` inclusive.
struct FaixaImposto {
    int codImposto = 0;
    double inicial = 0, final_ = 0;
    double aliquota = 0;        // percent
    double deducao = 0;
    double deducaoPorDependente = 0;
};

// The settings the computation reads (TR_ parameters).
struct ConfiguracaoImpostos {
    int tipoBase = 0;            // TR_BC: 2 takes the fee amount out of the bases
    bool pedagioDescargaNaBase = false;   // TR_PED_DESC_BC
    bool pedagioDescargaNaTaxa = false;   // TR_PED_DESC_TXADM
    int codInss = 0, codIrrf = 0;         // TR_COD_INSS, TR_COD_IRRF
    int codTaxa1 = 0, codTaxa2 = 0;       // TR_TXADM1, TR_TXADM2
    static constexpr int CodIss = 3;      // the ISS kind
};

// The values of the freight the taxes are worked out on.
struct ValoresImposto {
    double valorTotal = 0, pedagio = 0, descarga = 0;
    double valorTaxa = 0;                 // VALORTXADM
    std::optional<double> taxa;           // TXADM (empty: not given)
    bool temTaxa = true;                  // TEMADM
    bool temIss = true;                   // TEMISS
};

// What the owner's earlier freights of the month (same tractor, lower key) already carried.
struct Acumulados {
    double frete = 0;   // freight values of the freights not deleted
    double inss = 0;    // INSS withheld on the freights not deleted
    double irrf = 0;    // IRRF withheld
};

// One tax row of a freight; `valor` empty when the computation came out below zero.
struct LinhaImposto {
    int codImposto = 0;
    double base = 0;
    double aliquota = 0;
    std::optional<double> valor;
};

// Whether a kind of category "F", "J" or "A" applies to an owner of person kind "F" or "J".
bool ImpostoAplicavel(const QString& categoria, const QString& pessoa);

// The rate and deduction of the bracket of `base` among `faixas` (in ascending kind and start
// order): the last matching bracket of the kind wins; none gives rate 0 and deduction 0.
struct Faixa {
    bool achada = false;
    double aliquota = 0;
    double deducao = 0;
};
Faixa FaixaDaBase(const QList<FaixaImposto>& faixas, int codImposto, double base, int dependentes);

// The freight's tax rows: one per kind that applies to the owner, in the kinds' order.
QList<LinhaImposto> CalculaImpostos(const QList<TipoImposto>& tipos, const QList<FaixaImposto>& faixas,
                                    const ValoresImposto& v, const QString& pessoa, int dependentes,
                                    const Acumulados& acumulados, const ConfiguracaoImpostos& cfg);

// The amount the administration fee and insurance rates apply to.
double BaseTaxa(const ValoresImposto& v, bool pedagioDescargaNaTaxa);
// Leaving a rate field: the amount it gives (nullopt: leave the amount as it is).
std::optional<double> ValorDaTaxa(double taxa, double base);
// Leaving an amount field: the new rate (nullopt: keep the stored rate). A rate that comes out
// lower than the stored one leaves the stored one.
std::optional<double> TaxaDoValor(double valor, double base, double taxaAtual);

} // namespace Frete
