#pragma once
// What the accounts browser's tools write: the exam part of an occupational-medicine receivable
// brought in line with its exams (value and cost-centre split), and the customer's collection
// reminder with the date until which collection waits. Each writes in one transaction.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace FerramentasContas {

// One row of an instalment's split over cost centres and plans of accounts.
struct LinhaRateio {
    int codCentroCusto = 0;
    int codPlanoConta = 0;
    Currency valor;
    double percentual = 0;
    bool nova = false;
};

// The sum of quantity × value of the instalment's exam lines.
Currency TotalExames(int idConta);
QList<LinhaRateio> LeRateio(int idConta);

// How much the exams were worth beyond the exam row of the split before they were edited: for
// each row on the exam plan whose value differs from the exam total, that total minus the row's
// value (the last such row counts); 0 when they agree.
Currency DeslocamentoExames(const QList<LinhaRateio>& rateio, int planoExame, Currency totalAntes);

struct AjusteExames {
    QList<LinhaRateio> rateio;
    Currency valorConta;
    bool alterado = false;   // the instalment's value changed (and with it the split)
};

// The instalment's value and split after its exams were edited to `novoTotal`: the exam rows
// follow the new total (less the earlier offset), the instalment moves by what the exam part
// moved, a receivable without an exam row gets one on `ccPadrao`, and the percentages are
// worked out again from the new value. All exams removed: the exam part leaves the instalment
// and its exam rows drop to zero, so the split keeps adding up.
AjusteExames CalculaAjusteExames(QList<LinhaRateio> rateio, Currency valorConta, int planoExame, int ccPadrao, Currency deslocamento,
                                 Currency novoTotal);

// Reads the instalment and its split, works out the adjustment and writes it (value, changed and
// new split rows, percentages) in one transaction. Returns false when nothing changed.
bool AjustaContaPelosExames(int idConta, int planoExame, int ccPadrao, Currency deslocamento);

// The customer's reminder as the browser shows it: the text, and " - Aguardar até " + the date when
// collection waits.
QString TextoLembrete(int idCliFor);
// Stores the reminder text and the date until which collection is ignored (null clears it).
void GravaLembrete(int idCliFor, const QString& lembrete, const QDate& ignorarAte);

} // namespace FerramentasContas
