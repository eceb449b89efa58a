// Payroll: unit values by incidence, the lines a new month starts with, the totals, the payroll
// list's staff in service, and the text receipts two to a page.
#include "platform/devices/DocumentoTexto.h"
#include "registers/pessoal/FolhaPagamento.h"
#include "tests/pessoal/AmbientePessoal.h"

#include <gtest/gtest.h>

using namespace FolhaPagamento;

// The value of a pay item is tried in order: its own fixed value, then the rule of its incidence,
// and last the value typed in.
TEST(FolhaPagamento, ValorUnitarioPorIncidencia)
{
    struct Caso {
        const char* nome;
        ProDesc p;
        Currency salario, abono, digitado, esperado;
    };
    // No rule in the table gives 7, so a result of 7 can only be the typed value.
    const Currency digitado(7);
    // For H, 2200 / 220 is 10 an hour, and 150 % of it is 15. For D, 3000 / 30 is 100 a day, with
    // no factor needed. S and A take the factor as a percentage: 8 % of 3000 is 240 and 50 % of an
    // allowance of 200 is 100. In the first case the fixed 50 wins although an H rule is also
    // there.
    const std::vector<Caso> casos = {
        {"valor fixo vale sobre a regra", {1, {}, "P", Currency(50), Currency(150), "H"}, Currency(2200), {}, digitado, Currency(50)},
        {"hora extra 150% sobre 2200", {1, {}, "P", {}, Currency(150), "H"}, Currency(2200), {}, digitado, Currency(15)},
        {"dia de salário", {1, {}, "D", {}, {}, "D"}, Currency(3000), {}, digitado, Currency(100)},
        {"percentual do salário", {1, {}, "D", {}, Currency(8), "S"}, Currency(3000), {}, digitado, Currency(240)},
        {"percentual do abono", {1, {}, "P", {}, Currency(50), "A"}, Currency(3000), Currency(200), digitado, Currency(100)},
        {"abono zero deixa o digitado", {1, {}, "P", {}, Currency(50), "A"}, Currency(3000), {}, digitado, digitado},
        {"sem regra", {1, {}, "P", {}, {}, ""}, Currency(3000), {}, digitado, digitado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ValorUnitario(c.p, c.salario, c.abono, c.digitado).formatado(), c.esperado.formatado());
    }
}

// A new month starts with salary and allowance, 3000 + 200, and an absence line added later is
// taken off the total.
TEST(FolhaPagamento, MesNovoComSalarioEAbonoETotais)
{
    AmbientePessoal a;
    // Written in mixed case on purpose: the payroll line checked below must carry it in capitals,
    // accented letter included.
    const int salario = a.criaProDesc(QStringLiteral("Salário"), QStringLiteral("P"));
    const int abono = a.criaProDesc(QStringLiteral("ABONO"), QStringLiteral("P"));
    const int falta = a.criaProDesc(QStringLiteral("FALTAS"), QStringLiteral("D"), {}, {}, QStringLiteral("D"));
    // The parameters tell the payroll which pay items are the salary and the allowance, so they
    // must be set before the starting lines are made.
    a.parametro(QStringLiteral("DP_CODSALARIO"), QString::number(salario));
    a.parametro(QStringLiteral("DP_CODABONO"), QString::number(abono));
    const int id = a.criaFuncionario(QStringLiteral("ANA"), Currency(3000), Currency(200));
    const QString maio = CodigoMes(5, 2024);
    EXPECT_EQ(maio, QStringLiteral("052024"));
    EXPECT_EQ(LancamentosIniciais(id, maio, Currency(3000)), 2);
    // The result is the number of lines added. A second call for the same month adds none, so
    // opening the month again does not double the pay.
    EXPECT_EQ(LancamentosIniciais(id, maio, Currency(3000)), 0);
    // Month 13 gets no starting lines.
    EXPECT_EQ(LancamentosIniciais(id, CodigoMes(13, 2024), Currency(3000)), 0);
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT DESCRICAO FROM USR_FOLHA WHERE CODPRODESC = ?"), {salario}).toString(),
              QStringLiteral("SALÁRIO"));
    Totais t = TotalFolha(id, maio);
    EXPECT_EQ(t.proventos.formatado(), QStringLiteral("3.200,00"));
    EXPECT_EQ(t.descontos.formatado(), QStringLiteral("0,00"));
    // Quantity 2 at 100 shows that the totals multiply: the deduction is 200, not 100. The item's
    // type D puts it on the deductions side.
    executaSql(a.db(), QStringLiteral("INSERT INTO USR_FOLHA (ID_FOLHA, ID_FUNCIONARIO, CODPRODESC, MESANO, DESCRICAO, QUANTIDADE, VALOR) "
                                      "VALUES (99, ?, ?, ?, 'FALTAS', 2, 100)"),
               {id, falta, maio});
    t = TotalFolha(id, maio);
    EXPECT_EQ(t.descontos.formatado(), QStringLiteral("200,00"));
    EXPECT_EQ(t.liquido().formatado(), QStringLiteral("3.000,00"));
}

// Four people around the edges of January 2024: hired years before, hired on the 1st, dismissed on
// the 1st and hired on 1 February. The first two are in service in that month; someone dismissed
// on its first day no longer is.
TEST(FolhaPagamento, ListaDoMesComQuemEstavaEmServico)
{
    AmbientePessoal a;
    const int cc = a.criaCentroCusto(QStringLiteral("LOJA"));
    const int antigo = a.criaFuncionario(QStringLiteral("ANTIGO"));
    const int novo = a.criaFuncionario(QStringLiteral("CONTRATADO DIA 1"));
    const int saiu = a.criaFuncionario(QStringLiteral("DEMITIDO DIA 1"));
    const int depois = a.criaFuncionario(QStringLiteral("CONTRATADO EM FEVEREIRO"));
    executaSql(a.db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET DTADMISSAO = ?, CODCENTROCUSTO = ? WHERE ID_FUNCIONARIO = ?"),
               {QDate(2024, 1, 1), cc, novo});
    executaSql(a.db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET DTDEMISSAO = ? WHERE ID_FUNCIONARIO = ?"), {QDate(2024, 1, 1), saiu});
    executaSql(a.db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET DTADMISSAO = ? WHERE ID_FUNCIONARIO = ?"), {QDate(2024, 2, 1), depois});
    auto nomes = [](const QList<LinhaLista>& l) {
        QStringList n;
        for (const auto& x : l) n << x.nome;
        return n;
    };
    // Someone hired on the 1st is in that month's list.
    EXPECT_EQ(nomes(Lista(1, 2024, true, 0)), (QStringList{QStringLiteral("ANTIGO"), QStringLiteral("CONTRATADO DIA 1")}));
    // A cost centre of 0 lists them all; a real one keeps only its own staff, and ANTIGO has none.
    EXPECT_EQ(nomes(Lista(1, 2024, true, cc)), QStringList{QStringLiteral("CONTRATADO DIA 1")});
    // With the filter off, people out of service are listed too, but marked as not active. The
    // list comes by name, which puts DEMITIDO DIA 1 last, at index 3.
    const QList<LinhaLista> todos = Lista(1, 2024, false, 0);
    ASSERT_EQ(todos.size(), 4);
    EXPECT_FALSE(todos[3].ativo);   // DEMITIDO DIA 1
    Q_UNUSED(antigo);
}

// Three receipts fill one page and half of the next. The test checks their order, the page break
// and the exact columns of the text.
TEST(FolhaPagamento, RecibosTextoDoisPorPagina)
{
    AmbientePessoal a;
    // The salary item is created before the deduction, and the codes 001 and 002 expected in the
    // printed lines depend on that order.
    const int salario = a.criaProDesc(QStringLiteral("SALARIO"), QStringLiteral("P"));
    const int vale = a.criaProDesc(QStringLiteral("VALE"), QStringLiteral("D"));
    const int cc = a.criaCentroCusto(QStringLiteral("LOJA"));
    int chave = 1;
    // Names out of order, and the deduction stored before the salary, so the sorting must come
    // from the receipts and not from the order of insertion.
    for (const char* nome : {"CARLA", "ANA", "BRUNO"}) {
        const int id = a.criaFuncionario(QLatin1String(nome));
        executaSql(a.db(), QStringLiteral("UPDATE USR_FUNCIONARIO SET CODCENTROCUSTO = ? WHERE ID_FUNCIONARIO = ?"), {cc, id});
        executaSql(a.db(), QStringLiteral("INSERT INTO USR_FOLHA (ID_FOLHA, ID_FUNCIONARIO, CODPRODESC, MESANO, DESCRICAO, QUANTIDADE, VALOR) "
                                          "VALUES (?, ?, ?, '052024', 'VALE', 1, 150.5)"),
                   {chave++, id, vale});
        executaSql(a.db(), QStringLiteral("INSERT INTO USR_FOLHA (ID_FOLHA, ID_FUNCIONARIO, CODPRODESC, MESANO, DESCRICAO, QUANTIDADE, VALOR) "
                                          "VALUES (?, ?, ?, '052024', 'SALARIO', 1, 1412)"),
                   {chave++, id, salario});
    }
    const QList<Recibo> recibos = Recibos(5, 2024, 0, 0);
    ASSERT_EQ(recibos.size(), 3);
    EXPECT_EQ(recibos[0].nome, QStringLiteral("ANA"));
    EXPECT_EQ(recibos[0].linhas[0].descricao, QStringLiteral("SALARIO"));   // earnings before deductions

    DocumentoTexto doc(QStringLiteral("LPT1"));
    EscreveRecibosTexto(doc, recibos, QStringLiteral("MAIO"), 2024, QStringLiteral("LOJA MODELO"), QStringLiteral("PORTO VELHO"));
    const QByteArray b = doc.bytes();
    // The form feed separates the pages, so splitting on it gives one part more than there are
    // feeds. A feed after the last receipt would add an empty third part.
    const QList<QByteArray> paginas = b.split('\x0C');
    ASSERT_EQ(paginas.size(), 2);   // one form feed, after the second receipt
    EXPECT_EQ(paginas[0].count("Recibo Salarial - MAIO/2024"), 2);
    EXPECT_EQ(paginas[1].count("Recibo Salarial - MAIO/2024"), 1);
    EXPECT_TRUE(b.startsWith(QByteArray("\x12\r\n\x0F\x0ERecibo Salarial - MAIO/2024\x12\x14\r\n")));
    // The second receipt of a page starts on the 33rd line of the page (after the leading line).
    const QList<QByteArray> linhas = paginas[0].split('\n');
    // Index 0 is the leading line and the first title is at index 1, so each receipt takes up 32
    // lines whatever its number of items.
    EXPECT_TRUE(linhas[33].contains("Recibo Salarial")) << linhas[33].constData();
    const QString texto = QString::fromLatin1(paginas[0]);
    EXPECT_TRUE(texto.contains(QStringLiteral("Codigo  Descricao                                 Qtidade   Provento    Desconto\r\n")));
    // Code "000", five blanks, description in 40, quantity in 9, earning and deduction in 10 each.
    auto linha = [](const char* codigo, const char* descricao, const char* prov, const char* desc) {
        return QLatin1String(codigo) + QStringLiteral("     ") + QString::fromLatin1(descricao).leftJustified(40) + QLatin1Char(' ') +
               QStringLiteral("1,00").rightJustified(9) + QLatin1Char(' ') + QString::fromLatin1(prov).rightJustified(10) + QLatin1Char(' ') +
               QString::fromLatin1(desc).rightJustified(10) + QStringLiteral("\r\n");
    };
    EXPECT_TRUE(texto.contains(linha("001", "SALARIO", "1.412,00", "0,00")));
    EXPECT_TRUE(texto.contains(linha("002", "VALE", "0,00", "150,50")));
    // The 51 blanks bring the two totals under the earning and deduction columns, so this line
    // also ends at column 80.
    EXPECT_TRUE(texto.contains(QString(51, QLatin1Char(' ')) + QStringLiteral("TOTAIS:   1.412,00     150,50\r\n")));
    // 1412.00 − 150.50 = 1261.50, set to end under the earnings column.
    EXPECT_TRUE(texto.contains(QString(44, QLatin1Char(' ')) + QStringLiteral("SALDO LIQUIDO:   1.261,50\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Funcionario: ANA - LOJA\r\n")));
}
