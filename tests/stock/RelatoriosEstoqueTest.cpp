// The stock reports: the inventory at a date against the balance procedures, the profitability
// text of a period, and the markup summary, each opened from its menu.
#include "db/ScriptSql.h"
#include "framework/dmSYS.h"
#include "framework/formRelVideo.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelatoriosEstoque.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QFile>

#include <gtest/gtest.h>

using namespace RelatoriosEstoque;

namespace {

// Fixture shared by the stock report tests: it prepares the note kinds, the classification and the
// unit that the tests lean on, and offers produto() and linha() to fill the stock. Products come
// first, since a line needs the id that produto() returns.
struct AmbienteRelatorios : AmbienteMovimento {
    AmbienteRelatorios()
    {
        // The member initialisers below run before this body, so the VENDA and COMPRA note kinds
        // already exist when the UPDATE of GER_TIPONOTA runs and are both covered by it. A note
        // kind that a test creates later does not get this TIPOPS.
        parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("SIM"));
        executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'P'"));
        // Classification 1 is the one given to the products by produto() and by the insert written
        // by hand in the six-digit code test, so the two places must keep the same number.
        executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO, TIPO) VALUES (1, 'REVENDA', 'V')"));
    }
    int venda = tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    int compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    int un = grade(QStringLiteral("UN"));
    // Read once for the fixture: the dates of the lines and the filter's f.hoje come from the same
    // value, so offsets such as addDays(-5) stay consistent within a test.
    QDate hoje = DataServidor();

    // Creates a product listed in the inventory and gives it a grade row in the unit un, the same
    // unit linha() uses for its items. Returns the product's id.
    int produto(const QString& descricao, double venda, double custo)
    {
        const int id = mercadoria(descricao, venda, custo);
        // The cost is also written as the inventory price, so a test can work out the value in the
        // report from it: PREGO at 0.5 with a balance of 70 is worth 35,00.
        executa(QStringLiteral("UPDATE EST_MERCADORIA SET REL_INV = 1, CODCLASSIFICACAO = 1, PRECOINVENTARIO = ? WHERE ID_MERCADORIA = ?"),
                {custo, id});
        linhaGrade(id, un);
        return id;
    }
    // A line dated `dia` (movement and typing date) of a new movement; a sale may be closed on `fechada`.
    int linha(const QString& familia, int tipo, int id, double qtd, const QDate& dia, double preco = 0, double custo = 0,
              const QDate& fechada = {})
    {
        // Each line gets a movement of its own, so a test can close, delete or change the kind of
        // one line's note without touching the other lines.
        const int mov = movimento(familia, tipo);
        // The qualified name is needed: inside its own initialiser the local variable item already
        // hides the inherited method of that name.
        const int item = AmbienteMovimento::item(mov, id, qtd, un);
        // The dates, the price and the cost are written straight into the row after item() has
        // created it, which is how a test can place a line on a past day.
        executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ?, DTLANCAMENTO = ?, VALORMERCADORIA = ?, VALORCUSTO = ? "
                               "WHERE ID_ITENSMOVIMENTO = ?"),
                {dia, dia, preco, custo, item});
        // The default QDate is invalid, so a line without a closing date leaves the DTFECHAMENTO
        // of its movement as it was created.
        if (fechada.isValid()) executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"), {fechada, mov});
        return item;
    }
};

// Reads the whole dataset into a map from description to the chosen balance column. The map sorts
// its keys, so the comparison ignores the order of the rows; two products with the same
// description would collapse into the last one read, hence the distinct names in the test.
QMap<QString, double> saldos(DataSet& ds, const QString& coluna)
{
    QMap<QString, double> m;
    for (ds.First(); !ds.Eof(); ds.Next())
        m[ds.FieldByName(QStringLiteral("DESCRICAO")).AsString()] = ds.FieldByName(coluna).AsFloat();
    return m;
}

} // namespace

// PREGO gets +100, -30 and -20 and COLA gets +5 and -8 on different days, so each date asked for
// has a balance that can be added up by hand. The second half prints the same stock from the menu
// and checks the preview and the exported copy.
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
    // Run before any inventory is opened, because the cases dated today are compared with the
    // stored balances and not with a sum over the lines.
    ReprocessaSaldoMercadoria(0);

    // One inventory to open: dias is added to today's date, so 0 is today and -3 is three days
    // ago, and grade switches to the balance kept by grade.
    struct Caso {
        const char* nome;
        int dias;
        bool grade;
        FiltroSaldo filtro;
        // Compared as a whole map, so a product that should have been filtered out fails the case
        // just as a wrong balance does.
        QMap<QString, double> esperado;
    };
    // Yesterday PREGO is 100 - 30 = 70, since the sale of 20 is dated today, and COLA is 5 - 8 =
    // -3, which shows that lines dated on the limit day count. Three days ago COLA had no line
    // yet, so the positive filter leaves PREGO alone. Eleven days ago nothing had moved, so no
    // balance is negative and the map is empty.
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
        // The column holding the balance depends on the filter, so it is asked from ColunaSaldo
        // with the same f that opened the dataset.
        EXPECT_EQ(saldos(*ds, ColunaSaldo(f)), c.esperado) << c.nome;
    }
    // Today the balances are the ones the balance procedures wrote.
    EXPECT_DOUBLE_EQ(amb.saldo(prego), 50);
    // COLA is checked in the grade balance and PREGO in the product balance, so both stored
    // figures are covered.
    EXPECT_DOUBLE_EQ(amb.saldoGrade(cola, amb.un), -3);

    // From the menu: valued at the inventory price, grouped by nothing, previewed (opening on its
    // first page), then the copy.
    SaidaGravada saida;
    // Both recorders are created before the menu is used, because the preview and the page it
    // opens on are read from them after the window has closed.
    PreviaGravada previa;
    PrincipalTeste principal(amb);
    // The script is registered first and runs only when principal.menu opens the window further
    // down; it captures by reference, so what it uses must still be alive at that call.
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.foca(QStringLiteral("edtData"));
        t.widget<QDateEdit>(QStringLiteral("edtData"))->setDate(amb.hoje.addDays(-1));
        t.foca(QStringLiteral("cbOrdem"));   // leaving the balance date copies it into the title's
        EXPECT_EQ(t.widget<QDateEdit>(QStringLiteral("edtDataRel"))->date(), amb.hoje.addDays(-1));
        // The title date is then given a value of its own: the printed heading must say 31/12/2026
        // while the quantities stay those of yesterday, which shows that the two dates are
        // independent.
        t.widget<QDateEdit>(QStringLiteral("edtDataRel"))->setDate(QDate(2026, 12, 31));
        t.escolhe(QStringLiteral("cbFiltro"), QStringLiteral("Todas as Mercadorias"));
        // The answer is queued before the click, because the question about exporting comes up
        // while btnImprimir is still being handled.
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Inventário")});
    // An ASSERT and not an EXPECT, since previas[0] is read right after it and would be out of
    // range on an empty list.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString texto = QString::fromLatin1(Relatorio::textoCsv(saida.previas[0]));
    EXPECT_TRUE(texto.contains(QStringLiteral("Inventário existente em 31/12/2026"))) << texto.toStdString();
    // Quantity, inventory price and value of PREGO for yesterday's balance: 70 × 0,50 = 35,00.
    EXPECT_TRUE(texto.contains(QStringLiteral("PREGO,")) && texto.contains(QStringLiteral("\"70,00\",\"0,50\",\"35,00\"")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\"R$ 23,00\""))) << texto.toStdString();   // 35,00 - 12,00 + 0
    EXPECT_TRUE(amb.dialogos.textos().contains(QStringLiteral("Deseja exportar para o excel")));
    EXPECT_EQ(previa.paginasNaAbertura, std::vector<int>{1});
    // The report writes to a Windows path, and Caminhos::mapeia gives the place where the test can
    // open it. The name must be spelled exactly as the report writes it, or the open below fails.
    QFile copia(Caminhos::mapeia(QStringLiteral("C:\\Iventario.xls")));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    const QString csv = QString::fromLatin1(copia.readAll());
    EXPECT_TRUE(csv.contains(QStringLiteral("\"70,00\",\"0,50\",\"35,00\""))) << csv.toStdString();
}

// The rows come in the order and grouping chosen, past date or today, with a balance filter too.
TEST(RelatoriosEstoque, InventarioNaOrdemEscolhida)
{
    AmbienteRelatorios amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 1, 0.5);
    const int cola = amb.produto(QStringLiteral("COLA"), 8, 4);
    const int parafuso = amb.produto(QStringLiteral("PARAFUSO"), 1, 0.2);
    // PREGO and PARAFUSO share FERRAGENS and COLA is alone in QUIMICOS, so grouping moves COLA
    // from the first place in alphabetical order to the last.
    const int ferragens = amb.grupo(QStringLiteral("FERRAGENS")), quimicos = amb.grupo(QStringLiteral("QUIMICOS"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = ? WHERE ID_MERCADORIA IN (?, ?)"), {ferragens, prego, parafuso});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODGRUPO = ? WHERE ID_MERCADORIA = ?"), {quimicos, cola});
    amb.linha(QStringLiteral("2"), amb.compra, prego, 10, amb.hoje.addDays(-3));
    amb.linha(QStringLiteral("2"), amb.compra, parafuso, 4, amb.hoje.addDays(-3));
    ReprocessaSaldoMercadoria(0);

    // ordem and agrupa work together: the grouping decides which products stand side by side and
    // ordem sorts them inside each group.
    struct Caso {
        int ordem;
        Agrupamento agrupa;
        FiltroSaldo saldo;
        int dias;
        QStringList esperado;
    };
    // Order 1 is alphabetical by description and order 0 follows the products as they were
    // created. With grouping both apply within FERRAGENS: order 1 gives PARAFUSO, PREGO and order
    // 0 gives PREGO, PARAFUSO. COLA has no lines, so the positive filter drops it. The last case
    // is dated today and so covers the path that reads the stored balances.
    const Caso casos[] = {
        {1, Agrupamento::Nenhum, FiltroSaldo::Todas, -1, {"COLA", "PARAFUSO", "PREGO"}},
        {0, Agrupamento::Nenhum, FiltroSaldo::Todas, -1, {"PREGO", "COLA", "PARAFUSO"}},
        {1, Agrupamento::GrupoSubgrupo, FiltroSaldo::Todas, -1, {"PARAFUSO", "PREGO", "COLA"}},
        {0, Agrupamento::GrupoSubgrupo, FiltroSaldo::Positivo, -1, {"PREGO", "PARAFUSO"}},
        {1, Agrupamento::Nenhum, FiltroSaldo::Positivo, 0, {"PARAFUSO", "PREGO"}},
    };
    for (const Caso& c : casos) {
        FiltroInventario f;
        f.hoje = amb.hoje;
        f.data = amb.hoje.addDays(c.dias);
        f.ordem = c.ordem;
        f.agrupa = c.agrupa;
        f.saldo = c.saldo;
        auto ds = AbreInventario(f);
        QStringList lidas;
        // Kept as a list and not through saldos(), whose map would lose the order of the rows that
        // this test is about.
        for (ds->First(); !ds->Eof(); ds->Next()) lidas << ds->FieldByName(QStringLiteral("DESCRICAO")).AsString();
        EXPECT_EQ(lidas, c.esperado) << c.ordem << " " << int(c.agrupa) << " " << int(c.saldo) << " " << c.dias;
    }
}

// The printed code is the product's code with zeros before it up to five digits: a code of six
// digits comes whole (cut to five it was another product's), in the inventory at a past date and
// today and in the price table.
TEST(RelatoriosEstoque, CodigoImpressoDeSeisDigitosSaiInteiro)
{
    AmbienteRelatorios amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 1, 0.5);
    // Inserted by hand because produto() does not let the caller choose the id. The columns that
    // bring a product into the reports, such as ATIVO, REL_INV and CODCLASSIFICACAO, therefore
    // have to be filled here too.
    amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, ATIVO, REL_INV, CODCLASSIFICACAO, PRECOVENDA, "
                               "PRECOCUSTO, PRECOINVENTARIO) VALUES (123456, 'PREGO GRANDE', 1, 1, 1, 3, 2, 2)"));
    amb.linhaGrade(123456, amb.un);
    // The field width of 5 is a minimum: an id of 7 would become 00007, while a longer number is
    // left whole, which is why 123456 can be written as it is.
    const QStringList esperados{QStringLiteral("%1").arg(prego, 5, 10, QLatin1Char('0')), QStringLiteral("123456")};
    const auto codigos = [](DataSet& ds) {
        QStringList r;
        for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName(QStringLiteral("CODIGO2")).AsString();
        return r;
    };
    // -1 takes the path of a past date and 0 the path of today, which get their balances
    // differently.
    for (const int dias : {-1, 0}) {
        FiltroInventario f;
        f.hoje = amb.hoje;
        f.data = amb.hoje.addDays(dias);
        f.saldo = FiltroSaldo::Todas;
        // The dataset returned by AbreInventario is a temporary that lives until the end of this
        // full expression, long enough for codigos to walk through it and copy the strings.
        EXPECT_EQ(codigos(*AbreInventario(f)), esperados) << dias;
    }
    EXPECT_EQ(codigos(*AbreTabelaPrecos(FiltroTabela{})), esperados);
}

// The inventory at a past date starts from each product's stored sums of its lines: after every
// change of the lines (typed, quantity changed or emptied, date taken away or given, moved to
// another product, the note deleted and brought back, the note kind no longer moving stock, the
// line removed), folded or not, its balance at each date is the sum of the lines up to it in both
// ways of counting; the version's data update rebuilds the same sums.
TEST(RelatoriosEstoque, SomasDosItensAcompanhamAsLinhas)
{
    AmbienteRelatorios amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 1, 0.5);
    const int cola = amb.produto(QStringLiteral("COLA"), 8, 4);
    const int broca = amb.produto(QStringLiteral("BROCA"), 9, 3);
    const int l1 = amb.linha(QStringLiteral("2"), amb.compra, prego, 100, amb.hoje.addDays(-10));
    // Here and in the first step below, the quantities have a fraction that binary holds exactly
    // (30.5 and 12.25), so the comparison of doubles is not disturbed by rounding.
    const int l2 = amb.linha(QStringLiteral("3"), amb.venda, prego, 30.5, amb.hoje.addDays(-5));
    const int l3 = amb.linha(QStringLiteral("3"), amb.venda, cola, 8, amb.hoje.addDays(-1));
    const int l4 = amb.linha(QStringLiteral("2"), amb.compra, cola, 5, amb.hoje.addDays(-2));
    const int l5 = amb.linha(QStringLiteral("3"), amb.venda, broca, 2, amb.hoje.addDays(-3));
    // linha() returns the id of the item, while the steps that delete a note or change its kind
    // need the id of the movement it belongs to.
    const auto movimentoDe = [&](int item) {
        return amb.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {item}).toInt();
    };
    // A second sale kind that moves stock: one step switches VENDA off for the grade, and the next
    // moves the note of l2 to this kind so that it counts again.
    const int outraVenda = amb.tipoNota(QStringLiteral("OUTRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));

    // Per product and past day, the balance procedures' way (every line up to the day; the
    // product balance also counts undated lines; empty when none counts) against the inventory.
    const auto confere = [&](const char* passo) {
        // -12 lies before the first line, and the other days fall on or between the dates of the
        // lines, including those the steps assign later (-7 and -4). Today is left out because its
        // inventory comes from the stored balances and not from these sums.
        for (int dias : {-12, -8, -5, -4, -2, -1})
            for (bool grade : {false, true}) {
                FiltroInventario f;
                f.hoje = amb.hoje;
                f.data = amb.hoje.addDays(dias);
                f.saldoGrade = grade;
                f.saldo = FiltroSaldo::Todas;
                auto ds = AbreInventario(f);
                // The values stay QVariant so that an empty balance can be told from a balance of
                // zero.
                QMap<int, QVariant> lido;
                for (ds->First(); !ds->Eof(); ds->Next())
                    lido[int(ds->FieldByName(QStringLiteral("CODIGO")).AsInteger())] = ds->FieldByName(QStringLiteral("SALDOGRADE2")).Value();
                // A failed ASSERT returns from this lambda only, so the steps of the test that
                // follow still run. It also makes sure that a missing product is not taken below
                // for an empty balance.
                ASSERT_EQ(lido.size(), 3) << passo;
                const QString sinal = grade ? QStringLiteral("SINALGRADE") : QStringLiteral("SINALSALDO");
                for (int produto : {prego, cola, broca}) {
                    // The sum is null when no line qualifies or when all those that do have no
                    // quantity. With l4 undated, COLA at -1 is 5 - 8 = -3 in the product way,
                    // which counts undated lines, and -8 in the grade way; at -2 it is 5 against
                    // empty.
                    const QVariant linhas = amb.valor(
                        QStringLiteral("SELECT CAST(SUM(QUANTIDADE * %1) AS VARCHAR(30)) FROM ENS_ITENSMOVIMENTO WHERE ID_MERCADORIA = ? "
                                       "AND %1 <> 0 AND (DTMOVIMENTO <= ?%2)")
                            .arg(sinal, grade ? QString() : QStringLiteral(" OR DTMOVIMENTO IS NULL")),
                        {produto, f.data});
                    const QVariant saldo = lido.value(produto);
                    EXPECT_EQ(saldo.isNull(), linhas.isNull()) << passo << " " << produto << " " << dias << " " << grade;
                    if (!linhas.isNull()) {
                        EXPECT_DOUBLE_EQ(saldo.toDouble(), linhas.toDouble()) << passo << " " << produto << " " << dias << " " << grade;
                    }
                }
            }
    };
    confere("linhas digitadas");

    // One change to the lines followed by a check. consolida says whether the check runs outside a
    // transaction, where the report may fold the pending changes, or inside one, where it may not.
    struct Passo {
        const char* nome;
        QString sql;
        QVariantList valores;
        bool consolida;
    };
    // The steps build on one another, so their order matters. After the first, PREGO at -5 is 100
    // - 12.25 = 87.75; l4 loses its date and later gets -4; the note of l1 is deleted, brought
    // back and at last loses its line. Folded and unfolded checks are mixed so that new changes
    // land both on sums just folded and on changes still pending.
    const Passo passos[] = {
        {"quantidade", QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = 12.25 WHERE ID_ITENSMOVIMENTO = ?"), {l2}, false},
        {"sem data", QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = NULL WHERE ID_ITENSMOVIMENTO = ?"), {l4}, true},
        {"sem quantidade", QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = NULL WHERE ID_ITENSMOVIMENTO = ?"), {l5}, false},
        {"outro produto", QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_MERCADORIA = ?, DTMOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?"),
         {broca, amb.hoje.addDays(-7), l3}, false},
        {"nota excluída", QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {movimentoDe(l1)}, true},
        {"nota de volta", QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = NULL WHERE ID_MOVIMENTO = ?"), {movimentoDe(l1)}, false},
        {"data de volta", QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?"),
         {amb.hoje.addDays(-4), l4}, false},
        {"tipo sem estoque", QStringLiteral("UPDATE GER_TIPONOTA SET BAIXAGRADE = 'N' WHERE CODTIPONOTA = ?"), {amb.venda}, true},
        {"outro tipo", QStringLiteral("UPDATE ENS_MOVIMENTO SET CODTIPONOTA = ? WHERE ID_MOVIMENTO = ?"), {outraVenda, movimentoDe(l2)}, false},
        {"linha removida", QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {l1}, false},
    };
    for (const Passo& p : passos) {
        // The change is made before the transaction of the else branch begins, so that transaction
        // covers only the reading.
        amb.executa(p.sql, p.valores);
        if (p.consolida) {
            confere(p.nome);   // the report folds the changes first
        } else {
            Transacao t(dmSYS->SQLConn);   // inside a transaction nothing is folded: the changes are read as they are
            confere(p.nome);
        }
    }
    // The last two steps are checked without folding, so rows must still be waiting here. This
    // proves that the unfolded path was really taken, and it gives the data update below something
    // to clear.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SOMA_ITENS_MOV")).toInt() > 0, true);

    QFile arquivo(QStringLiteral(":/atualizacoes/0086_somas_itens_estoque.sql"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList comandos = divideScriptSql(QString::fromUtf8(arquivo.readAll()));
    // The second round runs the script over sums it has already rebuilt: repeating the update must
    // neither double the balances nor leave pending rows.
    for (int vez = 0; vez < 2; ++vez) {
        for (const QString& sql : comandos) amb.executa(sql);
        confere("atualização");
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_SOMA_ITENS_MOV")).toInt(), 0);
    }
}

// Stock values at a cost of more than two decimals are summed and averaged exactly and rounded
// once as the picture rounds: 3 at 0,335 is 1,005, shown 1,01.
TEST(RelatoriosEstoque, RentabilidadeArredondaOValorDoEstoqueUmaSoVez)
{
    AmbienteRelatorios amb;
    const int lixa = amb.produto(QStringLiteral("LIXA"), 1, 0.335);
    // 3 × 0,335 is 1,005, a value that a binary double holds slightly below, so rounding it to two
    // decimals that way would print 1,00. The purchase is earlier than the period and still
    // counts, because the stock is taken up to each closing day.
    amb.linha(QStringLiteral("2"), amb.compra, lixa, 3, QDate(2025, 1, 10));
    FiltroRentabilidade f;
    f.inicio = QDate(2025, 1, 15);
    // The period closes on 31/01 and on 10/02 with the same stock, so the average is again 1,005
    // and must also show 1,01.
    f.fim = QDate(2025, 2, 10);
    // The date is the one printed as the issue date in the footer, and 30 is the number of lines
    // on the page; both are fixed so that the text can be predicted.
    const QStringList linhas = Rentabilidade(f, QStringLiteral("LOJA"), QDate(2026, 12, 15), 30);
    EXPECT_TRUE(linhas.contains(QStringLiteral("ESTOQUE ATÉ 31/01/2025: R$ 1,01"))) << linhas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("(a) ESTOQUE MÉDIO....................: R$ 1,01")));
}

// A stock and a cost of goods sold worth more than a numeric of 13 decimals holds (about 922,000),
// each in one line, are summed exactly.
TEST(RelatoriosEstoque, RentabilidadeSomaEstoqueECustoDeMaisDeUmMilhao)
{
    AmbienteRelatorios amb;
    const int trator = amb.produto(QStringLiteral("TRATOR"), 600000, 500000.5);
    amb.linha(QStringLiteral("2"), amb.compra, trator, 5, QDate(2025, 1, 10));
    // The sale carries its own cost and a closing date inside the period. It leaves 3 × 500.000,50
    // = 1.500.001,50 in stock and gives 2 × 500.000,50 = 1.000.001,00 as cost of goods sold.
    amb.linha(QStringLiteral("3"), amb.venda, trator, 2, QDate(2025, 1, 20), 600000, 500000.5, QDate(2025, 1, 20));
    FiltroRentabilidade f;
    f.inicio = QDate(2025, 1, 1);
    f.fim = QDate(2025, 1, 31);
    const QStringList linhas = Rentabilidade(f, QStringLiteral("LOJA"), QDate(2026, 12, 15), 30);
    const QString todas = linhas.join(QLatin1Char('|'));
    EXPECT_TRUE(linhas.contains(QStringLiteral("ESTOQUE ATÉ 31/01/2025: R$ 1.500.001,50"))) << todas.toStdString();
    EXPECT_TRUE(todas.contains(QStringLiteral("(c) CMV DO PERÍODO...................: R$ 1.000.001,00"))) << todas.toStdString();
}

// Follows one purchase of 10 and one sale of 4 through the whole report, first calling the
// functions directly, then with a period without sales, and last through the menu.
TEST(RelatoriosEstoque, RentabilidadeDoPeriodoComTracoNoLugarDaDivisaoPorZero)
{
    AmbienteRelatorios amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 25, 10);
    amb.linha(QStringLiteral("2"), amb.compra, prego, 10, QDate(2025, 1, 10));
    amb.linha(QStringLiteral("3"), amb.venda, prego, 4, QDate(2025, 2, 20), 25, 10, QDate(2025, 2, 20));

    // Each month of the period closes on its last day, except that the last one closes on the end
    // of the period: March stops at 10/03. The day the period starts, 15/01, is not a closing day.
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
    // The text is filled up to the page size, with the footer as the last line. The lines between
    // the 22 expected ones and the footer are not compared.
    ASSERT_EQ(linhas.size(), 30);
    EXPECT_EQ(linhas.mid(0, esperadas.size()), esperadas);
    EXPECT_EQ(linhas.last(), QStringLiteral("Pagina:   1") + QString(50, QLatin1Char(' ')) + QStringLiteral("Emissao: 15/12/2026"));
    // The progress messages show the order of the work: first the stock of each month, then cost
    // and sales for the whole period.
    EXPECT_EQ(progresso.first(), QStringLiteral("Totalizando mês/ano: 01/2025..."));
    EXPECT_EQ(progresso.last(), QStringLiteral("Totalizando custo e venda..."));

    // Without sales in the period the cost is 0: (f) and (g) print a dash, nothing divides by it.
    f.inicio = QDate(2025, 3, 1);
    f.fim = QDate(2025, 3, 31);
    const QStringList semVenda = Rentabilidade(f, QStringLiteral("LOJA"), QDate(2026, 12, 15), 30);
    EXPECT_TRUE(semVenda.contains(QStringLiteral("(f) PRZ.MÉDIO ESTOCAGEM (a/c*b)......: -")));
    EXPECT_TRUE(semVenda.contains(QStringLiteral("(g) GIRO DO ESTOQUE (360/f)..........: -")));
    // (h) keeps a number because its divisor is the average stock, which is 60 here and not zero:
    // 0 / 60 × 100 = 0,00%.
    EXPECT_TRUE(semVenda.contains(QStringLiteral("(h) RENTABILIDADE BRUTA ESTOQUE (e/a*100): 0,00%")));

    // From the menu, on screen: the lines reach the text preview.
    PrincipalTeste principal(amb);
    QStringList vistas;
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("edtDtInicial"))->setDate(QDate(2025, 1, 15));
        t.widget<QDateEdit>(QStringLiteral("edtDtFinal"))->setDate(QDate(2025, 3, 10));
        // The choice and the handler of the preview window are both queued before the click, since
        // both are used up while btnImprimir is being handled, with the filter window still open.
        amb.dialogos.escolhe(3);
        amb.dialogos.naJanela([&](QDialog& janela) {
            // The lines are copied out because the window is not available after the menu call
            // returns. Casting to a reference throws if another kind of window opens, so a wrong
            // preview cannot pass unnoticed.
            vistas = dynamic_cast<TformRelVideo&>(janela).Linhas;
            return 1;
        });
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.texto(QStringLiteral("mmProcessamento")).contains(QStringLiteral("Totalizando mês/ano: 02/2025...")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Rentabilidade do Estoque")});
    // On screen the page has 70 lines where the direct calls asked for 30. The leading lines are
    // the same, so index 17 is (f): six heading lines, then pairs of a blank and a result.
    ASSERT_EQ(vistas.size(), 70);
    EXPECT_EQ(vistas[17], QStringLiteral("(f) PRZ.MÉDIO ESTOCAGEM (a/c*b)......: 99,00 DIA(S)"));
}

TEST(RelatoriosEstoque, ResumoPorMarkupEmFaixas)
{
    // A band is named by its upper limit, so 20 covers 11% to 20%. The two ends, 0 and 160, have
    // texts of their own, and a number that is not a band, such as 155, gives an empty text.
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
        // A balance of 0 creates no line, so F never moves. Its markup of 400 % would fall in band
        // 160, where only E may count.
        if (p.saldo > 0) amb.linha(QStringLiteral("2"), amb.compra, id, p.saldo, amb.hoje);
    }
    ReprocessaSaldoMercadoria(0);
    const std::vector<FaixaMarkup> faixas = ResumoMarkup();
    // Five bands for five stocked products: bands without stock are not returned.
    ASSERT_EQ(faixas.size(), 5u);
    // Each term is the sale price times the balance, from A to E: 20 × 2, 11.5 × 4, 11 × 1, 9 × 3
    // and 30 × 1, which make 154.
    const double total = 40 + 46 + 11 + 27 + 30;
    const int grupos[] = {0, 10, 20, 100, 160};
    // The same values by ascending band and not by product: D with its negative markup comes first
    // and E last.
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
    // A's band holds 40 of the 154, which is 25,97%.
    EXPECT_TRUE(texto.contains(QStringLiteral("91% a 100%,\"40,00\",\"25,97%\""))) << texto.toStdString();
    // 154 at sale prices over 110 at cost: 40,00 %.
    EXPECT_TRUE(texto.contains(QStringLiteral("\"40,00%\""))) << texto.toStdString();
}

// The price table from its menu: the sale price and the type-1 and type-2 prices under the shop's
// captions, a caption of one character hiding its column, inactive products and those kept out of
// the table left out; "Somente Inativas" lists the inactive one, and with "Somente Mercadoria
// Ativa" still ticked nothing at all.
TEST(RelatoriosEstoque, TabelaDePrecosComOsPrecosPorTipo)
{
    AmbienteRelatorios amb;
    // The three parameters caption, in this order, the sale price, the type-1 price and the type-2
    // price; they are set before the window is opened.
    amb.parametro(QStringLiteral("ES_TAB_PRECO1"), QStringLiteral("Venda"));
    amb.parametro(QStringLiteral("ES_TAB_PRECO2"), QStringLiteral("Atacado"));
    amb.parametro(QStringLiteral("ES_TAB_PRECO3"), QStringLiteral("X"));
    // The prices inserted further down refer to payment condition 1, so it is created first.
    amb.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, TIPO) "
                               "VALUES (1, 'A VISTA', 1, 0, 'V')"));
    const int pneu = amb.produto(QStringLiteral("PNEU ARO 14"), 320, 200);
    const int velho = amb.produto(QStringLiteral("PNEU VELHO"), 90, 50);
    const int fora = amb.produto(QStringLiteral("PNEU FORA DA TABELA"), 100, 60);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 0 WHERE ID_MERCADORIA = ?"), {velho});
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET NAO_SAIR_TABELA_PRECO = 'S' WHERE ID_MERCADORIA = ?"), {fora});
    // Type 1 at 299,90 must appear under Atacado; type 2 at 310,50 is stored as well, so its
    // absence from the print is due to the caption and not to a missing price.
    for (const auto& [tipo, preco] : {std::pair{1, 299.90}, std::pair{2, 310.5}})
        amb.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 1, ?, ?)"),
                    {pneu, tipo, preco});

    SaidaGravada saida;
    PrincipalTeste principal(amb);
    // Opens the price table from the menu, lets escolhas set the filters, prints, closes the
    // window and returns the preview as text. escolhas is captured by reference, which holds
    // because the script runs inside the menu call below.
    const auto tabela = [&](std::function<void(Tela&)> escolhas) {
        const size_t antes = saida.previas.size();
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            escolhas(t);
            t.clica(QStringLiteral("btnImprimir"));
            t.clica(QStringLiteral("btnFechar"));
        }));
        principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Tabela de Preços")});
        EXPECT_EQ(saida.previas.size(), antes + 1);
        // Without a new preview the result is an empty text, on which the checks for absent
        // products would pass; the count compared just above is what makes the test fail in that
        // case.
        return saida.previas.size() > antes ? QString::fromLatin1(Relatorio::textoCsv(saida.previas.back())) : QString();
    };
    // No choices are made here, so this is the table as the window opens it.
    const QString ativas = tabela([](Tela&) {});
    EXPECT_TRUE(ativas.contains(QStringLiteral("Venda,Atacado"))) << ativas.toStdString();
    EXPECT_TRUE(ativas.contains(QStringLiteral("PNEU ARO 14,\"320,00\",\"299,90\""))) << ativas.toStdString();
    EXPECT_FALSE(ativas.contains(QStringLiteral("310,50"))) << "a caption of one character hides its column";
    EXPECT_FALSE(ativas.contains(QStringLiteral("PNEU VELHO")));
    EXPECT_FALSE(ativas.contains(QStringLiteral("FORA DA TABELA")));

    const QString inativas = tabela([](Tela& t) {
        t.escolhe(QStringLiteral("cbListar"), QStringLiteral("Somente Inativas"));
        // Both filters apply together, so the tick for active products has to be removed before
        // the inactive one can be listed.
        t.marca(QStringLiteral("chbAtiva"), false);
    });
    EXPECT_TRUE(inativas.contains(QStringLiteral("PNEU VELHO,\"90,00\""))) << inativas.toStdString();
    EXPECT_FALSE(inativas.contains(QStringLiteral("PNEU ARO 14")));
    // The same choice with the tick left on asks for products that are inactive and active at
    // once, so the table must come out empty.
    const QString nenhuma = tabela([](Tela& t) { t.escolhe(QStringLiteral("cbListar"), QStringLiteral("Somente Inativas")); });
    EXPECT_FALSE(nenhuma.contains(QStringLiteral("PNEU"))) << nenhuma.toStdString();
}
