// The stock count at volume on the embedded engine. Prints:
//  - one scanned count line among BENCH_PRODUTOS products (goal 30 ms);
//  - the whole-count adjustment of BENCH_LINHAS lines with its two whole-stock re-computations
//    over BENCH_ITENS movement lines (goal 2 min for 50,000 lines over 5,000,000);
//  - the adjustment of one 200-line page with its products re-computed (goal 5 s);
//  - the balances saved before a purge and restored (goal 90 s for 200,000 products);
//  - a purge step (the cash and account tables) and the deletion of a period's coupons over
//    BENCH_CUPONS coupon movements (goal 3 min each for 1,000,000 coupons and 4,000,000 lines).
//   bench_balanco    (defaults: 200,000 products, 5,000,000 lines, 50,000 count lines, 1,000,000 coupons)
#include "bench/EstatisticasIndices.h"
#include "stock/LimpezaBanco.h"
#include "stock/RotinasBalanco.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace {

// Processor time of the whole process (the embedded engine included), in s, and the machine's
// load: on a shared machine the wall time says little alone.
double processador()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void mostraCarga(double desde)
{
    double carga[3] = {0, 0, 0};
    getloadavg(carga, 3);
    std::printf("    (processador: %.1f s; carga %.2f %.2f %.2f)\n", processador() - desde, carga[0], carga[1], carga[2]);
}

int variavel(const char* nome, int padrao)
{
    const int v = qEnvironmentVariableIntValue(nome);
    return v > 0 ? v : padrao;
}

// The movement tables' secondary indexes and the lines' sign trigger off while they are loaded,
// back on afterwards (each index rebuilt in one sort): kept up row by row, 9,000,000 lines took
// half an hour to load on a busy machine.
class CargaSemIndices {
public:
    explicit CargaSemIndices(QSqlDatabase& db) : m_db(db)
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I LEFT JOIN RDB$RELATION_CONSTRAINTS C ON "
                              "C.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE C.RDB$INDEX_NAME IS NULL AND I.RDB$RELATION_NAME IN "
                              "('ENS_MOVIMENTO', 'ENS_ITENSMOVIMENTO') AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"));
        while (q.next()) m_indices << q.value(0).toString();
        for (const QString& i : m_indices) executaSql(db, QStringLiteral("ALTER INDEX %1 INACTIVE").arg(i));
        executaSql(db, QStringLiteral("ALTER TRIGGER ENS_ITENSMOVIMENTO_SINAL INACTIVE"));
    }
    ~CargaSemIndices()
    {
        executaSql(m_db, QStringLiteral("ALTER TRIGGER ENS_ITENSMOVIMENTO_SINAL ACTIVE"));
        for (const QString& i : m_indices) executaSql(m_db, QStringLiteral("ALTER INDEX %1 ACTIVE").arg(i));
    }
    CargaSemIndices(const CargaSemIndices&) = delete;
    CargaSemIndices& operator=(const CargaSemIndices&) = delete;

private:
    QSqlDatabase& m_db;
    QStringList m_indices;
};

// Movements of `porMovimento` lines each, entries and sales; `tipo` "5" makes fiscal coupons. Line
// I (from 0) is of product 1 + I mod `produtos` and of movement `base` + I / `porMovimento`. The
// lines are made from the product rows times a count, in one statement per table; each line gets
// the sign and entry time the trigger gives (FN_SINAL_ESTOQUE of its movement's kind: the note
// kind moves stock and balances by grade).
void carrega(QSqlDatabase& db, int produtos, int itens, int base, const QString& tipo, int porMovimento = 10)
{
    const int voltas = (itens + produtos - 1) / produtos;
    if (voltas > 1000) throw std::runtime_error("Linhas demais para as mercadorias da carga (até 1.000 por mercadoria).");
    const QString linhas = QStringLiteral("FROM EST_MERCADORIA P CROSS JOIN K WHERE P.ID_MERCADORIA <= %1 AND K.N * %1 + P.ID_MERCADORIA <= %2")
                               .arg(produtos)
                               .arg(itens);
    const QString voltasCte = QStringLiteral("WITH RECURSIVE K (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM K WHERE N + 1 < %1) ")
                                  .arg(voltas);
    const QString i = QStringLiteral("(K.N * %1 + P.ID_MERCADORIA - 1)").arg(produtos);
    const QString m = QStringLiteral("(%1 + %2 / %3)").arg(base).arg(i).arg(porMovimento);
    const QString kind = tipo.isEmpty() ? QStringLiteral("DECODE(MOD(%1, 3), 0, '3', '2')").arg(m) : QStringLiteral("'%1'").arg(tipo);
    CargaSemIndices semIndices(db);
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTEMISSAO) %1 SELECT %2, %3, 901, CURRENT_DATE %4 "
                                  "AND MOD(%5, %6) = 0")
                       .arg(voltasCte, m, kind, linhas, i)
                       .arg(porMovimento));
    executaSql(db, QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODGRADE, QUANTIDADE, TIPO, "
                                  "DTMOVIMENTO, SINALSALDO, SINALGRADE, DTLANCAMENTO, HRLANCAMENTO) %1 SELECT %2 + %3, %4, P.ID_MERCADORIA, 1, "
                                  "MOD(%3, 7) + 1, 'M', CURRENT_DATE, FN_SINAL_ESTOQUE(%5, NULL, 'S'), FN_SINAL_ESTOQUE(%5, NULL, 'S'), "
                                  "CURRENT_DATE, CURRENT_TIME %6")
                       .arg(voltasCte, QString::number(base), i, m, kind, linhas));
}

const QStringList TabelasDoBalanco{QStringLiteral("ENS_ITENSMOVIMENTO"), QStringLiteral("ENS_MOVIMENTO"), QStringLiteral("EST_MERCADORIA"),
                                   QStringLiteral("EST_MERCADORIAGRADE"), QStringLiteral("EST_BALANCO")};

// Count lines on pages of 200, counter 1, typist 1.
void linhasBalanco(QSqlDatabase& db, int linhas, int primeiraPagina)
{
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                  "INSERT INTO EST_BALANCO (ID_BALANCO, ID_MERCADORIA, CODGRADE, DATA, HORA, ID_FUNCIONARIO, "
                                  "ID_CONFERENTE, NOVOSALDOF, PAGINA) VALUES (GEN_ID(GEN_BENCH_BALANCO, 1), :I + 1, 1, "
                                  "DATE '1999-01-01', CURRENT_TIME, 1, 1, MOD(:I, 9), %2 + :I / 200); I = I + 1; END END")
                                  .arg(linhas)
                                  .arg(primeiraPagina));
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    const int produtos = variavel("BENCH_PRODUTOS", 200000);
    const int itens = variavel("BENCH_ITENS", 5000000);
    const int linhas = std::min(variavel("BENCH_LINHAS", 50000), produtos);
    const int cupons = variavel("BENCH_CUPONS", 1000000);

    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO) "
                                  "VALUES (901, 'VENDA BENCH', 'S', 'S', 'S', 'V')"));
    executaSql(db, QStringLiteral("UPDATE OR INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UN') MATCHING (CODGRADE)"));
    amb.sys.MudaValorParametro(QStringLiteral("GE_GRADE_UNICA"), QStringLiteral("1"));
    executaSql(db, QStringLiteral("UPDATE OR INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO, USUARIO) VALUES (1, 'ANA', "
                                  "'ANA', 'S') MATCHING (ID_FUNCIONARIO)"));
    executaSql(db, QStringLiteral("CREATE SEQUENCE GEN_BENCH_BALANCO"));
    executaSql(db, QStringLiteral("ALTER SEQUENCE GEN_BENCH_BALANCO RESTART WITH 1000000"));
    QElapsedTimer t;
    t.start();
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, SALDO) VALUES (:I, 'PRODUTO ' || :I, 0); "
                                  "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 0); "
                                  "I = I + 1; END END")
                                  .arg(produtos));
    carrega(db, produtos, itens, 10000000, QString());
    RecalculaEstatisticas(db, TabelasDoBalanco);
    std::printf("Carga: %d mercadorias, %d linhas de movimento em %.1f s\n", produtos, itens, t.elapsed() / 1000.0);
    TdmEST est;
    TdmENS ens;

    ConfiguracaoBalanco c;
    c.tipoBalanco = 1;
    c.qteBalanco = 2;
    LancamentoBalanco l;
    l.pagina = 1;
    l.digitador = 1;
    l.contador = 1;
    l.quantidade = 1;
    l.idMercadoria = 1;
    LancaBalanco(l, c);
    const int vezes = 50;
    t.restart();
    for (int i = 0; i < vezes; ++i) {
        l.idMercadoria = 1 + (i * 3989) % produtos;
        LancaBalanco(l, c);
    }
    std::printf("Uma linha lida no balanço: %.1f ms (meta 30 ms)\n", t.nsecsElapsed() / 1e6 / vezes);
    executaSql(db, QStringLiteral("DELETE FROM EST_BALANCO"));

    t.restart();
    ReprocessaTodoEstoque();
    std::printf("Reprocessamento de todo o estoque: %.1f s\n", t.elapsed() / 1000.0);

    // Whole count, scope 1: the time of each step is printed as it ends.
    linhasBalanco(db, linhas, 10);
    RecalculaEstatisticas(db, {QStringLiteral("EST_BALANCO")});
    PedidoAcertoBalanco p;
    p.escopo = 1;
    int passos = 0;
    QString etapa;
    QElapsedTimer e;
    e.start();
    t.restart();
    auto mostraEtapa = [&]() {
        if (!etapa.isEmpty()) std::printf("   %s %.1f s\n", qPrintable(etapa), e.elapsed() / 1000.0);
        e.restart();
    };
    ResultadoAcertoBalanco r = AcertaBalanco(p, c, [&](const QString& texto) {
        ++passos;
        if (texto.startsWith(QLatin1String("Acertando ")) || texto.startsWith(QLatin1String("Agrupando "))) return;
        mostraEtapa();
        etapa = texto;
    });
    mostraEtapa();
    std::printf("Acerto do balanço inteiro: %d linhas, %d itens, 2 reprocessamentos de %d mercadorias: %.1f s (meta 120 s; %d "
                "passos mostrados)\n",
                r.linhas, r.itens, produtos, t.elapsed() / 1000.0, passos);

    // One page of 200 lines, scope 2.
    linhasBalanco(db, 200, 5000);
    p.escopo = 2;
    p.pagina = 5000;
    p.contador = 1;
    t.restart();
    r = AcertaBalanco(p, c);
    std::printf("Acerto de uma página de %d linhas com reprocessamento das mercadorias: %.2f s (meta 5 s)\n", r.linhas,
                t.elapsed() / 1000.0);

    // Purge: the coupons of the period, the balances saved, the steps, then the restore.
    carrega(db, produtos, cupons * 4, 40000000, QStringLiteral("5"), 4);
    std::printf("Cupons: %d movimentos, %d linhas (no banco: %d movimentos, %d linhas)\n", cupons, cupons * 4,
                valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE TIPO = '5'")).toInt(),
                valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                                            "WHERE M.TIPO = '5'")).toInt());
    RecalculaEstatisticas(db, TabelasDoBalanco);
    ReprocessaTodoEstoque();
    t.restart();
    double cpu = processador();
    const int gravados = GravaSaldosNoBalanco(1);
    std::printf("Saldos gravados no EST_BALANCO: %d mercadorias em %.1f s\n", gravados, t.elapsed() / 1000.0);
    mostraCarga(cpu);
    t.restart();
    cpu = processador();
    LimpezaBanco::ExecutaPasso(6, 1);
    std::printf("6º passo da limpeza: %.1f s (meta 180 s)\n", t.elapsed() / 1000.0);
    mostraCarga(cpu);
    t.restart();
    cpu = processador();
    const int excluidos = LimpezaBanco::ExcluiCupons(QDate(2000, 1, 1), DataServidor(), 1);
    std::printf("Exclusão de %d cupons: %.1f s (meta 180 s)\n", excluidos, t.elapsed() / 1000.0);
    mostraCarga(cpu);
    t.restart();
    cpu = processador();
    const int restaurados = RestauraSaldosBalanco(true);
    std::printf("Restauro de %d saldos (%d lançados): %.1f s (meta 90 s)\n", gravados, restaurados, t.elapsed() / 1000.0);
    mostraCarga(cpu);
    return 0;
}
