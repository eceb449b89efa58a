#pragma once
// Money as a fixed-point decimal with four places (the desktop platform's currency type).
// Never a binary double: values are held as a scaled 64-bit integer.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Currency() = default;
    constexpr Currency(int reais) : m_valor(int64_t(reais) * Escala) {}
    static constexpr Currency deRaw(int64_t raw) { Currency c; c.m_valor = raw; return c; }
    static constexpr Currency deCentavos(int64_t centavos) { return deRaw(centavos * 100); }

    // Decimal text with "." or "," as separator ("1234.56", "-0,5", "1.234,56" with thousands dots
    // when a comma is the decimal separator). Extra places are rounded half away from zero.
    static std::optional<Currency> deTexto(const QString& texto);
    // Same as deTexto, but empty or bad text gives zero.
    static Currency deTextoOuZero(const QString& texto);
    // From a double (only for values that come from outside as floating point), rounded to 4 places.
    static Currency deDouble(double v);

    constexpr int64_t raw() const { return m_valor; }
    double toDouble() const { return double(m_valor) / Escala; }
    int64_t centavos() const;                 // rounded half away from zero to 2 places

    // Rounded half away from zero to the given number of places (0..4).
    Currency arredondado(int casas = 2) const;
    // Cut (not rounded) to the given number of places.
    Currency truncado(int casas = 2) const;

    // "1234.5600" style text for SQL binding (always "." and 4 places, or `casas` places).
    QString paraTextoSql(int casas = 4) const;
    // Brazilian display: "1.234,56" (thousands dots optional).
    QString formatado(int casas = 2, bool milhares = true) const;

    constexpr Currency operator-() const { return deRaw(-m_valor); }
    constexpr Currency operator+(Currency o) const { return deRaw(m_valor + o.m_valor); }
    constexpr Currency operator-(Currency o) const { return deRaw(m_valor - o.m_valor); }
    Currency& operator+=(Currency o) { m_valor += o.m_valor; return *this; }
    Currency& operator-=(Currency o) { m_valor -= o.m_valor; return *this; }
    // Product with a rate or quantity, rounded half away from zero to 4 places.
    Currency operator*(double fator) const;
    Currency operator*(Currency o) const;     // both as decimals, result rounded to 4 places
    Currency operator/(Currency o) const;     // rounded to 4 places; division by zero gives zero
    Currency operator/(int n) const;

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool isZero() const { return m_valor == 0; }

private:
    int64_t m_valor = 0;
};
