#pragma once
// The summaries of the closed sales of a period, one line per key (product group and subgroup,
// seller, payment condition, day, product type, payment species): sale value, cost, profit, markup
// and profit percentage, and for some the cash and credit split and each line's share.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ResumoVendas {

enum class Membro { Grupo, Vendedor, Condicao, Diario, TipoProduto, Especie };

// What a member is: its window, caption, page heading and order choices.
struct Descricao {
    const char* janela;        // object name of the window
    const char* legenda;
    const char* cabecalho;     // page heading
    QStringList ordens;        // the order box, the key first
    int ordemPadrao;
    bool pecasOS;              // offers "Incluir Peças de OS"
    bool porItem;              // reads the sold lines (else the notes)
};
const Descricao& Descreve(Membro m);

struct Filtro {
    Membro membro = Membro::Grupo;
    QDate inicio, fim;
    bool porEmissao = false;       // the period on the emission date (else the closing date)
    bool pecasOS = false;          // "Incluir Peças de OS": parts sold on service orders count
    int ordem = 0;                 // index in Descreve(membro).ordens
    // By group: names chosen ("" none), grouping 0 group/subgroup, 1 group only, 2 subgroup only.
    QString grupo, subgrupo, fabricante;
    int agrupar = 0;
    bool porQuantidade = false;    // "Totalizar por" "Quantidade"
    // By seller: 0 local sales, 1 outside the city, 2 all; the nickname a user without the
    // profile right is limited to ("" = every seller).
    int cidade = 2;
    QString somenteVendedor;
    // By product type: 0 product type, 1 generic, 2 price type, 3 list type.
    int agrupamento = 0;
};

struct Linha {
    QString chave, chave2;         // the key(s); the day as dd/mm/yy in the daily member
    QDate data;
    Currency venda, custo, lucro, avista, aprazo;
    double quantidade = 0;
    double markup = 0;
    std::optional<double> plucro;
    double vendap = 0;             // share of the total, in %
};

std::vector<Linha> Linhas(const Filtro& f);

// The title line: the date kind, ": ", the period, and the filters' own words.
QString Titulo(const Filtro& f);

struct Opcoes {
    bool logomarca = false;
    bool custoLucro = true;        // seller member: "Sair Custo/Lucro"
    bool totais = true;            // the summary band
};
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, const Opcoes& o);

} // namespace ResumoVendas
