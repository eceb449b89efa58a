// Times a 100-item portrait DANFE and an NFC-e receipt written to PDF. Usage: bench_danfe [folder]
// (the PDFs are kept in the folder when one is given).
#include "Amostras.h"

#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/DANFeRL.h"
#include "fiscal/nfe/danfe/Formatacao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace nfe;
using namespace nfe::danfe;

// The portrait DANFE and the receipt are each printed once untimed and then ten times under the
// clock, and the mean is shown. The event and number-voiding sheets share one single-run figure,
// and the landscape and simplified layouts are only written, not timed.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // with it the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Removed with its contents when main returns, so without a folder argument the PDFs written
    // there go too.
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
    // elapsed() counts whole milliseconds, so dividing by the ten rounds gives steps of 0.1 ms:
    // 1234 ms in total prints as 123.4.
    std::printf("DANFE retrato, 100 itens, PDF: %.1f ms\n", double(t.elapsed()) / voltas);

    TNFe nfce;
    amostras::preencheNFCe(nfce);
    TFisNFeDANFCeRelatorio dfce;
    dfce.SetPathPDF(pasta + QStringLiteral("/"));
    // Untimed first print, so that what the receipt sets up only once stays out of the mean below.
    dfce.ImprimirDANFEPDF(&nfce);
    t.restart();
    for (int i = 0; i < voltas; ++i) dfce.ImprimirDANFEPDF(&nfce);
    std::printf("DANFC-e, PDF: %.1f ms\n", double(t.elapsed()) / voltas);
    // Changed only after the timed loop: the figure above is for the receipt without this flag.
    dfce.ImprimeQRCodeLateral = true;
    dfce.SetNomeDocumento(QStringLiteral("nfce-lateral.pdf"));
    dfce.ImprimirDANFEPDF(&nfce);

    EventoImpresso cce;
    cce.chNFe = SoNumeros(nfe.infNFe.ID);
    // Event Id: "ID", the event type, the access key and the sequence in two digits. The type and
    // the final 01 repeat tpEvento and nSeqEvento by hand, so change them together.
    cce.Id = QStringLiteral("ID110110") + cce.chNFe + QStringLiteral("01");
    cce.tpEvento = QStringLiteral("110110");
    cce.nSeqEvento = 1;
    cce.xCondUso = QStringLiteral("A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
                                  "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que "
                                  "o erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base "
                                  "de calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a "
                                  "correcao de dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de "
                                  "emissao ou de saida.");
    cce.xCorrecao = QStringLiteral("ONDE SE LE PESO BRUTO 10 KG;LEIA-SE PESO BRUTO 12 KG");
    cce.cStat = 135;
    cce.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
    cce.nProt = QStringLiteral("135260000099999");
    t.restart();
    TfrlDANFeEventoRLRetrato::SalvarPDF(danfe, cce, &nfe, pasta + QStringLiteral("/evento.pdf"));
    InutilizacaoImpressa inut;
    inut.cUF = 35; inut.ano = 26; inut.modelo = 55; inut.serie = 1; inut.nNFIni = 10; inut.nNFFin = 15; inut.cStat = 102;
    inut.xMotivo = QStringLiteral("Inutilizacao de numero homologado");
    inut.nProt = QStringLiteral("135260000011111");
    inut.xJust = QStringLiteral("NUMERACAO PULADA POR FALHA NO SISTEMA DE EMISSAO");
    TfrmNFeDAInutRLRetrato::SalvarPDF(danfe, inut, &nfe, pasta + QStringLiteral("/inutilizacao.pdf"));
    // One run of both sheets with no warm-up, in whole milliseconds; not comparable with the means
    // above.
    std::printf("Evento e inutilização, PDF: %lld ms\n", t.elapsed());

    for (TTipoImpressao tipo : {TTipoImpressao::tiPaisagem, TTipoImpressao::tiSimplificado}) {
        TNFe n;
        amostras::preencheNFe(n, 30);
        danfe.SetTipoDANFE(tipo);
        danfe.SetPathPDF(pasta + QStringLiteral("/"));
        // Both passes write to the same folder, so each layout needs its own name or the second
        // would replace the first.
        danfe.SetNomeDocumento(tipo == TTipoImpressao::tiPaisagem ? QStringLiteral("paisagem.pdf") : QStringLiteral("simplificado.pdf"));
        danfe.ImprimirDANFEPDF(&n);
    }
    return 0;
}
