#pragma once
// The accounts browser's rules without its window: the charges of an instalment on a given day
// (fine, interest, early-payment discount), the list of instalments with their state codes, the
// totals of a list or a selection, the share of one payment among several instalments, and the
// writing of a settlement and of its undoing (cash movements, cheque links, partial remainders).

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

// --- charges -----------------------------------------------------------------------------------

// The rates an instalment is charged with on `data`.
struct TaxasEncargo {
    double juros = 0;          // per cent a day
    double multa = 0;          // per cent, once
    double antecipacao = 0;    // per cent a day before the due date
    int carencia = 0;          // grace days
    QDate data;                // calculation date
};
// CO_TAXA_JUROS, CO_TAXA_MULTA, CO_TX_ANTECIPACAO and CO_CARENCIA on a date.
TaxasEncargo TaxasDosParametros(const QDate& data);

// "MULTA", "JUROS" or "DESCONTO" of one instalment, four decimals (ties to even); the discount is
// negative; any other kind gives 0.
Currency CalculaEncargo(const QString& tipo, Currency valor, const QDate& vencimento, const TaxasEncargo& t);

// --- the list ----------------------------------------------------------------------------------

struct LinhaConta {
    int idConta = 0;
    int idMovimento = 0;
    int idCliFor = 0;
    int idCheque = 0;
    int idContaParcial = 0;
    int idContaOriginal = 0;
    int codTipoDocumento = 0;
    int codClassificacao = 0;
    int codFormaPagamento = 0;
    int codEspecie = 0;
    int codCaixa = 0;
    int contasQuitadas = 0;    // how many instalments the linked cheque paid
    bool aberta = true;
    bool pgCartao = false;
    bool spc = false;          // the customer has an active credit-bureau entry
    QString tipo, categoria, tipoPagamento;
    QString cliFor, nomeComprador, duplicata, docOriginal, historico, nossoNumero;
    QString tipoDocumento, classificacao, localCobranca, caixa, formaPagamento;
    QString hisCheque, obsCheque;
    QDate dtEmissao, dtVencimento, dtPagamento, dtLancamento, dtCompensado;
    Currency valor, juros, multa, desconto, totalLiquido, valorPago;
    // Worked out on loading for the calculation date.
    int diasAtraso = 0;
    Currency valorAtraso;
    int imagem = 0;
};

// Days overdue and the value with charges that the list shows (settled: the days it was paid late
// and its net total).
int DiasAtrasoConta(const LinhaConta& l, const TaxasEncargo& t);
Currency ValorAtrasoConta(const LinhaConta& l, const TaxasEncargo& t, int codNotaCredito);

// The state code of a row (0 to 43) and its legend.
int ImagemConta(const LinhaConta& l, const QDate& hoje, int codNotaCredito, int codPrejuizo);
QString LegendaImagemConta(int codigo);

struct TSituacaoConta {
    bool Cheque = false, Vencida = false, Quitada = false, Parcial = false, Cartao = false;
    bool Normal = false, Acordo = false, Duplicata = false, NotaCredito = false;
};
TSituacaoConta SituacaoConta(const LinhaConta& l, const QDate& hoje, int codNotaCredito);

// What the list is filtered by.
struct FiltroContas {
    QString tipo = QStringLiteral("R");
    int idCliFor = 0;
    int tipoData = 0;          // 0 none, 1 emission, 2 launch, 3 payment, 4 due date
    QDate inicio, fim;
    int situacao = 0;          // 0 open, 1 overdue, 2 settled, 3 all
    QString conferencia = QStringLiteral("T");   // T, C (verified), N (not verified), A (agreements and duplicates)
    QString idLivre;           // freight payables ("PF:"): the freight code
    int idMovimento = 0;       // a sale's instalments, whatever the other filters
    QList<int> contas;         // these instalments only (a cheque's)
    int ordem = 0;             // 0 empty list, 1 by `coluna`, 2/3 launch, 4 due date, 5 document
    QString coluna;            // column for order 1
};
// The list's statement with its bound values (shown in the main window's SQL log).
struct ComandoContas {
    QString sql;
    QVariantList valores;
};
ComandoContas MontaComandoContas(const FiltroContas& f, int codNotaCredito);
// The list's statement before its conditions (columns, joins, and the base condition at the end so
// that conditions can be appended), as the accounts reports copy it; TrocaTextoSQLBuscaConta
// replaces a text in every line of it where it occurs.
const QStringList& SqlBuscaContas();
void TrocaTextoSQLBuscaConta(const QString& antigo, const QString& novo);
// Runs the statement and works out each row's days, value with charges and state.
QList<LinhaConta> CarregaContas(const ComandoContas& c, const TaxasEncargo& t, const QDate& hoje, int codNotaCredito, int codPrejuizo);
// Number of active credit-bureau entries (INCEXC "I", no exclusion date) of a customer.
int ContaSPC(int idCliFor);

// Totals of a list or a selection.
struct TotaisContas {
    int contas = 0;
    Currency aberto, pago, vencido, multa, juros, antecipacao;
    Currency encargos() const;   // fine + interest + discount, each rounded to cents (ties to even)
    Currency abertoComEncargos() const { return aberto + encargos(); }
    Currency vencidoComEncargos() const { return vencido + encargos(); }
};
TotaisContas SomaContas(const QList<const LinhaConta*>& linhas, const TaxasEncargo& t, int codNotaCredito);

// --- settlement --------------------------------------------------------------------------------

// The settlement record as the window holds it.
struct RegistroQuitacao {
    Currency valor, multa, juros, antecipacao;   // antecipacao ≤ 0
    Currency totalLiquido, valorPago;
    QString tipoPagamento = QStringLiteral("T");
};
// One selected instalment as the browser hands it.
struct ContaAQuitar {
    int idConta = 0;
    Currency valor, multa, juros, antecipacao, valorAtraso;
};
// What one instalment receives. `pular`: left open and untouched.
struct ParteQuitacao {
    int idConta = 0;
    Currency juros, multa, falta, total, pago, descontoAntecipacao;
    QString tipoPagamento;
    bool pular = false;
};
// The share of the payment of each selected instalment, in selection order: with one instalment
// the record as it stands; with several, partial settlements fill them in order until the money is
// exhausted (the rest stay untouched), total settlements share the payment in proportion, the last
// one taking what the others leave so the payments sum to the amount paid.
QList<ParteQuitacao> RateiaQuitacao(const QList<ContaAQuitar>& contas, const RegistroQuitacao& r);

// How the instalments are paid.
struct PagamentoQuitacao {
    int codCaixa = 0;
    int codFormaPagamento = 0;
    QDate dtPagamento;
    int idFuncBaixa = 0;       // 0 none
    int codPlanoConta = 0;     // discount's plan of accounts, 0 none
    QString cartao;            // card number
    int idCheque = 0;          // a cheque pays them: no movement per instalment
    bool notaCredito = false;
    int codNotaCredito = -1;   // VE_NOTACREDITO; -1 = read it
};

// Raised when an instalment was settled (or deleted) by another workstation meanwhile; nothing of
// the settlement is kept.
class ContaJaQuitada : public std::runtime_error {
public:
    explicit ContaJaQuitada(const QString& duplicata);
    QString duplicata;
};

// Writes one instalment's payment (only while it is still open) and, without a cheque, posts its
// cash movement; a partial payment leaves the rest owed on a new open instalment (the remainder)
// tied to it. Joins the caller's transaction. Throws ContaJaQuitada.
void QuitaConta(const ParteQuitacao& p, const PagamentoQuitacao& pg);

// The received or issued cheque of a settlement by cheque and its change.
struct ChequeQuitacao {
    int idCheque = 0;
    QString numero;
    Currency valor;
    Currency troco;                    // change given in money or held cheques
    QString rotulo;                    // "number - payer" (or "-" for held cheques)
    QList<int> movimentosTerceiros;    // cash entries of held cheques passed on
    bool terceiros = false;            // payment of a payable with held cheques
};
// After the instalments: links the cheque to those paid, posts its movement (and the change paid
// out) and passes the held cheques on. `nomeCliFor` is the name in the browser's box. Joins the
// caller's transaction.
void LancaChequeQuitacao(const QList<ParteQuitacao>& partes, const PagamentoQuitacao& pg, const ChequeQuitacao& ch,
                         const QString& tipoConta, const QString& nomeCliFor);

// Settles (quitar) or reopens every instalment linked to the cheques of an instalment (or to one
// cheque when idConta is 0). Settling writes the payment date, the charges of the days overdue and
// the total as paid; reopening empties them. One transaction.
void QuitaContasCheque(int idCheque, int idConta, bool quitar, const QDate& data);

// Gives every remainder of a partial settlement without classification that of CO_CLASSIF_PADRAO
// (and the ID_LIVRE of the instalment it came from).
void AjustaClassificacaoContas();

// Reopens one instalment paid without cheque: its cash movement reversed, its payment emptied.
// False (nothing changed) when the movement could not be reversed.
bool DesquitaConta(int idConta);

// Deletes a cheque (STATUS "E" with its audit row) after reversing its live cash movement, in one
// transaction; false, with nothing changed, when the movement could not be reversed.
bool EstornaEExcluiCheque(int idCheque, Currency valor);

// The duplicates (DUPLICATA) of the instalments whose linked cheque was already compensated.
QStringList ContasChequeCompensado(const QList<int>& idsConta);
// The instalments a cheque paid.
QList<int> ContasDoCheque(int idCheque);

// Undoes the settlement of the instalments in order (partial chains from their end only; cheques
// reversed and deleted). Each refused row keeps its settlement; the messages say why. Returns the
// instalments reopened.
QList<int> DesfazBaixas(const QList<int>& idsConta, int chequeMultiplo, int idFuncionario);
