/*
 * Checks how a Firebird database is made: how a script is cut into statements, how a location text
 * is read, and what building a database leaves in its header. The first two tests only compare
 * texts. The others build real databases, then ask the engine's monitoring tables or the header
 * reader what was written. A test that opens its own connection closes it and lets the handle go
 * out of scope before removing the connection's name.
 */
#include "db/ConstrutorBanco.h"
#include "db/ScriptSql.h"
#include "tests/support/BancoTeste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ScriptSql, DivideComandosComTerminadorTrocado)
{
    // Semicolons stand here in comments, in quoted texts and in a procedure body, where none of
    // them ends a statement. SET TERM makes ^ the terminator, so the "X = 1;" inside the procedure
    // does not cut it.
    const QString script = QStringLiteral(
        "-- comentário; com ponto e vírgula\n"
        "CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b');\n"
        "/* bloco; */ INSERT INTO A VALUES ('it''s; ok');\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN X = 1; END^\n"
        "SET TERM ; ^\n"
        "SELECT 1 FROM RDB$DATABASE;");
    const QStringList c = divideScriptSql(script);
    // Four, because the comments and the two SET TERM lines are consumed by the splitter. It is an
    // ASSERT since the next lines index the list.
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0], QStringLiteral("CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b')"));
    // The doubled quote does not close the text, so the semicolon after it is still data. The
    // statement keeps both quotes, as SQL needs them.
    EXPECT_EQ(c[1], QStringLiteral("INSERT INTO A VALUES ('it''s; ok')"));
    EXPECT_EQ(c[2], QStringLiteral("CREATE PROCEDURE P AS BEGIN X = 1; END"));
    EXPECT_EQ(c[3], QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
}

TEST(LocalBanco, InterpretaCaminhoSimplesEServidor)
{
    struct Caso { const char* texto; const char* servidor; int porta; const char* caminho; };
    // A colon may end the server or follow a drive letter. "C:\\CV" must stay a whole path, while
    // "servidor/3051:C:\\CV" is cut at its first colon only. No server gives an empty text, no
    // port gives 0.
    const Caso casos[] = {
        {"/dados/balcora.fdb", "", 0, "/dados/balcora.fdb"},
        {"C:\\CV\\BALCORA.FDB", "", 0, "C:\\CV\\BALCORA.FDB"},
        {"127.0.0.1:/var/lib/firebird/data/b.fdb", "127.0.0.1", 0, "/var/lib/firebird/data/b.fdb"},
        {"servidor/3051:C:\\CV\\BALCORA.FDB", "servidor", 3051, "C:\\CV\\BALCORA.FDB"},
    };
    for (const Caso& c : casos) {
        LocalBanco l = LocalBanco::interpreta(QString::fromUtf8(c.texto));
        EXPECT_EQ(l.servidor, QString::fromUtf8(c.servidor)) << c.texto;
        EXPECT_EQ(l.porta, c.porta) << c.texto;
        EXPECT_EQ(l.caminho, QString::fromUtf8(c.caminho)) << c.texto;
        // Writing the parts back gives the text that was read, so a port of 0 must not show up as
        // "/0".
        EXPECT_EQ(l.texto(), QString::fromUtf8(c.texto)) << c.texto;
    }
}

TEST(ConstrutorBanco, CriaBancoComEsquemaCompleto)
{
    BancoTeste banco;
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT COUNT(*) FROM SYS_PARAMETRO")).toInt(), 0);
    // In a new database the first code asked for under a name is 1.
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT CODIGO FROM SP_NOVO_CODIGO(?)"), {QStringLiteral("ID_TESTE")}).toInt(), 1);
    // Text with accents goes and comes back unchanged (UTF-8 connection).
    executaSql(banco.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (1, ?)"),
               {QStringLiteral("CONFECÇÃO E ASSISTÊNCIA")});
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT NOME FROM SYS_RAMOATIVIDADE")).toString(),
              QStringLiteral("CONFECÇÃO E ASSISTÊNCIA"));
}

// A database the program builds flushes every commit to the disk; only throw-away databases (the
// tests' copies of the template) are built without.
TEST(ConstrutorBanco, EscritaForcadaSoDesligadaQuandoPedida)
{
    QTemporaryDir pasta;
    const QList<QPair<QString, QString>> script{{QStringLiteral("t.sql"), QStringLiteral("CREATE TABLE T (A INTEGER);")}};
    struct Caso { const char* arquivo; bool desliga; int esperado; };
    const Caso casos[] = {{"real.fdb", false, 1}, {"descartavel.fdb", true, 0}};
    for (const Caso& c : casos) {
        // Each case needs its own file, because criaBanco refuses a path where a database already
        // exists.
        const LocalBanco local = LocalBanco::interpreta(pasta.filePath(QString::fromUtf8(c.arquivo)));
        // The case that must flush leaves the argument out, so it also holds the default to forced
        // writes.
        if (c.desliga) ConstrutorBanco::criaBanco(local, {}, script, ConstrutorBanco::EscritaForcada::Desligada);
        else ConstrutorBanco::criaBanco(local, {}, script);
        {
            // The inner block ends the handle's life before removeDatabase. Qt warns about a
            // connection still in use, and the next round opens the same name again.
            QSqlDatabase db = abreConexao(QStringLiteral("escrita-forcada"), local, {});
            EXPECT_EQ(valorSql(db, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), c.esperado) << c.arquivo;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("escrita-forcada"));
    }
    BancoTeste banco;
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 0);
}

// Every database built gets the page cache in its header, and the engine works with it. A header
// without one (a database built before) gets it; a header with an administrator's size keeps it,
// also while the program is connected (as during an upgrade).
TEST(ConstrutorBanco, CacheDePaginasNoCabecalho)
{
    QTemporaryDir pasta;
    const QList<QPair<QString, QString>> script{{QStringLiteral("t.sql"), QStringLiteral("CREATE TABLE T (A INTEGER);")}};
    const LocalBanco local = LocalBanco::interpreta(pasta.filePath(QStringLiteral("cache.fdb")));
    ConstrutorBanco::criaBanco(local, {}, script);
    EXPECT_EQ(ConstrutorBanco::cacheDePaginas(local, {}), ConstrutorBanco::PaginasEmCache);
    {
        QSqlDatabase db = abreConexao(QStringLiteral("cache"), local, {});
        EXPECT_EQ(valorSql(db, QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")).toInt(), ConstrutorBanco::PaginasEmCache);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cache"));

    // The engine reads the header as the first attachment begins: what was written shows once the
    // program's connection is closed.
    const int nosso = ConstrutorBanco::PaginasEmCache;
    struct Caso { int antes; bool escreve; int depois; };
    // Only a header holding 0 is written. 3000 stays as it is, and a header that already has our
    // size reports false, as nothing had to change.
    const Caso casos[] = {{0, true, nosso}, {3000, false, 3000}, {nosso, false, nosso}};
    for (const Caso& c : casos) {
        ConstrutorBanco::escreveCacheDePaginas(local, {}, c.antes);
        // The starting value must really be in the header, or the result below would prove
        // nothing.
        ASSERT_EQ(ConstrutorBanco::cacheDePaginas(local, {}), c.antes);
        {
            QSqlDatabase db = abreConexao(QStringLiteral("cache"), local, {});
            EXPECT_EQ(ConstrutorBanco::defineCacheDePaginas(local, {}), c.escreve) << c.antes;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cache"));
        EXPECT_EQ(ConstrutorBanco::cacheDePaginas(local, {}), c.depois) << c.antes;
    }
    // A database that is not there throws, so the caller can tell it from the false that means
    // nothing to write.
    EXPECT_THROW(ConstrutorBanco::defineCacheDePaginas(LocalBanco::interpreta(pasta.filePath(QStringLiteral("nenhum.fdb"))), {}),
                 std::runtime_error);
}

TEST(ConstrutorBanco, CaminhoImpossivelDaErroClaroENaoDeixaArquivo)
{
    QTemporaryDir pasta;
    QString arquivoComum = pasta.path() + QStringLiteral("/arquivo");
    QFile f(arquivoComum);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A folder where a plain file stands cannot be created.
    LocalBanco local = LocalBanco::interpreta(arquivoComum + QStringLiteral("/sub/balcora.fdb"));
    // A try block instead of EXPECT_THROW, because the message is checked too. FAIL leaves the
    // test if nothing is thrown.
    try {
        ConstrutorBanco::criaBanco(local, {});
        FAIL() << "devia recusar";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Não foi possível criar"))) << e.what();
    }
    // An existing database is never overwritten.
    BancoTeste banco;
    EXPECT_THROW(ConstrutorBanco::criaBanco(banco.local(), {}), std::runtime_error);
}
