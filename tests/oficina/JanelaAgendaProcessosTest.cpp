// The process agenda as its menu item opens it: nine slots a morning, a process booked from the
// unscheduled list on its event day, concluded, and a free appointment booked and cancelled.
#include "framework/formusCadPerfil.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"
#include "verticals/agenda/AgendaProcessos.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QMouseEvent>
#include <gtest/gtest.h>

// Drives one agenda window through a whole cycle. The script handed to naJanela is only queued at
// first; it runs when the menu call near the end opens the window, so the rows inserted before
// that call are what the window loads.
TEST(JanelaAgendaProcessos, AgendarConcluirECancelarPeloMenu)
{
    AmbienteFinanceiro a;
    // From 08:00 to 12:00 in steps of 30 minutes makes nine slots, because the closing hour counts
    // as a slot too: 240 / 30 + 1. Row n of the grid is therefore 08:00 plus n half hours.
    a.executa(QStringLiteral("INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, INTERVALO) VALUES (1, 'SALA 1', '08:00', '12:00', '00:30')"));
    a.executa(QStringLiteral("INSERT INTO PRO_TIPOEVENTO (CODTIPOEVENTO, NOME) VALUES (1, 'CASAMENTO')"));
    a.executa(QStringLiteral("INSERT INTO EST_TIPOPROCEDIMENTO (CODPROCEDIMENTO, NOME) VALUES (1, 'PROVA')"));
    const int cliente = a.cliente(QStringLiteral("ANA"));
    const int venda = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO) VALUES (?, ?, '1')"), {venda, cliente});
    // The event falls on a Friday, a weekday for which the agenda has hours. Its name is what
    // later shows in the booking button's caption and in the proposed appointment text.
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_EVENTO (ID_MOVIMENTO, CODTIPOEVENTO, DTEVENTO, HREVENTO, EVENTO) VALUES (?, 1, '2025-06-20', '19:00', 'ANA E JOSE')"),
              {venda});
    // No PRO_AGENDAMENTO row goes with it, so the process starts in the list of unscheduled ones.
    a.executa(QStringLiteral("INSERT INTO PRO_PROCEDIMENTO (ID_PROCEDIMENTO, ID_MOVIMENTO, CODPROCEDIMENTO) VALUES (1, ?, 1)"), {venda});
    // Column headers of the day grid are the date, two spaces and the short weekday name. The grid
    // helpers find a column by this exact text.
    const QString sexta = QStringLiteral("20/06/2025  Sex");
    PrincipalTeste principal(a);
    auto& d = a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.abreAba(QStringLiteral("Processos sem Agendamento"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgSemAgenda"), QStringLiteral("Procedimento")), QStringList{QStringLiteral("PROVA")});
        j.clicaCelula(QStringLiteral("dbgSemAgenda"), 0, QStringLiteral("Procedimento"));
        // The answer is queued before the click that asks the question, as the question is
        // answered while the click is still being handled.
        d.escolhe(1);   // on the event's day
        j.clica(QStringLiteral("btnAgendarProcesso"));
        // The process waiting to be booked is carried in the button's caption. Once the booking is
        // confirmed the caption goes back to the plain word, which is checked further down.
        EXPECT_EQ(j.texto(QStringLiteral("btnAgendar")), QStringLiteral("Agendar: PROVA - ANA E JOSE"));
        EXPECT_EQ(j.titulos(QStringLiteral("dbgDias")).first(), sexta);
        EXPECT_EQ(j.coluna(QStringLiteral("dbgDias"), sexta),
                  QStringList({"08:00", "08:30", "09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00"}));
        // Row 2 is 08:00 + 2 x 30 minutes = 09:00.
        j.clicaCelula(QStringLiteral("dbgDias"), 2, sexta);
        j.clica(QStringLiteral("btnAgendar"));
        // For a process the appointment text is proposed from the procedure and event names, so
        // nothing has to be typed before confirming.
        EXPECT_EQ(j.texto(QStringLiteral("edtCompromisso")), QStringLiteral("PROVA ANA E JOSE"));
        j.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(j.celula(QStringLiteral("dbgDias"), 2, sexta), QStringLiteral("09:00 PROVA ANA E JOSE"));
        EXPECT_EQ(j.texto(QStringLiteral("btnAgendar")), QStringLiteral("Agendar"));
        // The booked slot cannot take another booking.
        j.clicaCelula(QStringLiteral("dbgDias"), 2, sexta);
        j.clica(QStringLiteral("btnAgendar"));
        EXPECT_EQ(d.textos().last(), QStringLiteral("Horário já agendado!!!"));

        j.abreAba(QStringLiteral("Processos Agendados"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgAgendados"), QStringLiteral("Hr.Ag.")), QStringList{QStringLiteral("09:00")});
        j.clicaCelula(QStringLiteral("dbgAgendados"), 0, QStringLiteral("Procedimento"));
        // The window asking for the reason opens from inside the click below, so its script must
        // already be waiting. It is nested in the outer script, which stays in the middle of that
        // click meanwhile.
        d.naJanela(Tela::roteiro([](Tela& aux) {
            aux.digita(QStringLiteral("mmMotivo"), QStringLiteral("Tudo certo"));
            aux.clica(QStringLiteral("btnConfirmaAuxiliar"));
        }));
        j.clica(QStringLiteral("btnConcluir"));
        // Concluding moves the process from this list to the concluded one, where its execution
        // date is the booked day.
        EXPECT_EQ(j.linhas(QStringLiteral("dbgAgendados")), 0);
        j.abreAba(QStringLiteral("Processos Concluídos"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgConcluidos"), QStringLiteral("Dt.Exec.")), QStringList{QStringLiteral("20/06/2025")});

        // A free appointment, then cancelled with its reason.
        j.abreAba(QStringLiteral("Agenda"));
        // Row 4 is 10:00. With no process waiting, the same button books a free appointment whose
        // text is typed by hand.
        j.clicaCelula(QStringLiteral("dbgDias"), 4, sexta);
        j.clica(QStringLiteral("btnAgendar"));
        j.digita(QStringLiteral("edtCompromisso"), QStringLiteral("REUNIAO"));
        j.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(j.celula(QStringLiteral("dbgDias"), 4, sexta), QStringLiteral("10:00 REUNIAO"));
        // Selects the booked slot again, since cancelling acts on the current slot of the grid.
        j.clicaCelula(QStringLiteral("dbgDias"), 4, sexta);
        d.naJanela(Tela::roteiro([](Tela& aux) {
            aux.digita(QStringLiteral("mmMotivo"), QStringLiteral("Fornecedor desmarcou"));
            aux.clica(QStringLiteral("btnConfirmaAuxiliar"));
        }));
        j.clica(QStringLiteral("btnCancelarAgendamento"));
        // The cell is back to the bare hour: a cancelled booking no longer occupies its slot,
        // although its row stays in the table, as the query at the end shows.
        EXPECT_EQ(j.celula(QStringLiteral("dbgDias"), 4, sexta), QStringLiteral("10:00"));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Processos")});
    // Zero left means that each queued script and answer was used. A window that did not open
    // would otherwise leave its checks silently unrun.
    EXPECT_EQ(d.respostasPendentes(), 0);
    // The inner query sorts by hour so that LIST joins the 09:00 row before the 10:00 one. The
    // concluded process's booking keeps status A, while the cancelled appointment is kept with
    // status C. TRIM removes any padding from the status.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(TRIM(STATUS) || ':' || DETALHAMENTO, ' ') FROM (SELECT * FROM PRO_AGENDAMENTO ORDER BY HORA)")),
              QStringLiteral("A:PROVA ANA E JOSE C:REUNIAO"));
}

// The rights of the window's buttons: one blocked for the profile is disabled, the list button of
// the same name with it, and Ctrl+P lists the five rights items. The observation of a booked slot
// shows when the mouse is over it. "Posicionar no dia agendamento" (and a double click on the
// scheduled list) shows the agenda on the booked day with its slot current, "Posicionar no dia
// evento" on the event's day, the free appointments' list on theirs. The scheduled list colours a
// row by its date (past in red, within a week in fuchsia) and odd rows on light grey. The
// unscheduled process's observation is changed in place.
TEST(JanelaAgendaProcessos, DireitosPosicionarEObservacao)
{
    AmbienteFinanceiro a;
    // This agenda also has Saturday and Sunday hours, because its bookings are placed relative to
    // today and may land on a weekend. The second agenda can do without them: its one booking is
    // on a fixed Friday.
    a.executa(QStringLiteral("INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, SABADOINI, SABADOFIM, DOMINGOINI, DOMINGOFIM, INTERVALO) "
                             "VALUES (1, 'SALA 1', '08:00', '12:00', '08:00', '12:00', '08:00', '12:00', '00:30')"));
    a.executa(QStringLiteral("INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, INTERVALO) VALUES (2, 'SALA 2', '08:00', '12:00', '00:30')"));
    a.executa(QStringLiteral("INSERT INTO PRO_TIPOEVENTO (CODTIPOEVENTO, NOME) VALUES (1, 'CASAMENTO')"));
    a.executa(QStringLiteral("INSERT INTO EST_TIPOPROCEDIMENTO (CODPROCEDIMENTO, NOME) VALUES (1, 'PROVA')"));
    // Dates are counted from the server's day, so the colours and positions expected below hold on
    // whatever day the test runs.
    const QDate hoje = DataServidor();
    const int venda = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO) VALUES (?, ?, '1')"), {venda, a.cliente(QStringLiteral("ANA"))});
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_EVENTO (ID_MOVIMENTO, CODTIPOEVENTO, DTEVENTO, HREVENTO, EVENTO) VALUES (?, 1, ?, '19:00', 'ANA E JOSE')"),
              {venda, hoje.addDays(20)});
    // Processes 1 and 2 get booked below; process 3 stays unscheduled, and it alone has an
    // observation, to be edited at the end.
    for (int p = 1; p <= 3; ++p)
        a.executa(QStringLiteral("INSERT INTO PRO_PROCEDIMENTO (ID_PROCEDIMENTO, ID_MOVIMENTO, CODPROCEDIMENTO, OBSERVACAO) VALUES (?, ?, 1, ?)"),
                  {p, venda, p == 3 ? QStringLiteral("LEVAR VESTIDO") : QString()});
    using namespace AgendaProcessos;
    // Books straight through AgendaHorario, without the window. A process id of 0 makes a free
    // appointment, which is listed under the free ones instead of the scheduled processes.
    auto reserva = [](int agenda, const QDate& d, const QString& h, int proc, const QString& detalhe, const QString& obs) {
        Reserva r;
        r.codAgenda = agenda;
        r.data = d;
        r.hora = QTime::fromString(h, QStringLiteral("HH:mm"));
        r.idProcedimento = proc;
        r.detalhamento = detalhe;
        r.observacao = obs;
        AgendaHorario(r);
    };
    // A Friday and the following Monday, both days for which the two agendas have hours.
    const QDate passado(2025, 6, 20), livre(2025, 6, 23);
    // The three hours fix the rows expected later: 09:00 is row 2, 10:30 is row 5 and 10:00 is row
    // 4.
    reserva(2, passado, QStringLiteral("09:00"), 1, QStringLiteral("PROVA ANA"), QString());
    reserva(1, hoje.addDays(3), QStringLiteral("10:30"), 2, QStringLiteral("ENSAIO ANA"), QStringLiteral("trazer os padrinhos"));
    reserva(1, livre, QStringLiteral("10:00"), 0, QStringLiteral("REUNIAO"), QString());
    a.criaPerfil(1, QStringLiteral("ADM"));
    // The session must hold the user and profile before the window opens for the profile's rights
    // to apply to its buttons.
    sessao().IdUsuario = a.criaUsuario(QStringLiteral("joao"), QString(), 1);
    sessao().CodPerfil = 1;
    // The value 1 blocks the item. The right is keyed by the button's caption, not its object
    // name, which is why two buttons with the same caption are both disabled.
    a.defineDireito(1, QStringLiteral("formProcessoAgenda"), QStringLiteral("BOTAO"), QStringLiteral("Cancelar Agendamento"), 1);
    // Builds the header text of a day's column in the grid's own format, for days not known in
    // advance.
    auto titulo = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ") + DiaAbreviado(d); };
    PrincipalTeste principal(a);
    auto& d = a.dialogos;
    QStringList itens;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_FALSE(j.habilitado(QStringLiteral("btnCancelarAgendamento")));
        EXPECT_FALSE(j.habilitado(QStringLiteral("btnCancelarProcesso")));
        EXPECT_TRUE(j.habilitado(QStringLiteral("btnAgendar")));
        // Opens the rights window from inside this script. It is served by the second handler,
        // queued after this one further down, which fills itens.
        j.tecla(Qt::Key_P, Qt::ControlModifier);

        // The scheduled list: the past booking in red, the one in three days in fuchsia on grey.
        j.abreAba(QStringLiteral("Processos Agendados"));
        auto* agendados = j.widget<QTableWidget>(QStringLiteral("dbgAgendados"));
        // Stops the script here if a row is missing, because the item pointers read next would be
        // null.
        ASSERT_EQ(agendados->rowCount(), 2);
        // Rows are in date order: the 2025 booking comes first and is past, while the one three
        // days ahead falls within the week. Only row 1 is odd, so the grey background is checked
        // there.
        EXPECT_EQ(agendados->item(0, 0)->foreground().color(), QColor(Qt::red));
        EXPECT_EQ(agendados->item(1, 0)->foreground().color(), QColor(Qt::magenta));
        EXPECT_EQ(agendados->item(1, 3)->background().color(), QColor(245, 245, 243));
        j.clicaCelula(QStringLiteral("dbgAgendados"), 0, QStringLiteral("Procedimento"), 2);   // double click: the booked day
        EXPECT_EQ(j.widget<QTabWidget>(QStringLiteral("pgAgenda"))->currentIndex(), 0);
        // Positioning also switches the agenda: this booking belongs to the second one, although
        // the first was on display.
        EXPECT_EQ(j.widget<QComboBox>(QStringLiteral("cbAgenda"))->currentText(), QStringLiteral("SALA 2"));
        EXPECT_EQ(j.titulos(QStringLiteral("dbgDias")).first(), titulo(passado));
        EXPECT_EQ(j.linhaAtual(QStringLiteral("dbgDias")), 2);
        // Positioning left the agenda tab in front, so the list has to be reopened before each
        // further choice.
        j.abreAba(QStringLiteral("Processos Agendados"));
        j.clicaCelula(QStringLiteral("dbgAgendados"), 1, QStringLiteral("Procedimento"));
        j.clica(QStringLiteral("btnPosicionarEvento"));
        EXPECT_EQ(j.titulos(QStringLiteral("dbgDias")).first(), titulo(hoje.addDays(20)));
        // The agenda follows the chosen booking, which is in the first one, even though the day
        // shown is the event's and not the booking's.
        EXPECT_EQ(j.widget<QComboBox>(QStringLiteral("cbAgenda"))->currentText(), QStringLiteral("SALA 1"));
        j.abreAba(QStringLiteral("Processos Agendados"));
        j.clicaCelula(QStringLiteral("dbgAgendados"), 1, QStringLiteral("Procedimento"));
        j.clica(QStringLiteral("btnPosicionarAgendamento"));
        EXPECT_EQ(j.titulos(QStringLiteral("dbgDias")).first(), titulo(hoje.addDays(3)));
        EXPECT_EQ(j.linhaAtual(QStringLiteral("dbgDias")), 5);
        // The mouse over the booked slot shows its observation.
        auto* dias = j.widget<QTableWidget>(QStringLiteral("dbgDias"));
        // Clicking a free slot first empties the observation. The text found afterwards can then
        // come only from the mouse movement, not from the current cell.
        j.clicaCelula(QStringLiteral("dbgDias"), 0, titulo(hoje.addDays(3)));
        EXPECT_EQ(j.texto(QStringLiteral("mmObservacao")), QString());
        // The rectangle is in viewport coordinates, so the event goes to the viewport, the widget
        // that receives a table's mouse events. Column 0 is the first day shown, here today plus
        // three.
        const QPoint sobre = dias->visualItemRect(dias->item(5, 0)).center();
        QMouseEvent movimento(QEvent::MouseMove, sobre, dias->viewport()->mapToGlobal(sobre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dias->viewport(), &movimento);
        Tela::processa();
        EXPECT_EQ(j.texto(QStringLiteral("mmObservacao")), QStringLiteral("trazer os padrinhos"));

        // The free appointments' list positions on its day.
        j.abreAba(QStringLiteral("Agendamentos Avulsos"));
        // The range is set around the appointment, one day on each side, because its date is fixed
        // and may lie outside what the window proposes.
        j.widget<QDateEdit>(QStringLiteral("dtFiltroInicial"))->setDate(livre.addDays(-1));
        j.widget<QDateEdit>(QStringLiteral("dtFiltroFinal"))->setDate(livre.addDays(1));
        j.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgAvulsos"), QStringLiteral("Detalhamento")), QStringList{QStringLiteral("REUNIAO")});
        j.clicaCelula(QStringLiteral("dbgAvulsos"), 0, QStringLiteral("Detalhamento"), 2);
        EXPECT_EQ(j.titulos(QStringLiteral("dbgDias")).first(), titulo(livre));
        EXPECT_EQ(j.linhaAtual(QStringLiteral("dbgDias")), 4);

        // The unscheduled process's observation.
        j.abreAba(QStringLiteral("Processos sem Agendamento"));
        // Row 0 is process 3, the one process not booked above.
        j.clicaCelula(QStringLiteral("dbgSemAgenda"), 0, QStringLiteral("Procedimento"));
        EXPECT_EQ(j.texto(QStringLiteral("edtObsProcesso")), QStringLiteral("LEVAR VESTIDO"));
        // Saving is enabled by the change button and disabled again after the save, so an
        // observation cannot be stored without first asking to change it.
        EXPECT_FALSE(j.habilitado(QStringLiteral("btnSalvarObservacao")));
        j.clica(QStringLiteral("btnAlterarObservacao"));
        j.digita(QStringLiteral("edtObsProcesso"), QStringLiteral("levar sapato"));
        j.clica(QStringLiteral("btnSalvarObservacao"));
        // The text is stored in capitals whatever the case typed. The database is checked for the
        // same value at the end.
        EXPECT_EQ(j.coluna(QStringLiteral("dbgSemAgenda"), QStringLiteral("Observação")), QStringList{QStringLiteral("LEVAR SAPATO")});
        EXPECT_FALSE(j.habilitado(QStringLiteral("btnSalvarObservacao")));
        j.tecla(Qt::Key_Escape);
    }));
    // A plain handler instead of a script, because it needs the rights form's own members. It runs
    // while the agenda's script is still inside its Ctrl+P key press.
    d.naJanela([&](QDialog& janela) {
        auto* perfil = qobject_cast<TformusCadPerfil*>(&janela);
        // The comma expression records the failure and then returns Rejected, so an unexpected
        // window is closed with its name reported instead of being used through a null pointer.
        if (!perfil) return ADD_FAILURE() << janela.objectName().toStdString(), int(QDialog::Rejected);
        perfil->SelecionaPerfil(1);
        for (int r = 0; r < perfil->grdDireitos->rowCount(); ++r) itens << perfil->grdDireitos->item(r, TformusCadPerfil::ColItem)->text();
        // Closes the form as cancelled: the items were only read.
        return int(QDialog::Rejected);
    });
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Processos")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    for (const char* item : {"Detalhar Agendamento", "Agendar", "Cancelar Agendamento", "Alterar Agendamento", "Concluir Processo"})
        EXPECT_TRUE(itens.contains(QString::fromUtf8(item))) << item;
    EXPECT_EQ(a.texto(QStringLiteral("SELECT OBSERVACAO FROM PRO_PROCEDIMENTO WHERE ID_PROCEDIMENTO = 3")), QStringLiteral("LEVAR SAPATO"));
}
