// A 990-item NF-e: median time of the business-rule check of the document, and of reading its TXT
// (layout 4.00) into the document list, with the lines read per second.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/document/ArquivoTXT.h"
#include "fiscal/nfe/document/NFeW.h"
#include "fiscal/nfe/lista/RegrasNegocio.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "tests/fiscal/nfe/Amostras.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Median and 95th percentile in milliseconds of `n` runs.
std::pair<double, double> mede(int n, const std::function<void()>& passo)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer r;
        r.start();
        passo();
        t.push_back(r.nsecsElapsed() / 1e6);
    }
    // Sorting lets both figures be read by position. With integer division, 200 runs give indexes
    // 100 and 190, and 50 runs give 25 and 47. An even count takes the upper of the two middle
    // values, not their mean, and n must be at least 1 for the indexes to exist.
    std::sort(t.begin(), t.end());
    return {t[n / 2], t[n * 95 / 100]};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    amostras::fixaFusoHorario();
    nfe::TNFe doc;
    amostras::cabecalhoNFe(doc);
    while (doc.det.Count() < 990)
        amostras::itemCST(doc, nfe::TCSTICMS::cst00);

    nfe::AmbienteRegras ambiente;
    ambiente.codigoUF = 35;
    // The added term is five minutes written as a fraction of a day.
    ambiente.agora = nfe::DataHoraDeQDateTime(QDateTime::currentDateTime()) + 5.0 / (24 * 60);
    int linhasErro = 0;
    // Each run overwrites linhasErro, so the count printed below is the last run's. It counts line
    // feeds in the returned text, not separate rule codes.
    const auto [regras, regras95] = mede(200, [&] { linhasErro = int(nfe::ErrosRegrasNegocio(doc, ambiente).count(QLatin1Char('\n'))); });
    std::printf("regras de negócio, NF-e de %d itens (%d linhas de erro): mediana %.3f ms, p95 %.3f ms (meta: <= 20 ms)\n", doc.det.Count(),
                linhasErro, regras, regras95);

    nfe::TNFeW w(doc);
    w.GerarXml();
    // The conversion takes the XML that GerarXml has just left in the generator, so that call has
    // to come first. The prefixed line counts towards linhas and so towards the lines per second.
    const QString txt = QStringLiteral("NOTAFISCAL|1\r\n") + nfe::XmlParaTxt(w.Gerador.ArquivoFormatoXML);
    const int linhas = int(txt.count(QLatin1Char('\n')));
    nfe::TFisNFe motor;
    const auto [leitura, leitura95] = mede(50, [&] {
        // Emptying the list before each load keeps the 50 runs alike and lets the check below
        // expect exactly one note, the last one read.
        motor.NotasFiscais.Clear();
        motor.NotasFiscais.LoadFromTXT(txt);
    });
    // A partial read would look fast, so its timing is not printed: the note and item counts must
    // match the source document or the run ends with status 1.
    if (motor.NotasFiscais.Count() != 1 || motor.NotasFiscais[0].NFe.det.Count() != doc.det.Count()) {
        std::fprintf(stderr, "leitura do TXT incompleta\n");
        return 1;
    }
    std::printf("TXT 4.00 de %d linhas lido no documento: mediana %.3f ms, p95 %.3f ms (meta: <= 100 ms), %.0f linhas/s (meta: >= 50.000)\n",
                linhas, leitura, leitura95, linhas / (leitura / 1000));
    return 0;
}
