#pragma once
// Amounts added to the instalments of the slip lot before the slips go out: the members' shares
// of an apportioned claim or reserve-fund amount (each share raises the member's instalment in
// the lot, or a new one, with its split, an instruction line naming the claim and the share's
// breakdown over the member's vehicles), and other values under a chosen plan of accounts.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Cooperativa {

// An apportioned instalment not yet charged ("ATIVO"), as the choice lists it.
struct SinistroPendente {
    int idSinistro = 0;
    int numero = 0, parcela = 0;
    QString nome;          // the member who caused it
    QDate emissao, vencimento;
    Currency valorTotal, valorParcela;
    QString situacao, tipoRateio, tipoValor;
};
// Claims ("S") or reserve-fund amounts ("R") waiting, by the causing member's name.
QList<SinistroPendente> SinistrosPendentes(const QString& tipo);

// The breakdown of a member's share over his vehicles: each vehicle its part of the quotas (the
// whole share when it has all the member's quotas), at 2 decimals ties to even; with more than
// one vehicle, the cents rounding left below the share go one by one to the rows from the first.
QList<Currency> PartesDosVeiculos(Currency parte, Currency cotasMembro, const QList<Currency>& cotasVeiculos);

// "Adicionar": the shares of the claim row into the lot. `contasDoLote` are the lot's instalments
// in the list's order (a member's first one receives his share); a member with a positive share
// and no instalment in the lot gets a new receivable modelled on the list's first row. All in one
// transaction, and the row is then billed ("F"): a second addition of the same row, from this or
// another workstation, is refused and writes nothing. Returns how many members were charged.
// Throws RecusaCooperativa (nothing written) when the lot is empty, the cost centre and plan of
// the kind are not set, or the row is no longer waiting.
struct OpcoesAdicao {
    int idSinistro = 0;
    QList<int> contasDoLote;
    bool mencionarNumero = true;   // the claim's number into the second instruction line
};
int AdicionaSinistroAoLote(const OpcoesAdicao& o);
// The label the confirmation names: the apportionment type ("Sinistro", "F.Reserva" ...).
QString RotuloSinistro(int idSinistro);

// "Outros Valores": the value added to each instalment given, to its split on the cost centre
// CO_CC_PARAO and the chosen plan, and its instruction line CO_OUTVAL_INST (1 to 4) made the
// plan's name and the value. One transaction.
void AdicionaOutrosValores(const QList<int>& contas, Currency valor, int codPlanoConta);

// Rewrites the split's percentages of an instalment from its rows' values and the instalment's.
void RecalculaPercentuais(int idConta);

extern const QString MsgValoresAdicionados;   // "Valores Adicionados com sucesso!!!"

} // namespace Cooperativa
