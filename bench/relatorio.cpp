// A 1,000-page report (50 rows a page) laid out and written to PDF: prints the time of each step
// and the peak memory of the process.
#include "platform/report/Diagramacao.h"
#include "platform/report/Pintura.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace Relatorio;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int paginas = 1000, porPagina = 50;

    auto dados = std::make_shared<TabelaMemoria>(QStringList{"CODIGO", "NOME", "CIDADE", "VENCIMENTO", "VALOR"});
    // Gives 50,000 rows, with values in the same order as the column names above. Due dates repeat
    // every 365 rows and amounts every 997, from 0 to 996 * 1.37 = 1364.52.
    for (int i = 0; i < paginas * porPagina; ++i)
        dados->acrescenta({i + 1, QStringLiteral("Cliente número %1 da lista de teste").arg(i + 1),
                           QStringLiteral("Belo Horizonte"), QDate(2026, 1, 1).addDays(i % 365), (i % 997) * 1.37});

    // A4: 10 mm margins, page header 12, column header 6, footer 8, rows 5 → 50 rows a page.
    Definicao d;
    d.titulo = QStringLiteral("Contas a receber");
    d.dados = dados;
    d.cabecalhoPagina.altura = 12;
    d.cabecalhoPagina.texto({0, 0, 120, 6}, d.titulo).negrito().tamanho(12);
    d.cabecalhoPagina.sistema({120, 0, 70, 6}, QStringLiteral("Emissão: {data}")).alinha(Alinhamento::Direita);
    d.cabecalhoColunas.altura = 6;
    // Positions and widths repeat those of the detail fields below, so a column moved here must be
    // moved there too. The last one ends at 162 + 28 = 190, where the ruled line also ends.
    for (auto [x, w, t] : {std::tuple{0, 18, "Código"}, {20, 80, "Nome"}, {100, 40, "Cidade"}, {140, 22, "Vencto"}, {162, 28, "Valor"}})
        d.cabecalhoColunas.texto({double(x), 0, double(w), 5}, QString::fromUtf8(t)).negrito();
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    d.detalhe.altura = 5;
    d.detalhe.campo({0, 0, 18, 5}, QStringLiteral("CODIGO"), QStringLiteral("000000")).tamanho(8);
    d.detalhe.campo({20, 0, 80, 5}, QStringLiteral("NOME")).tamanho(8);
    d.detalhe.campo({100, 0, 40, 5}, QStringLiteral("CIDADE")).tamanho(8);
    d.detalhe.campo({140, 0, 22, 5}, QStringLiteral("VENCIMENTO"), QStringLiteral("dd/mm/yyyy")).tamanho(8);
    d.detalhe.campo({162, 0, 28, 5}, QStringLiteral("VALOR"), QStringLiteral("#,##0.00")).tamanho(8).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 8;
    d.rodapePagina.soma({100, 1, 90, 5}, QStringLiteral("VALOR"), Escopo::Pagina, QStringLiteral("#,##0.00")).alinha(Alinhamento::Direita);
    d.rodapePagina.sistema({0, 1, 60, 5}, QStringLiteral("Página {pagina}/{paginas}"));
    // Replaces the height of 8 set above with 277 - 10 - 12 - 6 - 250 + 10 = 9. Header 12, column
    // header 6, fifty rows of 5 and footer 9 then add up to 277, the A4 height of 297 less two 10
    // mm margins, which leaves no room for a 51st row.
    d.rodapePagina.altura = 277 - 10 - 12 - 6 - porPagina * 5 + 10;

    QElapsedTimer t;
    // Started after the table and the definition are built, so neither counts in the times.
    t.start();
    const Documento doc = diagrama(d);
    const qint64 layout = t.elapsed();
    QTemporaryDir pasta;
    gravaPdf(doc, pasta.filePath(QStringLiteral("bench.pdf")));
    // The timer was not restarted, so this covers layout and PDF together; the PDF's share is the
    // difference between the two figures.
    const qint64 total = t.elapsed();

    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    // On Linux ru_maxrss is in kilobytes, hence the single division by 1024. It is the peak of the
    // whole process, with the 50,000-row table included. The PDF's size is read here while pasta
    // still exists, since its destructor removes the folder.
    std::printf("pages: %d (rows %d)\nlayout: %lld ms\nlayout + PDF: %lld ms\npeak memory: %.1f MB\nPDF size: %.1f MB\n",
                doc.quantidade(), paginas * porPagina, layout, total, uso.ru_maxrss / 1024.0,
                QFileInfo(pasta.filePath(QStringLiteral("bench.pdf"))).size() / 1048576.0);
    // The page count doubles as a check of the geometry: 49 rows a page would give 1,021 pages and
    // exit status 1.
    return doc.quantidade() == paginas ? 0 : 1;
}
