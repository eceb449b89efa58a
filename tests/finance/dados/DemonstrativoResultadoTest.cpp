/*
 * Builds a small chart of accounts, statement groups and sales in a test database, runs Apura over
 * them and checks the lines, totals and percentages it returns as well as the account balances it
 * leaves in GER_PLANOCONTA. The shared fixture seeds the fixed rows, and each test then adds the
 * sales, paid accounts or parameters its case needs before calling Apura, because the figures are
 * read from the tables at that moment. One test compares the totals with sums taken from the
 * database views, another makes the saving fail, and the last drives the report window from the
 * menu to the print preview.
 */
#include "finance/formContaRelApuracao.h"
#include "finance/formRelDRE.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QSet>
#include <gtest/gtest.h>

// The income statement: sales and their cost, the plan accounts of each group summed up the
// account hierarchy, formulas over earlier groups, doubtful receivables, one month of
// depreciation, the percentages, and the balances stored in the chart.

namespace DemonstrativoResultado {

namespace {

// Groups: A revenue, B cost (code 5), C = A-B, D expenses, E = C-D+Z (Z comes later: ignored),
// Z an empty group of lines. Chart: 3 DESPESAS GERAIS > 301 ALUGUEL, 3 > 30201 ENERGIA (not on
// the statement), 4 INATIVA (inactive), 5 ZERADA, 6 DEPRECIACAO, 7 DEVEDORES DUVIDOSOS.
struct Demonstrativo1T {
    AmbienteFinanceiro a;
    // The fixture's constructor fills cli, tipoVenda and aPrazo, while nota and item are counters
    // that keep the generated ids unique within one test.
    int cli = 0, tipoVenda = 0, aPrazo = 0, nota = 0, item = 0;
    // Several expected values depend on this period: both ends count, and inicio.daysTo(fim) is 89
    // days.
    const QDate inicio{2026, 1, 1}, fim{2026, 3, 31};
    Demonstrativo1T()
    {
        // The codes are deliberately not in letter order: B has code 5 and C has code 3. Listing
        // the groups by code would give A, C, D, B, E, so the expected line lists also prove that
        // the letters decide the order.
        const struct {
            int cod;
            const char *id, *nome, *tipo, *formula;
        } grupos[] = {{1, "A", "RECEITA BRUTA", "G", nullptr},
                      {5, "B", "CUSTO DAS VENDAS", "G", nullptr},
                      {3, "C", "LUCRO BRUTO", "F", "A-B"},
                      {4, "D", "DESPESAS OPERACIONAIS", "G", nullptr},
                      {6, "E", "RESULTADO", "F", "C-D+Z"},
                      {7, "Z", "OUTROS", "G", nullptr}};
        // Groups of type G carry a null formula, not an empty text; only the F groups C and E have
        // one.
        for (const auto& g : grupos)
            a.executa(QStringLiteral("INSERT INTO GER_DRE (COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA) VALUES (?, ?, ?, ?, ?)"),
                      {g.cod, QLatin1String(g.id), QLatin1String(g.nome), QLatin1String(g.tipo),
                       g.formula ? QVariant(QLatin1String(g.formula)) : QVariant(QMetaType(QMetaType::QString))});
        // cod is the key the other tables refer to, and codpc is the text whose prefix forms the
        // hierarchy: 301 and 30201 both start with 3, so they are below it. A dre of 0 becomes
        // null, which keeps ENERGIA off the statement.
        const struct {
            int cod;
            const char *codpc, *nome, *ativo;
            int dre;
        } contas[] = {{1, "3", "DESPESAS GERAIS", "S", 4}, {2, "301", "ALUGUEL", "S", 4},     {3, "30201", "ENERGIA", "S", 0},
                      {4, "4", "INATIVA", "N", 4},         {5, "5", "ZERADA", "S", 4},        {6, "6", "DEPRECIACAO", "S", 4},
                      {7, "7", "DEVEDORES DUVIDOSOS", "S", 4}};
        // The balance starts at 9, a value no run here produces, so a test can tell an account
        // that was rewritten (even to 0) from one that was left untouched.
        for (const auto& c : contas)
            a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, COD_DRE, SALDO) VALUES (?, ?, ?, 'A', ?, ?, 9)"),
                      {c.cod, QLatin1String(c.nome), QLatin1String(c.codpc), QLatin1String(c.ativo),
                       c.dre ? QVariant(c.dre) : QVariant(QMetaType(QMetaType::Int))});
        // The splits written by these tests all point to this cost centre, so it must exist before
        // them.
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (1, 'LOJA', '1')"));
        cli = a.cliente(QStringLiteral("CLIENTE"));
        tipoVenda = 900;
        a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, VENDA) VALUES (900, 'VENDA', 'V')"));
        aPrazo = 901;
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO) VALUES (901, '30 DIAS', 1, 30)"));
        // An account counts as doubtful from 90 days overdue. The two parameters after this one
        // name the plan accounts, by key, whose lines receive the doubtful total (7) and the
        // depreciation (6).
        a.parametro(QStringLiteral("GR_DIAS_DEV_DUV"), QStringLiteral("90"));
        a.parametro(QStringLiteral("GR_PC_DEV_DUV"), QStringLiteral("7"));
        a.parametro(QStringLiteral("GR_PC_DEPRECIACAO"), QStringLiteral("6"));
    }
    // A closed sale: goods, a line costing `custo`, cash or on credit.
    int venda(const char* valor, const char* custo, bool prazo, const QDate& fechamento)
    {
        // Ids start at 5001, and item ids at 7001, which leaves the 8000 and 9000 ranges free for
        // rows a test inserts by hand.
        const int id = ++nota + 5000;
        // Issue and closing dates are the same, so the choice between them does not matter for
        // these sales. The payment condition alone separates credit from cash: code 901 for
        // credit, null for cash.
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTFECHAMENTO, "
                                 "VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO, VALORNOTA, CODCONDICAOPAGAMENTO) "
                                 "VALUES (?, '3', ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
                  {id, tipoVenda, cli, QString::number(id), fechamento, fechamento, QLatin1String(valor), QLatin1String(valor),
                   prazo ? QVariant(aPrazo) : QVariant(QMetaType(QMetaType::Int))});
        // The quantity is 1, so the unit cost given is also the whole cost of the sale.
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO) "
                                 "VALUES (?, ?, 1, 'M', ?)"),
                  {++item + 7000, id, QLatin1String(custo)});
        return id;
    }
    // Enters an account due and paid on the same day and assigns 100 % of it to one plan account,
    // so its full value falls on that account in the month of `pago`.
    void rateio(const char* tipo, const char* valor, int plano, const QDate& pago)
    {
        const int id = a.conta(cli, QLatin1String(tipo), QLatin1String(valor), pago, pago);
        a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, ?, 100)"),
                  {id, plano});
    }
    // An asset of 1.200,00 bought a year ago at 10 % a year over 10 years: 10,00 a month.
    void bem()
    {
        // 10 % of 1200 is 120 a year, or 10 a month. The purchase date is counted back from the
        // server date, the same date the tests hand to Apura, so the asset is one year into its
        // ten whenever the test runs.
        a.executa(QStringLiteral("INSERT INTO PAT_GRUPOBENS (CODGRUPOPATRIMONIO, NOME, DEPRECIACAO, TEMPO) VALUES (1, 'MOVEIS', 10, 10)"));
        a.executa(QStringLiteral("INSERT INTO PAT_PATRIMONIO (ID_BEM, CODGRUPOPATRIMONIO, NOME) VALUES (1, 1, 'BALCAO')"));
        a.executa(QStringLiteral("INSERT INTO PAT_ITENSPATRIMONIO (ID_ITEMPATRIMONIO, ID_BEM, VALOR, DTAQUISICAO) VALUES (1, 1, 1200, ?)"),
                  {DataServidor().addYears(-1)});
    }
    // The cast in the database gives the text with the column's own decimals, which is why the
    // tests compare with "150.00" or "0.00".
    QString saldo(int cod) { return a.texto(QStringLiteral("SELECT CAST(SALDO AS VARCHAR(20)) FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?"), {cod}); }
    // Expenses are chosen by payment date, and custoServico keeps its default; tests that need
    // another service cost or date set it on the returned copy.
    Opcoes opcoes(bool vistaEPrazo) const
    {
        Opcoes o;
        o.inicio = inicio;
        o.fim = fim;
        o.dataDespesas = Pagamento;
        o.vistaEPrazo = vistaEPrazo;
        return o;
    }
};

// Returns the first line with exactly this text, or nullptr when the statement has none. The
// pointer leads into d.linhas, so it is valid only while that statement lives and its list is
// unchanged.
const Linha* LinhaDe(const Demonstrativo& d, const QString& texto)
{
    for (const Linha& l : d.linhas)
        if (l.planoConta == texto) return &l;
    return nullptr;
}

// Gives each line as group letter, colon and account text, in statement order. A formula line has
// no account text, so group C shows up as just "C:".
QStringList Textos(const Demonstrativo& d)
{
    QStringList t;
    for (const Linha& l : d.linhas) t << l.idDre + QLatin1Char(':') + l.planoConta;
    return t;
}

} // namespace

// Follows one full set of figures: A is 100 + 50 = 150, B is 40 + 20 = 60, C is 90, D is 340 and E
// is 90 - 340 = -250. It then deletes the sales and runs again to check the statement without
// revenue.
TEST(DemonstrativoResultado, GruposFormulasHierarquiaEPercentuais)
{
    Demonstrativo1T f;
    f.venda("100.00", "40.00", false, {2026, 2, 10});
    f.venda("50.00", "20.00", true, {2026, 3, 5});
    f.venda("999.00", "1.00", false, {2026, 4, 1});   // after the period
    // Key 2 is account 301, which has a line of its own and also feeds account 3. Key 3 is 30201,
    // which has no group, so its 50 can only be seen through account 3.
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    f.rateio("P", "50.00", 3, {2026, 2, 2});
    // The period starts 89 days before its end, so this one was 11 days overdue at the start and
    // 100 at the end. The next was already 311 days overdue at the start and belongs to an earlier
    // statement.
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("80.00"), f.fim.addDays(-100));    // crossed 90 days in the period
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("70.00"), f.fim.addDays(-400));    // doubtful long before
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("60.00"), f.fim.addDays(-10));     // not overdue enough
    f.bem();

    const Demonstrativo d = Apura(f.opcoes(true), DataServidor());
    // Within D the lines follow the account names, not the chart codes. INATIVA and ZERADA give no
    // line, and Z disappears because it has no lines at all.
    EXPECT_EQ(Textos(d), (QStringList{"A:VENDA A VISTA", "A:VENDA A PRAZO", "B:CUSTO DA VENDA A VISTA", "B:CUSTO DA VENDA A PRAZO", "C:",
                                      "D:ALUGUEL", "D:DEPRECIACAO", "D:DESPESAS GERAIS", "D:DEVEDORES DUVIDOSOS", "E:"}));
    // 3 receives its own code and those below it (301 and 30201); a period of three months adds
    // one month of depreciation.
    EXPECT_EQ(LinhaDe(d, QStringLiteral("DESPESAS GERAIS"))->valor, Currency(150));
    EXPECT_EQ(LinhaDe(d, QStringLiteral("ALUGUEL"))->valor, Currency(100));
    EXPECT_EQ(LinhaDe(d, QStringLiteral("DEPRECIACAO"))->valor, Currency(10));
    EXPECT_EQ(LinhaDe(d, QStringLiteral("DEVEDORES DUVIDOSOS"))->valor, Currency(80));
    EXPECT_EQ(d.totalDoGrupo(QStringLiteral("A")), Currency(150));
    EXPECT_EQ(d.totalDoGrupo(QStringLiteral("B")), Currency(60));
    EXPECT_EQ(d.totalDoGrupo(QStringLiteral("C")), Currency(90));
    // 100 + 10 + 150 + 80. The rent is in here twice, once on its own line and once inside the 150
    // of DESPESAS GERAIS, because a group total adds its lines as they are printed, parents and
    // children alike.
    EXPECT_EQ(d.totalDoGrupo(QStringLiteral("D")), Currency(340));
    EXPECT_EQ(d.totalDoGrupo(QStringLiteral("E")), Currency(-250));   // Z, a later group, is left out
    EXPECT_EQ(d.receitaBruta, Currency(150));
    // percentual1 is the share within the line's own group, 100 of 150 here. percentual2 is the
    // share of gross revenue, so the cash cost of 40 is 66.67 of the 60 in B but 26.67 of the 150
    // of revenue.
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("VENDA A VISTA"))->percentual1, 66.67);
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("CUSTO DA VENDA A VISTA"))->percentual1, 66.67);
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("CUSTO DA VENDA A VISTA"))->percentual2, 26.67);
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("ALUGUEL"))->percentual2, 66.67);
    EXPECT_EQ(d.percentualDoGrupo(QStringLiteral("B")), 40.0);
    // Every account's balance is stored: the inactive and zero ones at 0.
    EXPECT_EQ(f.saldo(1), QStringLiteral("150.00"));
    // ENERGIA is stored although it has no line on the statement: belonging to a group decides
    // what is shown, not what is saved.
    EXPECT_EQ(f.saldo(3), QStringLiteral("50.00"));
    // The seeded 9 has been replaced by 0, so an inactive account is reset instead of keeping an
    // old balance.
    EXPECT_EQ(f.saldo(4), QStringLiteral("0.00"));
    EXPECT_EQ(f.saldo(7), QStringLiteral("0.00"));   // the doubtful total is the line's, not the account's

    // One sales line; with no revenue above 0 there is no revenue share anywhere.
    f.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E'"));
    // The expenses are untouched and D is still 340 after this second run, which shows that
    // balances are worked out afresh and not added to the ones already stored.
    const Demonstrativo vazio = Apura(f.opcoes(false), DataServidor());
    EXPECT_EQ(LinhaDe(vazio, QStringLiteral("VENDAS DE MERCADORIAS")), nullptr);   // 0: removed
    EXPECT_EQ(vazio.receitaBruta, Currency());
    EXPECT_FALSE(vazio.percentualDoGrupo(QStringLiteral("D")));
    // With revenue at 0 the share of revenue stays 0 on each line, while the share within the
    // group is still calculated.
    for (const Linha& l : vazio.linhas) EXPECT_EQ(l.percentual2, 0.0) << l.planoConta.toStdString();
    EXPECT_DOUBLE_EQ(LinhaDe(vazio, QStringLiteral("ALUGUEL"))->percentual1, 29.41);   // 100 of 340
}

// A is 150 of goods plus 200 + 30 of services, 380 in all. The printed subtotal of 150 is one of
// the lines of A, so adding it as well would give 530.
TEST(DemonstrativoResultado, ServicosDaOficinaESubtotalNaoContado)
{
    Demonstrativo1T f;
    // The parameter has to name an existing line of business; this one, the mechanical workshop,
    // is the setting under which the service lines are expected.
    f.a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (31, 'OFICINA MECANICA')"));
    f.a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("31"));
    f.venda("100.00", "40.00", false, {2026, 2, 10});
    // Services on a credit sale only: 200 of service, 30 outside, 25 of consumption material.
    const int os = f.venda("50.00", "20.00", true, {2026, 3, 5});
    f.a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, VALORCONSUMO, VALORDESCONTOSERVICO) "
                               "VALUES (?, 200, 30, 25, 0)"),
                {os});

    // linhas is the complete list in order, so an extra, missing or misplaced line fails the case.
    struct Caso {
        bool vistaEPrazo;
        CustoServico custo;
        QStringList linhas;
        Currency totalB;
    };
    // With separate cash and credit lines, a subtotal comes between goods and services; with a
    // single goods line there is none. Consumption material adds 25 to the cost, 60 + 25 = 85,
    // while Nenhum drops the service cost line and leaves 60. D has no lines because this test
    // enters no expenses.
    const Caso casos[] = {
        {true, CustoServico::MaterialConsumo,
         {"A:VENDA A VISTA", "A:VENDA A PRAZO", "A:                        Total das Vendas:", "A:VENDA DE SERVICOS",
          "B:CUSTO DA VENDA A VISTA", "B:CUSTO DA VENDA A PRAZO", "B:                        Total dos Custos:", "B:CUSTO DE SERVICOS", "C:",
          "E:"},
         Currency(85)},
        {false, CustoServico::Nenhum, {"A:VENDAS DE MERCADORIAS", "A:VENDA DE SERVICOS", "B:CUSTO DAS MERCADORIAS", "C:", "E:"}, Currency(60)},
    };
    for (const Caso& c : casos) {
        Opcoes o = f.opcoes(c.vistaEPrazo);
        o.custoServico = c.custo;
        const Demonstrativo d = Apura(o, DataServidor());
        EXPECT_EQ(Textos(d), c.linhas);
        // The subtotal line is not counted again.
        EXPECT_EQ(d.totalDoGrupo(QStringLiteral("A")), Currency(380));
        EXPECT_EQ(d.totalDoGrupo(QStringLiteral("B")), c.totalB);
        // The formula has to use the group totals without the subtotal line: 380 - 85 = 295 in the
        // first case and 380 - 60 = 320 in the second.
        EXPECT_EQ(d.totalDoGrupo(QStringLiteral("C")), Currency(380) - c.totalB);
    }
}

TEST(DemonstrativoResultado, ReceitaDaPrimeiraContaEAcrescimos)
{
    Demonstrativo1T f;
    f.a.parametro(QStringLiteral("CO_TOT_REC"), QStringLiteral("2"));
    // Names the plan account, by key, that receives the surcharges of the period's sales; key 5 is
    // ZERADA, which otherwise would have no balance and no line.
    f.a.parametro(QStringLiteral("VE_PC_ACRESCIMOS_NV"), QStringLiteral("5"));
    const int id = f.venda("100.00", "40.00", false, {2026, 2, 10});
    // The helper writes a surcharge of 0, so it is set afterwards; this must happen before Apura
    // reads the notes.
    f.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORACRESCIMO = 12 WHERE ID_MOVIMENTO = ?"), {id});
    // Rent of 100 rises to account 3, the first of the chart, and becomes the balance the revenue
    // line is expected to show.
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    // "Total à vista e à prazo" is off with CO_TOT_REC 2: one line with the first account's balance.
    const Demonstrativo d = Apura(f.opcoes(true), DataServidor());
    // An ASSERT, so that the test stops here when the line is missing instead of following a null
    // pointer in the next check.
    ASSERT_TRUE(LinhaDe(d, QStringLiteral("TOTAL DAS RECEITAS")));
    EXPECT_EQ(LinhaDe(d, QStringLiteral("TOTAL DAS RECEITAS"))->valor, Currency(100));
    EXPECT_EQ(LinhaDe(d, QStringLiteral("VENDA A VISTA")), nullptr);
    EXPECT_EQ(LinhaDe(d, QStringLiteral("CUSTO DAS MERCADORIAS"))->valor, Currency(40));
    // The surcharges start the balance of their account: 5 shows them.
    EXPECT_EQ(LinhaDe(d, QStringLiteral("ZERADA"))->valor, Currency(12));
    EXPECT_EQ(f.saldo(5), QStringLiteral("12.00"));
}

TEST(DemonstrativoResultado, FalhaAoGravarMantemOsSaldosAnteriores)
{
    Demonstrativo1T f;
    // Without this payment accounts 1 and 2 would have nothing to receive. With it a successful
    // run would store 100 in both, clearly different from the seeded 9.
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    // The database refuses one account's balance: nothing of the run is stored.
    f.a.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_DRE 'saldo recusado'"));
    // The trigger fires on updates only and rejects just key 6, so the other accounts could be
    // written; only undoing the whole run leaves them as they were.
    f.a.executa(QStringLiteral("CREATE TRIGGER T_TESTE_DRE FOR GER_PLANOCONTA BEFORE UPDATE AS BEGIN "
                               "IF (NEW.CODPLANOCONTA = 6) THEN EXCEPTION E_TESTE_DRE; END"));
    // The database error must reach the caller and not be swallowed, otherwise the user would see
    // a statement whose balances were never saved.
    EXPECT_ANY_THROW(Apura(f.opcoes(false), DataServidor()));
    // Keys 1 and 2 would have become 100 and key 4 would have become 0, so 9.00 on all three means
    // none of the new balances remained.
    for (int cod : {1, 2, 4}) EXPECT_EQ(f.saldo(cod), QStringLiteral("9.00")) << cod;
}

// The statement sums the tables through their date indexes; its figures must be those of the
// views the other reports read (the cost view, the note view, the split view, the accounts view),
// whatever the date columns: a month of every kind of row the views leave out or count.
TEST(DemonstrativoResultado, SomasDasTabelasSaoAsDasVisoes)
{
    Demonstrativo1T f;
    f.a.parametro(QStringLiteral("VE_PC_ACRESCIMOS_NV"), QStringLiteral("5"));
    // The same account as for the doubtful receivables, so the DEVEDORES DUVIDOSOS line must hold
    // two sums: those still open at the end of the period and those received during it.
    f.a.parametro(QStringLiteral("GR_PC_REC_DEV_DUV"), QStringLiteral("7"));
    f.a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (31, 'OFICINA MECANICA')"));
    f.a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("31"));
    f.a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, VENDA, BAIXASALDO, BAIXAGRADE, GERAPARCELA) "
                               "VALUES (902, 'ORCAMENTO', 'N', 'N', 'N', 'N')"));
    f.a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, VENDA) VALUES (903, 'SERVICO', 'S')"));
    f.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO) VALUES (902, 'A VISTA', 1, 0)"));
    f.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO) VALUES (903, '3X', 3, 30)"));
    // Sales: emitted in one month and closed in another, a quote kind, a service kind, a note of
    // no kind, one deleted, one still open, one before the period; lines of a kit and of a kind
    // the cost leaves out; services with their cost; surcharges and discounts.
    struct Nota {
        int tipo;
        QVariant condicao;
        QDate emissao, fechamento;
        const char* status;
        const char *mercadorias, *desconto, *acrescimo;
    };
    // A typed null integer, used for a note without a payment condition and also for one without a
    // kind.
    const QVariant semCondicao(QMetaType(QMetaType::Int));
    // The date column changes which notes count. By closing date the 80.00 note is in and the
    // 60.00 one is out; by issue date it is the other way round. The quote, the deleted note, the
    // open one and the one from November must stay out of the sales in both cases.
    const Nota notas[] = {
        {900, semCondicao, {2026, 1, 20}, {2026, 2, 3}, nullptr, "100.00", "5.00", "2.50"},
        {900, 901, {2025, 12, 28}, {2026, 1, 4}, nullptr, "80.00", "0", "0"},
        {900, 902, {2026, 3, 30}, {2026, 4, 2}, nullptr, "60.00", "1.00", "0"},
        {902, semCondicao, {2026, 2, 1}, {2026, 2, 1}, nullptr, "70.00", "0", "7.00"},
        {903, 903, {2026, 2, 5}, {2026, 2, 6}, nullptr, "40.00", "0", "3.00"},
        {0, semCondicao, {2026, 2, 7}, {2026, 2, 8}, nullptr, "30.00", "0", "1.00"},
        {900, semCondicao, {2026, 2, 9}, {2026, 2, 9}, "E", "500.00", "0", "50.00"},
        {900, semCondicao, {2026, 2, 10}, QDate(), nullptr, "20.00", "0", "0"},
        {900, semCondicao, {2025, 11, 10}, {2025, 11, 10}, nullptr, "90.00", "0", "4.00"},
    };
    // Notes are numbered from 8001 in list order, and the rows below refer to 8001, 8005 (service
    // kind) and 8007 (deleted) by number. Inserting or moving a note in the list changes what
    // those rows point to.
    int id = 8000, item = 9000;
    for (const Nota& n : notas) {
        ++id;
        f.a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTFECHAMENTO, "
                                   "VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO, VALORNOTA, CODCONDICAOPAGAMENTO, STATUS) "
                                   "VALUES (?, '3', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, n.tipo ? QVariant(n.tipo) : semCondicao, f.cli, QString::number(id), n.emissao,
                     n.fechamento.isValid() ? QVariant(n.fechamento) : QVariant(QMetaType(QMetaType::QDate)), QLatin1String(n.mercadorias),
                     QLatin1String(n.desconto), QLatin1String(n.acrescimo), QLatin1String(n.mercadorias), n.condicao,
                     n.status ? QVariant(QLatin1String(n.status)) : QVariant(QMetaType(QMetaType::QString))});
        // Three lines: goods at 1/3 of a cent more than a round cost, a kit component, a line kind
        // the cost leaves out.
        f.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO) "
                                   "VALUES (?, ?, 3, 'M', 3.33333)"),
                    {++item, id});
        f.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO, KIT) "
                                   "VALUES (?, ?, 1, 'A', 50, 'S')"),
                    {++item, id});
        // At 70 against the 9.99999 of the goods line, a wrongly counted line would change the
        // cost far beyond any rounding.
        f.a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO) "
                                   "VALUES (?, ?, 1, 'X', 70)"),
                    {++item, id});
    }
    // Note 8005 has services of 200 less a discount of 10, plus 30 of outside work and 25 of
    // consumption material.
    f.a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, VALORCONSUMO, VALORDESCONTOSERVICO) "
                               "VALUES (8005, 200, 30, 25, 10)"));
    f.a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, QUANTIDADE, PRECOCUSTO) VALUES (1, 8005, 1, 33.10)"));
    // Note 8001 gets a service cost but no service order row, so the cost must be found even where
    // the order is absent.
    f.a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, QUANTIDADE, PRECOCUSTO) VALUES (2, 8001, 1, 12.00)"));

    // Shares: instalments with every date in a different place, split 1/3 (a cent of rounding per
    // share), one deleted, one of a deleted sale; cash movements settling no instalment (counted,
    // pending, cancelled) and one settling an instalment.
    const auto parcela = [&](const char* tipo, const char* valor, const QDate& emissao, const QDate& vencimento, const QDate& pagamento,
                             const QDate& lancamento, const char* status, int movimento) {
        const int c = f.a.conta(f.cli, QLatin1String(tipo), QLatin1String(valor), vencimento, pagamento, movimento);
        // Sets the dates and status that the helper does not take. A paid instalment gets a paid
        // value one cent below its nominal value, 99.99 for 100.00, so using the wrong one of the
        // two amounts changes the sums.
        f.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = ?, DTLANCAMENTO = ?, STATUS = ?, VALORPAGO = IIF(DTPAGAMENTO IS NULL, NULL, VALOR - 0.01) "
                                   "WHERE ID_CONTA = ?"),
                    {emissao, lancamento, status ? QVariant(QLatin1String(status)) : QVariant(QMetaType(QMetaType::QString)), c});
        // Three shares of 33.3333 % do not add up to exactly 100 %. Keys 2 and 3 both lie under
        // account 3, which therefore gathers two of the three shares, while key 5 stands alone.
        for (int plano : {2, 3, 5})
            f.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, ?, 33.3333)"),
                        {c, plano});
        return c;
    };
    // Inside the period by due and payment date only; issue and entry fall outside. The next one
    // is the reverse: issued and entered inside it, due in April and never paid. Each date column
    // therefore selects a different set.
    parcela("P", "100.00", {2025, 12, 20}, {2026, 1, 10}, {2026, 2, 15}, {2026, 4, 1}, nullptr, 0);
    parcela("P", "45.45", {2026, 1, 5}, {2026, 4, 10}, QDate(), {2026, 1, 6}, nullptr, 0);
    parcela("R", "200.00", {2026, 2, 5}, {2026, 3, 5}, {2026, 3, 6}, {2025, 12, 1}, nullptr, 0);
    parcela("P", "999.00", {2026, 2, 5}, {2026, 2, 5}, {2026, 2, 5}, {2026, 2, 5}, "E", 0);
    // The instalment itself is active; it is the note it belongs to, 8007, that is deleted.
    parcela("R", "31.00", {2026, 2, 6}, {2026, 2, 6}, {2026, 2, 7}, {2026, 2, 6}, nullptr, 8007);
    const int paga = parcela("R", "17.00", {2026, 2, 6}, {2026, 2, 6}, {2026, 2, 7}, {2026, 2, 6}, nullptr, 0);
    // Updates the cash register if number 1 already exists and inserts it otherwise, so the test
    // does not depend on what the environment has set up.
    f.a.executa(QStringLiteral("UPDATE OR INSERT INTO CXA_CAIXA (CODCAIXA, NOME) VALUES (1, 'CAIXA') MATCHING (CODCAIXA)"));
    int mov = 0;
    const auto caixa = [&](const char* tipo, const char* status, const char* valor, const QDate& data, QVariant conta) {
        f.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, ID_CONTA, TIPO, STATUS, VALOR, DTMOVIMENTO) "
                                   "VALUES (?, 1, ?, ?, ?, ?, ?)"),
                    {++mov, conta, QLatin1String(tipo), QLatin1String(status), QLatin1String(valor), data});
        // Only 66.6667 % is assigned, all of it to key 3, so 10.00 gives 6.66667 to 30201 and the
        // same to account 3 above it.
        f.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAPCCC (ID_CAIXAMOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, 3, 66.6667)"),
                    {mov});
    };
    const QVariant semConta(QMetaType(QMetaType::Int));
    caixa("S", "C", "10.00", {2026, 1, 15}, semConta);
    caixa("E", "N", "20.00", {2026, 3, 15}, semConta);
    caixa("S", "X", "30.00", {2026, 2, 15}, semConta);
    // Settles the instalment kept in `paga`, which already has shares of its own; counting this
    // movement too would enter the same payment twice.
    caixa("S", "C", "40.00", {2026, 2, 16}, paga);
    caixa("S", "C", "50.00", {2026, 5, 16}, semConta);
    // Doubtful receivables around the 90 days before the end, paid after it, paid in the period,
    // of a deleted sale, deleted.
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("11.00"), f.fim.addDays(-90));
    // The upper limit is 90 + 89 + 1 = 180 days overdue at the end: this one, at 180, still
    // counts, and the next, at 181, does not. At the lower limit 90 days count and 89 do not.
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("12.00"), f.fim.addDays(-90 - 90));
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("13.00"), f.fim.addDays(-90 - 91));
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("14.00"), f.fim.addDays(-89));
    // Paid three days after the end, so at the end of the period it was still open and counts as
    // doubtful. The next two were paid inside the period, one of them on its first day, and belong
    // to the received sum.
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("15.00"), f.fim.addDays(-120), f.fim.addDays(3));
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("16.00"), f.fim.addDays(-200), f.fim.addDays(-5));
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("17.00"), f.fim.addDays(-91), f.inicio);
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("18.00"), f.fim.addDays(-100), QDate(), 8007);
    const int apagada = f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("19.00"), f.fim.addDays(-100));
    f.a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {apagada});

    // Runs a query that returns a single text and turns it into money. A SUM over no rows is null
    // and gives no amount, so it is read as zero.
    const auto moeda = [&](const QString& sql, const QVariantList& v) { return Currency::deTexto(f.a.texto(sql, v)).value_or(Currency()); };
    // Indexed by the value of dataDespesas, so the order must match that of the enum from Emissao
    // to PlanoContas.
    static const char* const colunas[] = {"DTEMISSAO", "DTVENCIMENTO", "DTPAGAMENTO", "DTLANCAMENTO"};
    QSet<QString> somasDiferentes;   // the cases must not agree by being empty
    // Sales date and expense date are independent options, so each pairing gets its own run. The
    // runs share one database, and each overwrites the balances of the one before, which is why
    // they are checked inside the loop.
    for (bool porEmissao : {false, true})
        for (int data = Emissao; data <= PlanoContas; ++data) {
            Opcoes o = f.opcoes(false);
            o.vendasPorEmissao = porEmissao;
            o.dataDespesas = data;
            o.custoServico = CustoServico::ConsumoETerceiros;
            const Demonstrativo d = Apura(o, DataServidor());
            const QString vendas = QStringLiteral("FROM VW_NOTAFISCAL_CUSTO M WHERE (M.VENDA IS NULL OR M.VENDA = 'V' OR M.VENDA = 'S') "
                                                  "AND M.TIPO = 'ORCAMENTO' AND NOT M.DTFECHAMENTO IS NULL AND M.%1 >= ? AND M.%1 <= ?")
                                       .arg(porEmissao ? QStringLiteral("DTEMISSAO") : QStringLiteral("DTFECHAMENTO"));
            const QString caso = QStringLiteral("%1/%2").arg(porEmissao).arg(data);
            EXPECT_EQ(d.totalDoGrupo(QStringLiteral("A")),
                      moeda(QStringLiteral("SELECT CAST(SUM(M.VALORMERCADORIAS - M.VALORDESCONTO + M.VALORACRESCIMO + M.VLRLIQSERVICO + "
                                           "M.VALOREXTERNO) AS VARCHAR(30)) ") + vendas,
                            {o.inicio, o.fim}))
                << caso.toStdString();
            // The cost includes both consumption and service cost because the run asked for
            // ConsumoETerceiros; the query has to follow that option.
            EXPECT_EQ(d.totalDoGrupo(QStringLiteral("B")),
                      moeda(QStringLiteral("SELECT CAST(SUM(M.TOTALCUSTO + M.VALORCONSUMO + M.CUSTOSERVICO) AS VARCHAR(30)) ") + vendas,
                            {o.inicio, o.fim}))
                << caso.toStdString();
            // (Services of the workshop are in the period whichever date chooses the notes.)
            // Every account's stored balance: its code's shares and those below it, with the
            // surcharges of the notes closed in the period on account 5.
            const Currency acrescimos = moeda(QStringLiteral("SELECT CAST(COALESCE(SUM(VALORACRESCIMO), 0) AS VARCHAR(30)) FROM VW_NOTAFISCAL "
                                                             "WHERE TIPO = 'ORCAMENTO' AND TIPO_O = 'N' AND NOT DTFECHAMENTO IS NULL "
                                                             "AND DTFECHAMENTO >= ? AND DTFECHAMENTO <= ?"),
                                              {o.inicio, o.fim});
            for (int cod : {1, 2, 3, 5}) {
                // The prefix test collects an account and those below it: "3" matches 3, 301 and
                // 30201. TRIM is needed because a code padded with spaces would not be a prefix of
                // the longer ones.
                Currency esperado = moeda(QStringLiteral("SELECT CAST(COALESCE(SUM(CC.PVALORREAL), 0) AS VARCHAR(30)) FROM VW_PCCC_COMPLETA CC "
                                                         "WHERE CC.%1 BETWEEN ? AND ? AND CC.CODPC STARTING WITH "
                                                         "(SELECT TRIM(CODPC) FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?)")
                                              .arg(QLatin1String(colunas[data])),
                                          {o.inicio, o.fim, cod});
                // The surcharges go by closing date whichever dates this run uses for sales and
                // expenses, so the same amount is added in all the cases.
                if (cod == 5) esperado += acrescimos;
                somasDiferentes << esperado.formatado();
                EXPECT_EQ(Currency::deTexto(f.saldo(cod)).value_or(Currency()), esperado) << caso.toStdString() << " conta " << cod;
            }
            // A line with value 0 is removed from the statement, so a missing line is compared as
            // zero. The expected value adds the receivables open at the end, 11 + 12 + 15 = 38
            // among the active ones, to those received in the period, 16 + 17 = 33.
            EXPECT_EQ(LinhaDe(d, QStringLiteral("DEVEDORES DUVIDOSOS")) ? *LinhaDe(d, QStringLiteral("DEVEDORES DUVIDOSOS"))->valor : Currency(),
                      moeda(QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR), 0) AS VARCHAR(30)) FROM VW_CONTAS WHERE TIPO = 'R' "
                                           "AND (CAST(? AS DATE) - DTVENCIMENTO) >= 90 AND (CAST(? AS DATE) - DTVENCIMENTO) <= ? "
                                           "AND (DTPAGAMENTO IS NULL OR DTPAGAMENTO > ?)"),
                            {o.fim, o.fim, 90 + o.inicio.daysTo(o.fim) + 1, o.fim}) +
                          moeda(QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR), 0) AS VARCHAR(30)) FROM VW_CONTAS WHERE TIPO = 'R' "
                                               "AND (CAST(? AS DATE) - DTVENCIMENTO) > 90 AND NOT DTPAGAMENTO IS NULL "
                                               "AND DTPAGAMENTO >= ? AND DTPAGAMENTO <= ?"),
                                {o.fim, o.inicio, o.fim}))
                << caso.toStdString();
        }

    // The result statement's sales by closing month, from the same sums, against the cost view
    // (consumption and third-party service cost taken off the profit).
    const Apuracao::Vendas v = Apuracao::VendasDoPeriodo(f.inicio, f.fim, 2);
    int mesesComVenda = 0;
    // All twelve months are compared, although the period covers three, so an amount placed in a
    // month outside it would be noticed.
    for (int mes = 1; mes <= 12; ++mes) {
        const QString doMes = QStringLiteral("FROM VW_NOTAFISCAL_CUSTO M WHERE (M.VENDA IS NULL OR M.VENDA IN ('V', 'S')) AND M.TIPO = 'ORCAMENTO' "
                                             "AND M.DTFECHAMENTO BETWEEN ? AND ? AND M.MES = ?");
        const Currency receita = moeda(QStringLiteral("SELECT CAST(COALESCE(SUM(M.VALORMERCADORIAS - M.VALORDESCONTO + M.VALORACRESCIMO + "
                                                      "M.VLRLIQSERVICO + M.VALOREXTERNO), 0) AS VARCHAR(30)) ") + doMes,
                                       {f.inicio, f.fim, mes});
        // Profit is the revenue above less goods cost, consumption material and service cost.
        const Currency lucro = moeda(QStringLiteral("SELECT CAST(COALESCE(SUM(M.VALORMERCADORIAS - M.VALORDESCONTO + M.VALORACRESCIMO - M.TOTALCUSTO + "
                                                    "M.VLRLIQSERVICO + M.VALOREXTERNO - M.VALORCONSUMO - M.CUSTOSERVICO), 0) AS VARCHAR(30)) ") + doMes,
                                     {f.inicio, f.fim, mes});
        EXPECT_EQ(v.receita[size_t(mes - 1)], receita) << "mês " << mes;
        EXPECT_EQ(v.lucro[size_t(mes - 1)], lucro) << "mês " << mes;
        if (receita != Currency()) ++mesesComVenda;
    }
    // Keeps the comparison from passing on zeros alone: by closing date there are sales in January
    // (80.00) and in February.
    EXPECT_GE(mesesComVenda, 2);
}

TEST(JanelaDemonstrativoResultado, PeloMenuGerencial)
{
    Demonstrativo1T f;
    f.venda("100.00", "40.00", false, {2026, 2, 10});
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    // Must exist before the report is printed, since it records the previews that are read at the
    // end.
    SaidaGravada saida;
    // The script is handed over before the menu opens the window, and runs once it is there. Dates
    // and options are set before btnImprimir because the calculation reads them when the button is
    // clicked.
    f.a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate({2026, 1, 1});
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate({2026, 3, 31});
        t.escolhe(QStringLiteral("cbData2"), QStringLiteral("Dt.Pagamento"));
        t.escolhe(QStringLiteral("rgVen"), QStringLiteral("Total à vista e à prazo"));
        t.clica(QStringLiteral("btnImprimir"));
        EXPECT_TRUE(t.texto(QStringLiteral("meProc")).contains(QStringLiteral("Aguarde! Calculando Percentuais...")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    {
        // The main window lives only in this block and is gone before the recorded preview is
        // examined.
        PrincipalTeste pr(f.a);
        pr.menu({QStringLiteral("Gerencial"), QStringLiteral("Relatórios Gerenciais"), QStringLiteral("DRE")});
        EXPECT_TRUE(pr.temMenu({QStringLiteral("Gerencial"), QStringLiteral("Cadastro de Grupos DRE")}));
    }
    // An ASSERT because the next line reads the first preview and its first page without checking
    // that they exist.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    // Each text must match a whole printed item. Gross profit is 100 - 40 = 60,00 and the cost is
    // 40,00% of revenue. Rent counts on its own line and in DESPESAS GERAIS, 200 in all, so the
    // result is 60 - 200 = -140,00.
    for (const char* x : {"Demonstrativo de Resultado - 01/01/2026 à 31/03/2026", "RECEITA BRUTA", "VENDA A VISTA", "LUCRO BRUTO",
                          "CUSTO DA VENDA A VISTA", "ALUGUEL", "301", "Total:", "60,00", "40,00%", "100,00%", "-140,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x << " | " << t.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("VENDA A PRAZO")));   // 0: removed
}

} // namespace DemonstrativoResultado
