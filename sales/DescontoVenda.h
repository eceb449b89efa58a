#pragma once
// Discounts of the sale note: the limits (by parameter, by product, by the authorising user's
// profile), the line discount test used by the product lines and requisitions, the consignment
// range discount, and the spread of a note discount over its goods lines as a per-unit discount.

#include "platform/core/Currency.h"

#include <QString>

class DataSet;
struct PerguntasVenda;

// The values the note window exchanges with its dialogs (discount entry, billing date, credit).
struct OpcoesVenda {
    double descontoPercentual = 0;    // goods (or the one service item), 6 decimals
    Currency descontoValor;
    double sDescontoPercentual = 0;   // services
    Currency sDescontoValor;
    Currency valorPecas;              // base of the goods discount: goods less unregistered goods
    Currency valorServico;            // base of the services discount
    Currency mercAvulsa;
    QString servico;                  // the service item whose discount is typed
    Currency limite;                  // the customer's credit limit
    Currency limiteUsado;
    int modo = 0;                     // 0 note discount, 1 discount of one service item
    bool automatico = false;          // the percentage is set by the consignment rule
    bool servicos = false;            // the note is a service note (goods and services apart)
    Currency unitarioServico;         // the service item (mode 1)
    double quantidadeServico = 0;
    QString numOrc;                   // the quote a note executes (VE_PEDE_ORCTO), from its linked numbers
};

// The automatic discount applies to the note kind (VE_DESCONTO_AUTO, and the kind is neither
// VE_NOTA_NAODESC1 nor VE_NOTA_NAODESC2).
bool DescontoAutomatico(int codTipoNota);

// --- line discounts ----------------------------------------------------------------------------

// The discount test of a line with a net price below its list price. Limit: the line's limit field
// when above 0, else the product's own DESCONTO (with the limit field "XXX" or empty), else
// VE_DESC_MAX_MERC. No limit, or a net price not below the list price: true. Within the limit with
// a product discount: true. Beyond it, with a product discount, the question "Desconto máximo (L)
// ultrapassado!" with "Manter Desconto" (needs "Dar desconto além do permitido"), "Pr.Mín.:" (net
// price := minimum price) and "Preço Original" (net price := list price); closing it puts the list
// price back and gives false. Without a product discount a user without the right gets "Produto não
// permite desconto" and the list price; one with the right keeps the price. The dataset is the
// line (in edit), with ID_MERCADORIA. The question, the notice and the rights go through `perguntas`.
bool VerificaDescontoMaximo(DataSet& linha, const QString& campoLimite, Currency precoLista, const QString& campoLiquido,
                            const PerguntasVenda& perguntas);
// The same test on values: the line's own limit (0: none), the list price and the net price, which
// the answer may change.
bool VerificaDescontoMaximo(int idMercadoria, double limiteLinha, Currency precoLista, Currency& preco, const PerguntasVenda& perguntas);

// --- note discount limits ----------------------------------------------------------------------

// The largest discount of one product of the note: its rate (own DESCONTO, else VE_DESC_MAX_MERC)
// over its quantity on the note at its original price; 0 for unregistered goods unless
// VE_DESC_MERC_AVULSA.
Currency DescontoMaximoMercadoria(int idMovimento, int idMercadoria);
// The largest goods discount of the note: the sum over its products (2 decimals); when no product
// gives one, VE_DESC_MAX_MERC of the goods total.
Currency CalculaDescontoMaximoNota(int idMovimento);
// The services limit test (VE_DESC_MAX_SERV); beyond it the message and the right "Dar desconto
// além do permitido" of the user's profile; false with "Desconto não permitido!" (both shown
// through `perguntas`).
bool ConfereDescontoMaximo(double percentual, const PerguntasVenda& perguntas);
// The goods discount test against the note's maximum. `valor` and `percentual` are the proposed
// discount (changed when the user takes the rest or no discount); `percentualMostrado` the
// percentage the discount dialog showed.
struct FigurasDescontoNota {
    int idMovimento = 0;
    int codTipoNota = 0;
    Currency valorMercadorias;
    Currency mercAvulsa;
    Currency descontoItem;   // VALORDESCONTOITEM
};
bool ConfereDescontoNota(const FigurasDescontoNota& n, Currency& valor, double& percentual, double percentualMostrado,
                         const PerguntasVenda& perguntas);

// --- consignment range discount ---------------------------------------------------------------

struct DescontoConsignacao {
    Currency vendaG, vendaA;   // goods totals: other goods, accessories (group VE_GRUPO_ACES)
    Currency descG, descA;     // not rounded to cents: the caller rounds what it stores
    Currency total() const { return descG + descA; }
    // The nine boxes: totals, discounts (with "  (p%)" when both are above 0) and net values,
    // each as G, A, T.
    QString textoVenda(char coluna) const;
    QString textoDesconto(char coluna) const;
    QString textoLiquido(char coluna) const;
};
// The ranges of ENS_DESCONTO of the note's kind for its two goods totals (bounds included,
// overlapping ranges added; the additional cash discount gives 35 % of the general total, an agreed
// percentage of the consignment row replaces the range's). With `aplicar` false only the note's own
// discount is shown, split by its percentage.
DescontoConsignacao CalculaDescontoConsignacao(int idMovimento, bool aplicar);
// The note's own figures the ranges depend on: as stored, or as the note being edited holds them.
struct FigurasConsignacao {
    int codTipoNota = 0;
    Currency valorDesconto;
    double percentualNota = 0;
    int descontoAdicional = 0;        // the special cash discount ticked (1)
    double percentualAcordado = 0;    // PERCENTUALDESCONTO of the consignment row
};
FigurasConsignacao FigurasConsignacaoGravadas(int idMovimento);
DescontoConsignacao CalculaDescontoConsignacao(int idMovimento, bool aplicar, const FigurasConsignacao& figuras);

// The save of a consignment note (in edit): VALORDESCONTO from the ranges of its kind (applied only
// when the automatic discount applies to the kind, else the note's own percentage over the goods),
// the accessories' total and discount on its consignment row (inserted when missing), and the
// percentage re-derived from the discount.
void GravaDescontoConsignacao(DataSet& cabecalho, DataSet& consignacao);

// --- spread over the lines ---------------------------------------------------------------------

// Spreads the note's VALORDESCONTO over its goods lines as DESCONTOUNITARIO: products with their
// own maximum get at most that rate (and at most the note's percentage), the rest in proportion to
// the unit prices of the others; unregistered goods get 0 unless VE_DESC_MERC_AVULSA (and then the
// percentage counts over the registered goods only). A discount of 0 clears every line. False, with
// nothing written, when the rest cannot be spread over the goods left.
bool DistribuiDescontoItens(int idMovimento);

// --- gift coupon -------------------------------------------------------------------------------

// The coupon printed for a gift note, typed when goods of the gift group (ES_GRUPO_PRESENTE) come
// back: its first six characters are the gift note's number (kind VE_TIPONOTA_PRESENTE), the whole
// text the note's security code (GeraCodigoCupom of its number and customer). The product must be
// on that note with units not yet returned against it, counting the `naRequisicao` units already in
// the requisition being typed. The gift note (0 with the refusal's text).
struct CupomPresente {
    int idMovimento = 0;
    QString recusa;
};
CupomPresente VerificaCupomPresente(const QString& codigo, int idMercadoria, int naRequisicao);
