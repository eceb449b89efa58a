/*
 * Checks Brazilian document numbers by recomputing their check digits and comparing them with the
 * ones typed. The public functions first reduce the text to bare digits, and anything unacceptable
 * becomes an empty string that the later length tests refuse. State registrations are then
 * dispatched on the state abbreviation to one rule per state, built from shared weighted sums and
 * modulo-11 variants. Those helpers index the string without checking, so each rule tests the
 * length before it sums. A single table of postal-code ranges serves both the CEP check and the
 * list of known states. Apart from that constant table, nothing is kept between calls.
 */
#include "platform/core/ValidadorDocumento.h"

#include <QHash>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Gives 0 to 9 only for an ASCII digit, and checks neither the index nor the character. Callers
// must already have confirmed both.
int digito(const QString& d, int i) { return d.at(i).unicode() - '0'; }

// Σ digit × weight over the first weights.size() digits.
int soma(const QString& d, std::initializer_list<int> pesos, int inicio = 0)
{
    int s = 0, i = inicio;
    // One digit is consumed per weight, so the string needs at least inicio + pesos.size()
    // characters.
    for (int p : pesos) s += digito(d, i++) * p;
    return s;
}

// Weights 2, 3, 4 … from the right end of the first n digits, restarting after `maximo`.
int somaDaDireita(const QString& d, int n, int maximo)
{
    int s = 0, peso = 2;
    for (int i = n - 1; i >= 0; --i) {
        s += digito(d, i) * peso;
        // With n = 12 and maximo = 9 the weights read, left to right, 5 4 3 2 9 8 7 6 5 4 3 2.
        peso = peso == maximo ? 2 : peso + 1;
    }
    return s;
}

// The usual modulo-11 digit: 11 − remainder, 0 when the remainder is 0 or 1.
int modulo11(int s)
{
    int r = s % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit.
    return r < 2 ? 0 : 11 - r;
}

// 11 − remainder, 10 and 11 written as 0 and 1 (Rondônia, Pernambuco's old 14-digit number).
int modulo11MenosDez(int s)
{
    // Differs from modulo11 only when the remainder is 0: a sum of 22 gives 11, written 1, where
    // modulo11 gives 0. A sum of 23 gives 10, written 0, in both.
    int d = 11 - s % 11;
    return d >= 10 ? d - 10 : d;
}

// (sum × 10) mod 11, 10 written as 0 (Alagoas, Rio Grande do Norte).
int modulo11Vezes10(int s)
{
    // Multiplying by 10 is the same as negating modulo 11, so the result matches modulo11. For a
    // sum of 24, 240 % 11 = 9, and 11 − 24 % 11 is also 9.
    int d = (s * 10) % 11;
    return d == 10 ? 0 : d;
}

// An empty string counts as all equal, since the loop never reaches at(0).
bool todosIguais(const QString& d)
{
    for (QChar c : d) if (c != d.at(0)) return false;
    return true;
}

bool soDigitos(const QString& d)
{
    // Compares with the ASCII range because digito subtracts '0'; digits of other scripts would
    // give wrong values. An empty string passes, so callers test the length as well.
    for (QChar c : d) if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool confere(const QString& d, int posicao, int esperado)
{
    // An expected value outside 0 to 9 matches nothing, which lets a rule return 10 or 11 to mean
    // "no valid digit".
    return esperado >= 0 && esperado <= 9 && digito(d, posicao) == esperado;
}

bool ieAC(const QString& d)
{
    if (d.size() != 13 || !d.startsWith(QLatin1String("01"))) return false;
    // The second sum takes in the first check digit, already confirmed by the time && gets there.
    return confere(d, 11, modulo11(soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})))
        && confere(d, 12, modulo11(soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieAL(const QString& d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("24"))) return false;
    // The third digit must be one of these five.
    if (!QStringLiteral("03578").contains(d.at(2))) return false;
    return confere(d, 8, modulo11Vezes10(soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieAP(const QString& d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("03"))) return false;
    long long n = d.left(8).toLongLong();
    int p = 0, dd = 0;
    // p is added to the sum and dd replaces a result of 11; both depend on the range the first
    // eight digits fall in. For 03012345 the sum is 74 + 5 = 79, the remainder 2 and the check
    // digit 9.
    if (n >= 3000001 && n <= 3017000) { p = 5; dd = 0; }
    else if (n >= 3017001 && n <= 3019022) { p = 9; dd = 1; }
    int s = p + soma(d, {9, 8, 7, 6, 5, 4, 3, 2});
    int dv = 11 - s % 11;
    if (dv == 10) dv = 0;
    else if (dv == 11) dv = dd;
    return confere(d, 8, dv);
}

bool ieAM(const QString& d)
{
    if (d.size() != 9) return false;
    int s = soma(d, {9, 8, 7, 6, 5, 4, 3, 2});
    // Matches modulo11 except for a sum of 0, where it gives 11. Eight leading zeros are therefore
    // refused whatever the ninth digit.
    int dv = s < 11 ? 11 - s : modulo11(s);
    return confere(d, 8, dv);
}

bool ieBA(const QString& d)
{
    if (d.size() != 8 && d.size() != 9) return false;
    // The digit that picks modulo 10 or 11 is the first (8 digits) or the second (9 digits).
    QChar teste = d.size() == 8 ? d.at(0) : d.at(1);
    bool mod10 = QStringLiteral("0123458").contains(teste);
    auto dv = [&](int s) {
        if (mod10) { int r = s % 10; return r == 0 ? 0 : 10 - r; }
        return modulo11(s);
    };
    // The base is 6 or 7 digits, followed by the two check digits. For 123456 (modulo 10) the
    // first sum is 77, giving 3 for the last position; the next is 98 + 3 × 2 = 104, giving 6 for
    // the one before it. The full number is 12345663.
    int base = d.size() - 2;
    // The second check digit comes first, from the base alone; the first one covers it too.
    int s2 = 0, s1 = 0;
    for (int i = 0; i < base; ++i) s2 += digito(d, i) * (base + 1 - i);
    int dv2 = dv(s2);
    for (int i = 0; i < base; ++i) s1 += digito(d, i) * (base + 2 - i);
    s1 += dv2 * 2;
    return confere(d, base + 1, dv2) && confere(d, base, dv(s1));
}

// States whose registration is nine digits with one modulo-11 digit (weights 9 … 2).
bool ieNoveDigitos(const QString& d, const char* prefixo = nullptr)
{
    if (d.size() != 9) return false;
    // A null prefix means the state sets no fixed beginning.
    if (prefixo && !d.startsWith(QLatin1String(prefixo))) return false;
    return confere(d, 8, modulo11(soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieDF(const QString& d)
{
    if (d.size() != 13 || !d.startsWith(QLatin1Char('0'))) return false;
    return confere(d, 11, modulo11(soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})))
        && confere(d, 12, modulo11(soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieGO(const QString& d)
{
    if (d.size() != 9) return false;
    int prefixo = d.left(2).toInt();
    if (prefixo != 10 && prefixo != 11 && prefixo != 15 && (prefixo < 20 || prefixo > 29)) return false;
    long long n = d.left(8).toLongLong();
    int r = soma(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    // This one number is accepted with either 0 or 1 as its check digit.
    if (n == 11094402) return digito(d, 8) == 0 || digito(d, 8) == 1;
    // A remainder of 1 gives 1 inside this range and 0 outside it. For 10103105 the sum is 45 and
    // the remainder 1, so the check digit is 1, where modulo11 would give 0.
    int dv = r == 0 ? 0 : r == 1 ? ((n >= 10103105 && n <= 10119997) ? 1 : 0) : 11 - r;
    return confere(d, 8, dv);
}

bool ieMT(const QString& texto)
{
    if (texto.size() > 11) return false;
    // Shorter numbers are filled with zeros on the left, which add nothing to the sum but put each
    // digit under its proper weight.
    QString d = texto.rightJustified(11, QLatin1Char('0'));
    return confere(d, 10, modulo11(soma(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieMS(const QString& d)
{
    if (d.size() != 9 || !(d.startsWith(QLatin1String("28")) || d.startsWith(QLatin1String("50")))) return false;
    return confere(d, 8, modulo11(soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieMG(const QString& d)
{
    if (d.size() != 13) return false;
    // First digit: a "0" goes in after the municipality code; weights 1, 2, 1, 2 …; the digits of
    // every product are added; the digit is what takes the sum to the next ten.
    QString base = d.left(3) + QLatin1Char('0') + d.mid(3, 8);
    int s = 0;
    for (int i = 0; i < base.size(); ++i) {
        int prod = digito(base, i) * (i % 2 == 0 ? 1 : 2);
        // Adds the digits of the product: 6 × 2 = 12 counts as 3.
        s += prod / 10 + prod % 10;
    }
    // The outer % 10 turns 10 into 0: a sum of 32 gives 8, a sum of 30 gives 0.
    int dv1 = (10 - s % 10) % 10;
    if (!confere(d, 11, dv1)) return false;
    // Runs over the number as typed, without the inserted zero, and includes the first check
    // digit.
    return confere(d, 12, modulo11(soma(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool iePR(const QString& d)
{
    if (d.size() != 10) return false;
    return confere(d, 8, modulo11(soma(d, {3, 2, 7, 6, 5, 4, 3, 2})))
        && confere(d, 9, modulo11(soma(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
}

bool iePE(const QString& d)
{
    // The length decides which rule applies: nine digits carry two check digits, fourteen carry
    // one.
    if (d.size() == 9) {
        return confere(d, 7, modulo11(soma(d, {8, 7, 6, 5, 4, 3, 2})))
            && confere(d, 8, modulo11(soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
    }
    if (d.size() == 14)   // the former registration (CACEPE)
        return confere(d, 13, modulo11MenosDez(soma(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2})));
    return false;
}

bool ieRJ(const QString& d)
{
    if (d.size() != 8) return false;
    return confere(d, 7, modulo11(soma(d, {2, 7, 6, 5, 4, 3, 2})));
}

bool ieRN(const QString& d)
{
    if (!d.startsWith(QLatin1String("20"))) return false;
    if (d.size() == 9) return confere(d, 8, modulo11Vezes10(soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
    if (d.size() == 10) return confere(d, 9, modulo11Vezes10(soma(d, {10, 9, 8, 7, 6, 5, 4, 3, 2})));
    return false;
}

bool ieRS(const QString& d)
{
    if (d.size() != 10) return false;
    return confere(d, 9, modulo11(soma(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ieRO(const QString& d)
{
    if (d.size() == 14) return confere(d, 13, modulo11MenosDez(soma(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    // The sum starts at index 3, so the municipality digits do not affect the check digit.
    if (d.size() == 9)   // the former registration: municipality (3 digits), number (5), digit
        return confere(d, 8, modulo11MenosDez(soma(d, {6, 5, 4, 3, 2}, 3)));
    return false;
}

bool ieRR(const QString& d)
{
    if (d.size() != 9 || !d.startsWith(QLatin1String("24"))) return false;
    // Remainders of 9 run from 0 to 8, so a number ending in 9 never passes.
    return confere(d, 8, soma(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

bool ieSP(const QString& texto)
{
    if (texto.startsWith(QLatin1Char('P'))) {
        // Rural producer: P, 8 digits, check digit, 3 digits.
        QString d = texto.mid(1);
        if (d.size() != 12 || !soDigitos(d)) return false;
        // The final % 10 writes a remainder of 10 as 0. The three digits after the check digit are
        // not verified.
        return confere(d, 8, soma(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10);
    }
    const QString& d = texto;
    if (d.size() != 12 || !soDigitos(d)) return false;
    return confere(d, 8, soma(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10)
        && confere(d, 11, soma(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10);
}

bool ieTO(const QString& d)
{
    if (d.size() == 9) return confere(d, 8, modulo11(soma(d, {9, 8, 7, 6, 5, 4, 3, 2})));
    if (d.size() == 11) {
        // The former number carries a category ("01", "02", "03" or "99") in digits 3-4, outside the sum.
        QString categoria = d.mid(2, 2);
        if (categoria != QLatin1String("01") && categoria != QLatin1String("02")
            && categoria != QLatin1String("03") && categoria != QLatin1String("99"))
            return false;
        // Dropping the category leaves nine digits, which moves the check digit from index 10 to
        // index 8.
        QString base = d.left(2) + d.mid(4);
        return confere(base, 8, modulo11(soma(base, {9, 8, 7, 6, 5, 4, 3, 2})));
    }
    return false;
}

// Both ends are inclusive, and leading zeros are lost: 1000 stands for 01000.
struct Faixa { int de, ate; };   // the first five digits of the CEP

const QHash<QString, std::vector<Faixa>>& faixasCep()
{
    // Built once, on the first call. The keys also serve as the list of states for ufValida, so
    // removing one makes that state unknown there too. Some states need two ranges because another
    // state's lies between them, as RR's 69300–69399 does within AM.
    static const QHash<QString, std::vector<Faixa>> faixas = {
        {QStringLiteral("SP"), {{1000, 19999}}},
        {QStringLiteral("RJ"), {{20000, 28999}}},
        {QStringLiteral("ES"), {{29000, 29999}}},
        {QStringLiteral("MG"), {{30000, 39999}}},
        {QStringLiteral("BA"), {{40000, 48999}}},
        {QStringLiteral("SE"), {{49000, 49999}}},
        {QStringLiteral("PE"), {{50000, 56999}}},
        {QStringLiteral("AL"), {{57000, 57999}}},
        {QStringLiteral("PB"), {{58000, 58999}}},
        {QStringLiteral("RN"), {{59000, 59999}}},
        {QStringLiteral("CE"), {{60000, 63999}}},
        {QStringLiteral("PI"), {{64000, 64999}}},
        {QStringLiteral("MA"), {{65000, 65999}}},
        {QStringLiteral("PA"), {{66000, 68899}}},
        {QStringLiteral("AP"), {{68900, 68999}}},
        {QStringLiteral("AM"), {{69000, 69299}, {69400, 69899}}},
        {QStringLiteral("RR"), {{69300, 69399}}},
        {QStringLiteral("AC"), {{69900, 69999}}},
        {QStringLiteral("DF"), {{70000, 72799}, {73000, 73699}}},
        {QStringLiteral("GO"), {{72800, 72999}, {73700, 76799}}},
        {QStringLiteral("RO"), {{76800, 76999}}},
        {QStringLiteral("TO"), {{77000, 77999}}},
        {QStringLiteral("MT"), {{78000, 78899}}},
        {QStringLiteral("MS"), {{79000, 79999}}},
        {QStringLiteral("PR"), {{80000, 87999}}},
        {QStringLiteral("SC"), {{88000, 89999}}},
        {QStringLiteral("RS"), {{90000, 99999}}},
    };
    return faixas;
}

} // namespace

namespace ValidadorDocumento {

QString digitosDocumento(const QString& texto)
{
    QString d;
    for (QChar c : texto) {
        // One stray character discards everything: "12a" gives an empty string, not "12".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
        else if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') && c != QLatin1Char(' '))
            return QString();
    }
    return d;
}

QString digitosCpf(const QString& base9)
{
    if (base9.size() != 9 || !soDigitos(base9)) return QString();
    QString d = base9;
    // The first digit is appended before the second sum, which must cover it. For 111444777 the
    // sums are 162 and 204, giving 3 and 5.
    d += QChar(char16_t('0' + modulo11(somaDaDireita(d, 9, 11))));
    d += QChar(char16_t('0' + modulo11(somaDaDireita(d, 10, 11))));
    return d.right(2);
}

QString digitosCnpj(const QString& base12)
{
    if (base12.size() != 12 || !soDigitos(base12)) return QString();
    QString d = base12;
    // Here the weights restart after 9, unlike the CPF's, which climb to 11. For 112223330001 the
    // sums are 102 and 120, giving 8 and 1.
    d += QChar(char16_t('0' + modulo11(somaDaDireita(d, 12, 9))));
    d += QChar(char16_t('0' + modulo11(somaDaDireita(d, 13, 9))));
    return d.right(2);
}

bool cpfValido(const QString& cpf)
{
    QString d = digitosDocumento(cpf);
    // Repeated digits need their own test because they can satisfy the arithmetic: eleven 1s give
    // sums of 54 and 65, both with remainder 10, so both check digits come out as 1.
    if (d.size() != 11 || todosIguais(d)) return false;
    return digitosCpf(d.left(9)) == d.right(2);
}

bool cnpjValido(const QString& cnpj)
{
    QString d = digitosDocumento(cnpj);
    if (d.size() != 14 || todosIguais(d)) return false;
    return digitosCnpj(d.left(12)) == d.right(2);
}

bool ufValida(const QString& uf)
{
    // "EX" is accepted here only; ieValida and cepValido refuse it, having no rule or range for
    // it.
    return uf == QLatin1String("EX") || faixasCep().contains(uf);
}

bool ieValida(const QString& ie, const QString& uf)
{
    QString texto = ie.trimmed().toUpper();
    if (texto.isEmpty()) return false;
    QString d;
    // The P must come off before digitosDocumento, which would return an empty string because of
    // the letter. It is put back so that ieSP picks the rural rule.
    if (uf == QLatin1String("SP") && texto.startsWith(QLatin1Char('P'))) {
        QString resto = digitosDocumento(texto.mid(1));
        if (resto.isEmpty()) return false;
        return ieSP(QLatin1Char('P') + resto);
    }
    d = digitosDocumento(texto);
    // Must stay ahead of the dispatch: ieMT would pad an empty string to eleven zeros, whose check
    // digit is right.
    if (d.isEmpty()) return false;

    if (uf == QLatin1String("AC")) return ieAC(d);
    if (uf == QLatin1String("AL")) return ieAL(d);
    if (uf == QLatin1String("AP")) return ieAP(d);
    if (uf == QLatin1String("AM")) return ieAM(d);
    if (uf == QLatin1String("BA")) return ieBA(d);
    if (uf == QLatin1String("CE")) return ieNoveDigitos(d);
    if (uf == QLatin1String("DF")) return ieDF(d);
    if (uf == QLatin1String("ES")) return ieNoveDigitos(d);
    if (uf == QLatin1String("GO")) return ieGO(d);
    if (uf == QLatin1String("MA")) return ieNoveDigitos(d, "12");
    if (uf == QLatin1String("MT")) return ieMT(d);
    if (uf == QLatin1String("MS")) return ieMS(d);
    if (uf == QLatin1String("MG")) return ieMG(d);
    if (uf == QLatin1String("PA")) return ieNoveDigitos(d, "15");
    if (uf == QLatin1String("PB")) return ieNoveDigitos(d);
    if (uf == QLatin1String("PR")) return iePR(d);
    if (uf == QLatin1String("PE")) return iePE(d);
    if (uf == QLatin1String("PI")) return ieNoveDigitos(d);
    if (uf == QLatin1String("RJ")) return ieRJ(d);
    if (uf == QLatin1String("RN")) return ieRN(d);
    if (uf == QLatin1String("RS")) return ieRS(d);
    if (uf == QLatin1String("RO")) return ieRO(d);
    if (uf == QLatin1String("RR")) return ieRR(d);
    if (uf == QLatin1String("SC")) return ieNoveDigitos(d);
    if (uf == QLatin1String("SP")) return ieSP(d);
    if (uf == QLatin1String("SE")) return ieNoveDigitos(d);
    if (uf == QLatin1String("TO")) return ieTO(d);
    return false;
}

bool cepValido(const QString& cep, const QString& uf)
{
    QString d = digitosDocumento(cep);
    if (d.size() != 8) return false;
    auto it = faixasCep().constFind(uf);
    if (it == faixasCep().constEnd()) return false;
    // Only the first five digits are compared: 01310-100 gives 1310, inside SP's 1000 to 19999.
    int prefixo = d.left(5).toInt();
    for (const Faixa& f : *it)
        if (prefixo >= f.de && prefixo <= f.ate) return true;
    return false;
}

} // namespace ValidadorDocumento
