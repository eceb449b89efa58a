#pragma once
// Bank-slip arithmetic (FEBRABAN): due-date factor, modulo 10 and 11 check digits, the 44-digit
// barcode, the digitable line, the Interleaved 2 of 5 bar-font text and each bank's our-number
// check digit. Pure functions over digit texts ("0" to "9"); a non-digit where a digit is read
// throws std::invalid_argument with a Portuguese message.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace CalculoBoleto {

// The last n characters of the text (the whole text when shorter).
QString Right(const QString& texto, int n);
// The text repeated n times; empty for n <= 0.
QString Replicate(const QString& texto, int n);
// The whole number zero-padded on the left, keeping its last `largura` digits.
QString StrZero(int64_t valor, int largura);
// The value with `casas` decimal places (rounded half away from zero, "." as separator),
// zero-padded on the left, keeping its last `largura` characters.
QString StrZero(Currency valor, int largura, int casas);

// Due-date factor as 4 digits: days since 07/10/1997 ("0000" before 1997 or on that day).
// From 22/02/2025 on the factor restarts at 1000 and counts on by one a day (cycles of 9000
// days), the banks' rule for the dates after the factor 9999 (21/02/2025).
QString CalcularFatorVencimento(const QDate& vencimento);

// Weighted sum of the digits from the rightmost, weights 2, 3, ..., pesoMaximo, 2, 3, ...
int SomaPonderadaModulo11(QStringView digitos, int pesoMaximo);

QString Modulo10(QStringView digitos);
// 11 - (sum mod 11), or "0" when the remainder is 0 or 1.
QString Modulo11(QStringView digitos, int base);

// Position 5 of the barcode: Modulo11 base 9 of the other 43 digits, "0" turned into "1".
QString DigitoGeralCodigoBarras(QStringView digitos43);

// The 44-digit barcode. `valor` is the value in cents as digit text (at most 10 digits), the
// factor 4 digits, the free field 25 digits. Throws std::invalid_argument on wrong sizes.
QString codigobarra(const QString& banco, const QString& moeda, const QString& campoLivre, const QString& valor,
                    const QString& fator);
// The 54-character digitable line of a 44-digit barcode.
QString LinhaDigitavel(const QString& codigoBarras);
// The bar-font text (Interleaved 2 of 5, "<" start, ">" stop) of the first `quantidade` digits.
QString MBARRA_S(const QString& digitos, int quantidade);

// Our-number check digits.
QString DIG_NOSSONUMERO_BRADESCO(const QString& carteira2, const QString& numero11);
QString DigitoNossoNumeroBradesco(int carteira, int64_t nossoNumero);
QString DigitoNossoNumeroUnicred(int64_t numero);
QString DigitoNossoNumeroSantander(int64_t numero);
QString DigitoNossoNumeroUnibanco(int64_t numero);
QString DigitoNossoNumeroCaixa(const QString& nossoNumero17);   // SIGCB, 17 digits
QString DigitoCampoLivreCaixa(const QString& campoLivre24);

// Free fields (25 digits).
// Bradesco: agency (characters 2-5 of the 5-character agency parameter), wallet, our-number
// (11 digits), account (7 digits), "0".
QString CampoLivreBradesco(const QString& agencia5, int carteira, int64_t nossoNumero, int64_t conta);
// Caixa SIGCB: beneficiary code with its digit (7 digits) and the 17-digit our-number.
QString CampoLivreCaixa(const QString& beneficiario7, const QString& nossoNumero17);

} // namespace CalculoBoleto
