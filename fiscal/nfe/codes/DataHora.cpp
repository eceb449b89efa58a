/*
 * Packs calendar dates and times into one real number and unpacks them. The encoders add a
 * fraction of a day to whole days, and the readers take the floor as the day, so the fraction
 * stays non-negative even before the base date.
 */
#include "fiscal/nfe/codes/DataHora.h"

#include <cmath>

namespace nfe {

namespace {
const QDate kBase(1899, 12, 30);
constexpr double kMilisDia = 86400000.0;
}

TDateTime EncodeDate(int ano, int mes, int dia)
{
    const QDate d(ano, mes, dia);
    return d.isValid() ? double(kBase.daysTo(d)) : 0.0;
}

TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milis)
{
    const QDate d(ano, mes, dia);
    if (!d.isValid())
        return 0.0;
    // For 18:00 this is 64,800,000 / 86,400,000 = 0.75.
    const double fracao = (((hora * 60.0 + minuto) * 60.0 + segundo) * 1000.0 + milis) / kMilisDia;
    return double(kBase.daysTo(d)) + fracao;
}

TDateTime DataHoraDeQDateTime(const QDateTime& momento)
{
    if (!momento.isValid())
        return 0.0;
    const QTime t = momento.time();
    const QDate d = momento.date();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QDate DataDe(TDateTime valor)
{
    return kBase.addDays(qint64(std::floor(valor)));
}

QTime HoraDe(TDateTime valor)
{
    double fracao = valor - std::floor(valor);
    qint64 ms = qint64(std::llround(fracao * kMilisDia));
    // A fraction just below 1 can round up to a full day, which QTime cannot hold. It is cut to
    // 23:59:59.999, since DataDe does not carry.
    if (ms >= qint64(kMilisDia))
        ms = qint64(kMilisDia) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime QDateTimeDe(TDateTime valor)
{
    // Rounding to the millisecond may carry into the next day.
    const qint64 total = std::llround(valor * kMilisDia);
    // Floor division, because C++ truncates towards zero: a total of -1 gives day -1 and a rest of
    // 86,399,999.
    const qint64 dias = total >= 0 ? total / qint64(kMilisDia) : -((-total + qint64(kMilisDia) - 1) / qint64(kMilisDia));
    const qint64 resto = total - dias * qint64(kMilisDia);
    return QDateTime(kBase.addDays(dias), QTime::fromMSecsSinceStartOfDay(int(resto)));
}

int DiaDaSemana(TDateTime valor)
{
    return DataDe(valor).dayOfWeek();
}

} // namespace nfe
