#pragma once
// Closing a freight into accounts and re-opening it: the owner's payables (asked through the
// instalment window in its freight mode, "PF:" + the freight code), the shipper's receivable and
// the split of both over the plan of accounts, written with the freight's closing in one
// transaction; re-opening marks them deleted, also in one.

#include "finance/ContaNova.h"
#include "verticals/freight/DadosFrete.h"

class QWidget;

namespace Frete {

// The document texts written into both accounts.
struct TextosConta {
    QString duplicata;     // "CT:" + CTRC, else "NF:" + invoice number, else "NC:" + freight number
    QString docOriginal;   // "DT:" + shipper's DT, else "NC:" + freight number
    QString historico;     // the recipient's name
};
TextosConta TextosDoFrete(const Frete& f);
// "PF:" + the freight code with six digits.
QString OrigemFrete(int codFrete);
// The receivable's due date: the 1st of the next month for a freight of the 1st to the 15th,
// else the 15th of the next month.
QDate VencimentoRemetente(const QDate& data);

// The checks before closing, in order; throws RecusaFrete with the message.
void ValidaEncerramento(const Frete& f);

// The split of the owner's payable over its amount (the balance): the freight net of taxes and
// insurance on the freight plan given, the toll and the unloading on theirs; percentages of the
// balance, the rows adding up to it.
QList<LinhaRateio> RateioPagar(const Frete& f, int codCentroCusto, int codPlanoFrete, int codPlanoPedagio, int codPlanoDescarga);
// The split of the shipper's receivable (toll + freight + unloading).
QList<LinhaRateio> RateioReceber(const Frete& f, int codCentroCusto, int codPlanoFrete, int codPlanoPedagio, int codPlanoDescarga);

// Writes the closing in one transaction: the payables of `pagar` (as the instalment window
// planned them) with the freight's split, the shipper's receivable with its split, and the
// freight closed by the employee. Refused (nothing written) when the freight is no longer active.
void GravaEncerramento(int codFrete, int idFuncionario, PlanoParcelas& pagar);

// The whole closing as the freight window runs it once its questions are answered: checks, the
// instalment window for the owner's payables, then GravaEncerramento. False when the user cancelled
// the instalment window (nothing written).
bool EncerraFrete(QWidget* pai, int codFrete, int idFuncionario);

// What re-opening finds in the freight's accounts.
enum class SituacaoReabertura { Livre, ReceberPago, PagarPago };
SituacaoReabertura SituacaoContas(int codFrete);
// Whether the freight has a payable not deleted.
bool TemPagar(int codFrete);
// An instalment of the freight as its window lists it.
struct ParcelaFrete {
    int idConta = 0;
    QString duplicata;
    QDate vencimento, pagamento;
    Currency valor, valorPago;
};
// The freight's instalments of that kind ("P" the owner's payables, "R" the shipper's receivable),
// deleted ones left out, by due date.
QList<ParcelaFrete> ParcelasDoFrete(int codFrete, const QString& tipo);
extern const QString MensagemReceberPago;
extern const QString MensagemPagarPago;
// Re-opens a closed freight: active again and every account of it marked deleted (audited, "CNA"),
// in one transaction. Refused while an account is paid.
void ReabreFrete(int codFrete, int idFuncionario);
// A deleted freight back to active.
void RecuperaFrete(int codFrete);

} // namespace Frete
