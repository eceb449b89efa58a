// The stock reports: the inventory at a date against the balance procedures, the profitability
// text of a period, and the markup summary, each opened from its menu.
#include "framework/formRelVideo.h"
#include "platform/data/DataSet.h"
#include "platform/report/Exportacao.h"
#include "platform/report/SaidaGravada.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelatoriosEstoque.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <QDateEdit>

#include <gtest/gtest.h>

using namespace RelatoriosEstoque;

namespace {

struct AmbienteRelatorios : AmbienteMovimento {
    AmbienteRelatorios()
    {
        parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
        executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'P'"));
        executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (1, 'REVENDA', 'V')"));
    }
    int venda = tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    int compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    int un = grade(QStringLiteral("UN"));
    QDate hoje = DataServidor();

    int produto(const QString& descricao, double venda, double custo)
    {
        const int id = mercadoria(descricao, venda, custo);
        executa(QStringLiteral("UPDATE EST_MERCADORIA SET REL_INV = 1, CODCLASSIFICACAO = 1, PRECOINVENTARIO = ? WHERE ID_MERCADORIA = ?"),
                {custo, id});
        linhaGrade(id, un);
        return id;
    }
    // A line dated `dia` (movement and typing date) of a new movement; a sale may be closed on `fechada`.
    int linha(const QString& familia, int tipo, int id, double qtd, const QDate& dia, double preco = 0, double custo = 0,
              const QDate& fechada = {})
    {
        const int mov = movimento(familia, tipo);
        const int item = AmbienteMovimento::item(mov, id, qtd, un);
        executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ?, DTLANCAMENTO = ?, VALORMERCADORIA = ?, VALORCUSTO = ? "
                               "WHERE ID_ITENSMOVIMENTO = ?"),
                {dia, dia, preco, custo, item});
        if (fechada.isValid()) executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"), {fechada, mov});
        return item;
    }
};

QMap<QString, double> saldos(DataSet& ds, const QString& coluna)
{
    QMap<QString, double> m;
    for (ds.First(); !ds.Eof(); ds.Next())
        m[ds.FieldByName(QStringLiteral("DESCRICAO")).AsString()] = ds.FieldByName(coluna).AsFloat();
    return m;
}

} // namespace

TEST(RelatoriosEstoque, InventarioNumaDataPassadaSomaOsMovimentosAteEla)
{
    AmbienteRelatorios amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 1, 0.5);
    const int cola = amb.produto(QStringLiteral("COLA"), 8, 4);
    amb.produto(QStringLiteral("PARAFUSO"), 1, 0.2);   // never moved
    amb.linha(QStringLiteral("2"), amb.compra, prego, 100, amb.hoje.addDays(-10));
    amb.linha(QStringLiteral("3"), amb.venda, prego, 30, amb.hoje.addDays(-5));
    amb.linha(QStringLiteral("3"), amb.venda, prego, 20, amb.hoje);
    amb.linha(QStringLiteral("2"), amb.compra, cola, 5, amb.hoje.addDays(-2));
    amb.linha(QStringLiteral("3"), amb.venda, cola, 8, amb.hoje.addDays(-1));
    ReprocessaSaldoMercadoria(0);

    struct Caso {
        const char* nome;
        int dias;
        bool grade;
        FiltroSaldo filtro;
        QMap<QString, double> esperado;
    };
    const Caso casos[] = {
        {"hoje: os saldos gravados", 0, false, FiltroSaldo::Todas, {{"COLA", -3}, {"PARAFUSO", 0}, {"PREGO", 50}}},
        {"hoje, saldo grade", 0, true, FiltroSaldo::Todas, {{"COLA", -3}, {"PARAFUSO", 0}, {"PREGO", 50}}},
        {"ontem", -1, false, FiltroSaldo::Todas, {{"COLA", -3}, {"PARAFUSO", 0}, {"PREGO", 70}}},
        {"há 3 dias, grade, positivos", -3, true, FiltroSaldo::Positivo, {{"PREGO", 70}}},
        {"há 5 dias, zerados (sem movimento conta)", -5, false, FiltroSaldo::Zerado, {{"COLA", 0}, {"PARAFUSO", 0}}},
        {"há 11 dias, negativos", -11, false, FiltroSaldo::Negativo, {}},
        {"ontem, negativos", -1, true, FiltroSaldo::Negativo, {{"COLA", -3}}},
    };
    for (const Caso& c : casos) {
        FiltroInventario f;
        f.hoje = amb.hoje;
        f.data = amb.hoje.addDays(c.dias);
        f.saldoGrade = c.grade;
        f.saldo = c.filtro;
        auto ds = AbreInventario(f);
        EXPECT_EQ(saldos(*ds, ColunaSaldo(f)), c.esperado) << c.nome;
    }
    // Today the balances are the ones the balance procedures wrote.
    EXPECT_DOUBLE_EQ(amb.saldo(prego), 50);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(cola, amb.un), -3);

    // From the menu: valued at the inventory price, grouped by nothing, previewed, then the copy.
    SaidaGravada saida;
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.foca(QStringLiteral("edtData"));
        t.widget<QDateEdit>(QStringLiteral("edtData"))->setDate(amb.hoje.addDays(-1));
        t.foca(QStringLiteral("cbOrdem"));   // leaving the balance date copies it into the title's
        EXPECT_EQ(t.widget<QDateEdit>(QStringLiteral("edtDataRel"))->date(), amb.hoje.addDays(-1));
        t.widget<QDateEdit>(QStringLiteral("edtDataRel"))->setDate(QDate(2026, 12, 31));
        t.escolhe(QStringLiteral("cbFiltro"), QStringLiteral("Todas as Mercadorias"));
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Inventário")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString texto = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    EXPECT_TRUE(texto.contains(QStringLiteral("Inventário existente em 31/12/2026"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("PREGO,")) && texto.contains(QStringLiteral("\"70,00\",\"0,50\",\"35,00\"")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\"R$ 23,00\""))) << texto.toStdString();   // 35,00 - 12,00 + 0
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Deseja exportar para o excel")));
}

TEST(RelatoriosEstoque, RentabilidadeDoPeriodoComTracoNoLugarDaDivisaoPorZero)
{
    AmbienteRelatorios amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 25, 10);
    amb.linha(QStringLiteral("2"), amb.compra, prego, 10, QDate(2025, 1, 10));
    amb.linha(QStringLiteral("3"), amb.venda, prego, 4, QDate(2025, 2, 20), 25, 10, QDate(2025, 2, 20));

    EXPECT_EQ(DiasDeFechamento(QDate(2025, 1, 15), QDate(2025, 3, 10)),
              (QList<QDate>{QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 10)}));

    FiltroRentabilidade f;
    f.inicio = QDate(2025, 1, 15);
    f.fim = QDate(2025, 3, 10);
    QStringList progresso;
    const QStringList linhas = Rentabilidade(f, QStringLiteral("LOJA"), QDate(2026, 12, 15), 30,
                                             [&](const QString& s) { progresso << s; });
    // Stock at today's cost (10): 100 at 31/01, 60 at 28/02 and 10/03; a = 220 / 3; 4 sold at 25
    // costing 10: c = 40, d = 100, e = 60; f = a / c × 54 = 99; g = 360 / 99; h = e / a × 100.
    const QStringList esperadas{
        "LOJA",
        "RENTABILIDADE DO ESTOQUE: 15/01/2025 a 10/03/2025",
        QString(80, QChar(0xBB)),
        "ESTOQUE ATÉ 31/01/2025: R$ 100,00",
        "ESTOQUE ATÉ 28/02/2025: R$ 60,00",
        "ESTOQUE ATÉ 10/03/2025: R$ 60,00",
        " ", "(a) ESTOQUE MÉDIO....................: R$ 73,33",
        " ", "(b) NÚM.DIAS PERÍODO.................: 54 DIAS",
        " ", "(c) CMV DO PERÍODO...................: R$ 40,00",
        " ", "(d) VENDAS NO PERIODO................: R$ 100,00",
        " ", "(e) LUCRO BRUTO NO PERIODO (d-c).....: R$ 60,00",
        " ", "(f) PRZ.MÉDIO ESTOCAGEM (a/c*b)......: 99,00 DIA(S)",
        " ", "(g) GIRO DO ESTOQUE (360/f)..........: 3,64",
        " ", "(h) RENTABILIDADE BRUTA ESTOQUE (e/a*100): 81,82%",
    };
    ASSERT_EQ(linhas.size(), 30);
    EXPECT_EQ(linhas.mid(0, esperadas.size()), esperadas);
    EXPECT_EQ(linhas.last(), QStringLiteral("Pagina:   1") + QString(50, QLatin1Char(' ')) + QStringLiteral("Emissao: 15/12/2026"));
    EXPECT_EQ(progresso.first(), QStringLiteral("Totalizando mês/ano: 01/2025..."));
    EXPECT_EQ(progresso.last(), QStringLiteral("Totalizando custo e venda..."));

    // Without sales in the period the cost is 0: (f) and (g) print a dash, nothing divides by it.
    f.inicio = QDate(2025, 3, 1);
    f.fim = QDate(2025, 3, 31);
    const QStringList semVenda = Rentabilidade(f, QStringLiteral("LOJA"), QDate(2026, 12, 15), 30);
    EXPECT_TRUE(semVenda.contains(QStringLiteral("(f) PRZ.MÉDIO ESTOCAGEM (a/c*b)......: -")));
    EXPECT_TRUE(semVenda.contains(QStringLiteral("(g) GIRO DO ESTOQUE (360/f)..........: -")));
    EXPECT_TRUE(semVenda.contains(QStringLiteral("(h) RENTABILIDADE BRUTA ESTOQUE (e/a*100): 0,00%")));

    // From the menu, on screen: the lines reach the text preview.
    PrincipalTeste principal(amb);
    QStringList vistas;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("edtDtInicial"))->setDate(QDate(2025, 1, 15));
        t.widget<QDateEdit>(QStringLiteral("edtDtFinal"))->setDate(QDate(2025, 3, 10));
        amb.dialogos.escolhe(3);
        amb.dialogos.naJanela([&](QDialog& janela) {
            vistas = dynamic_cast<TformRelVideo&>(janela).Linhas;
            return 1;
        });
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.texto(QStringLiteral("mmProcessamento")).contains(QStringLiteral("Totalizando mês/ano: 02/2025...")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Rentabilidade do Estoque")});
    ASSERT_EQ(vistas.size(), 70);
    EXPECT_EQ(vistas[17], QStringLiteral("(f) PRZ.MÉDIO ESTOCAGEM (a/c*b)......: 99,00 DIA(S)"));
}

TEST(RelatoriosEstoque, ResumoPorMarkupEmFaixas)
{
    EXPECT_EQ(TextoFaixaMarkup(0), QStringLiteral("Markup <= 0"));
    EXPECT_EQ(TextoFaixaMarkup(20), QStringLiteral("11% a 20%"));
    EXPECT_EQ(TextoFaixaMarkup(150), QStringLiteral("141% a 150%"));
    EXPECT_EQ(TextoFaixaMarkup(160), QStringLiteral("acima de 160%"));
    EXPECT_EQ(TextoFaixaMarkup(155), QString());

    AmbienteRelatorios amb;
    struct P {
        const char* nome;
        double venda, custo, saldo;
    };
    // Markups: 100 % (band 100), 15 % (20), 10 % (10), -10 % (0), 200 % (160); the last has no stock.
    const P produtos[] = {{"A", 20, 10, 2}, {"B", 11.5, 10, 4}, {"C", 11, 10, 1}, {"D", 9, 10, 3}, {"E", 30, 10, 1}, {"F", 50, 10, 0}};
    for (const P& p : produtos) {
        const int id = amb.produto(QLatin1String(p.nome), p.venda, p.custo);
        if (p.saldo > 0) amb.linha(QStringLiteral("2"), amb.compra, id, p.saldo, amb.hoje);
    }
    ReprocessaSaldoMercadoria(0);
    const std::vector<FaixaMarkup> faixas = ResumoMarkup();
    ASSERT_EQ(faixas.size(), 5u);
    const double total = 40 + 46 + 11 + 27 + 30;
    const int grupos[] = {0, 10, 20, 100, 160};
    const double vendas[] = {27, 11, 46, 40, 30};
    for (size_t i = 0; i < faixas.size(); ++i) {
        EXPECT_EQ(faixas[i].grupo, grupos[i]);
        EXPECT_DOUBLE_EQ(faixas[i].totalVenda, vendas[i]);
        EXPECT_NEAR(faixas[i].percentual, vendas[i] / total * 100, 1e-9);
    }

    SaidaGravada saida;
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Resumo por Markup")});
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString texto = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    EXPECT_TRUE(texto.contains(QStringLiteral("91% a 100%,\"40,00\",\"25,97%\""))) << texto.toStdString();
    // 154 at sale prices over 110 at cost: 40,00 %.
    EXPECT_TRUE(texto.contains(QStringLiteral("\"40,00%\""))) << texto.toStdString();
}
