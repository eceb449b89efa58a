/*
 * Turns the values of one DataSet column into typed results and back. A field holds settings but
 * no value: reads fetch the current one through the dataset's lerValor and convert it, while
 * writes normalise first and then hand the result to escreveValor. Typed text goes through
 * interpreta and values through converte. The two call each other: converte sends text to
 * interpreta for most types, and interpreta sends a parsed Currency back to be rounded. NULL
 * travels as an empty QVariant, and text that cannot be parsed throws ErroDados before anything is
 * written.
 */
#include "platform/data/Campo.h"

#include "platform/data/DataSet.h"
#include "platform/data/Formatos.h"

// The name is stored in upper case, so code comparing it with FieldName() must use upper case too.
Campo::Campo(DataSet* dono, int indice, const QString& nome, TipoCampo tipo, int tamanho, int casas)
    : m_dono(dono), m_indice(indice), m_nome(nome.toUpper()), m_tipo(tipo), m_tamanho(tamanho), m_casas(casas)
{
}

QVariant Campo::Value() const { return m_dono->lerValor(*this); }

QVariant Campo::OldValue() const { return m_dono->valorOriginal(*this); }

QString Campo::AsString() const
{
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QString();
    switch (m_tipo) {
    // A scale of 0 or less counts as not set and shows two places; formata applies the same rule.
    case TipoCampo::Moeda: return v.value<Currency>().formatado(m_casas > 0 ? m_casas : 2, false);
    case TipoCampo::Decimal: return Formatos::numero(v.toDouble(), m_casas > 0 ? m_casas : 2, false);
    case TipoCampo::Data: return Formatos::data(v.toDate());
    case TipoCampo::DataHora: return Formatos::dataHora(v.toDateTime());
    case TipoCampo::Hora: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case TipoCampo::Booleano: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

qint64 Campo::AsInteger() const
{
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return 0;
    // Rounds to a whole number while still in fixed point, so the division by the scale leaves no
    // remainder to cut off.
    if (m_tipo == TipoCampo::Moeda) return v.value<Currency>().arredondado(0).raw() / Currency::Escala;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    // Text that is not a whole number gets a second reading as a double, whose fraction is cut,
    // not rounded: "12.7" gives 12. This reading takes only a decimal point, so "12,7" gives 0.
    double d = v.toString().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

Currency Campo::AsCurrency() const
{
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return Currency();
    switch (m_tipo) {
    case TipoCampo::Moeda: return v.value<Currency>();
    // Scaled as integers, without passing through a double, so large whole numbers keep every
    // digit.
    case TipoCampo::Inteiro: return Currency::deRaw(v.toLongLong() * Currency::Escala);
    case TipoCampo::Decimal: return Currency::deDouble(v.toDouble());
    default: return Currency::deTextoOuZero(v.toString());
    }
}

double Campo::AsFloat() const
{
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return 0.0;
    if (m_tipo == TipoCampo::Moeda) return v.value<Currency>().toDouble();
    // Text is read by Currency's parser, as AsCurrency does, because QVariant's own conversion
    // would not take a decimal comma.
    if (m_tipo == TipoCampo::Texto) return Currency::deTextoOuZero(v.toString()).toDouble();
    return v.toDouble();
}

QDate Campo::AsDate() const
{
    QVariant v = Value();
    // The choice follows the type the value actually has, not the field's, so a text field holding
    // a date can also be read. NULL, unreadable text and other types give an invalid QDate.
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QString) return Formatos::leData(v.toString()).value_or(QDate());
    return QDate();
}

QTime Campo::AsTime() const
{
    QVariant v = Value();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
    return v.toTime();
}

QDateTime Campo::AsDateTime() const
{
    QVariant v = Value();
    // A date alone becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

bool Campo::AsBoolean() const
{
    QVariant v = Value();
    if (!v.isValid() || v.isNull()) return false;
    // A value that is already a bool is taken as it is, whatever the field's type; only then do
    // numeric fields compare with zero and the remaining ones compare their text.
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (m_tipo == TipoCampo::Inteiro || m_tipo == TipoCampo::Moeda || m_tipo == TipoCampo::Decimal)
        return m_tipo == TipoCampo::Moeda ? !v.value<Currency>().isZero() : v.toDouble() != 0.0;
    static const QStringList verdadeiros = {QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("SIM"),
                                            QStringLiteral("TRUE"), QStringLiteral("1"), QStringLiteral("Y")};
    // Spaces and case are ignored, so " sim " is true; text outside the list is false.
    return verdadeiros.contains(v.toString().trimmed().toUpper());
}

void Campo::SetValue(const QVariant& v) { m_dono->escreveValor(*this, converte(v)); }

// If interpreta throws, escreveValor is not reached and the field keeps its value.
void Campo::SetAsString(const QString& texto) { m_dono->escreveValor(*this, interpreta(texto)); }

void Campo::SetAsCurrency(Currency v)
{
    // Only a Moeda field needs converte here, to round to its own places. Integer fields take the
    // amount rounded to a whole number, and the types left over store it as text with two places.
    if (m_tipo == TipoCampo::Moeda) m_dono->escreveValor(*this, converte(QVariant::fromValue(v)));
    else if (m_tipo == TipoCampo::Inteiro) m_dono->escreveValor(*this, QVariant(qlonglong(v.arredondado(0).raw() / Currency::Escala)));
    else if (m_tipo == TipoCampo::Decimal) m_dono->escreveValor(*this, QVariant(v.toDouble()));
    else m_dono->escreveValor(*this, QVariant(v.formatado(2, false)));
}

int Campo::DisplayWidth() const
{
    // A width set by the form wins; 0 or less means not set. The defaults fit the text AsString
    // gives: 19 is the length of "dd/mm/yyyy hh:mm:ss", 5 that of "False".
    if (m_largura > 0) return m_largura;
    switch (m_tipo) {
    case TipoCampo::Texto: return m_tamanho > 0 ? m_tamanho : 20;
    case TipoCampo::Data: return 10;
    case TipoCampo::DataHora: return 19;
    case TipoCampo::Hora: return 8;
    case TipoCampo::Moeda: case TipoCampo::Decimal: return 12;
    case TipoCampo::Inteiro: return 10;
    case TipoCampo::Booleano: return 5;
    default: return 30;
    }
}

QString Campo::formata(const QVariant& v) const
{
    if (!v.isValid() || v.isNull()) return QString();
    switch (m_tipo) {
    case TipoCampo::Moeda:
        return m_formato.isEmpty() ? v.value<Currency>().formatado(m_casas > 0 ? m_casas : 2, true)
                                   : Formatos::numeroFormatado(v.value<Currency>(), m_formato);
    case TipoCampo::Decimal:
        return m_formato.isEmpty() ? Formatos::numero(v.toDouble(), m_casas > 0 ? m_casas : 2, true)
                                   : Formatos::numeroFormatado(v.toDouble(), m_formato);
    case TipoCampo::Inteiro:
        return m_formato.isEmpty() ? v.toString() : Formatos::numeroFormatado(double(v.toLongLong()), m_formato);
    case TipoCampo::Data:
        // Qt writes the month as "M" and keeps "m" for minutes, so "dd/mm/yyyy" has to become
        // "dd/MM/yyyy". The replacement works on a copy and leaves m_formato as it was set.
        return m_formato.isEmpty() ? Formatos::data(v.toDate()) : v.toDate().toString(QString(m_formato).replace(QLatin1Char('m'), QLatin1Char('M')));
    case TipoCampo::DataHora: return Formatos::dataHora(v.toDateTime());
    case TipoCampo::Hora: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case TipoCampo::Booleano: return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case TipoCampo::Texto:
        return m_mascara.isEmpty() ? v.toString() : Formatos::Mascara::interpreta(m_mascara).aplica(v.toString());
    case TipoCampo::Binario: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

QVariant Campo::interpreta(const QString& textoOriginal) const
{
    QString texto = textoOriginal.trimmed();
    // Blank input means NULL except in text and memo fields, where spaces are content: "  " is
    // stored as typed and only a truly empty text becomes NULL.
    if (texto.isEmpty() && m_tipo != TipoCampo::Texto && m_tipo != TipoCampo::Memo) return QVariant();
    // Never returns; the QVariant return type only lets the cases below write "return invalido()".
    // The message quotes the text as typed, before trimming.
    auto invalido = [&]() -> QVariant {
        throw ErroDados(QStringLiteral("\"") + textoOriginal + QStringLiteral("\" não é um valor válido para o campo \"") +
                        DisplayLabel() + QStringLiteral("\"."));
    };
    switch (m_tipo) {
    case TipoCampo::Texto:
        if (!m_mascara.isEmpty()) {
            // The mask decides which characters are stored; when it leaves none, as in an edit the
            // user emptied, the field becomes NULL.
            QString g = Formatos::Mascara::interpreta(m_mascara).valorGuardado(textoOriginal);
            return g.isEmpty() ? QVariant() : QVariant(g);
        }
        return textoOriginal.isEmpty() ? QVariant() : QVariant(textoOriginal);
    case TipoCampo::Memo: return textoOriginal.isEmpty() ? QVariant() : QVariant(textoOriginal);
    case TipoCampo::Inteiro: {
        QString t = texto;
        // Dots are taken as thousands separators: "1.234" gives 1234. A decimal comma or a number
        // too large for 64 bits fails the conversion and throws.
        t.remove(QLatin1Char('.'));
        bool ok = false;
        qlonglong n = t.toLongLong(&ok);
        if (!ok) return invalido();
        return n;
    }
    case TipoCampo::Moeda: {
        auto c = Currency::deTexto(texto);
        if (!c) return invalido();
        // Passing a Currency, not text, makes converte only round it to the field's places, so the
        // two methods do not call each other endlessly.
        return converte(QVariant::fromValue(*c));
    }
    case TipoCampo::Decimal: {
        auto c = Currency::deTexto(texto);
        if (c) return c->toDouble();
        bool ok = false;
        double d = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) return invalido();
        return d;
    }
    case TipoCampo::Data: {
        // An emptied date edit still holds its mask's slashes.
        if (QString(texto).remove(QLatin1Char('/')).trimmed().isEmpty()) return QVariant();
        auto d = Formatos::leData(texto);
        if (!d) return invalido();
        return *d;
    }
    case TipoCampo::DataHora: {
        // Tried from the most to the least complete form: with seconds, without them, then a date
        // alone. "05/03/2024 14:30" fails the first and matches the second; "05/03/2024" falls to
        // leData and gets midnight.
        QDateTime dt = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!dt.isValid()) dt = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy hh:mm"));
        if (!dt.isValid()) {
            auto d = Formatos::leData(texto);
            if (d) dt = QDateTime(*d, QTime(0, 0));
        }
        if (!dt.isValid()) return invalido();
        return dt;
    }
    case TipoCampo::Hora: {
        QTime h = QTime::fromString(texto, QStringLiteral("hh:mm:ss"));
        if (!h.isValid()) h = QTime::fromString(texto, QStringLiteral("hh:mm"));
        if (!h.isValid()) return invalido();
        return h;
    }
    case TipoCampo::Booleano: {
        QString t = texto.toUpper();
        // Other text gives false instead of an error, so this case never throws.
        return t == QLatin1String("S") || t == QLatin1String("SIM") || t == QLatin1String("TRUE") || t == QLatin1String("1");
    }
    case TipoCampo::Binario: return textoOriginal.toUtf8();
    }
    return QVariant();
}

// Branches on the type of the incoming value as well as the field's, because the same field may
// receive text, numbers or dates. Unlike interpreta, it keeps an empty string in a text field as
// an empty string and applies no mask.
QVariant Campo::converte(const QVariant& v) const
{
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (m_tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        return v.toString();
    case TipoCampo::Inteiro:
        if (v.typeId() == QMetaType::QString) return interpreta(v.toString());
        return qlonglong(v.toLongLong());
    case TipoCampo::Moeda: {
        // Only scales of 1 to 3 reduce the precision; others, 0 included, keep four places. With a
        // scale of 2, 10.456 is stored as 10.46.
        int casas = m_casas > 0 && m_casas < 4 ? m_casas : 4;
        Currency c;
        if (v.metaType() == QMetaType::fromType<Currency>()) c = v.value<Currency>();
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) c = Currency::deDouble(v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt ||
                 v.typeId() == QMetaType::ULongLong)
            c = Currency::deRaw(v.toLongLong() * Currency::Escala);
        else {
            auto t = Currency::deTexto(v.toString());
            // Reached when the text was refused: interpreta gives NULL if it is blank, otherwise
            // tries it again trimmed and throws the error naming the field.
            if (!t) return interpreta(v.toString());
            c = *t;
        }
        return QVariant::fromValue(c.arredondado(casas));
    }
    case TipoCampo::Decimal:
        if (v.typeId() == QMetaType::QString) return interpreta(v.toString());
        return v.toDouble();
    case TipoCampo::Data:
        // The time of day is dropped here, so a Data field holds a plain date even when given a
        // timestamp.
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
        if (v.typeId() == QMetaType::QString) return interpreta(v.toString());
        return v.toDate();
    case TipoCampo::DataHora:
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) return interpreta(v.toString());
        return v.toDateTime();
    case TipoCampo::Hora:
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
        if (v.typeId() == QMetaType::QString) return interpreta(v.toString());
        return v.toTime();
    case TipoCampo::Booleano:
        if (v.typeId() == QMetaType::QString) return interpreta(v.toString());
        return v.toBool();
    case TipoCampo::Binario: return v.toByteArray();
    }
    return v;
}
