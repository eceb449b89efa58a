/*
 * Builds the prescription list query from the filter window and reads its rows, then runs the
 * customer report through the menu and inspects the page caught by SaidaGravada. Both tests create
 * their customers and prescriptions first in an AmbienteClientes database, and the queries run on
 * the shared dmSYS->SQLConn. In the second, a script for the report window is queued before the
 * menu entry opens it, and the checks on the page come after the menu call returns.
 */
#include "registers/otica/formOticaRelReceita.h"
#include "platform/report/SaidaGravada.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>

TEST(Otica, PeriodoEMedicoNaListaDeReceitas)
{
    AmbienteClientes a;
    const int id = a.criaCliFor(QStringLiteral("CLIENTE DA OTICA"));
    auto receita = [&](int cod, const QDate& d, const QString& medico) {
        // The due date is the prescription date plus one year: 2025-02-28 falls due on 2026-02-28.
        // That puts every due date outside February 2025, which the last check of this test needs.
        executaSql(a.db(), QStringLiteral("INSERT INTO OTC_RECEITA (CODRECEITA, ID_CLIFOR, DTRECEITA, DTVENCIMENTO, MEDICO) VALUES (?, ?, ?, ?, ?)"),
                   {cod, id, d, d.addYears(1), medico});
    };
    receita(1, QDate(2025, 2, 1), QStringLiteral("DR. CARLOS SOUZA"));
    receita(2, QDate(2025, 2, 28), QStringLiteral("CARLOS O'NEIL"));
    // One day past the end of the period. This record also contains CARLOS, so it would show up in
    // the lists below if the final date were not applied.
    receita(3, QDate(2025, 3, 1), QStringLiteral("CARLOS LIMA"));
    TformOticaRelReceita janela;
    janela.edtDataInicial->setDate(QDate(2025, 2, 1));
    janela.edtDataFinal->setDate(QDate(2025, 2, 28));
    EXPECT_EQ(janela.Titulo(), QStringLiteral("RELACAO DE RECEITAS - Data da Receita: 02/01/2025 A 02/28/2025"));

    // Sets the mode and the text in the window, then runs the query the window builds. The period
    // and the date choice stay as last set, so calls depend on what was changed before them. The
    // DataSet is new on each call and carries nothing over.
    auto medicos = [&](int modo, const QString& texto) {
        janela.cbModoMedico->setCurrentIndex(modo);
        janela.edtMedico->setText(texto);
        DataSet ds(dmSYS->SQLConn, QString());
        ds.setConsulta(janela.MontaConsulta());
        ds.Open();
        QStringList l;
        for (ds.First(); !ds.Eof(); ds.Next()) l << ds.FieldByName(QStringLiteral("MEDICO")).AsString();
        return l;
    };
    EXPECT_EQ(medicos(0, QString()), (QStringList{"DR. CARLOS SOUZA", "CARLOS O'NEIL"}));   // both ends of the period
    EXPECT_EQ(medicos(0, QStringLiteral("CARLOS")), (QStringList{"DR. CARLOS SOUZA", "CARLOS O'NEIL"}));
    // Mode 0 found CARLOS inside "DR. CARLOS SOUZA"; mode 2 drops that name because the text is
    // not at its beginning.
    EXPECT_EQ(medicos(2, QStringLiteral("CARLOS")), (QStringList{"CARLOS O'NEIL"}));
    EXPECT_EQ(medicos(1, QStringLiteral("CARLOS O'NEIL")), (QStringList{"CARLOS O'NEIL"}));
    // By due date the same period finds nothing.
    janela.cbFiltrarPor->setCurrentIndex(1);
    EXPECT_TRUE(medicos(0, QString()).isEmpty());
}

// "Sair receitas" from the menu entry: every prescription of every customer, grouped by customer
// with both eyes, whatever the period on screen.
TEST(Otica, ClientesComReceitasPeloMenu)
{
    AmbienteClientes a;
    SaidaGravada saida;
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'ÓTICA')"));
    // The parameter holds the code of the activity row just inserted. Both are written before the
    // main window is created below.
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    const int bia = a.criaCliFor(QStringLiteral("BIA SOARES"));
    const int ana = a.criaCliFor(QStringLiteral("ANA LIMA"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (1, ?, 1, '31', '32215566', 'S')"), {ana});
    auto receita = [&](int cod, int cliente, const QDate& d, const QString& medico, double odEsferico, double oeAdicao) {
        executaSql(a.db(), QStringLiteral("INSERT INTO OTC_RECEITA (CODRECEITA, ID_CLIFOR, DTRECEITA, DTVENCIMENTO, MEDICO, LENTE, "
                                          "OD_GE_LONGE, OE_ADICAO_PERTO) VALUES (?, ?, ?, ?, ?, 'MULTIFOCAL', ?, ?)"),
                   {cod, cliente, d, d.addYears(1), medico, odEsferico, oeAdicao});
    };
    // Bia is inserted before Ana, and Ana's 2024 prescription before her 2023 one, so a report in
    // insertion order would fail the order checks. The values -1.25 and 2.5 occur once each, so
    // their printed text identifies one cell.
    receita(1, bia, QDate(2020, 5, 4), QStringLiteral("DR. PAULO"), -1.25, 2.5);
    receita(2, ana, QDate(2024, 1, 10), QStringLiteral("DRA. RUTE"), 0.75, 1);
    receita(3, ana, QDate(2023, 1, 10), QStringLiteral("DRA. RUTE"), 0.5, 0);

    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.marca(QStringLiteral("chkSairReceitas"), true);
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    }));
    principal.menu({QStringLiteral("Relatórios"), QStringLiteral("Relação das Receitas")});

    // Stops the test here when there is no preview, since the next line indexes the first one; the
    // dialog texts in the message help to tell why nothing was printed.
    ASSERT_EQ(saida.previas.size(), 1u) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    const Relatorio::Pagina& p = saida.previas[0][0];
    const QStringList textos = p.textos();
    const QString tudo = textos.join(QLatin1Char('|'));
    EXPECT_TRUE(tudo.startsWith(QStringLiteral("CORVANE SOFTWARE|Relatório de clientes com receitas"))) << tudo.toStdString();
    // Customers by name, each with its phone, then its prescriptions by date.
    const int iAna = textos.indexOf(QStringLiteral("ANA LIMA 31-32215566"));
    // Bia has no phone, so her heading ends in the bare dash.
    const int iBia = textos.indexOf(QStringLiteral("BIA SOARES -"));
    ASSERT_GE(iAna, 0) << tudo.toStdString();
    // indexOf gives -1 for a missing text. With iAna already known to be 0 or more, this check
    // also proves that Bia's heading was found.
    ASSERT_GT(iBia, iAna) << tudo.toStdString();
    EXPECT_LT(textos.indexOf(QStringLiteral("10/01/2023")), textos.indexOf(QStringLiteral("10/01/2024")));
    EXPECT_GT(textos.indexOf(QStringLiteral("04/05/2020")), iBia);
    EXPECT_EQ(p.acha(QStringLiteral("Olho D.")).size(), 3u);
    EXPECT_EQ(p.acha(QStringLiteral("-1,25")).size(), 1u);
    EXPECT_EQ(p.acha(QStringLiteral("2,50")).size(), 1u);
    // The right eye's far sphere sits on the right eye's far line, the addition on the left eye's near line.
    const auto od = p.acha(QStringLiteral("-1,25"))[0];
    const auto longe = p.acha(QStringLiteral("Longe"));
    // Items on one printed line share the same top, so a "Longe" label at the height of "-1,25"
    // shows the value is on that line. The page may hold several such labels; one match is enough.
    EXPECT_TRUE(std::any_of(longe.begin(), longe.end(), [&](const Relatorio::ItemPagina* i) { return qFuzzyCompare(i->area.top(), od->area.top()); }));
}
