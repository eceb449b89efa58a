// The process agenda on the real engine: slots from the office hours, booking, re-booking,
// cancelling and concluding processes, and the tabs' lists.
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/agenda/AgendaProcessos.h"

#include <gtest/gtest.h>

using namespace AgendaProcessos;

namespace {

// Gives the refusal's message, or "(aceito)" when nothing was refused, so one comparison checks
// both that the call was refused and why. An exception of another type passes through and fails
// the test.
QString recusaAg(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Recusa& r) {
        return r.mensagem();
    }
    return QStringLiteral("(aceito)");
}

QStringList textos(const QList<QTime>& h)
{
    QStringList r;
    for (const QTime& t : h) r << t.toString(QStringLiteral("HH:mm"));
    return r;
}

// An agenda 08:00-12:00 on weekdays, 08:00-10:00 on Saturdays, closed on Sundays, and a sale with
// its event and two processes.
struct Estudio {
    AmbienteFinanceiro a;
    // The agenda code matches the row inserted below; the other three are ids that stay 0 until
    // the constructor fills them.
    int agenda = 1, festa = 0, prova = 0, ensaio = 0;
    Estudio()
    {
        a.executa(QStringLiteral("INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, SABADOINI, SABADOFIM, INTERVALO) "
                                 "VALUES (1, 'SALA 1', '08:00', '12:00', '08:00', '10:00', '00:30')"));
        a.executa(QStringLiteral("INSERT INTO PRO_TIPOEVENTO (CODTIPOEVENTO, NOME) VALUES (1, 'CASAMENTO')"));
        a.executa(QStringLiteral("INSERT INTO EST_TIPOPROCEDIMENTO (CODPROCEDIMENTO, NOME) VALUES (1, 'PROVA DO VESTIDO')"));
        a.executa(QStringLiteral("INSERT INTO EST_TIPOPROCEDIMENTO (CODPROCEDIMENTO, NOME) VALUES (2, 'ENSAIO')"));
        // The apostrophe in the name is there for the client search in the booking test.
        const int cliente = a.cliente(QStringLiteral("ANA O'HARA"));
        festa = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO) VALUES (?, ?, '1')"), {festa, cliente});
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_EVENTO (ID_MOVIMENTO, CODTIPOEVENTO, DTEVENTO, HREVENTO, EVENTO) "
                                 "VALUES (?, 1, '2025-06-20', '19:00', 'ANA E JOSE')"),
                  {festa});
        // The sale must already exist here, since processo() links each new process to festa.
        prova = processo(1);
        ensaio = processo(2);
    }
    // Adds a process to the sale with no booking date or time, so it starts out unscheduled. The
    // type also serves as its order number.
    int processo(int tipo)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_PROCEDIMENTO"));
        a.executa(QStringLiteral("INSERT INTO PRO_PROCEDIMENTO (ID_PROCEDIMENTO, ID_MOVIMENTO, CODPROCEDIMENTO, ID_ORDEM) VALUES (?, ?, ?, ?)"),
                  {id, festa, tipo, tipo});
        return id;
    }
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.texto(sql, v); }
};

// The tests rely on these weekdays as well as the dates: each falls under a different rule of the
// office hours.
const QDate Segunda(2025, 6, 2), Sabado(2025, 6, 7), Domingo(2025, 6, 8);

} // namespace

TEST(AgendaProcessos, HorariosDoExpediente)
{
    Agenda a;
    a.semanaIni = QTime(8, 0);
    a.semanaFim = QTime(12, 0);
    a.sabadoIni = QTime(8, 0);
    a.sabadoFim = QTime(10, 0);
    a.intervalo = QTime(0, 30);
    // Closing time is itself a slot: four hours in steps of 30 minutes give 8 steps and 9 slots.
    EXPECT_EQ(textos(Horarios(a, Segunda)),
              QStringList({"08:00", "08:30", "09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00"}));
    EXPECT_EQ(Horarios(a, Sabado).size(), 5);
    EXPECT_TRUE(Horarios(a, Domingo).isEmpty());
    // A hundredth of a day is 14.4 minutes, so 12:10 still fits and 12:20 does not. The 24 slots
    // from 08:00 to 11:50 are skipped by mid(24).
    a.intervalo = QTime(0, 10);   // within the hundredth of a day after closing
    EXPECT_EQ(textos(Horarios(a, Segunda)).mid(24), QStringList({"12:00", "12:10"}));
    // One-minute steps would run well past 200 slots by noon; the limit stops them at 09:09.
    a.intervalo = QTime(0, 1);    // never more than 70 slots
    EXPECT_EQ(Horarios(a, Segunda).size(), 70);
    // An interval that is not set yields no slots at all.
    a.intervalo = QTime();
    EXPECT_TRUE(Horarios(a, Segunda).isEmpty());
}

TEST(AgendaProcessos, GradeAgendarCancelarConcluir)
{
    Estudio e;
    const Agenda sala = *AgendaPorCodigo(e.agenda);
    // An appointment off the slots (09:15) is never shown.
    e.a.executa(QStringLiteral("INSERT INTO PRO_AGENDAMENTO (ID_AGENDAMENTO, CODAGENDA, DATA, HORA, DETALHAMENTO, STATUS) "
                               "VALUES (900, 1, ?, '09:15', 'FORA DA GRADE', 'A')"),
                {Segunda});

    const int id = AgendaHorario(Reserva{e.agenda, Segunda, QTime(9, 0), QStringLiteral("PROVA DO VESTIDO ANA E JOSE"),
                                         QStringLiteral("Levar o sapato"), e.prova});
    // The grid covers five days from the date given and is indexed by slot, then day: column 2 is
    // Saturday and column 3 Sunday. The longest day sets the number of rows, here 9.
    Grade g = MontaGrade(sala, Segunda.addDays(3));   // Thursday to Monday
    EXPECT_EQ(g.titulos, QStringList({"05/06/2025  Qui", "06/06/2025  Sex", "07/06/2025  Sab", "08/06/2025  Dom", "09/06/2025  Seg"}));
    EXPECT_EQ(g.linhas.size(), 9);
    EXPECT_EQ(g.linhas[0][3], QStringLiteral("Sem expediente"));
    EXPECT_EQ(g.linhas[5][2], QString());   // Saturday has five slots only
    g = MontaGrade(sala, Segunda);
    // Row 2 is 08:00 plus two half hours. The 09:15 appointment adds no row and leaves the 09:30
    // slot below free.
    EXPECT_EQ(g.linhas[2][0], QStringLiteral("09:00 PROVA DO VESTIDO ANA E JOSE"));
    EXPECT_EQ(g.observacoes[2][0], QStringLiteral("Levar o sapato"));
    EXPECT_TRUE(Livre(g.linhas[3][0]));
    // Another agenda's booking and a cancelled one at 10:00 leave this agenda's slot free.
    e.a.executa(QStringLiteral("INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, INTERVALO) VALUES (2, 'OUTRA SALA', '08:00', '18:00', '00:30')"));
    e.a.executa(QStringLiteral("INSERT INTO PRO_AGENDAMENTO (ID_AGENDAMENTO, CODAGENDA, DATA, HORA, DETALHAMENTO, STATUS) VALUES (901, 2, ?, '10:00', 'OUTRA SALA', 'A')"),
                {Segunda});
    e.a.executa(QStringLiteral("INSERT INTO PRO_AGENDAMENTO (ID_AGENDAMENTO, CODAGENDA, DATA, HORA, DETALHAMENTO, STATUS) VALUES (902, 1, ?, '10:00', 'DESMARCADO', 'C')"),
                {Segunda});
    // A free slot shows its time alone.
    EXPECT_EQ(MontaGrade(sala, Segunda).linhas[4][0], QStringLiteral("10:00"));
    // Appointment 902 has to go: it is cancelled and on the same Monday, so it would be a second
    // entry in the cancelled list checked further down.
    e.a.executa(QStringLiteral("DELETE FROM PRO_AGENDAMENTO WHERE ID_AGENDAMENTO IN (901, 902)"));
    // Booking also writes the date and time to the process itself, not only to the appointment.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT DTAGENDAMENTO || ' ' || HRAGENDAMENTO FROM PRO_PROCEDIMENTO WHERE ID_PROCEDIMENTO = ?"), {e.prova}),
              QStringLiteral("2025-06-02 09:00:00.0000"));

    // The booked slot is never overwritten, by a process or a free appointment.
    EXPECT_EQ(recusaAg([&] { AgendaHorario(Reserva{e.agenda, Segunda, QTime(9, 0), QStringLiteral("ENSAIO"), QString(), e.ensaio}); }),
              QStringLiteral("Horário já agendado!!!"));
    EXPECT_EQ(recusaAg([&] { AgendaHorario(Reserva{e.agenda, Segunda, QTime(9, 0), QStringLiteral("REUNIAO"), QString()}); }),
              QStringLiteral("Horário já agendado!!!"));
    // LIST joins every active 09:00 appointment into one text, so a second booking that slipped in
    // would show up here.
    EXPECT_EQ(e.texto(QStringLiteral("SELECT LIST(DETALHAMENTO) FROM PRO_AGENDAMENTO WHERE STATUS = 'A' AND HORA = '09:00'")),
              QStringLiteral("PROVA DO VESTIDO ANA E JOSE"));

    // Re-booking: the old appointment is replaced, the process follows to the new slot.
    const int novo = AgendaHorario(Reserva{e.agenda, Segunda, QTime(10, 30), QStringLiteral("PROVA REMARCADA"), QString(), 0, id, 7});
    EXPECT_EQ(AgendamentoPorId(id)->status, QStringLiteral("R"));
    EXPECT_EQ(AgendamentoPorId(novo)->idProcedimento, e.prova);
    EXPECT_EQ(ProcessoPorId(e.prova)->hrAgendamento, QTime(10, 30));

    FiltroProcessos agendados{Aba::Agendados, ColunaData::Agendamento, Segunda, Segunda, 0, 0, {}, {}, {}};
    ASSERT_EQ(Processos(agendados).size(), 1);
    // Unscheduled processes have no booking date to search by, so this filter goes by the event's
    // date, 20 June.
    FiltroProcessos semAgenda{Aba::SemAgendamento, ColunaData::Evento, QDate(2025, 6, 1), QDate(2025, 6, 30), 0, 0, {}, {}, {}};
    semAgenda.cliente = QStringLiteral("O'HARA");   // a quote in the text is only text
    ASSERT_EQ(Processos(semAgenda).size(), 1);
    EXPECT_EQ(Processos(semAgenda)[0].procedimento, QStringLiteral("ENSAIO"));

    // Cancelling returns the process to the unscheduled list with its booked date emptied.
    EXPECT_EQ(recusaAg([&] { CancelaHorario(e.agenda, Segunda, QTime(11, 0), 0, {}); }), QStringLiteral("Não há agendamento neste horário!!!"));
    CancelaHorario(e.agenda, Segunda, QTime(10, 30), 7, QStringLiteral("Cliente desmarcou"));
    // Both processes are now unscheduled. The filter object is reused, so the client search still
    // applies.
    EXPECT_EQ(Processos(semAgenda).size(), 2);
    EXPECT_FALSE(ProcessoPorId(e.prova)->dtAgendamento.isValid());
    // The appointment replaced earlier has status R and is not listed, though it was on the same
    // Monday.
    const QList<Agendamento> cancelados = Cancelados(DataCancelamento::Agendamento, Segunda, Segunda, {});
    ASSERT_EQ(cancelados.size(), 1);
    EXPECT_EQ(cancelados[0].motivo, QStringLiteral("Cliente desmarcou"));
    EXPECT_EQ(cancelados[0].idMudouStatus, 7);

    // Concluding records the booked date and time, not today's; the appointment stays active.
    const int ensaio = AgendaHorario(Reserva{e.agenda, Sabado, QTime(8, 30), QStringLiteral("ENSAIO ANA E JOSE"), QString(), e.ensaio});
    Conclui(e.ensaio, 7, QStringLiteral("Tudo certo"));
    const Processo p = *ProcessoPorId(e.ensaio);
    EXPECT_EQ(p.dtRealizacao, Sabado);
    EXPECT_EQ(p.hrRealizacao, QTime(8, 30));
    EXPECT_EQ(p.obsConclusao, QStringLiteral("Tudo certo"));
    EXPECT_EQ(AgendamentoPorId(ensaio)->status, QStringLiteral("A"));
    // Found under Saturday because the conclusion date recorded is the booked one.
    EXPECT_EQ(Processos(FiltroProcessos{Aba::Concluidos, ColunaData::Conclusao, Sabado, Sabado, 0, 0, {}, {}, {}}).size(), 1);
    EXPECT_EQ(recusaAg([&] { Conclui(e.ensaio, 7, {}); }), QStringLiteral("Processo já concluído."));

    // A free appointment, listed on its tab.
    AgendaHorario(Reserva{e.agenda, Segunda, QTime(11, 30), QStringLiteral("REUNIAO FORNECEDOR"), QStringLiteral("Trazer catálogo")});
    // Part of the description is enough to match. The text also keeps out the 09:15 appointment,
    // which is on this Monday without a process too.
    const QList<Agendamento> avulsos = Avulsos(Segunda, Segunda, QStringLiteral("REUNIAO"));
    ASSERT_EQ(avulsos.size(), 1);
    EXPECT_EQ(avulsos[0].hora, QTime(11, 30));
}
