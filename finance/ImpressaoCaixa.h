#pragma once
// Printouts of the cash book: the simulation of a cheque discount and the balances per account
// and payment form.

#include "finance/LivroCaixa.h"
#include "platform/report/Pagina.h"

namespace ImpressaoCaixa {

// "Relação de Cheques" of a simulated discount: each cheque with its days, interest and net value,
// and the totals. `legenda` names the discount date and account.
Relatorio::Documento DescontoCheques(const QList<ChequeDescontoSimulado>& cheques, const QString& legenda);

// "Resumo dos Caixas": per account its payment-form groups with the compensated, not compensated
// and total balance, the account's total ("Saldo Caixa:") and the total of all ("Saldo Geral:").
Relatorio::Documento ResumoCaixas(const QList<SaldoForma>& saldos, const QDate& data);

} // namespace ImpressaoCaixa
