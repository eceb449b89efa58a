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

TEST(FluxoCaixaContas, FaixasDeDias)
{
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
    a.conta(cli, QStringLiteral("R"), QStringLiteral("70.00"), hoje.addDays(3), hoje);
    a.conta(forn, QStringLiteral("P"), QStringLiteral("25.00"), hoje.addDays(-3), hoje);
    a.conta(cli, QStringLiteral("R"), QStringLiteral("40.00"), hoje);   // open: not paid in the period
    const QList<Dia> dias = Dias(TipoData::Pagamento, hoje, hoje, 0);
    ASSERT_EQ(dias.size(), 1);
    EXPECT_EQ(dias[0].receber, Currency(70));
    EXPECT_EQ(dias[0].pagar, Currency(25));
    const QList<Dia> abertas = Dias(TipoData::Vencimento, hoje, hoje, 0);
    ASSERT_EQ(abertas.size(), 1);
    EXPECT_EQ(abertas[0].receber, Currency(40));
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
    const auto faixa = [](const char* rotulo, const char* pagar, const char* receber, const char* saldo) {
        return QString::fromUtf8(rotulo).leftJustified(23) + QString::fromUtf8(pagar).rightJustified(17) +
               QString::fromUtf8(receber).rightJustified(17) + QString::fromUtf8(saldo).rightJustified(17);
    };
    QList<QStringList> impressos;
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
        PrincipalTeste p(a);
        p.menu({QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Fluxo de Caixa Sintético")});
    }
    ASSERT_EQ(impressos.size(), 2);
    const QStringList& l = impressos[0];
    const int atraso = int(l.indexOf(faixa("ATRASO ATE 10 DIAS", "0,00", "100,00", "100,00")));
    ASSERT_GE(atraso, 0) << l.join(QLatin1Char('\n')).toStdString();
    // The day after the overdue band: 100 + 50 − 30.
    const auto diaSeguinte = std::find_if(l.begin() + atraso, l.end(), [&](const QString& x) { return x.startsWith(d1); });
    ASSERT_NE(diaSeguinte, l.end()) << l.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(diaSeguinte->endsWith(QStringLiteral("120,00"))) << diaSeguinte->toStdString();
    EXPECT_TRUE(l.contains(faixa("A VENCER 11 A 30 DIAS", "0,00", "200,00", "320,00"))) << l.join(QLatin1Char('\n')).toStdString();
    // Printing again starts the bands from zero.
    EXPECT_EQ(impressos[1], impressos[0]);
}
