#pragma once
// Reports of a service business: the service price table, the list of open or closed service
// orders (or, in note mode, of every sale note) with their service, parts and outside-service
// values, and the orders or notes of a customer or plate.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>

#include <vector>

namespace OrdensServico {

// The message of a closed-notes run without both dates.
QString RecusaPeriodo(bool encerrada, const QDate& inicio, const QDate& fim);

// "Relação dos Serviços": every service by name; `somenteComValor` only those with a value.
Relatorio::Definicao TabelaServicos(bool somenteComValor, bool logomarca);

// "Relação de Ordem de Serviço".
struct FiltroLista {
    QDate inicio, fim;                 // either may be empty (open period)
    int ordem = 0;                     // emission, closing, number, customer name
    bool encerrada = false;            // "Situação"
    bool agrupaPlano = false;          // "Agrupar por Plano de Pagto"
    int plano = -1, tipoNota = -1, vendedor = -1;
    QString nomeTipoNota;
    bool notasVenda = true;            // "Sair Nota de Venda": goods notes too
    bool porFechamento = true;         // "Data do Filtro" of closed orders
    bool somenteTotais = false;
    bool modoNota = false;             // opened as "Relatório analítico II": every note, city column
};
QString TituloLista(const FiltroLista& f);
Relatorio::Definicao ListaOrdens(const FiltroLista& f, bool logomarca);

// "Relatório por Cliente".
enum class TipoNota { OrdemServico, VendaPecas, Todas };
enum class Cidade { Dentro, Fora, Todos };
struct FiltroCliente {
    QDate inicio, fim;
    int ordem = 0;                     // emission, closing, number, plate
    bool encerrada = true;
    int cliente = 0;
    QString placa;                     // filters when longer than one character
    TipoNota tipoNota = TipoNota::OrdemServico;
    bool porPlaca = false;             // "Agrupar por" "Placa", else "Cliente"
    Cidade cidade = Cidade::Todos;
    bool consignada = false;           // a consignment shop: net, discount and gross columns
};
QString TituloCliente(const FiltroCliente& f);
Relatorio::Definicao PorCliente(const FiltroCliente& f, bool logomarca);

} // namespace OrdensServico
