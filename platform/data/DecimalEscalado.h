#pragma once
// An exact decimal as the database keeps a NUMERIC/DECIMAL column: the scaled integer and its
// places after the point (valor · 10^-casas). The cursor hands these instead of text, and a dataset
// builds its money (Currency) and double values from the integer, with no text made on the way.
// Held in a QVariant it still converts to its exact text (no trailing zeros after the point, nor a
// lone point, as Qt's driver writes it) and to the correctly rounded double, for whatever asks the
// value for either.

#include "platform/core/Currency.h"

#include <QMetaType>
#include <QString>

#include <optional>

struct DecimalEscalado {
    qint64 valor = 0;
    int casas = 0;   // places after the point, 0..18

    QString texto() const;
    // The nearest double to the decimal.
    double real() const;
    // As money: exact, places past the fourth rounded half away from zero (as typed text is);
    // nothing when the amount is more than money holds.
    std::optional<Currency> moeda() const;

    // A plain decimal text ("-123.45", "7", ".5": digits, at most one point, a leading minus) that
    // fits; nothing for any other text.
    static std::optional<DecimalEscalado> deTexto(const QString& t);
    // The decimal of `casas` places (taken within 0..18) nearest to `x`; nothing when the scaled
    // integer would not hold it (or `x` is not a finite number).
    static std::optional<DecimalEscalado> deReal(double x, int casas);

    // The database's arithmetic on exact decimals: a sum or a difference at the larger of the two
    // scales, a product at the sum of the two (at most 18 places), a comparison by value whatever
    // the scales. A result (or an operand taken to the larger scale) that the scaled 64-bit integer
    // does not hold is refused as the database refuses it: ErroBanco with its integer overflow text.
    DecimalEscalado mais(const DecimalEscalado& o) const;
    DecimalEscalado menos(const DecimalEscalado& o) const;
    DecimalEscalado vezes(const DecimalEscalado& o) const;
    int compara(const DecimalEscalado& o) const;   // -1, 0 or 1
    // The QVariant conversions to QString and double (once per program; the cursor asks for them
    // before it hands a value).
    static void registraConversoes();
};

Q_DECLARE_METATYPE(DecimalEscalado)
