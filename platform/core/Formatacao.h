#pragma once
// Number pictures and edit masks as the screens and printouts write them ("#,##0.00",
// "99.999.999/9999-99;0;_"), always in the Brazilian convention: "," decimal separator and "."
// thousands separator, whatever the machine's locale.

#include "platform/core/Currency.h"

#include <QString>

// Formats a number with a picture:
//  - sections "positive;negative;zero" (a negative value with no negative section gets a "-" in
//    front of the positive section; a value that rounds to zero takes the zero section when given);
//  - "0" a digit always written, "#" a digit written only when significant, the first "." the
//    decimal point, a "," anywhere before it groups thousands with ".";
//  - text in double or single quotes and every other character are written as they stand before
//    the first digit placeholder or after the last one (the pictures in use put none between
//    placeholders; such text is left out);
//  - the value is rounded half away from zero to the picture's decimal places; an integer part
//    longer than its placeholders is written in full.
// An empty picture gives the value's general form (up to 15 significant digits, no trailing zeros).
// Examples: ("#,##0.00", 1234.5) → "1.234,50"; ("0,00", 0) → "000"; ("#00", 7) → "07".
QString FormataFloat(const QString& mascara, double valor);
QString FormataFloat(const QString& mascara, Currency valor);   // exact: no binary rounding
// The same written into `destino`, in its own room when it holds it alone and that is large enough
// (a long list writes a number per column of every row into texts of pages already written out).
void FormataFloat(QString& destino, const QString& mascara, double valor);
void FormataFloat(QString& destino, const QString& mascara, Currency valor);

// Lays a text into an edit mask "mask;save-literals;blank":
//  - "0", "9", "#", "L", "l", "A", "a", "C" and "c" each take the next character of the text;
//    "\" makes the next mask character a literal; ">", "<" and "!" are ignored; any other mask
//    character is a literal written as it stands;
//  - save-literals "0" (or absent) means the text holds no literals (only what fills the
//    positions); "1" means it holds them in place, and each is skipped;
//  - positions the text does not fill get the blank character (default "_"); characters beyond
//    the mask are dropped.
// Example: ("999.999.999-99;0;_", "12345678909") → "123.456.789-09".
QString FormataMascara(const QString& mascara, const QString& texto);
