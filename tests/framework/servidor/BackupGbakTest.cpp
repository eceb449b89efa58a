// gbak backup and restore through the Firebird server.
#include "framework/Backup.h"
#include "tests/support/AmbienteFramework.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(BackupGbak, IdaEVoltaPeloServidor)
{
    AmbienteFramework amb(BancoTeste::Modo::Servidor);
    QSqlDatabase& db = amb.banco.db();
    for (int i = 1; i <= 50; ++i)
        executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (?, ?)"), {i, QStringLiteral("RAMO %1").arg(i)});
    const QString arquivo = amb.banco.pasta() + QStringLiteral("/copia.fbk");
    Backup::FazBackupGbak(amb.sys, arquivo);
    ASSERT_TRUE(QFile::exists(arquivo));
    executaSql(db, QStringLiteral("DELETE FROM SYS_RAMOATIVIDADE"));

    // A backup that is not one is refused and the live database stays as it is.
    const QString ruim = amb.banco.pasta() + QStringLiteral("/ruim.fbk");
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é um backup");
    f.close();
    EXPECT_THROW(Backup::RestauraBackupGbak(amb.sys, ruim, [] { return true; }), std::runtime_error);
    EXPECT_EQ(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT COUNT(*) FROM SYS_RAMOATIVIDADE")).toInt(), 0);

    ASSERT_TRUE(Backup::RestauraBackupGbak(amb.sys, arquivo, [] { return true; }));
    EXPECT_EQ(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT COUNT(*) FROM SYS_RAMOATIVIDADE")).toInt(), 50);
    EXPECT_EQ(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT NOME FROM SYS_RAMOATIVIDADE WHERE CODRAMOATIVIDADE = 7")).toString(),
              QStringLiteral("RAMO 7"));
}
