#include "tests/support/AmbienteFramework.h"

#include <gtest/gtest.h>

TEST(NovoCodigo, SequenciaPorCampoEDevolucaoSoDoUltimo)
{
    AmbienteFramework amb;
    TdmSYS& s = amb.sys;
    EXPECT_EQ(s.PegaCodigo(QStringLiteral("ID_CLIFOR")), 1);   // created, not consumed
    EXPECT_EQ(s.NovoCodigo(QStringLiteral("ID_CLIFOR")), 1);
    EXPECT_EQ(s.NovoCodigo(QStringLiteral("ID_CLIFOR")), 2);
    EXPECT_EQ(s.NovoCodigo(QStringLiteral("ID_CONTA")), 1);    // counters are per column
    EXPECT_EQ(s.NovoCodigo(QStringLiteral("ID_CLIFOR")), 3);
    EXPECT_EQ(s.PegaCodigo(QStringLiteral("ID_CLIFOR")), 4);

    EXPECT_FALSE(s.VoltaCodigo(QStringLiteral("ID_CLIFOR"), 2));  // not the last: nothing
    EXPECT_EQ(s.PegaCodigo(QStringLiteral("ID_CLIFOR")), 4);
    EXPECT_TRUE(s.VoltaCodigo(QStringLiteral("ID_CLIFOR"), 3));
    EXPECT_EQ(s.NovoCodigo(QStringLiteral("ID_CLIFOR")), 3);
    EXPECT_FALSE(s.VoltaCodigo(QStringLiteral("ID_INEXISTENTE"), 0));
    EXPECT_THROW(s.NovoCodigo(QString()), std::invalid_argument);

    // A batch's keys drawn at once: consecutive, and the next single draw follows them.
    EXPECT_EQ(s.NovosCodigos(QStringLiteral("ID_CLIFOR"), 500), 4);
    EXPECT_EQ(s.NovoCodigo(QStringLiteral("ID_CLIFOR")), 504);
    EXPECT_EQ(s.NovosCodigos(QStringLiteral("ID_NOVO"), 3), 1);   // a counter never used before
    EXPECT_EQ(s.PegaCodigo(QStringLiteral("ID_NOVO")), 4);
    EXPECT_THROW(s.NovosCodigos(QStringLiteral("ID_NOVO"), 0), std::invalid_argument);
}

TEST(NovoCodigo, ValeDentroDeTransacaoDesfeitaEOutraConexaoVe)
{
    AmbienteFramework amb;
    QSqlDatabase outra = amb.banco.abreOutraConexao(QStringLiteral("outra"));
    TdmSYS segunda;
    segunda.UsaConexao(outra);
    ASSERT_TRUE(amb.banco.db().transaction());
    EXPECT_EQ(amb.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO")), 1);
    // A second workstation draws while the first one's transaction is still open.
    EXPECT_EQ(segunda.NovoCodigo(QStringLiteral("ID_MOVIMENTO")), 2);
    amb.banco.db().rollback();
    // A drawn key is never handed out again, even when its transaction was undone.
    EXPECT_EQ(segunda.NovoCodigo(QStringLiteral("ID_MOVIMENTO")), 3);
}

TEST(NovoCodigo, ContadoresComoLinhasDeSysId)
{
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    amb.sys.NovoCodigo(QStringLiteral("CODNFCE"));
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT VALOR FROM SYS_ID WHERE CAMPO = 'CODNFCE'")).toInt(), 2);
    // Setting the next number (as a counter maintenance window does).
    executaSql(db, QStringLiteral("UPDATE SYS_ID SET VALOR = 500, DESCRICAO = 'Número da NFC-e' WHERE CAMPO = 'CODNFCE'"));
    EXPECT_EQ(amb.sys.NovoCodigo(QStringLiteral("CODNFCE")), 500);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT DESCRICAO FROM SYS_ID WHERE CAMPO = 'CODNFCE'")).toString(),
              QStringLiteral("Número da NFC-e"));
    // A counter created as a row starts where it says.
    executaSql(db, QStringLiteral("INSERT INTO SYS_ID (CAMPO, VALOR, DESCRICAO) VALUES ('CODNOTAFISCAL', 1200, NULL)"));
    EXPECT_EQ(amb.sys.NovoCodigo(QStringLiteral("CODNOTAFISCAL")), 1200);
    EXPECT_EQ(amb.sys.PegaCodigo(QStringLiteral("CODNOTAFISCAL")), 1201);
}
