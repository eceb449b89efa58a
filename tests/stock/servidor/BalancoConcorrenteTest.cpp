// Two typists counting at once on the Firebird server: a page is typed by one of them only, and
// lines typed at the same moment on different pages never overwrite each other.
#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "stock/RotinasBalanco.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
constexpr int Rodadas = 25;
}

// Run only as a child of the test below (it sets the environment).
TEST(BalancoConcorrenteFilho, Digita)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de vários postos";
    const int posto = qEnvironmentVariableIntValue("BALCORA_FILHO_POSTO");
    DialogosRoteiro dialogos;
    CredenciaisBanco credenciais;
    credenciais.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), credenciais);
    ConfiguracaoBalanco c;
    c.tipoBalanco = 1;
    c.qteBalanco = 2;
    LancamentoBalanco l;
    l.digitador = posto;
    l.contador = posto;
    l.quantidade = 1;
    for (int i = 0; i < Rodadas; ++i) {
        // Both on page 1: only the first typist who wrote a line keeps it.
        l.pagina = 1;
        l.idMercadoria = 10;
        try {
            LancaBalanco(l, c);
        } catch (const RecusaBalanco& r) {
            EXPECT_EQ(r.texto(), QStringLiteral("Usuário %1 já está com esta página.").arg(posto == 1 ? "BETO" : "ANA"));
        }
        // Each on a page of its own: the shared product and one of its own.
        l.pagina = 10 + posto;
        LancaBalanco(l, c);
        l.idMercadoria = 10 + posto;
        LancaBalanco(l, c);
    }
}

TEST(BalancoConcorrente, PaginaDeUmDigitadorSoELinhasDePaginasDiferentesNaoSePerdem)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    QSqlDatabase& db = banco.db();
    for (int id : {10, 11, 12})
        executaSql(db, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO) VALUES (?, 'PARAFUSO')"), {id});
    executaSql(db, QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, USUARIO) VALUES (1, 'ANA', 'ANA', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, USUARIO) VALUES (2, 'BETO', 'BETO', 'S')"));
    QList<QProcess*> postos;
    for (int i = 1; i <= 2; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
        env.insert(QStringLiteral("BALCORA_FILHO_POSTO"), QString::number(i));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BalancoConcorrenteFilho.Digita")});
        postos << p;
    }
    for (QProcess* p : postos) {
        ASSERT_TRUE(p->waitForFinished(180000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
        delete p;
    }
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT COUNT(DISTINCT ID_FUNCIONARIO) FROM EST_BALANCO WHERE PAGINA = 1")).toInt(), 1);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT LIST(NOVOSALDOF) FROM EST_BALANCO WHERE PAGINA = 1")).toDouble(), Rodadas);
    for (int posto : {1, 2}) {
        auto contagem = [&](int produto) {
            return valorSql(db, QStringLiteral("SELECT SUM(NOVOSALDOF) FROM EST_BALANCO WHERE PAGINA = ? AND ID_MERCADORIA = ?"),
                            {10 + posto, produto})
                .toDouble();
        };
        EXPECT_EQ(contagem(10), Rodadas) << "página " << 10 + posto;
        EXPECT_EQ(contagem(10 + posto), Rodadas) << "página " << 10 + posto;
    }
}
