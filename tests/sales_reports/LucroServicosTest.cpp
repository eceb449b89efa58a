// The service-order profit statement over a seeded month: parts cost and profit, markup (empty
// without parts), outside services counted once, consumables, the service cost, the commission the
// order pays and the taxes; the order kinds, the services-only layout; and the window from its menu.
#include "platform/report/Exportacao.h"
#include "platform/report/SaidaGravada.h"
#include "sales/reports/LucroServicos.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

using FiltroLucroOS = LucroServicos::Filtro;

// Seeds two service orders and one goods note in March. Google Test builds a new fixture and runs
// SetUp before each test, so the ids below are filled anew every time. The tests then read the
// same month twice: straight from LucroServicos::Linhas, and through the window and its previews.
struct LucroOSMes : ::testing::Test {
    MesVendas m;
    int os = 0, os1 = 0, os2 = 0, pecas = 0, mecanico = 0;

    void SetUp() override
    {
        os = m.tipoNota(QStringLiteral("ORDEM DE SERVICO"));
        // The kind gets its TIPOPS 'S' before any note is created with it. The two notes of this
        // kind are the ones the default filter returns; the goods note, created without a kind,
        // has to stay out.
        m.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
        mecanico = m.funcionario(QStringLiteral("CARLOS"), 0);
        // Carlos earns 10 % on services, so his 200.00 on order 1 give the 20.00 that the
        // commission check counts on.
        m.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET COMISSAOSERVICO = 10 WHERE ID_FUNCIONARIO = ?"), {mecanico});
        // Order 1 (Ana), day 10: parts 4 × 25.00 at cost 15.00, services 200.00 by Carlos at cost 30.00,
        // outside services 50.00, consumables 10.00.
        os1 = m.notaFechada({m.ana, m.avista, 100, 0, 0, 200, {}, m.dia(10), os});
        m.itemCusto(os1, m.produto(QStringLiteral("FILTRO"), m.grupo(QStringLiteral("PECAS"))), 4, 25, 15);
        // An UPDATE changes nothing if the order has no row yet, so it must follow notaFechada.
        // The outside 50.00 is not part of the note's value, which stays 100.00 + 200.00 = 300.00.
        m.executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET VALOREXTERNO = 50, VALORCONSUMO = 10 WHERE ID_MOVIMENTO = ?"), {os1});
        m.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, ID_FUNCIONARIO, TIPO, VALOR, QUANTIDADE, PRECOCUSTO) "
                                 "VALUES (?, ?, ?, 'I', 200, 1, 30)"),
                  {m.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS")), os1, mecanico});
        // Order 2, day 12: services only.
        os2 = m.notaFechada({m.bruno, m.avista, 0, 0, 0, 80, {}, m.dia(12), os});
        // A goods note, day 11.
        pecas = m.notaFechada({m.ana, m.avista, 50, 0, 0, 0, {}, m.dia(11)});
        // These rates have no effect until a filter sets impostos; the first expectations still
        // show a tax of 0,00.
        m.parametro(QStringLiteral("ES_IMPOSTO_MERC"), QStringLiteral("5"));
        m.parametro(QStringLiteral("ES_ISS_PADRAO"), QStringLiteral("2"));
    }
    FiltroLucroOS marco() const
    {
        FiltroLucroOS f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        return f;
    }
    // Flattens a line into one text so that a single comparison covers every figure. The first arg
    // call fills the nine lowest placeholders and the second the remaining four. An empty markup
    // prints as a dash; amounts have a decimal comma, while QString::number writes a point.
    static QString linha(const LucroServicos::Linha& l)
    {
        return QStringLiteral("%1 serv %2 merc %3 ext %4 cpc %5 lpc %6 mk %7 csv %8 mc %9 com %10 imp %11 sobra %12 %13%")
            .arg(l.valorNota.formatado(), l.liqServico.formatado(), l.liqMercadorias.formatado(), l.externo.formatado(), l.custoPecas.formatado(),
                 l.lucroPecas.formatado(), l.markup ? QString::number(*l.markup, 'f', 2) : QStringLiteral("-"), l.custoServicos.formatado(),
                 l.consumo.formatado())
            .arg(l.comissao.formatado(), l.imposto.formatado(), l.sobra.formatado(), QString::number(l.sobraPercentual, 'f', 2));
    }
};

TEST_F(LucroOSMes, MargemDasOrdensComComissaoEImpostos)
{
    FiltroLucroOS f = marco();
    auto linhas = LucroServicos::Linhas(f);
    // Stops the test here if a row is missing, because both rows are indexed below. Order 1 has a
    // parts cost of 4 × 15.00 = 60.00, a profit of 40.00 and so a markup of 40 / 60 = 66.67.
    ASSERT_EQ(linhas.size(), 2u);
    // 200 + 40 + 50 − 30 − 10 = 250 of 300.
    EXPECT_EQ(linha(linhas[0]), QStringLiteral("300,00 serv 200,00 merc 100,00 ext 50,00 cpc 60,00 lpc 40,00 mk 66.67 csv 30,00 mc 10,00 "
                                                "com 0,00 imp 0,00 sobra 250,00 83.33%"));
    // Without parts there is no cost to divide by, so the markup stays empty instead of becoming
    // 0.
    EXPECT_EQ(linha(linhas[1]), QStringLiteral("80,00 serv 80,00 merc 0,00 ext 0,00 cpc 0,00 lpc 0,00 mk - csv 0,00 mc 0,00 "
                                                "com 0,00 imp 0,00 sobra 80,00 100.00%"));
    f.comissao = f.impostos = true;
    linhas = LucroServicos::Linhas(f);
    // Commission 2.50 on the parts (Ana 2.5 %) + 20.00 on the services (Carlos 10 %); taxes 5 % of
    // 100.00 + 2 % of 200.00.
    EXPECT_EQ(linhas[0].comissao.formatado(), QStringLiteral("22,50"));
    EXPECT_EQ(linhas[0].imposto.formatado(), QStringLiteral("9,00"));
    // 250.00 − 22.50 − 9.00 = 218.50.
    EXPECT_EQ(linhas[0].sobra.formatado(), QStringLiteral("218,50"));
    // Order 2 has no goods, so just the service rate applies: 2 % of 80.00.
    EXPECT_EQ(linhas[1].imposto.formatado(), QStringLiteral("1,60"));

    // Each case changes one copy of the March filter and lists the expected notes in their
    // expected order.
    struct Caso {
        const char* nome;
        std::function<void(FiltroLucroOS&)> muda;
        std::vector<int> notas;
    };
    const std::vector<Caso> casos{
        {"venda de peças", [](FiltroLucroOS& x) { x.tipo = LucroServicos::TipoNota::VendaPecas; }, {pecas}},
        {"todas por valor", [](FiltroLucroOS& x) { x.tipo = LucroServicos::TipoNota::Todas; x.ordem = LucroServicos::Ordem::Valor; }, {pecas, os2, os1}},
        {"somente serviços", [](FiltroLucroOS& x) { x.tipo = LucroServicos::TipoNota::Todas; x.somenteServicos = true; }, {os1, os2}},
        {"até o dia 11", [&](FiltroLucroOS& x) { x.inicio = QDate(); x.fim = m.dia(11); }, {os1}},
        {"a partir do dia 11", [&](FiltroLucroOS& x) { x.inicio = m.dia(11); x.fim = QDate(); }, {os2}},
        {"cliente", [&](FiltroLucroOS& x) { x.cliente = m.cliente(QStringLiteral("OUTRO")); }, {}},
    };
    // A new marco() per case keeps one case's changes from leaking into the next. By value the
    // order is ascending: 50.00, 80.00, 300.00. A null date leaves that side of the period open.
    for (const Caso& c : casos) {
        FiltroLucroOS x = marco();
        c.muda(x);
        std::vector<int> ids;
        for (const auto& l : LucroServicos::Linhas(x)) ids.push_back(l.idMovimento);
        EXPECT_EQ(ids, c.notas) << c.nome;
    }
    // Services only: the parts profit is left out of the margin.
    FiltroLucroOS s = marco();
    s.somenteServicos = true;
    // 200 + 50 − 30 − 10 = 210, which is the earlier 250 without the 40 of parts profit.
    EXPECT_EQ(LucroServicos::Linhas(s)[0].sobra.formatado(), QStringLiteral("210,00"));
    EXPECT_EQ(LucroServicos::Titulo(s), QStringLiteral("Demonstrativo de Lucro em Serviços - de 01/03/2026 à 31/03/2026"));
}

TEST_F(LucroOSMes, JanelaDoMenuLayoutsLargoEDeServicos)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    // The script is handed over before the menu call, since choosing the menu entry is what opens
    // the window it drives.
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("cbTipoNota")), QStringLiteral("Ordem de Serviço"));
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        // Commission is ticked but taxes are not, so order 1 prints 250.00 − 22.50 = 227.50.
        t.marca(QStringLiteral("cbComissao"), true);
        t.clica(QStringLiteral("btnImprimir"));
        t.marca(QStringLiteral("cbComissao"), false);
        t.marca(QStringLiteral("cbSomenteServicos"), true);
        t.clica(QStringLiteral("btnImprimir"));
        // A period without orders: the services layout still previews, the others say so.
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01012026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31012026"));
        t.clica(QStringLiteral("btnImprimir"));
        t.marca(QStringLiteral("cbSomenteServicos"), false);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Serviços"), QStringLiteral("Demonstrativo de Lucro")});
    // Four prints give three previews: the wide one, the services one and the empty services one.
    // The fourth ends in the message counted at the end of the test.
    ASSERT_EQ(saida.previas.size(), 3u);
    // The CSV bytes are Latin-1 while the literals here are UTF-8, so each side needs its own
    // conversion before accented titles can match.
    const QString largo = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    for (const char* e : {"Comissão", "Vl.Sobra%", "227,50", "Qte:,2"}) EXPECT_TRUE(largo.contains(QString::fromUtf8(e))) << e << largo.toStdString();
    const QString servicos = QString::fromLatin1(Relatorio::textoCsv(saida.previas[1]));
    // 290,00 is the total of both orders: 210.00 + 80.00.
    for (const char* e : {"Vl.Liq.Serviço", "210,00", "290,00"}) EXPECT_TRUE(servicos.contains(QString::fromUtf8(e))) << e << servicos.toStdString();
    EXPECT_FALSE(servicos.contains(QStringLiteral("Custo Pçs")));
    EXPECT_EQ(m.dialogos.textos().count(QStringLiteral("Não existem dados para as opções!")), 1);
}

} // namespace
