// Maintenance of instalments on the embedded engine, over 500,000 instalments. Prints the time to
// search by number, our-number, value and paid value (goal 50 ms each); to renegotiate 100
// instalments into a 12-instalment agreement and to undo it (goal 500 ms each); to read the
// partial chain and the agreement grid of a 200-row group (goal 100 ms); and to write a DOCCOB file
// of 2,000 bills of lading and 10,000 invoices (goal 1 s, 20,000 records/s).
//   bench_manutencao_contas
#include "finance/ContaNova.h"
#include "finance/Doccob.h"
#include "finance/ManutencaoContas.h"
#include "finance/dmCNT.h"
#include "finance/dmCXA.h"
#include "framework/dmGER.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Median of five runs, in ms.
double mediana(const std::function<void()>& f)
{
    // Each call of f repeats the whole work five times, so it suits readings and rewrites, not
    // steps that change the data they start from. With times of 40, 12, 11, 13 and 12 ms the
    // sorted middle one, index 2, is 12: a slow first run on a cold cache does not move the
    // figure.
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(e.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[2];
}

} // namespace

// Loads the instalments, then times the searches, the agreement, the two grids, the undoing and
// the DOCCOB file. The agreement and its undoing are timed once each, outside mediana, because a
// second run would find the instalments already changed by the first.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // The three modules are created after the environment that holds the database, so they are
    // destroyed before it.
    TdmGER ger;
    TdmCNT cnt;
    TdmCXA cxa;

    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
                                  "INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (:I, :I, 'C', 'F', 'CLIENTE ' || :I); "
                                  "I = I + 1; END END"));
    QElapsedTimer carga;
    // This clock also covers the rebuilding of the indexes, so the load time printed includes it.
    carga.start();
    // The search tails' indexes built once after the load, as a restore does.
    for (const char* indice : {"IX_CNT_CONTA_BUSCA_SUFIXO", "IX_CNT_CONTA_BUSCA_CONTA"})
        executaSql(db, QStringLiteral("ALTER INDEX %1 INACTIVE").arg(QLatin1String(indice)));
    // Every tenth instalment settled; our-numbers on all.
    for (int bloco = 0; bloco < 10; ++bloco)
        executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN "
                                      "INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, TIPO, CATEGORIA, DOCORIGINAL, DUPLICATA, "
                                      "NOSSONUMERO, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, VALORPAGO, ABERTA) VALUES (:I, :I, MOD(:I, 500) + 1, "
                                      "'R', 'C', :I, :I || '-01', 'NN' || :I, DATEADD(-60 DAY TO CURRENT_DATE), "
                                      "DATEADD(MOD(:I, 120) - 60 DAY TO CURRENT_DATE), IIF(MOD(:I, 10) = 0, CURRENT_DATE, NULL), "
                                      "100 + MOD(:I, 5000) / 100.0, IIF(MOD(:I, 10) = 0, 100 + MOD(:I, 5000) / 100.0, NULL), "
                                      "IIF(MOD(:I, 10) = 0, 0, 1)); I = I + 1; END END")
                           .arg(1000000 + bloco * 50000)
                           .arg(1000000 + (bloco + 1) * 50000));
    // Activating an index rebuilds it from the rows now in the table. The engine does not use an
    // inactive index, so this has to come before the searches are timed.
    for (const char* indice : {"IX_CNT_CONTA_BUSCA_SUFIXO", "IX_CNT_CONTA_BUSCA_CONTA"})
        executaSql(db, QStringLiteral("ALTER INDEX %1 ACTIVE").arg(QLatin1String(indice)));
    // Recalculates the selectivity that the optimiser weighs when it chooses an index.
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_CNT_CONTA_BUSCA_SUFIXO"));
    std::printf("500.000 parcelas carregadas em %.1f s (%d trechos de número e nosso número)\n", carga.nsecsElapsed() / 1e9,
                valorSql(db, QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA_BUSCA")).toInt());

    // The values searched for follow from the load formulas. Number 1234567 lies within the loaded
    // ids, 1000000 to 1499999. An amount of 123.40 needs MOD(I, 5000) = 2340, as in 1002340, which
    // happens 100 times in 500,000 rows; those ids end in 0, so they are all settled and carry
    // 123.40 as paid value too. Changing the load means working these out again.
    const struct {
        const char* nome;
        BuscaConta b;
    } buscas[] = {
        {"número da conta", {BuscaConta::Numero, QStringLiteral("1234567"), {}, {}, QStringLiteral("R"), 2}},
        {"nosso número", {BuscaConta::NossoNumero, QStringLiteral("NN1234567"), {}, {}, QStringLiteral("R"), 2}},
        {"valor", {BuscaConta::Valor, QString(), Currency::deTextoOuZero(QStringLiteral("123.40")), Currency::deTextoOuZero(QStringLiteral("123.40")),
                   QStringLiteral("R"), 2}},
        {"valor pago", {BuscaConta::ValorPago, QString(), Currency::deTextoOuZero(QStringLiteral("123.40")),
                        Currency::deTextoOuZero(QStringLiteral("123.40")), QStringLiteral("R"), 1}},
    };
    for (const auto& b : buscas) {
        int achadas = 0;
        // The lambda overwrites the count on each of the five runs; the one printed is from the
        // last.
        const double ms = mediana([&] { achadas = int(LocalizaContas(b.b).size()); });
        std::printf("Localizar por %s: %d contas em %.1f ms (meta 50 ms)\n", b.nome, achadas, ms);
    }

    // A condition of twelve monthly instalments (its rows made by the database).
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (9, '12X', 12, 0)"));
    ContaNova c;
    c.categoria = QStringLiteral("A");
    c.documento = QStringLiteral("AC0000000001");
    c.emissao = QDate::currentDate();
    c.codCliFor = 2;
    // Must be the code of the condition inserted just above.
    c.codCondicao = 9;
    // The step of 500 keeps MOD(I, 500) at 1, hence customer 2, and a last digit of 1 misses the
    // every-tenth rule, hence open. The ids run from 1000001 to 1049501, clear of the groups built
    // below from 1200003 on.
    for (int i = 0; i < 100; ++i) c.contasRenegociadas << 1000001 + i * 500;   // open instalments of customer 2
    c.valor = Currency(10000);
    QElapsedTimer r;
    r.start();
    const QList<int> novas = GravaContaNova(c);
    const double renegociar = r.nsecsElapsed() / 1e6;
    // The undoing at the end needs the agreement's group id, which is read from the first new
    // instalment. GravaContaNova must therefore have returned at least one id, as first() is not
    // valid on an empty list.
    const int grupo = valorSql(db, QStringLiteral("SELECT ID_ACORDODUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {novas.first()}).toInt();
    std::printf("Renegociar 100 parcelas num acordo de %lld: %.1f ms (meta 500 ms)\n", (long long)novas.size(), renegociar);

    // The grids of a 200-row group and of a 200-row partial chain.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200) DO BEGIN "
                                  "INSERT INTO CNT_CONTASACORDODUPLICATA (ID_CONTA, ID_ACORDODUPLICATA) VALUES (1200003 + :I * 500, 999999); "
                                  "UPDATE CNT_CONTA SET ID_CONTAORIGINAL = 1300003 WHERE ID_CONTA = 1300003 + :I * 500; I = I + 1; END END"));
    int linhas = 0;
    // Group 999999 consists just of the 200 link rows inserted above, for instalments 1200003,
    // 1200503 and so on up to 1299503.
    double ms = mediana([&] { linhas = int(ContasVinculadas(999999, 0).size()); });
    std::printf("Grade do acordo de %d linhas: %.1f ms (meta 100 ms)\n", linhas, ms);
    // The chain's first row, 1300003, points at itself and counts among the 200.
    ms = mediana([&] { linhas = int(CadeiaParcial(1300003).size()); });
    std::printf("Cadeia parcial de %d linhas: %.1f ms (meta 100 ms)\n", linhas, ms);

    QElapsedTimer d;
    d.start();
    // Undoes the agreement made earlier; the grids read in between use other instalments, so it is
    // still as it was written.
    DesfazAcordo(grupo, 0);
    std::printf("Desfazer o acordo: %.1f ms (meta 500 ms)\n", d.nsecsElapsed() / 1e6);

    // DOCCOB of 2,000 bills of lading with five invoices each.
    QList<Conhecimento> ks;
    // Built once, outside the clock. Invoice numbers are i * 5 + n, so none repeats: bill 3
    // carries 15 to 19, and the last one ends at 9999.
    for (int i = 0; i < 2000; ++i) {
        Conhecimento k;
        k.ctrc = QString::number(10000 + i);
        k.data = QDate(2026, 3, 2);
        k.valorTotal = Currency(1500);
        k.valorIcms = Currency(180);
        k.cpfCnpjRemetente = QStringLiteral("44555666000177");
        k.cpfCnpjDestinatario = QStringLiteral("77888999000155");
        for (int n = 0; n < 5; ++n) k.notas << NotaConhecimento{QStringLiteral("1"), QString::number(i * 5 + n), QDate(2026, 3, 1), 12.5, Currency(900)};
        ks << k;
    }
    EmissorDoccob e;
    e.cnpj = QStringLiteral("11222333000181");
    QTemporaryDir pasta;
    int registros = 0;
    // Times both the making of the lines and the writing of the file. The 3000000 passed as the
    // total is 2000 bills of 1500 each, so it has to follow any change in the loop above.
    ms = mediana([&] {
        const QStringList l = LinhasDoccob(e, {QStringLiteral("000001-01"), QDate(2026, 3, 5), QDate(2026, 4, 4), Currency(3000000)}, ks,
                                           QDateTime::currentDateTime());
        registros = int(l.size());
        GravaDoccob(pasta.path(), l);
    });
    std::printf("DOCCOB de 2.000 conhecimentos e 10.000 notas: %d registros em %.1f ms, %.0f registros/s (meta 1 s, 20.000 registros/s)\n",
                registros, ms, registros / (ms / 1000));
    return 0;
}
