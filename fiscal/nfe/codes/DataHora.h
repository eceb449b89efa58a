#pragma once
// The date-time of the fiscal model: a real counting days from 30/12/1899 (the fraction is the time
// of day). 0, that is 30/12/1899 00:00, means "no date".

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace nfe {

using TDateTime = double;

TDateTime EncodeDate(int ano, int mes, int dia);
TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milis = 0);
TDateTime DataHoraDeQDateTime(const QDateTime& momento);   // invalid gives 0
QDate DataDe(TDateTime valor);                              // the date part
QTime HoraDe(TDateTime valor);                              // the time part, to the millisecond
QDateTime QDateTimeDe(TDateTime valor);                     // local time, no zone conversion
int DiaDaSemana(TDateTime valor);                           // 1 = Monday ... 7 = Sunday

} // namespace nfe
