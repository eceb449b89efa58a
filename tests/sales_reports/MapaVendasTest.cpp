// The sales map over a seeded month: the closed goods notes (quotes, open notes, the consignment
// kind and other months left out), the filters, the seller's commission, the totals of the chart,
// the cancelled notes, a leap February; and the window from its two menus with its chart, month
// buttons, three printouts and both exports (the workbook read back).
#include "platform/core/Arredondamento.h"
#include "platform/report/GraficoBarras.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "sales/reports/MapaVendas.h"
#include "stock/relatorios/LeitorPlanilha.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using FiltroMapa = MapaVendas::Filtro;

// Seeds three notes that belong on the map and, around them, one note for each reason to be left
// out. The tests compare note ids in order, so both the selection and the sorting are checked. The
// issue and closing days differ on the first note, which lets the date type of the filter show.
struct MapaMes : ::testing::Test {
    MesVendas m;
    int n1 = 0, n2 = 0, n3 = 0, consignada = 0, cancelada = 0, outro = 0;

    void SetUp() override
    {
        const int kindConsignada = m.tipoNota(QStringLiteral("CONSIGNADA"));
        // The parameter holds the code of the consignment kind as text. With it set, notes of that
        // kind stay off the map until the filter asks for them.
        m.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(kindConsignada));
        outro = m.cliente(QStringLiteral("PEDRO"));
        // Ana, cash, day 5: 300.00 (goods 300.00) for Joana, bought by "MARIA".
        n1 = m.notaFechada({m.ana, m.avista, 300, 0, 0, 0, m.dia(4), m.dia(5)});
        // The buyer is written afterwards by an UPDATE; his name is later looked for in the rows,
        // the main printout and the CSV copy.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET COMPRADOR = 'MARIA' WHERE ID_MOVIMENTO = ?"), {n1});
        // Bruno, term, day 6: goods 200.00 less 30.00 (15 %) plus 5.00 = 175.00, for Pedro; its lines
        // had 50.00 of their own discounts, which the map's discount percentage does not count.
        n2 = m.notaFechada({m.bruno, m.aprazo, 200, 30, 5, 0, m.dia(6), m.dia(6)});
        // The 15 % matches 30.00 of 200.00. The 50.00 of item discounts is there as a trap: were
        // it counted, the percentage would no longer be 15.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = ?, DESCONTOPERCENTUAL = 15, VALORDESCONTOITEM = 50 "
                                 "WHERE ID_MOVIMENTO = ?"), {outro, n2});
        // Ana, term, day 20: goods 100.00 less 5.00 (5 %) = 95.00.
        n3 = m.notaFechada({m.ana, m.aprazo, 100, 5, 0, 0, m.dia(20), m.dia(20)});
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DESCONTOPERCENTUAL = 5 WHERE ID_MOVIMENTO = ?"), {n3});
        // Never on the map: a quote, an open note, another month, a consignment note.
        m.notaFechada({m.ana, m.avista, 999, 0, 0, 0, {}, m.dia(7), m.orcamento});
        // Issued inside the month but with an empty closing date, so the note is still open.
        m.notaFechada({m.ana, m.avista, 999, 0, 0, 0, m.dia(7), {}});
        m.notaFechada({m.ana, m.avista, 999, 0, 0, 0, {}, QDate(2026, 4, 1)});
        // The id is kept because one filter case brings this note back, placed between those of
        // day 6 and day 20.
        consignada = m.notaFechada({m.bruno, m.avista, 50, 0, 0, 0, {}, m.dia(8), kindConsignada});
        // Cancelled on the 25th: only in the cancelled map.
        cancelada = m.notaFechada({m.bruno, m.avista, 70, 0, 0, 0, m.dia(9), m.dia(9)});
        // Cancelling sets a status and a date of its own. Issue and closing stay on day 9, so a
        // period can hold the one date and not the other.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E', DTEXCLUSAO = ? WHERE ID_MOVIMENTO = ?"), {m.dia(25), cancelada});
    }

    FiltroMapa marco() const
    {
        FiltroMapa f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        return f;
    }
    // Finds a column by its field name, so the tests do not depend on column positions. An unknown
    // name gives −1, which is no valid index into a row; the name must match Campos() exactly.
    static int campo(const char* nome) { return int(MapaVendas::Campos().indexOf(QLatin1String(nome))); }
    // Reduces the rows to their note ids in the order returned, ready to compare with ids().
    static QStringList notas(const std::vector<QVariantList>& linhas)
    {
        QStringList r;
        for (const QVariantList& l : linhas) r << QString::number(l[campo("ID_MOVIMENTO")].toInt());
        return r;
    }
    QStringList ids(std::initializer_list<int> l) const
    {
        QStringList r;
        for (int i : l) r << QString::number(i);
        return r;
    }
    // Writes each total as label=amount, which checks grouping, sums and order in one comparison.
    static QStringList totais(const std::vector<MapaVendas::Total>& t)
    {
        QStringList r;
        for (const auto& x : t) r << x.rotulo + QLatin1Char('=') + x.total.formatado();
        return r;
    }
};

TEST_F(MapaMes, NotasFiltrosEComissao)
{
    FiltroMapa f = marco();
    const auto linhas = MapaVendas::Linhas(f);
    // With the default filter the rows come in the order of issue: days 4, 6 and 20.
    EXPECT_EQ(notas(linhas), ids({n1, n2, n3}));
    const QVariantList& l1 = linhas[0];
    EXPECT_EQ(l1[campo("VENDEDOR")].toString(), QStringLiteral("ANA"));
    EXPECT_EQ(l1[campo("CONDPAGTO")].toString(), QStringLiteral("A VISTA"));
    EXPECT_EQ(l1[campo("COMPRADOR")].toString(), QStringLiteral("MARIA"));
    EXPECT_EQ(l1[campo("NOME")].toString(), QStringLiteral("JOANA D'ARC"));
    EXPECT_EQ(MoedaDe(l1[campo("VALORCOMISSAO")]).formatado(), QStringLiteral("7,50"));   // 2.5 % of 300.00
    // Bruno's row shows 0,00, an amount and not an empty cell, for a seller without commission.
    EXPECT_EQ(MoedaDe(linhas[1][campo("VALORCOMISSAO")]).formatado(), QStringLiteral("0,00"));
    EXPECT_NEAR(linhas[1][campo("PERC_DESC_MERC")].toDouble(), 15.0, 1e-6);

    // The city filter reads the customer's city: Pedro lives in another city; the walk-in vehicle
    // of Joana's note was registered there, which does not move her note out of town.
    m.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME) VALUES (9801, 'BAURU')"));
    m.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME) VALUES (9802, 'MARILIA')"));
    // Makes 9801 the home city against which the local and out-of-town cases are measured.
    m.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("9801"));
    m.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, CODCIDADE, PRINCIPAL) "
                             "VALUES (901, ?, 'RUA B', 9801, 0)"), {outro});
    // Pedro now has two addresses. The first one entered is in the home city but is not the main
    // one; the main one is in 9802. Taking any address but the main one would count him as local.
    m.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, CODCIDADE, PRINCIPAL) "
                             "VALUES (902, ?, 'RUA A', 9802, 1)"), {outro});
    // The vehicle sits in 9802 although its note counts as local. A query that took the city from
    // the vehicle would move n1 to the wrong case.
    m.executa(QStringLiteral("INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, PLACA, CODCIDADE) VALUES (?, 'ABC1234', 9802)"), {n1});

    // Each case names one change to the March filter and the note ids expected from it, in order.
    struct Caso {
        const char* nome;
        std::function<void(FiltroMapa&)> muda;
        QStringList esperadas;
    };
    const std::vector<Caso> casos{
        {"vendedor", [&](FiltroMapa& x) { x.vendedor = m.ana; }, ids({n1, n3})},
        {"cliente", [&](FiltroMapa& x) { x.cliente = outro; }, ids({n2})},
        {"vendas locais", [](FiltroMapa& x) { x.cidade = MapaVendas::Cidade::Local; }, ids({n1, n3})},
        {"vendas fora da cidade", [](FiltroMapa& x) { x.cidade = MapaVendas::Cidade::Fora; }, ids({n2})},
        {"desconto acima de 10", [](FiltroMapa& x) { x.descontoMinimo = 10; }, ids({n2})},
        {"desconto acima de 15", [](FiltroMapa& x) { x.descontoMinimo = 15; }, {}},
        {"tipo de nota", [&](FiltroMapa& x) { x.tipoNota = m.venda; }, ids({n1, n2, n3})},
        {"ordem de valor", [](FiltroMapa& x) { x.ordem = MapaVendas::Ordem::Valor; }, ids({n3, n2, n1})},
        {"ordem de cliente", [](FiltroMapa& x) { x.ordem = MapaVendas::Ordem::NomeCliente; }, ids({n1, n3, n2})},
        {"fechamento do dia 6", [&](FiltroMapa& x) { x.data = MapaVendas::TipoData::Fechamento; x.inicio = x.fim = m.dia(6); }, ids({n2})},
        {"loja consignada", [](FiltroMapa& x) { x.consignada = true; }, ids({n1, n2, consignada, n3})},
        {"canceladas pela data do cancelamento",
         [](FiltroMapa& x) { x.canceladas = true; x.data = MapaVendas::TipoData::Cancelamento; x.ordem = MapaVendas::Ordem::Cancelamento; },
         ids({cancelada})},
        {"canceladas fora do período", [&](FiltroMapa& x) { x.canceladas = true; x.data = MapaVendas::TipoData::Cancelamento; x.fim = m.dia(24); }, {}},
    };
    // Every case starts from a new March filter. The minimum discount is exclusive: 10 keeps the
    // 15 % note, while 15 itself finds nothing. Value sorts upwards, 95, 175, 300. The last case
    // ends on day 24, one day before the cancellation, and so comes back empty.
    for (const Caso& c : casos) {
        FiltroMapa x = marco();
        c.muda(x);
        EXPECT_EQ(notas(MapaVendas::Linhas(x)), c.esperadas) << c.nome;
    }

    // False groups by seller: Ana has 300.00 + 95.00 = 395.00.
    EXPECT_EQ(totais(MapaVendas::Totais(f, false)), (QStringList{"ANA=395,00", "BRUNO=175,00"}));
    // True groups by payment condition: the term notes add up to 175.00 + 95.00 = 270.00.
    EXPECT_EQ(totais(MapaVendas::Totais(f, true)), (QStringList{"30/60/90=270,00", "A VISTA=300,00"}));
    f.vendedor = m.bruno;
    // The totals obey the same filter as the rows, so one bar is left.
    EXPECT_EQ(totais(MapaVendas::Totais(f, false)), (QStringList{"BRUNO=175,00"}));

    // February 2024 has 29 days; a fixed length of 28 would lose the last day's sales.
    const auto [de, ate] = MapaVendas::Mes(2024, 2);
    EXPECT_EQ(de, QDate(2024, 2, 1));
    EXPECT_EQ(ate, QDate(2024, 2, 29));
    EXPECT_EQ(MapaVendas::Titulo(marco(), QStringLiteral("Mapa de Vendas")),
              QStringLiteral("Mapa de Vendas - Dt.Emissão:01/03/2026 à 31/03/2026 - Ordem de Emissão"));
}

TEST_F(MapaMes, PercentualDaLojaConsignada)
{
    // Sent out: 4 × 50.00 (the returned line of −1 does not count); accessories 30.00 − 5.00.
    const int p = m.produto(QStringLiteral("BLUSA"), m.grupo(QStringLiteral("ROUPA")));
    m.item(n1, p, 4, 50);
    // The negative quantity stands for a piece that came back. If it reduced the base to 150.00,
    // the percentage would be 200 instead of 150.
    m.item(n1, p, -1, 50);
    m.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CONSIGNACAO (ID_MOVIMENTO, VALORACESSORIO, DESCONTOACESSORIO) VALUES (?, 30, 5)"), {n1});
    FiltroMapa f = marco();
    f.consignada = true;
    // Copies the row, because the vector returned by Linhas is gone after this statement. Being
    // the earliest issued, n1 is at the front.
    const QVariantList l = MapaVendas::Linhas(f).front();
    EXPECT_EQ(MoedaDe(l[campo("ACESSORIO")]).formatado(), QStringLiteral("25,00"));
    // The note's value without the accessories: 300.00 − 25.00 = 275.00.
    EXPECT_EQ(MoedaDe(l[campo("PRODUTOS")]).formatado(), QStringLiteral("275,00"));
    EXPECT_DOUBLE_EQ(l[campo("PERCENTUAL")].toDouble(), 150.0);   // (300.00 + 0) / 200.00
}

TEST_F(MapaMes, JanelaDoMenuGraficoMesesImpressosEPlanilha)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    // The program writes to fixed Windows paths; mapeia gives the place where they land on the
    // machine running the test. The .xlsx is the workbook, while the .xls holds CSV text.
    const QString planilha = Caminhos::mapeia(QStringLiteral("C:\\MapaVenda.xlsx"));
    const QString csv = Caminhos::mapeia(QStringLiteral("C:\\MapaVenda.xls"));
    // Files left by an earlier run would let the checks below pass without anything having been
    // written.
    QFile::remove(planilha);
    QFile::remove(csv);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The chart belongs to the window, so this pointer is used inside the script alone, while
        // the window is open.
        auto* g = t.janela()->findChild<Relatorio::GraficoBarras*>(QStringLiteral("grafico"));
        // Opened on the server's month, which has no sale: the chart is empty.
        EXPECT_TRUE(g->barras().empty());
        // The minimum discount can be typed only after the discount layout is chosen further down.
        EXPECT_FALSE(t.habilitado(QStringLiteral("edDesconto")));
        // The year has to be typed before the month button is clicked, because the button takes
        // the year from this field when it sets both dates.
        t.digita(QStringLiteral("edAno"), QStringLiteral("2026"));
        t.clica(QStringLiteral("btnMes3"));
        EXPECT_EQ(t.texto(QStringLiteral("dtInicial")), QStringLiteral("01/03/2026"));
        EXPECT_EQ(t.texto(QStringLiteral("dtFinal")), QStringLiteral("31/03/2026"));
        EXPECT_EQ(g->titulo(), QStringLiteral("Mapa de Vendas - Agrupando por Vendedor"));
        // A failure here leaves the script and not the whole test; the bars are indexed right
        // after it.
        ASSERT_EQ(g->barras().size(), 2u);
        EXPECT_EQ(g->barras()[0].rotulo, QStringLiteral("ANA"));
        EXPECT_DOUBLE_EQ(g->barras()[0].valor, 395.0);
        t.clica(QStringLiteral("btnGraficoCondicao"));
        EXPECT_EQ(g->titulo(), QStringLiteral("Mapa de Vendas - Agrupando por Condicao PGTO"));
        // The bars follow the order of Totais, so cash with 300.00 comes second, after 30/60/90.
        EXPECT_DOUBLE_EQ(g->barras()[1].valor, 300.0);
        // The main layout, then its CSV copy.
        t.clica(QStringLiteral("btnImprimir"));
        // The discount layout with the minimum percentage.
        t.escolhe(QStringLiteral("cbTipoRelatorio"), QStringLiteral("Com Acréscimo/Desconto"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("edDesconto")));
        t.digita(QStringLiteral("edDesconto"), QStringLiteral("10"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnExcel"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    // One Yes is queued, for the question about the CSV copy after the main layout. The check for
    // pending answers after the menu call proves that it was asked.
    m.dialogos.responde(Dialogos::Resposta::Sim);
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Mapa")});
    EXPECT_EQ(m.dialogos.respostasPendentes(), 0);
    // From the choice of March on, each step finds rows, so this message stems from the empty
    // month the window opened on.
    EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Não existem dados para as opções!")));
    // Two prints, two previews: the export to the workbook adds none.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QStringList principalTextos = saida.previas[0][0].textos();
    EXPECT_TRUE(principalTextos.contains(QStringLiteral("Mapa de Vendas - Dt.Emissão:01/03/2026 à 31/03/2026 - Ordem de Emissão")));
    // 570,00 is the sum of the three notes: 300.00 + 175.00 + 95.00.
    for (const char* t : {"Comprador", "MARIA", "JOANA D'ARC", "Total das Vendas:", "570,00", "30/60/90"})
        EXPECT_TRUE(principalTextos.contains(QString::fromUtf8(t))) << t;
    QFile arquivoCsv(csv);
    ASSERT_TRUE(arquivoCsv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(arquivoCsv.readAll()).contains(QStringLiteral("MARIA")));
    // With a minimum of 10 just Pedro's note at 15 % is left; Ana's 5 % falls out as well.
    const QStringList desconto = saida.previas[1][0].textos();
    EXPECT_TRUE(desconto.contains(QStringLiteral("Perc.Desc.")));
    EXPECT_TRUE(desconto.contains(QStringLiteral("175,00")));
    EXPECT_FALSE(desconto.contains(QStringLiteral("JOANA D'ARC")));   // 0 % discount: left out
    // The workbook holds the rows of the last run: the field names, then the note of Pedro.
    const std::vector<QStringList> folha = LeitorPlanilha::PrimeiraPlanilha(planilha);
    // One heading row and one note, because the export was clicked while the 10 % minimum was
    // still set.
    ASSERT_EQ(folha.size(), 2u);
    EXPECT_EQ(folha[0], MapaVendas::Campos());
    EXPECT_EQ(folha[1][campo("NOME")], QStringLiteral("PEDRO"));
    EXPECT_EQ(folha[1][campo("VALORNOTA")].toDouble(), 175.0);
}

TEST_F(MapaMes, CanceladasDoMenu)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The same map opened from its second menu entry. The script first checks what this entry
        // presets: cancellation as the date type and the order, and a report type that cannot be
        // changed.
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Vendas Canceladas"));
        EXPECT_EQ(t.texto(QStringLiteral("cbTipoData")), QStringLiteral("Dt.Cancelamento"));
        EXPECT_EQ(t.texto(QStringLiteral("cbOrdem")), QStringLiteral("Dt.Cancelam."));
        EXPECT_FALSE(t.habilitado(QStringLiteral("cbTipoRelatorio")));
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    // Declines the CSV copy offered after the print, so this test writes no file.
    m.dialogos.responde(Dialogos::Resposta::Nao);
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Canceladas")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    // 25/03/2026 is the day of the cancellation, not day 9 on which the note was issued and
    // closed.
    for (const char* t : {"Dt.Cancel.", "25/03/2026", "70,00", "Total das Vendas Canceladas:"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(textos.contains(QStringLiteral("Comprador")));
}

// Needs neither the seeded month nor a database, hence a plain TEST. An empty list must still give
// a workbook with its heading row.
TEST(MapaVendasPlanilha, SemLinhasSoOCabecalho)
{
    // The process id in the name keeps test programs running side by side from overwriting each
    // other's file.
    const QString caminho = QDir::temp().filePath(QStringLiteral("mapa-vazio-%1.xlsx").arg(QCoreApplication::applicationPid()));
    MapaVendas::ExportaPlanilha(caminho, {});
    const std::vector<QStringList> folha = LeitorPlanilha::PrimeiraPlanilha(caminho);
    ASSERT_EQ(folha.size(), 1u);
    EXPECT_EQ(folha[0], MapaVendas::Campos());
    QFile::remove(caminho);
}

} // namespace
