#pragma once
// "Relatório analítico de Vendas": every sold or returned goods line of the closed sale notes of a
// period, by seller, by customer, by closing date, or per customer with each product of a note
// summed (a product sold and fully returned on the note drops out). A returned line prints with a
// negative quantity, the type "DEVOLUCAO", and reduces the totals.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>

#include <vector>

namespace AnaliticoVendas {

enum class Arranjo { Vendedor = 1, Cliente = 2, Data = 3, ClienteAgrupado = 4 };
// The menu items' captions in arrangement order.
QString NomeArranjo(Arranjo a);

struct Filtro {
    Arranjo arranjo = Arranjo::Vendedor;
    QDate inicio, fim;
    bool porEmissao = false;          // "Tipo Data": issue date, else closing date
    int vendedor = -1, cliente = 0, tipoNota = -1;
    int grupoFora = -1;               // " Não sair mercadorias deste grupo no relatório "
    bool mudaPagina = false;          // "Mudar pág.quando mudar Vendedor"
    bool sairPlaca = false;           // "Sair Placa"
    bool totalGeral = true;           // the seller layout's grand total
};

struct Linha {
    QDate data, fechamento;           // the chosen date column, the closing date
    QString numero, cliente, vendedor, codigo, descricao, tipoNota, tipo, placa, placaItem;
    int idMercadoria = 0;
    Currency quantidade, precoLiquido, precoCusto, total, totalCusto;
    Currency comissao;
};

std::vector<Linha> Linhas(const Filtro& f);
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca);

} // namespace AnaliticoVendas
