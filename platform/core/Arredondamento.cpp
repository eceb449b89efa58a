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
int64_t paraEscala8(double v) { return int64_t(std::llround(v * double(Escala8))); }

// The step of `casas` places in Currency units.
int64_t passoMoeda(int& casas)
{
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

Currency MoedaDe(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Currency();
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
