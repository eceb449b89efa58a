#pragma once
// Display masks as the desktop platform writes them, used by report fields and text reports.
//  - number masks: "#,##0.00", "000000", "0.0", "R$ #,##0.00" ... Digits grouped with "." and
//    decimals after "," (Brazilian), rounded half away from zero; "0" forces a digit, "#" shows
//    one only when needed; text before the first and after the last digit place is kept as is.
//    "positive;negative;zero" sections are honoured (a negative section drops the minus sign).
//  - date masks: "dd/mm/yyyy", "dd/mm/yy", "hh:nn", "dd/mm/yyyy hh:nn:ss" (case-insensitive; "mm"
//    right after "hh" means minutes, as on the desktop platform).
#include "platform/core/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Formato {

// True when the mask is a number mask ("0…", "#…", or a literal prefix followed by one).
bool ehMascaraNumero(const QString& mascara);
// True when the mask begins as a date/time mask ("DD/MM/YY…", "hh:nn" …).
bool ehMascaraData(const QString& mascara);

QString numero(Currency valor, const QString& mascara);
QString numero(double valor, const QString& mascara);
QString dataHora(const QDateTime& valor, const QString& mascara);
QString data(const QDate& valor, const QString& mascara);

// Any value by any mask: numbers by a number mask, dates by a date mask, else the value's text.
// Null values give an empty text. Currency values may come as Currency or as decimal text.
QString valor(const QVariant& valor, const QString& mascara);
// The same; a number is written in the room of `sobra`, taken from it, when it holds it alone and
// that is large enough (a long list writes a number per column of every row in texts it used before).
QString valor(const QVariant& valor, const QString& mascara, QString& sobra);

// The value's plain text: dates dd/mm/yyyy, numbers with "," decimals, as the desktop platform
// shows a field with no mask.
QString texto(const QVariant& valor);

// Numeric value of a variant (Currency, integer, double, decimal text); zero when not a number.
Currency comoCurrency(const QVariant& valor);

} // namespace Formato
