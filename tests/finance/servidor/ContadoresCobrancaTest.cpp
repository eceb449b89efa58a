/*
 * Sets a remittance against a second database connection that holds an uncommitted change to the
 * BD_NOSSONUM row. A thread plays the other workstation, and the travou flag makes sure
 * GeraRemessa starts only when that change is pending. The thread is joined before the results are
 * read, so the checks see both sides finished.
 */
#include "finance/LoteBoleta.h"
#include "framework/Parametros.h"
#include "platform/windows/Caminhos.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

// Another workstation spends Bradesco our-numbers while ours writes a remittance: ours waits for
// its counter, then numbers its titles after the other's, so no number is given twice.
TEST(ContadoresCobranca, DuasEstacoesNuncaDivideUmNumero)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Servidor);
    QTemporaryDir pasta;
    Caminhos::defineRaizDados(pasta.path());
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (30, 'BRADESCO')"));
    // BD_NOSSONUM starts at 1000, the value a remittance would number from if it didn't wait for
    // the other side.
    for (auto [k, v] : {std::pair{"BD_BANCO", "30"}, {"BD_NUMREMESSA", "15"}, {"BD_NOSSONUM", "1000"}, {"BD_CONVENIO", "4455667"},
                        {"BD_EMPRESA", "COMERCIO"}, {"BD_CARTEIRA", "9"}, {"BD_AGENCIA", "01234"}, {"BD_CC", "0012345"}, {"BD_DIGCC", "6"}})
        a.parametro(QLatin1String(k), QLatin1String(v));
    const int cli = a.cliente(QStringLiteral("ANA"));
    QList<int> contas;
    for (int i = 0; i < 2; ++i) {
        const int id = a.conta(cli, QStringLiteral("R"), QStringLiteral("10.00"), QDate(2026, 6, 10 + i));
        a.executa(QStringLiteral("UPDATE CNT_CONTA SET CODBANCO = 30 WHERE ID_CONTA = ?"), {id});
        a.executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA) VALUES (?)"), {id});
        contas << id;
    }

    // The other workstation has drawn 1000 to 1999 and not yet stored the counter's next value.
    std::atomic<bool> travou{false};
    // The connection is opened inside the thread because Qt allows one to be used only in the
    // thread that created it.
    QThread* outra = QThread::create([&] {
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which must not be called while either is still in use.
            QSqlDatabase db = a.banco.abreOutraConexao(QStringLiteral("outra_estacao"));
            db.transaction();
            QSqlQuery q(db);
            q.exec(QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = '2000' WHERE NOME = 'BD_NOSSONUM'"));
            // Raised only after the UPDATE has run; any earlier, GeraRemessa could reach the
            // counter first.
            travou = true;
            // Keeps the transaction open long enough for GeraRemessa to run into it.
            QThread::msleep(800);
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
    });
    outra->start();
    while (!travou) QThread::msleep(10);

    LoteBoleta::OpcoesRemessa o;
    o.banco = LoteBoleta::Bradesco;
    o.condicao = {30, 0, false, false, 0};
    const LoteBoleta::ResultadoRemessa r = LoteBoleta::GeraRemessa(o);
    // Deleting a running QThread is fatal, and the lambda uses local variables of this test by
    // reference.
    outra->wait();
    delete outra;
    EXPECT_EQ(r.titulos, 2);
    // The two titles take 2000 and 2001, padded to eleven digits, which leaves 2002 as the next
    // number. The inner SELECT orders the accounts so that the list comes out in the order of
    // their creation.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(NOSSONUMERO, ',') FROM (SELECT NOSSONUMERO FROM CNT_CONTA ORDER BY ID_CONTA)")),
              QStringLiteral("00000002000,00000002001"));
    EXPECT_EQ(PegaParametro(QStringLiteral("BD_NOSSONUM")).Texto(), QStringLiteral("2002"));
    EXPECT_EQ(PegaParametro(QStringLiteral("BD_NUMREMESSA")).Texto(), QStringLiteral("16"));
    // The root is shared by the whole process, while the temporary folder is deleted when this
    // test returns.
    Caminhos::defineRaizDados(QString());
}
