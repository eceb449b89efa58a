// Instalment creation on the embedded engine: an account of twelve instalments with a down payment
// and a split over three cost centres, written (instalments, split) and opened for review. Prints
// the median and the largest time of 50 creations (goal: 100 ms each).
//   bench_parcelas
#include "finance/ContaNova.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Registers a customer, a payment condition and an account plan split over three cost centres,
// then creates the same kind of account 50 times. Each round takes the plan's default split,
// validates the account, writes it and opens the returned instalment ids for review, all inside
// the timing. A refusal or a review without twelve rows ends the run with code 1 and no figures.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // The data modules live until main ends, so every round works with the same ones.
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;

    const int cliente = amb.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (?, ?, 'C', 'F', 'CLIENTE')"),
               {cliente, cliente});
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, ENTRADA) "
                                  "VALUES (1, '1+11', 12, 30, 1)"));
    for (int c = 1; c <= 3; ++c)
        executaSql(db, QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, ?)"), {c, QStringLiteral("CENTRO %1").arg(c)});
    executaSql(db, QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (1, 'VENDAS', 'R', 'A')"));
    // The percentages add up to 100: 50, 30 and 20.
    for (auto [c, p] : {std::pair{1, 50}, std::pair{2, 30}, std::pair{3, 20}})
        executaSql(db, QStringLiteral("INSERT INTO GER_PLANOCONTACENTROCUSTO (CODPLANOCONTA, CODCENTROCUSTO, PERCENTUAL) VALUES (1, ?, ?)"), {c, p});

    std::vector<double> tempos;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        ContaNova c;
        // Pads to six digits, so each round has its own document number, such as B000007.
        c.documento = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
        c.emissao = QDate(2026, 1, 15);
        c.valor = Currency::deCentavos(123456);
        // 234.56 down out of 1,234.56 leaves 1,000.00 for eleven instalments, which does not
        // divide evenly into cents.
        c.entrada = Currency::deCentavos(23456);
        c.codCliFor = cliente;
        c.codCondicao = 1;
        c.codPlanoConta = 1;
        // Needs valor already set, since the split is worked out from it.
        c.rateio = RateioPadraoPlano(1, c.valor);
        if (ValidaContaNova(c).recusada()) {
            std::printf("recusada\n");
            return 1;
        }
        const QList<int> ids = GravaContaNova(c);
        AbreParcelasRevisao(ids);
        // Twelve is the down payment plus the eleven others.
        if (dmCNT->cdsAlterarParcelasConta->RecordCount() != 12) {
            std::printf("revisão incompleta\n");
            return 1;
        }
        tempos.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("12 parcelas com entrada e rateio em 3 centros de custo, gravadas e abertas para revisão: mediana %.1f ms, "
                "máximo %.1f ms (meta 100 ms)\n",
                tempos[tempos.size() / 2], tempos.back());
    return 0;
}
