/*
 * Checks the helpers that open, reopen, filter and close a shared data set; the parameter calls
 * work on the query last given to AbreSQL.
 */
#include "framework/RotinasDados.h"
#include "platform/data/DataSet.h"
#include "tests/support/AmbienteFramework.h"

#include <gtest/gtest.h>

TEST(RotinasDados, AbreReabreComParametroEFecha)
{
    AmbienteFramework amb;
    for (int i = 1; i <= 5; ++i)
        executaSql(amb.banco.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (?, ?)"), {i, QStringLiteral("R'%1").arg(i)});
    DataSet& ds = cdsAuxiliar();
    AbreSQL(ds, QStringLiteral("SELECT * FROM SYS_RAMOATIVIDADE WHERE CODRAMOATIVIDADE >= :MINIMO ORDER BY 1"));
    AbreComParametro(ds, QStringLiteral("MINIMO"), 2);
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.setRecNo(3);
    AbreComParametro(ds, QStringLiteral("MINIMO"), 1);   // same record number kept
    EXPECT_EQ(ds.RecNo(), 3);
    // Record 3 cannot be kept with a single row left, so the cursor must land on that row.
    AbreComParametro(ds, QStringLiteral("MINIMO"), 5);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("R'5"));

    AbreSQL(ds, QStringLiteral("SELECT * FROM SYS_RAMOATIVIDADE WHERE CODRAMOATIVIDADE BETWEEN :A AND :B"));
    // The values fill :A and :B by position, giving codes 2 and 3.
    AbreComDoisParametros(ds, 2, 3);
    EXPECT_EQ(ds.RecordCount(), 2);
    FiltraDataSet(ds, QStringLiteral("CODRAMOATIVIDADE = 3"));
    EXPECT_EQ(ds.RecordCount(), 1);
    // An empty filter brings back the hidden row.
    FiltraDataSet(ds, QString());
    EXPECT_EQ(ds.RecordCount(), 2);
    // Only the system module is passed, yet the shared data set is closed too.
    FechaTabelas(&amb.sys);
    EXPECT_FALSE(ds.Active());
}
