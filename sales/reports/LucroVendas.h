#pragma once
// "Demonstrativo de Lucro": per closed sale note its value, the recorded cost of its goods, the
// profit, markup and profit percentage; or each note spread over the payment species it was paid
// with, its surcharge taken as an expense.

#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace LucroVendas {

struct Filtro {
    QDate inicio, fim;              // either may be empty (open period)
    bool porEmissao = true;         // "Data de Emissão" (else the closing date)
    int ordem = 0;                  // date, number (as text), value
    bool porEspecie = false;        // "Sair por forma de pagamento"
    int romaneio = 0;               // packing-list number typed (0 none)
    int idRomaneio = 0;             // its movement
};

struct Linha {
    QDate fechamento, emissao;
    QString numero, cliente, especie;
    Currency valorNota, custo, lucro;
    std::optional<double> markup, percentual;
    // By species: the instalments paid in it, and the share of cost and surcharge they carry.
    Currency parcela, despesa;
};

// The packing list (a quote) of that number: its movement, 0 when none.
int AchaRomaneio(int numero);
std::vector<Linha> Linhas(const Filtro& f);
QString Titulo(const Filtro& f);
Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca);

} // namespace LucroVendas
