// Two workstations adding to the shared label batch and taking their printed labels off it at
// the same time on the Firebird server: no label added is lost, none is taken off twice.
#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "stock/dmEST.h"
#include "stock/etiquetas/Etiquetas.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
constexpr int Rodadas = 30;
}

// Run only as a child of the test below (it sets the environment).
TEST(EtiquetasConcorrentesFilho, AdicionaEImprime)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de vários postos";
    const int posto = qEnvironmentVariableIntValue("BALCORA_FILHO_POSTO");
    DialogosRoteiro dialogos;
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    TdmEST est;
    for (int i = 0; i < Rodadas; ++i) {
        // Two labels of the shared product and one of this workstation's own, then one of the
        // shared product printed and taken off.
        Etiquetas::Adiciona(10, 1, 2);
        Etiquetas::Adiciona(10 + posto, 1, 1);
        Etiquetas::Elimina({{10, 1, 1}});
    }
}

TEST(EtiquetasConcorrentes, DoisPostosNaoPerdemNemTiramEtiquetaDuasVezes)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    QSqlDatabase& db = banco.db();
    for (int id : {10, 11, 12})
        executaSql(db, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO) VALUES (?, 'PARAFUSO')"), {id});
    QList<QProcess*> postos;
    for (int i = 1; i <= 2; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
        env.insert(QStringLiteral("BALCORA_FILHO_POSTO"), QString::number(i));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EtiquetasConcorrentesFilho.AdicionaEImprime")});
        postos << p;
    }
    for (QProcess* p : postos) {
        ASSERT_TRUE(p->waitForFinished(180000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
        delete p;
    }
    auto quantidade = [&](int id) {
        return valorSql(db, QStringLiteral("SELECT QUANTIDADE FROM EST_ETIQUETAMERCADORIA WHERE ID_MERCADORIA = ? AND CODGRADE = 1"), {id})
            .toInt();
    };
    EXPECT_EQ(quantidade(10), 2 * Rodadas);
    EXPECT_EQ(quantidade(11), Rodadas);
    EXPECT_EQ(quantidade(12), Rodadas);
}
