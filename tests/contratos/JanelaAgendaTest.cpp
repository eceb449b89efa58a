// The technicians' agenda as its menu item opens it: the overdue entries the main window found are
// shown first; the columns carry the technicians' nicknames and the waiting calls; attending an
// entry concludes and installs its request; a cancellation needs 15 characters; the space bar
// marks an entry; an extra call to return is noted; the workstation that follows the call logger
// sounds the notice when more than two calls wait.
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Espera.h"
#include "platform/devices/AvisoSonoro.h"
#include "platform/windows/Sistema.h"
#include "registers/clientes/dmCLF.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"
#include "verticals/support/Agenda.h"
#include "verticals/support/Solicitacoes.h"
#include "verticals/support/formSoftwareAgenda.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QCoreApplication>
#include <QGroupBox>
#include <QTableWidget>
#include <QMenu>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int Ana = 501, Beto = 502;

// Lets the window's timers run for a while.
void deixaCorrer(int ms)
{
    for (int i = 0; i < ms / 5; ++i) {
        QThread::msleep(5);
        Tela::processa();
    }
}

void aciona(Tela& j, const char* menu, const QString& item)
{
    for (QAction* a : j.widget<QMenu>(QLatin1String(menu))->actions())
        if (a->text() == item) {
            ASSERT_TRUE(a->isVisible()) << item.toStdString();
            a->trigger();
            return;
        }
    FAIL() << "sem item " << item.toStdString();
}

struct Mesa {
    Contratos c;
    int cliente = 0;
    QDate hoje;
    Mesa()
    {
        cliente = c.cliente(QStringLiteral("LOJA A"));
        c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (?, 'ANA LIMA', 'ANA')"), {Ana});
        c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (?, 'BETO SILVA', 'BETO')"), {Beto});
        c.a.parametro(QStringLiteral("SF_AGENDA_TEC1"), QString::number(Ana));
        c.a.parametro(QStringLiteral("SF_AGENDA_TEC2"), QString::number(Beto));
        c.a.parametro(QStringLiteral("SF_FUN_ANOTA"), QString::number(Beto));
        hoje = DataServidor();
    }
    int entrada(int tecnico, const QDate& data, const QTime& hora, const QString& detalhe = {})
    {
        return Agenda::GravaExtra({.tipo = Agenda::Extra::Particular, .idTecnico = tecnico, .data = data, .hora = hora, .texto = detalhe}, hoje,
                                  QTime(8, 0));
    }
};

} // namespace

TEST(JanelaAgenda, VencidosColunasAtendimentoCancelamentoMarcaEExtra)
{
    Mesa m;
    Contratos& c = m.c;
    // Private commitments are listed to supervisors (the test user is one) and keep status "X":
    // they become pending entries here.
    const int atrasada = m.entrada(Ana, m.hoje.addDays(-5), QTime(9, 0), QStringLiteral("VISITA ATRASADA"));
    const int deBeto = m.entrada(Beto, m.hoje.addDays(1), QTime(10, 0), QStringLiteral("INSTALAR VERSAO"));
    c.a.executa(QStringLiteral("UPDATE SFT_AGENDA SET STATUS = 'P'"));
    Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("D"), m.hoje, QTime(8, 0));
    s.idCliFor = m.cliente;
    s.idFuncionario = Ana;
    s.idTecnico = Beto;
    s.idAgendamento = deBeto;
    s.solicitante = QStringLiteral("MARIA");
    s.obs = QStringLiteral("Nova rotina de fechamento de caixa");
    const int pedido = Solicitacoes::Grava(s);
    Solicitacoes::RegistraNoRemora(s, m.hoje, QTime(0, 0));   // a call waiting in the call-logger column

    // The main window found the overdue entry at its start (server moment injected).
    MarcadorVencidos::Define(false);
    MarcadorVencidos::Verifica(QDateTime(m.hoje, QTime(7, 0)));
    ASSERT_TRUE(MarcadorVencidos::Pendente());

    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    Espera::modoInstantaneo(true);
    QStringList vencidos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        deixaCorrer(30);   // the start timer
        EXPECT_FALSE(MarcadorVencidos::Pendente());
        j.abreAba(QStringLiteral("Agenda A"));
        EXPECT_EQ(j.widget<QGroupBox>(QStringLiteral("gbTec1"))->title(), QStringLiteral("ANA"));
        EXPECT_EQ(j.widget<QGroupBox>(QStringLiteral("gbTec2"))->title(), QStringLiteral("BETO"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgRemora"), QStringLiteral("Cliente")), QStringList{QStringLiteral("LOJA A")});
        EXPECT_EQ(j.coluna(QStringLiteral("dbgTec1"), QStringLiteral("Cliente")), QStringList{QStringLiteral("VISITA ATRASADA")});

        // Attending Beto's entry by internet with a text installs the development request.
        j.clicaCelula(QStringLiteral("dbgTec2"), 0, QStringLiteral("Cliente"));
        d.naJanela(Tela::roteiro([&](Tela& p) {
            EXPECT_EQ(p.texto(QStringLiteral("edtCliente")), QStringLiteral("LOJA A"));   // the customer of its request
            p.digita(QStringLiteral("mmOutrosDetalhes"), QStringLiteral("teste"));
            d.naJanela(Tela::roteiro([&](Tela& tipo) {
                tipo.clica(QStringLiteral("rbFormaI"));
                tipo.clica(QStringLiteral("btnConfirma"));
            }));
            p.clica(QStringLiteral("btnConfirma"));
        }));
        aciona(j, "pmStatus", QStringLiteral("&Atendido"));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgTec2")), 0);

        // Cancelling Ana's entry: 14 characters are refused, 15 accepted.
        j.clicaCelula(QStringLiteral("dbgTec1"), 0, QStringLiteral("Cliente"));
        d.naJanela(Tela::roteiro([&](Tela& p) {
            p.digita(QStringLiteral("mmMotivo"), QStringLiteral("12345678901234"));
            p.clica(QStringLiteral("btnConfirma"));
            EXPECT_EQ(d.textos().last(), QStringLiteral("Justificativa muito pequena, informe com mais detalhes, 15 caracteres"));
            p.digita(QStringLiteral("mmMotivo"), QStringLiteral("123456789012345"));
            p.clica(QStringLiteral("btnConfirma"));
        }));
        // The space bar marks it first (and twice leaves it unmarked).
        j.foca(QStringLiteral("dbgTec1"));
        j.tecla(Qt::Key_Space);
        EXPECT_EQ(j.celula(QStringLiteral("dbgTec1"), 0, QStringLiteral(" ")), QStringLiteral("x"));
        aciona(j, "pmStatus", QStringLiteral("&Cancelado"));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgTec1")), 0);

        // A call to return for Ana, noted by the staff member of the setting.
        d.naJanela(Tela::roteiro([&](Tela& p) {
            EXPECT_EQ(p.texto(QStringLiteral("cbAnotado")), QStringLiteral("BETO"));
            p.escolhe(QStringLiteral("cbTecnico"), QStringLiteral("ANA"));
            p.digita(QStringLiteral("edtDetalhamento"), QStringLiteral("LOJA A SOBRE O BOLETO"));
            p.clica(QStringLiteral("btnConfirma"));
        }));
        aciona(j, "pmExtra", QStringLiteral("Ligar Para..."));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgTec1"), QStringLiteral("Cliente")), QStringList{QStringLiteral("Ligar: LOJA A SOBRE O BOLETO")});
        j.clica(QStringLiteral("btnFechar"));
    }));
    // The overdue list opens by itself as soon as the agenda is up.
    d.naJanela(Tela::roteiro([&](Tela& v) {
        vencidos = v.coluna(QStringLiteral("dbgVencido"), QStringLiteral("Cliente"));
        v.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Agenda Técnica")});
    Espera::modoInstantaneo(false);
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(vencidos, (QStringList{QStringLiteral("VISITA ATRASADA"), QStringLiteral("LOJA A")}));

    EXPECT_EQ(c.texto(QStringLiteral("SELECT STATUS || STATUSATENDIMENTO FROM SFT_AGENDA WHERE ID_AGENDAMENTO = ?"), {deBeto}), QStringLiteral("AI"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT SITUACAO FROM SFT_SOLICITACAO WHERE ID_SOLICITACAO = ?"), {pedido}), QStringLiteral("I"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT OBSCONCLUSAO FROM SFT_SOLICITACAO WHERE ID_SOLICITACAO = ?"), {pedido}),
              QStringLiteral("teste\r\rObs.Instalação: teste"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT STATUS || '|' || MOTIVOCANCELAMENTO || '|' || COALESCE(SITUACAO, '') FROM SFT_AGENDA "
                                     "WHERE ID_AGENDAMENTO = ?"),
                      {atrasada}),
              QStringLiteral("C|123456789012345|"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT ID_TECNICO || ' ' || ID_ANOTADO || ' ' || STATUS FROM SFT_AGENDA WHERE DETALHAMENTO STARTING 'Ligar'")),
              QStringLiteral("%1 %2 P").arg(Ana).arg(Beto));
}

// The workstation named by the setting reads the lists again at each tick and, with more than two
// calls waiting, plays the notice file of the setting; another workstation plays nothing.
TEST(JanelaAgenda, EstacaoDoRemoraTocaOAvisoComMaisDeDuasChamadas)
{
    Mesa m;
    Contratos& c = m.c;
    c.a.parametro(QStringLiteral("SF_SOM_REMORA"), QStringLiteral("/sons/chamada.wav"));
    for (int i = 0; i < 3; ++i) {
        Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("S"), m.hoje, QTime(8, 0));
        s.idCliFor = m.cliente;
        s.solicitante = QStringLiteral("MARIA");
        s.obs = QStringLiteral("Sistema não abre desde cedo");
        Solicitacoes::RegistraNoRemora(s, m.hoje, QTime(8, i));
    }
    MarcadorVencidos::Define(false);
    QStringList tocados;
    AvisoSonoro::Define([&](const QString& arquivo) { tocados << arquivo; });
    Espera::modoInstantaneo(true);
    for (const bool estacao : {false, true}) {
        SCOPED_TRACE(estacao);
        tocados.clear();
        c.a.parametro(QStringLiteral("SF_ESTACAO_REMORA"), estacao ? Sistema::PegaUsuarioWindows() : QStringLiteral("OUTRA"));
        TformSoftwareAgenda agenda;
        agenda.show();
        deixaCorrer(60);
        EXPECT_EQ(agenda.dbgRemora->rowCount(), 3);
        agenda.close();
        if (estacao) {
            ASSERT_FALSE(tocados.isEmpty());
            EXPECT_EQ(tocados.first(), QStringLiteral("/sons/chamada.wav"));
        } else {
            EXPECT_TRUE(tocados.isEmpty());
        }
    }
    Espera::modoInstantaneo(false);
    AvisoSonoro::Define({});
}

// A call the call logger could not identify, answered from the agenda by the logged technician: the
// request register starts a new request (sector asked), shows the customer's contract situation and
// overdue debt, refuses a short description, schedules the request for the technician chosen in
// its panel and keeps the caller's number as the customer's phone, the call leaving the agenda.
TEST(JanelaAgenda, ChamadaNaoIdentificadaViraSolicitacaoAgendada)
{
    Mesa m;
    Contratos& c = m.c;
    TdmCLF clf;   // the customer look-up by name
    c.a.conta(m.cliente, QStringLiteral("R"), QStringLiteral("50.00"), m.hoje.addDays(-1));
    const int chamada = c.a.sys.NovoCodigo(QStringLiteral("ID_AGENDAMENTO"));
    c.a.executa(QStringLiteral("INSERT INTO SFT_AGENDA (ID_AGENDAMENTO, DATA, HORA, STATUS, STATUSATENDIMENTO, DETALHAMENTO, MOTIVOCANCELAMENTO) "
                               "VALUES (?, ?, '09:15', 'P', 'P', 'Chamada não identificada: 69-99998888', '99998888')"),
                {chamada, m.hoje.addDays(1)});
    const int antes = sessao().IdUsuario;
    sessao().IdUsuario = Ana;   // Ana is logged on the agenda
    auto& d = c.a.dialogos;
    Espera::modoInstantaneo(true);
    d.naJanela(Tela::roteiro([&](Tela& j) {
        deixaCorrer(30);
        j.abreAba(QStringLiteral("Agenda A"));
        ASSERT_EQ(j.coluna(QStringLiteral("dbgRemora"), QStringLiteral("Cliente")),
                  QStringList{QStringLiteral("Chamada não identificada: 69-99998888")});
        d.escolhe(2);   // "Suporte Software"
        d.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_EQ(r.texto(QStringLiteral("cbTecnico")), QStringLiteral("ANA"));
            r.digita(QStringLiteral("edtCliente"), QStringLiteral("LOJA"));
            r.foca(QStringLiteral("edtSolicitante"));
            EXPECT_EQ(r.texto(QStringLiteral("edtCliente")), QStringLiteral("LOJA A"));
            EXPECT_EQ(r.texto(QStringLiteral("lblSituacao")), QStringLiteral("CLIENTE NAO POSSUI CONTRATO ATIVO"));
            EXPECT_EQ(r.texto(QStringLiteral("lblDebito")), QStringLiteral("Em atraso: 50,00"));
            r.digita(QStringLiteral("edtSolicitante"), QStringLiteral("MARIA"));
            r.digita(QStringLiteral("mmObs"), QStringLiteral("Não imprime"));
            r.clica(QStringLiteral("btnSalvar"));
            EXPECT_EQ(d.textos().last(), QStringLiteral("Informe mais detalhes desta solicitação."));
            r.digita(QStringLiteral("mmObs"), QStringLiteral("Impressora não imprime o cupom"));
            r.escolhe(QStringLiteral("cbTecnico"), QStringLiteral("BETO"));
            d.naJanela(Tela::roteiro([&](Tela& p) {
                EXPECT_EQ(p.texto(QStringLiteral("cbTecnicoAgenda")), QStringLiteral("BETO"));
                // tomorrow clicked on the calendar: the date, and the hour field takes the focus
                p.foca(QStringLiteral("calAgenda"));
                p.tecla(Qt::Key_Right);
                auto* dias = p.widget<QCalendarWidget>(QStringLiteral("calAgenda"))->findChild<QTableView*>();
                QTest::mouseClick(dias->viewport(), Qt::LeftButton, {}, dias->visualRect(dias->currentIndex()).center());
                EXPECT_EQ(p.texto(QStringLiteral("edtDataAgenda")), DataServidor().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
                EXPECT_EQ(QApplication::focusWidget(), p.widget(QStringLiteral("edtHoraAgenda")));
                p.digita(QStringLiteral("edtHoraAgenda"), QStringLiteral("14:30"));
                p.clica(QStringLiteral("btnOK"));
            }));
            d.responde(Dialogos::Resposta::Nao);   // "Incluir outra Solicitação para LOJA A?"
            r.clica(QStringLiteral("btnSalvar"));
            EXPECT_EQ(d.textos().last(), QStringLiteral("Incluir outra Solicitação para LOJA A?"));
            r.clica(QStringLiteral("btnFechar"));
        }));
        j.clicaCelula(QStringLiteral("dbgRemora"), 0, QStringLiteral("Cliente"), 2);
        EXPECT_EQ(j.linhas(QStringLiteral("dbgRemora")), 0);
        j.clica(QStringLiteral("btnFechar"));
    }));
    PrincipalTeste principal(c.a);
    principal.menu({QStringLiteral("Software"), QStringLiteral("Agenda Técnica")});
    Espera::modoInstantaneo(false);
    sessao().IdUsuario = antes;
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(c.texto(QStringLiteral("SELECT S.SITUACAO || ' ' || S.TIPO || ' ' || S.ID_TECNICO || ' ' || A.ID_TECNICO || ' ' || A.STATUS || ' ' || "
                                     "A.HORA || ' ' || (A.DATA - CURRENT_DATE) FROM SFT_SOLICITACAO S JOIN SFT_AGENDA A ON A.ID_AGENDAMENTO = S.ID_AGENDAMENTO "
                                     "WHERE S.ID_CLIFOR = ? AND S.ID_SOLICITACAO > 0"),
                      {m.cliente}),
              QStringLiteral("P S %1 %1 P 14:30:00.0000 1").arg(Beto));
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM SFT_AGENDA WHERE ID_AGENDAMENTO = ?"), {chamada}), 0);
    EXPECT_EQ(c.texto(QStringLiteral("SELECT NUMERO FROM CLF_TELEFONEJURIDICA WHERE ID_CLIFOR = ? AND CODTIPO = 4"), {m.cliente}),
              QStringLiteral("99998888"));
}
