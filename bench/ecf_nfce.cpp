// The point-of-sale closing of a 50-item sale on the embedded engine: F8 on the sale screen, paid
// in cash in the payment closing, the NFC-e composed from the database, signed, validated, sent to
// the local tax-authority test service (mutual TLS) and authorised, recorded (key, file, XML,
// closing date), the DANFC-e laid out and sent to the (recorded) printer, the stock of the 50
// products brought up to date twice (the NFC-e form's and the closing's stock windows) and the
// screen handed back empty. Also the DANFC-e of the stored XML written as PDF. Goal: ≤ 1 s.
//   bench_ecf_nfce [vendas]
#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/MotorFisNFe.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "pos/formPrincipal.h"
#include "tests/pos/comum/AmbienteNFCe.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int vendas = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    AmbienteNFCe a;
    QList<int> produtos;
    for (int i = 0; i < 50; ++i) produtos << a.produto(QStringLiteral("PRODUTO DE TESTE %1").arg(i + 1), 1.5 + i);
    auto tela = a.abreTelaComStatus();
    Tela s(tela.get());

    std::vector<double> tempos, pdfs;
    for (int v = 0; v <= vendas; ++v) {   // the first sale warms up (certificate, schemas, TLS)
        QList<QPair<int, double>> linhas;
        for (int id : produtos) linhas.append({id, 2});
        const int venda = a.vendaNaTela(*tela, linhas);
        a.dialogos.naJanela(Tela::roteiro([](Tela& f) {
            f.clica(QStringLiteral("btnDinheiro"));
            f.tecla(Qt::Key_F8);
        }));
        for (int i = 0; i < 3; ++i) a.dialogos.naJanela(AmbienteNFCe::esperaFechar());
        QElapsedTimer t;
        t.start();
        s.tecla(Qt::Key_F8);
        const double ms = t.nsecsElapsed() / 1e6;
        const QString status = a.texto(QStringLiteral("SELECT STATUS_NFE_NFCE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda});
        if (status != QLatin1String("A") || tela->IdMovimento() != 0) {
            std::printf("ERRO: venda %d não autorizada (%s): %s\n", venda, qPrintable(status), qPrintable(a.dialogos.textos().join(QLatin1Char('|'))));
            return 1;
        }
        QElapsedTimer p;
        p.start();
        nfe::TFisNFe motor;
        motor.NotasFiscais.LoadFromString(a.texto(QStringLiteral("SELECT XML_ARQUIVO FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}));
        nfe::danfe::TFisNFeDANFCeRelatorio cupom;
        cupom.SetPathPDF(a.pasta.filePath(QStringLiteral("pdf")));
        {
            nfe::danfe::MotorFisNFe ligacao(motor, cupom);
            cupom.ImprimirDANFEPDF();
        }
        const double msPdf = p.nsecsElapsed() / 1e6;
        if (v == 0) continue;
        tempos.push_back(ms);
        pdfs.push_back(msPdf);
    }
    const auto resumo = [](const char* nome, std::vector<double> t) {
        std::sort(t.begin(), t.end());
        double soma = 0;
        for (double x : t) soma += x;
        std::printf("%s: média %.0f ms, mediana %.0f ms, pior %.0f ms (%zu vendas)\n", nome, soma / t.size(), t[t.size() / 2], t.back(),
                    t.size());
    };
    resumo("F8 → pago, NFC-e autorizada, gravada, DANFC-e impresso, estoque, tela vazia", tempos);
    resumo("DANFC-e do XML gravado em PDF", pdfs);
    std::printf("Meta: ≤ 1000 ms por venda de 50 itens.\n");
    return 0;
}
