// The daily re-computation of the stock balances: only with UT_REPROCESSAR, once per server day,
// and started again by the main window's timer when a new day comes.
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "stock/RotinasEstoque.h"
#include "tests/stock/AmbienteEstoque.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ReprocessamentoDiario, UmaVezPorDiaComOParametroEDeNovoPeloTimerNoDiaSeguinte)
{
    AmbienteEstoque amb;
    const int id = amb.mercadoria(QStringLiteral("CANETA AZUL"));
    // A balance no movement explains: the re-computation brings it back to 0.
    auto desarruma = [&] { amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 7 WHERE ID_MERCADORIA = ?"), {id}); };
    auto saldo = [&] { return amb.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toDouble(); };
    const QString hoje = DataServidor().toString(QStringLiteral("dd/MM/yyyy"));

    desarruma();
    EXPECT_FALSE(ReprocessamentoDiario());   // UT_REPROCESSAR off
    EXPECT_EQ(saldo(), 7);

    amb.parametro(QStringLiteral("UT_REPROCESSAR"), QStringLiteral("SIM"));
    EXPECT_TRUE(ReprocessamentoDiario());
    EXPECT_EQ(saldo(), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = 'UT_DT_REPROCESSAR'")).toString(), hoje);
    desarruma();
    EXPECT_FALSE(ReprocessamentoDiario());   // already done today
    EXPECT_EQ(saldo(), 7);

    // A run stopped half-way does not count as the day's.
    amb.parametro(QStringLiteral("UT_DT_REPROCESSAR"), DataServidor().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(ReprocessamentoDiario([](int, int) { return false; }));
    EXPECT_NE(amb.valor(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = 'UT_DT_REPROCESSAR'")).toString(), hoje);

    // The program left open since yesterday: the main window's timer does the new day's run.
    PrincipalTeste principal(amb);
    principal.janela().timerPrincipalTimer();
    auto* timer = principal.janela().findChild<QTimer*>(QStringLiteral("tmrReprocessaEstoque"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), IntervaloReprocessamentoDiarioMs);
    timer->setInterval(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saldo() == 0; }, 5000));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = 'UT_DT_REPROCESSAR'")).toString(), hoje);
}
