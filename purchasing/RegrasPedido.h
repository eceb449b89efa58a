#pragma once
// The purchase order rules that need no window: the receipt of an order into an entry note (with
// the split of what is missing into a new order), the search filter of the order list, and the
// printed order's text and page rows.

#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace RegrasPedido {

// --- receipt ------------------------------------------------------------------------------------

// An entry note (TIPO 2, not deleted) of the supplier with this number: its id, or 0.
struct NotaEntrada {
    int idMovimento = 0;
    bool encerrada = false;   // closed (DTFECHAMENTO set)
};
NotaEntrada ProcuraNota(const QString& numero, int idCliFor);

struct Recebimento {
    int codPedido = 0;
    QString numeroNota;
    QDate chegada;
    bool desdobra = true;      // "Desdobrar pedido restante": split what is missing into a new order
    int notaExistente = 0;     // an open note of the same number and supplier to add the items to
    bool trabalhaGrade = false;
};

struct ResultadoRecebimento {
    int idMovimento = 0;
    Currency valorItens;        // the value the note's items added
    int itensNota = 0;
    bool semSaldo = false;      // a split was asked but nothing was missing
    int pedidoNovo = 0;         // the order split off (0 when none)
    Currency totalPedidoNovo;
    QStringList log;            // "<item key> <price>" of each item copied to the new order
};

// Writes the entry note (new, or the items added to `notaExistente`) from the received
// quantities of the order's registered items, and with `desdobra` splits the pending quantities
// off into a new open order (the received one is closed with DTBAIXA = the arrival date and its
// forecast payables deleted). Everything in one transaction: on any refusal nothing is written
// and std::runtime_error carries the database's text.
ResultadoRecebimento RecebePedido(const Recebimento& r);

// --- search ---------------------------------------------------------------------------------------

enum class Situacao { Ativo, Encerrado, Cancelado, Todos };
enum class CampoBusca { Nome, Numero };
enum class Criterio { ComeceCom, Contenha, IgualA, QualquerTermo, TodosOsTermos };
// The criteria as the search windows list them, in the order of Criterio.
QStringList NomesCriterio();

struct FiltroBusca {
    QString where;       // fixed text with ":NAME" markers
    QVariantMap valores;
    QString legivel;     // the statement as the user would read it (for the SQL panel)
};
// The text criterion of a search list on one column, its values bound (the wildcards typed taken
// literally): `w` gets the condition with ":NAME" markers, `legivel` the same as the user reads it.
void AcrescentaCriterio(const QString& coluna, Criterio criterio, const QString& texto, QString& w, QString& legivel,
                        QVariantMap& valores);
FiltroBusca MontaFiltro(Situacao s, CampoBusca campo, Criterio criterio, const QString& texto, const QDate& de,
                        const QDate& ate);

// --- printed order -------------------------------------------------------------------------------

struct Empresa {
    QString nome, endereco, telefone, cidade;
};
// Where the printed order takes the company's identification from (set at start-up; by default
// the report name and the default city).
extern std::function<Empresa()> DadosEmpresa;
Empresa EmpresaAtual();

struct ItemImpresso {
    int codigoMercadoria = 0;
    QString codigoPadrao, descricao;
    double quantidade = 0, valor = 0, valorTotal = 0, ipi = 0;
};
struct PedidoImpresso {
    int codPedido = 0;
    QString numero, fornecedor, cidadeUF, condicao, forma, transportadora, tipoFrete, vendedor, observacao;
    QDate data;
    Currency frete, desconto, despesa, total;
    QList<ItemImpresso> itens;
};
// Reads the order at this key (VW_PEDIDOBUSCA and its item list).
PedidoImpresso CarregaPedidoImpresso(int codPedido);

// The text print for a dot-matrix printer (ESC/P), lines ending CR LF; `codigoPadrao` prints the
// standard code instead of the system's product id; `larguraObservacao` is where long remark
// lines are broken.
QByteArray TextoPedido(const PedidoImpresso& p, const Empresa& e, bool codigoPadrao, int larguraObservacao = 80);

// The page report's item rows: 44 at least, the extra ones empty.
struct LinhaItemPagina {
    QString item, codigo, descricao, quantidade, valor, valorTotal, ipi;
};
QList<LinhaItemPagina> LinhasPagina(const PedidoImpresso& p, bool codigoPadrao);

} // namespace RegrasPedido
