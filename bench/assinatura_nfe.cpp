// Sign and verify a 100-item NF-e with the A1 certificate: median time of one sign + verify, and how
// many documents one core signs per second.

#include "fiscal/nfe/document/NFeW.h"
#include "platform/security/AssinaturaXml.h"
#include "platform/security/Certificado.h"
#include "tests/fiscal/nfe/Amostras.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    amostras::fixaFusoHorario();
    nfe::TNFe doc;
    amostras::cabecalhoNFe(doc);
    // Fills up to 100 by the document's own count, so the total holds whatever the header call put
    // there.
    while (doc.det.Count() < 100)
        amostras::itemCST(doc, nfe::TCSTICMS::cst00);
    nfe::TNFeW w(doc);
    w.GerarXml();
    const QByteArray xml = w.Gerador.ArquivoFormatoXML.toUtf8();

    Certificado cert;
    // Loaded once, outside the timed loop, so reading the certificate is in no figure.
    cert.carregaArquivoPfx(PkiTeste::instancia().pfxEmpresa, QString::fromLatin1(PkiTeste::kSenha));

    const int n = 400;
    std::vector<double> tempos;
    QElapsedTimer total;
    total.start();
    qint64 soAssinar = 0;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray assinado = AssinaturaXml::assina(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"), cert);
        // Read before the verification, so this sum holds signing alone, while the same timer runs
        // on and gives tempos both operations.
        soAssinar += t.nsecsElapsed();
        QString erro;
        // One failed verification ends the run with 1, so the figures appear only when all 400
        // signatures verified.
        if (!AssinaturaXml::verifica(assinado, QStringLiteral("infNFe"), erro)) {
            std::fprintf(stderr, "verificação falhou: %s\n", qPrintable(erro));
            return 1;
        }
        tempos.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("NF-e de %d itens, %lld bytes\n", doc.det.Count(), static_cast<long long>(xml.size()));
    // Positions in the sorted times: with n = 400 the median is index 200 and p95 index 380.
    std::printf("assinar + verificar: mediana %.3f ms, p95 %.3f ms (meta: mediana < 5 ms)\n", tempos[n / 2], tempos[n * 95 / 100]);
    // The sum is in nanoseconds: 2 s spent signing would give 400 / 2 = 200 per second.
    std::printf("assinaturas por segundo (um núcleo): %.0f (meta: >= 150)\n", n / (soAssinar / 1e9));
    return 0;
}
