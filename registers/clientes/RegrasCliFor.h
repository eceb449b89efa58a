#pragma once
// The rules of the customer register that need no window: the duplicate-document query, the
// open-accounts test of the inactive category, the movement checks that guard a deletion, the
// logical deletion and the automatic credit limit.

#include "platform/core/Currency.h"

#include <QList>
#include <optional>
#include <QString>
#include <QStringList>

namespace RegrasCliFor {

// The id of another record of the same kind ("C" or "F"; "A" records are never reported) with this
// CPF or CNPJ; 0 when there is none. `idRegistro` is the record on screen (left out).
int IdDocumentoDuplicado(int idRegistro, const QString& digitos, const QString& tipoRegistro);

// Number of the customer's open accounts (CNT_CONTA not deleted and open); 0 while the accounts
// table does not exist.
int ContasAbertas(int idCliFor);

// The views whose rows hold a record's movement (accounts, notes, cheques ...). Each area that
// owns such a view registers it; a registered view that does not exist yet counts nothing.
void RegistraMovimento(const QString& visao);
QStringList VisoesMovimento();
// Rows of the record in every registered view.
int ContaMovimento(int idCliFor);

// The logical deletion of a record (STATUS "E"), registered as the "CFO" action of the audit.
void RegistraExclusaoLogica();

// The consignment figures of a customer: its last four closed consignment notes (kind
// VE_NOTA_CONSIGNADA, newest issue first), each by VALORNOTA, or VALORMERCADORIAS with
// VE_LIMITE_VBRUTO; their sum, average and the suggested limit (average × 3.3333, at least 500),
// which is also the automatic credit limit of the customer in sales.
struct FigurasConsignacao {
    int notas = 0;
    double soma = 0, media = 0, limiteSugerido = 0;
    // Shown only for four notes whose sum is above 0.
    bool completas() const { return notas == 4 && soma > 0; }
};
FigurasConsignacao UltimasConsignacoes(int idCliFor);

// The automatic credit limit from the customer's vehicles.
struct VeiculoLimite {
    int ano = 0;
    bool categoriaEncontrada = false;
    Currency faturamento;           // VALORFATURAMENTO of the category
    Currency faturamentoApos10;     // VALORFATURAMENTOAPOS10
    Currency financiado;            // VALORFINANCIADO of the vehicle
};
struct ParametrosLimite {
    Currency percManutencao10;      // CL_PERC_MAN10
    Currency percManutencaoMais10;  // CL_PERC_MAN10+
    Currency percDF;                // CL_PERC_DF
    Currency percLimiteSaldo;       // CL_PERC_LIM_SALDO
    Currency meses;                 // CL_LIM_MESES
    static ParametrosLimite Lidos();
};
// The limit (may be 0 or negative: then the stored limit stays as it was).
Currency LimiteAutomatico(const QList<VeiculoLimite>& veiculos, const ParametrosLimite& p, Currency aluguel, int anoAtual);
// The customer's vehicles with their categories, as the limit reads them.
QList<VeiculoLimite> VeiculosDoCliente(int idCliFor);

// The quota figures of a cooperative's member vehicle: the value bands of the cooperative
// (COP_GRUPOVEICULO, in name order) and how a vehicle counts in them (CP_RETORNO_NUMCOTAS: 1 the
// bands that hold the vehicle's value plus its added equipment, 2 the bands that hold each of the
// two apart, any other none), and the fixed part of the monthly fee (CP_PERC_VALFIXO, % of the
// vehicle's value).
struct FaixaCotas {
    Currency inicio, fim, cotas;
};
struct RegraCotas {
    QList<FaixaCotas> faixas;
    int modo = 1;
    Currency percFixo;
    // The bands and both settings as they are now (an empty CP_RETORNO_NUMCOTAS counts as 1, as
    // the cooperative's vehicle view reads it).
    static RegraCotas Lida();
    Currency cotas(Currency valor, Currency agregado) const;
    // Empty (no value) unless both the percentage and the vehicle's value are above 0.
    std::optional<Currency> valorFixo(Currency valor) const;
};

// A cooperative member's contract totals over his vehicles (or animals) still in the cooperative:
// their monthly fees (by the vehicle group, or CP_PERC_MENSALIDADE % of the values when that is
// above 0), the sum of the vehicles' values with their added equipment, and the fixed part of the
// fee (CP_PERC_VALFIXO % of that sum; empty unless both are above 0).
struct TotaisContrato {
    Currency mensalidade;
    Currency totalVeiculos;
    std::optional<Currency> valorFixo;
};
TotaisContrato TotaisDoContrato(int idCliFor);

} // namespace RegrasCliFor
