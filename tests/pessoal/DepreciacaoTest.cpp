// Monthly depreciation in calendar-month steps, through month ends and leap years.
#include "framework/Depreciacao.h"

#include <gtest/gtest.h>

// Each case gives a purchase and a day to look from, and checks the end of life, the monthly steps
// taken, the month's depreciation and the book value. With 10 a month, two steps leave 1200 − 20 =
// 1180.
TEST(Depreciacao, PassosMensaisAteOFimDaVida)
{
    struct Caso {
        const char* nome;
        QDate aquisicao;
        Currency taxa;
        // Life in years: 5 from 10/05/2023 ends on 10/05/2028.
        int tempo;
        QDate hoje;
        QDate fim;
        // Steps reached by the day looked from, no more than the life holds: the case five months
        // after the end still has 12.
        int meses;
        // Empty when there is no depreciation for the month: before the first step, after the end
        // of life, or without a rate.
        std::optional<Currency> doMes;
        Currency contabil;
    };
    const Currency valor(1200);
    const Currency dez(10);   // 10 % a year on 1200: 10,00 a month
    // The last day of life still has its monthly amount; the days after it have none. Without a
    // rate the steps are still counted, 12 in a year, but the value stays at 1200. At 30 % the
    // month is 1200 × 0.30 / 12 = 30, and 60 steps would take 1800.
    const std::vector<Caso> casos = {
        {"comprado hoje", QDate(2023, 5, 10), dez, 5, QDate(2023, 5, 10), QDate(2028, 5, 10), 0, std::nullopt, valor},
        {"um dia antes do primeiro passo", QDate(2023, 5, 10), dez, 5, QDate(2023, 6, 9), QDate(2028, 5, 10), 0, std::nullopt, valor},
        {"no primeiro passo", QDate(2023, 5, 10), dez, 5, QDate(2023, 6, 10), QDate(2028, 5, 10), 1, Currency(10), Currency(1190)},
        // 31/01 steps to 28/02 and keeps the 28th: the life of one year ends on 28/01.
        {"31/01 ano comum", QDate(2023, 1, 31), dez, 1, QDate(2023, 3, 27), QDate(2024, 1, 28), 1, Currency(10), Currency(1190)},
        {"31/01 ano comum no dia 28", QDate(2023, 1, 31), dez, 1, QDate(2023, 3, 28), QDate(2024, 1, 28), 2, Currency(10), Currency(1180)},
        // In a leap year the steps fall on the 29th.
        {"31/01 ano bissexto", QDate(2024, 1, 31), dez, 1, QDate(2024, 2, 29), QDate(2025, 1, 29), 1, Currency(10), Currency(1190)},
        {"31/01 bissexto antes do dia 29", QDate(2024, 1, 31), dez, 1, QDate(2024, 3, 28), QDate(2025, 1, 29), 1, Currency(10), Currency(1190)},
        {"no fim da vida", QDate(2024, 1, 31), dez, 1, QDate(2025, 1, 29), QDate(2025, 1, 29), 12, Currency(10), Currency(1080)},
        {"depois do fim: sem depreciação do mês", QDate(2024, 1, 31), dez, 1, QDate(2025, 6, 1), QDate(2025, 1, 29), 12, std::nullopt,
         Currency(1080)},
        {"vida zero", QDate(2020, 1, 1), dez, 0, QDate(2024, 1, 1), QDate(2020, 1, 1), 0, std::nullopt, valor},
        {"sem taxa", QDate(2020, 1, 1), Currency(), 5, QDate(2021, 1, 1), QDate(2025, 1, 1), 12, std::nullopt, valor},
        // 30 % a year for 5 years passes 100 %: the book value stops at zero.
        {"taxa vezes vida acima de 100%", QDate(2018, 1, 1), Currency(30), 5, QDate(2023, 1, 1), QDate(2023, 1, 1), 60, Currency(30),
         Currency()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Depreciacao d = CalculaDepreciacao(valor, c.aquisicao, c.taxa, c.tempo, c.hoje);
        EXPECT_EQ(d.fim, c.fim);
        EXPECT_EQ(d.meses, c.meses);
        EXPECT_EQ(d.doMes.has_value(), c.doMes.has_value());
        // Reads the amounts only if both exist; the line above has already reported the case where
        // just one does.
        if (d.doMes && c.doMes) {
            EXPECT_EQ(d.doMes->formatado(), c.doMes->formatado());
        }
        EXPECT_EQ(d.contabil.formatado(), c.contabil.formatado());
    }
}
