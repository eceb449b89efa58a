#pragma once
// Printouts of the cash book's panels: the simulation of a cheque discount.

#include "finance/LivroCaixa.h"
#include "platform/report/Pagina.h"

namespace ImpressaoCaixa {

// "Relação de Cheques" of a simulated discount: each cheque with its days, interest and net value,
// and the totals. `legenda` names the discount date and account.
Relatorio::Documento DescontoCheques(const QList<ChequeDescontoSimulado>& cheques, const QString& legenda);

} // namespace ImpressaoCaixa
