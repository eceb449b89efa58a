#pragma once
// Sums of the plan-account and cost-centre shares of the money entries, by the rules of
// VW_PCCC_COMPLETA (an instalment not deleted is worth its paid value once settled and its face
// value while open; a cash movement counts when it settles no instalment and is in the balances;
// each share is rounded to the cent as the view rounds it), read from the tables: the whole months
// of a period from the instalments' shares summed by month (CNT_RATEIO_MES, kept by the
// instalments' and shares' triggers), its other days and the cash movements from the rows, each
// period's date column filtered where its index serves; the shares are summed by account, cost
// centre and emission month in the database, so that a year of a million shares reaches the
// statements as a few thousand sums. The income statement and the result statement read them.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>

namespace SomasRateios {

// The entry's dates, as the view names them: DTEMISSAO, DTLANCAMENTO, DTPAGAMENTO, DTVENCIMENTO,
// DTCOMPENSACAO (a cash movement has its movement date in the first four).
enum class Data { Emissao, Lancamento, Pagamento, Vencimento, Compensacao };
enum class Situacao { Aberto, Baixados, Todos };   // DTPAGAMENTO empty, filled, either

struct Periodo {
    Data data = Data::Pagamento;
    QDate inicio, fim;
};

struct Filtro {
    QList<Periodo> periodos;        // every one must hold
    Situacao situacao = Situacao::Todos;
    int codCentroCusto = -1;        // -1: every cost centre
    bool porMes = false;            // split by the month (1 to 12) of the entry's emission
};

struct Soma {
    int codPlanoConta = 0, codCentroCusto = 0;
    int mes = 0;                    // 0 when not split by month, or without an emission date
    Currency real, valor;           // PVALORREAL (what the statements sum), PVALOR (the face value)
};

// Only shares of a plan account and a cost centre that exist (as the view's joins require).
QList<Soma> Somas(const Filtro& f);

} // namespace SomasRateios
