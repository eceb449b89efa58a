// The month sheet's hour arithmetic on the cases of a real schedule (08:00-12:00 and 13:00-18:00,
// Monday to Friday), and the sheet's writes on the database: balance carried or settled, opening
// balance, occurrences and the automatic inclusion of scheduled punches.
#include "registers/pessoal/FolhaPonto.h"
#include "tests/pessoal/AmbientePessoal.h"

#include <gtest/gtest.h>

using namespace FolhaPonto;

namespace {

// Parses strictly as HH:mm. A text in another form gives a null QTime without any error, so a slip
// in a literal below would enter the calculation as a missing time.
QTime h(const char* t) { return QTime::fromString(QLatin1String(t), QStringLiteral("HH:mm")); }

// The two shifts are 4 and 5 hours, so a full weekday is 9 hours. The last two values, the
// Saturday hours, stay null, and a Saturday then expects no work.
const Horario Comercial{h("08:00"), h("12:00"), h("13:00"), h("18:00"), {}, {}};

// March 2024: the 5th is a Tuesday, the 10th a Sunday.
const QDate Terca(2024, 3, 5);
const QDate Domingo(2024, 3, 10);

struct Caso {
    const char* nome;
    QDate dia;
    QList<QTime> pontos;
    QList<Ocorrencia> ocorrencias;
    // Keys are day and month without a year: "0503" matches 5 March.
    QSet<QString> feriados;
    QString total, faltas, extras, folgas, ocorrencia;   // "" = not shown
};

// Keeps a value that is not set apart from zero: nullopt gives "", while 0 gives "00:00:00". The
// table below relies on it, since an exact day shows a zero absence but no overtime at all.
QString mostra(const std::optional<int>& s) { return s ? SegundosParaHora(*s) : QString(); }

} // namespace

TEST(FolhaPonto, CasosDoDia)
{
    // Each total is set against the 9 hours of the schedule: 4:00 + 5:30 is 9:30, so 0:30 extra.
    // An occurrence carries date, type, shift and comment: type 1 is an allowance, 2 a day off, 3
    // holidays, and shift 3 means both shifts. A pair whose exit is earlier than its entry runs
    // into the next day, so 22:00 to 02:00 counts 4 hours and leaves 5 missing.
    const std::vector<Caso> casos = {
        {"hora extra", Terca, {h("08:00"), h("12:00"), h("13:00"), h("18:30")}, {}, {}, "09:30:00", "", "00:30:00", "", ""},
        {"atraso sem tolerância", Terca, {h("08:10"), h("12:00"), h("13:00"), h("18:00")}, {}, {}, "08:50:00", "00:10:00", "", "", ""},
        {"dia exato", Terca, {h("08:00"), h("12:00"), h("13:00"), h("18:00")}, {}, {}, "09:00:00", "00:00:00", "", "", ""},
        {"domingo sem ponto", Domingo, {}, {}, {}, "00:00:00", "00:00:00", "", "", ""},
        {"domingo trabalhado é todo extra", Domingo, {h("08:00"), h("10:00")}, {}, {}, "02:00:00", "", "02:00:00", "", ""},
        {"feriado", Terca, {}, {}, {QStringLiteral("0503")}, "00:00:00", "00:00:00", "", "", "FERIADO"},
        {"abono do 1º turno", Terca, {h("08:00"), h("12:00"), h("13:00"), h("18:00")}, {{Terca, 1, 1, {}}}, {}, "09:00:00", "", "", "",
         "ABONO 1T"},
        {"folga do dia inteiro", Terca, {}, {{Terca, 2, 3, {}}}, {}, "00:00:00", "00:00:00", "", "09:00:00", "FOLGA 1T - FOLGA 2T"},
        {"férias", Terca, {}, {{Terca, 3, 1, {}}}, {}, "00:00:00", "00:00:00", "", "", "FERIAS"},
        {"falta de um turno", Terca, {h("08:00"), h("12:00")}, {}, {}, "04:00:00", "05:00:00", "", "", ""},
        {"turno que passa da meia-noite", Terca, {h("22:00"), h("02:00")}, {}, {}, "04:00:00", "05:00:00", "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QMap<QDate, QList<QTime>> pontos;
        // A day without punches gets no key, rather than an empty list.
        if (!c.pontos.isEmpty()) pontos[c.dia] = c.pontos;
        const Mes m = Calcula(Comercial, 2024, 3, pontos, c.ocorrencias, c.feriados, 0);
        // The size is asserted because the next line indexes by day of month, day 1 being at index
        // 0.
        ASSERT_EQ(m.dias.size(), 31);
        const Dia& d = m.dias[c.dia.day() - 1];
        EXPECT_EQ(SegundosParaHora(d.total), c.total);
        EXPECT_EQ(mostra(d.faltas), c.faltas);
        EXPECT_EQ(mostra(d.extras), c.extras);
        EXPECT_EQ(mostra(d.folgas), c.folgas);
        EXPECT_EQ(d.ocorrencia, c.ocorrencia);
    }
}

TEST(FolhaPonto, MesSomaOsDiasEOSaldoCarrega)
{
    // Every weekday worked exactly, plus 30 minutes on the 5th, a day off on the 6th and a 10
    // minute delay on the 7th; 1 hour of credit from February.
    QMap<QDate, QList<QTime>> pontos;
    // The 6th is left without punches because the day off covers it; with punches there the 9
    // hours of folgas would not be a plain full day.
    for (QDate d(2024, 3, 1); d.month() == 3; d = d.addDays(1))
        if (d.dayOfWeek() <= 5 && d != QDate(2024, 3, 6)) pontos[d] = {h("08:00"), h("12:00"), h("13:00"), h("18:00")};
    // The changes come after the loop, which would overwrite them. Index 3 is the last exit and
    // index 0 the first entry; both days are weekdays, so their lists already hold four times.
    pontos[QDate(2024, 3, 5)][3] = h("18:30");
    pontos[QDate(2024, 3, 7)][0] = h("08:10");
    const Mes m = Calcula(Comercial, 2024, 3, pontos, {{QDate(2024, 3, 6), 2, 3, QStringLiteral("CONSULTA")}}, {}, 3600);
    EXPECT_EQ(m.extras, 1800);
    EXPECT_EQ(m.faltas, 600);
    EXPECT_EQ(m.folgas, 9 * 3600);
    // In numbers, 3600 + 1800 - 600 - 32400 = -27600, which is 07:40 of debit: a day off is paid
    // out of the balance just as an absence is.
    EXPECT_EQ(m.saldo, 3600 + 1800 - 600 - 9 * 3600);
    EXPECT_EQ(m.dias[5].comentario, QStringLiteral("CONSULTA"));
    EXPECT_EQ(RotuloDia(QDate(2024, 3, 9)), QStringLiteral("09   Sáb"));
    EXPECT_EQ(SegundosParaHora(-1800), QStringLiteral("-00:30:00"));
    // Hours do not wrap at 24, as a month's sum easily passes a day, and a negative value carries
    // one sign in front.
    EXPECT_EQ(SegundosParaHora(100 * 3600 + 61), QStringLiteral("100:01:01"));
}

TEST(FolhaPonto, SabadoSoComHorarioDeSabado)
{
    const QDate sabado(2024, 3, 9);
    Horario comSabado = Comercial;
    comSabado.entradaSabado = h("08:00");
    comSabado.saidaSabado = h("12:00");
    EXPECT_EQ(Calcula(comSabado, 2024, 3, {}, {}, {}, 0).dias[8].faltas, 4 * 3600);
    // The absence must be set to zero here; an unset optional would not compare equal to 0.
    EXPECT_EQ(Calcula(Comercial, 2024, 3, {}, {}, {}, 0).dias[8].faltas, 0);
}

TEST(FolhaPonto, SaldoTransportadoSaldoInicialEOcorrencias)
{
    AmbientePessoal a;
    const int id = a.criaFuncionario(QStringLiteral("ANA"));
    // An opening balance of 5 hours of debit goes under the month before, once.
    EXPECT_TRUE(GravaSaldoInicial(id, 2024, 3, 5, 0, true));
    // The second call is refused and its hour of credit must not touch the stored debit, which the
    // next line confirms.
    EXPECT_FALSE(GravaSaldoInicial(id, 2024, 3, 1, 0, false));
    EXPECT_EQ(SaldoGuardado(id, QStringLiteral("02/24")), -18000);
    a.ponto(id, Terca, QStringLiteral("08:00"));
    a.ponto(id, Terca, QStringLiteral("12:00"));
    a.ponto(id, Terca, QStringLiteral("13:00"));
    a.ponto(id, Terca, QStringLiteral("19:00"));
    Mes m = CarregaMes(id, 2024, 3);
    EXPECT_EQ(m.saldoAnterior, -18000);
    // 08:00-12:00 and 13:00-19:00 make 10 hours, one more than the 9 of the schedule.
    EXPECT_EQ(m.dias[4].extras, 3600);

    // The balance is stored under its own month and April reads it as the previous one. Passing
    // false settles the month: April then opens at 0 although the same amount is handed in.
    TransportaSaldo(id, QStringLiteral("03/24"), true, m.saldo);
    EXPECT_EQ(CarregaMes(id, 2024, 4).saldoAnterior, m.saldo);
    TransportaSaldo(id, QStringLiteral("03/24"), false, m.saldo);
    EXPECT_EQ(CarregaMes(id, 2024, 4).saldoAnterior, 0);

    // Both ends of the range count, so the 11th to the 13th gives three rows, one for each day.
    IncluiOcorrencias(id, QDate(2024, 3, 11), QDate(2024, 3, 13), 3, 1, QStringLiteral("FÉRIAS"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_PONTO_OCORRENCIA WHERE ID_FUNCIONARIO = ?"), {id}), 3);
    m = CarregaMes(id, 2024, 3);
    EXPECT_EQ(m.dias[11].ocorrencia, QStringLiteral("FERIAS"));
    // Clears this one day only and leaves the other two rows.
    LimpaOcorrencias(id, QDate(2024, 3, 12));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_PONTO_OCORRENCIA WHERE ID_FUNCIONARIO = ?"), {id}), 2);

    // A midnight punch typed in the editor is kept (an empty slot is what is left out).
    SubstituiPontos(id, Terca, {h("00:00"), h("04:00"), std::nullopt, std::nullopt});
    // The two times replace all four punches recorded earlier that day. The list is in parentheses
    // because the macro would split it at its comma.
    EXPECT_EQ(CarregaMes(id, 2024, 3).dias[4].pontos, (QList<QTime>{h("00:00"), h("04:00")}));
}

TEST(FolhaPonto, InclusaoAutomaticaUmaSemanaUmaVez)
{
    AmbientePessoal a;
    const int id = a.criaFuncionario(QStringLiteral("BRUNO"));
    const int outro = a.criaFuncionario(QStringLiteral("CARLA"));
    QStringList vistos;
    // Monday 4 to Sunday 10 March 2024, no Saturday hours: four punches on each weekday.
    EXPECT_EQ(InclusaoAutomatica(id, QDate(2024, 3, 4), QDate(2024, 3, 10), [&](const QString& n) { vistos << n; }), 20);
    EXPECT_EQ(vistos, QStringList{QStringLiteral("BRUNO")});
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_PONTO WHERE ID_FUNCIONARIO = ? AND DTPONTO >= ?"), {id, QDate(2024, 3, 9)}), 0);
    // Days that already have their punches are not filled again, so a second run over the same
    // week adds nothing.
    EXPECT_EQ(InclusaoAutomatica(id, QDate(2024, 3, 4), QDate(2024, 3, 10)), 0);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_PONTO WHERE ID_FUNCIONARIO = ?"), {outro}), 0);
    // Everybody: the other one now, holidays skipped.
    executaSql(a.db(), QStringLiteral("INSERT INTO GER_FERIADO (CODFERIADO, FERIADO) VALUES (9001, '0503')"));
    // Id 0 stands for all staff. BRUNO's week is already full and adds 0; CARLA gets four weekdays
    // of four punches, 16, as Tuesday is now a holiday. Had the holiday gone in before the first
    // run, that one would have given 16 as well.
    EXPECT_EQ(InclusaoAutomatica(0, QDate(2024, 3, 4), QDate(2024, 3, 10)), 16);
    // BRUNO's punches of the 5th were recorded before the holiday existed, and the day is still
    // labelled by it.
    EXPECT_EQ(CarregaMes(id, 2024, 3).dias[4].ocorrencia, QStringLiteral("FERIADO"));
}
