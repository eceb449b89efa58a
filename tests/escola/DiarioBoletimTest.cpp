// Roll numbers of the class diary, grade entry and the report card / individual record, on the
// real engine.
#include "tests/escola/EscolaTeste.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/school/Boletim.h"
#include "verticals/school/Diario.h"

#include <gtest/gtest.h>

TEST(Diario, NumeracaoEstavelEFolha)
{
    EscolaTeste e;
    QList<int> alunos;
    // A class printed for the first time: numbered in name order, no dates.
    for (const char* nome : {"CARLA", "ANA", "BRUNO"}) alunos << e.a.cliente(QString::fromLatin1(nome));
    for (int id : alunos) e.matricula(id, e.turma, QDate(2026, 2, 1));
    QList<Diario::Aluno> l = Diario::Numera(e.turma);
    QStringList nomes;
    for (const auto& a : l) nomes << QStringLiteral("%1 %2%3").arg(a.numero).arg(a.nome).arg(a.imprimeData ? QStringLiteral(" S") : QString());
    EXPECT_EQ(nomes, (QStringList{"1 ANA", "2 BRUNO", "3 CARLA"}));

    // Two late enrolments: the numbers after the highest, in enrolment order, the date printed; a
    // pupil who left keeps his line with the transfer note.
    const int zeca = e.a.cliente(QStringLiteral("ZECA")), abel = e.a.cliente(QStringLiteral("ABEL"));
    e.matricula(zeca, e.turma, QDate(2026, 4, 3));
    e.matricula(abel, e.turma, QDate(2026, 5, 20));
    e.a.executa(QStringLiteral("UPDATE ESC_CLIFORTURMA SET DTSAIDA = '2026-06-10' WHERE ID_CLIFOR = ?"), {alunos[2]});
    l = Diario::Numera(e.turma);
    const QList<Diario::LinhaFolha> f = Diario::Folha(l);
    ASSERT_EQ(f.size(), 40);
    EXPECT_EQ(f[3].numero, 4);
    EXPECT_EQ(f[3].aluno, QStringLiteral("ZECA 03/04"));
    EXPECT_EQ(f[4].aluno, QStringLiteral("ABEL 20/05"));
    EXPECT_EQ(f[1].aluno, QStringLiteral("BRUNO"));
    EXPECT_EQ(f[1].transferido, QString(30, QLatin1Char('=')) + QStringLiteral(" TRANSFERIDO NA DATA 10/06/2026 ") + QString(30, QLatin1Char('=')));
    EXPECT_EQ(f[1].transferido2, QString(10, QLatin1Char('=')) + QStringLiteral(" TRANSFERIDO NA DATA 10/06/2026 ") + QString(10, QLatin1Char('=')));
    EXPECT_TRUE(f[0].transferido.isEmpty());
    EXPECT_EQ(f[5].numero, 6);
    EXPECT_TRUE(f[5].aluno.isEmpty());
    EXPECT_EQ(f[39].numero, 40);
    // Everybody numbered: a new print changes nothing.
    EXPECT_EQ(Diario::Numera(e.turma).size(), 5);
    EXPECT_EQ(e.texto(QStringLiteral("SELECT LIST(NUMERO, ',') FROM (SELECT NUMERO FROM ESC_CLIFORTURMA ORDER BY NUMERO)")), QStringLiteral("1,2,3,4,5"));

    // "Renumerar Turma": the next print numbers the whole class in name order again.
    Diario::LimpaNumeracao(e.turma);
    nomes.clear();
    for (const auto& a : Diario::Numera(e.turma)) nomes << QStringLiteral("%1 %2%3").arg(a.numero).arg(a.nome).arg(a.imprimeData ? QStringLiteral(" S") : QString());
    EXPECT_EQ(nomes, (QStringList{"1 ABEL", "2 ANA", "3 BRUNO", "4 CARLA", "5 ZECA"}));

    // Forty pupils or more: no empty lines.
    QList<Diario::Aluno> muitos;
    for (int i = 1; i <= 41; ++i) muitos << Diario::Aluno{0, 0, QStringLiteral("A%1").arg(i), i, false, {}, {}};
    EXPECT_EQ(Diario::Folha(muitos).size(), 41);
}

TEST(Boletim, LancamentoDeNotas)
{
    EscolaTeste e;
    e.materia(1, QStringLiteral("PORTUGUES"));
    e.divisao(1, QStringLiteral("12"));
    const int ana = e.a.cliente(QStringLiteral("ANA")), bia = e.a.cliente(QStringLiteral("BIA")), caio = e.a.cliente(QStringLiteral("CAIO"));
    e.matricula(bia, e.turma, QDate(2026, 2, 1), 1);
    e.matricula(ana, e.turma, QDate(2026, 2, 1), 2);
    e.matricula(caio, e.turma, QDate(2026, 2, 1), 3, QDate(2026, 4, 1));   // left: not listed
    e.nota(e.turma, ana, 1, 1, 14, 2);
    QList<Boletim::Nota> l = Boletim::ListaNotas(e.turma, 1, 1);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].nome, QStringLiteral("BIA"));
    EXPECT_FALSE(l[0].nota.has_value());
    EXPECT_EQ(l[1].nota.value_or(-1), 14);
    l[0].nota = 17.5;
    l[1].nota = 15;
    l[1].falta.reset();
    Boletim::GravaNotas(e.turma, 1, 1, l);
    EXPECT_EQ(e.texto(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT C.NOME || ':' || B.NOTA || ':' || B.FALTA AS R FROM ESC_BOLETIM B "
                                     "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = B.ID_CLIFOR ORDER BY C.NOME)")),
              QStringLiteral("ANA:15.00:0.00 BIA:17.50:0.00"));
}

namespace {

Boletim::Fonte fonte(int aluno, int materia, const QString& nome, int bim, std::optional<double> nota, double falta = 0,
                     const QString& conceito = {}, const QString& numerico = QStringLiteral("S"))
{
    Boletim::Fonte f;
    f.nome = QStringLiteral("ALUNO %1").arg(aluno);
    f.idCliFor = aluno;
    f.codMateria = materia;
    f.materia = nome;
    f.codDivisao = bim;
    f.nota = nota;
    f.falta = falta;
    f.conceito = conceito;
    f.pontoMinimo = bim <= 2 ? 12 : 18;
    f.numerico = numerico;
    f.turma = QStringLiteral("5º ANO A");
    return f;
}

} // namespace

TEST(Boletim, TotaisMarcasEResultado)
{
    QList<Boletim::Fonte> f;
    // Pupil 1: 15, 18, 12, 20 = 65,0 (12 equals the minimum of the second bimester's 12? no: the
    // third's minimum is 18, so 12 is marked).
    const double a1[] = {15, 18, 12, 20};
    for (int b = 1; b <= 4; ++b) f << fonte(1, 1, QStringLiteral("PORTUGUES"), b, a1[b - 1]);
    // Concept subject passing with B in the fourth bimester; physical education never counts.
    for (int b = 1; b <= 4; ++b) f << fonte(1, 2, QStringLiteral("ARTES"), b, std::nullopt, 0, b == 4 ? QStringLiteral("B") : QStringLiteral("R"), QStringLiteral("N"));
    f << fonte(1, 6, QStringLiteral("EDUCACAO FISICA"), 1, 0);
    // Pupil 2: 15, 18, 10, 14 = 57,0; concept R in the fourth bimester.
    const double a2[] = {15, 18, 10, 14};
    for (int b = 1; b <= 4; ++b) f << fonte(2, 1, QStringLiteral("PORTUGUES"), b, a2[b - 1], b == 1 ? 3 : 0);
    f << fonte(2, 2, QStringLiteral("ARTES"), 4, std::nullopt, 0, QStringLiteral("R"), QStringLiteral("N"));

    const QList<Boletim::Linha> l = Boletim::Monta(f, false, true, {});
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].nota[0], QStringLiteral("65,0"));
    EXPECT_EQ(l[0].notaBim[0][1], QStringLiteral("18"));
    EXPECT_EQ(l[0].notaBim[0][2], QStringLiteral("*12"));
    EXPECT_EQ(l[0].nota[1], QStringLiteral("*0,0"));
    EXPECT_EQ(l[0].notaBim[1][0], QStringLiteral("*R"));
    EXPECT_TRUE(l[0].nota[5].isEmpty());
    EXPECT_EQ(l[0].resultado, QStringLiteral("APROVADO"));
    EXPECT_EQ(l[1].nota[0], QStringLiteral("*57,0"));
    EXPECT_EQ(l[1].falta[0], QStringLiteral("3"));
    EXPECT_EQ(l[1].faltaBim[0][0], QStringLiteral("3"));
    EXPECT_TRUE(l[1].faltaBim[0][1].isEmpty());
    EXPECT_EQ(l[1].resultado, QStringLiteral("REPROVADO"));
    // Without "Sair Resultado Final" the total is not marked.
    EXPECT_EQ(Boletim::Monta(f, false, false, {})[1].nota[0], QStringLiteral("57,0"));

    // A grade equal to the bimester's minimum is not marked.
    EXPECT_EQ(Boletim::Monta({fonte(3, 1, QStringLiteral("MAT"), 1, 12)}, false, false, {})[0].notaBim[0][0], QStringLiteral("12"));
}

TEST(Boletim, FichaIndividualComHorasDeAula)
{
    EscolaTeste e;
    e.materia(1, QStringLiteral("PORTUGUES"));
    for (int d = 1; d <= 4; ++d) e.divisao(d, QStringLiteral("12"));
    const int ana = e.a.cliente(QStringLiteral("ANA"));
    e.matricula(ana, e.turma, QDate(2026, 2, 1), 1, QDate(2026, 6, 1));
    e.nota(e.turma, ana, 1, 1, 20, 4);
    e.nota(e.turma, ana, 1, 2, 15, 3);
    e.a.executa(QStringLiteral("INSERT INTO ESC_DIASLETIVOS (CODLETIVO, CODTURMA, CODMATERIA, AULAS_BIM1, AULAS_BIM2, AULAS_BIM3) "
                               "VALUES (1, ?, 1, 30, 24, 40)"),
                {e.turma});
    const QList<Boletim::Linha> l = Boletim::Monta(Boletim::LeFonte(e.turma, ana), true, false,
                                                   [&](int materia) { return Boletim::AulasDaMateria(e.turma, materia); });
    ASSERT_EQ(l.size(), 1);
    // Two graded bimesters of 30 and 24 lessons: 2700 minutes; 7 absences: 350 minutes.
    EXPECT_EQ(l[0].ch[0], QStringLiteral("45:00"));
    EXPECT_EQ(l[0].falta[0], QStringLiteral("7"));
    EXPECT_EQ(l[0].faltaH[0], QStringLiteral("05:50"));
    EXPECT_EQ(l[0].notaBim[0][2], QStringLiteral("----"));
    EXPECT_EQ(l[0].faltaBim[0][2], QStringLiteral("----"));
    EXPECT_EQ(l[0].nota[0], QStringLiteral("35,0"));
    EXPECT_EQ(l[0].serie, QStringLiteral("5º ANO A"));
}
