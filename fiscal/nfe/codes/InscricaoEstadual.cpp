// State registration (IE) check digits, one rule per state, as each state authority publishes them.

#include "fiscal/nfe/codes/Validacao.h"

#include <functional>
#include <map>
#include <vector>

namespace nfe {

namespace {

// Neither the index nor the character is tested here: callers check the length first, and the text
// must hold only '0' to '9'.
int dig(const QString& d, int i) { return d[i].unicode() - '0'; }

// Pairs pesos[0] with the digit at inicio and moves right, so the number of weights decides how
// many digits count. Digits after them, such as the check digit being tested, stay out of the sum.
int somaPesos(const QString& d, const std::vector<int>& pesos, int inicio = 0)
{
    int soma = 0;
    for (size_t i = 0; i < pesos.size(); ++i)
        soma += dig(d, inicio + int(i)) * pesos[i];
    return soma;
}

// 11 - r, 0 when r < 2 (the most common rule).
int dv11(int soma)
{
    // A sum of 24 leaves 2 and gives 9; a sum of 23 leaves 1, which would give the two-digit 10
    // and so becomes 0.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// 11 - r, 0 when the result is 10 or 11.
int dv11Zero(int soma)
{
    // Remainders 0 and 1 give 11 and 10 here, so for the non-negative sums of these rules the
    // result equals that of dv11.
    const int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

// decrescente(9, 8) yields 9, 8, 7, 6, 5, 4, 3, 2. Callers pass n = de - 1 so that the last weight
// is 2.
std::vector<int> decrescente(int de, int n)
{
    std::vector<int> p;
    for (int i = 0; i < n; ++i)
        p.push_back(de - i);
    return p;
}

// Shared shape of the nine-digit rules: eight digits weighted 9 to 2, then one check digit. The
// size test stands first so that no index past the end is read.
bool nove(const QString& d, int (*regra)(int))
{
    return d.size() == 9 && regra(somaPesos(d, decrescente(9, 8))) == dig(d, 8);
}

bool ieAC(const QString& d)
{
    if (d.size() != 13 || !d.startsWith(QLatin1String("01")))
        return false;
    // Eleven weights give the digit at index 11. The second list has twelve, so its sum takes in
    // that first check digit, already known to match.
    return dv11Zero(somaPesos(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 11)
        && dv11Zero(somaPesos(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 12);
}

bool ieAL(const QString& d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("24")) || !QStringLiteral("03578").contains(d[2]))
        return false;
    // Multiplying by 10 equals negating modulo 11, so this is another way to get 11 - r: a sum of
    // 24 gives 240 % 11 = 9.
    int dv = (somaPesos(d, decrescente(9, 8)) * 10) % 11;
    return (dv == 10 ? 0 : dv) == dig(d, 8);
}

bool ieAP(const QString& d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("03")))
        return false;
    // toInt drops the leading zero, so "03000001" is compared as 3000001.
    const int base = d.left(8).toInt();
    int p = 0, dd = 0;
    if (base >= 3000001 && base <= 3017000) {
        p = 5;
    } else if (base >= 3017001 && base <= 3019022) {
        p = 9;
        dd = 1;
    }
    // The range adds p to the sum and sets what a result of 11 becomes. For base 03000001 the sum
    // is 26, plus 5 makes 31, remainder 9, digit 2.
    int dv = 11 - (p + somaPesos(d, decrescente(9, 8))) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = dd;
    return dv == dig(d, 8);
}

bool ieAM(const QString& d)
{
    if (d.size() != 9)
        return false;
    const int soma = somaPesos(d, decrescente(9, 8));
    // With weights of 2 and up, this differs from dv11 only for a sum of 0: it gives 11, which no
    // digit equals, so an all-zero base is rejected.
    const int dv = soma < 11 ? 11 - soma : dv11(soma);
    return dv == dig(d, 8);
}

bool ieBA(const QString& d)
{
    if (d.size() != 8 && d.size() != 9)
        return false;
    const int base = d.size() - 2;   // digits before the two check digits
    // The digit that picks the modulus is the first of an eight-digit number but the second of a
    // nine-digit one. 6, 7 and 9 select modulo 11, the rest modulo 10.
    const QChar seletor = d.size() == 8 ? d[0] : d[1];
    const bool mod10 = QStringLiteral("0123458").contains(seletor);
    auto calc = [mod10](int soma) {
        if (mod10) {
            const int r = soma % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return dv11(soma);
    };
    // The second check digit comes first, from the base alone.
    const int dv2 = calc(somaPesos(d, decrescente(base + 1, base)));
    if (dv2 != dig(d, base + 1))
        return false;
    // The first check digit is computed over the base followed by the second one. For 12345663 the
    // base sum 77 gives 3, then 1234563 sums to 104 and gives 6.
    QString comDv2 = d.left(base) + d[base + 1];
    const int dv1 = calc(somaPesos(comDv2, decrescente(base + 2, base + 1)));
    return dv1 == dig(d, base);
}

bool ieDF(const QString& d)
{
    if (d.size() != 13 || !d.startsWith(QLatin1String("07")))
        return false;
    return dv11Zero(somaPesos(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 11)
        && dv11Zero(somaPesos(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 12);
}

bool ieGO(const QString& d)
{
    if (d.size() != 9)
        return false;
    const int prefixo = d.left(2).toInt();
    if (prefixo != 10 && prefixo != 11 && prefixo != 15 && (prefixo < 20 || prefixo > 29))
        return false;
    const int base = d.left(8).toInt();
    // This one base is accepted with either check digit, so it must return before the general
    // rule, which would allow a single value.
    if (base == 11094402)
        return dig(d, 8) == 0 || dig(d, 8) == 1;
    const int r = somaPesos(d, decrescente(9, 8)) % 11;
    int dv;
    // Remainder 1 would give 10, so it needs its own case: 1 inside the base range below, 0
    // outside it.
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = (base >= 10103105 && base <= 10119997) ? 1 : 0;
    else
        dv = 11 - r;
    return dv == dig(d, 8);
}

bool ieMA(const QString& d) { return d.startsWith(QLatin1String("12")) && nove(d, dv11); }

bool ieMT(const QString& entrada)
{
    if (entrada.size() > 11)
        return false;
    // Shorter numbers are padded on the left so that the weights line up. rightJustified does not
    // cut longer text, hence the size test before it.
    const QString d = entrada.rightJustified(11, QLatin1Char('0'));
    return dv11(somaPesos(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 10);
}

bool ieMS(const QString& d)
{
    if (d.size() != 9 || (!d.startsWith(QLatin1String("28")) && !d.startsWith(QLatin1String("50"))))
        return false;
    const int r = somaPesos(d, decrescente(9, 8)) % 11;
    int dv = r == 0 ? 0 : 11 - r;
    if (dv > 9)
        dv = 0;
    return dv == dig(d, 8);
}

bool ieMG(const QString& d)
{
    if (d.size() != 13)
        return false;
    // The inserted zero shifts the digits after the third by one place, which changes which of
    // them are doubled below. It serves the first check digit only.
    const QString comZero = d.left(3) + QLatin1Char('0') + d.mid(3, 8);
    int soma = 0;
    for (int i = 0; i < 12; ++i) {
        // Adds the digits of each product, not the product: 9 doubled is 18 and counts as 1 + 8 =
        // 9.
        const int p = dig(comZero, i) * (i % 2 == 0 ? 1 : 2);
        soma += p / 10 + p % 10;
    }
    // The outer % 10 turns 10 into 0 when the sum is already a multiple of ten; a sum of 32 gives
    // 8.
    const int dv1 = (10 - soma % 10) % 10;
    if (dv1 != dig(d, 11))
        return false;
    // Runs over the number as given, without the inserted zero, and includes the first check
    // digit.
    return dv11(somaPesos(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 12);
}

bool iePA(const QString& d) { return d.startsWith(QLatin1String("15")) && nove(d, dv11); }
bool iePB(const QString& d) { return nove(d, dv11Zero); }

bool iePR(const QString& d)
{
    return d.size() == 10 && dv11(somaPesos(d, {3, 2, 7, 6, 5, 4, 3, 2})) == dig(d, 8)
        && dv11(somaPesos(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})) == dig(d, 9);
}

bool iePE(const QString& d)
{
    if (d.size() == 9)
        return dv11(somaPesos(d, decrescente(8, 7))) == dig(d, 7) && dv11(somaPesos(d, decrescente(9, 8))) == dig(d, 8);
    if (d.size() == 14) {
        // Here 10 becomes 0 and 11 becomes 1, unlike dv11, which gives 0 for both.
        int dv = 11 - somaPesos(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9)
            dv -= 10;
        return dv == dig(d, 13);
    }
    return false;
}

bool iePI(const QString& d) { return nove(d, dv11Zero); }

bool ieRJ(const QString& d)
{
    return d.size() == 8 && dv11(somaPesos(d, {2, 7, 6, 5, 4, 3, 2})) == dig(d, 7);
}

bool ieRN(const QString& d)
{
    if ((d.size() != 9 && d.size() != 10) || !d.startsWith(QLatin1String("20")))
        return false;
    // n is both the count of weighted digits and the index of the check digit, so weights start at
    // 9 or 10 and end at 2.
    const int n = d.size() - 1;
    int dv = (somaPesos(d, decrescente(n + 1, n)) * 10) % 11;
    if (dv == 10)
        dv = 0;
    return dv == dig(d, n);
}

bool ieRS(const QString& d)
{
    return d.size() == 10 && dv11Zero(somaPesos(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 9);
}

bool ieRO(const QString& d)
{
    auto regra = [](int soma) {
        int dv = 11 - soma % 11;
        return dv >= 10 ? dv - 10 : dv;
    };
    if (d.size() == 14)
        return regra(somaPesos(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 13);
    // In the nine-digit form the first three digits take no part in the sum.
    if (d.size() == 9)
        return regra(somaPesos(d, {6, 5, 4, 3, 2}, 3)) == dig(d, 8);
    return false;
}

bool ieRR(const QString& d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("24")))
        return false;
    // Weights rise instead of falling, and the remainder is itself the check digit: 24000001 sums
    // to 2 + 8 + 8 = 18, giving 0.
    return somaPesos(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == dig(d, 8);
}

bool ieSC(const QString& d) { return nove(d, dv11); }
bool ieSE(const QString& d) { return nove(d, dv11Zero); }
bool ieES(const QString& d) { return nove(d, dv11); }
bool ieCE(const QString& d) { return nove(d, dv11Zero); }

bool ieSP(const QString& original)
{
    // The remainder is used directly; % 10 keeps its last digit, so 10 becomes 0.
    auto ultimoDigito = [](int soma) { return (soma % 11) % 10; };
    if (original.startsWith(QLatin1Char('P'), Qt::CaseInsensitive)) {
        const QString d = original.mid(1);
        // The form with a P has only the check digit at index 8; the last three digits are not
        // verified.
        return d.size() == 12 && ValidarNumeros(d) && ultimoDigito(somaPesos(d, {1, 3, 4, 5, 6, 7, 8, 10})) == dig(d, 8);
    }
    const QString& d = original;
    return d.size() == 12 && ultimoDigito(somaPesos(d, {1, 3, 4, 5, 6, 7, 8, 10})) == dig(d, 8)
        && ultimoDigito(somaPesos(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2})) == dig(d, 11);
}

bool ieTO(const QString& d)
{
    if (d.size() == 9)
        return nove(d, dv11);
    if (d.size() != 11)
        return false;
    const QString tipo = d.mid(2, 2);
    if (tipo != QLatin1String("01") && tipo != QLatin1String("02") && tipo != QLatin1String("03")
        && tipo != QLatin1String("99"))
        return false;
    // The two type digits are checked above but left out of the sum, so removing them brings the
    // number to nine digits.
    const QString semTipo = d.left(2) + d.mid(4);
    return dv11(somaPesos(semTipo, decrescente(9, 8))) == dig(semTipo, 8);
}

const std::map<QString, bool (*)(const QString&)>& regras()
{
    // Built on the first call and shared afterwards. Keys are upper case, so the caller must
    // convert the state first.
    static const std::map<QString, bool (*)(const QString&)> r = {
        {QStringLiteral("AC"), ieAC}, {QStringLiteral("AL"), ieAL}, {QStringLiteral("AP"), ieAP},
        {QStringLiteral("AM"), ieAM}, {QStringLiteral("BA"), ieBA}, {QStringLiteral("CE"), ieCE},
        {QStringLiteral("DF"), ieDF}, {QStringLiteral("ES"), ieES}, {QStringLiteral("GO"), ieGO},
        {QStringLiteral("MA"), ieMA}, {QStringLiteral("MT"), ieMT}, {QStringLiteral("MS"), ieMS},
        {QStringLiteral("MG"), ieMG}, {QStringLiteral("PA"), iePA}, {QStringLiteral("PB"), iePB},
        {QStringLiteral("PR"), iePR}, {QStringLiteral("PE"), iePE}, {QStringLiteral("PI"), iePI},
        {QStringLiteral("RJ"), ieRJ}, {QStringLiteral("RN"), ieRN}, {QStringLiteral("RS"), ieRS},
        {QStringLiteral("RO"), ieRO}, {QStringLiteral("RR"), ieRR}, {QStringLiteral("SC"), ieSC},
        {QStringLiteral("SP"), ieSP}, {QStringLiteral("SE"), ieSE}, {QStringLiteral("TO"), ieTO}};
    return r;
}

} // namespace

bool ValidarIE(const QString& ie, const QString& uf)
{
    const QString t = ie.trimmed();
    // Accepted before the state is looked up, so it passes even with an unknown or empty uf.
    if (t.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return true;
    const auto& r = regras();
    const auto it = r.find(uf.toUpper());
    if (it == r.end())
        return false;
    // ieSP chooses its rule by the leading P, so the letter is put in front again after SoNumeros.
    const bool rural = uf.toUpper() == QLatin1String("SP") && t.startsWith(QLatin1Char('P'), Qt::CaseInsensitive);
    const QString d = rural ? QLatin1Char('P') + SoNumeros(t) : SoNumeros(t);
    // Needed above all for ieMT, which would pad an empty text to eleven zeros and accept it.
    if (d.isEmpty())
        return false;
    return it->second(d);
}

} // namespace nfe
