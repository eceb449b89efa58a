/*
 * Each test builds its own database through Mes, adds the instalments it needs, and compares what
 * the report returns with figures worked out by hand. The data tests follow one path: a Filtro
 * becomes a command through MontaComando, Carrega turns it into Linha records, and Soma, Auditoria
 * or Bobina work on those. The collection summary has its own command and loader. The window tests
 * at the end drive the form from the menu instead and read the captured previews or the exported
 * file. Dates are offsets from the server's date, so the expected delays do not depend on the day
 * the tests run.
 */
#include "finance/RelatorioContas.h"
#include "finance/formContaRelatorio.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

// The accounts report over a small month of instalments: which instalments each filter lists,
// the figures and totals the report prints, its export, discount audit, receipt-printer listing
// and collection summary, and the window as the menu opens it.

using namespace RelatorioContas;

namespace {

// Fixture made afresh by each test: three customers with a main address in one of two cities, a
// credit-note document type, the charge rates and two cost centres. It holds no instalments; tests
// add them with conta() and may still change parameters, because opcoes() reads the rates when it
// is called.
struct Mes {
    AmbienteFinanceiro a;
    QDate hoje;
    // The city codes are fixed here because the constructor inserts the cities under them; the
    // customer ids are filled in as the customers are created.
    int ana = 0, bruno = 0, carla = 0, uberaba = 9101, araxa = 9102;
    int notaCredito = 0, centroA = 0, centroB = 0;

    Mes()
    {
        hoje = DataServidor();
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'UBERABA', 'MG')"), {uberaba});
        a.executa(QStringLiteral("INSERT INTO CLF_CIDADE (CODCIDADE, NOME, SIGLAESTADO) VALUES (?, 'ARAXA', 'MG')"), {araxa});
        ana = a.cliente(QStringLiteral("ANA"));
        bruno = a.cliente(QStringLiteral("BRUNO"));
        carla = a.cliente(QStringLiteral("CARLA"));
        int end = 1;
        // ANA and CARLA share Uberaba and BRUNO alone is in Araxá, which lets a city filter or a
        // city order tell them apart. The counter end gives each address its own key.
        for (auto [cli, cidade] : {std::pair{ana, uberaba}, {bruno, araxa}, {carla, uberaba}})
            a.executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, CEP, CODCIDADE, PRINCIPAL) "
                                     "VALUES (?, ?, 'RUA A', 1, '38000000', ?, 1)"),
                      {end++, cli, cidade});
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (77, 'NOTA DE CREDITO')"));
        notaCredito = 77;
        // The parameter, the document type inserted above and notaCredito must all hold the same
        // code, 77.
        a.parametro(QStringLiteral("VE_NOTACREDITO"), QStringLiteral("77"));
        // Rates are percentages, the first per day late: 1000.00 ten days late gains 3.30 interest
        // and a 20.00 fine.
        a.parametro(QStringLiteral("CO_TAXA_JUROS"), QStringLiteral("0.033"));
        a.parametro(QStringLiteral("CO_TAXA_MULTA"), QStringLiteral("2"));
        // Zero keeps instalments paid before their due date at face value; the early-discount test
        // overrides it.
        a.parametro(QStringLiteral("CO_TX_ANTECIPACAO"), QStringLiteral("0"));
        a.parametro(QStringLiteral("CO_CARENCIA"), QStringLiteral("0"));
        centroA = 1;
        centroB = 2;
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (1, 'LOJA')"));
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (2, 'OFICINA')"));
    }
    // Adds a receivable due venceEm days from today and returns its id. The value 999 for pagaEm
    // means not paid and becomes a null date, so a real offset of 999 days cannot be expressed. A
    // given pago overwrites both the paid value and the net total; callers that pass it also pass
    // a payment day, which keeps the row consistent.
    int conta(int cli, const QString& valor, int venceEm, int pagaEm = 999, const QString& pago = {})
    {
        const int id = a.conta(cli, QStringLiteral("R"), valor, hoje.addDays(venceEm), pagaEm == 999 ? QDate() : hoje.addDays(pagaEm));
        if (!pago.isEmpty())
            a.executa(QStringLiteral("UPDATE CNT_CONTA SET VALORPAGO = ?, TOTALLIQUIDO = ?, TIPOPAGAMENTO = 'T' WHERE ID_CONTA = ?"), {pago, pago, id});
        return id;
    }
    // Reads the number stored for the instalment, the text by which the filter test recognises
    // each row.
    QString duplicata(int id) { return a.texto(QStringLiteral("SELECT DUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {id}); }
    // Builds the loading options from the parameters as they stand now, so a test that changes a
    // rate must do it before calling this or carrega().
    Opcoes opcoes(bool juros = false)
    {
        Opcoes o;
        o.taxas = TaxasDosParametros(hoje);
        o.codNotaCredito = notaCredito;
        o.sairJuros = juros;
        return o;
    }
    // The credit-note code goes both into the command and into the options, from the same field,
    // so the two cannot disagree.
    QList<Linha> carrega(const Filtro& f, bool juros = false) { return Carrega(MontaComando(f, notaCredito), opcoes(juros)); }
    QStringList duplicatas(const Filtro& f)
    {
        QStringList r;
        for (const Linha& l : carrega(f)) r << l.duplicata;
        return r;
    }
    // The base filter: due dates from 40 days ago to 40 days ahead, in name order. Situation is
    // left at its default, which lists open instalments, and credit notes stay out until a test
    // asks for them.
    Filtro mes() const
    {
        Filtro f;
        f.inicio = hoje.addDays(-40);
        f.fim = hoje.addDays(40);
        f.ordem = Ordem::Nome;
        return f;
    }
};

} // namespace

TEST(RelatorioContas, FiltrosEscolhemAsParcelas)
{
    Mes m;
    // The five instalments differ in customer, due date, payment and document type so that each
    // case below singles out a different set. ANA's is ten days late and open.
    const int a1 = m.conta(m.ana, QStringLiteral("100.00"), -10);
    const int a2 = m.conta(m.ana, QStringLiteral("50.00"), 5, -1);   // paid yesterday
    const int b1 = m.conta(m.bruno, QStringLiteral("200.00"), -60);  // before the period
    const int c1 = m.conta(m.carla, QStringLiteral("30.00"), 3);
    const int nc = m.conta(m.carla, QStringLiteral("15.00"), 3);
    m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = 77 WHERE ID_CONTA = ?"), {nc});
    // Listed by no filter: a deleted instalment and one of a deleted sale.
    m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ?"), {m.conta(m.ana, QStringLiteral("70.00"), -3)});
    // The sale is marked deleted while its instalment below is not, so the instalment has to be
    // dropped through the sale it belongs to, the 6 passed as last argument.
    m.a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, STATUS) VALUES (6, '3', 'E')"));
    m.a.conta(m.carla, QStringLiteral("R"), QStringLiteral("80.00"), m.hoje.addDays(2), QDate(), 6);
    // BRUNO wholesale; CARLA's instalment paid by cheque.
    m.a.executa(QStringLiteral("INSERT INTO CLF_CLASSIFICACAO (CODCLASSIFICACAOCF, NOME) VALUES (7, 'ATACADO')"));
    // BRUNO's instalment is 60 days old, so the case that filters by this classification also
    // clears the start date; otherwise the period would hide it.
    m.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCLASSIFICACAOCF = 7 WHERE ID_CLIFOR = ?"), {m.bruno});
    m.a.executa(QStringLiteral("UPDATE OR INSERT INTO GER_ESPECIE (CODESPECIE, NOME) VALUES (2, 'CHEQUE') MATCHING (CODESPECIE)"));
    m.a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (92, 'CHEQUE PRE', 2)"));
    // The filter asks for kind 2, which the instalment reaches through its payment form: 92 points
    // to CODESPECIE 2.
    m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODFORMAPAGAMENTO = 92 WHERE ID_CONTA = ?"), {c1});
    // A city route through Araxá, and a district route that filters nothing.
    m.a.executa(QStringLiteral("INSERT INTO USR_ROTA (CODROTA, NOME, TIPOROTA) VALUES (1, 'OESTE', 'C')"));
    m.a.executa(QStringLiteral("INSERT INTO USR_ROTA (CODROTA, NOME, TIPOROTA) VALUES (2, 'BAIRROS', 'B')"));
    m.a.executa(QStringLiteral("INSERT INTO USR_ROTA_DETALHE (CODROTADETALHE, CODROTA, CODCIDADE) VALUES (1, 1, ?)"), {m.araxa});
    m.a.executa(QStringLiteral("INSERT INTO USR_ROTA_DETALHE (CODROTADETALHE, CODROTA, CODCIDADE) VALUES (2, 2, ?)"), {m.araxa});
    // Numbers are read once, before the cases run, and capitals name the text while lower case
    // names the id.
    const QString A1 = m.duplicata(a1), A2 = m.duplicata(a2), B1 = m.duplicata(b1), C1 = m.duplicata(c1), NC = m.duplicata(nc);

    struct Caso {
        const char* nome;
        // Receives a fresh copy of the base filter and changes only what the case is about.
        std::function<void(Filtro&)> ajusta;
        QStringList esperadas;
    };
    const std::vector<Caso> casos{
        {"em aberto no período, sem notas de crédito", [](Filtro&) {}, {A1, C1}},
        {"nota de crédito marcada", [](Filtro& f) { f.notaCredito = true; }, {A1, C1, NC}},
        {"baixadas", [](Filtro& f) { f.situacao = Situacao::Baixadas; }, {A2}},
        {"todas", [](Filtro& f) { f.situacao = Situacao::Todas; }, {A1, A2, C1}},
        {"sem data inicial: vencidas até o fim",
         [](Filtro& f) {
             // Without a start date the period is open at the back. The end moves from +40 to -5
             // days, so BRUNO's (-60) and ANA's (-10) remain and CARLA's (+3) falls out; by due
             // date BRUNO comes first.
             f.inicio = QDate();
             f.fim = f.fim.addDays(-45);
             f.ordem = Ordem::Vencimento;
         },
         {B1, A1}},
        {"sem data final: nenhuma", [](Filtro& f) { f.fim = QDate(); }, {}},
        {"segundo período pela data de pagamento",
         [&m](Filtro& f) {
             // The second period narrows the first instead of replacing it: ANA's paid instalment
             // is due in 5 days, inside the first, and was paid yesterday, inside the second. Open
             // ones have no payment date and drop out.
             f.situacao = Situacao::Todas;
             f.tipoData2 = TipoData::Pagamento;
             f.inicio2 = m.hoje.addDays(-2);
             f.fim2 = m.hoje;
         },
         {A2}},
        {"cliente", [&m](Filtro& f) { f.idCliFor = m.carla; }, {C1}},
        {"cidade", [&m](Filtro& f) { f.codCidade = m.uberaba; }, {A1, C1}},
        {"cidades da rota", [&m](Filtro& f) { f.inicio = QDate(); f.cidadesRota = {m.araxa}; }, {B1}},
        {"à vista: emissão igual ao vencimento", [](Filtro& f) { f.tipoVenda = 0; }, {}},
        {"à prazo", [](Filtro& f) { f.tipoVenda = 1; }, {A1, C1}},
        {"classificação do cliente", [](Filtro& f) { f.inicio = QDate(); f.codClassificacaoCliFor = 7; }, {B1}},
        {"espécie cheque", [](Filtro& f) { f.especie = 2; }, {C1}},
        {"ordem por cidade, Araxá antes de Uberaba",
         [](Filtro& f) {
             // The end becomes +10 days, which still covers all four. BRUNO leads because Araxá
             // sorts before Uberaba, though by name he would come after ANA.
             f.inicio = QDate();
             f.fim = f.fim.addDays(-30);
             f.situacao = Situacao::Todas;
             f.ordem = Ordem::Cidade;
         },
         {B1, A1, A2, C1}},
    };
    for (const Caso& c : casos) {
        // Names the case in a failure message, since all cases share the same expectation line.
        SCOPED_TRACE(c.nome);
        // Built anew on each pass, so a change made by one case does not leak into the next.
        Filtro f = m.mes();
        c.ajusta(f);
        // The lists are compared in order, so a case checks the sorting as well as the selection.
        EXPECT_EQ(m.duplicatas(f), c.esperadas);
    }
}

TEST(RelatorioContas, OrdemPorVencimentoEANomeComoABaseOrdena)
{
    // The order by due date puts each day's instalments in customer-name order, then by
    // instalment, as the database's own ORDER BY does: "JOAO" before "joão" (its sort tells
    // accents and case apart), two customers named alike ("ANA", "ANA ") mixed by instalment, an
    // instalment without a customer and a customer without a name first; two days of 300 cross
    // the 500 rows read at a time.
    Mes m;
    const int joao = m.a.cliente(QStringLiteral("joão"));
    const int semNome = m.a.cliente(QStringLiteral("X"));
    // The customer is created with a name and then loses it, which gives a row whose join succeeds
    // but whose name is null, unlike the instalment without a customer.
    m.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET NOME = NULL WHERE ID_CLIFOR = ?"), {semNome});
    const int alvaro = m.a.cliente(QStringLiteral("Álvaro"));
    const int joao2 = m.a.cliente(QStringLiteral("JOAO"));
    const int ana2 = m.a.cliente(QStringLiteral("ANA "));
    // The 0 stands for an instalment without a customer.
    const int clientes[] = {m.carla, joao, 0, alvaro, m.ana, joao2, semNome, m.bruno, ana2};
    for (int i = 0; i < 620; ++i) {
        // Since 5 and 9 share no factor, nine instalments in a row visit all nine entries, in the
        // scrambled order 0, 5, 1, 6, 2 and so on. Neither the ids nor the creation order of the
        // customers then matches the name order.
        const int cliente = clientes[(i * 5) % 9];
        // Days of 300, 300 and 20 instalments: the second day runs from row 301 to row 600 and so
        // straddles the 500th. An instalment without a customer is first created under ANA and
        // detached on the next line.
        const int id = m.conta(cliente ? cliente : m.ana, QStringLiteral("10.00"), i < 300 ? -1 : i < 600 ? 0 : 2);
        if (!cliente) m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_CLIFOR = NULL WHERE ID_CONTA = ?"), {id});
    }
    Filtro f = m.mes();
    f.ordem = Ordem::Vencimento;
    QList<int> lidas;
    for (const Linha& l : m.carrega(f)) lidas << l.idConta;

    QList<int> daBase;
    QSqlQuery q(m.a.db());
    // The reference order comes from the database itself. The left join keeps the instalments
    // without a customer, and the id settles ties between equal names on one day.
    q.prepare(QStringLiteral("SELECT C.ID_CONTA FROM CNT_CONTA C LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
                             "WHERE C.TIPO = 'R' ORDER BY C.DTVENCIMENTO, CF.NOME, C.ID_CONTA"));
    ASSERT_TRUE(q.exec());
    while (q.next()) daBase << q.value(0).toInt();
    // Checked before the order, because a row lost or repeated between two reads would make the
    // long comparison below hard to read.
    ASSERT_EQ(lidas.size(), 620);
    EXPECT_EQ(lidas, daBase);
    // Not merely the instalments' order: the day opens with those without a name.
    EXPECT_TRUE(m.a.valor(QStringLiteral("SELECT CF.NOME FROM CNT_CONTA C LEFT JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
                                         "WHERE C.ID_CONTA = ?"),
                          {lidas.first()})
                    .isNull());
    // The first instalment created is CARLA's (index 0), while the first without a name is the
    // fourth (i = 3, index 6), so a list left in id order would fail here.
    EXPECT_NE(lidas.first(), *std::min_element(lidas.begin(), lidas.end()));
}

TEST(RelatorioContas, ValoresAtualizadosETotais)
{
    Mes m;
    // 1 000.00 ten days late at 0.033 % a day and a 2 % fine: 1 023.30.
    const int atrasada = m.conta(m.ana, QStringLiteral("1000.00"), -10);
    // Settled for more than its face value, so the sums below show that the paid column takes
    // 310.00 and not 300.00.
    m.conta(m.ana, QStringLiteral("300.00"), 5, -1, QStringLiteral("310.00"));
    const int descontada = m.conta(m.bruno, QStringLiteral("80.00"), 10);
    m.a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (8, 'DUP.DESCONTADA')"));
    m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODTIPODOCUMENTO = 8 WHERE ID_CONTA = ?"), {descontada});
    Filtro f = m.mes();
    f.situacao = Situacao::Todas;
    Opcoes o = m.opcoes();
    // Tells the loader which document type marks a discounted duplicate; the shared options do not
    // set it.
    o.codDescontoDuplicata = 8;
    const QList<Linha> linhas = Carrega(MontaComando(f, m.notaCredito), o);
    ASSERT_EQ(linhas.size(), 3);
    // Found by id, so the check does not depend on where the name order puts the row.
    const Linha& l = *std::find_if(linhas.begin(), linhas.end(), [&](const Linha& x) { return x.idConta == atrasada; });
    EXPECT_EQ(l.diasAtraso, 10);
    EXPECT_EQ(l.valorAtraso, Currency::deCentavos(102330));

    // Soma takes pointers, so the list of rows has to outlive this one.
    QList<const Linha*> todas;
    for (const Linha& x : linhas) todas << &x;
    // "Aberto:" only the open ones, "Baixado:" the paid values, "Total:" both.
    const Totais t = Soma(todas, false, false);
    // Open is 1000 + 80 at face value, paid is 310, and the total is their sum, 1390. Taking out
    // the discounted 80 leaves 1310.
    EXPECT_EQ(t.aberto, Currency(1080));
    EXPECT_EQ(t.baixado, Currency(310));
    EXPECT_EQ(t.total, Currency(1390));
    EXPECT_EQ(t.descontadas, Currency(80));
    EXPECT_EQ(t.semDescontadas, Currency(1310));

    // With charges the paid column carries the updated values and the total leaves out the open.
    o.sairJuros = true;
    // Loaded again because the charges are applied by Carrega through the options, not by Soma
    // alone.
    QList<Linha> comJuros = Carrega(MontaComando(f, m.notaCredito), o);
    QList<const Linha*> p;
    for (const Linha& x : comJuros) p << &x;
    const Totais tj = Soma(p, true, false);
    // The late instalment enters as 1023.30, the paid one as 310.00 and the one not yet due as
    // 80.00, giving 1413.30; without the discounted duplicate it is 1333.30.
    EXPECT_EQ(tj.baixado, Currency::deCentavos(102330 + 31000 + 8000));
    EXPECT_EQ(tj.semDescontadas, Currency::deCentavos(102330 + 31000));
}

TEST(RelatorioContas, EarlyDiscountIsTheBrowsersRate)
{
    // 0.1 % a day before the due date: 1 000.00 due in ten days is worth 990.00 today (the rate is
    // divided by 100 once, as the accounts browser charges it).
    Mes m;
    // Must precede carrega(), which reads the rates.
    m.a.parametro(QStringLiteral("CO_TX_ANTECIPACAO"), QStringLiteral("0.1"));
    m.conta(m.ana, QStringLiteral("1000.00"), 10);
    const QList<Linha> l = m.carrega(m.mes(), true);
    ASSERT_EQ(l.size(), 1);
    // Days late are negative before the due date; ten days at 0.1 % take 10.00 off 1000.00.
    EXPECT_EQ(l[0].diasAtraso, -10);
    EXPECT_EQ(l[0].valorAtraso, Currency(990));
}

TEST(RelatorioContas, CentroDeCustoLevaSuaParte)
{
    Mes m;
    const int id = m.conta(m.ana, QStringLiteral("500.00"), 2);
    // The instalment of 500.00 is split 60/40 between the two centres, as 300 and 200. Filtering
    // by the first must list it once and with its share, not the full value.
    m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 1, 1, 60, 300)"), {id});
    m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 2, 1, 40, 200)"), {id});
    Filtro f = m.mes();
    f.codCentroCusto = m.centroA;
    const QList<Linha> l = m.carrega(f);
    ASSERT_EQ(l.size(), 1);
    // An absent share would read as zero and fail the comparison, rather than being dereferenced.
    EXPECT_EQ(l[0].valor2.value_or(Currency()), Currency(300));
    EXPECT_EQ(l[0].valorAcumulado.value_or(Currency()), Currency(300));
    EXPECT_EQ(Cabecalho(f, {}, QStringLiteral("LOJA")).endsWith(QStringLiteral(" - CC: LOJA")), true);
}

TEST(RelatorioContas, AuditoriaDeDescontos)
{
    Mes m;
    m.conta(m.ana, QStringLiteral("1000.00"), -5, -1, QStringLiteral("850.00"));   // 15 %
    m.conta(m.bruno, QStringLiteral("1000.00"), -5, -1, QStringLiteral("950.00")); // 5 %
    m.conta(m.carla, QStringLiteral("5.00"), -5, -1, QStringLiteral("4.20"));      // 16 % but less than 1.00
    Filtro f = m.mes();
    f.situacao = Situacao::Baixadas;
    f.desconto = 10;
    // The same percentage goes into the filter and the audit. ANA's 150.00 off 1000.00 is 15 %,
    // above the limit of 10; CARLA's 0.80 off 5.00 passes the percentage but not the minimum
    // amount.
    const QList<LinhaAuditoria> r = Auditoria(m.carrega(f), f.desconto);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].cliente, QStringLiteral("ANA"));
    EXPECT_EQ(r[0].desconto, Currency(150));
    EXPECT_EQ(r[0].percentual, Currency(15));
}

TEST(RelatorioContas, BobinaAgrupaSoConsecutivas)
{
    Mes m;
    m.conta(m.ana, QStringLiteral("10.00"), 1);
    m.conta(m.bruno, QStringLiteral("20.00"), 2);
    m.conta(m.ana, QStringLiteral("30.00"), 3);
    m.conta(m.ana, QStringLiteral("5.00"), 4);
    Filtro f = m.mes();
    // Due-date order puts BRUNO between ANA's instalments. In name order her three would be
    // consecutive and merge into one line.
    f.ordem = Ordem::Vencimento;
    const QStringList l = Bobina(m.carrega(f), false, true, Empresa{QStringLiteral("LOJA"), QStringLiteral("RUA A"), QStringLiteral("UBERABA"),
                                                                      QStringLiteral("3333")});
    const QString esc = QString(QChar(27));
    EXPECT_EQ(l[0], QString(QChar(18)) + QString(17, QLatin1Char(' ')) + QStringLiteral("LOJA"));
    EXPECT_EQ(l[4], esc + QChar(15) + QString(58, QLatin1Char('-')));
    EXPECT_EQ(l[5], QStringLiteral("Cliente                          Vencto   Debito  Atualiz."));
    // Name in 31, the first instalment's due date, the sums right-aligned in 8.
    const auto linha = [&](const char* nome, int dia, const char* valor) {
        return QString::fromLatin1(nome).leftJustified(31) + QLatin1Char(' ') + m.hoje.addDays(dia).toString(QStringLiteral("dd/MM/yy")) +
               QLatin1Char(' ') + QString::fromLatin1(valor).rightJustified(8) + QLatin1Char(' ') + QString::fromLatin1(valor).rightJustified(8);
    };
    // ANA appears twice: 10.00 alone, then 30.00 and 5.00 joined as 35.00 under the due date of
    // the first, day 3.
    EXPECT_EQ(l.mid(7, 4), (QStringList{linha("ANA", 1, "10,00"), linha("BRUNO", 2, "20,00"), linha("ANA", 3, "35,00"),
                                        QString(58, QLatin1Char('-')) + esc + QChar(18)}));
    EXPECT_EQ(l.last(), QStringLiteral("Tot.Aberto: 65,00 - Tot.c/Juros: 65,00"));
}

TEST(RelatorioContas, ResumoDeCobrancaComTaxasFixas)
{
    Mes m;
    m.conta(m.ana, QStringLiteral("100.00"), -10);   // 100 + 1.00 interest + 2.00 fine
    m.conta(m.ana, QStringLiteral("50.00"), 5);
    m.conta(m.bruno, QStringLiteral("40.00"), -1);
    Filtro f = m.mes();
    // With no start date, everything due up to the end of the period enters, including what is not
    // yet due.
    f.inicio = QDate();
    // The expected figures use 0.1 % a day and a 2 % fine even though the parameters passed in
    // carry 0.033 %: at that rate 100.00 would come to 102.33, not 103.00.
    const QList<LinhaResumo> r = ResumoCobranca(MontaComandoResumo(f), TaxasDosParametros(m.hoje), m.notaCredito);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].cliFor, QStringLiteral("ANA"));
    EXPECT_EQ(r[0].valor, Currency(150));
    // One line per customer: 103.00 for the late instalment plus 50.00 untouched, and the greatest
    // delay is that of the late one.
    EXPECT_EQ(r[0].valorAtraso, Currency(153));
    EXPECT_EQ(r[0].maiorAtraso, 10);
    // One day late is already charged: 40.00 + 0.04 + 0.80 = 40.84.
    EXPECT_EQ(r[1].valorAtraso, Currency::deCentavos(4084));
}

// --- the window --------------------------------------------------------------------------------

namespace {

// Opens a report window from the main menu and plays passos in it. The script is queued before the
// menu is used, because the menu call is what brings the window up; callers read their captured
// output after this returns.
void abre(Mes& m, const QStringList& menu, std::function<void(Tela&)> passos)
{
    PrincipalTeste p(m.a);
    m.a.dialogos.naJanela(Tela::roteiro(std::move(passos)));
    p.menu(menu);
}

// The captions must match the menu's text exactly; the doubled backslash is a single one in the
// caption.
const QStringList kMenuContas{QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Contas à Pagar\\Receber")};
const QStringList kMenuCobranca{QStringLiteral("Contas"), QStringLiteral("Relatórios"), QStringLiteral("Cobrança")};

// Dates are typed as digits alone, while the fields show them with slashes, as the first window
// test reads back.
QString data(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

} // namespace

TEST(JanelaRelatorioContas, RelatorioAgrupadoPorCliente)
{
    Mes m;
    m.conta(m.ana, QStringLiteral("100.00"), -10);
    m.conta(m.ana, QStringLiteral("50.00"), 5);
    m.conta(m.bruno, QStringLiteral("200.00"), 2);
    SaidaGravada saida;
    abre(m, kMenuContas, [&](Tela& t) {
        // The end date opens filled with today, so tests that need later due dates type their own.
        EXPECT_EQ(t.texto(QStringLiteral("dbeDtFimRel")), m.hoje.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("rgAgru")));
        t.digita(QStringLiteral("dbeDtIniRel"), data(m.hoje.addDays(-30)));
        t.digita(QStringLiteral("dbeDtFimRel"), data(m.hoje.addDays(30)));
        t.escolhe(QStringLiteral("CbOrdem"), QStringLiteral("Nome"));
        // Choosing the order by name switches the grouping choice off, yet the report below still
        // closes each customer with a footer.
        EXPECT_FALSE(t.habilitado(QStringLiteral("rgAgru")));
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    });
    ASSERT_EQ(saida.previas.size(), 1u);
    const Relatorio::Pagina& pg = saida.previas[0][0];
    const QStringList textos = pg.textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Rel.das Contas - Ordem: Nome - Período: %1 à %2")
                                    .arg(m.hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")),
                                         m.hoje.addDays(30).toString(QStringLiteral("dd/MM/yyyy")))));
    EXPECT_TRUE(textos.contains(QStringLiteral("Nº Origem")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Tipo Documento")));
    // ANA's footer, BRUNO's footer and the grand total.
    // "Aberto:", "Total:" and "Tot.s/Dup.Desc.:" of ANA's footer, BRUNO's line and footer, the
    // grand total.
    EXPECT_EQ(textos.count(QStringLiteral("150,00")), 3);
    // One more than ANA's sum, since BRUNO's single instalment prints the same amount on its own
    // line as in the three footer figures.
    EXPECT_EQ(textos.count(QStringLiteral("200,00")), 4);
    EXPECT_EQ(textos.count(QStringLiteral("350,00")), 3);
    EXPECT_TRUE(textos.contains(QStringLiteral("TOTAL GERAL")));
}

TEST(JanelaRelatorioContas, CobrancaSemDataInicialEResumo)
{
    Mes m;
    // The start date is left blank and the end stays at today, so both overdue instalments are
    // listed however old they are.
    m.conta(m.ana, QStringLiteral("100.00"), -10);
    m.conta(m.bruno, QStringLiteral("40.00"), -40);
    m.conta(m.bruno, QStringLiteral("60.00"), 9);   // due after today: not listed
    SaidaGravada saida;
    abre(m, kMenuCobranca, [&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("gbOutras")));
        EXPECT_TRUE(t.visivel(QStringLiteral("Gbcob")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDtIniCob"));
        // The same window prints twice, detailed first and then summarised, so the order of the
        // clicks fixes which preview is which.
        t.clica(QStringLiteral("Imprimir"));
        t.escolhe(QStringLiteral("rgMod"), QStringLiteral("Resumido com linha de cobrança"));
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    });
    // The mode is a static shared by all windows of this type, so a value left behind would reach
    // the next one opened.
    EXPECT_EQ(TformContaRelatorio::ModoCobranca, 0);
    ASSERT_EQ(saida.previas.size(), 2u);
    const QString titulo = QStringLiteral("Rel.das Contas - Ordem: Nome - Vencidas até ") + m.hoje.toString(QStringLiteral("dd/MM/yyyy"));
    const QStringList detalhe = saida.previas[0][0].textos();
    EXPECT_TRUE(detalhe.contains(titulo));
    EXPECT_TRUE(detalhe.contains(QStringLiteral("Dias Atr")));
    EXPECT_TRUE(detalhe.contains(QStringLiteral("Total c/juros:")));
    // Whole strings are compared, so "Total c/juros:" does not count as "Total:".
    EXPECT_FALSE(detalhe.contains(QStringLiteral("Total:")));
    // The texts go on after the prefix, hence the count by beginning; two customers with one
    // overdue instalment each give two lines.
    EXPECT_EQ(std::count_if(detalhe.begin(), detalhe.end(), [](const QString& x) { return x.startsWith(QStringLiteral("Cobrança:___/___/___ Contato:")); }),
              2);
    const QStringList resumo = saida.previas[1][0].textos();
    EXPECT_TRUE(resumo.contains(titulo));
    EXPECT_TRUE(resumo.contains(QStringLiteral("TOTAL GERAL:")));
    // The total is 100.00 + 40.00; BRUNO's 60.00 would have made it 200,00.
    EXPECT_TRUE(resumo.contains(QStringLiteral("140,00")));
}

TEST(JanelaRelatorioContas, ExportaEAuditoria)
{
    Mes m;
    m.conta(m.ana, QStringLiteral("1000.00"), -5, -1, QStringLiteral("850.00"));
    m.conta(m.bruno, QStringLiteral("1000.00"), -5, -1, QStringLiteral("1000.00"));
    QStringList exportados;
    // Starts at -1 so that a script that never ran cannot pass for an empty audit.
    int linhasAuditoria = -1;
    // Three handlers are queued, one per window and in opening order: the report, the export
    // dialog raised by the first click on "Excel", and the print dialog raised by the second.
    m.a.dialogos.naJanela([&](QDialog& janela) {
        Tela t(&janela);
        // A cast to a reference throws if another window came up, instead of going on with the
        // wrong one.
        auto& relatorio = dynamic_cast<TformContaRelatorio&>(janela);
        t.clica(QStringLiteral("RBBaixadas"));
        // Paid instalments alone are being listed, and the charges box is not offered for them.
        EXPECT_FALSE(t.habilitado(QStringLiteral("cbJuros")));
        t.digita(QStringLiteral("dbeDtIniRel"), data(m.hoje.addDays(-30)));
        t.clica(QStringLiteral("Excel"));
        // The discount audit: the export mark is dropped, the next run prints.
        t.digita(QStringLiteral("dbeDesc"), QStringLiteral("10"));
        t.clica(QStringLiteral("Excel"));
        // Read while the window still exists, since the dataset belongs to it.
        linhasAuditoria = relatorio.cdsAuditoria->RecordCount();
        EXPECT_TRUE(t.habilitado(QStringLiteral("Excel")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Imprimir")));
        return 0;
    });
    m.a.dialogos.naJanela([&](QDialog& exportar) {
        Tela t(&exportar);
        t.clica(QStringLiteral("Exportar"));
        QFile f(Caminhos::mapeia(QStringLiteral("C:\\EXCEL.TXT")));
        // Skipping empty parts drops the piece after the last line break, which leaves the heading
        // and two instalments.
        if (f.open(QIODevice::ReadOnly)) exportados = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return 0;
    });
    m.a.dialogos.naJanela([](QDialog&) { return 0; });
    {
        PrincipalTeste p(m.a);
        p.menu(kMenuContas);
    }
    // Confirms that the second click led to printing and not to another export.
    EXPECT_EQ(m.a.dialogos.janelas(), (QStringList{QStringLiteral("formContaRelatorio"), QStringLiteral("formgeExportarExcel"),
                                                   QStringLiteral("formgeImpressao")}));
    ASSERT_EQ(exportados.size(), 3);
    // The prefix stops before the accented letter, and 31 semicolons mean that the last label is
    // followed by one too.
    EXPECT_TRUE(exportados[0].startsWith(QStringLiteral("Nome/Raz")));
    EXPECT_EQ(exportados[0].count(QLatin1Char(';')), 31);
    EXPECT_TRUE(exportados[1].startsWith(QStringLiteral("ANA;")));
    // ANA's 15 % exceeds the 10 typed; BRUNO paid in full.
    EXPECT_EQ(linhasAuditoria, 1);
}

TEST(JanelaRelatorioContas, ArquivoExportadoTrazAsColunasDoLayout)
{
    // The text export of an open instalment with every column filled, a settled one with its
    // charges and an open one with nothing optional: the 31 labels, then one line per instalment,
    // each value followed by ";", money as 1.234,56 (0,00 when the instalment has none), dates as
    // dd/mm/yyyy, nothing for a missing text, date or reference.
    Mes m;
    // ANA's main phone is the second one: the first listed is not marked main.
    m.a.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (1, ?, 1, '11', '900001111', 'N')"), {m.ana});
    m.a.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (2, ?, 1, '34', '33334444', 'S')"), {m.ana});
    m.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET LEMBRETE = 'LIGAR APÓS 18H' WHERE ID_CLIFOR = ?"), {m.ana});
    m.a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (95, 'BANCO DO BRASIL')"));
    m.a.executa(QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME) VALUES (93, 'BOLETO')"));
    m.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (94, '30/60 DIAS', 2)"));
    m.a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (98, 'DUPLICATA')"));
    const int caixa = m.a.caixa(QStringLiteral("CAIXA LOJA"));
    const int ana = m.conta(m.ana, QStringLiteral("100.00"), -10);
    // Fills the optional columns in one go; each has a value that can be recognised in the
    // expected line.
    m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET DOCORIGINAL = 'NF 123', DTLANCAMENTO = ?, CODBANCO = 95, CODFORMAPAGAMENTO = 93, "
                               "CODCONDICAOPAGAMENTO = 94, CODTIPODOCUMENTO = 98, CODCAIXA = ?, HISTORICO = 'VENDA 123', "
                               "NOSSONUMERO = '000123', REFERENCIA = 7, TIPOCONTABIL = 1 WHERE ID_CONTA = ?"),
                {m.hoje.addDays(-40), caixa, ana});
    const int cheque = m.a.cheque(m.ana, QStringLiteral("000555"), QStringLiteral("100.00"));
    m.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {ana, cheque});
    // Paid with two cheques: the first one is exported.
    m.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"),
                {ana, m.a.cheque(m.ana, QStringLiteral("000556"), QStringLiteral("50.00"))});
    const int bruno = m.conta(m.bruno, QStringLiteral("1000.00"), -5, -1);
    // The settled figures agree with one another: 1000 + 10 + 20 - 5 = 1025.
    m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET JUROS = 10, MULTA = 20, DESCONTO = 5, TOTALLIQUIDO = 1025, VALORPAGO = 1025, "
                               "TIPOPAGAMENTO = 'T', TIPOCONTABIL = 0 WHERE ID_CONTA = ?"),
                {bruno});
    const int carla = m.conta(m.carla, QStringLiteral("50.00"), 5);
    // The other two keep the category they were created with, exported as "C"; here the column
    // must come out empty.
    m.a.executa(QStringLiteral("UPDATE CNT_CONTA SET CATEGORIA = NULL WHERE ID_CONTA = ?"), {carla});

    QByteArray arquivo;
    abre(m, kMenuContas, [&](Tela& t) {
        t.clica(QStringLiteral("RBTodas"));
        t.digita(QStringLiteral("dbeDtIniRel"), data(m.hoje.addDays(-30)));
        t.digita(QStringLiteral("dbeDtFimRel"), data(m.hoje.addDays(30)));
        // Queued from inside the report's script, just before the click that opens the export
        // dialog. The file is read between exporting and closing that dialog.
        m.a.dialogos.naJanela(Tela::roteiro([&](Tela& e) {
            e.clica(QStringLiteral("Exportar"));
            QFile f(Caminhos::mapeia(QStringLiteral("C:\\EXCEL.TXT")));
            if (f.open(QIODevice::ReadOnly)) arquivo = f.readAll();
            e.clica(QStringLiteral("Fechar"));
        }));
        t.clica(QStringLiteral("Excel"));
        t.clica(QStringLiteral("Fechar"));
    });
    const auto d = [&](int dias) { return m.hoje.addDays(dias).toString(QStringLiteral("dd/MM/yyyy")); };
    // Issue dates fall 30 days before the due dates. ANA's number column shows her original
    // document, while the others fall back to the instalment's id. BRUNO's delay is 4 days,
    // counted to his payment, and CARLA's is 0 because hers is not yet due. ANA's 102,33 is 100 +
    // 0.33 + 2. Each arg call fills the lowest markers still left, so their order matters.
    const QString esperado =
        QStringLiteral("Nome/Razão Social;DDD;Telefone;Número;Nº Conta;Dt.Emissão;Dt.Vencto;Dt.Pagto;Dt.Lancto;Valor;Juros;Multa;Desconto;"
                       "Total Líquido;Vlr.Pago;Dias Atraso;Vlr.Atraso;Loc.Cobrança;Forma Pagto;Cond.Pagto;Tipo Docto;Caixa;Tipo Pagto;Tipo;"
                       "Histórico;Lembrete;Nosso número;Referência;Tipo Contábil;Categoria;Cheque;\r\n")
        + QStringLiteral("ANA;34;33334444;NF 123;%1-01;%2;%3;;%4;100,00;0,00;0,00;0,00;0,00;0,00;10;102,33;BANCO DO BRASIL;BOLETO;30/60 DIAS;DUPLICATA;"
                         "CAIXA LOJA;;R;VENDA 123;LIGAR APÓS 18H;000123;7;1;C;%5;\r\n")
              .arg(ana).arg(d(-40), d(-10), d(-40)).arg(cheque)
        + QStringLiteral("BRUNO;;;%1;%1-01;%2;%3;%4;;1.000,00;10,00;20,00;5,00;1.025,00;1.025,00;4;1.025,00;;;;;;T;R;;;;;0;C;;\r\n")
              .arg(bruno).arg(d(-35), d(-5), d(-1))
        + QStringLiteral("CARLA;;;%1;%1-01;%2;%3;;;50,00;0,00;0,00;0,00;0,00;0,00;0;50,00;;;;;;;R;;;;;0;;;\r\n").arg(carla).arg(d(-25), d(5));
    // The file is decoded as Latin-1, one byte per character, and compared whole; if it could not
    // be opened the array stays empty and this fails.
    EXPECT_EQ(QString::fromLatin1(arquivo), esperado);
}
