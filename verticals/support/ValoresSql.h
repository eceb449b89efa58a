#pragma once
// Values bound to the support desk's statements: a key of 0 or less, an invalid date or time and
// an empty text are written as NULL.

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace ValoresSql {

inline QVariant nulo(QMetaType::Type t) { return QVariant(QMetaType(t)); }
inline QVariant chave(int v) { return v > 0 ? QVariant(v) : nulo(QMetaType::Int); }
inline QVariant data(const QDate& d) { return d.isValid() ? QVariant(d) : nulo(QMetaType::QDate); }
inline QVariant hora(const QTime& h) { return h.isValid() ? QVariant(h) : nulo(QMetaType::QTime); }
inline QVariant texto(const QString& t) { return t.isEmpty() ? nulo(QMetaType::QString) : QVariant(t); }

} // namespace ValoresSql
