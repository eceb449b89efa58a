// Two workstations writing lines of the same product at once on the Firebird server: the balance
// procedures never leave a balance computed from an older picture of the lines.
#include "db/ProcedimentoNativo.h"
#include "tests/support/BancoTeste.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Stores a note with a single line, using the same number as key of both rows, so each call needs
// a fresh idMov. It neither opens nor commits a transaction: what it writes stays pending if the
// caller has one open on that connection.
void movimento(QSqlDatabase& db, int idMov, int tipoNota, int idMerc, double quantidade, int grade)
{
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA) VALUES (?, '3', ?)"),
               {idMov, tipoNota});
    // The quantity goes in as text with two decimals, so 2 is sent as 2.00.
    executaSql(db, QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, "
                                  "TIPO, CODGRADE) VALUES (?, ?, ?, ?, 'M', ?)"),
               {idMov, idMov, idMerc, QString::number(quantidade, 'f', 2), grade});
}

} // namespace

// Forces the overlap instead of hoping for it: A keeps its transaction open while B, in a thread
// with its own connection, stores a note and asks for the same balances. B must wait for A and
// then count A's line too. A balance worked out from what B could see before the wait would miss
// A's 2 units.
TEST(SaldoConcorrente, BalancoQueEsperaOutroPostoContaAsLinhasDele)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    QSqlDatabase& db = banco.db();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UN')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, SALDO) VALUES (10, 'PARAFUSO', 0)"));
    executaSql(db, QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (10, 1, 0)"));

    // Workstation A: its note and the balance in one transaction still open (the product row is held).
    QSqlDatabase a = banco.abreOutraConexao(QStringLiteral("postoA"));
    // The explicit transaction keeps A's note unseen by others and its row locks held until the
    // commit further down.
    ASSERT_TRUE(a.transaction());
    movimento(a, 1, 1, 10, 2, 1);
    executaSql(a, QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE(10)"));
    executaSql(a, QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE_GRADE(10)"));

    // Workstation B: its note stored, then the balance procedures as the program runs them.
    std::atomic<bool> terminou{false};
    // This text needs no atomic, since it is read only after the thread has been waited for; the
    // flag above is read while the thread still runs.
    std::string erro;
    QThread* b = QThread::create([&] {
        {
            // Qt allows a connection to be used only in the thread that created it, so B opens its
            // own here. The enclosing block destroys the connection object and both procedures
            // before removeDatabase, which needs the connection to be out of use.
            QSqlDatabase c = banco.abreOutraConexao(QStringLiteral("postoB"));
            try {
                movimento(c, 2, 1, 10, 3, 1);
                ProcedimentoNativo saldo(c, QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE(?)"));
                ProcedimentoNativo grade(c, QStringLiteral("EXECUTE PROCEDURE SP_SALDO_ESTOQUE_GRADE(?)"));
                saldo.executa({10});
                grade.executa({10});
            } catch (const std::exception& e) {
                // An exception must not leave the thread function, as that would end the whole
                // test program; its text is kept and compared after the wait.
                erro = e.what();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("postoB"));
        // Set after a failure as well, so a B that is refused at once instead of waiting also
        // fails the check below.
        terminou = true;
    });
    b->start();
    // Gives B time to reach the row held by A; without the wait for A it would normally be done by
    // then.
    QThread::msleep(800);
    EXPECT_FALSE(terminou) << "o saldo de B devia esperar o de A";
    // Must come before the wait on the thread, because B can go on only once A lets go of the row.
    ASSERT_TRUE(a.commit());
    ASSERT_TRUE(b->wait(30000));
    delete b;
    EXPECT_EQ(erro, "");
    // Starting from 0, A's 2 and B's 3 units go out, which gives -5; the balance by CODGRADE must
    // agree.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = 10")).toDouble(), -5.0);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT SALDO FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = 10")).toDouble(), -5.0);
    a.close();
}

// --- two programs saving notes of the same product through the movement data module -------------

#include "framework/dmSYS.h"
#include "platform/ui/DialogosRoteiro.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
// Used by the child for its rounds and by the parent for the expected totals, so both sides change
// together.
constexpr int NotasPorPosto = 25;
}

// Run only as a child of the test below (it sets the environment).
TEST(SaldoConcorrenteFilho, GravaNotas)
{
    const QString local = qEnvironmentVariable("BALCORA_FILHO_BANCO");
    // In an ordinary run of the whole test program the variable is missing and this test skips
    // itself.
    if (local.isEmpty()) GTEST_SKIP() << "só roda chamado pelo teste de vários postos";
    DialogosRoteiro dialogos;
    CredenciaisBanco c;
    c.senha = BancoTeste::senhaServidor();
    TdmSYS sys;
    sys.Conecta(LocalBanco::interpreta(local), c);
    TdmEST est;
    TdmENS ens;
    for (int i = 0; i < NotasPorPosto; ++i) {
        ens.AbreMovimentoSaidaPorId(-1);
        ens.cdsMovimentoSaida->Append();
        ens.cdsMovimentoSaida->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("3"));
        ens.cdsMovimentoSaida->FieldByName(QStringLiteral("CODTIPONOTA")).SetValue(1);
        ens.cdsItensMovimentoSaida->Append();
        ens.cdsItensMovimentoSaida->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(10);
        ens.cdsItensMovimentoSaida->FieldByName(QStringLiteral("CODGRADE")).SetValue(1);
        ens.cdsItensMovimentoSaida->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
        ens.cdsItensMovimentoSaida->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("M"));
        // The line is posted while its note is still being entered, then the note is posted, and
        // only then is product 10 reprocessed.
        ens.cdsItensMovimentoSaida->Post();
        ens.cdsMovimentoSaida->Post();
        ens.ReprocessaMercadorias({10});
    }
    // A message shown in a dialog would not stop the loop, so the collected texts are checked at
    // the end; one of them is enough to make this process exit with a failure code.
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(QLatin1Char('\n')).toStdString();
}

// Uses real processes, each with its own data modules and connection, and leaves the overlap to
// chance over many rounds. The parent prepares the rows, starts both children and judges only what
// they left in the database.
TEST(SaldoConcorrente, DoisPostosGravandoNotasDoMesmoProdutoNaoPerdemSaldo)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    QSqlDatabase& db = banco.db();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UN')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, SALDO) VALUES (10, 'PARAFUSO', 0)"));
    executaSql(db, QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (10, 1, 0)"));
    // Stored before the children start, so it is already there when they connect.
    executaSql(db, QStringLiteral("INSERT INTO SYS_PARAMETRO (CODPARAMETRO, NOME, VALOR) VALUES (1, 'GE_TRABALHA_GRADE', 'S')"));
    QList<QProcess*> postos;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BALCORA_FILHO_BANCO"), banco.local().texto());
        p->setProcessEnvironment(env);
        // Starts this same test executable again, filtered to the child test. Both are started
        // before either is waited for; otherwise they would run one after the other.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SaldoConcorrenteFilho.GravaNotas")});
        postos << p;
    }
    for (QProcess* p : postos) {
        ASSERT_TRUE(p->waitForFinished(180000));
        // The child's failed expectations reach the parent only as an exit code, so its output is
        // added to the message.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
        delete p;
    }
    // Counting the lines first tells a lost note from a lost balance. Two children with 25 notes
    // of 1 unit give 50 lines and a balance of -50 in both tables.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")).toInt(), 2 * NotasPorPosto);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = 10")).toDouble(),
              -2.0 * NotasPorPosto);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT SALDO FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = 10")).toDouble(),
              -2.0 * NotasPorPosto);
}
