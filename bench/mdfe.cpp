// Times the command monitor from the entry file appearing (renamed into place, as the main program
// delivers it) to the answer file written, for a cargo manifest of 100 NF-e keys (one per unloading
// municipality) and 20 CT-e authorised by the local test service (mutual TLS): read, document,
// sign, schema check, send, file, answer. Prints the median and the worst.

#include "bench/EntregaMonitor.h"
#include "fiscal/monitor/MonitorFiscal.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "platform/core/Codificacao.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Caminhos.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a 44-digit access key: 43 digits of base plus the check digit calculated over them. The
// number is padded to nine digits, so 100001 becomes 000100001; a longer one would not be cut and
// would make the key too long.
QString chaveDoc(const QString& modelo, int numero)
{
    const QString base = QStringLiteral("35260311222333000181") + modelo + QStringLiteral("001")
        + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("100000001");
    int dv = 0;
    nfe::CalcularDigitoChave(dv, base);
    return base + QString::number(dv);
}

// The document as the issuing window writes it.
QString manifesto(int numero)
{
    // The whole text is a single command: the first item opens the parenthesis and the quote, and
    // the last one, the contact's telephone, closes them. Each key belongs to the section heading
    // above it, and names such as CNPJ, UF and fone come up in more than one, so the order of the
    // items carries meaning.
    QStringList l = {QStringLiteral("MDFe.CRIARENVIARMDFE(\"[infMDFe]"), QStringLiteral("versao=3.0"), QStringLiteral("[ide]"), QStringLiteral("cUF=35"),
                     QStringLiteral("tpAmb=1"), QStringLiteral("tpEmit=2"), QStringLiteral("mod=58"), QStringLiteral("serie=1"),
                     QStringLiteral("nMDF=%1").arg(numero), QStringLiteral("cMDF=15468547"), QStringLiteral("modal=01"),
                     QStringLiteral("dhemi=10/03/2026 10:30:15"), QStringLiteral("tpEmis=1"), QStringLiteral("procEmi=0"), QStringLiteral("verProc=3.0"),
                     QStringLiteral("UFIni=SP"), QStringLiteral("UFFim=MG"), QStringLiteral("tpTransp=0"), QStringLiteral("[perc001]"),
                     QStringLiteral("UFPer=SP"), QStringLiteral("[perc002]"), QStringLiteral("UFPer=MG"), QStringLiteral("[CARR001]"),
                     QStringLiteral("cMunCarrega=3550308"), QStringLiteral("xMunCarrega=São Paulo"), QStringLiteral("dhIniViagem=10/03/2026 10:30:15"),
                     QStringLiteral("[emit]"), QStringLiteral("CNPJ=11222333000181"), QStringLiteral("IE=110042490114"), QStringLiteral("Xnome=LOJA MODELO LTDA"),
                     QStringLiteral("XFant=Loja Modelo"), QStringLiteral("XLgr=Rua Augusta"), QStringLiteral("nro=100"), QStringLiteral("XCpl="),
                     QStringLiteral("XBairro=Consolação"), QStringLiteral("cMun=3550308"), QStringLiteral("xMun=São Paulo"), QStringLiteral("CEP=01305000"),
                     QStringLiteral("UF=SP"), QStringLiteral("fone=1133334444"), QStringLiteral("infModal versaoModal=\"3.00\""), QStringLiteral("[Rodo]"),
                     QStringLiteral("codAgPorto=00000"), QStringLiteral("[infANTT]"), QStringLiteral("RNTRC=12345678"), QStringLiteral("[veicTracao]"),
                     QStringLiteral("cInt=1"), QStringLiteral("placa=ABC1D23"), QStringLiteral("UF=SP"), QStringLiteral("RENAVAM=00912345678"),
                     QStringLiteral("tara=7000"), QStringLiteral("capKG=14000"), QStringLiteral("capM3=60"), QStringLiteral("[moto001]"),
                     QStringLiteral("xNome=JOAO CARRETEIRO"), QStringLiteral("CPF=52998224725")};
    // Key numbers are numero * 1000 + n, so manifest 100 uses 100001 to 100100 and manifest 101
    // starts at 101001: no NF-e key is repeated between runs.
    for (int n = 1; n <= 100; ++n)
        l << QStringLiteral("[DESC%1]").arg(n, 3, 10, QLatin1Char('0')) << QStringLiteral("cMunDescarga=3106200") << QStringLiteral("xMunDescarga=Belo Horizonte")
          << QStringLiteral("[infNFe%1001]").arg(n, 3, 10, QLatin1Char('0')) << QStringLiteral("chNFe=") + chaveDoc(QStringLiteral("55"), numero * 1000 + n);
    // The CT-e all go under the first unloading municipality, in sections infCTe001001 to
    // infCTe001020. Their numbers coincide with those of the first NF-e, but model 57 in place of
    // 55 keeps the keys different.
    for (int m = 1; m <= 20; ++m)
        l << QStringLiteral("[infCTe001%1]").arg(m, 3, 10, QLatin1Char('0')) << QStringLiteral("chCTe=") + chaveDoc(QStringLiteral("57"), numero * 1000 + m);
    // The totals 20 and 100 are written by hand and must match the two loops above.
    l << QStringLiteral("[tot]") << QStringLiteral("qCTe=20") << QStringLiteral("qNFe=100") << QStringLiteral("vCarga=123456.7800") << QStringLiteral("cUnid=01")
      << QStringLiteral("qCarga=18500.5") << QStringLiteral("[infAdic]") << QStringLiteral("infCpl=Carga fracionada") << QStringLiteral("infAdFisco=")
      << QStringLiteral("[infRespTec]") << QStringLiteral("CNPJ=11222333000181") << QStringLiteral("xContato=LOJA MODELO LTDA")
      << QStringLiteral("email=fiscal@lojamodelo.com.br") << QStringLiteral("fone=1133334444)");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// Sets up folders, time zone, test service and monitor, in that order, then delivers one manifest
// at a time, taking the answer to each before sending the next.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int vezes = argc > 1 ? atoi(argv[1]) : 30;
    // Declared before the service and the monitor, so it is destroyed after them and the folder is
    // still there while they shut down.
    QTemporaryDir raiz;
    CofreSegredos::defineArquivoChave(raiz.filePath(QStringLiteral("chave")));
    // Must precede the call to mapeia below, which turns the Windows path into a real folder.
    Caminhos::defineRaizDados(raiz.path());
    // The manifest's times carry no offset; a fixed zone keeps the result from depending on the
    // machine's own setting.
    nfe::TimeZoneConfGlobal().SetModoDeteccao(nfe::TTimeZoneModoDeteccao::tzManual);
    nfe::TimeZoneConfGlobal().SetTimeZoneStr(QStringLiteral("-03:00"));
    ServicoSefaz servico;
    const QString pasta = QStringLiteral("C:\\MonitorFiscalNF\\");
    ConfiguraMotorTeste(Caminhos::mapeia(pasta), servico, raiz.path());
    monitor::MonitorFiscal m(pasta);
    m.Inicia(60000);

    std::vector<qint64> tempos;
    int erros = 0;
    // Runs vezes + 1 times, since the first delivery is not measured: 31 deliveries give 30 times.
    // Each has its own manifest number, from 100 on.
    for (int i = 0; i <= vezes; ++i) {
        const EntregaMedida e = EntregaAoMonitor(m.PastaLocal(), QStringLiteral("ENT_MDFe.txt"), QStringLiteral("SAI_MDFe.txt"), manifesto(100 + i));
        // CStat=100 is the status of an authorised document. With anything else the run counts as
        // an error and the start of the answer goes to stderr, but its time still enters the
        // figures; an error in the unmeasured first run counts too.
        if (!e.resposta.contains(QStringLiteral("CStat=100"))) {
            ++erros;
            fprintf(stderr, "%s\n", qPrintable(e.resposta.left(300)));
        }
        if (i > 0)   // the first run loads certificate and schemas
            tempos.push_back(e.ms);
    }
    // Sorting puts the worst time last and the median in the middle; with an even count the upper
    // of the two middle values is taken, so 30 times give the sixteenth.
    std::sort(tempos.begin(), tempos.end());
    printf("MDF-e de 100 NF-e e 20 CT-e, arquivo de entrada -> resposta (%d vezes): mediana %lld ms, pior %lld ms, erros %d\n", vezes,
           static_cast<long long>(tempos[tempos.size() / 2]), static_cast<long long>(tempos.back()), erros);
    // Slow answers do not fail the run, whereas a single one without authorisation does.
    return erros ? 1 : 0;
}
