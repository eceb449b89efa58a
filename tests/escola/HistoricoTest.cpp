// The school history's figures: hours rewritten and totalled, attendance, results and the
// completion certificate's sentence.
#include "tests/support/ImprimeQString.h"
#include "tests/escola/EscolaTeste.h"
#include "verticals/school/Historico.h"

#include <gtest/gtest.h>

using namespace Historico;

TEST(Historico, HorasTotaisEFrequencia)
{
    // Leading zeros go, but one digit stays before the colon: "0120:30" becomes "120:30", and an
    // entry mask left blank reads "0:00".
    EXPECT_EQ(Horas(QStringLiteral("0120:30")), QStringLiteral("120:30"));
    EXPECT_EQ(Horas(QStringLiteral("005:00")), QStringLiteral("5:00"));
    EXPECT_EQ(Horas(QStringLiteral("    :  ")), QStringLiteral("0:00"));
    // Minutes carry into hours: 800:00 + 33:30 is 833:30, and adding 80:45 gives 913 hours and 75
    // minutes, printed as 914:15.
    Tempo comum = LeTempo(QStringLiteral("0800:00"));
    comum += LeTempo(QStringLiteral("0033:30"));
    const Tempo div = LeTempo(QStringLiteral("0080:45"));
    Tempo total = comum;
    total += div;
    EXPECT_EQ(Total(comum), QStringLiteral("833:30"));
    EXPECT_EQ(Total(div), QStringLiteral("80:45"));
    EXPECT_EQ(Total(total), QStringLiteral("914:15"));
    // A total with nothing added prints as dashes, unlike Horas, which turns a blank into "0:00".
    EXPECT_EQ(Total(Tempo{}), QStringLiteral("------"));
    // Attendance is the share of the workload not missed: (900 - 45) / 900 = 95%.
    EXPECT_DOUBLE_EQ(Frequencia(LeTempo(QStringLiteral("0900:00")), LeTempo(QStringLiteral("045:00"))), 95.0);
    EXPECT_DOUBLE_EQ(Frequencia(LeTempo(QStringLiteral("0900:00")), Tempo{}), 100.0);
    // With no workload there is nothing to divide by, so the result is 0 even though hours of
    // absence are given.
    EXPECT_DOUBLE_EQ(Frequencia(Tempo{}, LeTempo(QStringLiteral("010:00"))), 0.0);
}

TEST(Historico, ResultadoECertificado)
{
    EXPECT_EQ(Resultado(QStringLiteral("A")), QStringLiteral("APROVADO"));
    EXPECT_EQ(Resultado(QStringLiteral("C")), QStringLiteral("EM CONTINUIDADE"));
    // A text that is not one of the codes passes through unchanged.
    EXPECT_EQ(Resultado(QStringLiteral("TRANSFERIDO")), QStringLiteral("TRANSFERIDO"));
    // The certificate words the same code differently: "A" is APROVADO as a result but CONCLUIU
    // here. The leading comma belongs to the returned text.
    EXPECT_EQ(Situacao(QStringLiteral("A")), QStringLiteral(", situação CONCLUIU"));
    EXPECT_EQ(Situacao(QStringLiteral("R")), QStringLiteral(", situação REPROVADO"));

    // The empty string is the father, pai, so the first certificate must name the mother alone,
    // without "e de".
    Aluno a{QStringLiteral("MARIA SILVA"), QStringLiteral("BELO HORIZONTE"), QStringLiteral("MG"), QStringLiteral("BRASILEIRA"),
            QStringLiteral("FEMININO"), QStringLiteral("ANA SILVA"), QString(), QDate(2012, 3, 5)};
    const QString s = Certificado(a, QStringLiteral("A"), QStringLiteral("9º ANO"));
    // The start and the end are matched separately; the birth date between them is not checked.
    EXPECT_TRUE(s.startsWith(QStringLiteral("Certificamos que MARIA SILVA, natural de BELO HORIZONTE, estado MG, nacionalidade BRASILEIRA, "
                                            "do sexo FEMININO, nascida em ")))
        << s.toStdString();
    EXPECT_TRUE(s.endsWith(QStringLiteral(", filha de ANA SILVA, situação CONCLUIU,  a(o) 9º ANO do ENSINO FUNDAMENTAL."))) << s.toStdString();
    a.sexo = QStringLiteral("MASCULINO");
    a.pai = QStringLiteral("JOSE SILVA");
    // A masculine pupil with both parents changes the gendered words (nascido, filho) and adds "e
    // de" before the father.
    const QString m = Certificado(a, QStringLiteral("E"), QStringLiteral("8º ANO"));
    EXPECT_TRUE(m.contains(QStringLiteral("nascido em "))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral(", filho de ANA SILVA e de JOSE SILVA, situação EM CURSO"))) << m.toStdString();
    // No line may pass 104 characters, and joining the lines with one space must give the sentence
    // back, so wrapping loses no word. simplified() is needed because the sentence holds a double
    // space before "a(o)".
    for (const QString& l : Quebra(m, 104)) EXPECT_LE(l.size(), 104);
    EXPECT_EQ(Quebra(m, 104).join(QLatin1Char(' ')), m.simplified());
}

// The certificate's sex as the register holds it, empty when it holds none.
TEST(Historico, SexoDoAlunoComoCadastrado)
{
    EscolaTeste e;
    // A null sexo stands for a pupil whose SEX column is NULL; the ternaries below keep it from
    // being read as a string.
    const struct {
        const char* sexo;
        QString esperado;
    } casos[] = {{"F", QStringLiteral("FEMININO")}, {"M", QStringLiteral("MASCULINO")}, {nullptr, QString()}};
    for (const auto& c : casos) {
        const int aluno = e.a.cliente(QStringLiteral("ALUNO %1").arg(QString::fromLatin1(c.sexo ? c.sexo : "SEM")));
        e.a.executa(QStringLiteral("UPDATE CLF_PESSOAFISICA SET SEXO = ? WHERE ID_CLIFOR = ?"),
                    {c.sexo ? QVariant(QString::fromLatin1(c.sexo)) : QVariant(QMetaType(QMetaType::QString)), aluno});
        EXPECT_EQ(LeAluno(aluno).sexo, c.esperado) << (c.sexo ? c.sexo : "vazio");
    }
}

// The printed page of a model-2 history: ten common-base rows and three diversified ones, a
// subject of neither part without a row; every subject's workload and absences in the series'
// totals; a subject missing from a series leaves its own row blank there.
TEST(Historico, FolhaComDezComunsTresDiversificadasEAlinhada)
{
    EscolaTeste e;
    const int aluno = e.a.cliente(QStringLiteral("JOAO ALUNO"));
    // Writes the subject directly because e.materia does not set BASENACIONAL, which decides the
    // part of the page a subject goes to.
    auto materia = [&](int cod, const QString& nome, const QString& base) {
        e.a.executa(QStringLiteral("INSERT INTO ESC_MATERIA (CODMATERIA, NOME, BASENACIONAL, ORDEM) VALUES (?, ?, ?, ?)"), {cod, nome, base, cod});
    };
    // Eleven common subjects, one more than the ten rows expected below; the two-digit padding
    // gives COMUM01 to COMUM11.
    for (int i = 1; i <= 11; ++i) materia(i, QStringLiteral("COMUM%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("1"));
    // Four diversified subjects against three rows, so DIVERS15 is left out of the rows but still
    // counts in tdiv.
    for (int i = 12; i <= 15; ++i) materia(i, QStringLiteral("DIVERS%1").arg(i), QStringLiteral("2"));
    materia(16, QStringLiteral("PROJETO"), QStringLiteral("X"));
    // Runs on across both series, so the detail keys do not repeat.
    int detalhe = 1;
    for (int serie : {1, 2}) {
        e.a.executa(QStringLiteral("INSERT INTO ESC_SERIE (CODSERIE, NOME) VALUES (?, ?)"), {serie, QStringLiteral("%1º ANO").arg(serie)});
        e.a.executa(QStringLiteral("INSERT INTO ESC_HISTORICO (ID_HISTORICO, ID_CLIFOR, CODSERIE, MODELO, NOMESERIE, ANO, DIASLETIVOS, MINIMOAPROVACAO, "
                                   "RESULTADOFINAL) VALUES (?, ?, ?, 2, ?, 2020, 200, 60, 'A')"),
                    {serie, aluno, serie, QStringLiteral("%1º ANO").arg(serie)});
        // Series 2 starts at subject 2, which leaves it without COMUM01.
        for (int m = serie == 2 ? 2 : 1; m <= 16; ++m)
            e.a.executa(QStringLiteral("INSERT INTO ESC_HISTORICO_DETALHE (ID_HISTORICO_DETALHE, ID_HISTORICO, CODMATERIA, APROVACAO, CARGAHORARIA, "
                                       "FALTAS) VALUES (?, ?, ?, '70', '0010:00', '001:00')"),
                        {detalhe++, serie, m});
    }
    const Folha f = Impressao(aluno, 2);
    // Stops the test here if the size is wrong, since first() and last() need a list that is not
    // empty.
    ASSERT_EQ(f.comuns.size(), 10);
    EXPECT_EQ(f.comuns.first(), QStringLiteral("COMUM01"));
    EXPECT_EQ(f.comuns.last(), QStringLiteral("COMUM10"));
    EXPECT_EQ(f.diversificadas, (QStringList{"DIVERS12", "DIVERS13", "DIVERS14"}));
    // The page has nine series columns although two histories exist; the unused ones have existe
    // false and blank figures.
    ASSERT_EQ(f.series.size(), 9);
    const ColunaSerie& um = f.series[0];
    EXPECT_TRUE(um.existe);
    EXPECT_EQ(um.serie, QStringLiteral("1º ANO 2020"));
    EXPECT_EQ(um.tcomum, QStringLiteral("110:00"));   // the eleventh common subject counts too
    EXPECT_EQ(um.tdiv, QStringLiteral("40:00"));
    // 110 + 40: the ten hours of PROJETO are outside this total, though its hour of absence is
    // among the 16 counted below.
    EXPECT_EQ(um.tothr, QStringLiteral("150:00"));
    // One cell holds the minimum mark, the school days and the attendance, which is (150 - 16) /
    // 150 = 89,33%.
    EXPECT_EQ(um.minimo, QStringLiteral("60,00%/200/89,33%"));   // 16 hours absent of 150
    EXPECT_EQ(um.rfinal, QStringLiteral("APROVADO"));
    // The history rows above name no school, so the cell shows dashes.
    EXPECT_EQ(um.estab, QStringLiteral("------"));
    EXPECT_EQ(um.comuns[0].carga, QStringLiteral("10:00"));
    EXPECT_EQ(um.comuns[0].faltas, QStringLiteral("1:00"));
    // Series 2 has no COMUM01: its row stays blank there, COMUM02 keeps its own row.
    const ColunaSerie& dois = f.series[1];
    EXPECT_TRUE(dois.comuns[0].aprovacao.isEmpty());
    EXPECT_EQ(dois.comuns[1].aprovacao, QStringLiteral("70"));
    // Subjects 2 to 11 at ten hours each.
    EXPECT_EQ(dois.tcomum, QStringLiteral("100:00"));
    EXPECT_FALSE(f.series[2].existe);
    EXPECT_TRUE(f.series[2].tothr.isEmpty());
    EXPECT_EQ(f.nomesSeries.value(1), QStringLiteral("2º ANO"));
}
