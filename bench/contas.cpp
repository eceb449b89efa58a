// The accounts browser on the embedded engine: 500,000 instalments, 1,000 of them of one customer.
// Prints the time to open the browser on that customer (list, states, charges and totals shown;
// goal 150 ms) and to settle 100 of its instalments with their cash movements in one settlement
// (goal 1 s).
//   bench_contas
#include "finance/BaixaContas.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "finance/formContaCadastro.h"
#include "framework/dmGER.h"
#include "platform/data/Transacao.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {
// CPU time of the whole process (the embedded engine works in it too), in ms: on a loaded machine
// it shows the work itself, apart from the wait for a free core.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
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

    executaSql(db, QStringLiteral("INSERT INTO CXA_CAIXA (CODCAIXA, NOME) VALUES (1, 'CAIXA')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_FORMAPAGAMENTO (CODFORMAPAGAMENTO, NOME, CODESPECIE) VALUES (101, 'DINHEIRO BENCH', 1)"));
    // 500 customers with 1,000 instalments each (customer 1 is the one browsed).
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I); "
                                  "I = I + 1; END END"));
    QElapsedTimer carga;
    carga.start();
    for (int bloco = 0; bloco < 10; ++bloco)
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN "
                                      "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, CATEGORIA, DOCORIGINAL, DUPLICATA, "
                                      "DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA) VALUES (:I, :I, MOD(:I, 500) + 1, 'R', 'C', :I, :I || '-01', "
                                      "DATEADD(-60 DAY TO CURRENT_DATE), DATEADD(MOD(:I, 120) - 60 DAY TO CURRENT_DATE), 100 + MOD(:I, 50), 1); "
                                      "I = I + 1; END END")
                           .arg(1000000 + bloco * 50000)
                           .arg(1000000 + (bloco + 1) * 50000));
    std::printf("500.000 parcelas carregadas em %.1f s\n", carga.nsecsElapsed() / 1e9);

    {
        FiltroContas fc;
        fc.idCliFor = 1;
        fc.ordem = 4;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            const QList<LinhaConta> l = CarregaContas(MontaComandoContas(fc, 0), TaxasDosParametros(QDate::currentDate()), QDate::currentDate(), 0, 0);
            std::printf("  (leitura da lista: %lld linhas em %.1f ms)\n", (long long)l.size(), t.nsecsElapsed() / 1e6);
        }
    }
    std::vector<double> abrir, cpu;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        TformContaCadastro f;
        f.SetTipoConta(QStringLiteral("R"));
        f.Origem = QStringLiteral("CLF");
        f.IdCliForInicial = 1;
        f.show();
        QApplication::processEvents();
        const int linhas = f.dbgConta->model()->rowCount();
        abrir.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - cpu0);
        if (linhas != 1000) {
            std::printf("lista com %d linhas (esperadas 1000)\n", linhas);
            return 1;
        }
        f.close();
    }
    std::sort(abrir.begin(), abrir.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("Abrir o navegador no cliente com 1.000 parcelas entre 500.000: mediana %.1f ms, máximo %.1f ms (meta 150 ms); "
                "tempo de CPU mediano %.1f ms\n",
                abrir[abrir.size() / 2], abrir.back(), cpu[cpu.size() / 2]);

    QList<ContaAQuitar> contas;
    for (int i = 0; i < 100; ++i) contas.append({1000000 + i * 500, Currency(100), {}, {}, {}, Currency(100)});
    RegistroQuitacao r;
    r.valor = r.totalLiquido = Currency(10000);
    r.valorPago = Currency(9000);
    PagamentoQuitacao pg;
    pg.codCaixa = 1;
    pg.codFormaPagamento = 101;
    pg.codNotaCredito = 0;
    pg.dtPagamento = QDate::currentDate();
    QElapsedTimer q;
    q.start();
    {
        Transacao t(db);
        for (const ParteQuitacao& p : RateiaQuitacao(contas, r)) QuitaConta(p, pg);
        t.commit();
    }
    std::printf("Quitar 100 parcelas com seus movimentos de caixa: %.1f ms (meta 1000 ms)\n", q.nsecsElapsed() / 1e6);
    return 0;
}
