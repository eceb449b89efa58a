// Times a 100-item portrait DANFE and an NFC-e receipt written to PDF. Usage: bench_danfe [folder]
// (the PDFs are kept in the folder when one is given).
#include "Amostras.h"

#include "fiscal/nfe/danfe/DANFCeFortes.h"
#include "fiscal/nfe/danfe/DANFeRL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace nfe;
using namespace nfe::danfe;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString pasta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();

    TNFe nfe;
    amostras::preencheNFe(nfe, 100);
    TFisNFeDANFeRL danfe;
    TfrlDANFeRLRetrato().SalvarPDF(danfe, nfe, pasta + QStringLiteral("/aquecimento.pdf"));   // fonts loaded once
    const int voltas = 10;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < voltas; ++i) TfrlDANFeRLRetrato().SalvarPDF(danfe, nfe, pasta + QStringLiteral("/danfe100.pdf"));
    std::printf("DANFE retrato, 100 itens, PDF: %.1f ms\n", double(t.elapsed()) / voltas);

    TNFe nfce;
    amostras::preencheNFCe(nfce);
    TFisNFeDANFCeFortes dfce;
    dfce.SetPathPDF(pasta + QStringLiteral("/"));
    dfce.ImprimirDANFEPDF(&nfce);
    t.restart();
    for (int i = 0; i < voltas; ++i) dfce.ImprimirDANFEPDF(&nfce);
    std::printf("DANFC-e, PDF: %.1f ms\n", double(t.elapsed()) / voltas);

    for (TTipoImpressao tipo : {TTipoImpressao::tiPaisagem, TTipoImpressao::tiSimplificado}) {
        TNFe n;
        amostras::preencheNFe(n, 30);
        danfe.SetTipoDANFE(tipo);
        danfe.SetPathPDF(pasta + QStringLiteral("/"));
        danfe.SetNomeDocumento(tipo == TTipoImpressao::tiPaisagem ? QStringLiteral("paisagem.pdf") : QStringLiteral("simplificado.pdf"));
        danfe.ImprimirDANFEPDF(&n);
    }
    return 0;
}
