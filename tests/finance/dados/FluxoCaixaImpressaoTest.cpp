// The cash-flow layout of the generic text report: the running balance starts from the overdue
// amounts of the accounts module's balance row, follows each day, and the band lines move it after
// the totals; "only the period" leaves the band lines out.
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Band lines use wider columns than day lines, 23 + 3 x 17, so they need a builder of their own.
QString faixa(const char* rotulo, const char* pagar, const char* receber, const char* saldo)
{
    return QString::fromUtf8(rotulo).leftJustified(23) + QString::fromUtf8(pagar).rightJustified(17) +
           QString::fromUtf8(receber).rightJustified(17) + QString::fromUtf8(saldo).rightJustified(17);
}

// Builds a day line with the widths given to the columns in the test below: 10 for the date, 16
// for each of the two amounts and 10 for the balance, separated by one space.
QString dia(const char* data, const char* pagar, const char* receber, const char* saldo)
{
    return QString::fromUtf8(data) + QLatin1Char(' ') + QString::fromUtf8(pagar).rightJustified(16) + QLatin1Char(' ') +
           QString::fromUtf8(receber).rightJustified(16) + QLatin1Char(' ') + QString::fromUtf8(saldo).rightJustified(10);
}

} // namespace

TEST(FluxoCaixaImpressao, SaldoCorrenteDoAtrasoPelosDiasEFaixasDepoisDoTotal)
{
    AmbienteFinanceiro amb;
    // The report takes the bands from this dataset and not from a parameter, so the row must be
    // posted before AbreImpressao is called.
    DataSet* saldos = amb.cnt->cdsSaldo;
    saldos->Append();
    // RC adds to the balance and PG takes from it. The overdue pair up to 10 days opens the report
    // with 100 - 40 = 60.
    for (const auto& [nome, valor] : {std::pair{"RC_10", 100.0}, std::pair{"PG_10", 40.0}, std::pair{"RC10", 200.0},
                                      std::pair{"PG10", 50.0}, std::pair{"PG_30", 10.0}, std::pair{"RC180MAIS", 5.5}})
        saldos->FieldByName(QLatin1String(nome)).SetValue(valor);
    saldos->Post();

    DataSet dias;
    struct Coluna {
        const char* nome;
        const char* titulo;
        TipoCampo tipo;
        int largura;
        const char* mascara;
        bool soma;
    };
    const Coluna colunas[] = {{"DATA", "DATA", TipoCampo::Data, 10, "DD/MM/YYYY", false},
                              {"VALORPAGAR", "A PAGAR", TipoCampo::Moeda, 16, "#,##0.00", true},
                              {"VALORRECEBER", "A RECEBER", TipoCampo::Moeda, 16, "#,##0.00", true},
                              {"SALDO", "SALDO", TipoCampo::Moeda, 10, "#,##0.00", false}};
    // The fields have to be defined before CreateDataSet, which builds the dataset from them.
    for (const Coluna& c : colunas) dias.adicionaCampo(QLatin1String(c.nome), c.tipo, 0, c.tipo == TipoCampo::Moeda ? 2 : 0);
    dias.CreateDataSet();
    // SALDO is left unset in both rows, so the balances in the printed lines come from the report:
    // 60 - 30 + 50 = 80, then 80 - 100 + 0 = -20.
    for (const auto& [data, pagar, receber] : {std::tuple{QDate(2026, 12, 14), "30", "50"}, std::tuple{QDate(2026, 12, 15), "100", "0"}}) {
        dias.Append();
        dias.FieldByName(QStringLiteral("DATA")).SetValue(data);
        dias.FieldByName(QStringLiteral("VALORPAGAR")).SetValue(QLatin1String(pagar));
        dias.FieldByName(QStringLiteral("VALORRECEBER")).SetValue(QLatin1String(receber));
        dias.Post();
    }
    // The fields are numbered from 1 in print order and the dataset's own Tag receives the last
    // number, 4.
    int tag = 0;
    for (const Coluna& c : colunas) {
        Campo& f = dias.FieldByName(QLatin1String(c.nome));
        f.Tag = ++tag;
        f.setDisplayLabel(QLatin1String(c.titulo));
        f.setDisplayWidth(c.largura);
        f.setOrigin(QLatin1String(c.mascara));
        // ReadOnly is set for the two columns that the general total adds up, and not for SALDO,
        // which has no total. It is set after the rows have been filled in.
        f.setReadOnly(c.soma);
    }
    dias.Tag = tag;

    // Prints the same dataset on each call and returns its lines. Both replies are queued before
    // AbreImpressao opens the windows.
    auto imprime = [&](bool somentePeriodo) {
        QStringList linhas;
        amb.dialogos.naJanela([](QDialog& janela) {
            auto& f = dynamic_cast<TformgeImpressao&>(janela);
            f.rbVideo->setChecked(true);
            f.btnImprimirClick();
            return f.result();
        });
        amb.dialogos.naJanela([&](QDialog&) {
            linhas = TformRelVideo::lerArquivoRelatorio();
            return 1;
        });
        AbreImpressao(QStringLiteral("FLUXO DE CAIXA - 14/12/2026 a 15/12/2026"), QString(), dias, 0, somentePeriodo);
        return linhas;
    };

    const QStringList tudo = imprime(false);
    // The overdue band comes before the days, as the opening balance of 60,00.
    const int inicio = int(tudo.indexOf(faixa("ATRASO ATE 10 DIAS", "40,00", "100,00", "60,00")));
    ASSERT_GE(inicio, 0) << tudo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tudo.mid(inicio + 1, 2), (QStringList{dia("14/12/2026", "30,00", "50,00", "80,00"), dia("15/12/2026", "100,00", "0,00", "-20,00")}));
    // The totals cover the days alone, 30 + 100 = 130 and 50 + 0 = 50; the overdue 40 and 100 are
    // not in them.
    EXPECT_TRUE(tudo.value(inicio + 4).startsWith(QStringLiteral("GERAL    -> A PAGAR: 130,00   A RECEBER: 50,00")));
    // The balance goes on from the last day: -20 - 50 + 200 = 130, then 130 + 5.50 = 135.50, then
    // 135.50 - 10 = 125.50. Empty bands print and repeat the balance. As mid runs to the end of
    // the text, no line may follow the last band.
    EXPECT_EQ(tudo.mid(inicio + 5), (QStringList{faixa("A VENCER ATE 10 DIAS", "50,00", "200,00", "130,00"),
                                                  faixa("A VENCER 11 A 30 DIAS", "0,00", "0,00", "130,00"),
                                                  faixa("A VENCER 31 A 180 DIAS", "0,00", "0,00", "130,00"),
                                                  faixa("A VENCER ACIMA 180 DIAS", "0,00", "5,50", "135,50"),
                                                  faixa("ATRASO 11 A 30 DIAS", "10,00", "0,00", "125,50"),
                                                  faixa("ATRASO 31 A 180 DIAS", "0,00", "0,00", "125,50"),
                                                  faixa("ATRASO ACIMA 180 DIAS", "0,00", "0,00", "125,50")}));

    // Only the period: the same days from the same opening balance, no band lines.
    const QStringList periodo = imprime(true);
    EXPECT_FALSE(periodo.join(QLatin1Char('\n')).contains(QStringLiteral("ATRASO"))) << periodo.join(QLatin1Char('\n')).toStdString();
    // The balance of 80,00 still contains the opening 60, although the overdue line itself is not
    // printed.
    EXPECT_TRUE(periodo.contains(dia("14/12/2026", "30,00", "50,00", "80,00")));
    EXPECT_TRUE(periodo.last().startsWith(QStringLiteral("GERAL    ->")));
}
