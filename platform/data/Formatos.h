#pragma once
// Brazilian formats: dates dd/mm/yyyy, decimal comma with thousands dots, and the edit masks of
// documents (CPF, CNPJ, CEP, phone). Masks are written the way the windows declare them, in the
// desktop platform's syntax: "99.999.999/9999-99;0;_" (0 = required digit, 9 = optional digit,
// ";0" = store only the typed characters, last part = blank character).

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace Formatos {

QString data(const QDate& d);                       // "dd/mm/yyyy", "" for an invalid date
std::optional<QDate> leData(const QString& texto);  // "dd/mm/yyyy", "dd/mm/yy", "ddmmyyyy"; nullopt when invalid
QString dataHora(const QDateTime& d);               // "dd/mm/yyyy hh:mm:ss"

// "1.234,56" with `casas` places; `milhares` adds thousands dots.
QString numero(Currency v, int casas = 2, bool milhares = true);
QString numero(double v, int casas = 2, bool milhares = true);
// Applies a number format of the windows ("#,##0.00", "0.000", "000000") to a value.
QString numeroFormatado(double v, const QString& formato);
QString numeroFormatado(Currency v, const QString& formato);

// Masks of the documents, in the windows' syntax.
inline const QString MascaraCPF = QStringLiteral("999.999.999-99;0;_");
inline const QString MascaraCNPJ = QStringLiteral("99.999.999/9999-99;0;_");
inline const QString MascaraCEP = QStringLiteral("99999-999;0;_");
inline const QString MascaraTelefone = QStringLiteral("(99)99999-9999;0;_");

struct Mascara {
    QString padrao;          // the pattern part
    bool guardaLiterais = true;
    QChar branco = QLatin1Char('_');

    static Mascara interpreta(const QString& mascaraJanela);
    QString mascaraQt() const;                       // the same mask for QLineEdit::setInputMask
    QString aplica(const QString& valor) const;      // stored value -> text with literals
    QString valorGuardado(const QString& texto) const; // typed text -> value to store
};

} // namespace Formatos
