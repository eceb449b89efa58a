#pragma once
// What the point-of-sale program writes: a sale is a movement of TIPO "1" and note kind 3 with
// its fiscal-note row and its goods lines ("M"). Keys come from the key counters (atomic across
// every terminal and the main program; the NFC-e number from "CODNFCE", which the main program
// draws from too); each step (header with its fiscal-note row, one item, a conversion, a cancel)
// is one transaction, so a refused step leaves nothing half-written.

#include "platform/core/Currency.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace Ecf {

// A step refused by the sale's own rules (not by the database), with the message for the operator.
class RecusaVenda : public std::runtime_error {
public:
    explicit RecusaVenda(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

QString MensagemSemClienteAvulso();   // VE_CLIENTE_AVULSO missing
QString MensagemSemPlanoPadrao();   // VE_PLANO_NV missing

// The walk-in customer (VE_CLIENTE_AVULSO) and the default payment plan (VE_PLANO_NV); nullopt
// when not set (an empty value counts as not set).
std::optional<int> ClienteAvulso();
std::optional<int> PlanoPadrao();

// Which CFOP rule an item follows: a line typed on the sale screen or one copied from a pre-sale.
enum class OrigemItem { TelaVenda, PreVenda };

struct FiscalItem {
    int codCfop = 0;
    int codAliquota = 0;
    QString codCst;
};
// The CFOP, rate code and CST of a new line of the product, from its tax data and the
// parameters VE_CFOP_NFCE, ES_CFOP_PADRAO_060, ES_CFOP_PADRAO_000, VE_ALIQUOTA_NFCE, VE_CST_NFCE.
// A product whose rate code has no rate row counts as having neither rate nor CST.
FiscalItem RegraFiscalItem(int idMercadoria, OrigemItem origem);

struct CabecalhoVenda {
    int idCliFor = 0;
    int codCondicao = 0;
    int idUsuario = 0;          // opener, closer and seller
    bool vinculoProprio = false;   // ID_MOVIMENTO_CF = its own id (a converted pre-sale)
    Currency valorMercadorias, valorDesconto, valorNota;
};
struct VendaCriada {
    int idMovimento = 0;
    QString numero;   // the NFC-e number
};
// Inserts the header and its fiscal-note row (in the caller's transaction, or one of its own).
VendaCriada InsereVenda(const CabecalhoVenda& c);

// Inserts one goods line of the sale and returns its id.
int InsereItem(int idMovimento, int idMercadoria, const FiscalItem& f, double quantidade, Currency unitario, Currency total);

// Sum of the totals of the sale's lines whose quantity is not 0.
Currency SomaItens(int idMovimento);
int QuantidadeItens(int idMovimento);

// F8 of an ordinary sale: the header's goods and note values become the total, closed today.
void FechaValoresVenda(int idMovimento, Currency total);

// Cancels the sale: its header is marked deleted ("E") and the pre-sale converted into it (if
// any) is released (its link cleared), in one transaction.
void CancelaVenda(int idMovimento);

// Removes a line and writes the new total into the header; returns the total (0 when no line is
// left). A line already removed changes nothing but the header is rewritten all the same.
Currency ExcluiItem(int idItem, int idMovimento);

// Item discount or surcharge.
enum class TipoAjuste { Desconto, Acrescimo };
enum class FormaAjuste { Percentual, Valor };
// The new unit price; nullopt with the reason when refused (a percentage above 100, an amount
// above the unit price).
struct AjusteItem {
    std::optional<Currency> novoUnitario;
    QString recusa;
};
AjusteItem CalculaAjuste(TipoAjuste tipo, FormaAjuste forma, Currency unitario, Currency valor);
// Writes the line's new unit price and total (unit price × quantity) and returns the sale's new
// running total.
Currency GravaAjusteItem(int idItem, int idMovimento, Currency novoUnitario);

// Pre-sale conversion: copies the main program's sale note into a new sale of the operator's
// terminal (header with the note's values and its own NFC-e number, fiscal-note row, the lines
// of positive quantity) and links the note to it, all in one transaction. Refused (nothing
// written) when the note was converted meanwhile on another terminal or was deleted.
struct Conversao {
    VendaCriada venda;
    int idCliFor = 0;
    QString nomeCliente;
    QString numeroPreVenda;
    Currency valorNota, valorDesconto;
};
// Throws RecusaVenda (109 / 251 / already converted) with nothing written.
Conversao ConvertePreVenda(int idPreVenda);
QString MensagemPreVendaJaConvertida();

// The balances of the sale's products: per product up to 500 lines (product and grade balances),
// the whole stock above.
void AtualizaEstoqueVenda(int idMovimento);

} // namespace Ecf
