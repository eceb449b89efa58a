// The process agenda as its menu item opens it: nine slots a morning, a process booked from the
// unscheduled list on its event day, concluded, and a free appointment booked and cancelled.
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

TEST(JanelaAgendaProcessos, AgendarConcluirECancelarPeloMenu)
{
    AmbienteFinanceiro a;
    a.executa(QStringLiteral("INSERT INTO PRO_AGENDA (CODAGENDA, NOME, SEMANAINI, SEMANAFIM, INTERVALO) VALUES (1, 'SALA 1', '08:00', '12:00', '00:30')"));
    a.executa(QStringLiteral("INSERT INTO PRO_TIPOEVENTO (CODTIPOEVENTO, NOME) VALUES (1, 'CASAMENTO')"));
    a.executa(QStringLiteral("INSERT INTO EST_TIPOPROCEDIMENTO (CODPROCEDIMENTO, NOME) VALUES (1, 'PROVA')"));
    const int cliente = a.cliente(QStringLiteral("ANA"));
    const int venda = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, ID_CLIFOR, TIPO) VALUES (?, ?, '1')"), {venda, cliente});
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_EVENTO (ID_MOVIMENTO, CODTIPOEVENTO, DTEVENTO, HREVENTO, EVENTO) VALUES (?, 1, '2025-06-20', '19:00', 'ANA E JOSE')"),
              {venda});
    a.executa(QStringLiteral("INSERT INTO PRO_PROCEDIMENTO (ID_PROCEDIMENTO, ID_MOVIMENTO, CODPROCEDIMENTO) VALUES (1, ?, 1)"), {venda});
    const QString sexta = QStringLiteral("20/06/2025  Sex");
    PrincipalTeste principal(a);
    auto& d = a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.abreAba(QStringLiteral("Processos sem Agendamento"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgSemAgenda"), QStringLiteral("Procedimento")), QStringList{QStringLiteral("PROVA")});
        j.clicaCelula(QStringLiteral("dbgSemAgenda"), 0, QStringLiteral("Procedimento"));
        d.escolhe(1);   // on the event's day
        j.clica(QStringLiteral("btnAgendarProcesso"));
        EXPECT_EQ(j.texto(QStringLiteral("btnAgendar")), QStringLiteral("Agendar: PROVA - ANA E JOSE"));
        EXPECT_EQ(j.titulos(QStringLiteral("dbgDias")).first(), sexta);
        EXPECT_EQ(j.coluna(QStringLiteral("dbgDias"), sexta),
                  QStringList({"08:00", "08:30", "09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00"}));
        j.clicaCelula(QStringLiteral("dbgDias"), 2, sexta);
        j.clica(QStringLiteral("btnAgendar"));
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
        d.naJanela(Tela::roteiro([](Tela& aux) {
            aux.digita(QStringLiteral("mmMotivo"), QStringLiteral("Tudo certo"));
            aux.clica(QStringLiteral("btnConfirmaAuxiliar"));
        }));
        j.clica(QStringLiteral("btnConcluir"));
        EXPECT_EQ(j.linhas(QStringLiteral("dbgAgendados")), 0);
        j.abreAba(QStringLiteral("Processos Concluídos"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgConcluidos"), QStringLiteral("Dt.Exec.")), QStringList{QStringLiteral("20/06/2025")});

        // A free appointment, then cancelled with its reason.
        j.abreAba(QStringLiteral("Agenda"));
        j.clicaCelula(QStringLiteral("dbgDias"), 4, sexta);
        j.clica(QStringLiteral("btnAgendar"));
        j.digita(QStringLiteral("edtCompromisso"), QStringLiteral("REUNIAO"));
        j.clica(QStringLiteral("btnConfirma"));
        EXPECT_EQ(j.celula(QStringLiteral("dbgDias"), 4, sexta), QStringLiteral("10:00 REUNIAO"));
        j.clicaCelula(QStringLiteral("dbgDias"), 4, sexta);
        d.naJanela(Tela::roteiro([](Tela& aux) {
            aux.digita(QStringLiteral("mmMotivo"), QStringLiteral("Fornecedor desmarcou"));
            aux.clica(QStringLiteral("btnConfirmaAuxiliar"));
        }));
        j.clica(QStringLiteral("btnCancelarAgendamento"));
        EXPECT_EQ(j.celula(QStringLiteral("dbgDias"), 4, sexta), QStringLiteral("10:00"));
        j.tecla(Qt::Key_Escape);
    }));
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Processos")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(TRIM(STATUS) || ':' || DETALHAMENTO, ' ') FROM (SELECT * FROM PRO_AGENDAMENTO ORDER BY HORA)")),
              QStringLiteral("A:PROVA ANA E JOSE C:REUNIAO"));
}
