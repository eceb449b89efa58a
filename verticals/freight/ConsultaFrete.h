#pragma once
// The lists the freight windows pick from (owners and drivers by their customer category, every
// customer as shipper or recipient, an owner's tractors and trailers) and the freight search of the
// consultation. Every typed value is bound; the searched column comes from a fixed list.

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Frete {

struct ItemLista {
    int id = 0;
    QString nome;
};
// Customers whose category is one of the two settings (owners: TR_CAT_CONTRATADO1/2; drivers:
// TR_CAT_MOTORISTA1/2), by name.
QList<ItemLista> Proprietarios();
QList<ItemLista> Motoristas();
// Every customer record, by name.
QList<ItemLista> Clientes();
// The owner's vehicles of a category (TR_CAVALINHO tractors, TR_CARRETA trailers): the plate and
// the category name.
QList<ItemLista> Cavalos(int idProprietario);
QList<ItemLista> Carretas(int idProprietario);

enum class SituacaoBusca { Ativo, Encerrado, Cancelado, Todos };
enum class CampoBusca { Nome, Numero, Motorista, Veiculo, Carreta };
enum class CriterioBusca { ComeceCom, Contenha, IgualA, QualquerTermo, TodosOsTermos };

struct FiltroBusca {
    SituacaoBusca situacao = SituacaoBusca::Ativo;
    CampoBusca campo = CampoBusca::Nome;
    CriterioBusca criterio = CriterioBusca::Contenha;
    QString texto;
    QDate inicio, fim;   // ignored for active freights
};

struct LinhaBusca {
    int codFrete = 0, numero = 0, ctrc = 0;
    QDate data, dtFechamento;
    QString proprietario, motorista, placa1, placa2, fechadoPor;
    Currency valorTotal;
};
QList<LinhaBusca> BuscaFretes(const FiltroBusca& f);

} // namespace Frete
