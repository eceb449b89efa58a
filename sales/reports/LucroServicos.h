#pragma once
// "Demonstrativo de Lucro em Serviços": per closed service order (or goods note) the service and
// parts values, their costs, the consumables, optionally the commission and the taxes, and what is
// left ("sobra").

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace LucroServicos {

enum class TipoNota { OrdemServico, VendaPecas, Todas };
enum class Ordem { Fechamento, Numero, Valor };

struct Filtro {
    QDate inicio, fim;          // either may be empty (open period)
    Ordem ordem = Ordem::Fechamento;
    TipoNota tipo = TipoNota::OrdemServico;
    int tipoLancamento = 0;     // note kind (> 0 filters)
    int cliente = 0;            // > 0 filters
    QString nomeCliente;        // for the title
    bool somenteServicos = false;   // "Exibir no Relat.somente Serviços"
    bool comissao = false;
    bool impostos = false;
};

struct Linha {
    QDate fechamento;
    QString numero, cliente;
    int idMovimento = 0;
    Currency valorNota, liqMercadorias, acrescimo, liqServico, externo, consumo, custoPecas, custoServicos;
    Currency lucroPecas, comissao, imposto, sobra;
    std::optional<double> markup;   // empty unless both parts profit and cost are above 0
    double sobraPercentual = 0;
};

// The rows; with `somenteServicos` only those with a net service value above 0.
std::vector<Linha> Linhas(const Filtro& f);
QString Titulo(const Filtro& f);
// The services layout with `somenteServicos`, the wide one with commission or taxes, else the main one.
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca);

} // namespace LucroServicos
