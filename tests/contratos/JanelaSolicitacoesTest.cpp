// The request list as its menu item opens it: empty at first, the pending requests on the next
// search, a search by RAT number, and the service report of the current row's entry previewed.
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "tests/contratos/Contratos.h"
#include "tests/support/Tela.h"
#include "verticals/support/Agenda.h"
#include "verticals/support/Solicitacoes.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

// Opens the request list from the menu, searches it, edits requests in the register window and
// inspects the recorded print previews. Requests are first stored through Solicitacoes::Grava and
// tied to an agenda entry made by Agenda::GravaExtra. The window scripts are nested: the script
// for a child window is registered just before the click that opens it, and menu picks and answers
// are queued ahead in the order they will be asked for. The scripts capture locals by reference
// and run inside principal.menu, so the values they collect can be checked after it returns.
TEST(JanelaSolicitacoes, ListaPesquisaEImprimeORat)
{
    Contratos c;
    const int cliente = c.cliente(QStringLiteral("LOJA A"));
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'BETO SILVA', 'BETO')"));
    const int entrada = Agenda::GravaExtra({.tipo = Agenda::Extra::Demonstrar, .idTecnico = 501, .data = QDate(2026, 3, 2)}, QDate(2026, 3, 2),
                                           QTime(8, 0));
    // Both requests share one agenda entry, which is why the search by RAT number below finds two
    // rows.
    for (const char* obs : {"Impressora fiscal sem papel", "Backup não roda desde ontem"}) {
        Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("S"), QDate(2026, 3, 2), QTime(8, 0));
        s.idCliFor = cliente;
        s.idFuncionario = 501;
        s.idTecnico = 501;
        s.idAgendamento = entrada;
        s.solicitante = QStringLiteral("MARIA");
        s.obs = QString::fromUtf8(obs);
        Solicitacoes::Grava(s);
    }
    // Has to be in place before the menu call, because it collects the previews that the print
    // button produces.
    SaidaGravada saida;
    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        EXPECT_EQ(j.linhas(QStringLiteral("dbgSolicitacao")), 0);
        j.clica(QStringLiteral("btnPesquisar"));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgSolicitacao"), QStringLiteral("Cliente")),
                  (QStringList{QStringLiteral("LOJA A"), QStringLiteral("LOJA A")}));
        // The memo follows the current row, which after a search is the first one.
        EXPECT_EQ(j.texto(QStringLiteral("mmSolicitacao")), QStringLiteral("Impressora fiscal sem papel"));
        j.escolhe(QStringLiteral("cbCampo"), QStringLiteral("NÚMERO DO RAT"));
        EXPECT_FALSE(j.visivel(QStringLiteral("rbPendente")));
        // The RAT number typed is the identifier of the agenda entry, not that of a request.
        j.digita(QStringLiteral("eTexto"), QString::number(entrada));
        j.tecla(Qt::Key_Return);
        EXPECT_EQ(j.linhas(QStringLiteral("dbgSolicitacao")), 2);
        // Two picks for two successive menus, consumed in this order by the print button.
        d.escolhe(3).escolhe(2);
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Solicitações")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    // ASSERT rather than EXPECT, since the next line indexes the first preview and must not run
    // when there is none.
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.previas[0].paginas.size(), 1u);
}

// The list opens its requests in the register: "&Alterar" on the current row, "&Novo", a double
// click; while a request is edited only "Salvar" and "&Cancelar" act; the register's navigator
// walks the requests it has shown (only while not editing); back
// in the list the row of the request shown last is the current one. A title clicked orders the
// list; "Relatório" › "Solicitações" previews the listing grouped by customer with each
// conclusion under its description.
TEST(JanelaSolicitacoes, NovoAlterarNavegadorEListagem)
{
    Contratos c;
    TdmCLF clf;   // the customer look-up by name
    const int cliente = c.cliente(QStringLiteral("LOJA A"));
    c.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'BETO SILVA', 'BETO')"));
    const QDate hoje = DataServidor();
    const int entrada = Agenda::GravaExtra({.tipo = Agenda::Extra::Demonstrar, .idTecnico = 501, .data = hoje}, hoje, QTime(8, 0));
    // Keeps the order of insertion: ids[0] is MARIA's request and ids[1] is ANTONIO's, the one
    // with a conclusion text.
    QList<int> ids;
    for (const auto& [quem, obs, conclusao] : {std::tuple{"MARIA", "Impressora fiscal sem papel", ""},
                                               std::tuple{"ANTONIO", "Backup não roda desde ontem", "Obs.Conclusão:\nAgendado de novo às 22h"}}) {
        Solicitacoes::Solicitacao s = Solicitacoes::Nova(QStringLiteral("S"), hoje, QTime(8, 0));
        s.idCliFor = cliente;
        s.idFuncionario = 501;
        s.idTecnico = 501;
        s.idAgendamento = entrada;
        s.solicitante = QString::fromUtf8(quem);
        s.obs = QString::fromUtf8(obs);
        s.obsConclusao = QString::fromUtf8(conclusao);
        ids << Solicitacoes::Grava(s);
    }
    SaidaGravada saida;
    PrincipalTeste principal(c.a);
    auto& d = c.a.dialogos;
    auto titulo = [](Tela& r) { return r.widget<QGroupBox>(QStringLiteral("gbDados"))->title(); };
    // Condenses the four navigator buttons into flags in the order first, previous, next, last:
    // "1100" means standing on the last of several requests, "0011" on the first, and "0000" that
    // there is nowhere to go or that a request is being edited.
    auto navegador = [](Tela& r) {
        QString s;
        for (const char* n : {"navPrimeiro", "navAnterior", "navProximo", "navUltimo"}) s += r.habilitado(QLatin1String(n)) ? u'1' : u'0';
        return s;
    };
    // Declared outside the script because the number is known only once the register has saved the
    // new request, and the database check after the menu call needs it.
    int nova = 0;
    d.naJanela(Tela::roteiro([&](Tela& j) {
        j.clica(QStringLiteral("btnPesquisar"));
        auto* cab = j.widget<QTableWidget>(QStringLiteral("dbgSolicitacao"))->horizontalHeader();
        // Clicks inside the title of section 6, five pixels from its left edge and at half height,
        // in viewport coordinates. Section 6 is the Solicitante column, so moving columns in the
        // list would make this click sort by something else.
        QTest::mouseClick(cab->viewport(), Qt::LeftButton, {}, QPoint(cab->sectionViewportPosition(6) + 5, cab->height() / 2));
        EXPECT_EQ(j.coluna(QStringLiteral("dbgSolicitacao"), QStringLiteral("Solicitante")),
                  (QStringList{QStringLiteral("ANTONIO"), QStringLiteral("MARIA")}));

        // MARIA's request changed, then a new one for the same customer, then back to MARIA's.
        j.clicaCelula(QStringLiteral("dbgSolicitacao"), 1, QStringLiteral("Solicitante"));
        // Registered now, but it runs at the click on btnAlterar after this block, with MARIA's
        // row as the current one.
        d.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_EQ(titulo(r), QStringLiteral("Solicitação nº %1").arg(ids[0]));
            EXPECT_EQ(navegador(r), QStringLiteral("0000"));   // editing: only save and cancel
            EXPECT_FALSE(r.habilitado(QStringLiteral("btnConcluir")) || r.habilitado(QStringLiteral("btnNovo")) ||
                         r.habilitado(QStringLiteral("btnFechar")));
            r.digita(QStringLiteral("edtSolicitante"), QStringLiteral("MARTA"));
            r.clica(QStringLiteral("btnSalvar"));
            EXPECT_EQ(navegador(r), QStringLiteral("0000"));   // one request shown
            EXPECT_TRUE(r.habilitado(QStringLiteral("btnConcluir")) && !r.habilitado(QStringLiteral("btnSalvar")));
            // btnNovo asks for the sector straight away, so the pick has to be queued before the
            // click.
            d.escolhe(2);   // "Suporte Software"
            r.clica(QStringLiteral("btnNovo"));
            r.digita(QStringLiteral("edtCliente"), QStringLiteral("LOJA"));
            // Leaving the customer field triggers the look-up that turns the partial name LOJA
            // into a customer.
            r.foca(QStringLiteral("edtSolicitante"));
            r.digita(QStringLiteral("edtSolicitante"), QStringLiteral("PAULO"));
            r.digita(QStringLiteral("mmObs"), QStringLiteral("Leitor de código de barras parado"));
            r.escolhe(QStringLiteral("cbTecnico"), QStringLiteral("BETO"));
            // Saving a new request opens the scheduling panel, and confirming it there is what
            // ties the request to an agenda entry, checked at the end through ID_AGENDAMENTO.
            d.naJanela(Tela::roteiro([&](Tela& p) { p.clica(QStringLiteral("btnOK")); }));
            d.responde(Dialogos::Resposta::Nao);   // "Incluir outra Solicitação para LOJA A?"
            r.clica(QStringLiteral("btnSalvar"));
            // The number is the last word of the group title: "Solicitação nº 12" gives 12. If the
            // title held no number, toInt would return 0 and the next check would fail.
            nova = titulo(r).section(QLatin1Char(' '), -1).toInt();
            EXPECT_GT(nova, ids[1]);
            // The navigator knows the two requests shown in this window, MARTA's and the new one;
            // ANTONIO's was never opened here and is not counted.
            EXPECT_EQ(navegador(r), QStringLiteral("1100"));
            r.clica(QStringLiteral("navPrimeiro"));
            EXPECT_EQ(titulo(r), QStringLiteral("Solicitação nº %1").arg(ids[0]));
            EXPECT_EQ(r.texto(QStringLiteral("edtSolicitante")), QStringLiteral("MARTA"));
            EXPECT_EQ(navegador(r), QStringLiteral("0011"));
            r.clica(QStringLiteral("navProximo"));
            EXPECT_EQ(r.texto(QStringLiteral("edtSolicitante")), QStringLiteral("PAULO"));
            r.clica(QStringLiteral("btnAlterar"));
            EXPECT_EQ(navegador(r), QStringLiteral("0000"));
            // Editing has to be cancelled first, because btnFechar is disabled while a request is
            // being edited.
            r.clica(QStringLiteral("btnCancelar"));
            r.clica(QStringLiteral("btnFechar"));
        }));
        j.clica(QStringLiteral("btnAlterar"));
        // Read again in the order chosen, on the request shown last.
        EXPECT_EQ(j.coluna(QStringLiteral("dbgSolicitacao"), QStringLiteral("Solicitante")),
                  (QStringList{QStringLiteral("ANTONIO"), QStringLiteral("MARTA"), QStringLiteral("PAULO")}));
        // PAULO's request was the last one shown in the register, and by requester name it sorts
        // third, so row 2.
        EXPECT_EQ(j.linhaAtual(QStringLiteral("dbgSolicitacao")), 2);

        // A double click opens the row's request.
        d.naJanela(Tela::roteiro([&](Tela& r) {
            // The double click also opens the request for editing, hence the cancel before
            // closing.
            EXPECT_EQ(titulo(r), QStringLiteral("Solicitação nº %1").arg(ids[1]));
            r.clica(QStringLiteral("btnCancelar"));
            r.clica(QStringLiteral("btnFechar"));
        }));
        // The final argument is the number of clicks; the script above must already be registered
        // when the window opens.
        j.clicaCelula(QStringLiteral("dbgSolicitacao"), 0, QStringLiteral("Solicitante"), 2);
        EXPECT_EQ(j.linhaAtual(QStringLiteral("dbgSolicitacao")), 0);

        // This box lists technicians by full name, while the one in the register uses the nickname
        // BETO. The Delete key empties it again, so no technician stays chosen when the report is
        // requested.
        j.escolhe(QStringLiteral("cbTecnico"), QStringLiteral("BETO SILVA"));
        j.foca(QStringLiteral("cbTecnico"));
        j.tecla(Qt::Key_Delete);
        EXPECT_EQ(j.texto(QStringLiteral("cbTecnico")), QString());

        d.escolhe(3).escolhe(4).escolhe(2);   // "J.Tinta/Laser", "Relatório", "Solicitações"
        j.clica(QStringLiteral("btnImprimir"));
        j.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Software"), QStringLiteral("Solicitações")});
    EXPECT_EQ(d.respostasPendentes(), 0);
    EXPECT_EQ(c.texto(QStringLiteral("SELECT SOLICITANTE FROM SFT_SOLICITACAO WHERE ID_SOLICITACAO = ?"), {ids[0]}), QStringLiteral("MARTA"));
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM SFT_SOLICITACAO WHERE ID_SOLICITACAO = ? AND ID_CLIFOR = ? AND ID_AGENDAMENTO > 0"),
                       {nova, cliente}),
              1);
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0].paginas.at(0).textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Relatório das Solicitações"))) << textos.join(u'|').toStdString();
    // Three requests belong to this customer, yet the name appears once, as the heading of the
    // group.
    EXPECT_EQ(textos.count(QStringLiteral("LOJA A")), 1) << textos.join(u'|').toStdString();
    // The match is against a whole text item, so description and conclusion must be printed as one
    // item joined by a line break.
    EXPECT_TRUE(textos.contains(QStringLiteral("Backup não roda desde ontem\nObs.Conclusão:\nAgendado de novo às 22h")))
        << textos.join(u'|').toStdString();
    // Besides the column titles, PAULO and MARTA must appear: both names were entered in the
    // register during this run, so the listing has to reflect the saved changes.
    for (const char* t : {"Dt.Solicitação", "Dt.Conclusão", "Solicitante", "Descrição da Solicitação", "Anotado por", "PAULO", "MARTA"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
}
