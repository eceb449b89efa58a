#pragma once
// "Capturar OS": sale documents (sale notes, orders, quotes, service orders) listed by number and
// their goods written into the outgoing note being edited, one row per product and unit price.
// A product whose stock does not cover the quantity is replaced by a similar product (description,
// price band, group) that has the stock; the row keeps the listed product as its original and its
// description as the row's complement. Nothing is stored here: the invoice window stores the note,
// and checks again at that moment that no other workstation invoiced the documents meanwhile.

#include "fiscal/invoices/NotaFiscal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace CapturaOS {

// What the user is told when a number is typed, in order; `documento` is empty when refused.
struct Verificacao {
    enum class Tipo { Informacao, Aviso, Erro };
    struct Mensagem {
        Tipo tipo;
        QString texto;
    };
    QList<Mensagem> mensagens;
    std::optional<NotaFiscal::DocumentoCaptura> documento;
};
// A number typed for the list: found, closed (or open ones allowed), not invoiced elsewhere
// (unless the billing queue handed it over: it is invoiced into this very note), all its goods
// registered, not already in the list.
Verificacao VerificaNumero(const NotaFiscal& nota, const QString& numero, bool daFila, const QList<NotaFiscal::DocumentoCaptura>& selecionados);

// A goods row of the documents: one per product and unit price.
struct Item {
    int idMercadoria = 0;
    int codAliquota = 0;
    QString cst;
    double saldo = 0;
    std::optional<double> saldoGrade;   // the sum of the product's grade stocks (none: no grade rows)
    QString descricao;
    double preco = 0;
    int grupo = 0;
    double quantidade = 0;
};
// `soSemSaldo`: only the rows whose product's stock is below the quantity sold.
QList<Item> Itens(const QList<int>& documentos, bool soSemSaldo);

// A similar product with stock.
struct Sugestao {
    int idMercadoria = 0;
    QString descricao;
    double preco = 0, diferenca = 0, custo = 0;
    std::optional<double> margem;   // none without a cost
    double saldo = 0;
    std::optional<double> saldoGrade;
    double difSaldo = 0;            // grade stock less stock: below 0 is stock beyond the grades
    int grupo = 0;
};
struct Sugestoes {
    QList<Sugestao> linhas;
    int caracteres = 0;   // how many leading characters of the description matched (0: nothing found)
};
// The products a description prefix, a price band and a group find, kept for one capture: items of
// one capture share prefixes and bands, so each search reaches the database once (the products
// already used and the item itself are left out afterwards).
class MemoriaSugestoes {
public:
    const QList<Sugestao>& busca(const QString& prefixo, double preco, double percentual, int grupo);

private:
    QHash<QString, QList<Sugestao>> m_buscas;
};

// Products priced within `percentual` % of the item's price, with stock, whose description begins
// like the item's (18 characters down to 5, the longest that finds any), in the item's group when
// `noGrupo`, none of `usados` nor the item itself; those with most stock beyond the grades first.
// `memoria`: the searches of this capture (none: each one asked of the database).
Sugestoes Sugere(const Item& item, double percentual, bool noGrupo, const QList<int>& usados, MemoriaSugestoes* memoria = nullptr);

// The substitute for an item short of `falta`: the first suggestion (in its group, then in any)
// with at least that much stock beyond the grades and not itself among `listados`; it joins
// `usados`. 0 when none.
int Substituto(const Item& item, double falta, double percentual, QList<int>& usados, const QList<int>& listados,
               MemoriaSugestoes* memoria = nullptr);

// The documents' goods written as rows of the outgoing note being edited (substitutes chosen for
// the products short of stock), the documents linked to the note (unless the billing queue handed
// them over: the queue linked them) and their discounts summed. Returns the rows written.
int Captura(NotaFiscal& nota, const QList<int>& documentos, bool daFila, double percentual);

// The sale-document number the billing queue hands to the next invoice window (empty: none).
QString& NumeroFila();

} // namespace CapturaOS
