#pragma once
// A month of sales for the report tests: two sellers (one with a goods rate, one without), a cash and
// a term payment condition, a sale kind and a quote kind, and helpers that close notes on a date.

#include "tests/sales/AmbienteVenda.h"

#include <QDate>

#include <optional>

struct MesVendas : AmbienteVenda {
    MesVendas();
    int ana = 0;       // seller with a 2.5 % goods rate
    int bruno = 0;     // seller without a rate
    int avista = 0;    // payment condition: one instalment due at once
    int aprazo = 0;    // payment condition: three instalments
    int venda = 0, orcamento = 0;
    int cliente_ = 0;
    QDate dia(int d) const { return QDate(2026, 3, d); }

    int funcionario(const QString& apelido, double comissaoPeca);
    int condicao(const QString& nome, int parcelas, int intervalo);
    // A note closed (when `fechamento` is valid) with its goods value, discount and surcharge; the
    // note value is goods − discount + surcharge + services.
    struct Nota {
        int vendedor = 0;
        int condicao = 0;
        double mercadorias = 0, desconto = 0, acrescimo = 0, servicos = 0;
        QDate emissao, fechamento;
        int tipo = 0;
        int especie = 0;
    };
    int notaFechada(const Nota& n);
    int grupo(const QString& nome);
    int produto(const QString& nome, int codGrupo);
    // A goods line with its recorded unit cost (none: NULL).
    void itemCusto(int nota, int produto, double qt, double preco, std::optional<double> custo);
};
