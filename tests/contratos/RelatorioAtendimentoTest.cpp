// "Relação de Atendimentos" as its menu item opens it: the summary counts each technician's run of
// attended entries by way of attendance with its share of the rows; the analytic list ordered by
// technician is grouped by him.
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"
#include "verticals/support/Agenda.h"
#include "verticals/support/Solicitacoes.h"

#include <gtest/gtest.h>

// Entries are created in the agenda, tied to requests and marked as attended; the report window
// then prints them as a summary and as an analytic list. Both prints are caught by handlers that
// read the print form's dataset. Each handler is queued just before its print click, because the
// next window to open takes it.
TEST(RelatorioAtendimento, ResumoPorTecnicoEAnaliticoAgrupado)
{
    Contratos c;
    const int cliente = c.cliente(QStringLiteral("LOJA A"));
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'ANA LIMA', 'ANA')"));
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (502, 'BETO SILVA', 'BETO')"));
    // One date read from the server serves the entries, the requests and the attendance, so they
    // all fall on the same day.
    const QDate hoje = DataServidor();
    const struct {
        int tecnico;
        const char* forma;
        bool comPedido;
    } atendidos[] = {{501, "T", true}, {501, "T", true}, {502, "V", true}, {502, "I", false}};   // the last has no request: not listed
    for (const auto& a : atendidos) {
        // The returned key is what links a request to its entry and what Atende later receives.
        const int e = Agenda::GravaExtra({.tipo = Agenda::Extra::Demonstrar, .idTecnico = a.tecnico, .data = hoje}, hoje, QTime(8, 0));
        if (a.comPedido) {
            Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("S"), hoje, QTime(8, 0));
            s.idCliFor = cliente;
            s.idFuncionario = a.tecnico;
            s.idTecnico = a.tecnico;
            // This link brings the entry into the report; the fourth entry is attended like the
            // others but has no request.
            s.idAgendamento = e;
            s.solicitante = QStringLiteral("MARIA");
            s.obs = QStringLiteral("Sistema lento ao fechar o caixa");
            Solicitacoes::Grava(s);
        }
        // Attendance is recorded after the request is saved, with the form code that decides the
        // summary column: T, V or I.
        Agenda::Atende(e, QLatin1String(a.forma), hoje, QTime(10, 0), QString());
    }

    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    QStringList resumo, quebras;
    int linhasAnalitico = 0;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        d.naJanela([&](QDialog& p) {
            DataSet* r = static_cast<TformgeImpressao&>(p).Dados;
            // Each summary row becomes one text with its three counts, total and percentage, so a
            // whole row is compared at once.
            for (r->First(); !r->Eof(); r->Next())
                resumo << QStringLiteral("%1 T%2 V%3 I%4 %5 %6")
                              .arg(r->FieldByName(QStringLiteral("TECNICO")).AsString())
                              .arg(r->FieldByName(QStringLiteral("TELEFONE")).AsInteger())
                              .arg(r->FieldByName(QStringLiteral("VISITA")).AsInteger())
                              .arg(r->FieldByName(QStringLiteral("INTERNET")).AsInteger())
                              .arg(r->FieldByName(QStringLiteral("TOTAL")).AsInteger())
                              .arg(r->FieldByName(QStringLiteral("PERCENTUAL")).AsFloat(), 0, 'f', 2);
            return 0;
        });
        j.clica(QStringLiteral("btnImprimir"));
        j.escolhe(QStringLiteral("cbRelatorio"), QStringLiteral("Analítico"));
        d.naJanela([&](QDialog& p) {
            auto& impressao = static_cast<TformgeImpressao&>(p);
            // The grouping field and the title go into the same list, in that order. No order was
            // chosen in the window, so the grouping comes from its initial setting.
            quebras << impressao.CampoQuebra << impressao.Titulo;
            for (impressao.Dados->First(); !impressao.Dados->Eof(); impressao.Dados->Next()) ++linhasAnalitico;
            return 0;
        });
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Relação de Atendimentos")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    // Shares are taken over the three listed rows: 2 / 3 = 66.67 and 1 / 3 = 33.33. BETO shows I0
    // because his internet entry is the one without a request.
    EXPECT_EQ(resumo, (QStringList{QStringLiteral("ANA T2 V0 I0 2 66.67"), QStringLiteral("BETO T0 V1 I0 1 33.33")}));
    EXPECT_EQ(quebras, (QStringList{QStringLiteral("TECNICO"), QStringLiteral("RELACAO DE ATENDIMENTO")}));
    // The analytic list has one row per entry with a request, the same three that the summary
    // counts.
    EXPECT_EQ(linhasAnalitico, 3);
}
