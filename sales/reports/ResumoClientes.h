#pragma once
// "Resumo de Vendas por Cliente": per customer the total bought in a period, ranked, or month by
// month with the total and the average. Computed in memory for the run: nothing is written, so
// two workstations running it at once never touch each other's figures.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataSet;

namespace ResumoClientes {

enum class Ordem { Nome, MaiorCompra, MenorCompra };
enum class TipoNota { OrdemServico, VendaPecas, Todas };
enum class Modelo { Total, SeisMeses, DozeMeses };
enum class Cidade { Dentro, Fora, Todos };

struct Filtro {
    QDate inicio, fim;
    Ordem ordem = Ordem::MaiorCompra;
    int primeiros = 0;                  // "Sair primeiros" (0 all)
    TipoNota tipoNota = TipoNota::Todas;
    bool somenteCadastrados = true;
    Modelo modelo = Modelo::Total;
    Cidade cidade = Cidade::Todos;
    bool bruto = false;                 // "Bruto": the goods' value instead of the note's
};

// Months the period spans: the smallest k >= 1 with the start plus k months after the end.
int Meses(const QDate& inicio, const QDate& fim);
// Why the run cannot start (missing dates, a period longer than the model), empty when it can.
QString Recusa(const Filtro& f);

struct Cliente {
    QString nome;
    Currency valor, pecas, servico;     // total model
    std::vector<Currency> meses;        // month model: one per month of the period
    Currency total, media;
};

struct Resultado {
    QStringList rotulosMeses;           // "mm/yyyy" of each month of the period
    std::vector<Cliente> clientes;      // in the chosen order
};

Resultado Calcula(const Filtro& f);
QString Titulo(const Filtro& f);
// The list the generic printout prints; `servicos` adds the parts and service columns.
std::unique_ptr<DataSet> Lista(const Resultado& r, const Filtro& f, bool servicos);

} // namespace ResumoClientes
