// Two workstations on one server: booking the same agenda slot at once gives one booking and the
// other is told; two closings of overlapping periods at once give one closing.
#include "tests/oficina/Laticinios.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/agenda/AgendaProcessos.h"
#include "verticals/dairy/Laticinio.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The other workstation runs `sql` in a transaction and commits 700 ms after it was written.
QThread* outraEstacaoOficina(AmbienteFinanceiro& a, const QString& sql, const QVariantList& v, std::atomic<bool>& gravou)
{
    // sql and v are copied into the thread, but a and gravou are held by reference, so the caller
    // must wait for the thread before either goes out of scope.
    return QThread::create([&a, sql, v, &gravou] {
        {
            // Qt ties a connection to the thread that created it, so it is opened in here. The
            // inner block destroys db and q before removeDatabase, which warns when a connection
            // is still in use.
            QSqlDatabase db = a.banco.abreOutraConexao(QStringLiteral("estacao2"));
            db.transaction();
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& x : v) q.addBindValue(x);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            // Set even if exec failed, since EXPECT_TRUE carries on; otherwise the caller would
            // poll for ever.
            gravou = true;
            // The row is written but uncommitted during this pause, which is when the caller makes
            // its own attempt.
            QThread::msleep(700);
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estacao2"));
    });
}

} // namespace

TEST(OficinaServidor, DuasEstacoesNoMesmoHorarioUmaSoReserva)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Servidor);
    a.executa(QStringLiteral("INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, INTERVALO) VALUES (1, 'SALA', '08:00', '12:00', '00:30')"));
    const QDate dia(2025, 6, 2);
    std::atomic<bool> gravou{false};
    QThread* t = outraEstacaoOficina(a,
                                     QStringLiteral("INSERT INTO PRO_AGENDAMENTO (ID_AGENDAMENTO, CODAGENDA, DATA, HORA, DETALHAMENTO, STATUS) "
                                                    "VALUES (500, 1, ?, '09:00', 'DA OUTRA ESTACAO', 'A')"),
                                     {dia}, gravou);
    // Polling gravou makes sure the other station has written first; without it this one could
    // take 09:00 and turn the outcome round.
    t->start();
    while (!gravou) QThread::msleep(10);
    QString mensagem;
    try {
        // An accepted booking would leave mensagem empty, so the comparison below fails if nothing
        // is refused.
        AgendaProcessos::AgendaHorario(AgendaProcessos::Reserva{1, dia, QTime(9, 0), QStringLiteral("DESTA ESTACAO"), QString()});
    } catch (const AgendaProcessos::Recusa& r) {
        mensagem = r.mensagem();
    }
    // Once the thread has ended its transaction is over too, and the count of bookings below sees
    // its final state.
    t->wait();
    delete t;
    EXPECT_EQ(mensagem, QStringLiteral("Horário já agendado!!!"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(DETALHAMENTO) FROM PRO_AGENDAMENTO WHERE STATUS = 'A'")), QStringLiteral("DA OUTRA ESTACAO"));
    // The next slot is still free for this one.
    EXPECT_GT(AgendaProcessos::AgendaHorario(AgendaProcessos::Reserva{1, dia, QTime(9, 30), QStringLiteral("DESTA ESTACAO"), QString()}), 0);
}

TEST(OficinaServidor, FechamentosSimultaneosDoMesmoPeriodo)
{
    Laticinios l(BancoTeste::Modo::Servidor);
    const int joao = l.fornecedor(QStringLiteral("JOAO"), 42, "2.10");
    l.entrega(joao, QDate(2025, 1, 5), "100.00");
    // The block below locks the counter by updating its row, and an UPDATE that matches no row
    // locks nothing, so the counter is used once beforehand.
    l.a.sys.PegaCodigo(QStringLiteral("ID_FECHAMENTO"));
    // The other workstation holds the closings' counter while it writes its closing of January.
    std::atomic<bool> gravou{false};
    // Setting DESCRICAO to itself changes no data but holds the row lock until the commit. EXECUTE
    // BLOCK packs the lock and the insert into the one statement the helper can run.
    QThread* t = outraEstacaoOficina(l.a,
                                     QStringLiteral("EXECUTE BLOCK (C VARCHAR(30) = ?) AS BEGIN "
                                                    "UPDATE SYS_ID_CONTADOR SET DESCRICAO = DESCRICAO WHERE CAMPO = :C; "
                                                    "INSERT INTO LAT_FECHAMENTO (ID_FECHAMENTO, TIPO, DATAINICIAL, DATAFINAL) "
                                                    "VALUES (9000, '1', '2025-01-01', '2025-01-31'); END"),
                                     {QStringLiteral("ID_FECHAMENTO")}, gravou);
    t->start();
    while (!gravou) QThread::msleep(10);
    QString mensagem;
    try {
        // 1 to 15 January lies inside the other closing's 1 to 31 January. The expected message
        // quotes those dates, so the refusal must come from having read the other station's row.
        Laticinio::NovoFechamento(QDate(2025, 1, 1), QDate(2025, 1, 15), 0);
    } catch (const Laticinio::Recusa& r) {
        mensagem = r.mensagem();
    }
    t->wait();
    delete t;
    EXPECT_EQ(mensagem, QStringLiteral("O período coincide com o fechamento de 01/01/2025 a 31/01/2025: as coletas desses dias já foram fechadas."));
    EXPECT_EQ(l.numero(QStringLiteral("SELECT COUNT(*) FROM LAT_FECHAMENTO")), 1);
}
