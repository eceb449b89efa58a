/*
 * Calculates the texts of a bank slip: padded numbers, due-date factor, check digits, free fields,
 * bar code and typeable line. The functions keep no state and the result depends only on the
 * arguments. A free field goes with bank, currency, value and factor into codigobarra(), whose 44
 * digits feed LinhaDigitavel() and can be drawn by MBARRA_S(). The check digits rest on two
 * weighted sums, and what varies is the top weight and the treatment of remainders 0 and 1. Bad
 * input ends in std::invalid_argument with a Portuguese message.
 */
#include "finance/cobranca/CalculoBoleto.h"

#include <stdexcept>

namespace CalculoBoleto {

namespace {

// Accepts only 0 to 9; digits of other scripts are refused, which QChar::isDigit() would let
// through.
int digito(QChar c)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw std::invalid_argument(QStringLiteral("'%1' não é um dígito válido.").arg(c).toStdString());
    return c.unicode() - '0';
}

void exigeDigitos(QStringView texto, int tamanho, const char* oque)
{
    if (texto.size() != tamanho)
        throw std::invalid_argument(QStringLiteral("%1 deve ter %2 dígitos (recebido \"%3\").")
                                        .arg(QString::fromUtf8(oque))
                                        .arg(tamanho)
                                        .arg(texto.toString())
                                        .toStdString());
    // Called only for the exception it throws on a character that is not a digit; the value is
    // discarded.
    for (QChar c : texto) digito(c);
}

// Widths of the five elements of each digit in Interleaved 2 of 5 (true = wide).
constexpr const char* kLarguras[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                       "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

// Factor 0 falls on the first date and factor 1000 again on the second, which is 10000 days later,
// the first count that no longer fits in four digits.
const QDate kBaseFator(1997, 10, 7);
const QDate kReinicioFator(2025, 2, 22);

} // namespace

// Returns a short text whole and does not pad it; callers that need a fixed width pad first.
QString Right(const QString& texto, int n)
{
    return n >= texto.size() ? texto : texto.right(n);
}

QString Replicate(const QString& texto, int n)
{
    return n > 0 ? texto.repeated(n) : QString();
}

// Keeps the rightmost digits without an error when the number is too wide: 42 in width 5 gives
// "00042", but 1234567 in width 6 gives "234567". A negative number keeps its sign among the
// zeros, as in "00-5", which the digit functions then refuse.
QString StrZero(int64_t valor, int largura)
{
    if (valor < 0 || largura <= 0) return Right(QString::number(valor).rightJustified(largura, QLatin1Char('0')), largura);
    // The rightmost `largura` digits, zero-padded, written in one string (one per title of a large file).
    QString r(largura, QLatin1Char('0'));
    QChar* out = r.data();
    for (int k = largura - 1; k >= 0 && valor != 0; --k, valor /= 10) out[k] = QChar(u'0' + int(valor % 10));
    return r;
}

QString StrZero(Currency valor, int largura, int casas)
{
    return Right(valor.paraTextoSql(casas).rightJustified(largura, QLatin1Char('0')), largura);
}

// An invalid date, or one up to 07/10/1997, gives "0000". 21/02/2025 gives 9999 and 22/02/2025
// gives 1000; from there the count runs through 9000 values and returns to 1000, so it stays at
// four digits.
QString CalcularFatorVencimento(const QDate& vencimento)
{
    if (!vencimento.isValid() || vencimento.year() < 1997 || vencimento <= kBaseFator) return QStringLiteral("0000");
    int64_t dias = kBaseFator.daysTo(vencimento);
    if (vencimento >= kReinicioFator) dias = 1000 + kReinicioFator.daysTo(vencimento) % 9000;
    return StrZero(dias, 4);
}

// Weights start at 2 on the rightmost digit, rise to `pesoMaximo` and return to 2, so leading
// zeros do not change the sum. "1234" with 9 gives 4*2 + 3*3 + 2*4 + 1*5 = 30. The top weight must
// be at least 2, or the weight would never return.
int SomaPonderadaModulo11(QStringView digitos, int pesoMaximo)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digito(digitos[i]) * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    return soma;
}

// Weights alternate 2 and 1 from the right, and the two digits of a product are added separately.
// For "567": 14 counts 5, 6 counts 6 and 10 counts 1, a sum of 12, so the digit is 8.
QString Modulo10(QStringView digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        int p = digito(digitos[i]) * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    int r = soma % 10;
    return QString::number(r == 0 ? 0 : 10 - r);
}

// Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become "0". A sum
// of 30 leaves 8 and gives "3".
QString Modulo11(QStringView digitos, int base)
{
    int r = SomaPonderadaModulo11(digitos, base) % 11;
    return QString::number(r > 1 ? 11 - r : 0);
}

// The general digit of the bar code cannot be zero, so the "0" of Modulo11() becomes "1".
QString DigitoGeralCodigoBarras(QStringView digitos43)
{
    QString d = Modulo11(digitos43, 9);
    return d == QLatin1String("0") ? QStringLiteral("1") : d;
}

QString codigobarra(const QString& banco, const QString& moeda, const QString& campoLivre, const QString& valor,
                    const QString& fator)
{
    exigeDigitos(banco, 3, "O código do banco");
    exigeDigitos(moeda, 1, "O código da moeda");
    exigeDigitos(fator, 4, "O fator de vencimento");
    exigeDigitos(campoLivre, 25, "O campo livre");
    // The value is in centavos without separators, at most ten digits. A character that is not a
    // digit is reported before the length, so the user sees the more exact message.
    if (valor.isEmpty() || valor.size() > 10) {
        for (QChar c : valor) digito(c);
        throw std::invalid_argument(
            QStringLiteral("Valor %1 fora do limite do código de barras (até 99.999.999,99).").arg(valor).toStdString());
    }
    for (QChar c : valor) digito(c);
    // The 43 digits are 3 + 1 + 4 + 10 + 25. The general digit is calculated over them and then
    // inserted as the fifth, which makes 44.
    const QString semDigito = banco + moeda + fator + valor.rightJustified(10, QLatin1Char('0')) + campoLivre;
    return semDigito.left(4) + DigitoGeralCodigoBarras(semDigito) + semDigito.mid(4);
}

QString LinhaDigitavel(const QString& codigoBarras)
{
    exigeDigitos(codigoBarras, 44, "O código de barras");
    // The free field starts at index 19 and is split 5, 10 and 10; the first part follows bank and
    // currency. Each group gets its own modulo 10 digit. The general digit, then factor and value,
    // close the line without one, 47 digits in all.
    const QString c1 = codigoBarras.left(4) + codigoBarras.mid(19, 5);
    const QString c2 = codigoBarras.mid(24, 10);
    const QString c3 = codigoBarras.mid(34, 10);
    const QString f1 = c1 + Modulo10(c1), f2 = c2 + Modulo10(c2), f3 = c3 + Modulo10(c3);
    return f1.left(5) + QLatin1Char('.') + f1.mid(5) + QLatin1Char(' ') + f2.left(5) + QLatin1Char('.') + f2.mid(5)
           + QLatin1Char(' ') + f3.left(5) + QLatin1Char('.') + f3.mid(5) + QLatin1Char(' ') + codigoBarras.mid(4, 1)
           + QLatin1Char(' ') + codigoBarras.mid(5, 14);
}

// Encodes the first `quantidade` digits in pairs, the first of a pair in the bars and the second
// in the spaces. In each letter w or n is the width of the bar, and upper case means a wide space:
// "12" gives "wNnnW" between the start and stop characters.
QString MBARRA_S(const QString& digitos, int quantidade)
{
    if (quantidade < 0 || quantidade % 2 != 0 || quantidade > digitos.size())
        throw std::invalid_argument(
            QStringLiteral("A barra Interleaved 2 of 5 precisa de um número par de dígitos (%1).").arg(quantidade).toStdString());
    QString texto;
    texto.reserve(quantidade / 2 * 5 + 2);
    texto += QLatin1Char('<');
    for (int i = 0; i < quantidade; i += 2) {
        const char* barras = kLarguras[digito(digitos[i])];
        const char* espacos = kLarguras[digito(digitos[i + 1])];
        for (int k = 0; k < 5; ++k) {
            char letra = barras[k] == 'W' ? 'w' : 'n';
            if (espacos[k] == 'W') letra = char(letra - 'a' + 'A');
            texto += QLatin1Char(letra);
        }
    }
    texto += QLatin1Char('>');
    return texto;
}

// Here the weights stop at 7 and remainder 1 gives the letter "P", so the result is not always a
// digit. Wallet 19 with number 2 sums 69, remainder 3, digit 8.
QString DIG_NOSSONUMERO_BRADESCO(const QString& carteira2, const QString& numero11)
{
    int r = SomaPonderadaModulo11(QString(carteira2 + numero11), 7) % 11;
    if (r == 0) return QStringLiteral("0");
    if (r == 1) return QStringLiteral("P");
    return QString::number(11 - r);
}

QString DigitoNossoNumeroBradesco(int carteira, int64_t nossoNumero)
{
    return DIG_NOSSONUMERO_BRADESCO(StrZero(carteira, 2), StrZero(nossoNumero, 11));
}

// Works on the last ten digits. Remainders 0 and 1 give 11 and 10, both turned into 0; the number
// 123 sums 16, remainder 5, digit 6.
QString DigitoNossoNumeroUnicred(int64_t numero)
{
    int c = 11 - SomaPonderadaModulo11(StrZero(numero, 10), 9) % 11;
    return QString::number(c >= 10 ? 0 : c);
}

QString DigitoNossoNumeroSantander(int64_t numero)
{
    int r = SomaPonderadaModulo11(StrZero(numero, 12), 9) % 11;
    if (r <= 1) return QStringLiteral("0");
    return QString::number(11 - r);
}

// Multiplying by 10 before taking the remainder equals subtracting from 11: a sum of 16 gives 160
// % 11 = 6. Only the result 10 needs replacing.
QString DigitoNossoNumeroUnibanco(int64_t numero)
{
    int c = SomaPonderadaModulo11(StrZero(numero, 11), 9) * 10 % 11;
    return QString::number(c == 10 ? 0 : c);
}

// Expects exactly 17 digits and does not pad, so a shorter number is refused and not completed
// with zeros.
QString DigitoNossoNumeroCaixa(const QString& nossoNumero17)
{
    exigeDigitos(nossoNumero17, 17, "O nosso número da Caixa");
    int c = 11 - SomaPonderadaModulo11(nossoNumero17, 9) % 11;
    return QString::number(c >= 10 ? 0 : c);
}

QString DigitoCampoLivreCaixa(const QString& campoLivre24)
{
    exigeDigitos(campoLivre24, 24, "O campo livre da Caixa");
    int c = 11 - SomaPonderadaModulo11(campoLivre24, 9) % 11;
    return QString::number(c > 9 ? 0 : c);
}

QString CampoLivreBradesco(const QString& agencia5, int carteira, int64_t nossoNumero, int64_t conta)
{
    bool ok = false;
    // Skips the first character and reads the next four, so "01234" gives 1234. The parts add up
    // to 4 + 2 + 11 + 7 + 1 = 25 digits.
    const int agencia = agencia5.mid(1, 4).toInt(&ok);
    if (!ok) throw std::invalid_argument(QStringLiteral("Agência inválida: \"%1\".").arg(agencia5).toStdString());
    return StrZero(agencia, 4) + StrZero(carteira, 2) + StrZero(nossoNumero, 11) + StrZero(conta, 7)
           + QLatin1Char('0');
}

QString CampoLivreCaixa(const QString& beneficiario7, const QString& nossoNumero17)
{
    exigeDigitos(beneficiario7, 7, "O código do beneficiário");
    exigeDigitos(nossoNumero17, 17, "O nosso número da Caixa");
    const QString& n = nossoNumero17;
    // The number is rearranged: digits 3 to 5, the 1st, 6 to 8, the 2nd, then the last nine. With
    // the 7 of the beneficiary that makes 24, and the check digit completes 25.
    const QString semDigito = beneficiario7 + n.mid(2, 3) + n.mid(0, 1) + n.mid(5, 3) + n.mid(1, 1) + n.mid(8, 9);
    return semDigito + DigitoCampoLivreCaixa(semDigito);
}

} // namespace CalculoBoleto
