/*
 * Turns an agenda's office hours into slot times, lays the active appointments over them as a
 * grid, and moves bookings and processes between states in the database. Reads go through a shared
 * SELECT text plus a WHERE fragment, and small row readers take the columns by position. A booking
 * is stored twice: as a row of PRO_AGENDAMENTO and as date and time on its PRO_PROCEDIMENTO row,
 * so both are changed inside one transaction. The tab lists read only the process's dates, which
 * makes that pairing the rule to keep. Refusals meant for the user are thrown as Recusa before the
 * commit.
 */
#include "verticals/agenda/AgendaProcessos.h"

#include "framework/dmSYS.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace AgendaProcessos {

namespace {

// Zero and negative keys are stored as a typed NULL. Avulsos depends on this: it finds
// free-standing appointments by ID_PROCEDIMENTO IS NULL, so a stored 0 would hide them.
QVariant chaveAg(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }
QVariant textoAg(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }

// The indexes follow the column order of SelectAgenda, so a column added there must go at the end
// or be renumbered here. A NULL time column becomes an invalid QTime, which Horarios takes as a
// day without office hours.
Agenda agendaDe(const QSqlQuery& q)
{
    Agenda a;
    a.codigo = q.value(0).toInt();
    a.nome = q.value(1).toString().trimmed();
    a.semanaIni = q.value(2).toTime();
    a.semanaFim = q.value(3).toTime();
    a.sabadoIni = q.value(4).toTime();
    a.sabadoFim = q.value(5).toTime();
    a.domingoIni = q.value(6).toTime();
    a.domingoFim = q.value(7).toTime();
    a.intervalo = q.value(8).toTime();
    return a;
}
// The trailing blank is needed because callers append WHERE or ORDER BY directly.
const QString SelectAgenda = QStringLiteral("SELECT CODAGENDA, NOME, SEMANAINI, SEMANAFIM, SABADOINI, SABADOFIM, DOMINGOINI, DOMINGOFIM, INTERVALO "
                                            "FROM PRO_AGENDA ");

// The outer join keeps appointments with no employee recorded for a status change; their nickname
// comes back empty. Fragments added after this text must use the alias AG.
const QString SelectAgendamento = QStringLiteral("SELECT AG.ID_AGENDAMENTO, AG.CODAGENDA, AG.ID_PROCEDIMENTO, AG.DATA, AG.HORA, AG.DETALHAMENTO, "
                                                 "AG.OBSERVACAO, AG.STATUS, AG.DTMUDOU_STATUS, AG.ID_MUDOU_STATUS, AG.MOTIVO_STATUS, F.APELIDO "
                                                 "FROM PRO_AGENDAMENTO AG LEFT OUTER JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = AG.ID_MUDOU_STATUS ");
Agendamento agendamentoDe(const QSqlQuery& q)
{
    Agendamento a;
    a.id = q.value(0).toInt();
    a.codAgenda = q.value(1).toInt();
    a.idProcedimento = q.value(2).toInt();
    a.data = q.value(3).toDate();
    a.hora = q.value(4).toTime();
    a.detalhamento = q.value(5).toString().trimmed();
    a.observacao = q.value(6).toString();
    a.status = q.value(7).toString().trimmed();
    a.mudouStatus = q.value(8).toDate();
    a.idMudouStatus = q.value(9).toInt();
    a.motivo = q.value(10).toString();
    a.responsavel = q.value(11).toString().trimmed();
    return a;
}
// `sql` is everything after the joins, starting at WHERE, and `v` holds its values in the order of
// the question marks.
QList<Agendamento> agendamentos(const QString& sql, const QVariantList& v)
{
    QSqlQuery q = dmSYS->Executa(SelectAgendamento + sql, v);
    QList<Agendamento> r;
    while (q.next()) r << agendamentoDe(q);
    return r;
}

// Recognises a unique key violation by the wording of the driver's message, compared in lower
// case. AgendaHorario uses it to tell a slot taken meanwhile from other database errors.
bool chaveRepetida(const std::exception& e)
{
    const QString m = QString::fromUtf8(e.what()).toLower();
    return m.contains(QLatin1String("duplicate")) || m.contains(QLatin1String("unique key"));
}

} // namespace

QList<Agenda> Agendas()
{
    QSqlQuery q = dmSYS->Executa(SelectAgenda + QStringLiteral("ORDER BY NOME, CODAGENDA"));
    QList<Agenda> r;
    while (q.next()) r << agendaDe(q);
    return r;
}

std::optional<Agenda> AgendaPorCodigo(int codigo)
{
    QSqlQuery q = dmSYS->Executa(SelectAgenda + QStringLiteral("WHERE CODAGENDA = ?"), {codigo});
    if (!q.next()) return std::nullopt;
    return agendaDe(q);
}

// Works in whole seconds since midnight. With 08:00 to 12:00 and 00:30, the step is 1800 and the
// limit 43200 + 864 = 44064, so 12:00 (43200) is the last of 9 slots and 12:30 (45000) is left
// out. With 00:10, 12:10 (43800) still fits and 12:20 (44400) does not.
QList<QTime> Horarios(const Agenda& a, const QDate& dia)
{
    QTime ini = a.semanaIni, fim = a.semanaFim;
    if (dia.dayOfWeek() == Qt::Saturday) {
        ini = a.sabadoIni;
        fim = a.sabadoFim;
    } else if (dia.dayOfWeek() == Qt::Sunday) {
        ini = a.domingoIni;
        fim = a.domingoFim;
    }
    QList<QTime> r;
    const int passo = a.intervalo.isValid() ? a.intervalo.msecsSinceStartOfDay() / 1000 : 0;
    // A step of zero would never advance the loop below, so a missing or 00:00 interval ends here
    // with no slots.
    if (!ini.isValid() || !fim.isValid() || passo <= 0) return r;
    // Up to the closing time plus a hundredth of a day (14 min 24 s).
    const int limite = fim.msecsSinceStartOfDay() / 1000 + 864;
    // The test against 86400 keeps a late closing time from running past midnight, where addSecs
    // would wrap round to the early hours of the same day.
    for (int t = ini.msecsSinceStartOfDay() / 1000; t <= limite && t < 86400 && r.size() < 70; t += passo) r << QTime(0, 0).addSecs(t);
    return r;
}

// The time must match exactly, to the value stored; a booking at 09:00 is not found when asking
// for 09:10. The read takes no lock, so AgendaHorario also handles a clash reported at the write.
std::optional<Agendamento> AtivoNoHorario(int codAgenda, const QDate& data, const QTime& hora)
{
    const QList<Agendamento> r = agendamentos(QStringLiteral("WHERE AG.CODAGENDA = ? AND AG.DATA = ? AND AG.HORA = ? AND AG.STATUS = 'A'"),
                                              {codAgenda, data, hora});
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

std::optional<Agendamento> AgendamentoPorId(int id)
{
    const QList<Agendamento> r = agendamentos(QStringLiteral("WHERE AG.ID_AGENDAMENTO = ?"), {id});
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

// If more than one active appointment exists for the process, the one with the highest key is
// returned.
std::optional<Agendamento> AtivoDoProcesso(int idProcedimento)
{
    const QList<Agendamento> r = agendamentos(QStringLiteral("WHERE AG.ID_PROCEDIMENTO = ? AND AG.STATUS = 'A' ORDER BY AG.ID_AGENDAMENTO DESC"),
                                              {idProcedimento});
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

// Qt numbers the days from 1 (Monday) to 7 (Sunday), hence the minus one. An invalid date has day
// 0 and would index before the array, so it is tested first and gives an empty text.
QString DiaAbreviado(const QDate& d)
{
    static const char* const nomes[] = {"Seg", "Ter", "Qua", "Qui", "Sex", "Sab", "Dom"};
    return d.isValid() ? QString::fromLatin1(nomes[d.dayOfWeek() - 1]) : QString();
}

// Reads the active appointments of the whole period in one query, then walks the days and looks up
// each slot by date and time. Only times given by Horarios are looked up, so an appointment at any
// other time has no cell in the grid.
Grade MontaGrade(const Agenda& a, const QDate& primeiro, int dias)
{
    Grade g;
    struct Ocupado {
        QString detalhamento, observacao;
    };
    // Keyed by ISO date followed directly by the time with seconds, for example
    // "2024-03-0509:00:00". The lookup further down must build the key with the same formats or
    // booked slots would appear free.
    QHash<QString, Ocupado> ativos;
    {
        // The agenda's days through the index of agenda and date: the index of the date alone
        // (for the event check of all agendas) would read every agenda's appointments of the days
        // where the database's index figures are stale, as they are until the next restore.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT AG.DATA, AG.HORA, AG.DETALHAMENTO, AG.OBSERVACAO FROM PRO_AGENDAMENTO AG "
                                                    "WHERE AG.CODAGENDA = ? AND AG.DATA BETWEEN ? AND ? AND AG.STATUS = 'A' "
                                                    "PLAN (AG INDEX (IX_PRO_AGENDAMENTO_AGENDA))"),
                                     {a.codigo, primeiro, primeiro.addDays(dias - 1)});
        while (q.next())
            ativos.insert(q.value(0).toDate().toString(Qt::ISODate) + q.value(1).toTime().toString(QStringLiteral("HH:mm:ss")),
                          Ocupado{q.value(2).toString().trimmed(), q.value(3).toString()});
    }
    // Columns are days and rows are slot positions, not clock times: row 0 may be 08:00 on Friday
    // and 09:00 on Saturday.
    for (int i = 0; i < dias; ++i) {
        const QDate d = primeiro.addDays(i);
        g.dias << d;
        g.titulos << d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ") + DiaAbreviado(d);
        const QList<QTime> horas = Horarios(a, d);
        // Adds rows to both lists together until the asked one exists, each with an empty text per
        // day, so days with fewer slots end in blank cells. The returned references point into the
        // lists and must be used before the next call, which may add rows and move them.
        auto celula = [&](int linha) -> std::pair<QString&, QString&> {
            while (g.linhas.size() <= linha) {
                g.linhas << QStringList(dias);
                g.observacoes << QStringList(dias);
            }
            return {g.linhas[linha][i], g.observacoes[linha][i]};
        };
        // The day still takes up row 0, so the grid has a row even when no day has hours. The text
        // is longer than five characters, so Livre does not take it for a free slot.
        if (horas.isEmpty()) {
            celula(0).first = QStringLiteral("Sem expediente");
            continue;
        }
        for (int k = 0; k < horas.size(); ++k) {
            auto [texto, obs] = celula(k);
            texto = horas[k].toString(QStringLiteral("HH:mm"));
            const auto it = ativos.constFind(d.toString(Qt::ISODate) + horas[k].toString(QStringLiteral("HH:mm:ss")));
            if (it != ativos.constEnd()) {
                // The blank is added even when the commitment is empty: "09:00" becomes "09:00 ",
                // six characters, and Livre reports the slot as taken.
                texto += QLatin1Char(' ') + it->detalhamento;
                obs = it->observacao;
            }
        }
    }
    return g;
}

namespace {

// Runs inside the caller's transaction and does not commit. The appointment row is locked first,
// so two stations changing it take turns. An unknown key returns without changing anything and
// without an error.
void mudaStatusNaTransacao(int idAgendamento, const QString& status, int funcionario, const QString& motivo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_PROCEDIMENTO FROM PRO_AGENDAMENTO WHERE ID_AGENDAMENTO = ? WITH LOCK"), {idAgendamento});
    if (!q.next()) return;
    const int proc = q.value(0).toInt();
    QString sql = QStringLiteral("UPDATE PRO_AGENDAMENTO SET STATUS = ?, DTMUDOU_STATUS = ?, MOTIVO_STATUS = ?");
    QVariantList v{status, DataServidor(), textoAg(motivo)};
    // Without an acting employee the column is left out of the UPDATE and keeps its value. The
    // value is appended here, before the appointment's key, to match the order of the question
    // marks.
    if (funcionario > 0) {
        sql += QStringLiteral(", ID_MUDOU_STATUS = ?");
        v << funcionario;
    }
    dmSYS->Executa(sql + QStringLiteral(" WHERE ID_AGENDAMENTO = ?"), v << idAgendamento);
    // Clearing the booked date is what puts the process back in the unscheduled tab, since
    // condicaoAba tests DTAGENDAMENTO for NULL.
    if (proc > 0)
        dmSYS->Executa(QStringLiteral("UPDATE PRO_PROCEDIMENTO SET DTAGENDAMENTO = NULL, HRAGENDAMENTO = NULL WHERE ID_PROCEDIMENTO = ?"), {proc});
}

} // namespace

// Checks the request, then in one transaction retires the replaced appointment, checks the
// process, checks the slot, inserts the new row and copies its date and time to the process. The
// order matters: each step relies on what the earlier ones have written or locked.
int AgendaHorario(const Reserva& r)
{
    if (r.codAgenda <= 0) throw Recusa(QStringLiteral("Escolha a agenda."));
    if (!r.data.isValid() || !r.hora.isValid()) throw Recusa(QStringLiteral("Horário não selecionado!!!"));
    try {
        return ComNovaTentativa([&] {
            // The transaction and `proc` are created inside the callable, so if it is run again it
            // starts from fresh data and carries nothing over from the failed run.
            Transacao t(dmSYS->SQLConn);
            int proc = r.idProcedimento;
            // The old appointment must stop being active before the slot is tested. When only the
            // observation of a 09:00 booking changes, the new row takes the same slot, and
            // AtivoNoHorario would otherwise find the old row and refuse. It also clears the
            // process's date, which the last UPDATE then sets again.
            if (r.idSubstituido > 0) {
                const std::optional<Agendamento> antigo = AgendamentoPorId(r.idSubstituido);
                if (!antigo || antigo->status != QLatin1String("A")) throw Recusa(QStringLiteral("O agendamento foi alterado em outra estação."));
                // A process named in the request takes precedence; the old appointment's process
                // is used only when none was given.
                if (proc <= 0) proc = antigo->idProcedimento;
                mudaStatusNaTransacao(r.idSubstituido, QStringLiteral("R"), r.funcionario, QString());
            }
            if (proc > 0) {
                // The NULL test is needed because in SQL a NULL status compared with 'E' is not
                // true, and such processes would be refused. The lock makes this booking and
                // Conclui take turns on the same process.
                QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT DTREALIZACAO FROM PRO_PROCEDIMENTO WHERE ID_PROCEDIMENTO = ? "
                                                            "AND (STATUS IS NULL OR STATUS <> 'E') WITH LOCK"),
                                             {proc});
                if (!p.next()) throw Recusa(QStringLiteral("Código de procedimento inválido!"));
                if (!p.value(0).isNull()) throw Recusa(QStringLiteral("Processo já concluído."));
            }
            if (AtivoNoHorario(r.codAgenda, r.data, r.hora)) throw Recusa(QStringLiteral("Horário já agendado!!!"));
            const int id = dmSYS->NovoCodigo(QStringLiteral("ID_AGENDAMENTO"));
            // Texts are cut to 30 and 2000 characters here, so a longer entry is shortened rather
            // than refused.
            dmSYS->Executa(QStringLiteral("INSERT INTO PRO_AGENDAMENTO (ID_AGENDAMENTO, CODAGENDA, ID_PROCEDIMENTO, DATA, HORA, DETALHAMENTO, "
                                          "OBSERVACAO, STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, 'A')"),
                           {id, r.codAgenda, chaveAg(proc), r.data, r.hora, textoAg(r.detalhamento.left(30)), textoAg(r.observacao.left(2000))});
            if (proc > 0)
                dmSYS->Executa(QStringLiteral("UPDATE PRO_PROCEDIMENTO SET DTAGENDAMENTO = ?, HRAGENDAMENTO = ? WHERE ID_PROCEDIMENTO = ?"),
                               {r.data, r.hora, proc});
            t.commit();
            return id;
        });
    } catch (const Recusa&) {
        // Recusa derives from runtime_error, so it must be caught first to reach the caller with
        // its own message, without going through the text tests below.
        throw;
    } catch (const std::runtime_error& e) {
        // Another workstation booked the slot between the test and the write.
        if (chaveRepetida(e) || ConflitoDeGravacao(e)) throw Recusa(QStringLiteral("Horário já agendado!!!"));
        throw;
    }
}

// Gives the shared status change a transaction of its own; AgendaHorario calls the inner function
// instead because it already has one open.
void MudaStatus(int idAgendamento, const QString& status, int funcionario, const QString& motivo)
{
    Transacao t(dmSYS->SQLConn);
    mudaStatusNaTransacao(idAgendamento, status, funcionario, motivo);
    t.commit();
}

// Finds the appointment's key from the slot, since MudaStatus works by key.
void CancelaHorario(int codAgenda, const QDate& data, const QTime& hora, int funcionario, const QString& motivo)
{
    const std::optional<Agendamento> a = AtivoNoHorario(codAgenda, data, hora);
    if (!a) throw Recusa(QStringLiteral("Não há agendamento neste horário!!!"));
    MudaStatus(a->id, QStringLiteral("C"), funcionario, motivo);
}

// The row is read with a lock, so of two stations concluding the same process the second sees
// DTREALIZACAO filled and is refused. The appointment itself is not touched: it stays active and
// its slot stays occupied.
void Conclui(int idProcedimento, int funcionario, const QString& observacao)
{
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTAGENDAMENTO, HRAGENDAMENTO, DTREALIZACAO FROM PRO_PROCEDIMENTO WHERE ID_PROCEDIMENTO = ? WITH LOCK"),
                                 {idProcedimento});
    // A process that does not exist and one that was never booked give the same message.
    if (!q.next() || q.value(0).isNull()) throw Recusa(QStringLiteral("Agendamento não selecionado!!!"));
    if (!q.value(2).isNull()) throw Recusa(QStringLiteral("Processo já concluído."));
    dmSYS->Executa(QStringLiteral("UPDATE PRO_PROCEDIMENTO SET DTREALIZACAO = DTAGENDAMENTO, HRREALIZACAO = HRAGENDAMENTO, ID_CONCLUSAO = ?, "
                                  "OBS_CONCLUSAO = ? WHERE ID_PROCEDIMENTO = ?"),
                   {chaveAg(funcionario), textoAg(observacao), idProcedimento});
    t.commit();
}

void AlteraObservacaoProcesso(int idProcedimento, const QString& observacao)
{
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE PRO_PROCEDIMENTO SET OBSERVACAO = ? WHERE ID_PROCEDIMENTO = ?"), {textoAg(observacao.left(50)), idProcedimento});
    t.commit();
}

// ---- Lists -----------------------------------------------------------------------------------

namespace {

// processoDe reads these sixteen columns by position. The outer joins keep a process in the lists
// when its sale, event, customer or concluding employee is absent; those fields are then empty.
const QString SelectProcessos = QStringLiteral(
    "SELECT P.ID_PROCEDIMENTO, P.ID_MOVIMENTO, ME.CODTIPOEVENTO, TE.NOME, ME.EVENTO, C.NOME, TP.NOME, P.OBSERVACAO, FU.APELIDO, "
    "P.OBS_CONCLUSAO, ME.DTEVENTO, P.DTAGENDAMENTO, P.DTREALIZACAO, ME.HREVENTO, P.HRAGENDAMENTO, P.HRREALIZACAO "
    "FROM PRO_PROCEDIMENTO P LEFT OUTER JOIN EST_TIPOPROCEDIMENTO TP ON TP.CODPROCEDIMENTO = P.CODPROCEDIMENTO "
    "LEFT OUTER JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = P.ID_MOVIMENTO "
    "LEFT OUTER JOIN ENS_MOVIMENTO_EVENTO ME ON ME.ID_MOVIMENTO = P.ID_MOVIMENTO "
    "LEFT OUTER JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
    "LEFT OUTER JOIN PRO_TIPOEVENTO TE ON TE.CODTIPOEVENTO = ME.CODTIPOEVENTO "
    "LEFT OUTER JOIN USR_FUNCIONARIO FU ON FU.ID_FUNCIONARIO = P.ID_CONCLUSAO ");

Processo processoDe(const QSqlQuery& q)
{
    Processo p;
    p.idProcedimento = q.value(0).toInt();
    p.idMovimento = q.value(1).toInt();
    p.codTipoEvento = q.value(2).toInt();
    p.tipoEvento = q.value(3).toString().trimmed();
    p.evento = q.value(4).toString().trimmed();
    p.cliente = q.value(5).toString().trimmed();
    p.procedimento = q.value(6).toString().trimmed();
    p.observacao = q.value(7).toString().trimmed();
    p.concluiu = q.value(8).toString().trimmed();
    p.obsConclusao = q.value(9).toString();
    p.dtEvento = q.value(10).toDate();
    p.dtAgendamento = q.value(11).toDate();
    p.dtRealizacao = q.value(12).toDate();
    p.hrEvento = q.value(13).toTime();
    p.hrAgendamento = q.value(14).toTime();
    p.hrRealizacao = q.value(15).toTime();
    return p;
}

// The booked date decides first, then the conclusion date, so a process falls in exactly one tab.
// Booked for 05/03 with no DTREALIZACAO, it is in Agendados; once Conclui fills that date it moves
// to Concluidos.
QString condicaoAba(Aba aba)
{
    switch (aba) {
    case Aba::SemAgendamento: return QStringLiteral("WHERE P.DTAGENDAMENTO IS NULL");
    case Aba::Agendados: return QStringLiteral("WHERE NOT P.DTAGENDAMENTO IS NULL AND P.DTREALIZACAO IS NULL");
    case Aba::Concluidos: break;
    }
    return QStringLiteral("WHERE NOT P.DTAGENDAMENTO IS NULL AND NOT P.DTREALIZACAO IS NULL");
}

// Falls back to a date the tab's processes can have. Asking for Conclusao in Agendados gives
// P.DTAGENDAMENTO, because DTREALIZACAO is NULL for every row there and a period on it would match
// nothing.
QString colunaData(Aba aba, ColunaData c)
{
    if (aba == Aba::SemAgendamento || c == ColunaData::Evento) return QStringLiteral("ME.DTEVENTO");
    if (c == ColunaData::Agendamento || aba == Aba::Agendados) return QStringLiteral("P.DTAGENDAMENTO");
    return QStringLiteral("P.DTREALIZACAO");
}

// Starts with AND, so it can only follow a WHERE condition.
const QString NaoExcluido = QStringLiteral(" AND (P.STATUS <> 'E' OR P.STATUS IS NULL)");

QString contem(const QString& t) { return QLatin1Char('%') + t + QLatin1Char('%'); }

} // namespace

// Builds the SQL piece by piece, adding each value to `v` together with its condition so that both
// stay in the same order. User texts go in as bound values; the column names come from fixed
// literals.
QList<Processo> Processos(const FiltroProcessos& f)
{
    QString sql = SelectProcessos + condicaoAba(f.aba);
    QVariantList v;
    // The period applies only when both dates are valid; with just one of them the list is not
    // limited by date.
    if (f.de.isValid() && f.ate.isValid()) {
        sql += QStringLiteral(" AND ") + colunaData(f.aba, f.coluna) + QStringLiteral(" BETWEEN ? AND ?");
        v << f.de << f.ate;
    }
    if (f.codTipoEvento > 0) {
        sql += QStringLiteral(" AND ME.CODTIPOEVENTO = ?");
        v << f.codTipoEvento;
    }
    // Pairs each text filter with its condition. Blank texts are skipped, because LIKE '%%' would
    // drop the rows where the column is NULL.
    const std::pair<const QString*, const char*> textos[] = {
        {&f.evento, " AND ME.EVENTO LIKE ?"}, {&f.observacao, " AND P.OBSERVACAO LIKE ?"}, {&f.cliente, " AND C.NOME LIKE ?"}};
    for (const auto& [texto, condicao] : textos)
        if (!texto->trimmed().isEmpty()) {
            sql += QLatin1String(condicao);
            v << contem(texto->trimmed());
        }
    if (f.codProcedimento > 0) {
        sql += QStringLiteral(" AND P.CODPROCEDIMENTO = ?");
        v << f.codProcedimento;
    }
    sql += NaoExcluido;
    // The process key at the end of each ordering keeps rows of the same date in a stable order
    // between reloads.
    switch (f.aba) {
    case Aba::SemAgendamento: sql += QStringLiteral("\n ORDER BY ME.DTEVENTO, P.ID_PROCEDIMENTO"); break;
    case Aba::Agendados: sql += QStringLiteral("\n ORDER BY P.DTAGENDAMENTO, P.HRAGENDAMENTO, P.ID_PROCEDIMENTO"); break;
    case Aba::Concluidos: sql += QStringLiteral("\n ORDER BY P.DTREALIZACAO, P.ID_PROCEDIMENTO"); break;
    }
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Processo> r;
    while (q.next()) r << processoDe(q);
    return r;
}

// Does not add NaoExcluido, so unlike the lists it also returns a process with status 'E'.
std::optional<Processo> ProcessoPorId(int idProcedimento)
{
    QSqlQuery q = dmSYS->Executa(SelectProcessos + QStringLiteral("WHERE P.ID_PROCEDIMENTO = ?"), {idProcedimento});
    if (!q.next()) return std::nullopt;
    return processoDe(q);
}

// Uses the same aliases P and ME as SelectProcessos, since colunaData and condicaoAba are written
// for them. MIN and MAX over no rows still return one row of NULLs, which become two invalid
// dates.
QPair<QDate, QDate> Extremos(Aba aba, ColunaData coluna)
{
    const QString c = colunaData(aba, coluna);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MIN(%1), MAX(%1) FROM PRO_PROCEDIMENTO P "
                                                "LEFT OUTER JOIN ENS_MOVIMENTO_EVENTO ME ON ME.ID_MOVIMENTO = P.ID_MOVIMENTO ")
                                     .arg(c) +
                                 condicaoAba(aba) + NaoExcluido);
    if (!q.next()) return {};
    return {q.value(0).toDate(), q.value(1).toDate()};
}

// Lists active appointments without a process. These never appear in Processos, which starts from
// PRO_PROCEDIMENTO.
QList<Agendamento> Avulsos(const QDate& de, const QDate& ate, const QString& detalhe)
{
    QString sql = QStringLiteral("WHERE AG.STATUS = 'A' AND AG.ID_PROCEDIMENTO IS NULL AND AG.DATA BETWEEN ? AND ?");
    QVariantList v{de, ate};
    if (!detalhe.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND AG.DETALHAMENTO LIKE ?");
        v << contem(detalhe.trimmed());
    }
    return agendamentos(sql + QStringLiteral(" ORDER BY AG.DATA, AG.HORA"), v);
}

// `coluna` chooses which date the period filters, the booked day or the day of the status change;
// the order is by the status change in both cases. Replaced appointments ('R') are not listed.
QList<Agendamento> Cancelados(DataCancelamento coluna, const QDate& de, const QDate& ate, const QString& detalhe)
{
    QString sql = QStringLiteral("WHERE AG.STATUS = 'C' AND ") +
                  (coluna == DataCancelamento::Agendamento ? QStringLiteral("AG.DATA") : QStringLiteral("AG.DTMUDOU_STATUS")) +
                  QStringLiteral(" BETWEEN ? AND ?");
    QVariantList v{de, ate};
    if (!detalhe.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND AG.DETALHAMENTO LIKE ?");
        v << contem(detalhe.trimmed());
    }
    return agendamentos(sql + QStringLiteral(" ORDER BY AG.DTMUDOU_STATUS, AG.ID_AGENDAMENTO"), v);
}

} // namespace AgendaProcessos
