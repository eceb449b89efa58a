#pragma once
// The monthly time sheet: one staff member's punches of a month day by day against the working
// hours, with worked time, absences ("Faltas"), overtime ("H.Extra") and day-off time ("Folgas")
// per day and for the month, and the hour balance carried from month to month (USR_PONTO_SALDO,
// whole seconds under "mm/yy"). Every minute below the due time is an absence and every minute
// above it overtime: no tolerance, no night rule. A shift whose exit is earlier than its entry
// crosses midnight.

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

namespace FolhaPonto {

// The working hours of a staff member: a shift exists only with both ends.
struct Horario {
    QTime entrada1, saida1, entrada2, saida2, entradaSabado, saidaSabado;
};
Horario HorarioDoFuncionario(int idFuncionario);

struct Ocorrencia {
    QDate dia;
    int tipo = 0;    // 1 excused absence, 2 day off, 3 vacation
    int turno = 0;   // 1 first shift, 2 second, 3 both
    QString observacao;
};

struct Dia {
    QDate data;
    QList<QTime> pontos;           // in time order (more than four when the day has more)
    QString ocorrencia;            // "FERIADO - ABONO 1T" ...
    QString comentario;
    int total = 0;                 // worked seconds
    std::optional<int> faltas, extras, folgas;   // shown only when set
};

struct Mes {
    QList<Dia> dias;
    int trabalhado = 0, faltas = 0, extras = 0, folgas = 0;
    int saldoAnterior = 0;
    int saldo = 0;                 // saldoAnterior + extras - faltas - folgas
};

// "hh:mm:ss" of a number of seconds (hours at least two digits, may pass 99), "-" in front of a
// negative value.
QString SegundosParaHora(int segundos);
// "01   Seg" ...
QString RotuloDia(const QDate& dia);
// The "Ocorrência" text of a day.
QString TextoOcorrencia(bool feriado, const QList<Ocorrencia>& doDia);
// The month computed from its data (no database): `feriados` holds "ddmm" texts.
Mes Calcula(const Horario& horario, int ano, int mes, const QMap<QDate, QList<QTime>>& pontos,
            const QList<Ocorrencia>& ocorrencias, const QSet<QString>& feriados, int saldoAnterior);

// "mm/yy" of a month, and the month before.
QString MesAno(int ano, int mes);
QString MesAnoAnterior(int ano, int mes);

// The month of a staff member from the database.
Mes CarregaMes(int idFuncionario, int ano, int mes);
// The balance row of a month ("mm/yy"), nullopt when none.
std::optional<int> SaldoGuardado(int idFuncionario, const QString& mesAno);
// "Sim": the month's row holds the balance (replacing any); "Não": the month has no row.
void TransportaSaldo(int idFuncionario, const QString& mesAno, bool transportar, int saldo);
// The opening balance as the row of the month before the period; false ("Saldo já existente!")
// when that month already has one. Nothing is written for zero.
bool GravaSaldoInicial(int idFuncionario, int ano, int mes, int horas, int minutos, bool debito);
// One occurrence row per day from `de` to `ate` inclusive (one transaction).
void IncluiOcorrencias(int idFuncionario, const QDate& de, const QDate& ate, int tipo, int turno, const QString& observacao);
void LimpaOcorrencias(int idFuncionario, const QDate& dia);
// Replaces the punches of a day by these times (empty ones left out), in one transaction.
void SubstituiPontos(int idFuncionario, const QDate& dia, const QList<std::optional<QTime>>& horas);
void ExcluiPontos(int idFuncionario, const QDate& dia);
// Scheduled punches for the days from `de` to `ate` that have none, for one staff member (id > 0)
// or every active one (id 0); holidays and Sundays skipped. One transaction; returns the punches
// written. `progresso` receives each staff member's name.
int InclusaoAutomatica(int idFuncionario, const QDate& de, const QDate& ate,
                       const std::function<void(const QString&)>& progresso = {});
// The holidays ("ddmm").
QSet<QString> Feriados();

} // namespace FolhaPonto
