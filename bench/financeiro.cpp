// Cash postings and the instalment view at volume on the embedded engine. Prints the time of a
// posting through LancaMovimentoCaixa and of its reversal (goal: 10 ms each), and of one
// customer's rows of VW_CONTAS among 500,000 instalments (goal: 20 ms).
//   bench_financeiro            (BENCH_CONTAS sets the number of instalments)
#include "finance/RotinasCaixa.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int Contas = qEnvironmentVariableIntValue("BENCH_CONTAS") > 0 ? qEnvironmentVariableIntValue("BENCH_CONTAS") : 500000;
const int Clientes = 20000;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maximo(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;

    QElapsedTimer t;
    t.start();
    // 20,000 customers with 25 instalments each, a third of them paid, and a street address and
    // phone for every customer (the view reads the main city and phone).
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I); "
        "INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (:I, :I, 3, '31', '3333' || :I, 'S'); "
        "I = I + 1; END END").arg(Clientes));
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA, "
        "CODFORMAPAGAMENTO, ID_CONTAORIGINAL) VALUES (:I, MOD(:I, %2) + 1, IIF(MOD(:I, 10) = 0, 'P', 'R'), :I, :I || '-01', "
        "DATE '2025-01-01' + MOD(:I, 700), DATE '2025-02-01' + MOD(:I, 700), MOD(:I, 1000) + 0.5, IIF(MOD(:I, 3) = 0, 0, 1), 1, :I); "
        "I = I + 1; END END").arg(Contas).arg(Clientes));
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_CNT_CONTA_CLIFOR"));
    std::printf("%d parcelas de %d clientes gravadas em %.1f s\n", Contas, Clientes, t.elapsed() / 1000.0);

    // One customer's rows of the view, as the customer register and the credit checks read them.
    std::vector<double> visao;
    int linhas = 0;
    for (int i = 0; i < 200; ++i) {
        const int cliente = 1 + (i * 97) % Clientes;
        t.restart();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT * FROM VW_CONTAS WHERE ID_CLIFOR = ? ORDER BY DTVENCIMENTO"));
        q.addBindValue(cliente);
        if (!q.exec()) std::printf("erro: %s\n", qPrintable(q.lastError().text()));
        linhas = 0;
        while (q.next()) ++linhas;
        visao.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("VW_CONTAS de um cliente (%d linhas): mediana %.2f ms, máximo %.2f ms (meta 20 ms)\n", linhas, mediana(visao),
                maximo(visao));

    // Posting and reversing receipts of instalments.
    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME) VALUES (1, 'CAIXA')"));
    std::vector<double> lanca, estorna;
    for (int i = 1; i <= 300; ++i) {
        TCaixaMovimento m;
        m.CODCAIXA = 1;
        m.ID_CONTA = i;
        m.CODFORMAPAGAMENTO = 1;
        m.DTMOVIMENTO = QDate(2026, 3, 2);
        m.DTCOMPENSACAO = QDate(2026, 3, 2);
        m.TIPO = QStringLiteral("E");
        m.STATUS = QStringLiteral("C");
        m.VALOR = Currency::deCentavos(10000 + i);
        m.HISTORICO = QStringLiteral("RECEBIMENTO DE CONTA");
        t.restart();
        LancaMovimentoCaixa(m);
        lanca.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        EstornaMovimentoCaixa(i, QStringLiteral("CANCELAMENTO"), m.VALOR, false);
        estorna.push_back(t.nsecsElapsed() / 1e6);
    }
    // The floor on this machine: one plain insert committed (the disk's synchronous write).
    std::vector<double> piso;
    for (int i = 1; i <= 300; ++i) {
        t.restart();
        executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXAMOVIMENTO (ID_CAIXAMOVIMENTO, CODCAIXA, TIPO, STATUS, VALOR) "
                                      "VALUES (?, 1, 'E', 'C', 1)"),
                   {900000 + i});
        piso.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("um INSERT com commit (piso da máquina): mediana %.2f ms\n", mediana(piso));
    std::printf("LancaMovimentoCaixa: mediana %.2f ms, máximo %.2f ms (meta 10 ms)\n", mediana(lanca), maximo(lanca));
    std::printf("EstornaMovimentoCaixa: mediana %.2f ms, máximo %.2f ms (meta 10 ms)\n", mediana(estorna), maximo(estorna));
    return 0;
}
