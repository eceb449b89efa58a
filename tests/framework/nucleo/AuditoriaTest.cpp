/*
 * Checks the trail TdmSYS leaves when records are changed, deleted or annotated, by calling it and
 * reading the audit tables back with plain SQL. Deletion goes through handlers registered under a
 * table's short code, so a code must be registered before ExcluirTupla or RecuperaTupla is called
 * with it. The user written comes from the argument or, when that is 0, from the shared session.
 */
#include "platform/windows/Sistema.h"
#include "tests/support/AmbienteFramework.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(Auditoria, AlterarTuplaGravaChaveUsuarioTerminalETexto)
{
    AmbienteFramework amb;
    amb.sys.AlterarTupla(42, 7, QStringLiteral("MER"), QStringLiteral("PRECOVENDA: 10,00 para 12,00"));
    amb.sys.AlterarTupla(43, UsuarioMestre, QStringLiteral("MOV"), QStringLiteral("ATIVOU NOTA"));
    QSqlQuery q(amb.banco.db());
    // Ordering by the audit key makes the row for 42 come before the one for 43, which the
    // positional checks below rely on.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CODTABELA, CODUSUARIO, SIGLATABELA, TERMINAL, ALTERACAO, DTALTERACAO "
                                      "FROM SYS_AUDITORIAALTERACAO ORDER BY CODALTERACAO")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
    EXPECT_EQ(q.value(1).toInt(), 7);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("MER"));
    // No terminal is passed to AlterarTupla; it records the computer's name itself.
    EXPECT_EQ(q.value(3).toString(), Sistema::PegaNomeComputador());
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("PRECOVENDA: 10,00 para 12,00"));
    EXPECT_TRUE(q.value(5).toDate().isValid());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toInt(), 0);   // the master user is recorded as 0
}

TEST(Auditoria, ExcluirTuplaFazExclusaoLogicaEAuditoriaJuntas)
{
    AmbienteFramework amb;
    sessao().IdUsuario = 12;
    executaSql(amb.banco.db(), QStringLiteral("CREATE TABLE T_EXCLUI (ID INTEGER NOT NULL PRIMARY KEY, STATUS VARCHAR(1))"));
    executaSql(amb.banco.db(), QStringLiteral("INSERT INTO T_EXCLUI VALUES (5, NULL)"));
    // The first handler marks the row and the second undoes the mark. Both receive the key given
    // to ExcluirTupla or RecuperaTupla, here 5, so STATUS goes from NULL to E and back to NULL.
    TdmSYS::RegistraExclusaoLogica(
        QStringLiteral("TST"),
        [](QSqlDatabase& db, int chave) { executaSql(db, QStringLiteral("UPDATE T_EXCLUI SET STATUS = 'E' WHERE ID = ?"), {chave}); },
        [](QSqlDatabase& db, int chave) { executaSql(db, QStringLiteral("UPDATE T_EXCLUI SET STATUS = NULL WHERE ID = ?"), {chave}); });

    amb.sys.ExcluirTupla(5, 0, QStringLiteral("TST"));   // 0 = the signed-in user
    EXPECT_EQ(valorSql(amb.banco.db(), QStringLiteral("SELECT STATUS FROM T_EXCLUI WHERE ID = 5")).toString(), QStringLiteral("E"));
    EXPECT_EQ(valorSql(amb.banco.db(), QStringLiteral("SELECT CODUSUARIO FROM SYS_AUDITORIAEXCLUSAO WHERE CODTABELA = 5 "
                                                      "AND SIGLATABELA = 'TST'")).toInt(), 12);
    amb.sys.RecuperaTupla(5, QStringLiteral("TST"));
    EXPECT_TRUE(valorSql(amb.banco.db(), QStringLiteral("SELECT STATUS FROM T_EXCLUI WHERE ID = 5")).isNull());

    // A logical delete that fails writes no audit row either.
    TdmSYS::RegistraExclusaoLogica(QStringLiteral("FAL"), [](QSqlDatabase& db, int) {
        executaSql(db, QStringLiteral("UPDATE TABELA_QUE_NAO_EXISTE SET X = 1"));
    });
    // Counted just before the failing call, so audit rows from the earlier steps do not affect the
    // comparison.
    const int antes = valorSql(amb.banco.db(), QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO")).toInt();
    EXPECT_THROW(amb.sys.ExcluirTupla(5, UsuarioMestre, QStringLiteral("FAL")), std::runtime_error);
    EXPECT_EQ(valorSql(amb.banco.db(), QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO")).toInt(), antes);
}

TEST(Auditoria, GravaOcorrencia)
{
    AmbienteFramework amb;
    amb.sys.GravaOcorrencia(UsuarioMestre, 99, QStringLiteral("Nota reaberta"), QStringLiteral("MOV"), QStringLiteral("ALTERACAO"));
    QSqlQuery q(amb.banco.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CODUSUARIO, CODTABELA, DESCRICAO, SIGLATABELA, TIPO, DATA, TERMINAL FROM SYS_OCORRENCIA")));
    ASSERT_TRUE(q.next());
    // As with changes, the master user is stored as 0, not as the UsuarioMestre value passed in.
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toInt(), 99);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Nota reaberta"));
    // The date is compared with the server's, not the workstation's clock.
    EXPECT_EQ(q.value(5).toDate(), DataServidor());
    EXPECT_EQ(q.value(6).toString(), Sistema::PegaNomeComputador());
}
