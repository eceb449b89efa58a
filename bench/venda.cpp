// The sale note at volume on the embedded engine, with 200,000 products carrying barcodes and a
// customer with a credit limit, open notes and receivables. Prints:
//  - adding a goods line by barcode: the code looked up, the price, the credit and stock checks,
//    the line written with the note's totals and the product's balances (goal 30 ms per line);
//  - saving a 100-line note (goal 300 ms);
//  - the same line typed in the note window: the barcode and Enter through quantity and price,
//    until the saved line is in the grid and the next line is open for typing.
//   bench_venda            (BENCH_PRODUTOS scales the product register)
#include "framework/Sessao.h"
#include "sales/NotaVenda.h"
#include "sales/RegrasVenda.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "sales/formVendaCabecalho.h"
#include "sales/formVendaCadastro.h"
#include "sales/formVendaItens.h"
#include "sales/formVendaProdutos.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
// Processor time of the whole process, all threads together, in milliseconds. The database engine
// is embedded, so its work counts here too, while waiting for the disk does not. Only the
// difference between two readings has a meaning.
double tempoCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    QSqlDatabase& db = amb.banco.db();
    // An unset, zero or unreadable variable gives 200,000 products, and a positive value below
    // 1,000 is raised to 1,000. So BENCH_PRODUTOS=500 runs with 1,000.
    const int produtos = std::max(1000, qEnvironmentVariableIntValue("BENCH_PRODUTOS") > 0 ? qEnvironmentVariableIntValue("BENCH_PRODUTOS")
                                                                                          : 200000);
    amb.criaPerfil(1, QStringLiteral("VENDAS"));
    // The profile is created first because the user refers to it. The session then carries both,
    // as after a login.
    sessao().IdUsuario = amb.criaUsuario(QStringLiteral("VENDEDOR"), QStringLiteral("v-1"), 1);
    sessao().CodPerfil = 1;

    QElapsedTimer t;
    t.start();
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO) "
                                  "VALUES (1, 'VENDA', 'S', 'S', 'S', 'V', 'S')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UNICA')"));
    executaSql(db, QStringLiteral("INSERT INTO EST_TIPOCODIGOMERCADORIA (CODTIPOCODIGOMERCADORIA, NOME) VALUES (1, 'BARRAS')"));
    // Only the first pair needs its type spelled out; the compiler takes the others from it.
    // ES_COD_PADRAO holds 1, the code type under which the barcodes are registered.
    for (auto [chave, valor] : {std::pair{"ES_COD_PADRAO", "1"}, {"VE_CODIGO_PREFERIDO", "2"}, {"VE_TESTAR_LIMITE", "SIM"},
                                {"VE_INCABERTO_LIM", "SIM"}, {"GE_GRADE_UNICA", "1"}, {"VE_INIBE_MSG_EST_NEG", "SIM"}})
        amb.sys.MudaValorParametro(QLatin1String(chave), QLatin1String(valor));
    // The product, its barcode row and the digits of the barcode all come from the same counter,
    // so the loops below can compute any barcode without a query: product 42 has 7890000000042.
    // Each product starts with 1000 in stock, far more than the single units sold here.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, SALDO, ATIVO) "
        "VALUES (:I, 'PRODUTO ' || :I, 10, 5, 1000, 1); "
        "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 1000); "
        "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
        "VALUES (:I, :I, 1, '789' || LPAD(:I, 10, '0')); "
        "I = I + 1; END END").arg(produtos));
    // The customer: limit, other open notes and open receivables.
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'CLIENTE')"));
    // The limit is far above what the customer owes, 200 notes of 50 and 200 receivables of 20, or
    // 14,000 in all. The credit check has rows to add up but no reason to refuse a line.
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (1, 1000000)"));
    // The open notes are numbered from 1000001, which keeps them away from the low ids, and the
    // receivables from 1 to 200.
    executaSql(db, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200) DO BEGIN "
        "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, DTEMISSAO, VALORNOTA) VALUES (1000000 + :I, '3', 1, 1, "
        "CURRENT_DATE, 50); "
        "INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, VALOR, ABERTA, "
        "ID_CONTAORIGINAL) VALUES (:I, 1, 'R', :I, :I, CURRENT_DATE, CURRENT_DATE + 30, 20, 1, :I); "
        "I = I + 1; END END"));
    std::printf("carga: %d mercadorias com código de barras em %.1f s\n", produtos, t.elapsed() / 1000.0);

    // The data modules are declared before the note and the window. Locals are destroyed in
    // reverse order, so the modules outlive both.
    TdmEST est;
    TdmENS ens;
    TdmVND vnd;
    NotaVenda nota(ModoNota::Venda);
    // The note is started first, then given its kind and its customer, and only then its lines,
    // because the price, stock and credit checks of a line depend on them.
    nota.Novo();
    nota.DefineTipoNota(1);
    nota.cabecalho().FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(1);

    std::vector<double> tempos;
    std::vector<double> temposCpu;
    for (int i = 0; i < 100; ++i) {
        // Steps through the register by 7919 instead of in sequence, so neighbouring lines don't
        // fall on neighbouring rows: 1, 7920, 15839 and so on. With 200,000 products the 100 picks
        // are all different, and the same on each run.
        const int produto = 1 + int((i * 7919LL) % produtos);
        const QString barras = QStringLiteral("789") + QStringLiteral("%1").arg(produto, 10, 10, QLatin1Char('0'));
        QElapsedTimer l;
        const double cpu0 = tempoCpu();
        l.start();
        const int id = MercadoriaPorCodigoPadrao(barras);
        const bool achou = id > 0;
        // With BENCH_DETALHE set, this prints the lookup's share of the line. The print happens
        // inside the timed stretch and so adds a little to it.
        if (qEnvironmentVariableIsSet("BENCH_DETALHE")) std::printf("busca %.1f ms\n", l.nsecsElapsed() / 1e6);
        if (!achou) {
            std::printf("código %s não encontrado\n", qPrintable(barras));
            return 1;
        }
        NotaVenda::Linha linha;
        linha.idMercadoria = id;
        linha.quantidade = 1;
        linha.valor = nota.PrecoMercadoria(linha.idMercadoria);
        // One refused line ends the run with code 1, since the medians and the 100-line saving
        // would no longer describe what they say.
        if (nota.GravaItem(linha) != NotaVenda::Recusa::Nenhuma) {
            std::printf("linha recusada\n");
            return 1;
        }
        tempos.push_back(l.nsecsElapsed() / 1e6);
        temposCpu.push_back(tempoCpu() - cpu0);
    }
    // Sorted in a copy, so the times also remain in the order in which the lines were added. Of
    // 100 values, index 50 is the median and index 90 the p90.
    std::vector<double> ordenados = tempos;
    std::sort(ordenados.begin(), ordenados.end());
    std::printf("linha por código de barras (busca, preço, limite, estoque, gravação, totais, saldos): mediana %.1f ms, "
                "p90 %.1f ms, pior %.1f ms (meta 30 ms)\n",
                ordenados[ordenados.size() / 2], ordenados[ordenados.size() * 9 / 10], ordenados.back());
    // On a shared machine the wall time follows the others' load; the processor time does not.
    std::sort(temposCpu.begin(), temposCpu.end());
    std::printf("  tempo de processador da linha (programa e banco embutido): mediana %.1f ms\n", temposCpu[temposCpu.size() / 2]);

    QElapsedTimer s;
    s.start();
    // Only the saving is timed here; the 100 lines were already written by the calls above.
    if (!nota.Salvar()) {
        std::printf("nota recusada\n");
        return 1;
    }
    std::printf("salvar nota de 100 linhas: %.1f ms (meta 300 ms)\n", s.nsecsElapsed() / 1e6);

    // The seller's way: a new note in the window, the kind and the customer, then the barcodes.
    TformVendaCadastro janela(nullptr);
    janela.show();
    janela.activateWindow();
    // Gives the window up to 50 turns of 10 ms to open its new note, and goes on as soon as it
    // has. The header fields can't be filled meaningfully before that.
    for (int i = 0; i < 50 && !janela.nota().nova(); ++i) QTest::qWait(10);
    janela.pnCabecalho->dblcbTipoLan->setFocus();
    QApplication::processEvents();
    // The kind is found by its name, so it must match the row inserted in GER_TIPONOTA.
    janela.pnCabecalho->dblcbTipoLan->setCurrentIndex(janela.pnCabecalho->dblcbTipoLan->findText(QStringLiteral("VENDA")));
    janela.pnCabecalho->edtCliente->setFocus();
    janela.pnCabecalho->edtCliente->setText(QStringLiteral("1"));
    // Setting the text alone is not what an operator does. The Enter makes the field handle the
    // code as typed.
    QTest::keyClick(janela.pnCabecalho->edtCliente, Qt::Key_Return);
    QTest::keyClick(janela.gbItens->dbgProdutos, Qt::Key_I);
    QApplication::processEvents();
    std::vector<double> janelaTempos;
    std::vector<double> janelaCpu;
    // Transactions started by the window's lines (each start and commit waits for the disk).
    const auto proximaTransacao = [&db] {
        return valorSql(db, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).toLongLong();
    };
    const qint64 transacoesAntes = proximaTransacao();
    for (int i = 0; i < 100; ++i) {
        // Another step, 104729, so that these lines visit mostly different products from the first
        // note's and don't just find their rows still cached.
        const int produto = 1 + int((i * 104729LL) % produtos);
        // The text is placed before the clock starts: the operator's typing is not part of the
        // goal, only the program's answer to the Enter keys.
        janela.pnLinha->edtCodigo->setText(QStringLiteral("789") + QStringLiteral("%1").arg(produto, 10, 10, QLatin1Char('0')));
        QElapsedTimer l;
        const double cpu0 = tempoCpu();
        l.start();
        QTest::keyClick(janela.pnLinha->edtCodigo, Qt::Key_Return);
        // Lets the window deal with what the code's Enter has queued before the quantity receives
        // its own key.
        QApplication::processEvents();
        QTest::keyClick(janela.pnLinha->dbeQtdeProduto, Qt::Key_Return);
        QTest::keyClick(janela.pnLinha->dbePrecoProduto, Qt::Key_Return);
        // Events still pending, such as the grid's repainting and the next line's opening, are
        // handled inside the timed stretch.
        QApplication::processEvents();
        janelaTempos.push_back(l.nsecsElapsed() / 1e6);
        janelaCpu.push_back(tempoCpu() - cpu0);
    }
    // The 1 taken off stands for the reading's own transaction. A counter going from 1000 to 1501
    // gives 500 over 100 lines, or 5.0 per line.
    const double transacoesPorLinha = double(proximaTransacao() - transacoesAntes - 1) / 100;
    // Key presses give no result to test, so the number of records in the grid's data is the proof
    // that the 100 lines were written.
    if (dmENS->cdsItensVenda->RecordCount() != 100) {
        std::printf("a janela gravou %d linhas\n", dmENS->cdsItensVenda->RecordCount());
        return 1;
    }
    std::sort(janelaTempos.begin(), janelaTempos.end());
    std::sort(janelaCpu.begin(), janelaCpu.end());
    std::printf("linha digitada na janela (código de barras, Enter até a próxima linha aberta): mediana %.1f ms, p90 %.1f ms, "
                "pior %.1f ms; processador: mediana %.1f ms (meta 30 ms)\n",
                janelaTempos[janelaTempos.size() / 2], janelaTempos[janelaTempos.size() * 9 / 10], janelaTempos.back(),
                janelaCpu[janelaCpu.size() / 2]);
    std::printf("  transações por linha digitada: %.1f\n", transacoesPorLinha);
    janela.pnLinha->edtCodigo->setFocus();
    // Confirming the last line left another one open. It is dismissed with Escape before the
    // window is destroyed.
    QTest::keyClick(janela.pnLinha->edtCodigo, Qt::Key_Escape);
    return 0;
}
