#include "finance/formRelDRE.h"
#include "platform/report/SaidaGravada.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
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
    int cli = 0, tipoVenda = 0, aPrazo = 0, nota = 0, item = 0;
    const QDate inicio{2026, 1, 1}, fim{2026, 3, 31};
    Demonstrativo1T()
    {
        const struct {
            int cod;
            const char *id, *nome, *tipo, *formula;
        } grupos[] = {{1, "A", "RECEITA BRUTA", "G", nullptr},
                      {5, "B", "CUSTO DAS VENDAS", "G", nullptr},
                      {3, "C", "LUCRO BRUTO", "F", "A-B"},
                      {4, "D", "DESPESAS OPERACIONAIS", "G", nullptr},
                      {6, "E", "RESULTADO", "F", "C-D+Z"},
                      {7, "Z", "OUTROS", "G", nullptr}};
        for (const auto& g : grupos)
            a.executa(QStringLiteral("INSERT INTO GER_DRE (COD_DRE, IDENTIFICADOR, NOME, TIPO, FORMULA) VALUES (?, ?, ?, ?, ?)"),
                      {g.cod, QLatin1String(g.id), QLatin1String(g.nome), QLatin1String(g.tipo),
                       g.formula ? QVariant(QLatin1String(g.formula)) : QVariant(QMetaType(QMetaType::QString))});
        const struct {
            int cod;
            const char *codpc, *nome, *ativo;
            int dre;
        } contas[] = {{1, "3", "DESPESAS GERAIS", "S", 4}, {2, "301", "ALUGUEL", "S", 4},     {3, "30201", "ENERGIA", "S", 0},
                      {4, "4", "INATIVA", "N", 4},         {5, "5", "ZERADA", "S", 4},        {6, "6", "DEPRECIACAO", "S", 4},
                      {7, "7", "DEVEDORES DUVIDOSOS", "S", 4}};
        for (const auto& c : contas)
            a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, NIVEL, ATIVO, COD_DRE, SALDO) VALUES (?, ?, ?, 'A', ?, ?, 9)"),
                      {c.cod, QLatin1String(c.nome), QLatin1String(c.codpc), QLatin1String(c.ativo),
                       c.dre ? QVariant(c.dre) : QVariant(QMetaType(QMetaType::Int))});
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (1, 'LOJA', '1')"));
        cli = a.cliente(QStringLiteral("CLIENTE"));
        tipoVenda = 900;
        a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, VENDA) VALUES (900, 'VENDA', 'V')"));
        aPrazo = 901;
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO) VALUES (901, '30 DIAS', 1, 30)"));
        a.parametro(QStringLiteral("GR_DIAS_DEV_DUV"), QStringLiteral("90"));
        a.parametro(QStringLiteral("GR_PC_DEV_DUV"), QStringLiteral("7"));
        a.parametro(QStringLiteral("GR_PC_DEPRECIACAO"), QStringLiteral("6"));
    }
    // A closed sale: goods, a line costing `custo`, cash or on credit.
    int venda(const char* valor, const char* custo, bool prazo, const QDate& fechamento)
    {
        const int id = ++nota + 5000;
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTFECHAMENTO, "
                                 "VALORMERCADORIAS, VALORDESCONTO, VALORACRESCIMO, VALORNOTA, CODCONDICAOPAGAMENTO) "
                                 "VALUES (?, '3', ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
                  {id, tipoVenda, cli, QString::number(id), fechamento, fechamento, QLatin1String(valor), QLatin1String(valor),
                   prazo ? QVariant(aPrazo) : QVariant(QMetaType(QMetaType::Int))});
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, QUANTIDADE, TIPO, VALORCUSTO) "
                                 "VALUES (?, ?, 1, 'M', ?)"),
                  {++item + 7000, id, QLatin1String(custo)});
        return id;
    }
    void rateio(const char* tipo, const char* valor, int plano, const QDate& pago)
    {
        const int id = a.conta(cli, QLatin1String(tipo), QLatin1String(valor), pago, pago);
        a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, ?, 100)"),
                  {id, plano});
    }
    // An asset of 1.200,00 bought a year ago at 10 % a year over 10 years: 10,00 a month.
    void bem()
    {
        a.executa(QStringLiteral("INSERT INTO PAT_GRUPOBENS (CODGRUPOPATRIMONIO, NOME, DEPRECIACAO, TEMPO) VALUES (1, 'MOVEIS', 10, 10)"));
        a.executa(QStringLiteral("INSERT INTO PAT_PATRIMONIO (ID_BEM, CODGRUPOPATRIMONIO, NOME) VALUES (1, 1, 'BALCAO')"));
        a.executa(QStringLiteral("INSERT INTO PAT_ITENSPATRIMONIO (ID_ITEMPATRIMONIO, ID_BEM, VALOR, DTAQUISICAO) VALUES (1, 1, 1200, ?)"),
                  {DataServidor().addYears(-1)});
    }
    QString saldo(int cod) { return a.texto(QStringLiteral("SELECT CAST(SALDO AS VARCHAR(20)) FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?"), {cod}); }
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

const Linha* LinhaDe(const Demonstrativo& d, const QString& texto)
{
    for (const Linha& l : d.linhas)
        if (l.planoConta == texto) return &l;
    return nullptr;
}

QStringList Textos(const Demonstrativo& d)
{
    QStringList t;
    for (const Linha& l : d.linhas) t << l.idDre + QLatin1Char(':') + l.planoConta;
    return t;
}

} // namespace

TEST(DemonstrativoResultado, GruposFormulasHierarquiaEPercentuais)
{
    Demonstrativo1T f;
    f.venda("100.00", "40.00", false, {2026, 2, 10});
    f.venda("50.00", "20.00", true, {2026, 3, 5});
    f.venda("999.00", "1.00", false, {2026, 4, 1});   // after the period
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    f.rateio("P", "50.00", 3, {2026, 2, 2});
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("80.00"), f.fim.addDays(-100));    // crossed 90 days in the period
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("70.00"), f.fim.addDays(-400));    // doubtful long before
    f.a.conta(f.cli, QStringLiteral("R"), QStringLiteral("60.00"), f.fim.addDays(-10));     // not overdue enough
    f.bem();

    const Demonstrativo d = Apura(f.opcoes(true), DataServidor());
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
    EXPECT_EQ(d.totalDoGrupo(QStringLiteral("D")), Currency(340));
    EXPECT_EQ(d.totalDoGrupo(QStringLiteral("E")), Currency(-250));   // Z, a later group, is left out
    EXPECT_EQ(d.receitaBruta, Currency(150));
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("VENDA A VISTA"))->percentual1, 66.67);
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("CUSTO DA VENDA A VISTA"))->percentual1, 66.67);
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("CUSTO DA VENDA A VISTA"))->percentual2, 26.67);
    EXPECT_DOUBLE_EQ(LinhaDe(d, QStringLiteral("ALUGUEL"))->percentual2, 66.67);
    EXPECT_EQ(d.percentualDoGrupo(QStringLiteral("B")), 40.0);
    // Every account's balance is stored: the inactive and zero ones at 0.
    EXPECT_EQ(f.saldo(1), QStringLiteral("150.00"));
    EXPECT_EQ(f.saldo(3), QStringLiteral("50.00"));
    EXPECT_EQ(f.saldo(4), QStringLiteral("0.00"));
    EXPECT_EQ(f.saldo(7), QStringLiteral("0.00"));   // the doubtful total is the line's, not the account's

    // One sales line; with no revenue above 0 there is no revenue share anywhere.
    f.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E'"));
    const Demonstrativo vazio = Apura(f.opcoes(false), DataServidor());
    EXPECT_EQ(LinhaDe(vazio, QStringLiteral("VENDAS DE MERCADORIAS")), nullptr);   // 0: removed
    EXPECT_EQ(vazio.receitaBruta, Currency());
    EXPECT_FALSE(vazio.percentualDoGrupo(QStringLiteral("D")));
    for (const Linha& l : vazio.linhas) EXPECT_EQ(l.percentual2, 0.0) << l.planoConta.toStdString();
    EXPECT_DOUBLE_EQ(LinhaDe(vazio, QStringLiteral("ALUGUEL"))->percentual1, 29.41);   // 100 of 340
}

TEST(DemonstrativoResultado, ServicosDaOficinaESubtotalNaoContado)
{
    Demonstrativo1T f;
    f.a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (31, 'OFICINA MECANICA')"));
    f.a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("31"));
    f.venda("100.00", "40.00", false, {2026, 2, 10});
    // Services on a credit sale only: 200 of service, 30 outside, 25 of consumption material.
    const int os = f.venda("50.00", "20.00", true, {2026, 3, 5});
    f.a.executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, VALORCONSUMO, VALORDESCONTOSERVICO) "
                               "VALUES (?, 200, 30, 25, 0)"),
                {os});

    struct Caso {
        bool vistaEPrazo;
        CustoServico custo;
        QStringList linhas;
        Currency totalB;
    };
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
        EXPECT_EQ(d.totalDoGrupo(QStringLiteral("C")), Currency(380) - c.totalB);
    }
}

TEST(DemonstrativoResultado, ReceitaDaPrimeiraContaEAcrescimos)
{
    Demonstrativo1T f;
    f.a.parametro(QStringLiteral("CO_TOT_REC"), QStringLiteral("2"));
    f.a.parametro(QStringLiteral("VE_PC_ACRESCIMOS_NV"), QStringLiteral("5"));
    const int id = f.venda("100.00", "40.00", false, {2026, 2, 10});
    f.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORACRESCIMO = 12 WHERE ID_MOVIMENTO = ?"), {id});
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    // "Total à vista e à prazo" is off with CO_TOT_REC 2: one line with the first account's balance.
    const Demonstrativo d = Apura(f.opcoes(true), DataServidor());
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
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    // The database refuses one account's balance: nothing of the run is stored.
    f.a.executa(QStringLiteral("CREATE EXCEPTION E_TESTE_DRE 'saldo recusado'"));
    f.a.executa(QStringLiteral("CREATE TRIGGER T_TESTE_DRE FOR GER_PLANOCONTA BEFORE UPDATE AS BEGIN "
                               "IF (NEW.CODPLANOCONTA = 6) THEN EXCEPTION E_TESTE_DRE; END"));
    EXPECT_ANY_THROW(Apura(f.opcoes(false), DataServidor()));
    for (int cod : {1, 2, 4}) EXPECT_EQ(f.saldo(cod), QStringLiteral("9.00")) << cod;
}

TEST(JanelaDemonstrativoResultado, PeloMenuGerencial)
{
    Demonstrativo1T f;
    f.venda("100.00", "40.00", false, {2026, 2, 10});
    f.rateio("P", "100.00", 2, {2026, 2, 1});
    SaidaGravada saida;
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
        PrincipalTeste pr(f.a);
        pr.menu({QStringLiteral("Gerencial"), QStringLiteral("Relatórios Gerenciais"), QStringLiteral("DRE")});
        EXPECT_TRUE(pr.temMenu({QStringLiteral("Gerencial"), QStringLiteral("Cadastro de Grupos DRE")}));
    }
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList t = saida.previas[0][0].textos();
    for (const char* x : {"Demonstrativo de Resultado - 01/01/2026 à 31/03/2026", "RECEITA BRUTA", "VENDA A VISTA", "LUCRO BRUTO",
                          "CUSTO DA VENDA A VISTA", "ALUGUEL", "301", "Total:", "60,00", "40,00%", "100,00%", "-140,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(x))) << x << " | " << t.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("VENDA A PRAZO")));   // 0: removed
}

} // namespace DemonstrativoResultado
