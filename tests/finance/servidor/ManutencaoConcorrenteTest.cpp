#include "finance/ContaNova.h"
#include "finance/ManutencaoContas.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// Another workstation runs `sql` on the instalment in its own transaction and commits it a moment
// later, while this one acts on the same instalment.
void OutraEstacao(AmbienteFinanceiro& a, const QString& sql, int conta, const std::function<void()>& nossa)
{
    std::atomic<bool> feito{false};
    QThread* outra = QThread::create([&] {
        {
            QSqlDatabase db = a.banco.abreOutraConexao(QStringLiteral("outra_estacao"));
            db.transaction();
            QSqlQuery q(db);
            q.prepare(sql);
            q.addBindValue(conta);
            q.exec();
            feito = true;
            QThread::msleep(600);
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
    });
    outra->start();
    while (!feito) QThread::msleep(10);
    nossa();
    outra->wait();
    delete outra;
}

// Two workstations renegotiate, delete or change the same instalments at once: the first wins,
// the second is told and nothing of it is written.
TEST(ManutencaoConcorrente, RenegociacaoExclusaoEAlteracao)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Servidor);
    const int cli = a.cliente(QStringLiteral("ANA"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (5, '1X', 1, 0)"));
    const int v1 = a.conta(cli, QStringLiteral("R"), QStringLiteral("80.00"), QDate(2026, 3, 1));
    const int v2 = a.conta(cli, QStringLiteral("R"), QStringLiteral("20.00"), QDate(2026, 3, 1));

    // The other renegotiates (closes) v2 while ours renegotiates v1 and v2.
    ContaNova c;
    c.categoria = QStringLiteral("A");
    c.documento = QStringLiteral("AC0000000001");
    c.emissao = QDate(2026, 3, 5);
    c.valor = Currency(100);
    c.codCliFor = cli;
    c.codCondicao = 5;
    c.contasRenegociadas = {v1, v2};
    OutraEstacao(a, QStringLiteral("UPDATE CNT_CONTA SET STATUS = 'E' WHERE ID_CONTA = ? AND ABERTA = 1"), v2,
                 [&] { EXPECT_THROW(GravaContaNova(c), std::runtime_error); });
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE CATEGORIA = 'A'")).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTASACORDODUPLICATA")).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COALESCE(STATUS, '-') FROM CNT_CONTA WHERE ID_CONTA = ?"), {v1}).toString().trimmed(), QStringLiteral("-"));

    // The other settles v1 while ours deletes it.
    OutraEstacao(a, QStringLiteral("UPDATE CNT_CONTA SET ABERTA = 0, DTPAGAMENTO = '2026-03-02', VALORPAGO = 80 WHERE ID_CONTA = ?"), v1,
                 [&] { EXPECT_THROW(ExcluiContas({v1}, 0), ContaAlterada); });
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COALESCE(STATUS, '-') FROM CNT_CONTA WHERE ID_CONTA = ?"), {v1}).toString().trimmed(), QStringLiteral("-"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO")).toInt(), 0);

    // The other changes v3's value while ours saves a change read before it.
    const int v3 = a.conta(cli, QStringLiteral("R"), QStringLiteral("50.00"), QDate(2026, 3, 1));
    const DadosConta antes = *LeConta(v3);
    DadosConta depois = antes;
    depois.valor = Currency(55);
    OutraEstacao(a, QStringLiteral("UPDATE CNT_CONTA SET VALOR = 60 WHERE ID_CONTA = ?"), v3,
                 [&] { EXPECT_THROW(GravaAlteracaoConta(antes, depois, 0), ContaAlterada); });
    EXPECT_EQ(a.valor(QStringLiteral("SELECT VALOR || '' FROM CNT_CONTA WHERE ID_CONTA = ?"), {v3}).toString(), QStringLiteral("60.00"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO")).toInt(), 0);
}

} // namespace
