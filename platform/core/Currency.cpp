/*
 * Reads, rounds, prints and multiplies money held as an integer count of ten-thousandths. Text
 * goes through deTexto, which normalises sign, exponent and separators before building the integer
 * from its digits, so no double is involved. Rounding to fewer places and the exact products and
 * quotients share divideArredondando, which sends ties away from zero. Printing builds on this
 * too: formatado rearranges the text of paraTextoSql, which rounds first.
 */
#include "platform/core/Currency.h"

#include "platform/core/Arredondamento.h"

#include <cmath>

namespace {

constexpr int64_t potencia10(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Divides rounding half away from zero (the one rounding of the tree, with its tie rule).
int64_t divideArredondando(__int128 valor, __int128 divisor)
{
    return ArredondaRazao(valor, divisor, Desempate::LongeDoZero);
}

} // namespace

std::optional<Currency> Currency::deTexto(const QString& textoOriginal)
{
    QString t = textoOriginal.trimmed();
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return std::nullopt;
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-'))) { negativo = true; t.remove(0, 1); }
    else if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
    if (t.isEmpty()) return std::nullopt;
    // The database driver writes a decimal whose shortest form is short in scientific notation
    // ("2e+05" for 200000.00, "1.5e+06"): the same amount, shifted here digit by digit.
    // Only that form ("e", then the exponent's sign) is taken: nobody types it.
    if (const qsizetype e = t.indexOf(QLatin1Char('e')); e > 0 && e + 2 < t.size() &&
        (t.at(e + 1) == QLatin1Char('+') || t.at(e + 1) == QLatin1Char('-'))) {
        bool ok = false;
        const int expoente = t.mid(e + 1).toInt(&ok);
        QString mantissa = t.left(e);
        // Bounds the zeros added below; a comma is refused because the driver's form uses only a
        // dot.
        if (!ok || expoente < -8 || expoente > 14 || mantissa.contains(QLatin1Char(','))) return std::nullopt;
        qsizetype ponto = mantissa.indexOf(QLatin1Char('.'));
        if (ponto < 0) ponto = mantissa.size();
        else mantissa.remove(ponto, 1);
        ponto += expoente;
        if (ponto < 0) {
            // "1.5e-03": the digits are "15" and ponto is -2, so they become "0015" and t ends as
            // ".0015". "1.5e+06" is padded on the right instead, to "1500000.".
            mantissa.prepend(QString(-ponto, QLatin1Char('0')));
            ponto = 0;
        }
        if (ponto > mantissa.size()) mantissa.append(QString(ponto - mantissa.size(), QLatin1Char('0')));
        t = mantissa.left(ponto) + QLatin1Char('.') + mantissa.mid(ponto);
        if (t.count(QLatin1Char('.')) != 1) return std::nullopt;
    }

    int posVirgula = t.lastIndexOf(QLatin1Char(','));
    int posPonto = t.lastIndexOf(QLatin1Char('.'));
    QString inteira, fracao;
    if (posVirgula >= 0) {
        // Comma is the decimal separator; dots are thousands separators.
        inteira = t.left(posVirgula);
        fracao = t.mid(posVirgula + 1);
        inteira.remove(QLatin1Char('.'));
    } else if (posPonto >= 0 && t.count(QLatin1Char('.')) == 1) {
        // A single dot without a comma is always the decimal point: "1.234" is a little over one,
        // not a thousand, while "1.234.567" is over a million.
        inteira = t.left(posPonto);
        fracao = t.mid(posPonto + 1);
    } else if (posPonto >= 0) {
        // Several dots and no comma: thousands separators only.
        inteira = t;
        inteira.remove(QLatin1Char('.'));
    } else {
        inteira = t;
    }
    // Lets ",5" and ".0015" through as zero and a fraction.
    if (inteira.isEmpty()) inteira = QStringLiteral("0");
    for (QChar c : inteira) if (!c.isDigit()) return std::nullopt;
    for (QChar c : fracao) if (!c.isDigit()) return std::nullopt;
    // 14 digits times Escala stay below 10^18, which fits in 64 bits; leading zeros count towards
    // the limit.
    if (inteira.size() > 14) return std::nullopt;

    int64_t parteInteira = inteira.toLongLong();
    int64_t parteFracao = 0;
    QString f4 = fracao.left(4).leftJustified(4, QLatin1Char('0'));
    parteFracao = f4.toLongLong();
    int64_t raw = parteInteira * Escala + parteFracao;
    // The fifth place alone decides. "1,23456" gives 12345 + 1 = 12346, and a fraction of 99995
    // carries into the whole part. The sign is applied afterwards, so ties go away from zero on
    // both sides.
    if (fracao.size() > 4 && fracao.at(4).digitValue() >= 5) raw += 1;
    return deRaw(negativo ? -raw : raw);
}

Currency Currency::deTextoOuZero(const QString& texto)
{
    return deTexto(texto).value_or(Currency());
}

Currency Currency::deDouble(double v)
{
    return deRaw(int64_t(std::llround(v * double(Escala))));
}

int64_t Currency::centavos() const
{
    return divideArredondando(m_valor, 100);
}

Currency Currency::arredondado(int casas) const
{
    if (casas >= 4) return *this;
    if (casas < 0) casas = 0;
    int64_t passo = potencia10(4 - casas);
    // 1,025 is 10250 / 100 = 102,5 steps, so 103 and then 1,03.
    return deRaw(divideArredondando(m_valor, passo) * passo);
}

Currency Currency::truncado(int casas) const
{
    if (casas >= 4) return *this;
    if (casas < 0) casas = 0;
    int64_t passo = potencia10(4 - casas);
    // Integer division drops the remainder towards zero: -1,239 becomes -1,23.
    return deRaw((m_valor / passo) * passo);
}

QString Currency::paraTextoSql(int casas) const
{
    // Rounding comes before the split so that a carry reaches the whole part: 1,999 to 2 places
    // prints "2.00".
    Currency r = arredondado(casas);
    int64_t v = r.m_valor < 0 ? -r.m_valor : r.m_valor;
    QString texto = QString::number(v / Escala);
    if (casas > 0) {
        // The zeros on the left hold the place value: for 1,05 the remainder 500 becomes "0500"
        // and then "05", not "50".
        QString frac = QString::number(v % Escala).rightJustified(4, QLatin1Char('0')).left(casas);
        texto += QLatin1Char('.') + frac;
    }
    // Tests the rounded value, so -0,001 to 2 places prints "0.00" without a minus.
    if (r.m_valor < 0) texto.prepend(QLatin1Char('-'));
    return texto;
}

QString Currency::formatado(int casas, bool milhares) const
{
    QString sql = paraTextoSql(casas);
    bool negativo = sql.startsWith(QLatin1Char('-'));
    if (negativo) sql.remove(0, 1);
    QString inteira = sql.section(QLatin1Char('.'), 0, 0);
    QString frac = sql.section(QLatin1Char('.'), 1, 1);
    if (milhares) {
        // Works from the right, so earlier insertions don't shift the next position. The sign has
        // to be off by now, or "-123456" would come out as "-.123.456".
        for (int i = inteira.size() - 3; i > 0; i -= 3) inteira.insert(i, QLatin1Char('.'));
    }
    QString texto = frac.isEmpty() ? inteira : inteira + QLatin1Char(',') + frac;
    return negativo ? QLatin1Char('-') + texto : texto;
}

Currency Currency::operator*(double fator) const
{
    long double r = (long double)m_valor * (long double)fator;
    // The factor carries no scale, so the product is already in ten-thousandths.
    return deRaw(int64_t(std::llround((double)r)));
}

Currency Currency::operator*(Currency o) const
{
    // Both sides carry Escala, so one is divided out: 1,5 × 2 is 15000 × 20000 / 10000 = 30000.
    return deRaw(divideArredondando((__int128)m_valor * o.m_valor, Escala));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_valor == 0) return Currency();
    // Scaling first keeps the four places: 10 / 4 is 100000 × 10000 / 40000 = 25000, or 2,5.
    return deRaw(divideArredondando((__int128)m_valor * Escala, o.m_valor));
}

Currency Currency::operator/(int n) const
{
    if (n == 0) return Currency();
    // 10 / 3 gives 3,3333, and three such parts add up to 9,9999: a caller splitting an amount
    // must place the difference itself.
    return deRaw(divideArredondando(m_valor, n));
}
