// The first password prompts after an upgrade, on several workstations at once: each identifies
// the user, and the rewrite of the stored password in today's form by one workstation never fails
// another's prompt.
#include "framework/Usuarios.h"
#include "tests/support/AmbienteFramework.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>

// Run only as a child of the test below: identifies a user by the password it is given.
TEST(SenhaConcorrenteFilho, Identifica)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de várias estações";
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    try {
        std::printf("K %d\n", IdentificaUsuarioPorSenha(qEnvironmentVariable("BALCORA_FILHO_SENHA")));
    } catch (const std::exception& e) {
        std::printf("ERRO %s\n", e.what());
    }
    std::fflush(stdout);
}

TEST(SenhaConcorrente, PrimeirosPedidosDeSenhaDepoisDaAtualizacao)
{
    AmbienteFramework amb(BancoTeste::Modo::Servidor);
    // Users stored before identification keys existed.
    amb.criaPerfil(1, QStringLiteral("CAIXAS"));
    for (const char* apelido : {"ANA", "BIA"}) amb.criaUsuario(QString::fromLatin1(apelido), QStringLiteral("outra-") + QLatin1String(apelido), 1);
    const int gerente = amb.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("ger-9"), 1);
    constexpr int Estacoes = 6;
    QList<QProcess*> estacoes;
    for (int i = 0; i < Estacoes; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), amb.banco.local().texto());
        env.insert(QStringLiteral("BALCORA_FILHO_SENHA"), QStringLiteral("ger-9"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SenhaConcorrenteFilho.Identifica")});
        estacoes << p;
    }
    QStringList respostas;
    for (QProcess* p : estacoes) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& l : p->readAllStandardOutput().split('\n'))
            if (l.startsWith("K ") || l.startsWith("ERRO ")) respostas << QString::fromUtf8(l);
        delete p;
    }
    EXPECT_EQ(respostas, QStringList(Estacoes, QStringLiteral("K %1").arg(gerente)));
    // Rewritten once for all: identified by its key from now on.
    EXPECT_FALSE(valorSql(amb.banco.db(), QStringLiteral("SELECT SENHA_IDENTIFICACAO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {gerente})
                     .isNull());
}
