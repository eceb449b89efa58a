#include "platform/data/DecimalEscalado.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Money from an exact decimal as the database keeps it (the scaled integer and its places): exact
// up to the largest amount money holds, places past the fourth rounded half away from zero as
// typed text is, nothing when the amount does not fit.
TEST(DecimalEscalado, ComoMoeda)
{
    struct Caso {
        DecimalEscalado d;
        std::optional<int64_t> raw;
    };
    const Caso casos[] = {
        {{0, 2}, 0},
        {{-1, 2}, -100},
        {{999999999999999, 2}, 99999999999999900},
        {{INT64_MAX, 4}, INT64_MAX},
        {{INT64_MIN, 4}, INT64_MIN},
        {{922337203685477, 0}, 9223372036854770000},
        {{922337203685478, 0}, std::nullopt},
        {{-92233720368547759, 2}, std::nullopt},
        {{123456789, 6}, 1234568},   // 123,456789 → 123,4568
        {{1234565, 7}, 1235},        // 0,1234565 → 0,1235
        {{-1234565, 7}, -1235},
        {{-1234549, 7}, -1235},
        {{-1234449, 7}, -1234},
        {{INT64_MAX, 18}, 92234},
        {{INT64_MIN, 18}, -92234},
        {{5, 18}, 0},
        {{1, -1}, std::nullopt},
        {{1, 19}, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.d.valor) + "e-" + std::to_string(c.d.casas));
        const std::optional<Currency> m = c.d.moeda();
        ASSERT_EQ(m.has_value(), c.raw.has_value());
        if (m) {
            EXPECT_EQ(m->raw(), *c.raw);
        }
    }
    // The same rounding typed text gets.
    for (const DecimalEscalado& d : {DecimalEscalado{-1234565, 7}, DecimalEscalado{99999, 5}, DecimalEscalado{-50, 6}})
        EXPECT_EQ(d.moeda(), Currency::deTexto(d.texto())) << d.texto().toStdString();
}

} // namespace
