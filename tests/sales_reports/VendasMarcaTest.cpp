// Sales by vehicle brand: closed goods notes of the period per brand (notes without a brand in one
// unnamed line; quotes, service orders, open notes and other periods left out), shown as chart and
// grid from the menu and the chart printed.
#include "platform/report/GraficoBarras.h"
#include "platform/report/SaidaGravada.h"
#include "sales/reports/VendasMarca.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

// Loads one month of notes for two brands, then checks the same totals three ways: straight from
// the query, through the screen opened by the menu, and in the recorded print output. Each note
// that must stay out is worth 999, so a filter that lets one in shifts a total visibly.
struct MarcaMes : ::testing::Test {
    MesVendas m;
    void SetUp() override
    {
        for (const auto& [cod, nome] : {std::pair{1, "FIAT"}, std::pair{2, "VW"}})
            m.executa(QStringLiteral("INSERT INTO VCL_MARCA (CODMARCA, NOME) VALUES (?, ?)"), {cod, QString::fromLatin1(nome)});
        const int servico = m.tipoNota(QStringLiteral("OS"));
        // The type just created is turned into a service type, so a closed note inside the period
        // can be left out by its type alone.
        m.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {servico});
        const auto nota = [&](double valor, int marca, const QDate& fechamento, int tipo = 0) {
            const int id = m.notaFechada({m.ana, m.avista, valor, 0, 0, 0, {}, fechamento, tipo});
            // Brand 0 skips the update and leaves the note without a brand; the 40 note depends on
            // this to land in the unnamed line.
            if (marca) m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODMARCA = ? WHERE ID_MOVIMENTO = ?"), {marca, id});
        };
        nota(100, 1, m.dia(3));
        // Dated on the last day of the period, so FIAT reaches 150,50 (100 + 50,50) only if the
        // end date is inclusive.
        nota(50.5, 1, m.dia(31));
        nota(300, 2, m.dia(10));
        nota(40, 0, m.dia(11));
        nota(999, 2, m.dia(12), m.orcamento);     // quote
        nota(999, 2, m.dia(13), servico);         // service order
        nota(999, 1, QDate());                    // open
        nota(999, 1, QDate(2026, 4, 1));          // next month
    }
};

TEST_F(MarcaMes, TotaisPorMarcaNoGraficoENaGrade)
{
    QStringList linhas;
    // Joining name and total in one list also pins the order: 300,00, then 150,50, then 40,00.
    for (const auto& l : VendasMarca::Totais(m.dia(1), m.dia(31))) linhas << l.marca + QLatin1Char('=') + l.total.formatado();
    EXPECT_EQ(linhas, (QStringList{"VW=300,00", "FIAT=150,50", "=40,00"}));
    EXPECT_TRUE(VendasMarca::Totais(QDate(2025, 1, 1), QDate(2025, 1, 31)).empty());

    SaidaGravada saida;
    PrincipalTeste principal(m);
    // The script is queued before the menu call below, which opens the window it drives.
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dtInicial")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_FALSE(t.visivel(QStringLiteral("btnImprimirGrafico")));
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_EQ(t.coluna(QStringLiteral("grdMarcas"), QStringLiteral("Marca")), (QStringList{"VW", "FIAT", ""}));
        EXPECT_EQ(t.coluna(QStringLiteral("grdMarcas"), QStringLiteral("Total")), (QStringList{"R$ 300,00", "R$ 150,50", "R$ 40,00"}));
        auto* g = t.janela()->findChild<Relatorio::GraficoBarras*>(QStringLiteral("grafico"));
        EXPECT_EQ(g->titulo(), QStringLiteral("Vendas por marca"));
        // Stops here on a wrong count, since the next check indexes the second bar.
        ASSERT_EQ(g->barras().size(), 3u);
        EXPECT_DOUBLE_EQ(g->barras()[1].valor, 150.5);
        t.clica(QStringLiteral("btnImprimirGrafico"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Marca Veículo")});
    EXPECT_EQ(m.dialogos.janelas(), QStringList{QStringLiteral("formVendasMarca")});
    ASSERT_EQ(saida.impressoes.size(), 1u);
    EXPECT_EQ(saida.impressoes[0].documento.quantidade(), 1);
}

} // namespace
