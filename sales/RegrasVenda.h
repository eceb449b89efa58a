#pragma once
// The rules of the sale note that hold without a window: the customer's credit figures, the
// credit test of a goods line with its itemised message, and the note totals (goods sums, the
// note discount kept at its percentage, the note total).

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

#include <optional>

class DataSet;

// The customer's credit limit: LIMITECREDITO; in a consignment business (line of activity with
// "CONSIGNADA") for a customer whose limit type is automatic ("A") and who has at least four
// closed consignment notes, the average of the last four times 3.3333, at least 500. 0 when none.
Currency LimiteCreditoCliente(int idCliFor);
// Σ VALORNOTA of the customer's other open sale notes (not deleted, not closed, not quotes).
Currency ValorNotasAbertas(int idCliFor, int idMovimento);
// True when the line of activity is technical assistance or mechanic workshop.
bool RamoPrestacaoServico();
// True in such a line of activity for a service kind of note (TIPOPS "S"); a note being written
// answers through NotaVenda::prestacaoServico().
bool NotaPrestacaoServico(int codTipoNota);
// True when the line of activity is a consignment business ("CONSIGNADA" in its name, any case).
bool RamoConsignado();
// The value already sold of the consignment on the note (consignment activity with VE_DESC_JAVEN),
// else 0.
Currency TotalVendidoConsignacao(int idMovimento);

// How the goods of a consignment note went: the value that left (lines taken out), the value
// guaranteed sold (Σ QT_VENDIDA × price of those lines), the value that came back within 7 days of
// the issue, the value kept (out − back within 7 days), and the shares: the note's value with its
// discount over the value kept (when both are above 0), the goods left on the note over the value
// that left (when something left). Each line's value is rounded to the cent.
struct MovimentoConsignacao {
    Currency saida, vendaGarantida, devolvidoEm7Dias, medio;
    std::optional<double> percentual, percentual2;
};
MovimentoConsignacao MovimentoDaConsignacao(int idMovimento);

// The dates a consignment note shows: the balance date (the note's own while it is open, or
// always with VE_DTBAL_ORIGINAL; else the day it was closed) and the settlement date (the last
// instalment's due date, or 45 days after the issue when it has none). Invalid dates for no note.
struct DatasConsignacao {
    QDate balanco;
    QDate acerto;
};
DatasConsignacao DatasDaConsignacao(int idMovimento);

// The one company (the emitter's name in the fiscal configuration) whose sellers are called
// "Atendente" and whose consignment notes print the consigned-sale report.
bool EmpresaAtendente();

// The unit price of a product for a payment condition, from a base price (its sale price, or the
// gross price of a line brought from another movement): the base with the condition's rate (the
// rate of the note's species with GE_CONDICAO_FORMA); with VE_TAXA_AVULSA the rate of the note's
// price table (EST_TAXA) instead; 2 decimals, ties to the even cent.
Currency CalculaPrecoCondicao(int idMercadoria, Currency base, int codCondicao, int codEspecie = 0, int codTaxa = 0);

// The product of a typed standard code (code type ES_COD_PADRAO, active, not deleted): its id when
// exactly one code begins with the text (read through the code index, so a barcode scanned at the
// counter is found at once); 0 when none; -1 when several begin with it (the caller lets the user
// choose among them). `exato`: the code equal to the text (group-sequence codes).
int MercadoriaPorCodigoPadrao(const QString& texto, bool exato = false);
// The product of the first standard code (in code order) that begins with the text; 0 when none.
int PrimeiraMercadoriaPorCodigoPadrao(const QString& texto);

// --- credit test of a goods line ---------------------------------------------------------------

struct FigurasLimite {
    Currency limite;             // L, the customer's limit
    Currency valorNota;          // the note's VALORNOTA before the line
    Currency aumento;            // the line's new value less its value before the change
    Currency vendaGarantida;     // G
    bool temLiberacao = false;   // the note has a credit-release row
    Currency valorLiberado;      // its VALORLIBERADO (maximum of this note, 0 = none)
    QString tipoLiberado;        // its TIPOLIBERADO ("1".."4")
    Currency valorAberto;        // A (0 unless VE_INCABERTO_LIM)
    Currency outrasNotas;        // O
    bool mostraGarantida = false;   // consignment activity with VE_DESC_JAVEN
};
struct ResultadoLimite {
    bool passa = true;
    QString mensagem;   // the itemised text of a refusal ("\r" line breaks)
};
// The test itself (no database): the per-note maximum when one was released, else the
// customer's limit less what the customer owes and the other open notes.
ResultadoLimite TestaLimiteItem(const FigurasLimite& f);
inline const QString MotivoLimiteEstourado = QStringLiteral("LIMITE DE CREDITO ESTOURADO");

// Gathers the figures of the customer and note (limit, open accounts, other open notes,
// release row of dmENS->cdsMovimentoLib) and runs the test. VE_TESTAR_LIMITE off, a customer
// without a limit, or a mode other than sale notes: pass.
ResultadoLimite VerificaLimiteItem(int idCliFor, int idMovimento, Currency valorNota, Currency aumento, bool modoVenda);

// --- totals --------------------------------------------------------------------------------------

// A number as the user types it in the sale windows: "1.234,56", "10,5", "10"; empty is 0.
bool LeNumeroDigitado(const QString& texto, double& valor);
// An amount typed the same way, kept exact (4 places at most; more are rounded).
bool LeValorDigitado(const QString& texto, Currency& valor);
// Money the sale entry computes: rounded to cents, ties to the even neighbour (1,015 → 1,02;
// 1,025 → 1,02).
Currency ArredondaMoeda(Currency v);
// A sale amount times a quantity, a rate or a factor, rounded once to cents as above.
Currency MoedaVezes(Currency valor, double fator);
// The discount of a percentage over the discountable goods (goods less unregistered goods), in
// cents as above: 5 % of 20,30 is 1,02.
Currency DescontoDoPercentual(Currency valorMercadorias, Currency mercAvulsa, double percentual);
// The note's DESCONTOPERCENTUAL re-derived from a discount value over the whole goods, at the
// column's 6 decimals; 0 when either is 0 or less.
double PercentualDaNota(Currency desconto, Currency mercadorias);
// The percentage of a discount value, 4 decimals; 0 when the base is 0 or the value is 0 or less.
double PercentualDoDesconto(Currency valorMercadorias, Currency mercAvulsa, Currency desconto);

// Brings the header (in edit or insertion) in line with the note's lines: VALORDESCONTOITEM,
// VALORMERCADORIAS and, when it changed, VALORDESCONTO from the kept percentage (both 0 when no
// goods are left). Returns the unregistered goods total the note discount does not apply to.
// With the service-order row of a service note, its VALORCONSUMO follows the consumption lines.
Currency AtualizaTotaisItens(DataSet& cabecalho, int idMovimento, DataSet* ordemServico = nullptr);
// The consistency fix before storing: discounts with no goods cleared, the discount authoriser
// cleared with no discount, VALORNOTA = goods − discount + surcharge (+ services of a service
// note). Puts the header in edit only when something changes.
void AjustaTotaisNota(DataSet& cabecalho, bool servico = false, DataSet* ordemServico = nullptr);
