// The costs and profit of a note: the profit figures, the cost corrections, and the two windows.
#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/CustosVenda.h"
#include "sales/formVendaCustos.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Builds a service order with known prices and costs, then checks the profit arithmetic called
// directly and the cost and profit windows driven by script. SetUp fills the note before each
// test: one goods line that counts and two extra lines that must not. The tests add services
// through servico and read the result back from CalculaLucroNota, the windows or the tables. The
// environment is the first member because the initialisers of the others already create records
// through it. Windows that open from another window get their script queued beforehand.
struct CustosVenda : ::testing::Test {
    AmbienteVenda a;
    int tipoOs = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    int vendedor = a.criaUsuario(QStringLiteral("VENDEDORA"), QStringLiteral("v-1"), 1);
    int nota = 0;
    int filtro = a.mercadoria(QStringLiteral("FILTRO"), 50);

    void SetUp() override
    {
        a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {tipoOs});
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
        // A 5 % commission on goods: with 100,00 sold by this seller, CalculaLucroNota must deduct
        // 5,00.
        a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET COMISSAOPECA = 5 WHERE ID_FUNCIONARIO = ?"), {vendedor});
        // Goods 100,00 (2 × 50,00) at a cost of 30,00 each; a kit line and consumption material
        // with costs that do not count.
        nota = a.nota(tipoOs, 0, 100);
        a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_USRVENDEDOR = ? WHERE ID_MOVIMENTO = ?"), {vendedor, nota});
        a.item(nota, filtro, 2, 50);
        // This must run before the extra lines are inserted. The update covers the whole note, so
        // a later run would replace their cost of 99 with 30.
        a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = 30 WHERE ID_MOVIMENTO = ?"), {nota});
        // The 99 is a tracer: if either line were counted, the goods cost would be 159 or more
        // instead of 60.
        for (const char* extra : {"KIT = 'S', TIPO = 'M'", "TIPO = 'S'"}) {
            const int item = a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
            a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, VALORMERCADORIA, "
                                     "VALORTOTAL, VALORCUSTO) VALUES (?, ?, ?, 1, 0, 0, 99)"),
                      {item, nota, filtro});
            a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET %1 WHERE ID_ITENSMOVIMENTO = ?").arg(QLatin1String(extra)), {item});
        }
    }
    // Adds a service of quantity 1 to the fixture's note in two tables, the figures in one and the
    // name in the other. It returns the id so that a test can read or alter that service later.
    int servico(const QString& tipo, double valor, double custo)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, TIPO, VALOR, QUANTIDADE, PRECOCUSTO, CADASTRADO) "
                                 "VALUES (?, ?, ?, ?, 1, ?, 'N')"),
                  {id, nota, tipo, valor, custo});
        a.executa(QStringLiteral("INSERT INTO ENS_SERVICOAVULSO (ID_SERVICOSOS, ID_MOVIMENTO, NOME) VALUES (?, ?, ?)"),
                  {id, nota, tipo == QStringLiteral("X") ? QStringLiteral("RETIFICA") : QStringLiteral("MAO DE OBRA")});
        return id;
    }
};

} // namespace

// Goods 100,00, cost 60,00, commission 5,00 and 10 % of taxes: gross 35,00 (35 %), net 25,00
// (25 %); services 200,00 internal plus 50,00 outside (cost 40,00) and 4 % of ISS; a loss shows
// its value and 0 %.
TEST_F(CustosVenda, LucroDaNota)
{
    a.parametro(QStringLiteral("ES_IMPOSTO_MERC"), QStringLiteral("10"));
    a.parametro(QStringLiteral("ES_ISS_PADRAO"), QStringLiteral("4"));
    LucroNota l = CalculaLucroNota(nota);
    EXPECT_EQ(l.vendaMerc, Currency(100));
    EXPECT_EQ(l.custoMerc, Currency(60));
    EXPECT_EQ(l.comissaoMerc, Currency(5));
    EXPECT_EQ(l.lucroBMerc, Currency(35));
    EXPECT_DOUBLE_EQ(l.pLucroBMerc, 35);
    EXPECT_EQ(l.impostoMerc, Currency(10));
    EXPECT_EQ(l.lucroLMerc, Currency(25));
    EXPECT_DOUBLE_EQ(l.pLucroLMerc, 25);

    // The order's totals are written by hand below, since servico does not touch ENS_ORDEMSERVICO
    // or the note's value. They must agree with these lines: 200 + 50 of services and 100 of goods
    // make 350.
    servico(QStringLiteral("S"), 200, 0);
    servico(QStringLiteral("X"), 50, 40);
    a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, VALORDESCONTOSERVICO) VALUES (?, 200, 50, 0)"),
              {nota});
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORNOTA = 350 WHERE ID_MOVIMENTO = ?"), {nota});
    l = CalculaLucroNota(nota);
    EXPECT_EQ(l.vendaServ, Currency(200));
    EXPECT_EQ(l.servicoExterno, Currency(50));
    EXPECT_EQ(l.custoServ, Currency(40));
    // 200 - 40 + 50 - 0 - 0 over 250.
    EXPECT_EQ(l.lucroBServ, Currency(210));
    EXPECT_DOUBLE_EQ(l.pLucroBServ, 84);
    // The 4 % falls on the 200,00 of internal services; with the outside 50,00 included it would
    // be 10,00.
    EXPECT_EQ(l.impostoServ, Currency(8));
    // Goods and services together: 35 + 210 = 245 gross, less 10 and 8 of taxes = 227 net, and 245
    // over 350 is 70 %.
    EXPECT_EQ(l.lucro1, Currency(245));
    EXPECT_EQ(l.lucro2, Currency(227));
    EXPECT_DOUBLE_EQ(l.pLucro1, 70);

    // A goods cost above the price: a loss at 0 %.
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = 60 WHERE ID_MOVIMENTO = ? AND KIT IS NULL AND TIPO = 'M'"), {nota});
    // Two pieces at 60,00 cost 120,00, so 100 - 120 - 5 = -25.
    l = CalculaLucroNota(nota);
    EXPECT_EQ(l.lucroBMerc, Currency(-25));
    EXPECT_DOUBLE_EQ(l.pLucroBMerc, 0);
}

// "Custos por Mercadoria": a goods line's cost corrected on the stored note; an internal service's
// cost refused, an outside one's written; "&Lucro" shows the profit.
TEST_F(CustosVenda, JanelaDeCustosAlteraEMostraOLucro)
{
    servico(QStringLiteral("I"), 80, 0);
    const int externo = servico(QStringLiteral("X"), 50, 40);
    // Queued now but used when "&Lucro" is clicked at the end, after the cost went from 30,00 to
    // 37,50. That is why the expected profit counts 2 × 37,50 = 75,00.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& lucro) {
        EXPECT_EQ(lucro.texto(QStringLiteral("LUCROB_MERC")), QStringLiteral("20,00"));   // 100 - 75 - 5
        EXPECT_EQ(lucro.texto(QStringLiteral("PLUCROB_MERC")), QStringLiteral("20,00%"));
        lucro.clica(QStringLiteral("btnFechar"));
        return 0;
    }));
    TformVendaCustos janela(nullptr, nota);
    Tela t(&janela);
    EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("P.Unit.Custo")).first(), QStringLiteral("30,00"));
    t.clicaCelula(QStringLiteral("dbgProdutos"), 0, QStringLiteral("Descrição"));
    t.clica(QStringLiteral("btnAlterar"));
    ASSERT_TRUE(t.visivel(QStringLiteral("gbAlteraCusto")));
    EXPECT_EQ(t.texto(QStringLiteral("ePrecoCusto")), QStringLiteral("30,00"));
    t.digita(QStringLiteral("ePrecoCusto"), QStringLiteral("37,5"));
    t.clica(QStringLiteral("btnConfirmaNovoPreco"));
    EXPECT_FALSE(t.visivel(QStringLiteral("gbAlteraCusto")));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("P.Unit.Custo")).first(), QStringLiteral("37,50"));
    t.abreAba(QStringLiteral("Serviço"));
    // Row 0 is the internal service and row 1 the outside one, in the order they were created
    // above.
    t.clicaCelula(QStringLiteral("dbgServ"), 0, QStringLiteral("Descrição"));
    t.clica(QStringLiteral("btnAlterar"));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Alteração de Pr.Custo somente para serviços externos!"));
    EXPECT_FALSE(t.visivel(QStringLiteral("gbAlteraCusto")));
    t.clicaCelula(QStringLiteral("dbgServ"), 1, QStringLiteral("Descrição"));
    t.clica(QStringLiteral("btnAlterar"));
    t.digita(QStringLiteral("ePrecoCusto"), QStringLiteral("45"));
    t.clica(QStringLiteral("btnConfirmaNovoPreco"));
    // Comparing the first two characters keeps the check independent of how many decimals the
    // column returns.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT PRECOCUSTO FROM ENS_SERVICOSOS WHERE ID_SERVICOSOS = ?"), {externo}).left(2), QStringLiteral("45"));
    // The function refuses by itself, without the window. The id externo - 1 is the internal
    // service, which relies on both services having received consecutive codes.
    EXPECT_EQ(AlteraCustoServico(externo - 1, Currency(1)).mensagem, QStringLiteral("Alteração de Pr.Custo somente para serviços externos!"));
    t.clica(QStringLiteral("btnLucro"));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}
