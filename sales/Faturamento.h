#pragma once
// What invoicing ("Faturar") and re-opening ("Ativar") write about a sale note, without the
// window: the re-spread of the instalments over a changed note value, the closing stamps, the
// consignment limit type, the invoice-issue queue, the kit entry movement, the figures the
// instalment creation is given, and the undoing of a closing. The note window runs them inside
// the transaction of its command.

#include "finance/ContaNova.h"
#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// --- instalments of a note ---------------------------------------------------------------------

struct ParcelaFaturada {
    int idConta = 0;
    Currency valor;
    bool paga = false;
    int codCondicao = 0;
    QDate emissao, vencimento;
};
// The note's instalments that are not deleted, by due date.
QList<ParcelaFaturada> ParcelasNota(int idMovimento);

// The re-spread of the note value N over its instalments: each open instalment scaled by the
// same ratio (rounded to cents, ties to the even cent), the last one taking the cent remainder. Paid instalments keep
// their value (the open ones take what the paid ones leave of N); open instalments summing to 0
// share it equally.
enum class AjusteParcelas { SemMudanca, Ajustadas, TodasPagas };
AjusteParcelas AjustaParcelasNota(int idMovimento, Currency valorNota);

// Emission date of a note's instalments: the consignment balance date (VE_DATA_NV 3), the note's
// emission (VE_DATA_NV 1 for a sale note, VE_DATA_OS 1 for a service note), else the billing date.
QDate EmissaoParcelasNota(int idMovimento, bool servico, const QDate& dataFaturamento);
// The surcharge as a percentage of the goods (plus services and outside services on a service note).
double PercentualAcrescimoNota(int idMovimento, bool servico);

// Writes the instalments asked for the note (GravaPlanoParcelas) and makes the note follow its
// first instalment: its payment condition, and as entry value an instalment due on its emission.
// Joins the caller's transaction.
void GravaParcelasNota(int idMovimento, PlanoParcelas& plano);

// --- closing ---------------------------------------------------------------------------------

// Holds the note, still open, for the rest of the caller's transaction: another workstation
// invoicing it at the same moment waits there for this one. False when it is closed (or gone).
// Throws NotaAlteradaEmOutraEstacao when another workstation changed it after the caller's
// transaction began (closed it, most often: NotaEncerrada, read after the rollback, tells).
bool ReservaNotaAberta(int idMovimento);
class NotaAlteradaEmOutraEstacao : public std::runtime_error {
public:
    NotaAlteradaEmOutraEstacao();
};
// The note's closing date as stored now.
bool NotaEncerrada(int idMovimento);

// The closing stamps (date, server time, employee), the empty discount and surcharge figures set
// to 0, the discount percentage re-derived from the discount (4 decimals); on a service note the
// service discount figures set to 0 where empty.
void FechaNota(int idMovimento, const QDate& dataFaturamento, int idUsuarioFechou, bool servico);
// The customer's limit becomes automatic ("A"), for consignment businesses.
void LimiteAutomaticoCliente(int idCliFor);
// The invoice-issue queue (ENS_FATURAMENTO).
bool NotaNaFilaFaturamento(int idMovimento);
void EnfileiraFaturamento(int idMovimento);

// What "Faturar" asked of the user, ready to be written.
struct PedidoFaturamento {
    int idMovimento = 0;
    QDate data;                              // the billing date
    int idFuncionario = 0;                   // who invoices
    bool servico = false;                    // a service note
    int idCliFor = 0;                        // a consignment business makes this customer's limit automatic
    Currency valorNota;
    bool ajustaParcelas = false;             // the note's instalments are re-spread over its value
    std::optional<PlanoParcelas> parcelas;   // the instalments asked (none when the note has or makes none)
    bool emitirNF = false;                   // queued for invoice issue
};
struct ResultadoFaturamento {
    bool faturada = false;
    // Not invoiced: why (nothing written). Invoiced: a notice for the user (the balances left for
    // the next re-computation), or empty.
    RecusaVenda recusa;
};
// Writes the invoicing in one short transaction: the note held (another workstation invoicing it
// waits for this one), the instalments re-spread or written, the closing stamps, the consignment
// customer's limit, the invoice-issue queue and (VE_CLASSIF_PLACA > 0) the kit entry movement. A
// note closed meanwhile, or paid instalments that cannot be re-spread, refuse with nothing written;
// a refusal of the database throws with nothing kept.
ResultadoFaturamento GravaFaturamento(const PedidoFaturamento& pedido);

// --- kit entry movement ----------------------------------------------------------------------

// The number of a note's kit entry movement: "KIT" + the note's number, or, for the ten-character
// room of a number, "KITV" + the digits of an "NV" number.
QString NumeroEntradaKit(const QString& numeroNota);
// The note's kit entry movement (0 when none).
int EntradaKitNota(int idMovimento);
// Writes the kit entry movement of a closed note: the header found by its number is reused, its
// lines are replaced by the sold kits' components (component quantity × kit quantity) each kit
// followed by the kit itself with minus its quantity, all at value 0; balances recomputed.
// Returns the movement's id.
int GeraEntradaKit(int idMovimento);
// Removes the lines of the note's kit entry movement (the header stays) and recomputes the
// balances of their products.
void EsvaziaEntradaKit(int idMovimento);

// --- re-opening --------------------------------------------------------------------------------

struct NegociacaoParcela {
    QString duplicata;
    QDate vencimento;
    Currency valor;
};
// The agreement or duplicate accounts made from the note's instalments.
QList<NegociacaoParcela> NegociacoesNota(int idMovimento);
// The text listing them: "Nº:" + duplicate + " - Valor:" + value + " - Vencto:" + due date + "\r".
QString TextoNegociacoes(const QList<NegociacaoParcela>& negociacoes);
// Undoes the closing in one transaction: measurements removed, entry value 0, closing stamps
// cleared, every instalment flagged deleted with its deletion audit, the "ATIVOU NOTA" audit for an
// identified employee, and (VE_CLASSIF_PLACA > 0) the kit entry movement emptied.
void ReabreNota(int idMovimento, int funcionario);
