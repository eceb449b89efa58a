#pragma once
// The cash and bank book's rules without its windows: the list of one account's movements and
// its balance, the hand-typed entries and transfers, the checks every operation on a movement
// passes, deletion, acceptance and compensation, deposits, discounts and payments with received
// cheques and their undoing, the discount of duplicates at a bank and the balances per payment
// form. Every operation that writes more than one row is one transaction; a refusal throws
// RecusaCaixa with nothing written.

#include "framework/PainelSql.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <stdexcept>

class RecusaCaixa : public std::runtime_error {
public:
    explicit RecusaCaixa(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// Operation kinds of a movement (TIPOOPERACAO).
namespace OperacaoCaixa {
constexpr int Entrada = 0, Saida = 1, Transferencia = 2, Saque = 3, Deposito = 4, DescontoCheques = 5, PagamentoTerceiros = 6,
              CobrancaBancaria = 7, Agrupamento8 = 8;
}

// A typed text for a LIKE pattern with ESCAPE '\\': its %, _ and backslash taken literally.
QString LiteralLike(const QString& texto);

// The document of a group or batch row: the next "CODDOCUMENTOCAIXA" as 12 digits and "-CX".
QString NovoDocumentoCaixa();

// --- the book's list ---------------------------------------------------------------------------

struct FiltroLivro {
    int codCaixa = 0;            // 0: every account
    QDate inicio, fim;
    bool porVencimento = false;  // dates by DTCOMPENSACAO2 ("Dt.Vencto") instead of DTMOVIMENTO
    bool entrada = true, saida = true;
    bool compensado = true, naoCompensado = true, estorno = false, transferido = true, pendente = true, rejeitado = true;
    bool abertosAnteriores = false;   // also not-compensated rows that count before the start
};
struct ComandoLivro {
    // What the rows are read from (the movements view, or the book's rows read from the tables
    // with the view's column names), and "WHERE ..." on it; "?" for each value, the source's first.
    QString fonte = QStringLiteral("VW_CAIXAMOVIMENTOCOMPLETO");
    QString condicao;
    QVariantList valores;
    // " FROM <source> WHERE ...", to follow a column list.
    QString de() const { return QStringLiteral(" FROM ") + fonte + QLatin1Char(' ') + condicao; }
};
// The book's rows for the filter, read from the tables: the columns the book and its printouts
// read (DTMOVIMENTO, DTCOMPENSACAO2, DTSALDO, NUMDOCUMENTO, FORMAPAGTO, NOMEFORMAPAGTO, ESPECIE,
// FLUXOCAIXA, HISTORICO, HISCAIXA, DOCUMENTO, VALOR, VALORREAL, VALORENTRADA, VALORSAIDA, STATUS,
// LETRASTATUS, TIPO, LETRATIPO, ID_CAIXAMOVIMENTO, CODCAIXA, ID_CHEQUE, ID_CONTA, ID_DEPOSITO,
// NOMECLIFOR, NOSSONUMERO, CONFERIDO, OBSCHEQUE, OBSTRANSF, USUARIO_BAIXA, ORIGEM, CXORIGEMDESTINO,
// TIPOOPERACAO) as the movements view gives them; the filter is in the source (no condition).
ComandoLivro MontaFiltroLivro(const FiltroLivro& f);
// Every row of every account dated in the period by movement date (the moved-away rows by the day
// of the move), whatever its state or group, with the same columns.
ComandoLivro LinhasDoPeriodo(const QDate& inicio, const QDate& fim);
// The search of movements of the given accounts by a text found in history, name or document, a
// range of the stored value, direction, state and a period (`inicio`..`fim` by movement or due date).
struct BuscaLancamentos : FiltroLivro {
    QString texto;
    Currency valor1, valor2;   // 0: no bound
};
ComandoLivro MontaBuscaLancamentos(const BuscaLancamentos& b, const QList<int>& contas);
// The order of the book for an account's default date.
QString OrdemLivro(bool porVencimento);

// The compensated balance of an account up to a date (by movement date or by due date).
Currency SaldoAte(int codCaixa, const QDate& data, bool porVencimento);
// The compensated balance before a range and at its end: the end is the balance before plus the
// range's own movements, so the account's history is summed once.
struct SaldosPeriodo {
    Currency anterior, atual;
};
SaldosPeriodo SaldosDoPeriodo(int codCaixa, const QDate& inicio, const QDate& fim, bool porVencimento);

// The movements view's dates worked out on the movements table itself (the view joins a dozen
// tables for every row, and its union hides the table's indexes from sums over many rows):
// `M` the movement, `CH` its cheque joined by ChequeDoMovimento (live cheques only, and only when
// the compensation date is empty, the one case the cheque decides).
QString ChequeDoMovimento();
QString DataCompensacaoMovimento();   // DTCOMPENSACAO2: compensation, else cheque due date, else movement date
// DTSALDO: the movement date for an account without bank, else DTCOMPENSACAO2; `C` the account,
// or, for one account known beforehand, whether it has a bank.
QString DataSaldoMovimento();
QString DataSaldoMovimento(bool contaComBanco);
// The day balances of the movements (CXA_SALDODIA, and CXA_SALDODIA_MOV for the changes not yet
// folded): " (SELECT <colunas> ... WHERE <condicao> UNION ALL ...) S" over both tables, whose
// condition's values are given twice (ValoresSaldosGuardados). BASE 'M' dates a movement by its
// movement date, 'V' by DTCOMPENSACAO2; only movements outside groups are there.
QString SaldosGuardados(const QString& colunas, const QString& condicao);
QVariantList ValoresSaldosGuardados(const QVariantList& valores);
QString BaseSaldo(bool porVencimento);
// Folds the waiting balance changes into one row per day and key when at least `minimo` wait (0:
// always); the balance readers call it first with the default (a busy day's postings). Does
// nothing inside an open transaction; another workstation folding at the same time is not an
// error. The balances read the same before and after.
constexpr int SaldosAConsolidar = 2000;
void ConsolidaSaldosCaixa(int minimo = SaldosAConsolidar);
// Compensated and not compensated movements of one account that count up to a date (DTSALDO), with
// how many of its movements outside groups count up to it, dead ones too.
struct SaldoVivo {
    int movimentos = 0;
    Currency saldo;
};
SaldoVivo SaldoVivoAte(int codCaixa, bool contaComBanco, const QDate& data);

// One movement as the book shows it (VW_CAIXAMOVIMENTOCOMPLETO).
struct LinhaLivro {
    int id = 0;
    int codCaixa = 0;
    QString nomeCaixa;
    QString status;        // view text: "COMPENSADO", "NAO COMPENSADO", "PENDENTE", "TRANSFERIDO" ...
    QString letra;         // C, N, P, R, T, E, X or F (transferred away)
    QString tipo;          // "ENTRADA" / "SAIDA"
    int operacao = -1;     // -1 when none
    int idCheque = 0, idConta = 0, idDeposito = 0, idOrigemDestino = 0;
    int codCaixaAnterior = 0, codCxOrigemDestino = 0, codFormaPagamento = 0;
    QString cxOrigemDestino, documento, especie, caixaResponsavel, origem, tipoCheque;
    QDate dtMovimento;
    Currency valor;        // signed
    bool morto() const { return status.startsWith(QLatin1Char('E')); }
};
// The movement where it lies; with `transferidoDe`, the row the book of that account shows for
// the movement after it was transferred away from it (state "TRANSFERIDO").
LinhaLivro LeLinhaLivro(int id, int transferidoDe = 0);
// The movements of `ids`; those also in `transferidoDe` as the transferred-away rows of the book
// of `codCaixaLivro`.
QList<LinhaLivro> LeLinhasLivro(const QList<int>& ids, const QList<int>& transferidoDe = {}, int codCaixaLivro = 0);

// --- checks ------------------------------------------------------------------------------------

// The refusal of operation `regra` ("ALTERAR", "EXCLUIR", "STATUS", "HISTORICO", "CHEQUE",
// "CCUSTO", "TRANSFERIR", "DEPOSITO", "DESCONTO", "PAGAR") on the current row with the selection,
// or "" when it may go on.
QString ValidaOperacao(const QString& regra, const LinhaLivro* atual, int selecionados);
// "" when the date lies inside the account's window around the server date.
QString ValidaDataConta(const QDate& data, int diasAnterior, int diasPosterior);
// "CHEQUE": not-compensated cheques only; "CARTAO": not-compensated cards only; any other kind:
// all rows in the same state. "" when the selection passes.
QString ValidaSelecao(const QString& tipo, const QList<LinhaLivro>& selecao);

// --- hand-typed entries ------------------------------------------------------------------------

namespace TipoLancamento {
constexpr int Entrada = 0, Saida = 1, Transferencia = 2, Saque = 3, Deposito = 4;
}

struct LancamentoManual {
    int idMovimento = 0;          // the origin row being changed; 0 for a new movement
    int idParceiro = 0;           // its counterpart when changed (0: none, or a rejected one: a new one is written)
    int idChequeAnterior = 0;     // the cheque the changed movement had
    int tipo = -1;                // TipoLancamento
    QString historico, documento;
    QDate data;
    Currency valor;
    int codFormaPagamento = 0;
    int codCaixa = 0;             // origin
    int codCaixaDestino = 0;      // 0: none
    QString numeroCheque;
    int codPlanoConta = 0, codCentroCusto = 0;
    bool semPlano = false;        // "Lançto sem Conta e C.Custo"
    int codFluxoCaixa = 0;
    // The book the entry is typed in.
    int codCaixaLivro = 0;
    QString nomeCaixaLivro;
    int tipoCaixaLivro = 0;
    int diasAnterior = 999, diasPosterior = 999;
    int idFuncionario = 0;
};
struct LancamentoGravado {
    int id = 0;          // the origin row
    int parceiro = 0;    // the counterpart, 0 when none
    int idCheque = 0;
    bool rateio = false; // a one-row split was written for it
};
// The checks of the entry window, in order; throws RecusaCaixa with the first that fails.
void ValidaLancamento(const LancamentoManual& l);
// Writes (or, for a change, rewrites) the origin row, the counterpart (each naming the other), the
// cheque and the one-row split in one transaction. A changed movement no longer paid by cheque
// loses its cheque; a changed value rescales a split of several rows.
LancamentoGravado GravaLancamento(const LancamentoManual& l);

// --- operations on movements -------------------------------------------------------------------

// Deletes a movement as the book does: a duplicate discount batch gives its instalments their
// former bank and document type back; a group releases its members; the partner of a pair is
// marked "X" (or "R" when this row is the receiving side) and a payment's exit row goes with its
// group. Refused when another workstation changed the movement meanwhile.
void ExcluiLancamento(int id, int idFuncionario);
// Accepts pending movements: money and cheques of a withdrawal become "C", the rest "N". Each
// must still be pending: another workstation's deletion or acceptance refuses the whole.
void AceitaLancamentos(const QList<int>& ids);
// Compensates (letter "C") the movements, or with `grupo` the one group row and all its members,
// stamping their cheques' DTCOMPENSADO (and, with a history, DTBAIXA and HISTORICO) and the
// instalments' DTCOMPENSADO_CONTA.
void CompensaLancamentos(const QList<int>& ids, const QDate& data, const QString& historico, bool grupo, bool contaBanco);
// Un-compensates ("N") or makes pending ("P"), clearing the compensation.
void MudaStatusLancamentos(const QList<int>& ids, const QString& letra, bool grupo, bool contaBanco);

// Moves received cheques or cards to another account ("P" there with CX_PENDENTE, else "N"),
// recording each move under the account left. Sent back on the day it arrived to the account it
// came from, a movement is rejected there ("R") and the record of its coming is removed.
// Refused as a whole when another workstation changed one of them meanwhile.
void TransfereLancamentos(const QList<int>& ids, int codCaixaLivro, int destino, const QDate& data);

// --- groups ------------------------------------------------------------------------------------

struct Agrupamento {
    QString regra;             // "DEPOSITO", "DESCONTOCHQ", "PAGAR", "AGRUPAR", "AGRUPAR_CARTAO_CRD", "AGRUPAR_CARTAO_DEB"
    int codCaixa = 0;          // the account of the group row
    QDate data;
    bool separar = false;      // deposit: two groups, up to CX_CHEQUE_INFERIOR and above
    QString descricao;         // payment: the typed description
    bool pagamento = true;     // payment: reason "Pagamento" (false: "Saque/Troca")
    int codPlanoConta = 0, codCentroCusto = 0;
    int idFuncionario = 0;
};
struct GruposGerados {
    QList<int> grupos;
    int saida = 0;             // the payment's exit row
};
// Gathers the selected movements into group rows (one per value band), links the members and
// stamps their cheques; a payment compensates them and writes its exit row with a one-row split.
// A member another workstation gathered meanwhile refuses the whole.
GruposGerados GeraAgrupamento(const Agrupamento& a, const QList<int>& selecionados);
// Releases the members of a group: not compensated, no group, their cheques' settlement cleared.
void DesfazAgrupamento(int grupo);
// Compensates the selected members of a deposit: all of them compensate the group; some of them
// move to a new compensated group and the old one keeps the rest. Returns the compensated group.
int CompensaDeposito(int grupo, const QList<int>& selecionados, const QDate& data);

// The refusal of a grouping ("AGRUPAR" collection credits of CX_FORMA_AGRUPAR,
// "AGRUPAR_CARTAO_CRD" / "AGRUPAR_CARTAO_DEB" card credits) for the selected rows, or "".
QString ValidaAgrupamento(const QString& regra, const QList<LinhaLivro>& selecao);

// The conference mark of a movement, set or cleared.
void MarcaConferido(int id);
// How many instalments a movement settled (its own, or those its cheque paid).
int ContaVinculos(const LinhaLivro& l);

// --- simulation of a cheque discount ----------------------------------------------------------

struct ChequeDescontoSimulado {
    QString numero, banco, agencia, nome, emitente;
    Currency valor;
    QDate vencimento;
    int dias = 0;            // to the due date, plus the weekend or holiday it falls on
    Currency taxa;           // monthly rate in percent
    Currency juros, liquido;
};
// The interest a bank would take on the selected cheques discounted on `data`: at the rate of the
// interest table of the discount account's bank for each cheque's days (0 when no band fits or the
// account is not a bank), or at `taxaDigitada` when no account is chosen. Nothing is written.
QList<ChequeDescontoSimulado> SimulaDesconto(const QList<int>& ids, const QDate& data, int codCaixa, Currency taxaDigitada);

// --- discount of duplicates at a bank ----------------------------------------------------------

// A movement of kind 8 with batch rows: a discount of duplicates (not a grouping of card credits).
bool EhDescontoDuplicatas(const LinhaLivro& l);

struct DuplicataDesconto {
    int idConta = 0;
    QString duplicata, cliente;
    QDate vencimento;
    Currency valor;
};
// The open receivable of that number; none or several give an empty record.
DuplicataDesconto ProcuraDuplicataDesconto(const QString& duplicata);
// Adds an instalment to a batch (creating the batch movement when `lote` is 0); returns the batch.
int AdicionaDuplicataDesconto(int lote, int idConta, int codCaixa, const QDate& data, int idFuncionario);
// Takes a batch row out, giving its instalment its former bank and document type.
void RemoveDuplicataDesconto(int codDupDesc, int idFuncionario);
// Confirms the batch: instalments marked discounted, value and split written; an empty batch "X".
Currency ConfirmaDescontoDuplicatas(int lote, int codCaixa, const QDate& data, bool existente);

// --- balances per payment form -----------------------------------------------------------------

struct SaldoForma {
    int codCaixa = 0;
    QString nomeCaixa, forma;
    Currency compensado, naoCompensado;
};
// Up to a date, for one account (0: every account), rows with a balance only.
QList<SaldoForma> SaldosPorForma(const QDate& data, int codCaixa);
