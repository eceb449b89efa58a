/*
 * Sends a table through a backup file and back, then checks that a declined or damaged restore
 * leaves the live database alone. Each test builds its own AmbienteFramework, changes rows through
 * executaSql and compares them as text through linhas. Rows are changed again after the backup,
 * because only that difference tells a restored database from an untouched one.
 */
#include "framework/Backup.h"
#include "tests/support/AmbienteFramework.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Gives each row as "code|name", for example "1|ORIGINAL", ordered by code so that two lists
// compare directly.
QStringList linhas(QSqlDatabase& db)
{
    QStringList l;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT CODRAMOATIVIDADE, NOME FROM SYS_RAMOATIVIDADE ORDER BY 1"));
    while (q.next()) l << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    return l;
}
} // namespace

TEST(Backup, IdaEVoltaDevolveTodasAsLinhas)
{
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    for (int i = 1; i <= 200; ++i)
        executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (?, ?)"), {i, QStringLiteral("RAMO Ç %1").arg(i)});
    const QStringList antes = linhas(db);
    const QString arquivo = amb.pastaPrograma.path() + QStringLiteral("/copia.bkp");
    Backup::FazBackup(amb.sys, arquivo);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT COUNT(*) FROM SYS_BKP WHERE TIPO = 'ARQUIVO'")).toInt(), 1);

    // Work goes on after the backup, then the backup is restored.
    executaSql(db, QStringLiteral("DELETE FROM SYS_RAMOATIVIDADE WHERE CODRAMOATIVIDADE > 100"));
    // Rows 101 to 200 are gone and 999 is new, so the table differs from the snapshot and only a
    // real restore can make them equal again.
    executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (999, 'DEPOIS')"));
    Backup::Cabecalho visto;
    ASSERT_TRUE(Backup::RestauraBackup(amb.sys, arquivo, [&](const Backup::Cabecalho& c) { visto = c; return true; }));
    EXPECT_EQ(visto.banco, QStringLiteral("balcora.fdb"));
    // Taken from amb.sys again after the restore; the earlier db reference is not used past this
    // point.
    QSqlDatabase restaurado = amb.sys.SQLConn;
    EXPECT_EQ(linhas(restaurado), antes);
    // The restored database works normally (writes, counters).
    executaSql(restaurado, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (500, 'NOVO')"));
    EXPECT_GT(amb.sys.NovoCodigo(QStringLiteral("ID_TESTE")), 0);
}

TEST(Backup, ArquivoCorrompidoOuCanceladoNaoTocaNoBancoVivo)
{
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (1, 'ORIGINAL')"));
    const QString arquivo = amb.pastaPrograma.path() + QStringLiteral("/copia.bkp");
    Backup::FazBackup(amb.sys, arquivo);
    executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (2, 'DEPOIS')"));

    // Cancelled at the question: nothing changes.
    EXPECT_FALSE(Backup::RestauraBackup(amb.sys, arquivo, [](const Backup::Cabecalho&) { return false; }));
    EXPECT_EQ(linhas(amb.sys.SQLConn).size(), 2);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray tudo = f.readAll();
    // Three kinds of damage: half the file missing, eight bytes overwritten near the end with the
    // length unchanged, and a short text that was never a backup.
    const QList<QByteArray> estragos = {tudo.left(tudo.size() / 2), QByteArray(tudo).replace(tudo.size() - 40, 8, "XXXXXXXX"),
                                        QByteArray("qualquer coisa")};
    f.close();
    for (const QByteArray& estrago : estragos) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(estrago);
        f.close();
        bool perguntou = false;
        try {
            Backup::RestauraBackup(amb.sys, arquivo, [&](const Backup::Cabecalho&) { perguntou = true; return true; });
            FAIL() << "devia recusar o arquivo";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Arquivo de backup inválido ou corrompido!");
        }
        // The file has to be refused before the user is asked anything.
        EXPECT_FALSE(perguntou);
        EXPECT_EQ(linhas(amb.sys.SQLConn), (QStringList{QStringLiteral("1|ORIGINAL"), QStringLiteral("2|DEPOIS")}));
    }
}
