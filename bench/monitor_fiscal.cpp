// Times the command monitor from the entry file appearing (renamed into place, as the main program
// delivers it) to the answer file written, for a 100-item NF-e authorised by the local test service
// (mutual TLS): read, document, sign, validate, send, file, answer. Prints the median and the worst.

#include "bench/EntregaMonitor.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "platform/core/Codificacao.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int vezes = argc > 1 ? atoi(argv[1]) : 30;
    QTemporaryDir raiz;
    CofreSegredos::defineArquivoChave(raiz.filePath(QStringLiteral("chave")));
    Caminhos::defineRaizDados(raiz.path());
    nfe::TimeZoneConfGlobal().SetModoDeteccao(nfe::TTimeZoneModoDeteccao::tzManual);
    nfe::TimeZoneConfGlobal().SetTimeZoneStr(QStringLiteral("-03:00"));
    ServicoSefaz servico;
    servico.defineConsultasEmProcessamento(0);
    const QString pasta = QStringLiteral("C:\\MonitorFiscalNF\\");
    ConfiguraMotorTeste(Caminhos::mapeia(pasta), servico, raiz.path());
    monitor::MonitorFiscal m(pasta);
    m.Inicia(60000);

    std::vector<qint64> tempos;
    int erros = 0;
    for (int i = 0; i <= vezes; ++i) {
        Documento d;
        d.numero = 1000 + i;
        d.cNF = 1000 + i;
        d.itens = 100;
        const EntregaMedida e = EntregaAoMonitor(m.PastaLocal(), QStringLiteral("ent.txt"), QStringLiteral("sai.txt"), ComandoDocumento(d));
        if (!e.resposta.contains(QStringLiteral("cStat=100"))) {
            ++erros;
            fprintf(stderr, "%s\n", qPrintable(e.resposta.left(300)));
        }
        if (i > 0)   // the first run loads certificate and schemas
            tempos.push_back(e.ms);
    }
    std::sort(tempos.begin(), tempos.end());
    printf("NF-e de 100 itens, arquivo de entrada -> resposta (%d vezes): mediana %lld ms, pior %lld ms, erros %d\n", vezes,
           static_cast<long long>(tempos[tempos.size() / 2]), static_cast<long long>(tempos.back()), erros);
    return erros ? 1 : 0;
}
