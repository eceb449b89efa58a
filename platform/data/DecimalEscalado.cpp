#include "platform/data/DecimalEscalado.h"

#include "platform/core/Arredondamento.h"
#include "platform/data/ErroDados.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The powers of ten a double holds exactly.
constexpr double PotenciasReais[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// m · 10^-casas when the quotient of the two doubles is the nearest double to it (m and the power
// of ten both exact: |m| up to 2^53, casas up to 22); nothing otherwise.
std::optional<double> quocienteExato(qint64 m, int casas)
{
    constexpr qint64 Exato = qint64(1) << 53;
    if (casas < 0 || casas > 22 || m > Exato || m < -Exato) return std::nullopt;
    return double(m) / PotenciasReais[casas];
}

constexpr qint64 Potencias10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL, 1000000000LL,
                                  10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
                                  1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};

// What the database says of an integer result past 64 bits.
[[noreturn]] void estouro()
{
    throw ErroBanco(QStringLiteral("Integer overflow.  The result of an integer operation caused the most significant bit of the result to carry."));
}

qint64 checado(__int128 v)
{
    if (v < std::numeric_limits<qint64>::min() || v > std::numeric_limits<qint64>::max()) estouro();
    return qint64(v);
}

// Both at the larger scale (the other's integer multiplied up), as the database takes them to add.
std::pair<__int128, __int128> naMesmaEscala(const DecimalEscalado& a, const DecimalEscalado& b, int casas)
{
    return {__int128(a.valor) * Potencias10[casas - a.casas], __int128(b.valor) * Potencias10[casas - b.casas]};
}

} // namespace

DecimalEscalado DecimalEscalado::mais(const DecimalEscalado& o) const
{
    const int c = std::max(casas, o.casas);
    const auto [a, b] = naMesmaEscala(*this, o, c);
    checado(a);
    checado(b);
    return {checado(a + b), c};
}

DecimalEscalado DecimalEscalado::menos(const DecimalEscalado& o) const
{
    const int c = std::max(casas, o.casas);
    const auto [a, b] = naMesmaEscala(*this, o, c);
    checado(a);
    checado(b);
    return {checado(a - b), c};
}

DecimalEscalado DecimalEscalado::vezes(const DecimalEscalado& o) const
{
    return {checado(__int128(valor) * o.valor), casas + o.casas};
}

int DecimalEscalado::compara(const DecimalEscalado& o) const
{
    const auto [a, b] = naMesmaEscala(*this, o, std::max(casas, o.casas));
    return a < b ? -1 : a > b ? 1 : 0;
}

QString DecimalEscalado::texto() const
{
    const bool negativo = valor < 0;
    const quint64 abs = negativo ? quint64(0) - quint64(valor) : quint64(valor);
    QString digitos = QString::number(abs);
    if (digitos.size() <= casas) digitos = QString(casas - digitos.size() + 1, QLatin1Char('0')) + digitos;
    digitos.insert(digitos.size() - casas, QLatin1Char('.'));
    // As Qt's driver gives it: no trailing zeros after the point, nor a lone point.
    qsizetype fim = digitos.size();
    while (digitos[fim - 1] == QLatin1Char('0')) --fim;
    if (digitos[fim - 1] == QLatin1Char('.')) --fim;
    digitos.truncate(fim);
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

std::optional<Currency> DecimalEscalado::moeda() const
{
    if (casas < 0 || casas > 18) return std::nullopt;
    qint64 potencia = 1;
    for (int i = std::min(casas, 4); i < std::max(casas, 4); ++i) potencia *= 10;
    if (casas > 4) return Currency::deRaw(ArredondaRazao(valor, potencia, Desempate::LongeDoZero));
    const __int128 raw = __int128(valor) * potencia;
    if (raw < std::numeric_limits<qint64>::min() || raw > std::numeric_limits<qint64>::max()) return std::nullopt;
    return Currency::deRaw(qint64(raw));
}

std::optional<DecimalEscalado> DecimalEscalado::deTexto(const QString& t)
{
    qsizetype i = 0;
    const bool negativo = !t.isEmpty() && t[0] == QLatin1Char('-');
    if (negativo) ++i;
    // The magnitude, up to 2^63 for a negative value.
    const quint64 limite = negativo ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 m = 0;
    int digitos = 0, casas = -1;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'.' && casas < 0) {
            casas = 0;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        const quint64 d = c - u'0';
        if (m > (limite - d) / 10) return std::nullopt;
        m = m * 10 + d;
        ++digitos;
        if (casas >= 0 && ++casas > 18) return std::nullopt;
    }
    if (digitos == 0) return std::nullopt;
    return DecimalEscalado{negativo ? qint64(quint64(0) - m) : qint64(m), std::max(casas, 0)};
}

std::optional<DecimalEscalado> DecimalEscalado::deReal(double x, int casas)
{
    const int c = std::clamp(casas, 0, 18);
    const double escalado = std::round(x * PotenciasReais[c]);
    if (!(std::fabs(escalado) < 9.2e18)) return std::nullopt;
    return DecimalEscalado{qint64(escalado), c};
}

double DecimalEscalado::real() const
{
    // Trailing zeros are no part of the value: 1.500000000000000000 is 15 / 10.
    qint64 m = valor;
    int k = casas;
    while (k > 0 && m % 10 == 0) {
        m /= 10;
        --k;
    }
    if (const auto x = quocienteExato(m, k)) return *x;
    return texto().toDouble();   // more digits than a double holds exactly: the full parse rounds them
}

void DecimalEscalado::registraConversoes()
{
    static const bool feito = [] {
        QMetaType::registerConverter<DecimalEscalado, QString>(&DecimalEscalado::texto);
        QMetaType::registerConverter<DecimalEscalado, double>(&DecimalEscalado::real);
        return true;
    }();
    Q_UNUSED(feito);
}
