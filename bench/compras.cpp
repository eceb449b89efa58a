// Receiving a purchase order into an entry note on the embedded engine. Prints the time to receive
// an order of 200 items (each with two received grades), 120 of them received in part, with the
// split of what is missing into a new order (goal 1 s).
//   bench_compras            (BENCH_ITENS sets the number of items)
#include "framework/dmSYS.h"
#include "purchasing/RegrasPedido.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

// Seeds a supplier, two grades and one order through plain SQL, fills a Recebimento and times a
// single RecebePedido call on it. The items, their grades and the received quantities come from
// one EXECUTE BLOCK, so that loop runs inside the engine. SYS_ID is raised after the rows and
// before the timed call. The exit code is 0 even when the goal is missed, so the printed time has
// to be read.
int main(int argc, char** argv)
{
    // Must be set before QApplication is built, as Qt picks its platform plugin then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // An unset or non-numeric variable reads as 0, so it falls back to 200, as do zero and
    // negative values.
    const int itens = qEnvironmentVariableIntValue("BENCH_ITENS") > 0 ? qEnvironmentVariableIntValue("BENCH_ITENS") : 200;
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, TIPO, PESSOA, NOME) VALUES (1, 'F', 'J', 'FORNECEDOR')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'P')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (2, 'M')"));
    executaSql(db, QStringLiteral("INSERT INTO ENT_PEDIDO (CODPEDIDO, ID_CLIFOR, NUMERO, DTPEDIDO, SITUACAO, VALORFRETE, DESCONTO, DESPESA) "
                                  "VALUES (1, 1, '1', CURRENT_DATE, 0, 0, 0, 0)"));
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO) VALUES (:I, 'PRODUTO ' || :I); "
        "INSERT INTO ENT_ITENSPEDIDO (CODITENSPEDIDO, CODPEDIDO, TIPO, ID_MERCADORIA, QUANTIDADE, VALOR, DESCONTO, PERCENTUALIPI, "
        "  ATENDIDO) VALUES (:I, 1, 'C', :I, 10, 2.5, 0, 0, IIF(MOD(:I, 5) < 3, 4, 10)); "
        "INSERT INTO ENT_PEDIDOGRADE (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADE, QUANTIDADE) VALUES (2 * :I, 1, :I, 1, 5); "
        "INSERT INTO ENT_PEDIDOGRADE (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADE, QUANTIDADE) VALUES (2 * :I + 1, 1, :I, 2, 5); "
        "INSERT INTO ENT_PEDIDOGRADEATENDIDA (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADEPEDIDA, QUANTIDADEPEDIDA, CODGRADE, "
        "  QUANTIDADE) VALUES (2 * :I, 1, :I, 1, 5, 1, IIF(MOD(:I, 5) < 3, 4, 5)); "
        "INSERT INTO ENT_PEDIDOGRADEATENDIDA (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADEPEDIDA, QUANTIDADEPEDIDA, CODGRADE, "
        "  QUANTIDADE) VALUES (2 * :I + 1, 1, :I, 2, 5, 2, IIF(MOD(:I, 5) < 3, 0, 5)); "
        "I = I + 1; END END").arg(itens));
    // With 200 items this stores 610, above the highest key inserted by hand, 401 (2 * 200 + 1).
    for (const char* c : {"CODITENSPEDIDO", "CODMOVIMENTOGRADE", "CODPEDIDO"})
        executaSql(db, QStringLiteral("UPDATE OR INSERT INTO SYS_ID (CAMPO, VALOR) VALUES (?, ?) MATCHING (CAMPO)"),
                   {QLatin1String(c), 3 * itens + 10});

    RegrasPedido::Recebimento r;
    r.codPedido = 1;
    r.numeroNota = QStringLiteral("123456");
    r.chegada = QDate::currentDate();
    // What is missing from item 1, for example, is 6 of 10: 1 of the first grade and 5 of the
    // second.
    r.desdobra = true;
    r.trabalhaGrade = true;
    QElapsedTimer t;
    t.start();
    const RegrasPedido::ResultadoRecebimento res = RegrasPedido::RecebePedido(r);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("Recebimento de um pedido de %d ítens (nota com %d ítens, pedido desdobrado %d com %lld ítens): %.0f ms (meta 1000 ms)\n",
                itens, res.itensNota, res.pedidoNovo, static_cast<long long>(res.log.size()), ms);
    return 0;
}
