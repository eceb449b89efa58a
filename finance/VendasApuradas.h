#pragma once
// The period's sales as the income statement and the result statement count them, summed on the
// sale notes themselves (through the date index of the movement table; the rules of the cost view
// VW_NOTAFISCAL_CUSTO: a sale is a sale-side note, not deleted, closed, of a kind that sells or of
// no kind; the plan is "A VISTA" without a condition or with one instalment due at once; the goods
// cost is each note's lines' cost as ENS_MOVIMENTO_CUSTO keeps it, rounded to the cent, the
// third-party service cost the note's services).

#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace VendasApuradas {

struct Soma {
    int mes = 0;        // of the date filtered (1 to 12)
    QString plano;      // "A VISTA" or "A PRAZO"
    // Services net of their discount, external services, consumption material, third-party
    // service cost, goods less discount plus surcharge, goods cost.
    Currency servico, externo, consumo, custoServico, venda, custo;
};

// By month and plan, the notes of `inicio`..`fim` by their emission date (`porEmissao`) or their
// closing date. The service columns are read only when `servicos`, the third-party service cost
// only when `custoTerceiros`; otherwise they come as 0.
QList<Soma> Somas(const QDate& inicio, const QDate& fim, bool porEmissao, bool servicos, bool custoTerceiros);

} // namespace VendasApuradas
