#include "finance/RotinasCaixa.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

// Two workstations undo the same settlement at once: the second reversal waits for the first and
// is then refused, so the movement is reversed once, with one reversal entry.
TEST(EstornoConcorrente, SegundaEstacaoRecusada)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Servidor);
    const int caixa = a.caixa(QStringLiteral("CAIXA"));
    const int cli = a.cliente(QStringLiteral("ANA"));
    const int conta = a.conta(cli, QStringLiteral("R"), QStringLiteral("80.00"), QDate(2026, 3, 1), QDate(2026, 3, 2));
    TCaixaMovimento m;
    m.CODCAIXA = caixa;
    m.ID_CONTA = conta;
    m.CODFORMAPAGAMENTO = 1;
    m.DTMOVIMENTO = QDate(2026, 3, 2);
    m.DTCOMPENSACAO = QDate(2026, 3, 2);
    m.TIPO = QStringLiteral("E");
    m.STATUS = QStringLiteral("C");
    m.VALOR = Currency(80);
    m.HISTORICO = QStringLiteral("RECEBIMENTO DE CONTA");
    const int id = LancaMovimentoCaixa(m);

    // The other workstation has marked the movement reversed and not yet committed.
    std::atomic<bool> marcou{false};
    QThread* outra = QThread::create([&] {
        {
            QSqlDatabase db = a.banco.abreOutraConexao(QStringLiteral("outra_estacao"));
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE CXA_CAIXAMOVIMENTO SET STATUS = 'T' WHERE ID_CAIXAMOVIMENTO = ?"));
            q.addBindValue(id);
            q.exec();
            marcou = true;
            QThread::msleep(800);
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
    });
    outra->start();
    while (!marcou) QThread::msleep(10);

    // Ours found the movement still live and waited on the other's lock before being refused.
    QElapsedTimer espera;
    espera.start();
    EXPECT_FALSE(EstornaMovimentoCaixa(conta, QStringLiteral("CANCELAMENTO"), Currency(80), false));
    EXPECT_GT(espera.elapsed(), 300);
    outra->wait();
    delete outra;
    EXPECT_EQ(a.dialogos.textos(), QStringList{QStringLiteral("Movimento de caixa não encontrado verifique!")});
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO WHERE STATUS = 'E'")).toInt(), 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM CXA_CAIXAMOVIMENTO WHERE ID_CAIXAMOVIMENTO = ?"), {id}), QStringLiteral("T"));
}
