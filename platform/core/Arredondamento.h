#pragma once
// Rounding of money, rates and quantities: the one place where a decimal figure is rounded. A
// figure is brought to whole units of its last kept place and rounded once, never twice in a row
// (rounding 1,0149 to 4 places and then to 2 would give 1,02). Ties go to the even neighbour
// where money is computed (sale entry, prices, instalments, shares) and away from zero where a
// display picture or a file field asks for it.

#include "platform/core/Currency.h"

#include <QVariant>

#include <cstdint>

enum class Desempate { Par, LongeDoZero };

// num / den rounded to a whole number, a tie going as `d` says; 0 when den is 0.
int64_t ArredondaRazao(__int128 num, __int128 den, Desempate d);

// A double read as the decimal it was written with (8 places at most) rounded to `casas` places
// (0..8): 1,015 → 1,02 with Par (the nearest double, 1,01499…, is not taken at its binary value);
// 1,025 → 1,02 with Par, 1,03 away from zero. For rates, percentages and quantities.
double ArredondaDecimal(double valor, int casas, Desempate d);

// Money rounded to `casas` places (0..4).
Currency Arredonda(Currency valor, int casas, Desempate d);
// Money times a rate or a quantity (read as the decimal it was written with, 8 places at most),
// rounded once to `casas` places (0..4): 20,30 × 0,05 = 1,015 → 1,02 with Par.
Currency Multiplica(Currency valor, double fator, int casas, Desempate d);
// valor × parte / todo, a share in proportion, rounded once to `casas` places (0..4); 0 when
// `todo` is 0.
Currency Proporcional(Currency valor, Currency parte, Currency todo, int casas, Desempate d);
// parte / base × 100 rounded to `casas` places (0..8); 0 when the base is 0.
double PercentualDe(Currency parte, Currency base, int casas, Desempate d);

// Money worked out exactly: sums, products by rates or quantities and shares in proportion are
// kept as a fraction of the currency's ten-thousandths, with no rounding on the way, and rounded
// once by `arredonda`. For figures the rules sum or share unrounded (a commission summed over a
// note's products, then spread over the note value).
class MoedaExata {
public:
    MoedaExata() = default;
    MoedaExata(Currency v) : m_num(v.raw()) {}
    // × a rate or a quantity read as the decimal it was written with (8 places at most).
    MoedaExata vezes(double fator) const;
    // ÷ a quantity read as the decimal it was written with (8 places at most); zero when it is 0.
    MoedaExata divide(double quantidade) const;
    // × n / d (d not 0; 0 gives zero): days over a month, a percentage's hundred.
    MoedaExata fracao(int64_t n, int64_t d) const;
    // × parte / todo; zero when todo is zero.
    MoedaExata proporcao(Currency parte, Currency todo) const { return fracao(parte.raw(), todo.raw()); }
    MoedaExata operator+(const MoedaExata& o) const;
    MoedaExata operator-(const MoedaExata& o) const;
    MoedaExata& operator+=(const MoedaExata& o) { return *this = *this + o; }
    bool isZero() const { return m_num == 0; }
    // Rounded once to `casas` places (0..4).
    Currency arredonda(int casas, Desempate d) const;

private:
    MoedaExata(__int128 num, __int128 den);   // reduced, den > 0
    __int128 m_num = 0, m_den = 1;             // raw() = m_num / m_den
};

// Money as a database driver or a dataset hands it (a Currency, a number or decimal text); NULL,
// an invalid value or bad text gives 0.
Currency MoedaDe(const QVariant& v);
// The same kept exact: decimal text ("1234.5670001", as the driver hands a scaled column or a sum
// of products) with all its places (18 digits at most); a double read as the decimal it was
// written with (8 places at most).
MoedaExata MoedaExataDe(const QVariant& v);
