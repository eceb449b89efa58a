/*
 * Checks the collection-agency listing twice over the same rows: first as data returned by
 * RelatorioAssessoria::Le, then as the text of the preview printed from the menu. The customers
 * are built so that one qualifies and the other two each fail a different condition.
 */
#include "finance/formContaRelAssessoria.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

// The collection-agency sheet: only customers whose reminder is exactly "ASSESSORIA" and who owe
// something, their first five phones and their open accounts (payables too).

TEST(RelatorioAssessoria, ClientesEntreguesComContasEmAberto)
{
    AmbienteFinanceiro a;
    const QDate hoje = DataServidor();
    const int ana = a.cliente(QStringLiteral("ANA")), bruno = a.cliente(QStringLiteral("BRUNO")), carla = a.cliente(QStringLiteral("CARLA"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET LEMBRETE = 'ASSESSORIA' WHERE ID_CLIFOR IN (?, ?)"), {ana, carla});
    // BRUNO owes 300.00, but his reminder merely begins with the word, so a prefix match would
    // wrongly list him.
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET LEMBRETE = 'ASSESSORIA JURIDICA' WHERE ID_CLIFOR = ?"), {bruno});
    a.executa(QStringLiteral("UPDATE OR INSERT INTO CLF_TIPOTELEFONE (CODTIPOTELEFONE, NOME) VALUES (1, 'CELULAR') MATCHING (CODTIPOTELEFONE)"));
    // Seven phones against a limit of five, numbered 99990001 to 99990007.
    for (int i = 1; i <= 7; ++i)
        a.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO) VALUES (?, ?, 1, '34', ?)"),
                  {i, ana, QStringLiteral("9999000%1").arg(i)});
    a.conta(ana, QStringLiteral("R"), QStringLiteral("80.00"), hoje.addDays(10));
    a.conta(ana, QStringLiteral("R"), QStringLiteral("120.00"), hoje.addDays(-20));
    a.conta(ana, QStringLiteral("R"), QStringLiteral("55.00"), hoje.addDays(-40), hoje);   // paid
    a.conta(ana, QStringLiteral("P"), QStringLiteral("15.00"), hoje.addDays(5));           // a payable is listed too
    a.conta(bruno, QStringLiteral("R"), QStringLiteral("300.00"), hoje);
    // CARLA has the right reminder, but her one account was paid today, so she has nothing open.
    a.conta(carla, QStringLiteral("R"), QStringLiteral("90.00"), hoje, hoje);

    const auto clientes = RelatorioAssessoria::Le();
    ASSERT_EQ(clientes.size(), 1);
    EXPECT_EQ(clientes[0].idCliFor, ana);
    EXPECT_EQ(clientes[0].telefones.size(), 5);
    EXPECT_EQ(clientes[0].telefones[0], QStringLiteral("(34)99990001 CELULAR"));
    QList<Currency> valores;
    for (const auto& c : clientes[0].contas) valores << c.valor;
    // The expected order is by due date, 20 days ago, then in 5 and in 10 days, not the order of
    // insertion; the paid 55.00 is absent.
    EXPECT_EQ(valores, (QList<Currency>{Currency(120), Currency(15), Currency(80)}));

    SaidaGravada saida;
    // The window's script is queued before the menu call that opens the window.
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Cancelar"));
    }));
    {
        PrincipalTeste p(a);
        p.menu({QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Relatório Assessoria")});
    }
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    for (const char* x : {"Relatório das Contas - Assessoria de Cobrança", "Cliente.....:", "ANA", "Telefones..:", "120,00", "15,00", "80,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x;
    // textos() is matched by whole strings, so this looks for the paid amount as a cell of its
    // own.
    EXPECT_FALSE(t.contains(QStringLiteral("55,00")));
}
