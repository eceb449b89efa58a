// The stock engine at volume on the embedded engine. Prints:
//  - one product's balance (SP_SALDO_ESTOQUE and the grade procedure) over 100,000 movement lines
//    of that product (goal 50 ms);
//  - a 50-line note written through the movement data module in one apply, with the balances of
//    its products brought up to date (goal 200 ms);
//  - the whole-stock re-computation of 20,000 products over 1,000,000 lines (goal 60 s).
//   bench_estoque            (BENCH_ITENS and BENCH_PRODUTOS scale the large load)
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// An unset or non-numeric variable reads as 0, so it gets the default, and so does a zero or
// negative value: BENCH_ITENS=0 still loads 1,000,000 lines.
int variavel(const char* nome, int padrao)
{
    const int v = qEnvironmentVariableIntValue(nome);
    return v > 0 ? v : padrao;
}

// Movements of 10 lines each, spread over the kinds: entries, sales, quotes (not counted).
void carrega(QSqlDatabase& db, int produtos, int itens, int primeiroProduto, int base)
{
    // Every tenth line opens a movement, and M keeps its number for the nine that follow. With
    // base 10000000 and 20,000 products from 2, line I = 25 belongs to movement 10000002 (kind
    // '2', note type 1), has key 10000025, and moves 5 units of product 27. Movements and lines
    // share the base because they live in separate tables; two loads need bases further apart than
    // their line counts.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE M INTEGER; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "  IF (MOD(I, 10) = 0) THEN BEGIN M = %4 + I / 10; "
        "    INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTEMISSAO) VALUES (:M, "
        "      DECODE(MOD(:M, 3), 0, '2', '3'), DECODE(MOD(:M, 5), 0, 2, 1), CURRENT_DATE); END "
        "  INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODGRADE, QUANTIDADE, TIPO, "
        "    DTMOVIMENTO) VALUES (%4 + :I, :M, %3 + MOD(:I, %2), 1, MOD(:I, 7) + 1, 'M', CURRENT_DATE); "
        "  I = I + 1; END END").arg(itens).arg(produtos).arg(primeiroProduto).arg(base));
}

} // namespace

int main(int argc, char** argv)
{
    // Read by QApplication's constructor, so it cannot be moved below it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    const int produtos = variavel("BENCH_PRODUTOS", 20000);
    // Only the presence of the variable counts, so even BENCH_SO_NOTA=0 ends the run after the
    // note measurements.
    const bool soNota = qEnvironmentVariableIsSet("BENCH_SO_NOTA");
    const int itens = variavel("BENCH_ITENS", 1000000);

    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V')"));
    // The load gives this type to movements whose number is a multiple of 5, one in five, so the
    // balance has to tell counted lines from uncounted ones.
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO) "
                                  "VALUES (2, 'ORCAMENTO', 'N', 'N', 'N', 'V')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UN')"));
    executaSql(db, QStringLiteral("INSERT INTO SYS_PARAMETRO (CODPARAMETRO, NOME, VALOR) VALUES (900, 'GE_TRABALHA_GRADE', 'S')"));
    QElapsedTimer t;
    t.start();
    // Creates one product more than BENCH_PRODUTOS: product 1 for the single-product test, and 2
    // to 20,001 for the large load at the default size. Each also gets its row for grade 1, with
    // both balances at zero.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1 + 1) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, SALDO) VALUES (:I, 'PRODUTO ' || :I, 0); "
                                  "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 0); "
                                  "I = I + 1; END END")
                                  .arg(produtos));
    // Product 1: 100,000 lines of its own. Products 2..: the large load.
    carrega(db, 1, 100000, 1, 5000000);
    // The base lies past the last key of the first load, 5099999. The default million lines over
    // 20,000 products leaves 50 lines for each.
    carrega(db, produtos, itens, 2, 10000000);
    std::printf("Carga: %d mercadorias, %d linhas em %.1f s\n", produtos + 1, itens + 100000, t.elapsed() / 1000.0);
    // Recomputes the index selectivity, which Firebird does not keep current as rows arrive.
    // Without it the optimizer would plan the balance queries on figures from before the load.
    executaSql(db, QStringLiteral("SET STATISTICS INDEX IX_ENS_ITENSMOV_MERC_GRADE"));

    TdmEST est;
    TdmENS ens;
    est.procReprocessaSaldo(1);   // warm the cache once
    const int vezes = 10;
    t.restart();
    for (int i = 0; i < vezes; ++i) est.procReprocessaSaldo(1);
    std::printf("Saldo de uma mercadoria com 100.000 linhas: %.1f ms (meta 50 ms)\n", t.nsecsElapsed() / 1e6 / vezes);
    t.restart();
    for (int i = 0; i < vezes; ++i) est.procReprocessaGrade(1);
    std::printf("Saldo por grade da mesma mercadoria: %.1f ms\n", t.nsecsElapsed() / 1e6 / vezes);
    t.restart();
    // Product 2 stands for an ordinary product, with about 50 lines at the default size against
    // the 100,000 of product 1.
    for (int i = 0; i < vezes; ++i) est.procReprocessaSaldo(2);
    std::printf("Saldo de uma mercadoria da carga grande (%d linhas): %.2f ms\n", itens / produtos,
                t.nsecsElapsed() / 1e6 / vezes);

    // A 50-line note through the movement data module, with its balances.
    {
        // Measures two small server calls by themselves, a counter key and the server date, so
        // that the note's time below can be weighed against them. The 100 keys drawn are
        // discarded.
        QElapsedTimer k;
        k.start();
        for (int i = 0; i < 100; ++i) amb.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        std::printf("Uma chave do contador: %.2f ms\n", k.nsecsElapsed() / 1e6 / 100);
        k.restart();
        for (int i = 0; i < 100; ++i) DataServidor();
        std::printf("Uma leitura da data do servidor: %.2f ms\n", k.nsecsElapsed() / 1e6 / 100);
    }
    double total = 0, gravacao = 0;
    const int notas = 5;
    for (int n = 0; n < notas; ++n) {
        t.restart();
        // No loaded movement has the id -1, so the note appended next is a new one.
        ens.AbreMovimentoSaidaPorId(-1);
        ens.cdsMovimentoSaida->Append();
        ens.cdsMovimentoSaida->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("3"));
        ens.cdsMovimentoSaida->FieldByName(QStringLiteral("CODTIPONOTA")).SetValue(1);
        QList<int> tocados;
        for (int i = 0; i < 50; ++i) {
            const int produto = 2 + (n * 50 + i) * 7 % produtos;
            DataSet& it = *ens.cdsItensMovimentoSaida;
            it.Append();
            it.FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(produto);
            it.FieldByName(QStringLiteral("CODGRADE")).SetValue(1);
            it.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
            it.FieldByName(QStringLiteral("VALORMERCADORIA")).SetValue(9.9);
            it.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("M"));
            it.Post();
            tocados << produto;
        }
        // The header is posted after its 50 lines, and the time up to this point counts as the
        // writing.
        ens.cdsMovimentoSaida->Post();
        gravacao += t.nsecsElapsed() / 1e6;
        // Only the products this note touched are recomputed. The timer has not been restarted, so
        // the total includes the writing, and the difference between the two is the cost of the
        // balances.
        ens.ReprocessaMercadorias(tocados);
        total += t.nsecsElapsed() / 1e6;
    }
    std::printf("Nota de 50 linhas gravada com os saldos: %.1f ms (meta 200 ms), dos quais a gravação %.1f ms\n", total / notas,
                gravacao / notas);

    if (soNota) return 0;
    t.restart();
    // Product ids start at 1; 0 asks for the whole stock instead of one product.
    est.procReprocessaSaldo(0);
    // Saved before the restart, so that balances and grades are timed apart and then added up for
    // comparison with the goal.
    const double saldo = t.elapsed() / 1000.0;
    t.restart();
    est.procReprocessaGrade(0);
    std::printf("Reprocessamento de todo o estoque: saldos %.1f s, grades %.1f s, total %.1f s (meta 60 s)\n", saldo,
                t.elapsed() / 1000.0, saldo + t.elapsed() / 1000.0);
    // As the menu runs it: in batches, the progress told after each one.
    t.restart();
    int avisos = 0;
    // The callback ignores its two arguments and counts the calls. The counter is at least 1 after
    // the increment, so it returns true each time.
    ReprocessaTodoEstoque([&](int, int) { return ++avisos > 0; });
    std::printf("Reprocessamento de todo o estoque em lotes com progresso: %.1f s, %d avisos de progresso (meta 60 s)\n",
                t.elapsed() / 1000.0, avisos);
    return 0;
}
