#pragma once
// "Requisições": the parts requisitions of a period (items entered under a requisition number),
// one line per requisition, date and note; the items of one requisition; the period's list for
// the generic printout; and one requisition printed on the requisition printer.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <memory>
#include <vector>

class DataSet;
struct PerguntasVenda;

namespace ListaRequisicoes {

struct Requisicao {
    int codigo = 0;
    QDate lancamento;
    QString numero, apelido, nome, nomeFantasia;
    double quantidade = 0;     // negative: a return
};

// Columns the list may be sorted by (the grid's titles); anything else keeps the requisition order.
enum class Ordem { Requisicao, Data, Numero, Apelido, Nome, NomeFantasia, Quantidade };
std::vector<Requisicao> Requisicoes(const QDate& inicio, const QDate& fim, Ordem ordem = Ordem::Requisicao);

struct Item {
    int codigoMercadoria = 0;  // 0 for loose goods
    QString codigoPadrao, mercadoria;
    double quantidade = 0;
    Currency valor;
    QTime lancamento;
};
// The items of a requisition whose product has a code of the standard code type.
std::vector<Item> Itens(int codRequisicao);

enum class Visao { Todas, Vendas, Devolucoes };
// The period's items for the printout (the sale/return choice applied per item), its title.
std::unique_ptr<DataSet> ListaPeriodo(const QDate& inicio, const QDate& fim, Visao visao);
QString TituloPeriodo(const QDate& inicio, const QDate& fim, Visao visao);

// The requisition as a text document to the requisition printer (VE_PORTA_REQ), after asking
// "Imprimir Requisição?" through `perguntas` when `pergunta`.
void ImprimeRequisicao(int codRequisicao, bool pergunta, const PerguntasVenda& perguntas);

} // namespace ListaRequisicoes
