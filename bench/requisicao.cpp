// Requisitions on the embedded engine, with 200,000 products. Prints the time of: one scanned line
// with all its checks stored in the working table (goal 30 ms); confirming a return of 300 lines
// spread over earlier prices (goal 1 s); reopening the requisition window on 300 working lines
// (goal 200 ms); one check-out scan (goal 20 ms).
//   bench_requisicao
#include "framework/Sessao.h"
#include "sales/ConferenciaNota.h"
#include "sales/Requisicao.h"
#include "sales/formVendaRequisitar.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "tests/support/AmbienteFramework.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>

// Builds a shop where one client holds consignment note 900001, then times the requisition calls
// as a clerk would reach them: scanning, reopening, confirming, checking out. The two contexts,
// inc and dev, name the same note and user, and the working lines pass from call to call through
// the database, so the order of the stages matters. The scanned lines are given up before the
// return lines are written, and the window is reopened while those are still unconfirmed. The
// figures are gathered along the way and printed together at the end.
int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is being constructed, so this has to come
    // first. With offscreen the window further down can be shown on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AmbienteFramework amb;
    TdmEST est;
    TdmENS ens;
    QSqlDatabase& db = amb.banco.db();
    amb.criaPerfil(1, QStringLiteral("LOJA"));
    const int almox = amb.criaUsuario(QStringLiteral("ALMOX"), QStringLiteral("a-1"), 1);
    sessao().IdUsuario = almox;
    sessao().CodPerfil = 1;
    executaSql(db, QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'VENDA CONSIGNADA')"));
    amb.sys.MudaValorParametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    executaSql(db, QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA, MODULO, ATIVO, TIPOPS) "
                                  "VALUES (1, 'CONSIGNACAO', 'S', 'S', 'S', 'V', 'S', 'P')"));
    amb.sys.MudaValorParametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QStringLiteral("1"));
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME) VALUES (1, 1, 'C', 'F', 'CLIENTE')"));
    // The limit leaves ample room: the note is worth 300 * (36 + 40) = 22.800,00 and the 20 scans
    // add 240,00.
    executaSql(db, QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (1, 1000000)"));
    executaSql(db, QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (1, 'UN', 'S')"));
    std::printf("carregando 200.000 mercadorias...\n");
    // Stdout is buffered when piped, so without the flush the message would appear only after the
    // long load.
    std::fflush(stdout);
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200000) DO BEGIN "
                                  "INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, PRECOVENDA, PRECOCUSTO, ATIVO, MAXCONSIGNACAO) "
                                  "VALUES (:I, 'PECA ' || :I, 12, 5, 1, 1000); "
                                  "INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                                  "VALUES (:I, :I, 1, '789' || LPAD(:I, 10, '0')); "
                                  "INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (:I, 1, 1000); "
                                  "I = I + 1; END END"));
    // The consignment note: 300 products taken twice, 3 at 12,00 and 4 at 10,00.
    executaSql(db, QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTEMISSAO, ID_CLIFOR, CODCONDICAOPAGAMENTO) "
                                  "VALUES (900001, '3', 1, '000001', CURRENT_DATE, 1, 1)"));
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
                                  "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, VALORMERCADORIA, "
                                  "VALORTOTAL, DTLANCAMENTO) VALUES (100000 + :I, 900001, :I * 500, 3, 'M', 12, 36, CURRENT_DATE); "
                                  "INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, VALORMERCADORIA, "
                                  "VALORTOTAL, DTLANCAMENTO) VALUES (200000 + :I, 900001, :I * 500, 4, 'M', 10, 40, CURRENT_DATE); "
                                  "I = I + 1; END END"));
    // The lines above carry literal ids up to 200300; ids handed out later for new lines must not
    // fall on them.
    amb.sys.NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), 300000);

    ContextoRequisicao inc;
    inc.idMovimento = 900001;
    inc.idRequisitante = almox;
    inc.idVendedor = almox;
    inc.testaCredito = true;
    EstadoRequisicao e;
    PerguntasRequisicao p;
    // One scanned line of an inclusion, every check included.
    QElapsedTimer t;
    // The average printed at the end divides by a literal 20, which has to follow the loop count.
    double linhaMax = 0, linhaSoma = 0;
    for (int i = 0; i < 20; ++i) {
        t.restart();
        LinhaRequisicao l;
        // Must give the same text as the LPAD in the load: 150001 is padded to ten digits and
        // becomes 7890000150001. The lookup is inside the timed span. Products 150001 to 150020
        // lie just past those on the note, so no scan meets a product already taken.
        l.idMercadoria = MercadoriaDoCodigo(QStringLiteral("789%1").arg(150001 + i, 10, 10, QLatin1Char('0')));
        l.quantidade = 1;
        l.valor = Currency(12);
        SalvaLinhaRequisicao(inc, e, l, p);
        const double ms = t.nsecsElapsed() / 1e6;
        linhaSoma += ms;
        linhaMax = std::max(linhaMax, ms);
    }
    AbandonaRequisicao(inc);

    // 300 return lines of 5 units each, spread over 12,00 and 10,00.
    ContextoRequisicao dev = inc;
    // Everything else, the note and both users included, is copied from inc.
    dev.operacao = OperacaoRequisicao::Devolucao;
    dev.testaCredito = false;
    for (int i = 1; i <= 300; ++i) {
        LinhaRequisicao l;
        l.idMercadoria = i * 500;
        l.quantidade = 5;
        l.valor = Currency(11);
        // Untimed preparation: the line is stored without the state and questions that the
        // scanning call takes. Its 11,00 equals neither of the note's prices.
        GravaLinhaRequisicao(dev, l);
    }
    t.restart();
    const QList<LinhaRequisicao> reabertas = LinhasRequisicao(dev);
    const TotaisRequisicao totais = TotaisDaRequisicao(dev);
    const RecuperacaoRequisicao rec = RecuperacaoDaRequisicao(dev);
    const double reabertura = t.nsecsElapsed() / 1e6;
    // The window itself reopened on them: the recovery message answered, the list shown.
    amb.dialogos.escolhe(1);
    t.restart();
    double janela = 0;
    int linhasNaJanela = 0;
    {
        TformVendaRequisitar w(nullptr, dev);
        w.show();
        // Runs the pending show and paint events, so that the time covers the window's display and
        // not just its construction.
        QCoreApplication::processEvents();
        // Read before the grid lookup and before the window is destroyed at the end of the block,
        // so neither is counted.
        janela = t.nsecsElapsed() / 1e6;
        if (const auto* grade = w.findChild<QTableView*>(QStringLiteral("dbgProdutos"))) linhasNaJanela = grade->model()->rowCount();
    }
    // Counted after the window has closed and before confirming, to show whether the lines
    // outlived it: the confirmation works on them.
    const int aindaNaLista = int(LinhasRequisicao(dev).size());
    t.restart();
    const ResultadoRequisicao r = ConfirmaRequisicao(dev, e);
    const double confirmacao = t.nsecsElapsed() / 1e6;
    // Counts item rows, not return lines: a return of 5 split over two prices makes two rows, so
    // the figure can exceed 300.
    const int linhasGravadas = valorSql(db, QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE CODREQUISICAO = ?"), {r.numero}).toInt();

    // Check-out: the 600 lines of the day as 300 rows, one scan.
    QList<LinhaConferencia> lista = CarregaConferencia(900001, QDate::currentDate());
    // Restarted after the list is loaded, so only the code lookup and the count of one unit are
    // timed. The code is that of product 150000, the last one on the note (300 * 500).
    t.restart();
    const int achada = ContaUnidadeConferencia(lista, MercadoriaDoCodigo(QStringLiteral("789%1").arg(150000, 10, 10, QLatin1Char('0'))));
    const double conferencia = t.nsecsElapsed() / 1e6;

    std::printf("linha lida e gravada com as verificacoes: media %.1f ms, maxima %.1f ms (meta 30 ms)\n", linhaSoma / 20, linhaMax);
    std::printf("ler de novo as %d linhas deixadas (%s, total %s): %.1f ms\n", int(reabertas.size()),
                rec.aviso.isEmpty() ? "sem aviso" : "com aviso", qPrintable(totais.valor.formatado()), reabertura);
    std::printf("reabrir a janela com elas (%d linhas na grade, %d ainda na lista de trabalho): %.1f ms (meta 200 ms)\n", linhasNaJanela,
                aindaNaLista, janela);
    std::printf("confirmar devolucao de 300 linhas espalhadas (%d linhas na nota, requisicao %d): %.1f ms (meta 1000 ms)\n", linhasGravadas,
                r.numero, confirmacao);
    std::printf("leitura de conferencia (linha %d): %.2f ms (meta 20 ms)\n", achada, conferencia);
    return 0;
}
