/*
 * Works out a staff member's monthly time sheet from clock punches and keeps the running balance
 * of hours. CarregaMes collects punches, occurrences, holidays, the work schedule and the previous
 * month's stored balance, and passes them to Calcula, which does the arithmetic in seconds without
 * touching the database. Balances do not chain by themselves: TransportaSaldo has to store one
 * month before the next can start from it, otherwise the next starts from zero. The other writers
 * maintain the punches and occurrences that feed this calculation.
 */
#include "registers/pessoal/FolhaPonto.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

#include <cstdlib>

namespace FolhaPonto {

namespace {

// A null typed as text, bound in place of an empty remark.
QVariant nulo() { return QVariant(QMetaType(QMetaType::QString)); }

// Seconds from `de` to `ate`; an exit earlier than its entry is on the next day.
int duracao(const QTime& de, const QTime& ate)
{
    int s = de.secsTo(ate);
    // From 22:00 to 06:00 secsTo gives -57600, and adding a day makes it 28800, or 8 hours. Equal
    // times stay at 0 and do not become a full day.
    if (s < 0) s += 24 * 3600;
    return s;
}

// A shift counts only when both ends are filled in. Midnight is a valid QTime, so 00:00 is not
// mistaken for an empty field.
bool existe(const QTime& a, const QTime& b) { return a.isValid() && b.isValid(); }

QTime hora(const QVariant& v) { return v.isNull() ? QTime() : v.toTime(); }

} // namespace

Horario HorarioDoFuncionario(int idFuncionario)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT HRENTRADA1, HRSAIDA1, HRENTRADA2, HRSAIDA2, HRENTRADAS, HRSAIDAS "
                                                "FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"),
                                 {idFuncionario});
    Horario h;
    if (q.next()) {
        h.entrada1 = hora(q.value(0));
        h.saida1 = hora(q.value(1));
        h.entrada2 = hora(q.value(2));
        h.saida2 = hora(q.value(3));
        h.entradaSabado = hora(q.value(4));
        h.saidaSabado = hora(q.value(5));
    }
    return h;
}

// The sign is taken off first so that division and remainder work on a positive number: -5430
// gives "-01:30:30". Two digits is a minimum for the hours, so 100 hours or more simply widen the
// text.
QString SegundosParaHora(int segundos)
{
    const int a = std::abs(segundos);
    return QStringLiteral("%1%2:%3:%4")
        .arg(segundos < 0 ? QStringLiteral("-") : QString())
        .arg(a / 3600, 2, 10, QLatin1Char('0'))
        .arg(a % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString RotuloDia(const QDate& dia)
{
    static const QStringList nomes = {QStringLiteral("Seg"), QStringLiteral("Ter"), QStringLiteral("Qua"), QStringLiteral("Qui"),
                                      QStringLiteral("Sex"), QStringLiteral("Sáb"), QStringLiteral("Dom")};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the - 1. An invalid date would give
    // 0 and index outside the list, so `dia` must be valid.
    return QStringLiteral("%1   %2").arg(dia.day(), 2, 10, QLatin1Char('0')).arg(nomes[dia.dayOfWeek() - 1]);
}

// The wording is more than a label: Calcula searches this text for "1T", "2T", "FOLGA 1T", "FOLGA
// 2T" and "FERIAS", so changing a word here changes the hours due. Type 2 with shift 3 gives
// "FOLGA 1T - FOLGA 2T", since shift 3 stands for both.
QString TextoOcorrencia(bool feriado, const QList<Ocorrencia>& doDia)
{
    QString t = feriado ? QStringLiteral("FERIADO - ") : QString();
    for (const Ocorrencia& o : doDia) {
        if (o.tipo == 3) {
            t += QStringLiteral("FERIAS - ");
            continue;
        }
        const QString nome = o.tipo == 1 ? QStringLiteral("ABONO") : o.tipo == 2 ? QStringLiteral("FOLGA") : QString();
        if (nome.isEmpty()) continue;
        if (o.turno == 1 || o.turno == 3) t += nome + QStringLiteral(" 1T - ");
        if (o.turno == 2 || o.turno == 3) t += nome + QStringLiteral(" 2T - ");
    }
    // Each part brings its own separator, so the last one is taken off at the end.
    if (t.endsWith(QLatin1String(" - "))) t.chop(3);
    return t;
}

// For each day, compares the time worked with the time due and books the difference as extra or
// missing. Allowances (ABONO) lower the time due at no cost, while days off (FOLGA) lower it and
// are charged to the balance.
Mes Calcula(const Horario& h, int ano, int mes, const QMap<QDate, QList<QTime>>& pontos, const QList<Ocorrencia>& ocorrencias,
            const QSet<QString>& feriados, int saldoAnterior)
{
    Mes m;
    m.saldoAnterior = saldoAnterior;
    // An invalid year or month ends the loop at once, leaving no days and the previous balance
    // unchanged.
    for (QDate d(ano, mes, 1); d.isValid() && d.month() == mes; d = d.addDays(1)) {
        Dia dia;
        dia.data = d;
        dia.pontos = pontos.value(d);
        QList<Ocorrencia> doDia;
        for (const Ocorrencia& o : ocorrencias)
            if (o.dia == d) doDia << o;
        // Holidays are keyed by day and month without a year, as in "2512" for 25 December, so
        // each entry applies to every year.
        const bool feriado = feriados.contains(d.toString(QStringLiteral("ddMM")));
        dia.ocorrencia = TextoOcorrencia(feriado, doDia);
        if (!doDia.isEmpty()) dia.comentario = doDia.first().observacao;

        const QList<QTime>& p = dia.pontos;
        // Punches pair up by position, entry then exit, so they must arrive in time order. An
        // unpaired punch adds nothing, and those after the fourth do not enter the total.
        const int w1 = p.size() >= 2 ? duracao(p[0], p[1]) : 0;
        const int w2 = p.size() >= 4 ? duracao(p[2], p[3]) : 0;
        const int w = w1 + w2;
        dia.total = w;
        m.trabalhado += w;

        const QString& o = dia.ocorrencia;
        const bool tem1T = o.contains(QLatin1String("1T")), tem2T = o.contains(QLatin1String("2T"));
        const bool folga1 = o.contains(QLatin1String("FOLGA 1T")), folga2 = o.contains(QLatin1String("FOLGA 2T"));
        // `e` is the scheduled time, a1 and a2 the part still due in each shift after occurrences,
        // and f1 and f2 the part covered by a day off.
        int e = 0, a1 = 0, a2 = 0, f1 = 0, f2 = 0;
        const int semana = d.dayOfWeek();
        // On Sundays and holidays the amounts stay at zero, so any time worked exceeds what is
        // due.
        if (semana == 7 || feriado) {
            // nothing due
        } else if (semana == 6) {
            // Saturday has a single shift, so only first-shift occurrences affect it.
            if (!o.contains(QLatin1String("FERIAS")) && existe(h.entradaSabado, h.saidaSabado)) {
                const int s = duracao(h.entradaSabado, h.saidaSabado);
                e = s;
                if (!tem1T) a1 = s;
                if (folga1) f1 = s;
            }
        } else if (!o.contains(QLatin1String("FERIAS"))) {
            if (existe(h.entrada1, h.saida1)) {
                const int s1 = duracao(h.entrada1, h.saida1);
                e = s1;
                if (!tem1T) a1 = s1;
                if (folga1) f1 = s1;
            }
            if (existe(h.entrada2, h.saida2)) {
                const int s2 = duracao(h.entrada2, h.saida2);
                e += s2;
                if (!tem2T) a2 = s2;
                if (folga2) f2 = s2;
            }
        }
        const int devido = a1 + a2;
        if (w > devido) {
            // Extra time is credited only on days with no allowance or day off in either shift.
            if (!tem1T && !tem2T) {
                dia.extras = w - devido;
                m.extras += w - devido;
            }
            if (folga1 || folga2) {
                // Charges the part of the schedule not worked: with 8 hours scheduled, both shifts
                // off and 2 hours worked, 6 hours are taken from the balance.
                dia.folgas = std::abs(e - w);
                m.folgas += *dia.folgas;
            }
        } else {
            // Also reached when the time worked equals the time due, and then 0 is stored. With
            // both 4-hour shifts off and no punches, nothing is missing and the 8 hours go to
            // folgas.
            dia.faltas = devido - w;
            m.faltas += devido - w;
            if (f1 + f2 > 0) {
                dia.folgas = std::abs(w - f1 - f2);
                m.folgas += *dia.folgas;
            }
        }
        m.dias << dia;
    }
    // Negative when the staff member owes hours; this is the figure that is carried to the next
    // month.
    m.saldo = m.saldoAnterior + m.extras - m.faltas - m.folgas;
    return m;
}

// Key of USR_PONTO_SALDO, with a two-digit year: March 2024 is "03/24". It differs from the
// "MMYYYY" code used by the payroll.
QString MesAno(int ano, int mes)
{
    return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano % 100, 2, 10, QLatin1Char('0'));
}

QString MesAnoAnterior(int ano, int mes)
{
    // Date arithmetic takes care of the turn of the year: January 2024 leads to "12/23".
    const QDate d = QDate(ano, mes, 1).addMonths(-1);
    return MesAno(d.year(), d.month());
}

QSet<QString> Feriados()
{
    QSet<QString> f;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FERIADO FROM GER_FERIADO"));
    while (q.next()) f.insert(q.value(0).toString().trimmed());
    return f;
}

// An empty result means no row, which is different from a stored balance of 0; GravaSaldoInicial
// depends on the distinction.
std::optional<int> SaldoGuardado(int idFuncionario, const QString& mesAno)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SALDO FROM USR_PONTO_SALDO WHERE ID_FUNCIONARIO = ? AND MES_ANO = ?"),
                                 {idFuncionario, mesAno});
    if (!q.next()) return std::nullopt;
    return q.value(0).toInt();
}

Mes CarregaMes(int idFuncionario, int ano, int mes)
{
    const QDate ini(ano, mes, 1), fim = ini.addMonths(1).addDays(-1);
    QMap<QDate, QList<QTime>> pontos;
    // Sorting by time within the day is what lets Calcula pair punches by position.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTPONTO, HRPONTO FROM USR_PONTO WHERE ID_FUNCIONARIO = ? AND DTPONTO >= ? "
                                                "AND DTPONTO <= ? ORDER BY DTPONTO, HRPONTO"),
                                 {idFuncionario, ini, fim});
    while (q.next()) pontos[q.value(0).toDate()] << q.value(1).toTime();
    QList<Ocorrencia> ocorrencias;
    // Sorting by shift decides which remark the day shows, as Calcula takes the one of the first
    // occurrence.
    QSqlQuery o = dmSYS->Executa(QStringLiteral("SELECT DTPONTO, TIPO, TURNO, OBSERVACAO FROM USR_PONTO_OCORRENCIA WHERE ID_FUNCIONARIO = ? "
                                                "AND DTPONTO >= ? AND DTPONTO <= ? ORDER BY DTPONTO, TURNO"),
                                 {idFuncionario, ini, fim});
    while (o.next())
        ocorrencias << Ocorrencia{o.value(0).toDate(), o.value(1).toString().trimmed().toInt(), o.value(2).toString().trimmed().toInt(),
                                  o.value(3).toString()};
    return Calcula(HorarioDoFuncionario(idFuncionario), ano, mes, pontos, ocorrencias, Feriados(),
                   SaldoGuardado(idFuncionario, MesAnoAnterior(ano, mes)).value_or(0));
}

// Deletes before inserting so that repeating the operation replaces the balance rather than adding
// a second row. With `transportar` false only the deletion remains, which undoes an earlier carry.
void TransportaSaldo(int idFuncionario, const QString& mesAno, bool transportar, int saldo)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM USR_PONTO_SALDO WHERE ID_FUNCIONARIO = ? AND MES_ANO = ?"), {idFuncionario, mesAno});
    if (transportar)
        dmSYS->Executa(QStringLiteral("INSERT INTO USR_PONTO_SALDO (ID_FUNCIONARIO, MES_ANO, SALDO) VALUES (?, ?, ?)"),
                       {idFuncionario, mesAno, saldo});
    t.commit();
}

// Stores the opening balance under the month before the given one, where CarregaMes looks for it.
// A debit of 2h30 for March 2024 becomes -9000 under "02/24". Returns false, changing nothing, if
// that month already has a balance; a zero amount returns true without writing a row.
bool GravaSaldoInicial(int idFuncionario, int ano, int mes, int horas, int minutos, bool debito)
{
    const QString anterior = MesAnoAnterior(ano, mes);
    if (SaldoGuardado(idFuncionario, anterior)) return false;
    const int segundos = horas * 3600 + minutos * 60;
    if (segundos > 0)
        dmSYS->Executa(QStringLiteral("INSERT INTO USR_PONTO_SALDO (ID_FUNCIONARIO, MES_ANO, SALDO) VALUES (?, ?, ?)"),
                       {idFuncionario, anterior, debito ? -segundos : segundos});
    return true;
}

void IncluiOcorrencias(int idFuncionario, const QDate& de, const QDate& ate, int tipo, int turno, const QString& observacao)
{
    Transacao t(dmSYS->SQLConn);
    // Both ends are included, and a range whose end precedes its start writes nothing. Occurrences
    // already on those days are kept, and the new ones are added beside them.
    for (QDate d = de; d <= ate; d = d.addDays(1))
        dmSYS->Executa(QStringLiteral("INSERT INTO USR_PONTO_OCORRENCIA (ID_FUNCIONARIO, DTPONTO, TIPO, TURNO, OBSERVACAO) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {idFuncionario, d, QString::number(tipo), QString::number(turno),
                        observacao.isEmpty() ? nulo() : QVariant(observacao.left(100))});
    t.commit();
}

void LimpaOcorrencias(int idFuncionario, const QDate& dia)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM USR_PONTO_OCORRENCIA WHERE ID_FUNCIONARIO = ? AND DTPONTO = ?"), {idFuncionario, dia});
}

namespace {
// Seconds are dropped here, so punches written through this function fall on whole minutes.
void inserePonto(int idFuncionario, const QDate& dia, const QTime& hora)
{
    dmSYS->Executa(QStringLiteral("INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (?, ?, ?, ?)"),
                   {dmSYS->NovoCodigo(QStringLiteral("ID_PONTO")), idFuncionario, dia, QTime(hora.hour(), hora.minute(), 0)});
}
} // namespace

// Deletion and new punches share one transaction, so the day is replaced as a unit. Empty or
// invalid entries are skipped, and a list without valid times leaves the day with no punches.
void SubstituiPontos(int idFuncionario, const QDate& dia, const QList<std::optional<QTime>>& horas)
{
    Transacao t(dmSYS->SQLConn);
    ExcluiPontos(idFuncionario, dia);
    QSet<QTime> gravadas;
    for (const auto& h : horas) {
        if (!h || !h->isValid()) continue;
        // Cutting the seconds before the duplicate check makes 08:00:10 and 08:00:50 count as the
        // same punch.
        const QTime minuto(h->hour(), h->minute(), 0);
        if (gravadas.contains(minuto)) continue;   // one punch per minute
        gravadas.insert(minuto);
        inserePonto(idFuncionario, dia, minuto);
    }
    t.commit();
}

// Opens no transaction of its own, which lets SubstituiPontos call it inside the one it has
// started.
void ExcluiPontos(int idFuncionario, const QDate& dia)
{
    dmSYS->Executa(QStringLiteral("DELETE FROM USR_PONTO WHERE ID_FUNCIONARIO = ? AND DTPONTO = ?"), {idFuncionario, dia});
}

// Fills in punches from the work schedule for staff without a dismissal date, either one person
// or, with an id of 0 or less, everybody. Returns the number of punches written, which is 4 for a
// weekday with both shifts.
int InclusaoAutomatica(int idFuncionario, const QDate& de, const QDate& ate, const std::function<void(const QString&)>& progresso)
{
    struct Pessoa {
        int id;
        QString nome;
    };
    QList<Pessoa> pessoas;
    QSqlQuery q = idFuncionario > 0
                      ? dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ? "
                                                      "AND DTDEMISSAO IS NULL"),
                                       {idFuncionario})
                      : dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL "
                                                      "ORDER BY NOME"));
    while (q.next()) pessoas << Pessoa{q.value(0).toInt(), q.value(1).toString()};
    const QSet<QString> feriados = Feriados();
    int gravados = 0;
    Transacao t(dmSYS->SQLConn);
    for (const Pessoa& p : pessoas) {
        if (progresso) progresso(p.nome.left(30));
        const Horario h = HorarioDoFuncionario(p.id);
        // Days that already have any punch are left alone, even if incomplete, so running the same
        // period again does not duplicate punches.
        QSet<QDate> comPonto;
        QSqlQuery dias = dmSYS->Executa(QStringLiteral("SELECT DISTINCT DTPONTO FROM USR_PONTO WHERE ID_FUNCIONARIO = ? AND DTPONTO >= ? "
                                                       "AND DTPONTO <= ?"),
                                        {p.id, de, ate});
        while (dias.next()) comPonto.insert(dias.value(0).toDate());
        for (QDate d = de; d <= ate; d = d.addDays(1)) {
            if (feriados.contains(d.toString(QStringLiteral("ddMM"))) || comPonto.contains(d)) continue;
            // Stays empty on Sundays and for shifts missing an entry or exit time, so such days
            // get no punches.
            QList<std::pair<QTime, QTime>> pares;
            if (d.dayOfWeek() <= 5) {
                if (existe(h.entrada1, h.saida1)) pares << std::pair{h.entrada1, h.saida1};
                if (existe(h.entrada2, h.saida2)) pares << std::pair{h.entrada2, h.saida2};
            } else if (d.dayOfWeek() == 6 && existe(h.entradaSabado, h.saidaSabado)) {
                pares << std::pair{h.entradaSabado, h.saidaSabado};
            }
            for (const auto& [ent, sai] : pares) {
                inserePonto(p.id, d, ent);
                inserePonto(p.id, d, sai);
                gravados += 2;
            }
        }
    }
    t.commit();
    return gravados;
}

} // namespace FolhaPonto
