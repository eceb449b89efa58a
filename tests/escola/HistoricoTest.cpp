// The school history's figures: hours rewritten and totalled, attendance, results and the
// completion certificate's sentence.
#include "tests/support/ImprimeQString.h"
#include "verticals/school/Historico.h"

#include <gtest/gtest.h>

using namespace Historico;

TEST(Historico, HorasTotaisEFrequencia)
{
    EXPECT_EQ(Horas(QStringLiteral("0120:30")), QStringLiteral("120:30"));
    EXPECT_EQ(Horas(QStringLiteral("005:00")), QStringLiteral("5:00"));
    EXPECT_EQ(Horas(QStringLiteral("    :  ")), QStringLiteral("0:00"));
    Tempo comum = LeTempo(QStringLiteral("0800:00"));
    comum += LeTempo(QStringLiteral("0033:30"));
    const Tempo div = LeTempo(QStringLiteral("0080:45"));
    Tempo total = comum;
    total += div;
    EXPECT_EQ(Total(comum), QStringLiteral("833:30"));
    EXPECT_EQ(Total(div), QStringLiteral("80:45"));
    EXPECT_EQ(Total(total), QStringLiteral("914:15"));
    EXPECT_EQ(Total(Tempo{}), QStringLiteral("------"));
    EXPECT_DOUBLE_EQ(Frequencia(LeTempo(QStringLiteral("0900:00")), LeTempo(QStringLiteral("045:00"))), 95.0);
    EXPECT_DOUBLE_EQ(Frequencia(LeTempo(QStringLiteral("0900:00")), Tempo{}), 100.0);
    EXPECT_DOUBLE_EQ(Frequencia(Tempo{}, LeTempo(QStringLiteral("010:00"))), 0.0);
}

TEST(Historico, ResultadoECertificado)
{
    EXPECT_EQ(Resultado(QStringLiteral("A")), QStringLiteral("APROVADO"));
    EXPECT_EQ(Resultado(QStringLiteral("C")), QStringLiteral("EM CONTINUIDADE"));
    EXPECT_EQ(Resultado(QStringLiteral("TRANSFERIDO")), QStringLiteral("TRANSFERIDO"));
    EXPECT_EQ(Situacao(QStringLiteral("A")), QStringLiteral(", situação CONCLUIU"));
    EXPECT_EQ(Situacao(QStringLiteral("R")), QStringLiteral(", situação REPROVADO"));

    Aluno a{QStringLiteral("MARIA SILVA"), QStringLiteral("BELO HORIZONTE"), QStringLiteral("MG"), QStringLiteral("BRASILEIRA"),
            QStringLiteral("FEMININO"), QStringLiteral("ANA SILVA"), QString(), QDate(2012, 3, 5)};
    const QString s = Certificado(a, QStringLiteral("A"), QStringLiteral("9º ANO"));
    EXPECT_TRUE(s.startsWith(QStringLiteral("Certificamos que MARIA SILVA, natural de BELO HORIZONTE, estado MG, nacionalidade BRASILEIRA, "
                                            "do sexo FEMININO, nascida em ")))
        << s.toStdString();
    EXPECT_TRUE(s.endsWith(QStringLiteral(", filha de ANA SILVA, situação CONCLUIU,  a(o) 9º ANO do ENSINO FUNDAMENTAL."))) << s.toStdString();
    a.sexo = QStringLiteral("MASCULINO");
    a.pai = QStringLiteral("JOSE SILVA");
    const QString m = Certificado(a, QStringLiteral("E"), QStringLiteral("8º ANO"));
    EXPECT_TRUE(m.contains(QStringLiteral("nascido em "))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral(", filho de ANA SILVA e de JOSE SILVA, situação EM CURSO"))) << m.toStdString();
    for (const QString& l : Quebra(m, 104)) EXPECT_LE(l.size(), 104);
    EXPECT_EQ(Quebra(m, 104).join(QLatin1Char(' ')), m.simplified());
}
