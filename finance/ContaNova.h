#pragma once
// Creation of the instalments of one account (receivable or payable): the amounts and due dates a
// payment condition gives, the split over cost centres and plans of accounts, the writing of the
// instalments with their split in one transaction (renegotiated accounts closed in the same one),
// the settlement at once of cash-sale instalments, and what the review of new instalments writes
// when it closes (cheques with their movements, card settlement of a payable, slip queue).

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One row of the split of an account: a cost centre and a plan of accounts with their share.
struct LinhaRateio {
    int codCentroCusto = 0;
    QString centroCusto;
    int codPlanoConta = 0;
    QString planoConta;
    double percentual = 0;   // 4 decimals
    Currency valor;
    bool operator==(const LinhaRateio&) const = default;
};

// Totals of a split after its last row took the difference: when the percentages do not add up
// to 100 the last row's percentage is corrected; otherwise, when the values do not add up to the
// account's value, the last row's value is.
struct TotaisRateio {
    double percentual = 0;
    Currency valor;
};
TotaisRateio TotalizaRateio(QList<LinhaRateio>& rateio, Currency valorConta);
// The rows' values from their percentages on a new account value, then TotalizaRateio.
void RecalculaRateio(QList<LinhaRateio>& rateio, Currency valorConta);
// A plan's default distribution over cost centres (GER_PLANOCONTACENTROCUSTO) on a value.
QList<LinhaRateio> RateioPadraoPlano(int codPlanoConta, Currency valorConta);
// The split of a sale: the net value of each item that is not part of a kit (less the note's
// percentage discount, plus the surcharge in percent), summed by the plan and cost centre of its
// product's group (or of the loose item); items without both codes add nothing. Percentages are
// taken over the account's value and are not brought to 100.
QList<LinhaRateio> RateioItensVenda(int idMovimento, Currency valorConta, double percAcrescimo);
// The split of the accounts being renegotiated, summed by cost centre and plan: with one account
// its percentages, with several their values over the original total.
QList<LinhaRateio> RateioRenegociacao(const QList<int>& idsContaOriginal, Currency valorConta, Currency valorOriginal);
// The split typed on a note before its instalments (ENS_CONTAPCCC), by its percentages over the
// account's value; empty when the note has none.
QList<LinhaRateio> RateioNota(int idMovimento, Currency valorConta);

// The instalments' amounts: the first is the entry when there is one and the others share the
// rest, or all share the value; each rounded to cents, the last takes the remainder. With one
// instalment the entry is ignored.
QList<Currency> ValoresParcelas(Currency valor, Currency entrada, int parcelas);
// Due date of a condition row: whole months when the interval is a multiple of 30, else days.
QDate VencimentoParcela(const QDate& emissao, int intervalo);
// The split of one instalment: each row's share of the instalment's value by its percentage (the
// last row takes what the others leave), rows of the same cost centre and plan merged, with their
// percentage over the instalment's value.
QList<LinhaRateio> RateioParcela(const QList<LinhaRateio>& rateio, Currency valorParcela);

// Everything the creation needs, as the creation window holds it when confirmed.
struct ContaNova {
    QString tipo = QStringLiteral("R");        // "R" receivable, "P" payable
    QString categoria = QStringLiteral("C");   // "C" ordinary, "A" agreement, "D" renegotiated duplicate
    QString documento;
    QDate emissao;
    Currency valor;
    Currency entrada;
    int codCliFor = 0;
    int codMoeda = 0;
    int codLocalCobranca = 0;
    int codTipoDocumento = 0;
    int codCondicao = 0;
    int codFormaEntrada = 0;
    int codFormaRestante = 0;
    int codCaixaEntrada = 0;
    int codCaixa = 0;
    QString historico;
    bool tipoContabil = false;
    int codPlanoConta = 0;
    int codClassificacao = 0;
    int codCentroCusto = 0;
    int codFluxoCaixa = 0;
    bool semContaCentroCusto = false;          // "Lançto sem Conta e C.Custo"
    QList<LinhaRateio> rateio;
    QString numeroCartao;
    // Origin marker ("PF:", "IDPE:", "IDNF:", "IDSI:" + six digits) and the freight texts.
    QString origem;
    QString historicoOrigem, docOriginalOrigem, duplicataOrigem;
    int idMovimento = 0;
    bool modoVenda = false;                    // sale invoicing or the quick sale
    QString observacaoMovimento;               // the sale's OBSERVACAO (document type, due dates)
    // Renegotiation: the accounts it closes and the movement of the browser's current account.
    QList<int> contasRenegociadas;
    int idMovimentoRenegociacao = 0;
};

// The sale panel's checks and the checks of the confirmation that need the database, in their
// order; the first refusal's message (empty when all pass) and the field it concerns.
struct RecusaConta {
    QString mensagem;
    QString campo;   // "CODCONDICAOPAGAMENTO", "CODFORMAENTRADA", ... or empty
    bool recusada() const { return !mensagem.isEmpty(); }
};
RecusaConta ValidaPainelVenda(const ContaNova& c, int idCliFor);
RecusaConta ValidaContaNova(ContaNova& c);

// Whether an account (of any type or category) already carries the document as DOCORIGINAL.
bool DocumentoExiste(const QString& documento);
// Emission date of a payable renegotiation: the last day of the month most of the accounts were
// emitted in (ties: the month met first in the list's order).
QDate EmissaoRenegociacaoPagar(const QList<int>& idsConta);

// The condition's rows (GER_PARCELAS) in order: their intervals in days.
QList<int> IntervalosCondicao(int codCondicao);

// A sequential document number reserved from its counter ("CODCONTARECEBER", "CODACORDOPAGAR" ...).
struct ReservaDocumento {
    QString contador;
    int numero = 0;
    bool devolvido = false;
    bool reservado() const { return numero > 0 && !devolvido; }
};
// The counter of a category ("A", "C", "D") and type ("R", "P").
QString ContadorDocumento(const QString& categoria, const QString& tipo);
// The document text of a number: "AC" + ten digits (agreement), twelve digits (ordinary), six
// digits + `complementoDuplicata` (renegotiated duplicate).
QString FormataDocumento(const QString& categoria, int numero, const QString& complementoDuplicata = QString());
// Draws the next number of the counter and returns the reservation (the document in `documento`).
ReservaDocumento ReservaNumeroDocumento(const QString& categoria, const QString& tipo, QString* documento);
// Gives a reserved number back to its counter (once).
void DevolveNumeroDocumento(ReservaDocumento& reserva);

// One instalment as the creation plans it and its review may change it (due date, amount,
// emission); `idConta` is its key once written (0 before).
struct ParcelaPlano {
    int idConta = 0;
    QString duplicata;
    QDate emissao, vencimento;
    Currency valor;
    bool operator==(const ParcelaPlano&) const = default;
};
// The instalments a creation writes, in order: the document with the instalment's number, the
// due dates of the condition (a sale's due dates noted in its observation first), the amounts of
// ValoresParcelas. Throws std::runtime_error("Condição de Pagamento Inválida!") for a condition
// without rows. Writes nothing.
QList<ParcelaPlano> PlanejaParcelas(const ContaNova& c);

// Writes the instalments (and their split; renegotiated accounts closed with their group) in one
// transaction and returns their keys in order. Nothing is written when the database refuses any
// row: the error (std::runtime_error) reaches the caller, and a reserved document number is given
// back to its counter; a later attempt draws the number again (the document follows it).
QList<int> GravaContaNova(ContaNova& c, ReservaDocumento* reserva = nullptr);
// The same for instalments planned (and reviewed) beforehand: each row is written as it stands,
// its split taken on its own amount, and its key set. Joins the caller's transaction.
void GravaParcelas(const ContaNova& c, QList<ParcelaPlano>& parcelas);

// The split written for an instalment (CNT_CONTAPCCC), in cost-centre and plan order, and the
// writing back of its rows' percentages and values (the rows keep their keys). Join the caller's
// transaction.
QList<LinhaRateio> RateioGravado(int idConta);
void RegravaRateio(int idConta, const QList<LinhaRateio>& rateio);

// Opens dmCNT->cdsAlterarParcelasConta on the given instalments (with their movement's data).
void AbreParcelasRevisao(const QList<int>& idsConta);

// Settles one instalment at once and posts its cash movement ("RECEBIMENTO (A VISTA)" when the
// instalment's emission and due dates are equal, else "RECEBIMENTO DE CONTA"; a payable's is
// "PAGAMENTO DE NOTA DE CRÉDITO"), one transaction.
void QuitaParcela(int idConta, int codFormaPagamento, int codCaixa, const QString& historico, Currency valor, const QDate& data);
// The settlement of one instalment with its cash movement, as other areas ask for it (the bank
// return's among them).
struct QuitacaoParcela {
    int idConta = 0;
    int codFormaPagamento = 0;
    int codCaixa = 0;
    QDate data;
    Currency valor;                      // VALORPAGO and TOTALLIQUIDO, and the movement's value
    Currency juros;                      // JUROS written to the instalment
    std::optional<QString> historicoConta;   // written to the instalment's HISTORICO when set
    QString historicoMovimento;          // empty: the standard receipt/payment text
    std::optional<bool> compensado;      // the movement's status "C"/"N"; unset: by the form's species
    bool planoDesconto = true;           // the session's discount plan of account (CODPLANOCONTA)
    bool somenteAberta = false;          // settle only an instalment still unpaid (VALORPAGO 0)
};
// Joins the caller's transaction. Returns false, changing nothing, when `somenteAberta` is set and
// the instalment was already paid (by another workstation too).
bool QuitaParcela(const QuitacaoParcela& q);
// The same settlement for many instalments in a row (a bank return settles thousands), with its
// statements prepared once, at the first one. Used inside one transaction of the caller's, and
// never after it ends.
class QuitacoesParcelas {
public:
    QuitacoesParcelas();
    ~QuitacoesParcelas();
    QuitacoesParcelas(const QuitacoesParcelas&) = delete;
    QuitacoesParcelas& operator=(const QuitacoesParcelas&) = delete;
    // As QuitaParcela.
    bool quita(const QuitacaoParcela& q);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
// After the review of a sale: each instalment whose form (the entry form for the first when there
// is an entry, else the remainder form) is of species 1, 3, 4 or 5 is settled at once when
// CO_QUITAR_AVISTA is on. Returns how many were settled.
int QuitaParcelasAVista(const ContaNova& c, const QList<int>& idsConta, const QDate& data);

// Cheque data of one instalment in the review: `parcela` is its row in the plan, `idConta` its key
// once written.
struct ChequeParcela {
    int idConta = 0;
    int parcela = -1;
    int codBanco = 0;
    int codCaixa = 0;
    QString emitente, numero, agencia, observacao;
    bool completo() const { return codBanco > 0 && codCaixa > 0 && !numero.trimmed().isEmpty() && !agencia.trimmed().isEmpty(); }
};
// Copies the first cheque's data to every row and numbers them consecutively from its number, six
// digits each; false (nothing changed) when that number is not a whole number.
bool NumeraChequesConsecutivos(QList<ChequeParcela>& cheques);
// Settles the instalments paid by cheque, records each cheque with its link and posts one cash
// movement per cheque ("RECEBIMENTO COM CHEQUE" entry / "PAGAMENTO COM CHEQUE" exit, status "N"),
// all in one transaction.
void GravaChequesRevisao(const QString& tipo, const QList<ChequeParcela>& cheques, const QDate& data);
// Settles every instalment of a payable paid by card, each with its cash movement, in one transaction.
void QuitaParcelasCartao(const QList<int>& idsConta, int codCaixa, int codFormaPagamento, const QDate& data);
// Queues the unpaid instalments for bank-slip issue when the first one's bank and document type are
// those of the slip parameters; an instalment already queued is not queued again. Returns how many
// were queued.
int EnfileiraBoletas(const QList<int>& idsConta);

// Instalment review values handed by the creation, and what the review decided.
struct RevisaoParcelas {
    QDate data;
    Currency total;
    bool modoCheque = false;
    bool modoCartao = false;
    int codCaixaCheque = 0;
    QList<ChequeParcela> cheques;   // prepared for cheque mode, filled by the review
    int codCaixaCartao = 0;         // card mode: the settlement's cash account and form, chosen in the review
    int codFormaCartao = 0;
    bool concluida = false;         // the review closed with its checks passed: its decisions stand
};
// What the review is given (cheque rows prepared in instalment order). `idsConta` are the keys of
// the instalments written, or as many zeros as planned rows when nothing is written yet.
RevisaoParcelas PreparaRevisao(const ContaNova& c, const QList<int>& idsConta, const QDate& dataFaturamento);
// What the review decided, for instalments written (`idsConta` in row order, cheques' keys set): the
// card settlement of a payable, the cheques with their movements, else the slip queue of a
// receivable. One transaction (the caller's when open).
void GravaDecisoesRevisao(const QString& tipo, const QList<int>& idsConta, const RevisaoParcelas& r);

// Instalments already written, as their review left them (`parcelas` with their keys): emission,
// due date and amount; an instalment whose amount changed has its split taken again on the new
// amount as the creation takes it (RateioParcela over its own rows), so its parts still add up to
// its value to the cent; then the review's decisions (GravaDecisoesRevisao). One transaction (the
// caller's when open): any refusal of the database keeps nothing.
void GravaRevisaoParcelas(const QString& tipo, const QList<ParcelaPlano>& parcelas, const RevisaoParcelas& r);

// Instalments asked of the user and not written yet: the creation, its reviewed rows and the
// review's decisions, as the creation window hands them in plan mode.
struct PlanoParcelas {
    ContaNova conta;
    QList<ParcelaPlano> parcelas;
    RevisaoParcelas revisao;
    bool diversasFormas = false;   // confirmed with "Diversas Formas"
};
// Writes a plan in one transaction (the caller's when open): the instalments with their split,
// the decisions of its review when concluded, the settlement at once of cash-sale instalments (QuitaParcelasAVista).
// Returns the keys in order. Any refusal of the database reaches the caller with nothing kept.
QList<int> GravaPlanoParcelas(PlanoParcelas& p);
