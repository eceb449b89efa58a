// The occupational-medicine reports on the real engine: the commission by role with the instalment
// number, the cheque rule and the commission accounts; the exam summary with its shares; the
// windows reached from the menu.
#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/medicina/Medicina.h"
#include "tests/support/ImprimeQString.h"
#include "tests/support/Tela.h"
#include "platform/report/SaidaGravada.h"
#include "registers/clientes/dmCLF.h"
#include "verticals/occupational/ImpressaoMedicina.h"
#include "verticals/occupational/RelatoriosMedicina.h"
#include "verticals/occupational/formMedTrabRelatorios.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

// The tests live in the reports' namespace rather than importing it: a using-directive would reach
// the sources compiled after this one in a unity batch.
namespace RelatoriosMedicina {

namespace {

// The firm shared by the commission, contract and protocol tests: two employees, one course
// account and a customer on the complete plan whose first instalment falls in March 2025. The
// member cliente says who the next instalment is for, so a test can reassign it.
struct Comissoes {
    Medicina m;
    int vendedor = 0, engenheiro = 0, cliente = 0;
    Comissoes()
    {
        // The ids are fixed because later tests write 501, 502 and 503 straight into their
        // statements.
        for (auto [id, nome] : {std::pair{501, "VERA VENDEDORA"}, std::pair{502, "EDSON ENGENHEIRO"}}) {
            m.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME) VALUES (?, ?)"), {id, QString::fromLatin1(nome)});
        }
        vendedor = 501;
        engenheiro = 502;
        m.a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL, ATIVO) VALUES (140, 'CURSOS', 'R', 'A', 'S')"));
        // The complete plan: the seller earns 5 % on the first instalment only.
        m.a.executa(QStringLiteral("INSERT INTO TRB_PLANO_COMISSAO (CODPLANO, V_COMISSAO_PARC1) VALUES (?, 5)"), {Medicina::PlanoCompleto});
        cliente = m.cliente(QStringLiteral("ACME"), Medicina::Contrato{.plano = Medicina::PlanoCompleto});
        // DTPARCELA1 is the base for the instalment number: with 10 March, an instalment due in
        // March is the first and one due in April the second.
        m.a.executa(QStringLiteral("UPDATE TRB_CONTRATO SET DTPARCELA1 = '2025-03-10', ID_VENDEDOR = ?, ID_ENGENHEIRO = ? WHERE ID_CLIFOR = ?"),
                    {vendedor, engenheiro, cliente});
        // These parameters tie the course rule to the data: account 140 is the one that counts as
        // a course, and the engineer is the employee who receives for it.
        m.a.parametro(QStringLiteral("MT_PC_CURSO"), QStringLiteral("140"));
        m.a.parametro(QStringLiteral("MT_ENGENHEIRO"), QString::number(engenheiro));
    }
    // A paid instalment with its split rows (account, value, percentage).
    int paga(const char* valor, const QDate& venc, const QDate& pagto, const QList<std::tuple<int, const char*, const char*>>& rateio)
    {
        // The payment date is what makes the instalment count as paid. The split is written as
        // given and not checked against the value, so a test may split only part of it, as 300,00
        // out of 400,00.
        const int id = m.a.conta(cliente, QStringLiteral("R"), QString::fromLatin1(valor), venc, pagto);
        for (const auto& [plano, v, p] : rateio)
            m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, VALOR, PERCENTUAL) VALUES (?, 1, ?, ?, ?)"),
                        {id, plano, QString::fromLatin1(v), QString::fromLatin1(p)});
        return id;
    }
    // Pays an instalment with a cheque due on another date. The commission report then goes by the
    // cheque's due date instead of the payment date to decide the period.
    void cheque(int conta, const QDate& vencimento)
    {
        // The cheque is worth 100,00 whatever the instalment is worth, so an amount seen in the
        // report comes from the split rows and not from the cheque.
        const int id = m.a.cheque(cliente, QStringLiteral("000123"), QStringLiteral("100.00"));
        m.a.executa(QStringLiteral("UPDATE CNT_CHEQUE SET DTVENCIMENTO = ? WHERE ID_CHEQUE = ?"), {vencimento, id});
        m.a.executa(QStringLiteral("INSERT INTO CNT_CONTACHEQUE (ID_CONTA, ID_CHEQUE) VALUES (?, ?)"), {conta, id});
    }
};

// Flattens each row into one line so that a whole report can be compared at once. The cheque mark
// and the payment date are joined without a blank: a cheque payment of 20 February reads
// "CH20/02".
QStringList textos(const QList<LinhaComissao>& l)
{
    QStringList r;
    // The texts go in through calls of several arguments, which replace their places in a single
    // pass. The number has its own call in between and takes %6, the lowest place left; the
    // percent sign after it is literal.
    for (const LinhaComissao& x : l)
        r << QStringLiteral("%1 %2 %3 %4%5 %6% %7 %8").arg(x.funcionario, x.valor.formatado(), x.vencimento.toString(QStringLiteral("dd/MM")), x.ch,
                                                           x.pagamento.toString(QStringLiteral("dd/MM")))
                 .arg(x.percentual)
                 .arg(x.comissao.formatado(), x.tipo);
    return r;
}

} // namespace

// The two rules below the report, tested without a database: which instalment a due date stands
// for, and which of the plan's rates applies to it.
TEST(RelatoriosMedicina, NumeroDaParcelaETaxaDoPapel)
{
    // Calendar months are counted, not days: 31 March is still the first instalment and 1 April
    // already the second. December to January gives 2 across the turn of the year, and the third
    // month gives 0, which has no rate of its own.
    EXPECT_EQ(NumeroParcela(QDate(2025, 3, 31), QDate(2025, 3, 10)), 1);
    EXPECT_EQ(NumeroParcela(QDate(2025, 4, 1), QDate(2025, 3, 10)), 2);
    EXPECT_EQ(NumeroParcela(QDate(2026, 1, 5), QDate(2025, 12, 10)), 2);
    EXPECT_EQ(NumeroParcela(QDate(2025, 5, 10), QDate(2025, 3, 10)), 0);
    QString tipo;
    // The three rates are for the first instalment, the second and all of them. The call also
    // fills in the label that the report prints beside the rate.
    EXPECT_EQ(TaxaComissao({5, 3, 0}, 2, &tipo), 3);
    EXPECT_EQ(tipo, QStringLiteral("2ª PARCELA"));
    EXPECT_EQ(TaxaComissao({5, 3, 1}, 1, &tipo), 1);   // "all instalments" wins
    EXPECT_EQ(tipo, QStringLiteral("TODAS PARCELAS"));
    // A plan that pays on the first instalment alone gives 0 for the second; such rows do not
    // appear in the report, as the next test shows.
    EXPECT_EQ(TaxaComissao({5, 0, 0}, 2, &tipo), 0);
}

// Five paid instalments, each one trying a rule of the report: the account, the instalment number,
// the cheque in both directions and the course.
TEST(RelatoriosMedicina, ComissaoPorPapelComChequeEContasDeComissao)
{
    Comissoes c;
    // March (first instalment): 300,00 on account 121 and 100,00 on another account.
    c.paga("400.00", QDate(2025, 3, 10), QDate(2025, 4, 5), {{121, "300.00", "75"}, {Medicina::ContaExame, "100.00", "25"}});
    // April (second instalment): nothing at 0 % for the seller.
    c.paga("300.00", QDate(2025, 4, 10), QDate(2025, 4, 12), {{121, "300.00", "100"}});
    // Paid in April by a cheque due in May: left out; paid in February by a cheque due in April: in.
    const int foraPeriodo = c.paga("300.00", QDate(2025, 3, 10), QDate(2025, 4, 20), {{121, "300.00", "100"}});
    // Paid on 20 April, inside the period, but the cheque is due on 15 May, so the commission has
    // to wait for May.
    c.cheque(foraPeriodo, QDate(2025, 5, 15));
    // The opposite case: paid in February, counted in April because of the cheque. Account 122
    // earns commission as 121 does, while the exam account in the first instalment does not.
    const int porCheque = c.paga("200.00", QDate(2025, 3, 10), QDate(2025, 2, 20), {{122, "200.00", "100"}});
    c.cheque(porCheque, QDate(2025, 4, 25));
    // A course: 10 % to the engineer for the supervisor.
    c.paga("500.00", QDate(2025, 4, 10), QDate(2025, 4, 15), {{140, "250.00", "50"}, {121, "250.00", "50"}});

    // 200,00 at 5 % is 10,00 and 300,00 at 5 % is 15,00. The order is by payment date, 20/02
    // before 05/04, although the cheque row shows the cheque's due date, 25/04, in place of the
    // instalment's 10/03.
    EXPECT_EQ(textos(Comissao(Papel::Vendedor, 0, QDate(2025, 4, 1), QDate(2025, 4, 30), OrdemComissao::Pagamento)),
              (QStringList{"VERA VENDEDORA 200,00 25/04 CH20/02 5% 10,00 1ª PARCELA", "VERA VENDEDORA 300,00 10/03 05/04 5% 15,00 1ª PARCELA"}));
    // An employee id of 0 asks for everybody; an id without any contract gives an empty list and
    // no error.
    EXPECT_TRUE(Comissao(Papel::Vendedor, 999, QDate(2025, 4, 1), QDate(2025, 4, 30), OrdemComissao::Pagamento).isEmpty());
    // Only the 250,00 split to the course account counts for the supervisor, at 10 %. The other
    // half falls on account 121 as a second instalment and gives nobody a commission.
    EXPECT_EQ(textos(Comissao(Papel::Supervisor, 0, QDate(2025, 4, 1), QDate(2025, 4, 30), OrdemComissao::Pagamento)),
              QStringList{"EDSON ENGENHEIRO 250,00 10/04 15/04 10% 25,00 CURSOS"});
}

// The summary adds up the rows of each exam and gives its share of value and quantity. Rows that
// are not of type "E", such as the IR one, must stay out of both the rows and the shares.
TEST(RelatoriosMedicina, ResumoDeExamesSomaCemPorCento)
{
    Medicina m;
    const int cliente = m.cliente(QStringLiteral("ACME"), {});
    const int conta = m.a.conta(cliente, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2025, 4, 10));
    m.a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (7, 'AUDITIVOS')"));
    m.a.executa(QStringLiteral("INSERT INTO TRB_GRUPOEXAME (EXAME, CODGRUPO) VALUES ('AUDIOMETRIA', 7)"));
    int id = 1;
    // AUDIOMETRIA comes in two rows, 3 × 20,00 and 1 × 20,00, to be summed into 80,00. With one RX
    // the quantity is 5 in all, so its share is 4 / 5 = 80 %.
    for (auto [exame, qtd, valor, tipo] : {std::tuple{"AUDIOMETRIA", 3, "20.00", "E"}, std::tuple{"RX", 1, "45.00", "E"},
                                           std::tuple{"AUDIOMETRIA", 1, "20.00", "E"}, std::tuple{"IR", 1, "99.00", "I"}})
        m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAEXAME (ID_CONTAEXAME, ID_CONTA, FUNCIONARIO, EXAME, QUANTIDADE, VALOR, TIPO) "
                                   "VALUES (?, ?, 'ANA', ?, ?, ?, ?)"),
                    {id++, conta, QString::fromLatin1(exame), qtd, QString::fromLatin1(valor), QString::fromLatin1(tipo)});
    // Customer 0 stands for all of them. RX has no group and sorts ahead of AUDITIVOS.
    const QList<LinhaResumoExame> r = ResumoExames(0, DataExame::Vencimento, QDate(2025, 4, 1), QDate(2025, 4, 30), true);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0).exame, QStringLiteral("RX"));   // no group first
    EXPECT_EQ(r.at(1).grupo, QStringLiteral("AUDITIVOS"));
    EXPECT_EQ(r.at(1).valor, Currency(80));
    // The shares are doubles, so their sums are compared with a small tolerance and not for
    // equality.
    double pv = 0, pq = 0;
    for (const LinhaResumoExame& l : r) {
        pv += l.percentualValor;
        pq += l.percentualQuantidade;
    }
    EXPECT_NEAR(pv, 100.0, 1e-9);
    EXPECT_NEAR(pq, 100.0, 1e-9);
    EXPECT_NEAR(r.at(1).percentualQuantidade, 80.0, 1e-9);
    // The detailed list keeps the rows apart: two of AUDIOMETRIA and one of RX.
    EXPECT_EQ(ExamesDetalhados(cliente, DataExame::Vencimento, QDate(2025, 4, 1), QDate(2025, 4, 30)).size(), 3);
    EXPECT_TRUE(ExamesDetalhados(0, DataExame::Pagamento, QDate(2025, 4, 1), QDate(2025, 4, 30)).isEmpty());   // not paid
}

namespace {

// A logo file for the reports that print it.
struct LogoMedicina {
    // The folder and the picture in it are deleted with this object, so a test has to keep it
    // alive until the reports have been printed.
    QTemporaryDir pasta;
    QString arquivo;
    explicit LogoMedicina(Medicina& m)
    {
        arquivo = pasta.filePath(QStringLiteral("logo.png"));
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::blue);
        img.save(arquivo);
        m.a.parametro(QStringLiteral("UT_IMP_LOGOMARCA"), QStringLiteral("S"));
        // Despite its name, this parameter receives the full path of the picture, not of a folder.
        m.a.parametro(QStringLiteral("UT_PASTA_LOGOMARCA"), arquivo);
    }
};

// Counts the pictures on a page. The logo is the only one the tests set up, so the result is 1
// with the logo asked for and 0 without.
int imagens(const Relatorio::Pagina& p)
{
    return int(std::count_if(p.itens.begin(), p.itens.end(), [](const Relatorio::ItemPagina& i) { return i.tipo == Relatorio::ItemPagina::Tipo::Imagem; }));
}

// The foot every page of these reports carries.
void rodapeMedicina(const Relatorio::Pagina& p, int numero)
{
    const QStringList t = p.textos();
    EXPECT_TRUE(t.contains(ImpressaoMedicina::LinhaContato)) << t.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Página - %1").arg(numero))) << t.join(QLatin1Char('|')).toStdString();
    // The stamp carries the moment of printing, so it is searched by its beginning and only its
    // number is checked.
    EXPECT_EQ(p.contendo(QStringLiteral("Impresso em: ")).size(), 1u);
}

} // namespace

// The commission from the menu: nothing paid today gives the message; April with "Mudar de
// página" puts each seller on his own page with his totals, the general totals on the last.
TEST(RelatoriosMedicina, ComissaoPeloMenuUmFuncionarioPorPagina)
{
    Comissoes c;
    c.paga("400.00", QDate(2025, 3, 10), QDate(2025, 4, 5), {{121, "300.00", "75"}});
    // A second contract needs its own number, since the default one is already taken by ACME.
    const int beta = c.m.cliente(QStringLiteral("BETA"), Medicina::Contrato{.numero = "000200", .plano = Medicina::PlanoCompleto});
    // Employee 502, the engineer of the other contract, is the seller here. That gives the report
    // two sellers, and so two pages.
    c.m.a.executa(QStringLiteral("UPDATE TRB_CONTRATO SET DTPARCELA1 = '2025-03-10', ID_VENDEDOR = 502 WHERE ID_CLIFOR = ?"), {beta});
    // From here on paga bills BETA; the instalment already paid stays with ACME.
    c.cliente = beta;
    c.paga("200.00", QDate(2025, 3, 10), QDate(2025, 4, 6), {{122, "200.00", "100"}});
    // Collects the printed documents in the order they are produced. It has to exist before the
    // window opens.
    SaidaGravada saida;
    c.m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // With the dates the window opens with there is nothing to print. The message appears and
        // no document is produced, which is why a single preview is expected after two clicks.
        t.clica(QStringLiteral("Imprimir"));   // today: nothing paid
        EXPECT_EQ(c.m.a.dialogos.textos(), QStringList{"Não existem dados para as opções!"});
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("dtInicial")))->setDate(QDate(2025, 4, 1));
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("dtFinal")))->setDate(QDate(2025, 4, 30));
        t.marca(QStringLiteral("chkMudaPagina"), true);
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("ComissaoMT1Click")));
    ASSERT_EQ(saida.previas.size(), 1u);
    const Relatorio::Documento& doc = saida.previas[0];
    // One page per seller in alphabetical order: EDSON, who sold to BETA, and then VERA, who sold
    // to ACME.
    ASSERT_EQ(doc.quantidade(), 2);
    const QStringList p1 = doc[0].textos(), p2 = doc[1].textos();
    for (const QStringList& t : {p1, p2}) {
        EXPECT_TRUE(t.contains(QStringLiteral("Relatório da Comissão")));
        EXPECT_TRUE(t.contains(QStringLiteral("Periodo: 01/04/2025 a 30/04/2025  -  Ordem: DATA DE PAGAMENTO")));
    }
    rodapeMedicina(doc[0], 1);
    rodapeMedicina(doc[1], 2);
    // Each seller's rows and totals on his own page, by name.
    EXPECT_TRUE(p1.contains(QStringLiteral("EDSON ENGENHEIRO"))) << p1.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(p1.contains(QStringLiteral("VERA VENDEDORA")));
    EXPECT_TRUE(p1.contains(QStringLiteral("BETA")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Valor Total:")));
    // The amount appears in the row and again in the total because BETA's instalment is EDSON's
    // only one. The commission, 5 % of 200,00, repeats in the same way.
    EXPECT_EQ(doc[0].acha(QStringLiteral("200,00")).size(), 2u);   // the row and the employee's total
    EXPECT_EQ(doc[0].acha(QStringLiteral("10,00")).size(), 2u);
    EXPECT_TRUE(p2.contains(QStringLiteral("VERA VENDEDORA"))) << p2.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(p2.contains(QStringLiteral("5,00%")));
    EXPECT_TRUE(p2.contains(QStringLiteral("1ª PARCELA")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Valor Total Geral:")));
    // The general totals: 200,00 + 300,00 = 500,00 and 10,00 + 15,00 = 25,00. Each is found once,
    // since VERA's own figures are 300,00 and 15,00.
    EXPECT_EQ(doc[1].acha(QStringLiteral("500,00")).size(), 1u);
    EXPECT_EQ(doc[1].acha(QStringLiteral("25,00")).size(), 1u);
    EXPECT_FALSE(p1.contains(QStringLiteral("Valor Total Geral:")));
}

// The detailed exams from the menu, one customer per page with its subtotal, under the company's
// heading with the logo; the summary per group with its subtotals.
TEST(RelatoriosMedicina, ExamesPeloMenuUmClientePorPagina)
{
    Medicina m;
    LogoMedicina logo(m);
    const int acme = m.cliente(QStringLiteral("ACME"), {}), beta = m.cliente(QStringLiteral("BETA"), Medicina::Contrato{.numero = "000200"});
    int id = 1;
    // Each exam gets an instalment of its own, so ACME's two exams come from two instalments and
    // still have to be printed under one customer heading.
    for (auto [cliente, exame, qtd, valor] : {std::tuple{acme, "AUDIOMETRIA", 2, "20.00"}, std::tuple{acme, "RX", 1, "45.00"},
                                              std::tuple{beta, "AUDIOMETRIA", 3, "20.00"}}) {
        // The instalment's 100,00 is a filler: the report's amounts are quantity times price of
        // the exam rows.
        const int conta = m.a.conta(cliente, QStringLiteral("R"), QStringLiteral("100.00"), QDate(2025, 4, 10));
        m.a.executa(QStringLiteral("INSERT INTO CNT_CONTAEXAME (ID_CONTAEXAME, ID_CONTA, FUNCIONARIO, EXAME, QUANTIDADE, VALOR, TIPO) "
                                   "VALUES (?, ?, 'JOAO', ?, ?, ?, 'E')"),
                    {id++, conta, QString::fromLatin1(exame), qtd, QString::fromLatin1(valor)});
    }
    m.a.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (7, 'AUDITIVOS')"));
    m.a.executa(QStringLiteral("INSERT INTO TRB_GRUPOEXAME (EXAME, CODGRUPO) VALUES ('AUDIOMETRIA', 7)"));
    SaidaGravada saida;
    // Shared by both prints. The instalments are not paid, so the period must be applied to the
    // due date for them to be found.
    auto periodo = [](Tela& t) {
        t.escolhe(QStringLiteral("cbData"), QStringLiteral("Data de Vencimento"));
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("dtInicial")))->setDate(QDate(2025, 4, 1));
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("dtFinal")))->setDate(QDate(2025, 4, 30));
    };
    // The window stays open between the prints: first the detailed report with the logo and a page
    // per customer, then the summary without the logo. The previews are stored in that order.
    m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        periodo(t);
        t.marca(QStringLiteral("chkSaltaPagina"), true);
        t.marca(QStringLiteral("chkLogomarca"), true);
        t.clica(QStringLiteral("Imprimir"));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Resumo"));
        t.marca(QStringLiteral("chkLogomarca"), false);
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("RelacaodeExamesMT1Click")));
    ASSERT_EQ(saida.previas.size(), 2u);
    const Relatorio::Documento& det = saida.previas[0];
    ASSERT_EQ(det.quantidade(), 2);
    const QStringList a = det[0].textos(), b = det[1].textos();
    EXPECT_TRUE(a.contains(QStringLiteral(" Relatório de Exames - DT.VENCIMENTO: 01/04/2025 à 30/04/2025"))) << a.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("ACME")));
    EXPECT_FALSE(a.contains(QStringLiteral("BETA")));
    EXPECT_TRUE(a.contains(QStringLiteral("Subtotal:")));
    EXPECT_EQ(det[0].acha(QStringLiteral("85,00")).size(), 1u);   // 2 × 20,00 + 45,00
    EXPECT_TRUE(b.contains(QStringLiteral("BETA")));
    EXPECT_TRUE(b.contains(QStringLiteral("Total Geral:")));
    // ACME's 85,00 plus BETA's 3 × 20,00. The general total closes the last page.
    EXPECT_EQ(det[1].acha(QStringLiteral("145,00")).size(), 1u);
    // The heading with the logo is repeated on each page, not just on the first.
    EXPECT_EQ(imagens(det[0]), 1);
    EXPECT_EQ(imagens(det[1]), 1);
    rodapeMedicina(det[1], 2);

    const Relatorio::Documento& res = saida.previas[1];
    ASSERT_EQ(res.quantidade(), 1);
    const QStringList r = res[0].textos();
    EXPECT_TRUE(r.contains(QStringLiteral(" Resumo de Exames - DT.VENCIMENTO: 01/04/2025 à 30/04/2025")));
    EXPECT_TRUE(r.contains(QStringLiteral("AUDITIVOS")));
    EXPECT_EQ(res[0].acha(QStringLiteral("Subtotal:")).size(), 2u);   // no group, then AUDITIVOS
    // 2 × 20,00 of ACME plus 3 × 20,00 of BETA: the summary joins the customers, and a group with
    // one exam repeats its amount in the subtotal.
    EXPECT_EQ(res[0].acha(QStringLiteral("100,00")).size(), 2u);      // AUDIOMETRIA and its group
    EXPECT_EQ(imagens(res[0]), 0);
}

// The contract list grouped by plan with its counts, the logo asked for; the e-mail list under the
// supplier's label without logo.
TEST(RelatoriosMedicina, ContratosEEmailsPeloMenu)
{
    Comissoes c;
    LogoMedicina logo(c.m);
    // BETA takes the default plan, the basic one, while ACME is on the complete plan, so grouping
    // by plan gives two groups of one contract each. BETA's contract is also left without a
    // seller.
    const int outro = c.m.cliente(QStringLiteral("BETA"), Medicina::Contrato{.numero = "000200"});
    c.m.a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET EMAIL = 'beta@exemplo.com.br' WHERE ID_CLIFOR = ?"), {outro});
    // With a nickname registered, the seller box shows it in place of the full name, so the script
    // picks "VERA".
    c.m.a.executa(QStringLiteral("UPDATE USR_FUNCIONARIO SET APELIDO = 'VERA' WHERE ID_FUNCIONARIO = 501"));
    SaidaGravada saida;
    c.m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("cbAgrupamento"), QStringLiteral("Por Plano"));
        t.marca(QStringLiteral("chkLogomarca"), true);
        t.clica(QStringLiteral("Imprimir"));
        // The second print narrows the list to VERA's contracts; the grouping and the logo remain
        // as chosen for the first.
        t.escolhe(QStringLiteral("cbVendedor"), QStringLiteral("VERA"));
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Fechar"));
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("ContratosMT1Click")));
    ASSERT_EQ(saida.previas.size(), 2u);
    const Relatorio::Pagina& todos = saida.previas[0][0];
    const QStringList t = todos.textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Relação dos Contratos")));
    EXPECT_EQ(todos.acha(QStringLiteral("Qte Contratos:")).size(), 2u) << t.join(QLatin1Char('|')).toStdString();   // two plans
    EXPECT_TRUE(t.contains(QStringLiteral("Qte Total Contratos:")));
    EXPECT_TRUE(t.contains(QStringLiteral("Vendedor")));
    EXPECT_TRUE(t.contains(QStringLiteral("Engenheiro")));
    EXPECT_EQ(imagens(todos), 1);
    rodapeMedicina(todos, 1);
    // Only VERA's contract.
    EXPECT_TRUE(saida.previas[1][0].textos().contains(QStringLiteral("ACME")));
    EXPECT_FALSE(saida.previas[1][0].textos().contains(QStringLiteral("BETA")));

    // Answers the choice asked before the e-mail window opens. The title checked below shows that
    // this answer leads to the list of customers.
    c.m.a.dialogos.escolhe(1);
    // This window closes by itself, so there is nothing to click. The loop keeps events running
    // until it disappears, and gives up after two seconds so that a window left open cannot hang
    // the test.
    c.m.a.dialogos.naJanela([](QDialog& d) {
        QElapsedTimer t;
        t.start();
        while (d.isVisible() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 50);
        return 0;
    });
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("RelacaocomemailsMT1Click")));
    ASSERT_EQ(saida.previas.size(), 3u);
    const Relatorio::Pagina& emails = saida.previas[2][0];
    const QStringList e = emails.textos();
    // value(0) gives an empty text when the page has none, so a failure shows up in the message
    // instead of reading outside the list.
    EXPECT_EQ(e.value(0), QStringLiteral("CORVANE SOFTWARE")) << e.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(e.contains(QStringLiteral("Relação dos Clientes com email")));
    EXPECT_TRUE(e.contains(QStringLiteral("beta@exemplo.com.br")));
    // The logo parameters are still set at this point, so the missing picture is the report's own
    // doing.
    EXPECT_EQ(imagens(emails), 0);
    rodapeMedicina(emails, 1);
}

// The employee boxes from the menu: a dismissed employee is listed while the box has no focus
// (a choice keeps its name) and left out while it has, until "Exibir demitidos" lists him; Delete
// empties the box. The statement that ran, with its values written in, is added to the main
// window's SQL panel.
TEST(RelatoriosMedicina, CaixaDeFuncionarioDemitidosEPainelSql)
{
    Comissoes c;
    // A main window has to exist before the menu item runs, because its panel is where the
    // statement is written.
    PrincipalTeste principal(c.m.a);
    c.m.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, DTDEMISSAO) VALUES (503, 'DORA DEMITIDA', '2024-12-31')"));
    // There is a single contract at this point, so no condition is needed. The adjustment date
    // lies in April to be caught by the filter applied below.
    c.m.a.executa(QStringLiteral("UPDATE TRB_CONTRATO SET ID_FUNC_LEVANTAMENTO = 503, DTREAJUSTE = '2025-04-15'"));
    SaidaGravada saida;
    c.m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_TRUE(t.itens(QStringLiteral("cbLevantamento")).contains(QStringLiteral("DORA DEMITIDA")));
        // Taking the focus reloads the list with the active employees, which is when DORA
        // disappears from it.
        t.foca(QStringLiteral("cbLevantamento"));
        EXPECT_FALSE(t.itens(QStringLiteral("cbLevantamento")).contains(QStringLiteral("DORA DEMITIDA")));
        EXPECT_TRUE(t.itens(QStringLiteral("cbLevantamento")).contains(QStringLiteral("VERA VENDEDORA")));
        // The button acts for its own box alone: the focus goes back to cbLevantamento, where DORA
        // can now be chosen, while the seller box still leaves her out.
        t.clica(QStringLiteral("sbDemitidosLevantamento"));
        EXPECT_EQ(t.focado(), QStringLiteral("cbLevantamento"));
        t.escolhe(QStringLiteral("cbLevantamento"), QStringLiteral("DORA DEMITIDA"));
        t.foca(QStringLiteral("cbVendedor"));
        EXPECT_FALSE(t.itens(QStringLiteral("cbVendedor")).contains(QStringLiteral("DORA DEMITIDA")));
        EXPECT_EQ(t.texto(QStringLiteral("cbLevantamento")), QStringLiteral("DORA DEMITIDA"));
        // Back in the box the choice stays, though the list is of the active ones again.
        t.foca(QStringLiteral("cbLevantamento"));
        EXPECT_EQ(t.texto(QStringLiteral("cbLevantamento")), QStringLiteral("DORA DEMITIDA"));
        t.marca(QStringLiteral("chkFiltrar"), true);
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("dtInicial")))->setDate(QDate(2025, 4, 1));
        qobject_cast<QDateEdit*>(t.widget(QStringLiteral("dtFinal")))->setDate(QDate(2025, 4, 30));
        // Printed while DORA is still chosen. The boxes are emptied only after this, so the
        // statement in the panel carries her id.
        t.clica(QStringLiteral("Imprimir"));
        t.foca(QStringLiteral("cbVendedor"));
        t.escolhe(QStringLiteral("cbVendedor"), QStringLiteral("VERA VENDEDORA"));
        // Both keys must clear the choice. The name is chosen again on each turn because the
        // previous key has already emptied the box.
        for (int tecla : {Qt::Key_Delete, Qt::Key_Backspace}) {
            t.foca(QStringLiteral("cbLevantamento"));
            t.escolhe(QStringLiteral("cbLevantamento"), QStringLiteral("VERA VENDEDORA"));
            t.tecla(tecla);
            EXPECT_EQ(t.texto(QStringLiteral("cbLevantamento")), QString());
        }
        t.foca(QStringLiteral("cbVendedor"));
        t.tecla(Qt::Key_Delete);
        EXPECT_EQ(t.texto(QStringLiteral("cbVendedor")), QString());
        t.clica(QStringLiteral("Fechar"));
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("ContratosMT1Click")));
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_TRUE(saida.previas[0][0].textos().contains(QStringLiteral("ACME")));
    // The panel is read after the window has closed. The ids and dates appear in the statement as
    // values, so it can be checked by text.
    const QString sql = principal.janela().memo1->toPlainText();
    EXPECT_TRUE(sql.contains(QStringLiteral("CO.ID_FUNC_LEVANTAMENTO = 503"))) << sql.toStdString();
    // In the statement the dates are written month first: 04/01/2025 is 1 April, unlike the
    // day-first form used on the reports.
    EXPECT_TRUE(sql.contains(QStringLiteral("CO.DTREAJUSTE BETWEEN '04/01/2025' AND '04/30/2025'"))) << sql.toStdString();
}

// The delivery protocol: customers without instalments skipped unless every active customer is
// asked for, the instalment lines, and a customer that does not fit the page starting the next.
TEST(RelatoriosMedicina, ProtocoloDeEntrega)
{
    ClienteProtocolo a;
    a.nome = QStringLiteral("ACME INDUSTRIA");
    a.fantasia = QStringLiteral("ACME");
    a.endereco = QStringLiteral("RUA A");
    a.numero = QStringLiteral("10");
    a.bairro = QStringLiteral("CENTRO");
    a.cidade = QStringLiteral("GOVERNADOR VALADARES");
    a.estado = QStringLiteral("MG");
    // One instalment is enough to tell the customers apart: ACME has it, BETA has none, and the
    // third argument below decides whether BETA is printed.
    a.parcelas << ParcelaProtocolo{QStringLiteral("000123"), QDate(2025, 4, 10), Currency::deTextoOuZero(QStringLiteral("1234.5"))};
    ClienteProtocolo b;
    b.nome = b.fantasia = QStringLiteral("BETA");
    // The arguments after the customers are the lines of a page, whether customers without
    // instalments are included, and whether the line about the staff list is printed; without the
    // latter its place stays empty, as at(2) shows further down.
    const QStringList soComParcelas = ProtocoloEntrega({a, b}, 62, false, true);
    EXPECT_EQ(soComParcelas.size(), 17);
    EXPECT_EQ(soComParcelas.at(2), QStringLiteral("* LISTA DE FUNCIONÁRIOS ATIVOS, CONVOCAÇÃO PARA EXAMES E INFORMATIVO ESOCIAL"));
    EXPECT_EQ(soComParcelas.at(4), QStringLiteral("Num.Conta                 Vencimento                   Valor"));
    EXPECT_EQ(soComParcelas.at(5), QStringLiteral("000123                    10/04/2025          ") + QStringLiteral("      1.234,50"));
    EXPECT_EQ(soComParcelas.at(8), QStringLiteral("Data: __/__/__  Ass.Cliente: ___________________________________________________"));
    // The names are centred under the signature line, which starts after 29 characters: 19 + 14 +
    // 19 and 24 + 4 + 24 both make 52 columns.
    EXPECT_EQ(soComParcelas.at(9), QString(29 + 19, ' ') + QStringLiteral("ACME INDUSTRIA"));
    EXPECT_EQ(soComParcelas.at(10), QString(29 + 24, ' ') + QStringLiteral("ACME"));
    EXPECT_EQ(soComParcelas.at(12), QStringLiteral("Endereco: RUA A 10 "));
    EXPECT_EQ(soComParcelas.at(13), QStringLiteral("Bairro..: CENTRO    Cidade: GOVERNADOR VALADARES MG"));
    EXPECT_EQ(soComParcelas.at(15), QString(80, '.'));
    // Every active customer: BETA too, after ACME on the same page (17 + 15 lines fit 62).
    const QStringList todos = ProtocoloEntrega({a, b}, 62, true, false);
    // ACME takes 17 lines. BETA has no instalment, so the column heading and the value line are
    // missing and it takes 15.
    EXPECT_EQ(todos.size(), 32);
    EXPECT_EQ(todos.at(2), QString());
    // On a page of 30 lines the second customer starts a new page.
    const QStringList curta = ProtocoloEntrega({a, b}, 30, true, false);
    // 17 + 15 does not fit in 30, so ACME's page is filled up to 30 lines and BETA begins at index
    // 30, the first line of the second page: 30 + 15 = 45.
    EXPECT_EQ(curta.size(), 45);
    EXPECT_EQ(curta.at(30), QStringLiteral("Recebemos nesta data, os documentos abaixo especificados:"));
}

// The protocol from the menu on the dot-matrix printer: the customer with an instalment due in
// the period is there; one picked into the selection restricts it.
TEST(RelatoriosMedicina, ProtocoloPeloMenuNaImpressora)
{
    Comissoes c;
    TdmCLF clf;
    // The script leaves the period as the window opens with it, so both instalments are due on the
    // server's day to fall inside it.
    const QDate hoje = DataServidor();
    c.m.a.conta(c.cliente, QStringLiteral("R"), QStringLiteral("150.00"), hoje);
    const int outro = c.m.cliente(QStringLiteral("BETA"), Medicina::Contrato{.numero = "000200"});
    c.m.a.conta(outro, QStringLiteral("R"), QStringLiteral("90.00"), hoje);
    const QString saida = c.m.pasta.filePath(QStringLiteral("lpt1.txt"));
    // The destination is a static member and outlives the window, so it is pointed at a file here
    // and set back to LPT1 after the run.
    TformMedTrabProtocolo::DestinoImpressora = saida;
    c.m.a.dialogos.escolhe(1);
    c.m.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("chkTodos")));   // not an occupational-medicine firm
        t.digita(QStringLiteral("edtCliente"), QStringLiteral("BETA"));
        // Return moves the customer found into the selection, shown as the id with six digits and
        // the name. ACME also has an instalment due today, so its absence from the output proves
        // that the selection restricts the list.
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.itens(QStringLiteral("lstSelecao")), QStringList{QStringLiteral("%1 - BETA").arg(outro, 6, 10, QLatin1Char('0'))});
        t.clica(QStringLiteral("Imprimir"));
        t.clica(QStringLiteral("Etiqueta"));
        t.clica(QStringLiteral("Fechar"));
    }));
    SaidaGravada saidas;
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("ProtocolodeEntregaMT1Click")));
    ASSERT_EQ(saidas.previas.size(), 1u);
    QStringList textosEtiqueta;
    for (const Relatorio::Pagina& pg : saidas.previas.front().paginas)
        for (const Relatorio::ItemPagina& it : pg.itens) textosEtiqueta << it.texto;
    // With the address fields blank, what is left of the label is its fixed text: the comma
    // between city and state, and "CEP:".
    EXPECT_EQ(textosEtiqueta, (QStringList{"BETA", ",", "CEP:"}));   // no address registered
    TformMedTrabProtocolo::DestinoImpressora = QStringLiteral("LPT1");
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("BETA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("ACME")));
    // The same 17 lines as the protocol of a customer with one instalment in the test above, each
    // ended by CR LF.
    EXPECT_EQ(texto.count(QStringLiteral("\r\n")), 17);
}

// Labels are made per instalment, not per customer. The flag decides whether instalments of no
// value and customers without instalments get one too.
TEST(RelatoriosMedicina, EtiquetasDoProtocoloPorParcela)
{
    ClienteProtocolo a;
    a.nome = QStringLiteral("ACME");
    a.endereco = QStringLiteral("RUA A");
    a.numero = QStringLiteral("10");
    a.bairro = QStringLiteral("CENTRO");
    a.cidade = QStringLiteral("GOVERNADOR VALADARES");
    a.estado = QStringLiteral("MG");
    a.cep = QStringLiteral("35010000");
    // The second instalment has a value of zero on purpose, so that it is counted only when
    // everything is asked for.
    a.parcelas << ParcelaProtocolo{QStringLiteral("1"), QDate(2025, 4, 10), Currency(10)} << ParcelaProtocolo{QStringLiteral("2"), QDate(2025, 4, 20), Currency()};
    ClienteProtocolo b;
    b.nome = QStringLiteral("BETA");
    const QList<EtiquetaProtocolo> soValor = EtiquetasProtocolo({a, b}, false);
    ASSERT_EQ(soValor.size(), 1);
    EXPECT_EQ(soValor.first().endereco, QStringLiteral("RUA A 10"));
    EXPECT_EQ(soValor.first().bairro, QStringLiteral("CENTRO  CEP:35010000"));
    EXPECT_EQ(soValor.first().cidade, QStringLiteral("GOVERNADOR VALADARES, MG"));
    // Two labels for ACME's instalments, the zero one included, and one for BETA, which has none.
    EXPECT_EQ(EtiquetasProtocolo({a, b}, true).size(), 3);
}

} // namespace RelatoriosMedicina
