// gbak backup and restore through the Firebird server.
#include "framework/Backup.h"
#include "framework/formBackup.h"
#include "tests/support/Tela.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/DiscoPequeno.h"

#include <QElapsedTimer>

#include <QFile>
#include <QTemporaryDir>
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

// gbak asks for a new volume on its input when the disk fills up: the program answers nothing,
// says the disk is full and keeps the previous backup.
TEST(BackupGbak, DiscoCheioNaoTravaEGuardaOBackupAnterior)
{
    DiscoPequeno disco(300);
    if (!disco.disponivel()) GTEST_SKIP() << "montar um disco de teste exige root";
    AmbienteFramework amb(BancoTeste::Modo::Servidor);
    const QString arquivo = disco.caminho(QStringLiteral("BALCORA.fbk"));
    {
        QFile anterior(arquivo);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("backup de ontem");
    }
    QElapsedTimer relogio;
    relogio.start();
    try {
        Backup::FazBackupGbak(amb.sys, arquivo);
        ADD_FAILURE() << "o backup não cabe no disco e foi dado como feito";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("disco cheio"), std::string::npos) << e.what();
    }
    EXPECT_LT(relogio.elapsed(), 60000);
    QFile anterior(arquivo);
    ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
    EXPECT_EQ(anterior.readAll(), QByteArray("backup de ontem"));
    EXPECT_EQ(disco.arquivos(), QStringList{QStringLiteral("BALCORA.fbk")});
    EXPECT_EQ(valorSql(amb.sys.SQLConn, QStringLiteral("SELECT COUNT(*) FROM SYS_BKP")).toInt(), 0);
}

// The backup window offers gbak only for a database on the server, and tells in Portuguese why
// the server could not write the backup.
TEST(BackupGbak, JanelaOfereceGbakSoPeloServidorETraduzARecusa)
{
    {
        AmbienteFramework embarcado;
        TformBackup janela;
        Tela t(&janela);
        EXPECT_FALSE(t.visivel(QStringLiteral("rbGbak")));
    }
    AmbienteFramework amb(BancoTeste::Modo::Servidor);
    TformBackup janela;
    Tela t(&janela);
    ASSERT_TRUE(t.visivel(QStringLiteral("rbGbak")));
    // What gbak says about a database the server cannot open reaches the user in Portuguese.
    QSqlDatabase outra = QSqlDatabase::cloneDatabase(amb.banco.db(), QStringLiteral("inexistente"));
    outra.setDatabaseName(amb.banco.pasta() + QStringLiteral("/NAOEXISTE.FDB"));
    TdmSYS sys;
    sys.UsaConexao(outra);
    QString erro;
    try {
        Backup::FazBackupGbak(sys, amb.banco.pasta() + QStringLiteral("/x.fbk"));
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    ASSERT_FALSE(erro.isEmpty());
    const QString traduzido = TraduzErroGbak(erro);
    EXPECT_TRUE(traduzido.startsWith(QStringLiteral("O backup pelo servidor não foi feito.\n"))) << traduzido.toStdString();
    EXPECT_EQ(traduzido.section(QLatin1Char('\n'), 1, 1), QStringLiteral("O servidor Firebird não encontrou o arquivo do banco de dados."))
        << traduzido.toStdString();
    EXPECT_TRUE(traduzido.contains(QStringLiteral("\n\nMensagem do Firebird: ")));   // the engine's own words after it
}
