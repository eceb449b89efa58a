#pragma once
// Requisitions of an open sale note, without the window: goods taken onto the note (inclusion)
// or brought back from it (returns, the return of everything, the withdrawal of a consignment) in
// one batch typed by one employee.
//
// Every line typed is stored at once in the working table ENS_MOVIMENTO_REQUISICAO, owned by the
// pair (note, requesting employee), so that a program that stops loses nothing; the lines become
// item lines of the note only when the requisition is confirmed, all of them under one
// requisition number and in one transaction (the item lines, returns spread over the earlier
// prices or sellers, procedures, unregistered goods, the note's totals and the emptied working
// rows): a failure leaves the working list whole to confirm again.

#include "platform/core/Currency.h"
#include "sales/PecasRequisitadas.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

enum class OperacaoRequisicao { Inclusao = 1, Devolucao = 2, DevolucaoTudo = 3, Desistencia = 4 };

// What the note side hands the requisition.
struct ContextoRequisicao {
    int idMovimento = 0;
    OperacaoRequisicao operacao = OperacaoRequisicao::Inclusao;
    int idVendedor = 0;        // the seller written on the item lines
    int idRequisitante = 0;    // the employee typing (owner of the working rows); 0 none identified
    QString tipoItem = QStringLiteral("M");   // "M" goods, "S" consumption material
    bool notaServico = false;  // lines carry the staff member who asked for them
    bool testaCredito = false; // the credit, consignment and already-bought checks apply
    int idKit = 0;             // kit mode: every line belongs to that kit
    int tipoPreco = 0;         // the price type chosen before the requisition (VE_PRECO_AVULSO); 0 none
    int idAuditoria = 0;       // the employee who authorised it, named in the note's audit; 0 no audit

    bool devolucao() const { return operacao != OperacaoRequisicao::Inclusao; }
};

// One line of the working list (a row of ENS_MOVIMENTO_REQUISICAO).
struct LinhaRequisicao {
    int id = 0;                // ID_ITENSMOVIMENTO; 0 for a line not stored yet
    int idMercadoria = 0;      // 0 for unregistered goods
    QString codigoPadrao, codMerGrade, mercadoria;
    double quantidade = 0;     // always positive: the operation gives the sign
    Currency valor;            // unit price
    Currency total;            // quantidade × valor, in cents
    Currency custo, precoBruto, pvOriginal, descontoMax;
    double qtVendida = 0;      // part counted as sold (guaranteed sale of a consignment)
    double quantidadeAnterior = 0, qtVendidaAnterior = 0;   // before a repeated entry was merged
    int idSolicitante = 0;
    QString solicitante;
    bool avulsa = false;
    int idCliForAvulsa = 0;
    QString notaAvulsa;
    int codGrade = 0;
    QString grade;
    QString kit;               // "S" a kit row, "I" a component under a kit
    int idKit = 0;
    QString comportamento;
    int idMovimentoOrigem = 0;
    QString prazo, placa, renavam;
    int codCidade = 0;
    QVariant largura, comprimento;
    int codItemReq = 0;        // the pending part this line serves (CODITEMREQ), 0 none; not kept in the row
};

// A return note: its kind is among the return kinds (VE_TIPONOTA_DEVOL and VE_TIPONOTA_DEVOL2 joined).
bool NotaDeDevolucao(int codTipoNota);
// The product of a code typed or scanned: its standard code, a barcode, or its own number; 0 none.
int MercadoriaDoCodigo(const QString& texto);

// The price of a registered product typed on a line (the note kind's price type, the note's own
// price of the product with VE_MANTER_PRC_LANC, the price list of the note's payment condition,
// the price type chosen, the condition's rate), to the cent.
struct PrecoLinhaRequisicao {
    Currency preco;          // the line's unit price
    Currency referencia;     // the list price the discount checks measure from
    bool travado = false;    // the note's own price of the product (VE_MANTER_PRC_LANC): not to be typed over
};
PrecoLinhaRequisicao PrecoDaRequisicao(const ContextoRequisicao& c, int idMercadoria);

// --- fast scanning (VE_GRADE_ALFA) ----------------------------------------------------------------

// A label's code as read in fast scanning: six digits of product id followed by the grade name; a
// short id followed by a text beginning with "U" is padded (45UN is 000045UN). A code without a "U"
// is read as typed.
QString CodigoLeituraRapida(const QString& codigo);
// One unit read: the product and grade of the code, at the price of the note (the note's own price
// of the product and grade with VE_MANTER_PRC_LANC, the kind's price type, the rate of the note's
// table, species or condition). A refusal ("Código Inválido!", "Código não encontrado!", "Preço
// inválido!") reads nothing.
struct LeituraRapida : RecusaVenda {
    int idMercadoria = 0;
    int codGrade = 0;
    QString grade, mercadoria;
    Currency lista, preco, custo;
    bool lida() const { return idMercadoria > 0 && mensagem.isEmpty(); }
};
LeituraRapida LeCodigoRapido(const ContextoRequisicao& c, const QString& codigo);
// The price of a product read in fast scanning from a base price (its list price, or the gross
// price of the sale the goods came from).
Currency PrecoLeituraRapida(const ContextoRequisicao& c, int idMercadoria, int codGrade, Currency base);
// The units of the product and grade a return may still take back: the note's balance less the
// units already in the owner's list.
double SaldoParaLeitura(const ContextoRequisicao& c, int idMercadoria, int codGrade);
// Goods of the gift group (ES_GRUPO_PRESENTE): they come back against the gift coupon of their note.
bool MercadoriaDePresente(int idMercadoria);
// The units of the product already in the owner's list (whole units).
int UnidadesNaLista(const ContextoRequisicao& c, int idMercadoria);
// Stores the unit read at once as a working row of quantity 1; `idOrigem` above 0 names the sale the
// goods came from, whose prices (`precoOrigem`, `brutoOrigem`, above 0) replace the note's.
LinhaRequisicao GravaUnidadeLida(const ContextoRequisicao& c, const LeituraRapida& l, int idOrigem = 0, Currency precoOrigem = {},
                                 Currency brutoOrigem = {});

// --- the working list ----------------------------------------------------------------------------

// The working rows of the context's owner, in the order they were typed.
QList<LinhaRequisicao> LinhasRequisicao(const ContextoRequisicao& c);
// Stores a line at once (committed), drawing its identity when it has none.
void GravaLinhaRequisicao(const ContextoRequisicao& c, LinhaRequisicao& linha);
// Deletes a working row at once (a pending part it served is free again); a kit component's kit
// row follows its components.
void ExcluiLinhaRequisicao(const ContextoRequisicao& c, int id);

struct TotaisRequisicao {
    int linhas = 0;
    double quantidade = 0;
    Currency valor;
};
TotaisRequisicao TotaisDaRequisicao(const ContextoRequisicao& c);

// The recovery messages of an opening: the nicknames of every employee with rows left on the note,
// and, when none of them is the context's owner, the notice that nothing was recovered.
struct RecuperacaoRequisicao {
    QString aviso;           // "Houve uma saída inesperada ..." (empty when no rows are left)
    QString semRecuperacao;  // "Não houve recuperação ..." (empty when the owner got its rows)
};
RecuperacaoRequisicao RecuperacaoDaRequisicao(const ContextoRequisicao& c);

// --- saving a line -------------------------------------------------------------------------------

// What lives as long as the window: the guaranteed-sale flag and the credit releaser (set at most
// once by the credit check), and the release of a refused consignment return limit.
struct EstadoRequisicao {
    bool vendaGarantida = false;
    int liberouCredito = 0;
    bool liberaDevolucao = false;
};

// The questions a save may need besides the note window's.
struct PerguntasRequisicao {
    PerguntasVenda venda;
    // The maximum consigned quantity passed by `excesso`: true when the excess is kept as sold.
    std::function<bool(double excesso)> maximoConsignacao;
    // "Gravar Kit de forma Agrupada ...": true grouped (kit row + components), false components only.
    std::function<bool()> kitAgrupado;
    // The vehicle data (plate, RENAVAM, city) of a line whose product is of the plate
    // classification (VE_CLASSIF_PLACA); the line keeps what it had when the dialog is cancelled.
    std::function<void(LinhaRequisicao&)> dadosAdicionais;
    // The customer bought the product before (VE_TESTAR_JAFOI, consignment inclusions): the earlier
    // purchases shown ("Ítem já lançado: " and the line's description), then "Incluir mercadoria
    // mesmo assim?"; true includes it.
    std::function<bool(int idCliFor, int idMercadoria, const QString& mercadoria)> jaComprado;
};

// The customer's earlier purchases of a product, oldest first: the lines of the customer's notes
// that moved stock (not deleted, goods out). Parameters :IDC (customer) and :IDM (product).
extern const QString SqlComprasAnteriores;
bool ComprouAntes(int idCliFor, int idMercadoria);

// The customer's last purchase of the product: the most recent closed sale note, not deleted, that
// still holds some of it (no date when none).
struct UltimaCompra {
    QDate emissao;
    double quantidade = 0;
    Currency valor;
};
UltimaCompra UltimaCompraDoCliente(int idCliFor, int idMercadoria);
// Its price (0 when none).
Currency PrecoUltimaCompra(int idCliFor, int idMercadoria);
// The last-sale panel of a product typed: the date, quantity, days since the customer's last
// purchase, and "Prazo Esgotado" past the exchange period (VE_PRAZO_TROCA days), or "Não
// Encontrada" when the customer never bought it.
struct PainelUltimaVenda {
    QString data, quantidade, dias, situacao;
};
PainelUltimaVenda PainelDaUltimaVenda(int idCliFor, int idMercadoria);

// The note has quotes approved into it and none of them holds the product (VE_CHECA_OS_ORC asks
// before such a part is taken).
bool ForaDoOrcamentoAprovado(int idMovimento, int idMercadoria);

// The list shows the last launch of each product on the note instead of its sold quantity: consignment
// returns on a note that is not a return note, with an exchange period VE_PRAZO_TROCA2.
bool MostraUltimoLancamento(const ContextoRequisicao& c, int codTipoNota);
// The last launch of the product on the note, "dd/mm/yy - n dia(s)" (" - hoje" the same day), with
// " - Esgotado" once the days reach VE_PRAZO_TROCA2; empty when the note never took the product.
QString PrazoDaTroca(int idMovimento, int idMercadoria);

// Runs the ordered checks of a line and stores it, with its follow-up work (a repeated entry merged
// into its row, a kit expanded into its components at spread prices, a grouped kit's components
// re-spread to a changed price, a component's kit row re-computed). A refusal writes nothing; its
// message is empty when it was shown on the way or the user declined.
struct ResultadoLinhaRequisicao : RecusaVenda {
    bool gravada = false;
};
ResultadoLinhaRequisicao SalvaLinhaRequisicao(const ContextoRequisicao& c, EstadoRequisicao& estado, LinhaRequisicao& linha,
                                              const PerguntasRequisicao& perguntas);

// The kit's components as working rows, `quantidadeKit` kits at `precoKit` each: each component's
// share of the price follows its sale price, in cents, and the shares add up to the kit's price
// times its quantity exactly. Grouped: the components are tied to the kit row (KIT "I").
void ExpandeKit(const ContextoRequisicao& c, int idKit, double quantidadeKit, Currency precoKit, int idSolicitante, bool agrupado);
// The grouped kit's components re-spread to a new kit price (their totals add up to it exactly).
void RateiaPrecoKit(const ContextoRequisicao& c, int idKit, Currency precoKit);
// The kit row follows its components' total; without components it is deleted.
void RecalculaKit(const ContextoRequisicao& c, int idKit);

// --- kits grouped from goods already on a note ----------------------------------------------------

// A component of the kit loose on the note (its lines tied to no kit), one row per product.
struct ComponenteSolto {
    int idMercadoria = 0;
    QString codigoPadrao, mercadoria;
    double quantidade = 0;   // units on the note not yet in a kit
    Currency valor;          // unit value (the lines' total over their quantity)
    Currency total;
    bool marcado = true;
};
QList<ComponenteSolto> ComponentesSoltosDoKit(int idMovimento, int idKit);
// The sum of the ticked components' totals.
Currency SomaDoKit(const QList<ComponenteSolto>& componentes);
// Writes the kit's line (`quantidade` kits at `precoKit`, by `idVendedor` when above 0) and ties
// the ticked components' loose lines to it, their values spread over the kit's price to the cent
// (a price equal to their sum leaves them as they are), and the note's totals, in one transaction.
// Returns the kit line's identity.
int AgrupaKit(int idMovimento, int idKit, int quantidade, Currency precoKit, const QList<ComponenteSolto>& componentes, int idVendedor);
// The note's kit line follows its components after a requisition on the kit: its total becomes
// the sum of the components' totals still on the note (the line deleted when nothing is left),
// with the note's totals, in one transaction.
void AtualizaValorKit(int idMovimento, int idKit);
// Dissolves the note's kit: its kit line deleted, its components loose again, the note's totals;
// false when the kit has no kit line on the note.
bool DesagrupaKit(int idMovimento, int idKit);

// Spreads `total` over `pesos` in cents (largest remainders), the parts adding up to it exactly.
QList<Currency> RateiaEmCentavos(Currency total, const QList<Currency>& pesos);

// The note's balance of a product (and grade, when above 0) that a return can take back.
double SaldoDevolucao(int idMovimento, int idMercadoria, int codGrade = 0, int idKit = 0);

// --- return of everything, confirmation, leaving ------------------------------------------------

// Lists every good the note (or its kit, in kit mode) still holds, each at its average price.
void DevolveTudo(const ContextoRequisicao& c);

struct ResultadoRequisicao {
    int numero = 0;   // the requisition number; 0 when nothing was written
    RecusaVenda recusa;
};
// Confirms the owner's list in one transaction (nothing happens to an empty list). A return never
// takes back more than the note holds, even when two workstations confirm at once.
ResultadoRequisicao ConfirmaRequisicao(const ContextoRequisicao& c, const EstadoRequisicao& estado);

// The goods picked from the note's approved quote ("Mercadorias da Nota"): each row picked (a
// quantity above 0) becomes a working line at the quote's price, then the whole list is confirmed
// under one requisition number. Rows not picked write nothing.
ResultadoRequisicao ConfirmaMercadoriasDoOrcamento(const ContextoRequisicao& c, const EstadoRequisicao& estado,
                                                   const QList<MercadoriaOrcamento>& mercadorias);

// Leaves without saving: the owner's rows deleted and every pending parts request of the note
// freed of its association, in one transaction. True when there were pending requests (the
// caller warns that their associations were undone).
bool AbandonaRequisicao(const ContextoRequisicao& c);

// --- price of a line on a requisition note ------------------------------------------------------

struct ResultadoNovoPreco {
    bool gravado = false;
    RecusaVenda recusa;
    Currency minimo;   // on the refusal of a lowered price: the price of the note's payment condition
};
// The new unit price of a goods line of a note whose goods come by requisition: every goods line
// of its product gets it (a walk-in good's line alone), with the audit line "Pr.Mercadoria ..." and
// the note's totals, in one transaction. Lowered below the price of the note's payment condition it
// needs the right "Diminuir Preço de Venda na Venda" of the profile.
ResultadoNovoPreco GravaNovoPrecoLinha(int idMovimento, int idItem, Currency novo, const PerguntasVenda& perguntas);

// --- parts request of a service order -------------------------------------------------------------

// A part asked for by its description, before the goods that serve it are chosen.
struct PecaRequisitada {
    QString descricao;
    double quantidade = 0;
};
// Writes the parts asked together under one request number (counter CODREQUISICAO2), each with its
// own key (CODITEMREQ), the employee who asked, the server's date and time, pending ("P"), in one
// transaction. Rows without a description are left out; a part without a quantity above zero
// refuses the whole. Gives the request number (0 when nothing was written).
int GravaPecasRequisitadas(int idMovimento, int idSolicitante, const QList<PecaRequisitada>& pecas, RecusaVenda& recusa);
