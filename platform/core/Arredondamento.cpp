/*
 * Turns each calculation into an integer fraction and hands it to one division, ArredondaRazao,
 * which settles the ties. The money functions divide by the size of the last kept place, in
 * ten-thousandths, and multiply the rounded quotient by it again. Doubles are first brought to
 * integers of 8 decimal places. MoedaExata carries a fraction through several operations and
 * reaches that division only in arredonda.
 */
#include "platform/core/Arredondamento.h"

#include <algorithm>
#include <cmath>

namespace {

int64_t potencia10(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The places a rate, a quantity or a stored price can carry.
constexpr int64_t Escala8 = 100000000;
// llround drops the binary error of the double: 1,015, held as 1,01499…, becomes exactly
// 101500000.
int64_t paraEscala8(double v) { return int64_t(std::llround(v * double(Escala8))); }

// The step of `casas` places in Currency units.
int64_t passoMoeda(int& casas)
{
    // casas is a reference, so the caller's value is clamped too. 2 places give a step of 100, 4
    // places a step of 1.
    casas = std::clamp(casas, 0, 4);
    return potencia10(4 - casas);
}

} // namespace

int64_t ArredondaRazao(__int128 num, __int128 den, Desempate d)
{
    if (den == 0) return 0;
    const bool negativo = (num < 0) != (den < 0);
    const __int128 a = num < 0 ? -num : num;
    const __int128 b = den < 0 ? -den : den;
    __int128 q = a / b;
    const __int128 resto2 = (a % b) * 2;
    // Doubling the remainder finds a tie without fractions. For 10150 / 100, q is 101 and resto2
    // equals b, so Par moves the odd 101 to 102; 10250 / 100 would stay at 102. q is a magnitude
    // here, so negative figures round symmetrically.
    if (resto2 > b || (resto2 == b && (d == Desempate::LongeDoZero || q % 2 == 1))) ++q;
    return int64_t(negativo ? -q : q);
}

double ArredondaDecimal(double valor, int casas, Desempate d)
{
    casas = std::clamp(casas, 0, 8);
    return double(ArredondaRazao(paraEscala8(valor), potencia10(8 - casas), d)) / double(potencia10(casas));
}

Currency Arredonda(Currency valor, int casas, Desempate d)
{
    const int64_t passo = passoMoeda(casas);
    return Currency::deRaw(ArredondaRazao(valor.raw(), passo, d) * passo);
}

Currency Multiplica(Currency valor, double fator, int casas, Desempate d)
{
    const int64_t passo = passoMoeda(casas);
    // 20,30 × 0,05 is 203000 × 5000000 over 10^8 × 100, or 101,5 steps: Par gives 102, which is
    // 1,02.
    return Currency::deRaw(ArredondaRazao((__int128)valor.raw() * paraEscala8(fator), (__int128)Escala8 * passo, d) * passo);
}

Currency Proporcional(Currency valor, Currency parte, Currency todo, int casas, Desempate d)
{
    const int64_t passo = passoMoeda(casas);
    return Currency::deRaw(ArredondaRazao((__int128)valor.raw() * parte.raw(), (__int128)todo.raw() * passo, d) * passo);
}

double PercentualDe(Currency parte, Currency base, int casas, Desempate d)
{
    if (base.isZero()) return 0;
    casas = std::clamp(casas, 0, 8);
    return double(ArredondaRazao((__int128)parte.raw() * 100 * potencia10(casas), base.raw(), d)) / double(potencia10(casas));
}

namespace {

__int128 mdc(__int128 a, __int128 b)
{
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const __int128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

} // namespace

MoedaExata::MoedaExata(__int128 num, __int128 den)
{
    // The sign moves to the numerator because `arredonda` and the sums rely on a positive
    // denominator. Reducing keeps later 128-bit products small, and zero becomes 0/1.
    if (den < 0) num = -num, den = -den;
    const __int128 g = mdc(num, den);
    m_num = g > 1 ? num / g : num;
    m_den = g > 1 ? den / g : den;
}

MoedaExata MoedaExata::vezes(double fator) const { return MoedaExata(m_num * paraEscala8(fator), m_den * Escala8); }

MoedaExata MoedaExata::divide(double quantidade) const
{
    const int64_t q = paraEscala8(quantidade);
    // A quantity that rounds to zero at 8 places also gives zero.
    return q == 0 ? MoedaExata() : MoedaExata(m_num * Escala8, m_den * q);
}

MoedaExata MoedaExata::fracao(int64_t n, int64_t d) const
{
    if (d == 0 || n == 0) return {};
    return MoedaExata(m_num * n, m_den * d);
}

MoedaExata MoedaExata::operator+(const MoedaExata& o) const
{
    // Over the least common denominator: terms of one kind (rates of 8 places) keep it small.
    const __int128 g = mdc(m_den, o.m_den);
    // 1/4 + 1/6: g is 2, the numerator is 3 + 2 and the denominator 4 / 2 × 6 = 12.
    return MoedaExata(m_num * (o.m_den / g) + o.m_num * (m_den / g), m_den / g * o.m_den);
}

MoedaExata MoedaExata::operator-(const MoedaExata& o) const { return *this + MoedaExata(-o.m_num, o.m_den); }

Currency MoedaExata::arredonda(int casas, Desempate d) const
{
    const int64_t passo = passoMoeda(casas);
    return Currency::deRaw(ArredondaRazao(m_num, m_den * passo, d) * passo);
}

Currency MoedaDe(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Currency();
    // Must come before the switch, which has no case for Currency and would read it as a double.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
        return Currency::deRaw(v.toLongLong() * Currency::Escala);
    case QMetaType::Double: case QMetaType::Float:
        return Currency::deDouble(v.toDouble());
    case QMetaType::QString: case QMetaType::QByteArray:
        return Currency::deTextoOuZero(v.toString());
    default:
        return Currency::deDouble(v.toDouble());
    }
}

MoedaExata MoedaExataDe(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::QString: case QMetaType::QByteArray: {
        const QString t = v.toString().trimmed();
        const qsizetype ponto = t.indexOf(QLatin1Char('.'));
        const int casas = ponto < 0 ? 0 : int(t.size() - ponto - 1);
        bool ok = false;
        const qint64 n = QString(t).remove(QLatin1Char('.')).toLongLong(&ok);
        // A comma, an exponent or more digits than 64 bits hold end up here, and MoedaDe rounds
        // them to 4 places.
        if (!ok || casas > 18) return MoedaDe(v);
        // n / 10^casas reais = n × Escala / 10^casas ten-thousandths.
        const MoedaExata unidades(Currency::deRaw(n));
        // "12.5" gives n = 125 and is multiplied by 10^3; "1234.5670001" gives n = 12345670001 and
        // is divided by 10^3.
        return casas <= 4 ? unidades.fracao(potencia10(4 - casas), 1) : unidades.fracao(1, potencia10(casas - 4));
    }
    case QMetaType::Double: case QMetaType::Float:
        return MoedaExata(Currency(1)).vezes(v.toDouble());
    default:
        return MoedaDe(v);
    }
}
