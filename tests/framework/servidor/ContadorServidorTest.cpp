// Several programs drawing keys at once from the Firebird server: no duplicate, no gap.
#include "db/UsuarioAplicacao.h"
#include "tests/support/AmbienteFramework.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
constexpr int Processos = 4;
// Four processes drawing 400 keys each take 1600 from each counter.
constexpr int PorProcesso = 400;
} // namespace

// Run only as a child of the test below (it sets the environment).
TEST(ContadorServidorFilho, Sorteia)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    // A skipped test still exits with 0, so the parent cannot rely on the exit code alone; it also
    // counts the keys received.
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de vários processos";
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    for (int i = 0; i < PorProcesso; ++i) {
        const int a = sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        const int b = sys.NovoCodigo(QStringLiteral("ID_CONTA"));
        // The K prefix lets the parent tell keys from the lines the test runner prints on the same
        // output.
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
        // Runs this same executable with only the child test selected. All children are started
        // before the first wait, so that their draws overlap.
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
        // Once sorted, the keys must be exactly 1 to 1600, so one comparison finds both faults: 1,
        // 2, 2 fails at index 2 and 1, 3 at index 1.
        for (int i = 0; i < lista->size(); ++i) ASSERT_EQ(lista->at(i), i + 1) << "duplicidade ou buraco em " << i;
    }
    // The stored value is one past the last key drawn, here 1601.
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT VALOR FROM SYS_ID WHERE CAMPO = 'ID_MOVIMENTO'")).toInt(),
              Processos * PorProcesso + 1);
}

// Run only as a child of the test below: draws one key of one counter as the user it is given.
TEST(ContadorServidorFilho, SorteiaComoUsuario)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de vários processos";
    CredenciaisBanco c{qEnvironmentVariable("BALCORA_FILHO_USUARIO"), qEnvironmentVariable("BALCORA_FILHO_SENHA")};
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    std::printf("K %d\n", sys.NovoCodigo(qEnvironmentVariable("BALCORA_FILHO_CONTADOR")));
    std::fflush(stdout);
}

// A counter first drawn by a workstation still connected as SYSDBA is drawn afterwards by the
// application's user on the other workstations (its sequence is granted to the role as it is made).
TEST(ContadorServidor, ContadorCriadoPeloAdministradorServeAoUsuarioDaAplicacao)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    // Firebird users belong to the server and not to one database, so a random name keeps runs
    // from clashing. Upper case matches how the server reads the unquoted name in DROP USER.
    const QString usuario = QStringLiteral("BALCORA_C") + QUuid::createUuid().toString(QUuid::Id128).left(10).toUpper();
    const QString senha = QUuid::createUuid().toString(QUuid::Id128).left(12);
    UsuarioAplicacao::concedeDireitos(banco.db());
    UsuarioAplicacao::defineUsuario(banco.db(), usuario, senha);
    // Starts a child and returns without waiting; the caller must pass the process to colhe, which
    // deletes it.
    const auto sorteia = [&](const QString& quem, const QString& senhaDeQuem) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
        env.insert(QStringLiteral("BALCORA_FILHO_USUARIO"), quem);
        env.insert(QStringLiteral("BALCORA_FILHO_SENHA"), senhaDeQuem);
        env.insert(QStringLiteral("BALCORA_FILHO_CONTADOR"), QStringLiteral("ID_CRIADO_PELO_SYSDBA"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ContadorServidorFilho.SorteiaComoUsuario")});
        return p;
    };
    QList<int> chaves;
    // Uses EXPECT so that a failed child is still deleted and the test goes on to remove the user
    // at the end.
    const auto colhe = [&](QProcess* p) {
        EXPECT_TRUE(p->waitForFinished(120000));
        const QByteArray saida = p->readAllStandardOutput();
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        for (const QByteArray& l : saida.split('\n'))
            if (l.startsWith("K ")) chaves << l.mid(2).toInt();
        delete p;
    };
    // The administrator's child must finish before the others start, so that it is the one that
    // creates the counter.
    colhe(sorteia(QStringLiteral("SYSDBA"), BancoTeste::senhaServidor()));
    QList<QProcess*> estacoes;
    // All three stations are started before any is collected, so they may draw at the same time;
    // the keys are sorted because their order of arrival is not fixed.
    for (int i = 0; i < 3; ++i) estacoes << sorteia(usuario, senha);
    for (QProcess* p : estacoes) colhe(p);
    std::sort(chaves.begin(), chaves.end());
    EXPECT_EQ(chaves, (QList<int>{1, 2, 3, 4}));

    banco.db().close();
    QSqlDatabase adm = abreConexao(QStringLiteral("remove-usuario-contador"), banco.local(),
                                   CredenciaisBanco{QStringLiteral("SYSDBA"), BancoTeste::senhaServidor()});
    // The user would outlive the test database, so it is dropped explicitly.
    QSqlQuery(adm).exec(QStringLiteral("DROP USER ") + usuario);
    adm.close();
    // Qt wants no QSqlDatabase object still holding a connection when it is removed, so this one
    // lets go first.
    adm = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("remove-usuario-contador"));
}
