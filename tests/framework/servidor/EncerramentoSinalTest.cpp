// A program told to stop (SIGTERM) while a window waits with work in progress: it ends normally,
// writes nothing of that work, and a question asked on the way out does not hold it up.
#include "framework/EncerramentoPorSinal.h"
#include "platform/data/Transacao.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tempo.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

// Run only as a child of the test below: a window open over an unsaved change, as a user leaves it.
TEST(EncerramentoSinalFilho, JanelaAbertaComAlteracao)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste do sinal";
    EncerramentoPorSinal::instala();
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    {
        Transacao t(sys.SQLConn);
        sys.Executa(QStringLiteral("INSERT INTO EST_UNIDADE (CODUNIDADE, NOME) VALUES (9901, 'SINAL')"));
        QDialog janela;
        QTimer::singleShot(0, [] {
            std::printf("ABERTA\n");
            std::fflush(stdout);
        });
        // Saved only when the window is confirmed, as every window does.
        if (janela.exec() == QDialog::Accepted) t.commit();
    }
    // A question on the way out answers at once.
    QElapsedTimer relogio;
    relogio.start();
    QMessageBox::question(nullptr, QStringLiteral("Sair"), QStringLiteral("Deseja salvar?"));
    std::printf("FIM %d %lld\n", EncerramentoPorSinal::pedido() ? 1 : 0, relogio.elapsed());
    std::fflush(stdout);
}

TEST(EncerramentoSinal, SigtermFechaSemGravarOQueEstavaEmAndamento)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    QProcess filho;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
    filho.setProcessEnvironment(env);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EncerramentoSinalFilho.JanelaAbertaComAlteracao")});
    QByteArray saida;
    QElapsedTimer relogio;
    relogio.start();
    while (!saida.contains("ABERTA") && relogio.elapsed() < 60000 && filho.state() != QProcess::NotRunning) {
        filho.waitForReadyRead(200);
        saida += filho.readAllStandardOutput();
    }
    ASSERT_TRUE(saida.contains("ABERTA")) << saida.toStdString() << filho.readAllStandardError().toStdString();
    filho.terminate();   // SIGTERM
    ASSERT_TRUE(filho.waitForFinished(20000));
    saida += filho.readAllStandardOutput();
    EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString() << filho.readAllStandardError().toStdString();
    const qsizetype fim = saida.indexOf("FIM ");
    ASSERT_GE(fim, 0) << saida.toStdString();
    const QList<QByteArray> partes = saida.mid(fim).split('\n').first().split(' ');
    EXPECT_EQ(partes.value(1), "1");
    EXPECT_LT(partes.value(2).toInt(), limiteTempo(1000));
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT COUNT(*) FROM EST_UNIDADE WHERE CODUNIDADE = 9901")).toInt(), 0);
}
