#pragma once
// Maintenance of instalments from the accounts browser, without its windows: renegotiation groups
// (agreements and renegotiated duplicates) and their undoing, the deletion of instalments, the
// change of one instalment with its audit and split, the checker's mark and the notary-cost
// instalment. Every operation that writes several rows runs in one transaction and first makes
// sure that no other workstation changed, settled or deleted the rows meanwhile.

#include "finance/BaixaContas.h"
#include "finance/ContaNova.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// Raised when an instalment is no longer as the window showed it (settled, deleted, renegotiated or
// changed by another workstation); nothing of the operation is kept.
class ContaAlterada : public std::runtime_error {
public:
    explicit ContaAlterada(const QString& mensagem);
    QString mensagem;
};

// --- negotiation ---------------------------------------------------------------------------------

// Payables renegotiated together must all be emitted in the month and year of the first (true
// when they are, or when the list is empty).
bool MesmoMesEmissao(const QList<QDate>& emissoes);

// Renumbers one open instalment as a renegotiated duplicate with the next number of
// "CODDUPLICATARECEBER" (six digits and CO_COMPL_NUMDUP) in DOCORIGINAL and DUPLICATA; no group is
// made. Returns the new number. Throws ContaAlterada.
QString NumeraDuplicataUnica(int idConta);

// The settled instalments of a group, one line each: DUPLICATA + "   Dt.Pagamento: " + the date.
QString ParcelasQuitadasAcordo(int idAcordoDuplicata);

// --- deletion ------------------------------------------------------------------------------------

// Why the selection cannot be deleted (the message to show), empty when it can. A selection of one
// instalment of a group is accepted only when every instalment of the group is open.
QString RecusaExclusao(const QList<const LinhaConta*>& selecao);

// Deletes the instalments (STATUS "E", each deletion audited under the employee) in one
// transaction. Throws ContaAlterada when one of them is no longer open and ordinary.
void ExcluiContas(const QList<int>& idsConta, int idFuncionario);

// Undoes a renegotiation in one transaction: the instalments it created are deleted with audit,
// the ones it closed come back open and the group's links are removed. Throws ContaAlterada when
// an instalment of the group was settled or deleted meanwhile (or the group was already undone).
void DesfazAcordo(int idAcordoDuplicata, int idFuncionario);

// --- change of one instalment --------------------------------------------------------------------

// The columns the change window edits, as read and as typed.
struct DadosConta {
    int idConta = 0;
    QString tipo;
    int aberta = 1;
    int idMovimento = 0;
    int idContaOriginal = 0;
    QString duplicata, docOriginal, historico, nossoNumero;
    int idCliFor = 0;
    Currency valor, multa, juros, desconto, totalLiquido, valorPago;
    QDate dtEmissao, dtVencimento, dtLancamento, dtPagamento, dtConferencia;
    int codBanco = 0, codMoeda = 0, codTipoDocumento = 0, codClassificacao = 0, codFluxoCaixa = 0, codCaixa = 0;
    int tipoContabil = 0;
    int idConferente = 0;
    bool operator==(const DadosConta&) const = default;
};
// Reads one instalment that is not deleted; nullopt when there is none.
std::optional<DadosConta> LeConta(int idConta);

// A payable's net value: value + fine + interest − discount (receivables keep theirs).
Currency ValorLiquido(const DadosConta& d);

// The audit text of a change: one line per changed field, "label: old para new".
QString TextoAlteracaoConta(const DadosConta& antes, const DadosConta& depois);

// The split on a new value. Without an exam row (plan `planoExame`), or with a single row, each
// row keeps its percentage (a single row 100 %); with an exam row among others the first row of
// another plan absorbs the whole difference and every percentage is worked out again. The values
// always total the new value to the cent (the last row takes the rounding).
void ReajustaRateio(QList<LinhaRateio>& rateio, Currency valorAntigo, Currency valorNovo, int planoExame);

// Saves the change, in one transaction: the row (only while it is still as `antes`), its audit
// under `idFuncionario` (table "CNA") and, when the value changed, the instalment's own split
// rescaled. The date check comes first. Throws ContaAlterada; std::runtime_error for a refusal
// of the database.
void GravaAlteracaoConta(const DadosConta& antes, const DadosConta& depois, int idFuncionario);

// The checker's mark. `limpar` empties it; otherwise it is set to `idFuncionario` on the server
// date. Throws ContaAlterada when the instalment is gone or another checker marked it meanwhile.
void MarcaConferente(int idConta, int idFuncionario, bool limpar);

// The notary-cost instalment of `idConta`: an open instalment of the same counterpart and kind
// due today, numbered as the instalment + "-DC" (leading zeros of the number given up when the
// whole would not fit its 15 characters), with one split row at 100 %. Returns its key. Throws
// std::runtime_error with the message to show for a missing parameter or a zero amount.
int IncluiDespesaCartorio(int idConta, Currency valor);
// The number of the notary-cost instalment of an instalment numbered `duplicata`; empty when
// even without leading zeros it would not fit.
QString DuplicataCartorio(const QString& duplicata);

// Where the money of a settled instalment lies now: the cash account of its first cash movement
// (by its cheque when it has one); empty when none.
QString LocalizacaoCaixa(int idConta, int idCheque);
// Who posted the settlement: the nickname of the user of its live cash movements.
QString UsuarioQuitacao(int idConta, int idCheque);

// --- search -------------------------------------------------------------------------------------

// What the account search looks for.
struct BuscaConta {
    enum Campo { Numero = 0, NossoNumero = 1, Valor = 2, ValorPago = 3 };
    Campo campo = Numero;
    QString texto;
    Currency inicial, final_;
    QString tipo = QStringLiteral("R");
    int situacao = 2;            // 0 open, 1 settled, 2 all
};
struct ContaEncontrada {
    int idConta = 0;
    int idCliFor = 0;
    QString duplicata, cliFor, nossoNumero;
    QDate dtVencimento, dtPagamento;
    Currency valor, valorPago;
};
// Refusal message when the search is not filled well, empty when it can run.
QString RecusaBusca(const BuscaConta& b);
// The instalments found, ordered by number; the text is taken literally.
QList<ContaEncontrada> LocalizaContas(const BuscaConta& b);

// --- details of a sale --------------------------------------------------------------------------

struct CabecalhoVenda {
    QString numero, condicao, especie, vendedor;
    QDate emissao;
    Currency valorNota;
};
struct ItemVendido {
    QString codigo, referencia, grade, descricao;
    double saida = 0, entrada = 0, saldo = 0;
    Currency unitario, total;
};
// The items of a movement whose quantity sold minus returned is not zero, grouped by product and
// grade, by description.
QList<ItemVendido> ItensVendidos(int idMovimento);
std::optional<CabecalhoVenda> LeCabecalhoVenda(int idMovimento);

// --- partial history and linked accounts ------------------------------------------------------

struct LinhaHistorico {
    int idConta = 0;
    QString caixa, tipo, documento, duplicata, historico, idLivre;
    QDate vencimento, pagamento, lancamento, emissao;
    Currency valor, total, pago;
};
// The chain of partial settlements of a first instalment, by key (its settled parts first).
QList<LinhaHistorico> CadeiaParcial(int idContaOriginal);
// The instalments a renegotiation closed, by key; credit notes (`codNotaCredito`) negative.
QList<LinhaHistorico> ContasVinculadas(int idAcordoDuplicata, int codNotaCredito);
// The freight code an instalment names in ID_LIVRE (its digits), 0 when none.
int CodigoFreteConta(const QString& idLivre);
