#pragma once
// Monthly depreciation of an asset item in calendar-month steps from its acquisition date: each
// step adds one month to the previous step's date (a day the month lacks becomes its last day, and
// the steps keep that day from then on); the life ends after TEMPO x 12 steps.

#include "platform/core/Currency.h"

#include <QDate>

#include <optional>

struct Depreciacao {
    QDate fim;                          // the date of the last step
    int meses = 0;                      // steps taken by `hoje` (at most TEMPO x 12)
    Currency mensal;                    // yearly rate / 12 x value / 100
    std::optional<Currency> doMes;      // the month's depreciation while the life lasts
    Currency contabil;                  // book value: value less the months taken, never below 0
};

// `taxaAnual` in per cent; `tempo` in years.
Depreciacao CalculaDepreciacao(Currency valor, const QDate& aquisicao, Currency taxaAnual, int tempo, const QDate& hoje);
