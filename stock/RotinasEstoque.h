#pragma once
// The stock routines every window calls: balance re-computation by the rule of the system, the
// two stock-adjustment movements, the grade-balance check before an exit, the consigned
// quantity, the customer-address record of a note.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

// For statements: a quantity times a cost, to be summed. A quantity of 5 decimals times a cost of
// 8 is a numeric of 13 decimals, which the engine's 64-bit numbers hold only below about 922,000.
// The cost is taken in two parts, its cents and what is left of it (less than a cent): the cents
// times the quantity need 7 decimals, the rest is small, and both are exact; each row's value is
// taken with 8 decimals (exact for a whole quantity), and sums hold up to 92 billion.
#define CUSTO_VEZES(quantidade, custo)                                                                   \
    "(CAST(" quantidade " * CAST(TRUNC(" custo ", 2) AS NUMERIC(18,2)) AS NUMERIC(18,8)) + CAST(" quantidade \
    " * (" custo " - TRUNC(" custo ", 2)) AS NUMERIC(18,8)))"

class DataSet;

// Product balance, then grade balances (SP_SALDO_ESTOQUE_GRADE with GE_TRABALHA_GRADE on,
// SP_SALDO_ESTOQUE_GRADEUNICA off) for one product; 0 recomputes every product.
void ReprocessaSaldoMercadoria(int idMercadoria);
// Grade balances of one product (0: all) by GE_TRABALHA_GRADE.
void ReprocessaSaldoGrade(int idMercadoria);
// The balances of the products a note or a file touched, and of no other product, however many
// they are (in packets of a few hundred, each in a short transaction of its own). Inside a
// transaction they are worked out right after the outermost commit (nothing after a rollback),
// so a long invoicing never holds a product's balance. A balance another workstation is writing
// is waited for and tried once more; then SaldoNaoAtualizado (the lines are stored: only the
// balances wait for the next re-computation). From the commit of the caller's transaction, that
// is what its commit() throws.
void ReprocessaSaldos(const QList<int>& produtos);
class SaldoNaoAtualizado : public std::runtime_error {
public:
    SaldoNaoAtualizado();
};
// The re-computation window of a note goes item by item up to this many items, and re-computes
// the whole stock above.
constexpr int LimiteReprocessaPorItem = 500;

// Every product's balances in one pass over the lines (product balances, then grade balances,
// each in a transaction of its own), telling `progresso` at the start (it may return false to
// stop before anything is written) and at the end how many products there are.
void ReprocessaTodoEstoque(const std::function<bool(int feitos, int total)>& progresso = {});
// The changes to the products' stored sums of their lines (what a balance at a past date starts
// from) written since the last fold, folded (ConsolidaPendentes).
void ConsolidaSomasDosItens();
// Likewise the changes to the products' outflow per month (what the purchase suggestion reads).
void ConsolidaSaidasDoMes();
// The daily re-computation of the whole stock: with UT_REPROCESSAR on, the first call of a server
// day recomputes every balance and keeps the day in UT_DT_REPROCESSAR (dd/mm/yyyy), so that the
// other calls of that day, from any workstation, do nothing. True when it ran to the end.
bool ReprocessamentoDiario(const std::function<bool(int feitos, int total)>& progresso = {});
// How often the main window checks whether the day's re-computation is due.
constexpr int IntervaloReprocessamentoDiarioMs = 30 * 60 * 1000;

// The note kind of the adjustment movements (ES_ACERTO_SALDO, or ES_ACERTO_GRADE when `grade`)
// and of productions (ES_TIPONOTA_FAB). A parameter that names no kind gets one made for it
// ("ACERTO SALDO" moves the product balance only, "ACERTO GRADE" the grade balances only,
// "FABRICACAO" both), so that these movements always count.
int TipoNotaAcerto(bool grade);
int TipoNotaFabricacao();

// Makes sure the adjustment movement (9999998 product balance, 9999999 grade balances) exists:
// TIPO "4", NUMERO "ACERTO", CLIENTECADASTRADO "S", dates the server date. When it had to be
// created, dmENS->cdsMovimentoSaida is left open on it; an existing one leaves it untouched.
// Two workstations creating it at once both find it afterwards.
constexpr int MovimentoAcertoSaldo = 9999998;
constexpr int MovimentoAcertoGrade = 9999999;
void CriaMovimentoAcerto(int idMovimento, int grade);
// The same on dmENS->cdsMovimentoSaida2, which is left open on the movement.
void CriaMovimentoAcerto2(int idMovimento, int grade);
// One line of an adjustment movement added to `item` (the movement's items, dmENS->cdsAcertoTarpel):
// the quantity, no value, kind "M", dated `data` at the server's time; `codGrade` for a grade's line.
void AdicionaLinhaAcerto(DataSet& item, int idMovimento, int idMercadoria, int ajustador, double quantidade, const QDate& data,
                         std::optional<int> codGrade = {});

// Balance of a product's grade (the single grade when the business works without grades) before
// an exit of `quantidade` replacing `anterior`. Warns when it would become negative (unless
// VE_INIBE_MSG_EST_NEG); origin "VE" refuses without the right "Venda de Mercadoria sem Estoque"
// and leaves dmEST->qrySaldoGradeTag at -1.
double VerificaSaldoGrade(int idMercadoria, int grade, const QString& origem, double quantidade, double anterior);
// The right that lets a sale line leave a balance below zero.
inline const QString DireitoVendaSemEstoque = QStringLiteral("Venda de Mercadoria sem Estoque");
// True when a sale line may not leave a balance below zero on its own: the message is on and the
// profile is refused the right (or must ask a password for it).
bool ExigeSaldoNaVenda();
// The same check made again as a line is written, inside the caller's transaction and under the
// product's lock (every workstation checking an exit takes it first, so two never sell the same
// last unit): counted from the lines, SaldoInsuficiente (with the refusal's text) when the exit is
// not covered. Another workstation that wrote the product after the caller's transaction began
// makes the lock fail as an update conflict (ConflitoDeGravacao): the caller tries again in a new
// transaction.
void ReservaSaldoGrade(int idMercadoria, int grade, double quantidade, double anterior);
class SaldoInsuficiente : public std::runtime_error {
public:
    SaldoInsuficiente(double disponivel, double quantidade);
};
// At or below the product's minimum stock, the lost-sale register may be offered
// (VE_VENDA_PERDIA_ITEM); the lost-sale window registers itself here.
inline std::function<void(int idMercadoria, double saldo)> OfereceVendaPerdida;
// After a manual adjustment of the product balance with EC_ATUALIZA_CHART on, the product goes to
// the outside front end; the front-end exchange registers itself here.
inline std::function<void(int idMercadoria)> AtualizaMercadoriaFrenteLoja;
// After an invoice is closed or re-activated with EC_ATUALIZA_CHART on, each of its products goes
// to the outside front end and is marked not yet transferred; installed by the front-end exchange.
inline std::function<void(int idMercadoria)> AtualizaMercadoriaNotaFrenteLoja;

// Quantity of the product out on consignment (open notes of the kind VE_NOTA_CONSIGNADA).
double PegaSaldoConsignado(int idMercadoria);

// A number read from a dataset row (money columns come as Currency).
double ValorNumerico(const QVariant& v);

// Opens dmENS->cdsEndClifor for the customer; 0 does nothing; -999 opens it empty.
void AbreEnderecoCliFor(int idCliFor);
