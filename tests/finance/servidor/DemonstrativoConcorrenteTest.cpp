/*
 * Runs two calculations that store balances in GER_PLANOCONTA, each while a rival connection has
 * an uncommitted 555 in every row. EstacaoGravandoDRE is the rival: its constructor returns once
 * the update is pending, and its destructor waits until the commit is done. The braces around each
 * calculation therefore fix the order: rival writes, ours starts, both end, then the checks read.
 * Since the only expense is 70.00, a 555 found afterwards can only be a balance that our run
 * failed to replace.
 */
#include "finance/formContaRelApuracao.h"
#include "finance/formRelDRE.h"
#include "tests/finance/dados/AmbienteFinanceiro.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

// Two workstations storing the chart's balances at once (the income statement, the result
// statement): the other one writes its run in one transaction and holds it open; ours waits, then
// stores its own figures whole, so the chart never holds a mix of the two runs.

namespace {

// Holds the rival transaction for as long as its thread needs. Create it just before the
// calculation under test and let it go out of scope before reading any balance.
class EstacaoGravandoDRE {
public:
    // Blocks until the rival's update is in place. The thread keeps a reference to the database
    // fixture, which must outlive this object.
    explicit EstacaoGravandoDRE(BancoTeste& banco)
    {
        m_thread = QThread::create([this, &banco] {
            {
                QSqlDatabase db = banco.abreOutraConexao(QStringLiteral("estacao_dre"));
                db.transaction();
                QSqlQuery q(db);
                // With no WHERE clause it touches all the accounts, so our run meets the pending
                // change whichever row it writes first.
                q.exec(QStringLiteral("UPDATE GER_PLANOCONTA SET SALDO = 555, SALDO02 = 555"));
                m_pronta = true;
                // The pause lets the calculation start while the change is still uncommitted; with
                // an immediate commit there would be nothing to wait for.
                QThread::msleep(800);
                db.commit();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("estacao_dre"));
        });
        m_thread->start();
        while (!m_pronta) QThread::msleep(10);
    }
    // The thread writes to a member of this object, so it has to end before the members are
    // destroyed.
    ~EstacaoGravandoDRE()
    {
        m_thread->wait();
        delete m_thread;
    }

private:
    QThread* m_thread = nullptr;
    // Atomic because the thread sets it while the constructor polls it.
    std::atomic<bool> m_pronta{false};
};

} // namespace

TEST(DemonstrativoConcorrente, SaldosDeUmaSoApuracao)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Servidor);
    for (int i = 1; i <= 40; ++i)
        a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, ATIVO) VALUES (?, ?, ?, 'S')"),
                  {i, QStringLiteral("CONTA %1").arg(i), QString::number(100 + i)});
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (1, 'LOJA', '1')"));
    const int cli = a.cliente(QStringLiteral("FORNECEDOR"), QStringLiteral("F"));
    const int id = a.conta(cli, QStringLiteral("P"), QStringLiteral("70.00"), {2026, 2, 10}, {2026, 2, 10});
    // The whole account goes to chart account 7: 100 percent of 70.00 is the 70.00 expected below.
    a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, 7, 100)"), {id});

    DemonstrativoResultado::Opcoes o;
    o.inicio = {2026, 2, 1};
    o.fim = {2026, 2, 28};
    // Expenses count by payment date, here 10 February, inside the period.
    o.dataDespesas = DemonstrativoResultado::Pagamento;
    {
        EstacaoGravandoDRE outra(a.banco);
        DemonstrativoResultado::Apura(o, DataServidor());
    }
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CAST(SALDO AS VARCHAR(20)) FROM GER_PLANOCONTA WHERE CODPLANOCONTA = 7")), QStringLiteral("70.00"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM GER_PLANOCONTA WHERE SALDO = 555")).toInt(), 0);
    // The other 39 of the 40 accounts had no movement, yet must hold a written zero: a NULL would
    // not match, and a row left alone would still show 555.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM GER_PLANOCONTA WHERE SALDO = 0")).toInt(), 39);
}

TEST(DemonstrativoConcorrente, ApuracaoDeResultadoGravaSoOsSeusSaldos)
{
    AmbienteFinanceiro a(BancoTeste::Modo::Servidor);
    for (int i = 1; i <= 40; ++i)
        a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, CODPC, ATIVO, CLASSIFICACAO) VALUES (?, ?, ?, 'S', 'F')"),
                  {i, QStringLiteral("CONTA %1").arg(i), QString::number(100 + i)});
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME, CODCC) VALUES (1, 'LOJA', '1')"));
    const int cli = a.cliente(QStringLiteral("FORNECEDOR"), QStringLiteral("F"));
    const int id = a.conta(cli, QStringLiteral("P"), QStringLiteral("70.00"), {2026, 2, 10}, {2026, 2, 10});
    // Puts the issue date inside February too, like the due and payment dates.
    a.executa(QStringLiteral("UPDATE CNT_CONTA SET DTEMISSAO = '2026-02-03' WHERE ID_CONTA = ?"), {id});
    a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL) VALUES (?, 1, 7, 100)"), {id});

    Apuracao::Filtro f;
    f.tipo = Apuracao::TipoRelatorio::MesAMes;
    f.inicio = {2026, 2, 1};
    f.fim = {2026, 2, 28};
    {
        EstacaoGravandoDRE outra(a.banco);
        // Rateios is an argument, so the apportionments are read before Apura starts to store
        // anything, with the rival already in place.
        Apuracao::Apura(f, Apuracao::Rateios(f), -1, -1);
    }
    // This calculation fills both balance columns, and joining them checks the pair in one read.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CAST(SALDO AS VARCHAR(20)) || ' ' || CAST(SALDO02 AS VARCHAR(20)) FROM GER_PLANOCONTA "
                                     "WHERE CODPLANOCONTA = 7")),
              QStringLiteral("70.00 70.00"));
    // OR catches a row in which just one of the two columns kept the rival's value; the zero count
    // below uses AND, so both must have been rewritten.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM GER_PLANOCONTA WHERE SALDO = 555 OR SALDO02 = 555")).toInt(), 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM GER_PLANOCONTA WHERE SALDO = 0 AND SALDO02 = 0")).toInt(), 39);
}
