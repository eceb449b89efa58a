#pragma once
// Brazilian document numbers: CPF, CNPJ, state registration (inscrição estadual, per state's
// published check-digit rule), state abbreviations and postal codes (CEP) per state.
// Quiet predicates: they show nothing and raise nothing; callers word their own messages.
// Punctuation (".", "-", "/" and blanks) is ignored; any other stray character refuses the number.

#include <QString>

namespace ValidadorDocumento {

// The edit masks of the registers' document boxes: the punctuation is shown, the digits are stored.
inline const QString MascaraCPF = QStringLiteral("000.000.000-00;0;_");
inline const QString MascaraCNPJ = QStringLiteral("00.000.000/0000-00;0;_");
inline const QString MascaraCEP = QStringLiteral("99999-999;0;_");

// The digits of a document typed with or without its punctuation; empty when the text holds
// anything other than digits, ".", "-", "/" and blanks.
QString digitosDocumento(const QString& texto);

// 11 digits, not all equal, both check digits right.
bool cpfValido(const QString& cpf);
// 14 digits, not all equal, both check digits right.
bool cnpjValido(const QString& cnpj);

// The two check digits of the first 9 (CPF) or 12 (CNPJ) digits; empty when the base is not that
// many digits.
QString digitosCpf(const QString& base9);
QString digitosCnpj(const QString& base12);

// One of the 27 states or "EX" (abroad), in capitals.
bool ufValida(const QString& uf);

// The registration is valid for the state (capitals). São Paulo's rural producers ("P" followed
// by 12 digits) are accepted. Empty, "ISENTO" and unknown states are refused.
bool ieValida(const QString& ie, const QString& uf);

// Eight digits inside the state's postal-code ranges.
bool cepValido(const QString& cep, const QString& uf);

} // namespace ValidadorDocumento
