// Two workstations on the server: a run that meets what the other one is writing waits for it and
// then does not write it again (the month's fee of a member, the apportionment of a registered
// claim, a claim added to the slips).
#include "tests/cooperativa/Associacao.h"
#include "verticals/cooperative/AdicaoLote.h"
#include "verticals/cooperative/Mensalidades.h"
#include "verticals/cooperative/Rateio.h"
#include "verticals/cooperative/RelatoriosCooperativa.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace Cooperativa;

namespace {

// The other workstation runs `trabalho` in a transaction of its own and commits it a moment after
// it is done, while this one goes on.
void outraEstacao(Associacao& coop, const std::function<void(const std::function<QSqlQuery(const QString&, const QVariantList&)>&)>& trabalho,
                  const std::function<void()>& estaEstacao)
{
    // Written by the other thread and polled by this one, so it has to be atomic.
    std::atomic<bool> pronto{false};
    // The lambda holds references to this function's locals and parameters, so the function may
    // not return before the thread has ended.
    QThread* outra = QThread::create([&] {
        {
            // Opened inside the thread because Qt allows a connection to be used only by the
            // thread that created it. The enclosing block destroys db before removeDatabase runs,
            // which Qt requires.
            QSqlDatabase db = coop.a.banco.abreOutraConexao(QStringLiteral("estacao2"));
            db.transaction();
            trabalho([&](const QString& sql, const QVariantList& v) {
                QSqlQuery q(db);
                q.prepare(sql);
                for (const QVariant& x : v) q.addBindValue(x);
                // EXPECT records a failed statement and goes on, so pronto is still set and the
                // waiting loop below ends.
                EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
                return q;
            });
            // Set before the commit: this workstation has to start while the other one's rows are
            // written but still pending and its locks are held.
            pronto = true;
            // Keeps the transaction open long enough for estaEstacao to run into the lock. Without
            // the pause the commit could come first and the test would exercise no waiting.
            QThread::msleep(700);
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estacao2"));
    });
    outra->start();
    while (!pronto) QThread::msleep(10);
    estaEstacao();
    // Once the thread has ended the commit is done, so the caller's checks read the final rows.
    outra->wait();
    delete outra;
}

} // namespace

// Ana's fee is pending on the other workstation when the run starts. Of the three members only
// Bruno and Carla are left to charge, so the run reports 2 and each member ends with one account.
TEST(CooperativaServidor, MensalidadeDoMesGeradaPelaOutraEstacaoNaoSeRepete)
{
    Associacao coop(BancoTeste::Modo::Servidor);
    coop.a.executa(QStringLiteral("UPDATE COP_VEICULO SET QTEMENSALIDADE = 1"));
    coop.a.parametro(QStringLiteral("CO_CC_PARAO"), QStringLiteral("21"));
    coop.a.parametro(QStringLiteral("CP_PC_MENSALID"), QStringLiteral("40"));
    // The key is taken here, before the thread starts, so the other connection only inserts with
    // it.
    const int conta = coop.a.sys.NovoCodigo(QStringLiteral("ID_CONTA"));
    int geradas = -1;
    outraEstacao(
        coop,
        [&](const auto& exec) {
            // Fetching the row takes its lock, held until the commit; the expectation also proves
            // that Ana's row exists.
            EXPECT_TRUE(exec(QStringLiteral("SELECT ID_CLIFOR FROM CLF_CLIENTE WHERE ID_CLIFOR = ? WITH LOCK"), {coop.ana}).next());
            // DUPLICATA is the member's key padded to five digits plus the month: key 7 gives
            // 00007-0509, the same month as mesAno 05/09 below.
            exec(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, VALOR, DUPLICATA, TIPO) VALUES (?, ?, 50, ?, 'R')"),
                 {conta, coop.ana, QString::number(coop.ana).rightJustified(5, QLatin1Char('0')) + QStringLiteral("-0509")});
        },
        [&] {
            OpcoesMensalidadeCooperativa o;
            o.mesAno = QStringLiteral("05/09");
            o.adesaoAte = QDate(2024, 12, 31);
            geradas = GeraMensalidadesCooperativa(o);
        });
    EXPECT_EQ(geradas, 2);
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT LIST(ID_CLIFOR || ':' || N, ' ') FROM (SELECT ID_CLIFOR, COUNT(*) AS N FROM CNT_CONTA "
                                        "WHERE DUPLICATA LIKE '%-0509' GROUP BY ID_CLIFOR ORDER BY ID_CLIFOR)")),
              QStringLiteral("%1:1 %2:1 %3:1").arg(coop.ana).arg(coop.bruno).arg(coop.carla));
}

// Both workstations start from the same claim in situation S. The other one moves it to A under
// lock, so this one has to be refused after its wait, leaving Bruno's share as the only one.
TEST(CooperativaServidor, RateioDoMesmoSinistroNaOutraEstacao)
{
    Associacao coop(BancoTeste::Modo::Servidor);
    coop.a.executa(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, ID_CLIFOR, NUMSINISTRO, NUMPARCELA, TIPO, VALORTOTAL, VALORPARCELA, SITUACAO) "
                                  "VALUES (70, ?, 1, 1, 'S', 300, 300, 'S')"),
                   {coop.ana});
    // Describes the row inserted above: claim 70, a single instalment, so the total and the
    // instalment are both 300.
    Lancamento l;
    l.modo = 3;
    l.idSinistro = 70;
    l.valorTotal = l.valorParcela = Currency(300);
    l.selecao = Selecao{2, QDate(2024, 6, 1), QDate(2020, 1, 1), QDate(2024, 1, 1)};
    QString recusa;
    outraEstacao(
        coop,
        [&](const auto& exec) {
            // The other workstation apportions the row first.
            EXPECT_TRUE(exec(QStringLiteral("SELECT SITUACAO FROM COP_SINISTRO WHERE ID_SINISTRO = 70 WITH LOCK"), {}).next());
            exec(QStringLiteral("UPDATE COP_SINISTRO SET SITUACAO = 'A' WHERE ID_SINISTRO = 70"), {});
            exec(QStringLiteral("INSERT INTO COP_SINISTRO_CLIENTE (ID_SINISTRO, ID_CLIFOR, VALOR, COTAS) VALUES (70, ?, 300, 3)"), {coop.bruno});
        },
        [&] {
            try {
                // Any exception counts as the refusal here; the row count below shows that nothing
                // was added.
                GravaRateio(l);
            } catch (const std::exception& e) {
                recusa = QString::fromUtf8(e.what());
            }
        });
    EXPECT_FALSE(recusa.isEmpty());
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO_CLIENTE WHERE ID_SINISTRO = 70")), QStringLiteral("1"));
}

// The first instalment is written normally, then both workstations go for the second: 900 in
// instalments of 300 leaves room for it.
TEST(CooperativaServidor, ParcelaDoSinistroGravadaPelaOutraEstacao)
{
    Associacao coop(BancoTeste::Modo::Servidor);
    Lancamento l;
    l.modo = 1;
    l.ocorrencia = QDate(2024, 6, 1);
    l.valorTotal = Currency(900);
    l.valorParcela = Currency(300);
    l.selecao = Selecao{2, QDate(2024, 6, 1), QDate(2020, 1, 1), QDate(2024, 1, 1)};
    l.numero = GravaRateio(l).numero;
    l.parcela = 2;
    QString recusa;
    outraEstacao(
        coop,
        [&](const auto& exec) {
            // Instalment 2 has no row to lock yet, so the lock goes on the claim's existing
            // instalment, found by its number.
            QSqlQuery trava = exec(QStringLiteral("SELECT NUMPARCELA FROM COP_SINISTRO WHERE TIPO = 'S' AND NUMSINISTRO = ? WITH LOCK"), {l.numero});
            EXPECT_TRUE(trava.next());
            exec(QStringLiteral("INSERT INTO COP_SINISTRO (ID_SINISTRO, NUMSINISTRO, NUMPARCELA, TIPO, VALORTOTAL, VALORPARCELA, SITUACAO) "
                                "VALUES (90, ?, 2, 'S', 900, 300, 'A')"),
                 {l.numero});
        },
        [&] {
            try {
                GravaRateio(l);
            } catch (const RecusaCooperativa& e) {
                recusa = QString::fromStdString(e.what());
            }
        });
    // The exact text proves that the refusal came from the instalment check, with the number
    // padded to six digits, and not from a database error.
    EXPECT_EQ(recusa, QStringLiteral("A parcela 2 do nº 000001 já foi rateada!"));
    EXPECT_EQ(coop.texto(QStringLiteral("SELECT COUNT(*) FROM COP_SINISTRO WHERE NUMPARCELA = 2")), QStringLiteral("1"));
}

// The commission's work rows belong to the workstation that built them: a run here neither sees
// nor empties the rows another workstation is printing.
TEST(CooperativaServidor, ComissaoDeCadaEstacaoSoComAsSuasLinhas)
{
    Associacao coop(BancoTeste::Modo::Servidor);
    coop.a.parametro(QStringLiteral("CP_PC_MENSALID"), QStringLiteral("71"));
    coop.a.executa(QStringLiteral("UPDATE COP_GRUPOVEICULO SET VALORMENSALIDADE = 100"));
    coop.a.executa(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, COMISSAOSERVICO) VALUES (801, 'VERA VENDAS', 5)"));
    coop.a.executa(QStringLiteral("UPDATE COP_VEICULO SET CODVENDEDOR = 801"));
    const QDate dia(2026, 3, 10);
    const int conta = coop.a.conta(coop.ana, QStringLiteral("R"), QStringLiteral("150.00"), dia, dia);
    // Plan account 71 is the one set in CP_PC_MENSALID above, which ties this row to the monthly
    // fee.
    coop.a.executa(QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR) VALUES (?, 1, 71, 50, 100)"),
                   {conta});
    {
        // No second thread is needed: nothing here waits on a lock, and the two connections simply
        // take turns.
        QSqlDatabase outra = coop.a.banco.abreOutraConexao(QStringLiteral("estacao2"));
        auto executa = [&outra](const QString& sql) {
            QSqlQuery q(outra);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            return q;
        };
        outra.transaction();
        executa(QStringLiteral("INSERT INTO COP_COMISSAO (ID_COMISSAO, ID_CONTA, CODVEICULO, ID_FUNCIONARIO, MENSALIDADE) VALUES (1, 999, %1, 801, 77)")
                    .arg(coop.b1));
        // Committed before the run, so its absence from this workstation's lines cannot be put
        // down to a pending transaction.
        outra.commit();

        FiltroComissao f;
        f.de = f.ate = dia;
        MontaComissao(f);
        const QList<LinhaComissao> l = LinhasComissao();
        // ASSERT, because the checks below index the first line.
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].placa, QStringLiteral("AAA1111"));
        // 5 percent of 100 is 5. The other workstation's 77 would give 3.85, and the account's
        // full 150 would give 7.50.
        EXPECT_EQ(l[0].comissao, Currency(5));

        // Read through the other connection: a count of 0 would mean the run emptied its rows, and
        // 2 that this workstation's line leaked into them.
        QSqlQuery q = executa(QStringLiteral("SELECT COUNT(*), MAX(MENSALIDADE) FROM COP_COMISSAO"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);   // its own row, untouched by this workstation's run
        outra.close();
    }
    // Outside the block, once the connection object and the queries made on it are gone.
    QSqlDatabase::removeDatabase(QStringLiteral("estacao2"));
}
