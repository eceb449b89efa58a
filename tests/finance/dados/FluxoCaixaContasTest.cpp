/*
 * Checks the cash flow of the accounts at two levels. The first tests call Faixa, Dias and Faixas
 * directly: Faixa turns a due date into a band code, Dias sums receivable and payable per day, and
 * Faixas sums what falls outside the period under keys such as RC_10. The last test opens the
 * window from the menu and reads the printed text back. The database tests build an
 * AmbienteFinanceiro first, record instalments relative to DataServidor, and queue the replies to
 * modal windows before the action that opens them.
 */
#include "finance/formContaFluxoCaixa.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

// The synthetic cash flow from the open instalments: the bands of days outside the period, and
// the window printing the days with the running balance and the band lines.

using namespace FluxoCaixaContas;

// The cases sit on both sides of the band edges. An underscore marks days before the start, no
// underscore days after the end, and both end dates of the period belong to it and give an empty
// code.
TEST(FluxoCaixaContas, FaixasDeDias)
{
    // With this period 19/02/2026 is 10 days before the start and still "_10", while 18/02/2026 is
    // 11 days before and already "_30". After the end, 30/04/2026 is day 30 and 01/05/2026 is day
    // 31, which moves to "180".
    const QDate s(2026, 3, 1), e(2026, 3, 31);
    const std::pair<QDate, const char*> casos[] = {
        {s.addDays(-1), "_10"}, {s.addDays(-10), "_10"}, {s.addDays(-11), "_30"}, {s.addDays(-180), "_180"},
        {s.addDays(-181), "_180MAIS"}, {s, ""}, {e, ""}, {e.addDays(1), "10"}, {e.addDays(30), "30"}, {e.addDays(31), "180"},
        {e.addDays(181), "180MAIS"}};
    for (const auto& [venc, faixa] : casos) EXPECT_EQ(Faixa(venc, s, e), QLatin1String(faixa)) << venc.toString().toStdString();
}

TEST(FluxoCaixaContas, PagamentoSomaOQueFoiPago)
{
    // Paid instalments have no open value: by payment date the day carries what was paid.
    AmbienteFinanceiro a;
    const QDate hoje = DataServidor();
    const int cli = a.cliente(QStringLiteral("ANA")), forn = a.cliente(QStringLiteral("DISTRIBUIDORA"), QStringLiteral("F"));
    // The two paid instalments fall due three days after and three days before today, so they can
    // enter a one-day period only through their payment date.
    a.conta(cli, QStringLiteral("R"), QStringLiteral("70.00"), hoje.addDays(3), hoje);
    a.conta(forn, QStringLiteral("P"), QStringLiteral("25.00"), hoje.addDays(-3), hoje);
    a.conta(cli, QStringLiteral("R"), QStringLiteral("40.00"), hoje);   // open: not paid in the period
    const QList<Dia> dias = Dias(TipoData::Pagamento, hoje, hoje, 0);
    ASSERT_EQ(dias.size(), 1);
    EXPECT_EQ(dias[0].receber, Currency(70));
    EXPECT_EQ(dias[0].pagar, Currency(25));
    // By due date the same day holds just the open 40.00, because both paid instalments fall due
    // on other days.
    const QList<Dia> abertas = Dias(TipoData::Vencimento, hoje, hoje, 0);
    ASSERT_EQ(abertas.size(), 1);
    EXPECT_EQ(abertas[0].receber, Currency(40));
}

TEST(FluxoCaixaContas, SoContasEmVigorEDaClassificacao)
{
    // A deleted instalment and the instalments of a deleted sale count nowhere; a classification
    // keeps its customers' instalments only.
    AmbienteFinanceiro a;
    const QDate hoje = DataServidor();
    const int ana = a.cliente(QStringLiteral("ANA")), bia = a.cliente(QStringLiteral("BIA"));
    a.executa(QStringLiteral("INSERT INTO CLF_CLASSIFICACAO (CODCLASSIFICACAOCF, NOME) VALUES (7, 'ATACADO')"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCLASSIFICACAOCF = 7 WHERE ID_CLIFOR = ?"), {bia});
    // The valid amounts double from one to the next, so a sum tells which instalments entered it:
    // 10 + 40 = 50 today and 20 + 80 = 100 overdue without a classification, 40 and 80 for
    // classification 7.
    a.conta(ana, QStringLiteral("R"), QStringLiteral("10.00"), hoje);
    a.conta(ana, QStringLiteral("R"), QStringLiteral("20.00"), hoje.addDays(-5));
    a.conta(bia, QStringLiteral("R"), QStringLiteral("40.00"), hoje);
    a.conta(bia, QStringLiteral("R"), QStringLiteral("80.00"), hoje.addDays(-5));
    const int excluida = a.conta(ana, QStringLiteral("R"), QStringLiteral("999.00"), hoje);
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {excluida});
    // The inner a.conta runs first, as an argument, and its returned id is the one marked as
    // deleted.
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"),
              {a.conta(ana, QStringLiteral("R"), QStringLiteral("555.00"), hoje.addDays(-5))});
    // Here the instalments keep their own status and only the movement they point to is marked
    // 'E', so they must drop out through the link to movement 6.
    a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, STATUS) VALUES (6, '3', 'E')"));
    a.conta(ana, QStringLiteral("R"), QStringLiteral("333.00"), hoje, QDate(), 6);
    a.conta(ana, QStringLiteral("R"), QStringLiteral("777.00"), hoje.addDays(-5), QDate(), 6);

    for (const auto& [classificacao, dia, atraso] : {std::tuple{0, Currency(50), Currency(100)}, {7, Currency(40), Currency(80)}}) {
        const QList<Dia> dias = Dias(TipoData::Vencimento, hoje, hoje, classificacao);
        ASSERT_EQ(dias.size(), 1) << classificacao;
        EXPECT_EQ(dias[0].receber, dia) << classificacao;
        // The key is RC for receivable followed by the code from Faixa: five days before the
        // period gives "_10", hence "RC_10".
        const QHash<QString, Currency> faixas = Faixas(hoje, hoje, classificacao);
        EXPECT_EQ(faixas.value(QStringLiteral("RC_10")), atraso) << classificacao;
        // Adding up the other bands shows that nothing was counted a second time or under a wrong
        // key; the sum has to stay at zero.
        Currency outras;
        for (auto it = faixas.cbegin(); it != faixas.cend(); ++it)
            if (it.key() != QLatin1String("RC_10")) outras += it.value();
        EXPECT_EQ(outras, Currency()) << classificacao;
    }
}

TEST(JanelaFluxoCaixa, DiasSaldoEFaixasPeloMenu)
{
    AmbienteFinanceiro a;
    const QDate hoje = DataServidor();
    const int cli = a.cliente(QStringLiteral("ANA")), forn = a.cliente(QStringLiteral("DISTRIBUIDORA"), QStringLiteral("F"));
    a.conta(cli, QStringLiteral("R"), QStringLiteral("100.00"), hoje.addDays(-5));   // overdue up to 10 days
    a.conta(cli, QStringLiteral("R"), QStringLiteral("50.00"), hoje.addDays(1));
    a.conta(forn, QStringLiteral("P"), QStringLiteral("30.00"), hoje.addDays(1));
    a.conta(cli, QStringLiteral("R"), QStringLiteral("200.00"), hoje.addDays(22));   // 11 to 30 days after the end
    a.conta(cli, QStringLiteral("R"), QStringLiteral("70.00"), hoje.addDays(1), hoje);   // paid: not in the flow
    const QString d1 = hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    // Rebuilds a printed band line: a label padded to 23 columns and three amounts right-aligned
    // in 17 each, 74 columns in all. The comparisons are exact, so a change of widths in the
    // report must be repeated here.
    const auto faixa = [](const char* rotulo, const char* pagar, const char* receber, const char* saldo) {
        return QString::fromUtf8(rotulo).leftJustified(23) + QString::fromUtf8(pagar).rightJustified(17) +
               QString::fromUtf8(receber).rightJustified(17) + QString::fromUtf8(saldo).rightJustified(17);
    };
    QList<QStringList> impressos;
    // Queues the replies for one printing: first the print dialog, sent to the screen, then the
    // report window, where the text is read. It has to run before the click on Imprimir, since
    // that click opens both windows.
    const auto imprimeEmVideo = [&] {
        a.dialogos.naJanela([](QDialog& janela) {
            auto& f = dynamic_cast<TformgeImpressao&>(janela);
            EXPECT_TRUE(f.Titulo.startsWith(QStringLiteral("FLUXO DE CAIXA - ")));
            f.rbVideo->setChecked(true);
            f.btnImprimirClick();
            return 1;
        });
        a.dialogos.naJanela([&](QDialog&) {
            impressos << TformRelVideo::lerArquivoRelatorio();
            return 1;
        });
    };
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Moving the end to today + 10 puts the instalment of today + 22 twelve days after it, in
        // the band of 11 to 30 days.
        t.widget<QDateEdit>(QStringLiteral("dtpFinal"))->setDate(hoje.addDays(10));
        t.marca(QStringLiteral("chbPeriodo"), false);
        t.marca(QStringLiteral("chbSaldo"), true);
        imprimeEmVideo();
        t.clica(QStringLiteral("Imprimir"));
        imprimeEmVideo();
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    }));
    {
        // The inner block ends the life of the main window before the results are checked. The
        // queued script must already be in place, because the menu call opens the window.
        PrincipalTeste p(a);
        p.menu({QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Fluxo de Caixa Sintético")});
    }
    ASSERT_EQ(impressos.size(), 2);
    const QStringList& l = impressos[0];
    // indexOf gives -1 when the line is absent; the assertion below stops the test before that
    // value is used to move an iterator.
    const int atraso = int(l.indexOf(faixa("ATRASO ATE 10 DIAS", "0,00", "100,00", "100,00")));
    ASSERT_GE(atraso, 0) << l.join(QLatin1Char('\n')).toStdString();
    // The day after the overdue band: 100 + 50 − 30.
    const auto diaSeguinte = std::find_if(l.begin() + atraso, l.end(), [&](const QString& x) { return x.startsWith(d1); });
    ASSERT_NE(diaSeguinte, l.end()) << l.join(QLatin1Char('\n')).toStdString();
    // The paid 70.00 falls due on this same day; had it been counted, the balance would read
    // 190,00.
    EXPECT_TRUE(diaSeguinte->endsWith(QStringLiteral("120,00"))) << diaSeguinte->toStdString();
    // The band carries on from the last day's balance: 120 + 200 = 320.
    EXPECT_TRUE(l.contains(faixa("A VENCER 11 A 30 DIAS", "0,00", "200,00", "320,00"))) << l.join(QLatin1Char('\n')).toStdString();
    // Printing again starts the bands from zero.
    EXPECT_EQ(impressos[1], impressos[0]);
}
