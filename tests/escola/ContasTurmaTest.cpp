// The receivables by class, month by month, on the real engine.
#include "tests/escola/EscolaTeste.h"
#include "tests/support/ImprimeQString.h"
#include "platform/report/Diagramacao.h"
#include "verticals/school/ContasTurma.h"

#include <gtest/gtest.h>

namespace {

// Joins the month amounts with spaces, a zero amount as "-", so one string comparison checks both
// the values and the columns they fall in: "- 100,00 110,00" opens with an empty January, then
// February and March. An instalment of zero looks the same as none.
QString meses(const ContasTurma::Linha& l)
{
    QStringList r;
    for (const Currency& c : l.mes) r << (c == Currency() ? QStringLiteral("-") : c.formatado(2, false));
    return r.join(QLatin1Char(' '));
}

} // namespace

TEST(ContasTurma, MesesPorAlunoETurma)
{
    EscolaTeste e;
    const int turmaB = e.novaTurma(QStringLiteral("1º ANO B"), QDate(2026, 2, 1));
    const int ana = e.a.cliente(QStringLiteral("ANA")), bia = e.a.cliente(QStringLiteral("BIA")), avulso = e.a.cliente(QStringLiteral("AVULSO"));
    const int ma = e.matricula(ana, e.turma), mb = e.matricula(bia, turmaB);
    // Passing mov as 0 leaves the receivable without an enrolment, and leaving out pago passes a
    // null date, meaning not paid. The enrolment is linked by a separate UPDATE, since it is not
    // among the values given to e.a.conta.
    auto conta = [&](int aluno, int mov, const char* valor, const QDate& venc, const QDate& pago = QDate()) {
        const int id = e.a.conta(aluno, QStringLiteral("R"), QString::fromLatin1(valor), venc, pago);
        if (mov) e.a.executa(QStringLiteral("UPDATE CNT_CONTA SET ID_MOVIMENTOESCOLA = ? WHERE ID_CONTA = ?"), {mov, id});
        return id;
    };
    conta(ana, ma, "100.00", QDate(2026, 2, 10));
    conta(ana, ma, "110.00", QDate(2026, 3, 10));
    conta(ana, ma, "120.00", QDate(2027, 1, 10));         // another year
    conta(ana, ma, "130.00", QDate(2026, 4, 10), QDate(2026, 4, 12));
    // Two due dates in the same month, to be summed in one cell: 90,00 + 10,00 = 100,00 in
    // February.
    conta(bia, mb, "90.00", QDate(2026, 2, 5));
    conta(bia, mb, "10.00", QDate(2026, 2, 25));
    conta(avulso, 0, "50.00", QDate(2026, 7, 1));         // no enrolment
    // Phones: the main one of each pupil.
    int fone = 0;
    // ANA's main number is inserted second, so taking the first row found would fail. BIA has only
    // a number marked "N", and it is still expected on her line.
    for (const auto& [id, numero, principal] : {std::tuple{ana, "33334444", "N"}, {ana, "99998888", "S"}, {bia, "32321010", "N"}})
        e.a.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, NUMERO, PRINCIPAL) VALUES (?, ?, 1, ?, ?)"),
                    {++fone, id, QString::fromLatin1(numero), QString::fromLatin1(principal)});

    ContasTurma::Filtro f;
    f.ano = 2026;
    QList<ContasTurma::Linha> l = ContasTurma::Linhas(f);
    // Five open receivables fall due in 2026 and make three lines, one per pupil. The ASSERT stops
    // the test before the indexing below could run past a shorter list.
    ASSERT_EQ(l.size(), 3);
    // Without a class: the receivables of no enrolment under an empty class name first.
    EXPECT_EQ(l[0].nome + QLatin1Char('|') + l[0].turma, QStringLiteral("AVULSO|"));
    // BIA comes before ANA because the class orders the lines ahead of the pupil's name.
    EXPECT_EQ(l[1].nome + QLatin1Char('|') + l[1].turma + QLatin1Char('|') + meses(l[1]), QStringLiteral("BIA|1º ANO B|- 100,00 - - - - - - - - - -"));
    EXPECT_EQ(l[2].nome + QLatin1Char('|') + meses(l[2]), QStringLiteral("ANA|- 100,00 110,00 - - - - - - - - -"));
    EXPECT_EQ(l[2].telefone + QLatin1Char('|') + l[1].telefone + QLatin1Char('|') + l[0].telefone, QStringLiteral("9999-8888|3232-1010|"));

    // The filter is reused, so the year stays 2026. With ANA's class and only paid receivables,
    // just the 130,00 of April is left.
    f.codTurma = e.turma;
    f.baixadas = true;
    l = ContasTurma::Linhas(f);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(meses(l[0]), QStringLiteral("- - - 130,00 - - - - - - - -"));
    EXPECT_EQ(ContasTurma::Cabecalho(f), QStringLiteral("Relatório das Contas - Recebidas - Dt.vencimento: 01/01/2026 à 31/12/2026"));
    EXPECT_TRUE(ContasTurma::Comando(f).contains(QStringLiteral("ET.CODTURMA = ?")));   // values bound, not written in

    // The two dates stand on either side of the turn: the last day of October still gives its own
    // year, the first of November the next one.
    EXPECT_EQ(ContasTurma::AnoInicial(QDate(2026, 10, 31)), 2026);
    EXPECT_EQ(ContasTurma::AnoInicial(QDate(2026, 11, 1)), 2027);
}

// The printed report: each class closed by its month sums, the whole report by the grand total, and
// every class after the first on a page of its own only when asked.
TEST(ContasTurma, TotaisPorTurmaEPaginaPorTurma)
{
    // Months are given from 1 to 12 and stored from index 0, so February goes to mes[1]; a 0 here
    // would index outside the array. The other months keep their zero value.
    auto linha = [](const char* turma, const char* nome, int mes, const char* valor) {
        ContasTurma::Linha l;
        l.turma = QString::fromUtf8(turma);
        l.nome = QString::fromUtf8(nome);
        l.mes[size_t(mes - 1)] = Currency::deTextoOuZero(QString::fromLatin1(valor));
        return l;
    };
    const QList<ContasTurma::Linha> linhas{linha("1º ANO A", "ANA", 2, "100.00"), linha("1º ANO A", "BIA", 2, "50.50"),
                                           linha("2º ANO B", "CAIO", 3, "80.00")};
    const Relatorio::Documento junto = Relatorio::diagrama(ContasTurma::Definicao(linhas, QStringLiteral("Relatório das Contas"), false, QString()));
    ASSERT_EQ(junto.quantidade(), 1);
    const QStringList t = junto[0].textos();
    const QString tudo = t.join(QLatin1Char('|'));
    // Total lines print 0,00 for an empty month, unlike the pupil's line. February is 100,00 +
    // 50,50.
    EXPECT_TRUE(tudo.contains(QStringLiteral("TOTAL TURMA: 1º ANO A|0,00|150,50|0,00|"))) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("TOTAL TURMA: 2º ANO B|0,00|0,00|80,00|0,00|"))) << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("TOTAL GERAL:|0,00|150,50|80,00|0,00|"))) << tudo.toStdString();
    // A month without instalments prints blank on the pupil's line.
    EXPECT_TRUE(tudo.contains(QStringLiteral("ANA||100,00||"))) << tudo.toStdString();
    // Searched in the list and not in the joined text, so each title must be a whole printed text,
    // not part of another.
    for (const char* titulo : {"NOME", "JAN", "DEZ", "FONE"}) EXPECT_TRUE(t.contains(QLatin1String(titulo))) << titulo;

    const Relatorio::Documento separado = Relatorio::diagrama(ContasTurma::Definicao(linhas, QStringLiteral("Relatório das Contas"), true, QString()));
    ASSERT_EQ(separado.quantidade(), 2);
    EXPECT_FALSE(separado[0].acha(QStringLiteral("ANA")).empty());
    // CAIO missing from the first page shows that the break falls between the classes.
    EXPECT_TRUE(separado[0].acha(QStringLiteral("CAIO")).empty());
    EXPECT_FALSE(separado[1].acha(QStringLiteral("CAIO")).empty());
}
