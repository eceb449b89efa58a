#pragma once
// Percentage adjustment of one price column over many products: every product with a positive
// price in the column, optionally only one group and/or subgroup. The run is one transaction
// with its audit line: a refusal half-way changes nothing.

#include <QString>
#include <QStringList>

#include <functional>

struct PedidoReajuste {
    enum class Coluna { PrecoVenda, PrecoCusto, PrecoCompra };
    double percentual = 0;
    Coluna coluna = Coluna::PrecoVenda;
    int grupo = 0;              // above 0 = chosen
    QString nomeGrupo;
    int subgrupo = 0;
    QString nomeSubgrupo;
    int funcionario = 0;        // who confirmed the run (audit)
};

QString NomeColunaReajuste(PedidoReajuste::Coluna c);
// "REAJUSTE DO PR.VENDA DO GRUPO: X - PERCENTUAL: 5,00%".
QString TextoAuditoriaReajuste(const PedidoReajuste& p);

// Adjusts the products, reporting each description to `progresso`; returns how many were
// adjusted. Throws std::runtime_error (the database's text) when the run was refused: nothing
// was changed then.
int ExecutaReajuste(const PedidoReajuste& p, const std::function<void(const QString&)>& progresso = {});
