// Upgrading a database on the Firebird server: gbak backup first, put back with gbak when a step fails.
#include "db/ConstrutorBanco.h"
#include "framework/AtualizacaoBanco.h"
#include "framework/dmSYS.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/EsquemaTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AtualizacaoServidor, FalhaRepoeOBackupDoGbakEDepoisAtualiza)
{
    QTemporaryDir pasta(QStringLiteral("/tmp/balcora-teste-XXXXXX"));
    // The Firebird server opens files under its own account, so the folder and the database copy
    // must be open to other users. Qt takes one hexadecimal digit per class of user here, not an
    // octal mode.
    QFile::setPermissions(pasta.path(), QFileDevice::Permissions(0x7777));
    LocalBanco local;
    local.servidor = QStringLiteral("127.0.0.1");
    local.caminho = pasta.path() + QStringLiteral("/BALCORA.FDB");
    EsquemaTeste::copiaBancoAnterior(local.caminho);
    QFile::setPermissions(local.caminho, QFileDevice::Permissions(0x6666));
    CredenciaisBanco credenciais;
    credenciais.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(local, credenciais);
    EsquemaTeste::preencheTodasAsTabelas(sys.SQLConn);
    // This column list is used again after the failure, so both readings of the rows cover the
    // same columns.
    const QMap<QString, QStringList> colunas = EsquemaTeste::colunasDasTabelas(sys.SQLConn);
    const QMap<QString, QStringList> linhas = EsquemaTeste::linhas(sys.SQLConn, colunas);
    const QStringList metadados = EsquemaTeste::metadados(sys.SQLConn);

    AtualizacaoEsquema::Scripts scripts = ConstrutorBanco::scripts();
    scripts.append({QStringLiteral("045_FALHA.sql"), QStringLiteral("CREATE TABLE T_FALHA (X INTEGER REFERENCES TABELA_QUE_NAO_EXISTE (X));")});
    // Sorting gives the failing script the place its name calls for instead of leaving it at the
    // end.
    std::sort(scripts.begin(), scripts.end());
    const QString backup = pasta.path() + QStringLiteral("/backup");
    try {
        AtualizacaoBanco::Atualiza(sys, backup, scripts);
        // Leaves the test at once if no error came, as the checks below only make sense after a
        // restore.
        FAIL() << "devia falhar";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Não foi possível criar a tabela T_FALHA (arquivo 045_FALHA.sql):")))
            << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("mantido como estava"))) << e.what();
    }
    ASSERT_TRUE(sys.SQLConn.isOpen());
    EXPECT_EQ(EsquemaTeste::metadados(sys.SQLConn), metadados)
        << EsquemaTeste::diferencas(metadados, EsquemaTeste::metadados(sys.SQLConn)).toStdString();
    EXPECT_EQ(EsquemaTeste::linhas(sys.SQLConn, colunas), linhas);
    // The backup file remains after it has been put back.
    EXPECT_EQ(QDir(backup).entryList({QStringLiteral("*.fbk")}).size(), 1);

    // Without the extra script the same database must now upgrade, which shows that the restored
    // copy is usable and not merely equal.
    const AtualizacaoBanco::Resultado r = AtualizacaoBanco::Atualiza(sys, backup);
    EXPECT_TRUE(r.backup.endsWith(QStringLiteral(".fbk")));
    EXPECT_EQ(AtualizacaoBanco::Compara(sys).situacao, AtualizacaoEsquema::Situacao::Atual);
    sys.SQLConn.close();
}
