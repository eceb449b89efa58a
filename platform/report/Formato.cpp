/*
 * Turns variants into display text, choosing the path by the kind of mask and then by the type
 * stored in the variant. A mask is classed as date, number or neither, and a small cache per
 * thread keeps recent answers. Date masks are translated to Qt's letters, while number masks go to
 * FormataFloat. A value that does not suit its mask falls back to its plain text, and null or
 * invalid values give an empty text.
 */
#include "platform/report/Formato.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace Formato {
namespace {

bool ehDigitoMascara(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// Delphi date mask to Qt's: "mm" after "hh" is minutes, "nn" is minutes, otherwise months.
QString mascaraQt(const QString& mascara)
{
    QString m = mascara.toLower();
    QString r;
    // Set by an hour block and cleared by a day or year block; separators leave it alone. So
    // "hh:mm" becomes "HH:mm", while in "hh:nn dd/mm" the d clears it and the last block becomes
    // "MM".
    bool depoisDeHora = false;
    for (int i = 0; i < m.size();) {
        const QChar c = m[i];
        // Equal letters are taken as one block, so its length carries over: "dd/mm/yyyy hh:nn:ss"
        // gives "dd/MM/yyyy HH:mm:ss".
        int n = 1;
        while (i + n < m.size() && m[i + n] == c) ++n;
        const QString bloco = m.mid(i, n);
        if (c == QLatin1Char('d')) r += bloco, depoisDeHora = false;
        else if (c == QLatin1Char('y')) r += bloco, depoisDeHora = false;
        else if (c == QLatin1Char('h')) r += QString(n, QLatin1Char('H')), depoisDeHora = true;
        else if (c == QLatin1Char('n')) r += QString(n, QLatin1Char('m'));
        else if (c == QLatin1Char('s')) r += bloco;
        else if (c == QLatin1Char('m')) r += depoisDeHora ? bloco : QString(n, QLatin1Char('M'));
        else if (c.isLetter()) r += QLatin1Char('\'') + bloco + QLatin1Char('\'');
        else r += bloco;
        i += n;
    }
    return r;
}

enum class TipoMascara { Data, Numero, Outra };

// What a mask formats, worked out once: a list formats every row's values with the same few masks.
TipoMascara tipoMascara(const QString& mascara)
{
    struct Lida {
        QString mascara;
        TipoMascara tipo = TipoMascara::Outra;   // an unused place: what an empty mask is
    };
    // Being per thread, the cache needs no lock. It is a ring of eight places: a ninth distinct
    // mask overwrites the oldest one, which is simply classed again when it next comes up.
    thread_local std::array<Lida, 8> lidas;
    thread_local size_t proxima = 0;
    for (const Lida& l : lidas)
        if (MesmoTexto(l.mascara, mascara)) return l.tipo;
    const TipoMascara tipo = ehMascaraData(mascara) ? TipoMascara::Data : ehMascaraNumero(mascara) ? TipoMascara::Numero : TipoMascara::Outra;
    lidas[proxima] = {mascara, tipo};
    proxima = (proxima + 1) % lidas.size();
    return tipo;
}

} // namespace

// Scans for the first digit place outside quotes and gives up at a letter that is not the R of
// "R$". "R$ #,##0.00" passes R, $ and the blank and succeeds at "#"; "dd/mm" fails at its first d.
bool ehMascaraNumero(const QString& mascara)
{
    const QString m = mascara.trimmed();
    if (m.isEmpty()) return false;
    if (ehDigitoMascara(m[0])) return true;
    // a literal prefix in front of the digit places: quoted text, "R$ ", signs and brackets
    QChar aspas;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (!aspas.isNull()) {
            // Just the same kind of quote closes the literal, so a "0" or a letter inside it
            // decides nothing.
            if (c == aspas) aspas = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) aspas = c;
        else if (ehDigitoMascara(c)) return true;
        else if (c.isLetter() && !(c == QLatin1Char('R') && m.mid(i, 2) == QLatin1String("R$"))) return false;
    }
    return false;
}

bool ehMascaraData(const QString& mascara)
{
    const QString m = mascara.trimmed().toUpper();
    return m.startsWith(QLatin1String("DD/MM/YY")) || m.startsWith(QLatin1String("DD/MM")) ||
           m.startsWith(QLatin1String("HH:")) || m.startsWith(QLatin1String("MM/YY"));
}

QString numero(Currency valor, const QString& mascara)
{
    return FormataFloat(mascara, valor);
}

QString numero(double valor, const QString& mascara)
{
    // NaN and the infinities have no digits to lay out and give an empty text.
    if (!std::isfinite(valor)) return QString();
    return FormataFloat(mascara, valor);
}

QString dataHora(const QDateTime& valor, const QString& mascara)
{
    if (!valor.isValid()) return QString();
    return valor.toString(mascaraQt(mascara));
}

QString data(const QDate& valor, const QString& mascara)
{
    if (!valor.isValid()) return QString();
    return valor.toString(mascaraQt(mascara));
}

Currency comoCurrency(const QVariant& v) { return MoedaDe(v); }

QString valor(const QVariant& v, const QString& mascara)
{
    QString nenhuma;
    return valor(v, mascara, nenhuma);
}

// The stored type picks the branch. The buffer in sobra is taken just where a number is about to
// be written into it; the other paths leave it with the caller for the next value.
QString valor(const QVariant& v, const QString& mascara, QString& sobra)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (mascara.isEmpty()) return texto(v);
    const int tipo = v.metaType().id();
    const TipoMascara tipoDaMascara = tipoMascara(mascara);
    if (tipoDaMascara == TipoMascara::Data) {
        if (tipo == QMetaType::QDate) return data(v.toDate(), mascara);
        if (tipo == QMetaType::QDateTime) return dataHora(v.toDateTime(), mascara);
        // dataHora needs a full date and time, so a bare time is set on Delphi's day zero; the
        // date shows up if the mask has date places.
        if (tipo == QMetaType::QTime) return dataHora(QDateTime(QDate(1899, 12, 30), v.toTime()), mascara);
        return texto(v);
    }
    if (tipoDaMascara == TipoMascara::Numero) {
        QString t;
        if (v.metaType() == QMetaType::fromType<Currency>()) {
            t = std::move(sobra);
            FormataFloat(t, mascara, *static_cast<const Currency*>(v.constData()));
        } else if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
            const double d = v.toDouble();
            if (!std::isfinite(d)) return QString();
            t = std::move(sobra);
            FormataFloat(t, mascara, d);
        } else if (tipo == QMetaType::QString) {
            // Decimal text is parsed after trimming, but text that is no number comes back exactly
            // as it was, blanks included.
            auto c = Currency::deTexto(v.toString().trimmed());
            return c ? numero(*c, mascara) : v.toString();
        } else {
            bool ok = false;
            const qlonglong inteiro = v.toLongLong(&ok);
            if (!ok) return texto(v);
            t = std::move(sobra);
            // Escala turns whole units into Currency's raw units, so integers share the exact
            // decimal formatting and skip double.
            FormataFloat(t, mascara, Currency::deRaw(inteiro * Currency::Escala));
        }
        return t;
    }
    return texto(v);
}

QString texto(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType() == QMetaType::fromType<Currency>()) return numero(v.value<Currency>(), QStringLiteral("0.####"));
    switch (v.metaType().id()) {
    // The type id has just been checked, so the stored string can be read in place without a
    // conversion.
    case QMetaType::QString: return *static_cast<const QString*>(v.constData());
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        // A time of exactly midnight is taken as a plain date, so the two cannot be told apart in
        // the text.
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double: case QMetaType::Float: {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0,3". From 1e15 on, the
        // 'g' format switches to an exponent.
        QString t = QString::number(v.toDouble(), 'g', 15);
        return t.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    default: return v.toString();
    }
}

} // namespace Formato
