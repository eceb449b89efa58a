// Several programs drawing keys at once from the Firebird server: no duplicate, no gap.
#include "tests/support/AmbienteFramework.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
constexpr int Processos = 4;
constexpr int PorProcesso = 400;
} // namespace

// Run only as a child of the test below (it sets the environment).
TEST(ContadorServidorFilho, Sorteia)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de vários processos";
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    for (int i = 0; i < PorProcesso; ++i) {
        const int a = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        const int b = sys.NovoCodigo(QStringLiteral("ID_CONTA"));
        std::printf("K %d %d\n", a, b);
    }
    std::fflush(stdout);
}

TEST(ContadorServidor, VariosProcessosSemDuplicidadeNemBuraco)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    QList<QProcess*> filhos;
    for (int i = 0; i < Processos; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ContadorServidorFilho.Sorteia")});
        filhos << p;
    }
    QList<int> movimentos, contas;
    for (QProcess* p : filhos) {
        ASSERT_TRUE(p->waitForFinished(120000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QList<QByteArray> linhas = p->readAllStandardOutput().split('\n');
        for (const QByteArray& l : linhas) {
            if (!l.startsWith("K ")) continue;
            const QList<QByteArray> partes = l.split(' ');
            movimentos << partes[1].toInt();
            contas << partes[2].toInt();
        }
        delete p;
    }
    for (QList<int>* lista : {&movimentos, &contas}) {
        ASSERT_EQ(lista->size(), Processos * PorProcesso);
        std::sort(lista->begin(), lista->end());
        for (int i = 0; i < lista->size(); ++i) ASSERT_EQ(lista->at(i), i + 1) << "duplicidade ou buraco em " << i;
    }
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT VALOR FROM SYS_ID WHERE CAMPO = 'ID_MOVIMENTO'")).toInt(),
              Processos * PorProcesso + 1);
}
