#pragma once
// The quick sale's movement without its window: the product of a typed code (a quantity prefix
// "3*<code>", a barcode, an id or a standard code), its price (the condition's price list, the
// base price with the price table's or the condition's rate, a promotion leaflet), the checks of a
// line, the line written with its movement, the deletion of a line, the closing and the
// cancellation. Rules return their refusal and write nothing when they refuse; questions come
// through PerguntasVenda before anything is written; the closing and the cancellation each run in
// one short transaction.

#include "finance/ContaNova.h"
#include "platform/core/Currency.h"
#include "sales/RecusaVenda.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// The kind of a quick-sale movement: 1 sale, 2 conditional, 3 quote.
enum class ModoVendaRapida { Venda = 1, Condicional = 2, Orcamento = 3 };

// "3*7891234567895": the quantity before the first asterisk (decimal comma) and the code after
// it (20 characters at most). No asterisk: no quantity, the text as the code.
struct CodigoDigitado {
    std::optional<double> quantidade;
    QString codigo;
};
CodigoDigitado SeparaQuantidade(const QString& texto);

// The product a code names by VE_CODIGO_PREFERIDO (4 barcode of type VE_CODIGO_BARRA; 1 or 6 the
// product id; 2 the standard code: the one code that begins with it, or, with
// GE_TRABALHA_GRUPOSEQ, the code equal to it); active, not deleted products only. Not found: the
// message to show. Several standard codes beginning with it: none taken, `varios` set (the window
// lets the user pick one).
struct ProdutoEncontrado {
    int idMercadoria = 0;
    QString recusa;
    bool varios = false;
};
ProdutoEncontrado LocalizaProduto(const QString& codigo);
// The first active, not deleted product whose description begins with VE_BUSCA_MERC_VR (none when
// it is "*") followed by the text; 0 none.
int MercadoriaPorDescricao(const QString& descricao);

// The product as the entry line takes it: its description, unit price for the movement's
// condition and price table, cost, maximum discount and whether it sells in fractions.
struct ProdutoLinha {
    int idMercadoria = 0;
    QString descricao;
    Currency preco;          // the line's price
    Currency precoOriginal;  // the price before any discount (the leaflet's price when on one)
    double custo = 0;
    double descontoMaximo = 0;   // the product's own maximum discount, %
    bool fracionado = true;
    bool folheto = false;        // sold at a promotion leaflet's price
};
// `comFolheto`: with VE_ESCOLHE_PRECO the price of a leaflet item whose period holds `hoje`.
// The price: the lowest of the product's list for the condition; else the base price raised by
// the price table's rate (VE_TAXA_AVULSA), or the price of the type the operator sells by
// (`tipoPreco`, with VE_PRECO_AVULSO), or the base raised by the condition's rate.
ProdutoLinha CarregaProduto(int idMercadoria, int codCondicao, int codTaxa, const QDate& hoje, bool comFolheto, int tipoPreco = 0);
// The grades a line of the product may take: the product's active grades, or every grade with
// VE_QUALQUER_GRADE; by name.
struct GradeVenda {
    int codGrade = 0;
    QString nome;
};
QList<GradeVenda> GradesParaVenda(int idMercadoria);
// The grade a typed code names: with letter grades the name in characters 7-16, else a code of
// eight characters whose 6-8 are the grade's number; the product's only grade when the code names
// none. `codigo` is the code rewritten with the grade found (empty when none); `recusa` when the
// code names a grade the product has not.
struct GradeResolvida {
    int codGrade = 0;
    QString codigo;
    QString recusa;
};
GradeResolvida ResolveGrade(int idMercadoria, const QString& codigoDigitado);

// The promotional price of the product on the day, when an item of an active leaflet covers it.
std::optional<Currency> PrecoFolheto(int idMercadoria, const QDate& hoje);

// The movement being entered at the counter.
class VendaRapida {
public:
    VendaRapida(ModoVendaRapida modo, int idOperador);

    ModoVendaRapida modo() const { return m_modo; }
    int idMovimento() const { return m_id; }   // 0 until the first line is stored
    int codTipoNota() const { return m_tipoNota; }
    int codCondicao = 0;
    int codTaxa = 0;
    int tipoPreco = 0;    // the price type sold by (VE_PRECO_AVULSO); 0 none
    int idCliFor = 0;
    QString comprador;
    int idDependente = 0;   // the customer's dependant who buys (Outros Dados); the closing names the buyer after it
    // The event of the sale (Outros Dados with VE_COMPRADOR_VRAPIDA 3), stored with the header.
    struct Evento {
        QDate data;
        QTime hora;
        int codTipo = 0;
        QString texto;
    };
    std::optional<Evento> evento;
    struct Dependente {
        int codigo = 0;
        QString nome, complemento;
    };
    // The customer's dependants authorised to buy, by name.
    static QList<Dependente> DependentesAutorizados(int idCliFor);
    int idVendedor = 0;   // the note's seller (Outros Dados with VE_VEND_VRAPIDA); 0 none
    int idOperador() const { return m_operador; }
    // The customer's credit figures and the release of this movement (Outros Dados).
    Currency limite, limiteUsado;
    int idLiberou = 0;
    QString motivoLimite, motivoAtraso;

    // A line as confirmed on the entry line.
    struct Linha {
        ProdutoLinha produto;
        double quantidade = 1;
        Currency preco;   // the unit price typed or taken
        int codGrade = 0;
        int idVendedor = 0;
    };
    // Field the refusal concerns: "PRECO", "QUANTIDADE", "GRADE".
    struct Recusa {
        QString mensagem;
        QString campo;
        bool recusada() const { return !campo.isEmpty(); }
    };
    // The checks of the line in their order (cost, price, item discount, quantity, credit limit,
    // whole units, stock), then the line written with the movement (the movement itself with its
    // first line) in one transaction; the product's grade balance afterwards.
    Recusa LancaItem(const Linha& linha, const PerguntasVenda& perguntas);
    // Deletes a line and brings the totals up to date.
    void ExcluiItem(int idItem);
    // "Alterar ítem": a stored line with a new quantity and unit price, under the checks of the
    // entry line's price (cost, price, item discount against the line's original price); the
    // line, the totals and the header in one transaction, the product's balance afterwards.
    Recusa AlteraItem(int idItem, double quantidade, Currency preco, const PerguntasVenda& perguntas);
    // The payment condition chosen in Outros Dados. Changed with lines already stored (and
    // VE_MUDANCA_CPAGTO above 1, without price tables of VE_TAXA_AVULSA), the product lines take
    // the new condition's price as the entry line would give it, their original price kept; 2
    // asks first (declined: the condition changes, the prices stay), 3 tells. The lines, the
    // totals and the header's condition are written in one transaction. True when repriced.
    bool TrocaCondicao(int novaCondicao, const PerguntasVenda& perguntas);
    // The price table chosen in Outros Dados (VE_TAXA_AVULSA). Changed from a table to another with
    // lines stored, the lines are repriced whatever VE_MUDANCA_CPAGTO says (2 still asks first, 3
    // tells). True when repriced.
    bool TrocaTaxa(int novaTaxa, const PerguntasVenda& perguntas);

    struct Item {
        int idItem = 0;
        int idMercadoria = 0;
        QString descricao;
        double quantidade = 0;
        Currency valor, total;
        QString grade;
        QString codigoPadrao;   // the product's code of the type ES_COD_PADRAO
        QString localizacao;    // where the product is kept
    };
    QList<Item> Itens() const;
    Currency ValorMercadorias() const;

    // --- closing ----------------------------------------------------------------------------------
    // The item-by-item discount and the maximum discount of the note (per product its own maximum,
    // else `percMaximo`).
    struct Descontos {
        Currency descontoItem;
        Currency descontoMaximo;
    };
    Descontos CalculaDescontoItens(double percMaximo) const;
    // The note's discount against the room the items leave (their maximums less their own
    // discounts, VE_DESC_MAX_MERC for products without one). Within the room it passes (with
    // VE_EXIBIR_DESCONTO only under the right "Efetuar Desconto na Nota"); beyond it the user keeps
    // it (right "Dar desconto além do permitido", within the authorising profile's own maximum),
    // lowers it to the room, or drops it. `desconto` comes back as it stands then (lowered, or
    // zero); a refusal (campo "DESCONTO") when it may not stand at all.
    Recusa VerificaDescontoNota(Currency& desconto, const PerguntasVenda& perguntas) const;

    // The sale's number: the next of CODNOTAVENDA, six digits (drawn before the receivables are
    // asked, which carry it; a closing that fails leaves it unused).
    static QString NovoNumero();
    struct Fechamento {
        QString numero;
        Currency desconto, acrescimo;
        Currency valorNota;
        int codEspecie = 0;                    // 1 cash, 2 cheque, 3 card, 6 store credit, 0 none
        std::optional<PlanoParcelas> parcelas; // the receivables asked (sale with invoicing)
        bool fecha = false;                    // closing stamps (sale with invoicing)
        QDate data;
    };
    // Numbers the movement, writes the receivables, the closing stamps,
    // the release row (TIPOLIBERADO "4") when someone released it, the payment species and the
    // products' procedures, in one transaction. A refusal of the database throws with nothing
    // kept: the movement stays open and unnumbered.
    QString FechaVenda(const Fechamento& f);
    // The print box: the text printed on the note (delivery place and due dates) stored with the
    // condition in force.
    void GravaTermo(const QString& termo);
    // Whether another movement already has the plate.
    bool PlacaJaLancada(const QString& placa) const;
    // The walk-in vehicle of the movement stored at once (the city always CF_CIDADE_PADRAO).
    void GravaVeiculoAvulso(const QString& placa, const QString& renavam);
    // The print form's note-kind line: the kind's name and the species' group, "/"-ended, in 30
    // characters, then the operator's nickname in 9.
    QString TipoNotaImpressao() const;
    // STATUS "E" with the deletion audit in one transaction; the grade balances of its products
    // afterwards. The lines stay with the deleted movement.
    void CancelaVenda(int funcionario);

private:
    bool atualizaPrecos(const PerguntasVenda& perguntas);
    void gravaCabecalho();
    void gravaEvento();
    void totaliza();
    ModoVendaRapida m_modo;
    int m_operador = 0;
    int m_id = 0;
    int m_tipoNota = 0;
};
