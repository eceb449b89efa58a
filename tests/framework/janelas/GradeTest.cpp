/*
 * Checks two services for grids: sorting by a clicked column and keeping the user's column layout.
 * Sorting rewrites the ORDER BY of the list's query and reads it again, so the tests compare the
 * SQL text, the resulting rows and the heading. The layout goes through a file in temp, written
 * from one grid and read into another over the same list.
 */
#include "framework/Grade.h"
#include "platform/data/ModeloGrade.h"
#include "tests/support/AmbienteFramework.h"

#include <QFile>
#include <QHeaderView>
#include <gtest/gtest.h>

TEST(OrdenaGrid, SoColunasDaListaECalculadasRecusadas)
{
    AmbienteFramework amb;
    executaSql(amb.banco.db(), "CREATE TABLE T_MOV (ID INTEGER NOT NULL PRIMARY KEY, DTMOVIMENTO DATE, NUMDOCUMENTO INTEGER, "
                               "NOME VARCHAR(20), SALDODIA INTEGER)");
    executaSql(amb.banco.db(), "INSERT INTO T_MOV VALUES (1, '2024-01-02', 2, 'B', 0)");
    executaSql(amb.banco.db(), "INSERT INTO T_MOV VALUES (2, '2024-01-01', 9, 'C', 0)");
    executaSql(amb.banco.db(), "INSERT INTO T_MOV VALUES (3, '2024-01-02', 1, 'A', 0)");
    // The parameter has to survive the rewrite, and the existing ORDER BY must be replaced rather
    // than followed by a second one.
    DataSet ds(amb.banco.db(), "SELECT * FROM T_MOV WHERE ID > :MINIMO ORDER BY ID");
    ds.setParametro("MINIMO", 0);
    // DOBRO exists just in memory, so the database could not sort by it.
    ds.adicionaCalculado("DOBRO", TipoCampo::Inteiro);
    ds.Open();
    DBGrid grid;
    grid.setDataSet(&ds);
    // SALDODIA is listed here and still refused below, so being in the list is not enough.
    // NUMDOCUMENTO is left out.
    const QStringList permitidas = {"ID", "DTMOVIMENTO", "NOME", "SALDODIA"};

    ASSERT_TRUE(OrdenaGrid(&grid, grid.modelo()->colunaDoCampo("DTMOVIMENTO"), ds, permitidas));
    // Sorting by date adds the document number to settle ties, even though that column is not in
    // the allowed list.
    EXPECT_TRUE(ds.SQL().endsWith("ORDER BY DTMOVIMENTO, NUMDOCUMENTO"));
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids << int(ds.FieldByName("ID").AsInteger());
    // Row 2 has the earlier date. Rows 3 and 1 share the next day and follow documents 1 and 2.
    EXPECT_EQ(ids, (QList<int>{2, 3, 1}));
    EXPECT_EQ(grid.modelo()->colunaOrdem(), "DTMOVIMENTO");
    EXPECT_TRUE(grid.modelo()->headerData(grid.modelo()->colunaDoCampo("DTMOVIMENTO"), Qt::Horizontal, Qt::FontRole)
                    .value<QFont>().underline());

    const QString antes = ds.SQL();
    EXPECT_FALSE(OrdenaGrid(&grid, grid.modelo()->colunaDoCampo("NUMDOCUMENTO"), ds, permitidas));   // not in the list
    EXPECT_FALSE(OrdenaGrid(&grid, grid.modelo()->colunaDoCampo("SALDODIA"), ds, permitidas));
    EXPECT_FALSE(OrdenaGrid(&grid, grid.modelo()->colunaDoCampo("DOBRO"), ds, permitidas));
    EXPECT_EQ(amb.dialogos.textos(), (QStringList{"Campo não é do tipo ordenável!", "Campo não é do tipo ordenável!",
                                                  "Campo calculado não pode ser ordenado!"}));
    // A refusal must leave the query as the last accepted sort made it.
    EXPECT_EQ(ds.SQL(), antes);
}

TEST(ColunasGrid, LayoutDoUsuarioVoltaDoArquivoEmTemp)
{
    AmbienteFramework amb;
    DataSet ds;
    for (const char* n : {"CODIGO", "NOME", "VALOR"}) ds.adicionaCampo(n, TipoCampo::Texto, 10);
    ds.CreateDataSet();
    {
        // This grid is gone before the second one is built, so the layout can only come from the
        // file.
        DBGrid grid;
        grid.setDataSet(&ds);
        QHeaderView* h = grid.horizontalHeader();
        // moveSection takes visual positions, while the next two calls take logical ones: 1 is
        // still NOME and 0 is still CODIGO after the move.
        h->moveSection(2, 0);   // VALOR first
        h->resizeSection(1, 222);
        h->setSectionHidden(0, true);
        SalvaColunasGrid(&grid, "formTeste.dbgLista");
    }
    EXPECT_TRUE(QFile::exists(amb.pastaPrograma.path() + "/temp/formTeste.dbgLista.xml"));
    DBGrid outra;
    outra.setDataSet(&ds);
    ASSERT_TRUE(CarregaColunasGrid(&outra, "formTeste.dbgLista"));
    QHeaderView* h = outra.horizontalHeader();
    EXPECT_EQ(h->logicalIndex(0), 2);
    EXPECT_EQ(h->sectionSize(1), 222);
    EXPECT_TRUE(h->isSectionHidden(0));
    EXPECT_FALSE(CarregaColunasGrid(&outra, "nenhum"));
    // A name can never lead outside temp.
    EXPECT_EQ(ArquivoColunasGrid("../../etc/passwd"), amb.pastaPrograma.path() + "/temp/etcpasswd.xml");
}
