// The accounts browser's tools on one instalment or on its customer: the cheque that paid it, the
// cost-centre split with the exam adjustment of occupational medicine, the collection reminder
// and the collection letters.
#include "finance/FerramentasContas.h"
#include "finance/formContaCadastro.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

Currency R(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

// Rows of the split are told apart by these codes: 31 is the exam plan, 32 another plan whose
// value an adjustment must leave alone. Cost centre 7 is for a row that has to be created and
// differs from the 1 in the prepared rows, so a new row can be recognised.
constexpr int PlanoExame = 31, PlanoConsulta = 32, CentroPadrao = 7;

// Common ground for the browser tests: one customer, the occupational medicine line of business,
// and helpers that write rows and read the split back. Members are initialised in declaration
// order, so the environment is up before DataServidor() is called.
struct Ferramentas {
    AmbienteFinanceiro a;
    int cliente = 0;
    QDate hoje = DataServidor();
    Ferramentas()
    {
        cliente = a.cliente(QStringLiteral("CLINICA SAO LUCAS"));
        // The reminder test reads its text and date from this table, so the customer needs a row
        // in it.
        a.executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR) VALUES (?)"), {cliente});
        a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (91, 'MEDICINA DO TRABALHO')"));
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("91"));
        a.parametro(QStringLiteral("MT_PC_PADRAO_EXAME"), QString::number(PlanoExame));
        a.parametro(QStringLiteral("CO_CC_PARAO"), QString::number(CentroPadrao));
    }
    // PERCENTUAL is left out of the insert, so a percentage other than zero in a later read was
    // written by the adjustment.
    void rateio(int conta, int plano, const char* valor)
    {
        a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, VALOR) VALUES (?, 1, ?, ?)"),
                  {conta, plano, QString::fromLatin1(valor)});
    }
    // The next id is the highest plus one, and COALESCE starts an empty table at 1. VALOR is the
    // price of one exam, so two at 50 count as 100.
    void exame(int conta, const char* nome, int quantidade, const char* valor)
    {
        a.executa(QStringLiteral("INSERT INTO CNT_CONTAEXAME (ID_CONTAEXAME, ID_CONTA, EXAME, QUANTIDADE, VALOR, TIPO) "
                                 "VALUES ((SELECT COALESCE(MAX(ID_CONTAEXAME), 0) + 1 FROM CNT_CONTAEXAME), ?, ?, ?, ?, 'E')"),
                  {conta, QString::fromLatin1(nome), quantidade, QString::fromLatin1(valor)});
    }
    // Joins the rows into one text, centre/plan=value:percentage, ordered by plan and then by
    // centre. A single comparison thus also catches an extra or missing row.
    QString rateioGravado(int conta)
    {
        return a.texto(QStringLiteral("SELECT LIST(CODCENTROCUSTO || '/' || CODPLANOCONTA || '=' || VALOR || ':' || PERCENTUAL, ' ') FROM "
                                      "(SELECT * FROM CNT_CONTAPCCC WHERE ID_CONTA = ? ORDER BY CODPLANOCONTA, CODCENTROCUSTO)"),
                       {conta});
    }
    // The steps for the browser are queued first and the handlers for the dialogs it opens after
    // them, in the order they will appear. All of this has to happen before AbreContas, because
    // the clicks run while the browser is open.
    void navegador(std::function<void(Tela&)> passos, QList<DialogosRoteiro::AcaoModal> depois = {})
    {
        a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
        for (auto& d : depois) a.dialogos.naJanela(d);
        TformContaCadastro::AbreContas(nullptr, QStringLiteral("R"), QStringLiteral("CLF"), cliente);
    }
};

} // namespace

// Follows the two steps of an adjustment. DeslocamentoExames takes the gap between the exam row
// and the exams' total before editing; CalculaAjusteExames adds that gap to the new total. In the
// first case 120 - 150 = -30, then 200 - 30 = 170, and the instalment becomes 170 + 180 = 350.
TEST(AjusteExames, ValorERateioSeguemOsExames)
{
    using FerramentasContas::LinhaRateio;
    const QList<LinhaRateio> comExame = {{1, PlanoExame, R("120"), 40, false}, {1, PlanoConsulta, R("180"), 60, false}};
    struct Caso {
        const char* nome;
        QList<LinhaRateio> rateio;
        const char *antes, *depois, *valorFinal;
        QList<std::pair<int, const char*>> valores;   // plan -> value after
        QList<double> percentuais;
    } casos[] = {
        // The exams were worth 30,00 more than the exam row: that offset stays.
        {"exames sobem", comExame, "150", "200", "350", {{PlanoExame, "170"}, {PlanoConsulta, "180"}}, {48.5714, 51.4286}},
        {"exames iguais", comExame, "150", "150", "300", {{PlanoExame, "120"}, {PlanoConsulta, "180"}}, {40, 60}},
        {"sem exame no rateio", {{1, PlanoConsulta, R("300"), 100, false}}, "0", "80", "380", {{PlanoConsulta, "300"}, {PlanoExame, "80"}},
         {78.9474, 21.0526}},
        // Every exam removed: the exam part leaves the instalment and its row, so the split still adds up.
        {"exames removidos", {{1, PlanoExame, R("150"), 50, false}, {1, PlanoConsulta, R("150"), 50, false}}, "150", "0", "150",
         {{PlanoExame, "0"}, {PlanoConsulta, "150"}}, {0, 100}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Currency desloc = FerramentasContas::DeslocamentoExames(c.rateio, PlanoExame, R(c.antes));
        // 300 is the value before the edit and equals the sum of the rows in each case. The sum
        // must hold afterwards too: without an exam row, 300 + 80 = 380.
        const auto r = FerramentasContas::CalculaAjusteExames(c.rateio, R("300"), PlanoExame, CentroPadrao, desloc, R(c.depois));
        EXPECT_EQ(r.valorConta, R(c.valorFinal));
        ASSERT_EQ(r.rateio.size(), c.valores.size());
        for (int i = 0; i < r.rateio.size(); ++i) {
            EXPECT_EQ(r.rateio[i].codPlanoConta, c.valores[i].first);
            EXPECT_EQ(r.rateio[i].valor, R(c.valores[i].second));
            if (QLatin1String(c.nome) != QLatin1String("exames iguais")) {
                // The tight tolerance requires percentages already rounded to four decimals: 170 /
                // 350 has to come out as 48.5714.
                EXPECT_NEAR(r.rateio[i].percentual, c.percentuais[i], 1e-9);
            }
        }
        // A row created by the adjustment comes after the existing ones and takes the default cost
        // centre, since no exam row was there to give one.
        if (r.rateio.last().nova) {
            EXPECT_EQ(r.rateio.last().codCentroCusto, CentroPadrao);
        }
    }
}

TEST(FerramentasNavegador, CentroDeCustoAjustaContaAbertaPelosExames)
{
    Ferramentas f;
    const int aberta = f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("300.00"), f.hoje.addDays(10));
    f.rateio(aberta, PlanoExame, "120");
    f.rateio(aberta, PlanoConsulta, "180");
    // The exams total 2 x 50 + 50 = 150 against an exam row of 120, so the gap of -30 has to
    // survive the edit.
    f.exame(aberta, "AUDIOMETRIA", 2, "50");
    f.exame(aberta, "ACUIDADE VISUAL", 1, "50");
    const int paga = f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("90.00"), f.hoje.addDays(-5), f.hoje.addDays(-5));
    f.rateio(paga, PlanoExame, "90");
    f.exame(paga, "ESPIROMETRIA", 1, "90");
    QStringList grades;
    // Builds a handler that notes the dialog's title and, if given a statement, changes the exams
    // while the dialog is open. The titles pile up in one list, which therefore needs clearing
    // between two runs.
    auto grade = [&](const char* sql, QVariantList v) {
        return [&grades, sql, v, &f](QDialog& d) {
            grades << d.windowTitle();
            if (sql) f.a.executa(QString::fromLatin1(sql), v);   // what the user typed into the exams grid
            return 0;
        };
    };
    // The open instalment: the exams rise from 150,00 to 200,00.
    f.navegador([](Tela& t) { t.clica("btnCCusto"); },
                {grade(nullptr, {}), grade("UPDATE CNT_CONTAEXAME SET VALOR = 75 WHERE ID_CONTA = ? AND EXAME = 'AUDIOMETRIA'", {aberta})});
    EXPECT_EQ(grades, (QStringList{QStringLiteral("Centro de Custo por Conta"), QStringLiteral("Exames Adicionais")}));
    // With AUDIOMETRIA at 75 the exams total 2 x 75 + 50 = 200. The exam row becomes 200 - 30 =
    // 170 and the instalment 170 + 180 = 350.
    EXPECT_EQ(f.a.texto(QStringLiteral("SELECT VALOR || '' FROM CNT_CONTA WHERE ID_CONTA = ?"), {aberta}), QStringLiteral("350.00"));
    EXPECT_EQ(f.rateioGravado(aberta), QStringLiteral("1/31=170.00:48.5714 1/32=180.00:51.4286"));

    // A paid one: split and exams are shown and edited, its value stays.
    grades.clear();
    f.navegador(
        [](Tela& t) {
            t.clica("rbBaixados");
            // The cell click makes the paid instalment the current one, which the cost-centre
            // button then works on.
            t.clicaCelula("dbgConta", 0, QStringLiteral("Valor"));
            t.clica("btnCCusto");
        },
        {grade(nullptr, {}), grade("UPDATE CNT_CONTAEXAME SET VALOR = 120 WHERE ID_CONTA = ?", {paga})});
    EXPECT_EQ(grades.size(), 2) << f.a.dialogos.textos().join(u'|').toStdString();
    EXPECT_EQ(f.a.texto(QStringLiteral("SELECT VALOR || '' FROM CNT_CONTA WHERE ID_CONTA = ?"), {paga}), QStringLiteral("90.00"));
    // The exams now total 120, yet the row keeps 90.00 and a percentage of 0.0000: nothing was
    // recalculated for the paid instalment.
    EXPECT_EQ(f.rateioGravado(paga), QStringLiteral("1/31=90.00:0.0000"));
}

// Three paid instalments cover the three outcomes of the cheque button: the cheque's own window,
// the window for a cheque passed on to a third party, and no window for a payment without a
// cheque.
TEST(FerramentasNavegador, ChequeDaContaOuTrocoDeTerceiros)
{
    Ferramentas f;
    const int caixa = f.a.caixa(QStringLiteral("CAIXA LOJA"));
    const int propria = f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("100.00"), f.hoje, f.hoje);
    const int repassada = f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("200.00"), f.hoje.addDays(-1), f.hoje);
    f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("50.00"), f.hoje.addDays(-2), f.hoje);   // paid in cash
    const int ch1 = f.a.cheque(f.cliente, QStringLiteral("000101"), QStringLiteral("100.00"));
    const int ch2 = f.a.cheque(f.cliente, QStringLiteral("000102"), QStringLiteral("200.00"), QStringLiteral("T"));
    f.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {propria, ch1});
    f.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {repassada, ch2});
    // The held cheque left the cash account paying a supplier, with change links.
    f.a.executa(QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, TIPO, STATUS, VALOR, ID_CHEQUE, DTMOVIMENTO) "
                               "VALUES (901, ?, 'S', 'C', 200, ?, CURRENT_DATE)"),
                {caixa, ch2});
    // The change link refers to cash movement 901, which carries the second cheque. This chain
    // leads from the instalment to the window for third-party cheques.
    f.a.executa(QStringLiteral("INSERT INTO CXA_CAIXACHEQUETROCO (ID_BAIXA, ID_CAIXAMOVIMENTO) VALUES (901, 901)"));
    QStringList titulos;
    auto anota = [&titulos](QDialog& d) {
        titulos << d.objectName() + QLatin1Char(':') + d.windowTitle();
        return 0;
    };
    f.navegador(
        [](Tela& t) {
            t.clica("rbBaixados");
            // Visits all the rows, and the checks below search the titles without regard to
            // position, so the grid's sort order does not matter.
            for (int linha = 0; linha < 3; ++linha) {
                t.clicaCelula("dbgConta", linha, QStringLiteral("Valor"));
                t.clica("btnCheque");
            }
        },
        {anota, anota});
    // Three clicks but two windows, as the instalment paid in cash has no cheque to show.
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_TRUE(titulos.contains(QStringLiteral("formCaixaChequeTroco:Pagamento efetuado com Cheque de Terceiros"))) << titulos.join(u'|').toStdString();
    EXPECT_TRUE(titulos.filter(QStringLiteral("formChequeInclui")).size() == 1) << titulos.join(u'|').toStdString();
}

TEST(FerramentasNavegador, LembreteDaCobranca)
{
    Ferramentas f;
    f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("10.00"), f.hoje);
    f.navegador([&](Tela& t) {
        t.clica("btnLembrete");
        EXPECT_TRUE(t.visivel("pnLembrete2"));
        t.digita("eLembrete", QStringLiteral("ligar à tarde"));
        t.digita("dbeDtIgnoraCob", QStringLiteral("20/12/2030"));
        t.clica("btnOKLembrete");
        EXPECT_FALSE(t.visivel("pnLembrete2"));
        // The text comes back in capitals, and the date is added to the caption as the day until
        // which to wait.
        EXPECT_EQ(t.texto("pnLembrete"), QStringLiteral("LIGAR À TARDE - Aguardar até 20/12/2030"));
        // Leaving the panel without OK keeps what was stored.
        t.clica("btnLembrete");
        EXPECT_EQ(t.texto("eLembrete"), QStringLiteral("LIGAR À TARDE"));
        t.digita("eLembrete", QStringLiteral("OUTRA COISA"));
        // Moving the focus to the grid closes the panel and drops the new text; the database
        // checks below still find the first one.
        t.foca("dbgConta");
        EXPECT_FALSE(t.visivel("pnLembrete2"));
    });
    // The date typed as 20/12/2030 reads back as 2030-12-20 when the database turns it into text.
    EXPECT_EQ(f.a.texto(QStringLiteral("SELECT LEMBRETE || '|' || DTIGNORACOB FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {f.cliente}),
              QStringLiteral("LIGAR À TARDE|2030-12-20"));
    // The reminder text is kept in two tables, and both have to agree after OK.
    EXPECT_EQ(f.a.texto(QStringLiteral("SELECT LEMBRETE FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {f.cliente}), QStringLiteral("LIGAR À TARDE"));
}

TEST(FerramentasNavegador, CartaDeCobrancaPeloGanchoComTotalDoAcordo)
{
    Ferramentas f;
    const int acordo1 = f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("40.00"), f.hoje);
    const int acordo2 = f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("60.50"), f.hoje.addDays(30));
    f.a.conta(f.cliente, QStringLiteral("R"), QStringLiteral("99.00"), f.hoje.addDays(60));
    // Only these two belong to the agreement, so its total is 40.00 + 60.50 = 100.50. The 99.00
    // instalment stays outside it.
    f.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CATEGORIA = 'A' WHERE ID_CONTA IN (?, ?)"), {acordo1, acordo2});
    QList<std::pair<int, Currency>> cartas;
    QList<int> historicos;
    GanchosContas::Ganchos antes = GanchosContas::Atuais();
    // Starting from the current hooks keeps the others as they were; only the two letter hooks are
    // replaced.
    GanchosContas::Ganchos g = antes;
    g.cartaCobranca = [&](QWidget*, int id, Currency total) { cartas.append({id, total}); };
    g.historicoCartas = [&](QWidget*, int id) { historicos << id; };
    GanchosContas::Define(g);
    // One choice is queued for each of the three clicks on the letter button, and they have to be
    // in place before the browser opens.
    f.a.dialogos.escolhe(2).escolhe(1).escolhe(0);
    f.navegador([](Tela& t) {
        t.clica("btnCartaCobranca");
        t.clica("btnCartaCobranca");
        t.clica("btnCartaCobranca");
        t.clica("btnUltimasCartas");
    });
    // The replaced hooks hold references to local lists of this test, so they must not outlive it.
    GanchosContas::Define(antes);
    // Three clicks leave two letters, one with the agreement's total and one with a zero total.
    // Both hooks receive the customer's id, not that of an instalment.
    EXPECT_EQ(cartas, (QList<std::pair<int, Currency>>{{f.cliente, R("100.50")}, {f.cliente, Currency()}}));
    EXPECT_EQ(historicos, QList<int>{f.cliente});
}
