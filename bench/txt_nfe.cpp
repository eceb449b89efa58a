// The free issuer's TXT file of a 500-item NF-e on the embedded engine: the note read from the
// database, laid out in layout 4.00 and written (goal 50 ms); the other layouts for comparison.
//   bench_txt_nfe [itens]
#include "fiscal/invoices/ExportacaoTxtNFe.h"
#include "tests/sales/AmbienteVenda.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A text that isn't a number reads as 0 and becomes 1, so the note has at least one item.
    const int itens = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    AmbienteVenda a;
    a.executa(QStringLiteral("INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO, RAZAONFE, CNPJ, INSCRICAO, CODIBGE, ESTADO, CIDADE) "
                             "VALUES (1, 'AUTO PECAS', 'Auto Peças Ltda', '11222333000181', '0620001234', 3106200, 'MG', 'BELO HORIZONTE')"));
    const int cli = a.cliente(QStringLiteral("Oficina São Jorge"));
    const int cfop = a.sys.NovoCodigo(QStringLiteral("CODCFOP"));
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (?, '5102', 'VENDA')"), {cfop});
    const int id = a.nota(a.tipoNota(QStringLiteral("VENDA NF")), cli, 0);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = '000045', DTEMISSAO = CURRENT_DATE, DTENTRADA = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {id});
    a.executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, CODCFOP, SERIE) VALUES (?, ?, '1')"), {id, cfop});
    // The 7 is the code type under which each product's number is registered below. The two must
    // agree for the NCM to be found.
    a.parametro(QStringLiteral("ES_CODIGO_NCM"), QStringLiteral("7"));
    std::vector<int> produtos;
    for (int i = 0; i < 50; ++i) {
        produtos.push_back(a.mercadoria(QStringLiteral("Peça de reposição %1").arg(i), 10 + i));
        // The index padded to four digits completes an eight-digit code: product 0 gets 84210000
        // and product 49 gets 84210049.
        a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, 7, ?)"),
                  {a.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), produtos.back(), QStringLiteral("8421%1").arg(i, 4, 10, QLatin1Char('0'))});
    }
    // The 50 products are used in turn, so item 50 takes the first one again. Quantities go from 1
    // to 3 and prices from 10 to 59, which varies the lines without any randomness between runs.
    for (int i = 0; i < itens; ++i) a.item(id, produtos[size_t(i) % produtos.size()], 1 + i % 3, 10 + i % 50);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET CODCST = '000' WHERE ID_MOVIMENTO = ?"), {id});
    // The sum is taken after all the items are in, so the note's goods value agrees with them. The
    // id is bound twice, for the inner and the outer condition.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = (SELECT SUM(VALORTOTAL) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?), "
                             "VALORDESCONTO = 10 WHERE ID_MOVIMENTO = ?"),
              {id, id});

    QTemporaryDir pasta;
    const std::pair<LeiauteTxtNFe, const char*> leiautes[] = {
        {LeiauteTxtNFe::V400, "4.00"}, {LeiauteTxtNFe::V310, "3.10"}, {LeiauteTxtNFe::V200, "2.00"}, {LeiauteTxtNFe::V110, "1.10"}};
    for (const auto& [leiaute, nome] : leiautes) {
        std::vector<qint64> tempos, leitura, montagem;
        qsizetype linhas = 0;
        for (int rodada = 0; rodada < 7; ++rodada) {
            // This clock covers reading, composing and writing. The inner one covers the
            // composition alone, so the writing and the filling of the options show up only in the
            // total.
            QElapsedTimer t;
            t.start();
            const NotaTxtNFe n = CarregaNotaTxtNFe(id);
            // Stored in whole microseconds, and turned into milliseconds only when printed.
            leitura.push_back(t.nsecsElapsed() / 1000);
            OpcoesTxtNFe o;
            o.horaEmissao = o.horaEntrada = QTime::currentTime();
            QElapsedTimer m;
            m.start();
            const QStringList r = ComposicaoTxtNFe(n, o, leiaute);
            montagem.push_back(m.nsecsElapsed() / 1000);
            GravaTxtNFe(pasta.filePath(QStringLiteral("nota.txt")), r);
            tempos.push_back(t.nsecsElapsed() / 1000);
            linhas = r.size();
        }
        // The median and the worst time below both rely on this order. Each list is sorted on its
        // own, so the three medians may come from different rounds and needn't add up.
        for (auto* v : {&tempos, &leitura, &montagem}) std::sort(v->begin(), v->end());
        // With seven rounds this is the element at index 3, the true middle. One slow round, such
        // as a first one with cold caches, changes the worst time but hardly the median.
        const auto mediana = [](const std::vector<qint64>& v) { return double(v[v.size() / 2]) / 1000; };
        // The 50 ms goal is printed beside layout 4.00 only. Nothing fails when it is missed: the
        // exit code stays 0.
        std::printf("TXT %s, %d itens (%lld linhas), lido, montado e gravado: mediana %.1f ms (leitura %.1f, montagem %.1f), pior %.1f ms%s\n",
                    nome, itens, static_cast<long long>(linhas), mediana(tempos), mediana(leitura), mediana(montagem),
                    double(tempos.back()) / 1000, leiaute == LeiauteTxtNFe::V400 ? " (meta 50 ms)" : "");
    }
    return 0;
}
