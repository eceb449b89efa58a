// An incoming invoice of 200 goods rows on the embedded engine, over a register of 20,000
// products. Prints the time of: the header sums over the rows, the save (movement, fiscal note and
// the 200 rows in one apply), and the closing: the stamp, the products' stock, the cost and price
// update, the label batch and the three instalments (goal: the closing within 1 s).
//   bench_notafiscal
#include "finance/ContaNova.h"
#include "fiscal/invoices/NotaFiscal.h"
#include "platform/data/Transacao.h"
#include "stock/RotinasEstoque.h"
#include "framework/Sessao.h"
#include "platform/data/DataSet.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

// Fills an empty register, enters one purchase note in memory, then drives it through totals,
// save, closing and instalments, timing each stage with one restarted timer. NotaFiscal holds the
// header, fiscal note and row datasets, and Salvar gives the id that the closing and the account
// then use. The stages must run in this order, since the closing reads back the saved rows and the
// account carries the note's id and value. A refused save or closing is recorded and printed
// rather than stopping the run, and the exit code reports it.
int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, because Qt picks its platform plugin there.
    // Without it the run would need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    amb.criaPerfil(1, QStringLiteral("ESTOQUE"));
    // The session user must be a row that exists, since its id is passed to GravaEncerramento
    // below.
    sessao().IdUsuario = amb.criaUsuario(QStringLiteral("ESTOQUISTA"), QStringLiteral("e-1"), 1);
    sessao().CodPerfil = 1;
    const int produtos = 20000;
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'COMPRA', 'S', 'S', 'S', 'E', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UNICA')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA, ABREVIACAO) VALUES (1, 'DEZOITO', 18, '18%')"));
    executaSql(db, QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '1102', 'COMPRA')"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'F', 'J', 'FORNECEDOR')"));
    executaSql(db, QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, ENTRADA) VALUES (5, '30/60/90', 3, 0)"));
    // Gives the three instalments intervals of 30, 60 and 90 days. This is an UPDATE, so it has
    // effect only if the rows of condition 5 exist once the condition has been inserted; with no
    // matching row it would change nothing.
    for (int k = 0; k < 3; ++k)
        executaSql(db, QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = ? WHERE CODCONDICAOPAGAMENTO = 5 AND CODPARCELAS = ?"), {30 * (k + 1), k + 1});
    for (auto [chave, valor] : {std::pair{"ES_SOMA_ICMS", "SIM"}, {"ES_PRVENDA_REAJ", "SIM"}, {"ES_PRBASE_MARKUP", "1"},
                                {"ES_MARKUP_GERAL", "40"}, {"ES_ATU_PRC_PRO", "SIM"}, {"GE_CASAS_PC", "2"}})
        amb.sys.MudaValorParametro(QLatin1String(chave), QLatin1String(valor));
    // Runs as a single block inside the engine, so 20,000 products and their grade rows cost one
    // statement instead of 40,000. %1 is the only placeholder filled by arg; the names with a
    // colon are variables of the block.
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, SALDO, ATIVO, CODALIQUOTA) "
                                  "VALUES (:I, 'PRODUTO ' || :I, 10, 5, 100, 1, 1); "
                                  "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 100); "
                                  "I = I + 1; END END")
                       .arg(produtos));

    TdmEST est;
    TdmENS ens;
    NotaFiscal nota(QStringLiteral("F"));
    nota.Novo();
    DataSet& m = nota.mov();
    DataSet& n = nota.nota();
    m.FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(1);
    m.FieldByName(QStringLiteral("CODTIPONOTA")).SetValue(1);
    m.FieldByName(QStringLiteral("NUMERO")).SetValue(QStringLiteral("998877"));
    n.FieldByName(QStringLiteral("CODCFOP")).SetValue(1);
    n.FieldByName(QStringLiteral("ALTERARPRECOS")).SetValue(0);
    n.FieldByName(QStringLiteral("VALORFRETE")).SetValue(150);
    nota.CarregaParte();
    DataSet& it = nota.itens();
    double total = 0;
    for (int i = 0; i < 200; ++i) {
        // Steps of 97 scatter the rows over the register. The last row gives 1 + 199 * 97 = 19304,
        // still under 20,000, so the remainder never wraps and the 200 rows name 200 different
        // products.
        const int produto = 1 + (i * 97) % produtos;
        // Quantities run from 1 to 7 and prices from 3.50 to 15.50. Row i = 8, for example, has
        // quantity 2 at 11.50, a row total of 23.00.
        const double quantidade = 1 + i % 7, valor = 3.5 + (i % 13);
        it.Append();
        it.FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(produto);
        it.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(quantidade);
        it.FieldByName(QStringLiteral("VALORMERCADORIA")).SetValue(valor);
        it.FieldByName(QStringLiteral("VALORTOTAL")).SetValue(quantidade * valor);
        it.FieldByName(QStringLiteral("CODALIQUOTA")).SetValue(1);
        it.FieldByName(QStringLiteral("CODCFOP")).SetValue(1);
        it.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("M"));
        it.Post();
        total += quantidade * valor;
    }
    QElapsedTimer t;
    t.start();
    nota.TotalizaItens();
    const double somas = t.nsecsElapsed() / 1e6;
    // Sits between the two timings, so neither includes it. The value comes from the note itself
    // and not from the local total, which adds up only quantity times price and leaves out the
    // freight of 150.
    m.FieldByName(QStringLiteral("VALORNOTA")).SetValue(nota.conferencia());
    t.restart();
    const bool gravou = nota.Salvar() == NotaFiscal::RecusaSalvar::Nenhuma;
    const double salvar = t.nsecsElapsed() / 1e6;
    // The closing as the invoice window does it: the closing stamp, the stock of the note's
    // products, the cost and price update and the label batch in one transaction, then the three
    // instalments of its payment condition.
    QList<int> produtosNota;
    {
        // Read before the timer restarts, so the lookup is not charged to the closing. The inner
        // scope ends the query before the transaction begins.
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = %1").arg(nota.idMovimento()));
        while (q.next()) produtosNota << q.value(0).toInt();
    }
    t.restart();
    bool encerrou = false;
    {
        // The commit is inside the timed block, so its cost counts as part of the closing.
        Transacao tr(db);
        encerrou = nota.GravaEncerramento(sessao().IdUsuario);
        ReprocessaSaldos(produtosNota);
        nota.AtualizaCustosMercadorias(false);
        nota.LoteEtiquetas(1);
        tr.commit();
    }
    const double fechamento = t.nsecsElapsed() / 1e6;
    t.restart();
    ContaNova conta;
    conta.tipo = QStringLiteral("P");
    conta.documento = QStringLiteral("998877");
    conta.emissao = QDate::currentDate();
    conta.valor = Currency::deDouble(nota.conferencia());
    conta.codCliFor = 1;
    conta.codCondicao = 5;
    conta.idMovimento = nota.idMovimento();
    // Set because this account is given neither an account plan nor a cost centre split.
    conta.semContaCentroCusto = true;
    const int parcelas = int(GravaContaNova(conta).size());
    const double contas = t.nsecsElapsed() / 1e6;
    // Counts the whole label table, not just this note's batch, so the figure matches the note
    // only when the table was empty at the start.
    const int etiquetas = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM EST_ETIQUETAMERCADORIA")).toInt();
    std::printf("nota de entrada de 200 ítens (%.2f em mercadorias, %s)\n", total, gravou ? "gravada" : "RECUSADA");
    std::printf("  somas dos ítens: %.1f ms\n  gravação (uma transação): %.1f ms\n", somas, salvar);
    std::printf("  encerramento %s: carimbo, saldos de %d mercadorias, custos e preços, %d etiquetas: %.1f ms\n", encerrou ? "feito" : "RECUSADO",
                int(produtosNota.size()), etiquetas, fechamento);
    // Stays 0 if getloadavg fails. The one-minute load helps tell a slow run from a busy machine.
    double carga = 0;
    getloadavg(&carga, 1);
    std::printf("  %d parcelas: %.1f ms\n  encerramento com parcelas: %.1f ms (meta 1000 ms), carga %.1f\n", parcelas, contas, fechamento + contas,
                carga);
    // Success depends on the work being done, not on the times: a run over the goal still returns
    // 0.
    return gravou && encerrou && parcelas == 3 ? 0 : 1;
}
