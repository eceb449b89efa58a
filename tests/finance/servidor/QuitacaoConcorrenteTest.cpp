#include "finance/BaixaContas.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

PagamentoQuitacao pagamento(int caixa)
{
    PagamentoQuitacao pg;
    pg.codCaixa = caixa;
    pg.codFormaPagamento = 1;
    pg.dtPagamento = QDate(2026, 3, 2);
    return pg;
}

ParteQuitacao parte(int conta)
{
    ParteQuitacao p;
    p.idConta = conta;
    p.total = p.pago = Currency(80);
    p.tipoPagamento = QStringLiteral("T");
    return p;
}

} // namespace

// Two workstations settle the same instalment at once: the second waits for the first and is
// refused, with no second payment and no second cash movement.
TEST(QuitacaoConcorrente, SegundaEstacaoRecusada)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Servidor);
    const int caixa = a.caixa(QStringLiteral("CAIXA"));
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int conta = a.conta(cli, QStringLiteral("R"), QStringLiteral("80.00"), QDate(2026, 3, 1));
    const int outraConta = a.conta(cli, QStringLiteral("R"), QStringLiteral("80.00"), QDate(2026, 3, 1));

    // The other workstation has settled the instalment and not yet committed.
    std::atomic<bool> quitou{false};
    QThread* outra = QThread::create([&] {
        {
            QSqlDatabase db = a.banco.abreOutraConexao(QStringLiteral("outra_estacao"));
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE CNT_CONTA SET ABERTA = 0, DTPAGAMENTO = '2026-03-02', VALORPAGO = 80 WHERE ID_CONTA = ? AND ABERTA = 1"));
            q.addBindValue(conta);
            q.exec();
            quitou = true;
            QThread::msleep(800);
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
    });
    outra->start();
    while (!quitou) QThread::msleep(10);

    // Ours settles two instalments in one transaction; the shared one is refused after the wait,
    // and so nothing of ours is kept.
    QElapsedTimer espera;
    espera.start();
    try {
        Transacao t(dmSYS->SQLConn);
        QuitaConta(parte(outraConta), pagamento(caixa));
        QuitaConta(parte(conta), pagamento(caixa));
        t.commit();
        ADD_FAILURE() << "a segunda quitação não foi recusada";
    } catch (const ContaJaQuitada& e) {
        EXPECT_EQ(e.duplicata, QStringLiteral("%1-01").arg(conta));
    }
    EXPECT_GT(espera.elapsed(), 300);
    outra->wait();
    delete outra;
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {outraConta}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}).toInt(), 0);

    // Once committed elsewhere, a late settlement is refused at once.
    EXPECT_THROW(QuitaConta(parte(conta), pagamento(caixa)), ContaJaQuitada);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")).toInt(), 0);
}
