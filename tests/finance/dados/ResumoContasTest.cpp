/*
 * Checks the monthly sums at two levels: by calling the functions of ResumoContas directly, then
 * by driving the window and reading the page it previews. In the direct calls Meses makes one line
 * for each month, Contas fetches the accounts that pass the filter, and Soma spreads them over
 * those lines and a total. Meses and Contas must be given the same period, or accounts would have
 * no month line to go to. The test of the month lines needs no database; the other two each set up
 * their own.
 */
#include "finance/formContaResumo.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <gtest/gtest.h>

// The monthly summary of payables and receivables: the month lines of a period, the open and
// settled sums and the three classification columns, and the window as the menu opens it.

using namespace ResumoContas;

TEST(ResumoContas, LinhasDosMeses)
{
    struct Caso {
        QDate inicio, fim;
        QStringList meses;
    };
    // Days don't count, only the months touched: 15 January to 10 March gives three lines although
    // it is less than two full months.
    const Caso casos[] = {
        {{2026, 1, 15}, {2026, 3, 10}, {"01/2026", "02/2026", "03/2026"}},
        {{2025, 11, 20}, {2026, 2, 5}, {"11/2025", "12/2025", "01/2026", "02/2026"}},   // across the year end
        {{2026, 3, 31}, {2026, 1, 1}, {"03/2026"}},                                        // end before the start
    };
    for (const Caso& c : casos) {
        QStringList r;
        for (const LinhaMes& l : Meses(c.inicio, c.fim)) r << l.mesAno;
        EXPECT_EQ(r, c.meses);
    }
    // A period of a single day still gives one line, which the two checks below rely on when they
    // read index 0.
    const QList<LinhaMes> l = Meses({2026, 3, 1}, {2026, 3, 1});
    EXPECT_EQ(l[0].mes, QStringLiteral("MARÇO"));
    EXPECT_EQ(l[0].ano, QStringLiteral("2026"));
}

TEST(ResumoContas, SomasEColunasDeClassificacao)
{
    AmbienteFinanceiro a;
    for (const auto& [cod, nome] : {std::pair{1, "ESCOLA"}, std::pair{2, "CONVENIO"}, std::pair{3, "PREJUIZO"}})
        a.executa(QStringLiteral("INSERT INTO CNT_CLASSIFICACAO (CODCLASSIFICACAO, NOME) VALUES (?, ?)"), {cod, QLatin1String(nome)});
    const int cli = a.cliente(QStringLiteral("ANA"));
    // Adds a receivable for ANA. Without a payment date it stays open, and class 0 skips the
    // UPDATE, so the account keeps no classification.
    const auto conta = [&](const char* valor, const QDate& venc, int classe, const QDate& pago = QDate()) {
        const int id = a.conta(cli, QStringLiteral("R"), QLatin1String(valor), venc, pago);
        if (classe) a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODCLASSIFICACAO = ? WHERE ID_CONTA = ?"), {classe, id});
    };
    conta("100.00", {2025, 12, 10}, 1);
    conta("40.00", {2025, 12, 20}, 2);
    conta("25.00", {2026, 1, 5}, 0);
    conta("60.00", {2026, 1, 8}, 3, {2026, 1, 9});   // settled: its paid value, no column
    conta("999.00", {2026, 2, 1}, 1);                 // outside the period
    Filtro f;
    // The filter goes by due date, so the 999.00 due on 1 February falls one day past the end of
    // the period.
    f.tipoData = TipoData::Vencimento;
    f.inicio = {2025, 12, 1};
    f.fim = {2026, 1, 31};
    QList<LinhaMes> meses = Meses(f.inicio, f.fim);
    LinhaMes total;
    // The count is of accounts, settled ones included: 100.00, 40.00, 25.00 and 60.00. The list
    // gives the classification of each column in order, and -1 in the first gathers accounts the
    // other two don't name.
    EXPECT_EQ(Soma(meses, total, Contas(f), {-1, 2, 3}), 4);
    EXPECT_EQ(meses[0].aberto, Currency(140));
    // This account has class 1, not an empty one, and still lands in the -1 column, because
    // neither 2 nor 3 claims it.
    EXPECT_EQ(meses[0].aberto1, Currency(100));
    EXPECT_EQ(meses[0].aberto2, Currency(40));
    EXPECT_EQ(meses[1].aberto, Currency(25));
    EXPECT_EQ(meses[1].aberto1, Currency(25));   // no classification: the first column takes it with -1
    EXPECT_EQ(meses[1].baixado, Currency(60));
    // The 60.00 has class 3, the third column's own, but the columns hold open values only, so
    // being paid keeps it out.
    EXPECT_EQ(meses[1].aberto3, Currency());
    // With -1 the three columns add up to the open value.
    EXPECT_EQ(total.aberto1 + total.aberto2 + total.aberto3, total.aberto);
    EXPECT_EQ(total.baixado, Currency(60));

    // A classification chosen and "Não Sair": every other account, those without one included.
    f.codClassificacao = 1;
    // New lines and a new total keep the first run's sums out of this one.
    LinhaMes semEscola;
    QList<LinhaMes> m2 = Meses(f.inicio, f.fim);
    Soma(m2, semEscola, Contas(f), {1, 2, 3});
    // Without the 100.00 of class 1, what is left open is 40.00 + 25.00 = 65.00.
    EXPECT_EQ(semEscola.aberto, Currency(65));
    // The first column now asks for class 1, which the filter has dropped. It stays at zero even
    // though the unclassified 25.00 is in the open sum, so only -1 picks up such accounts.
    EXPECT_EQ(semEscola.aberto1, Currency());
}

TEST(JanelaResumoContas, PagarPeloMenu)
{
    AmbienteFinanceiro a;
    const int forn = a.cliente(QStringLiteral("DISTRIBUIDORA"), QStringLiteral("F"));
    a.conta(forn, QStringLiteral("P"), QStringLiteral("300.00"), {2026, 5, 10});
    a.conta(forn, QStringLiteral("P"), QStringLiteral("200.00"), {2026, 6, 10}, {2026, 6, 11});
    SaidaGravada saida;
    // The script is handed over before the menu call further down, so that it is in place when the
    // window opens.
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.clica(QStringLiteral("RBPagar"));
        t.escolhe(QStringLiteral("CbPeriodo"), QStringLiteral("Dt.Vencto"));
        t.widget<QDateEdit>(QStringLiteral("dbeDtIniRel"))->setDate({2026, 5, 1});
        t.widget<QDateEdit>(QStringLiteral("dbeDtfimRel"))->setDate({2026, 6, 30});
        t.clica(QStringLiteral("Imprimir"));
        // Checked while the window is still open. The progress text shows the first account by due
        // date, and startsWith leaves whatever follows it unchecked.
        EXPECT_TRUE(t.texto(QStringLiteral("meProc")).startsWith(QStringLiteral("Aguarde! Filtrando dados...\n10/05/2026   300,00")));
        t.clica(QStringLiteral("Fechar"));
    }));
    {
        PrincipalTeste p(a);
        p.menu({QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Relatório Sintético")});
    }
    // An ASSERT, since the next line indexes the first preview and must not run without one.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Resumo Contas à Pagar - Dt.Vencto: 01/05/2026 a 30/06/2026")));
    // A string list compares whole items, so each of these has to be printed as a text of its own.
    // The open 300.00 belongs to May and the paid 200.00 to June.
    for (const char* x : {"Valor em Aberto", "Valor Baixado", "MAIO", "JUNHO", "TOTAL GERAL:", "300,00", "200,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x;
    EXPECT_FALSE(t.contains(QStringLiteral("VLR.EM ABERTO")));
}
