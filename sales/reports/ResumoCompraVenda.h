#pragma once
// "Resumo Compra/Venda": eight totals of a period on one page — the goods sold, their recorded
// cost and the gross profit; the purchase notes and the sale notes; the current stock at sale
// price, at cost and the difference.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>

#include <functional>

namespace ResumoCompraVenda {

enum class Tipo { Contabil, NaoContabil, Todas };
enum class Situacao { Ativas, Encerradas, Todas };

// "Tipo", "Data do Intervalo" and "Situação" choose the purchase notes only.
struct Filtro {
    QDate inicio, fim;
    Tipo tipo = Tipo::Contabil;
    bool porEmissao = false;        // "Emissão" (else "Movimento", the entry date)
    Situacao situacao = Situacao::Encerradas;
    bool notaTipo1 = false;         // "Não Contábil": the answer "Sim" to "Sair NF tipo 1:"
};

struct Totais {
    Currency valorVenda, valorCusto, lucro;
    Currency compras, vendas;
    Currency estoqueVenda, estoqueCusto, lucroEstoque;
};

// The totals, each step announced to `progresso` before it runs.
Totais Calcula(const Filtro& f, const std::function<void(const QString&)>& progresso = {});
QString Titulo(const Filtro& f);
Relatorio::Definicao MontaRelatorio(const Totais& t, const Filtro& f, bool logomarca);

} // namespace ResumoCompraVenda
