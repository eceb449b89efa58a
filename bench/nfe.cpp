// Times building and writing a 100-item NF-e, validating it against the schema (parsed once), and
// reading NF-e files of 100 and 5,000 items and one with a 20 MB text into the document list (that one
// also written back as XML).
// Prints the median of each over many runs.

#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/document/NFeW.h"
#include "fiscal/nfe/document/ValidadorSchema.h"
#include "fiscal/nfe/ws/FisNFe.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string_view>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace nfe;

namespace {

// Fills an empty note with fixed data, so each call with the same count describes the same
// document. Items are appended, not replaced, which is why callers pass a fresh TNFe. The totals
// near the end are constants that match the default count: 100 items of 100 make 10000.
void monta(TNFe& nfe, int itens = 100)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.ide;
    ide.cUF = 35;
    ide.cNF = 12345679;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = 1534;
    ide.dEmi = EncodeDateTime(2024, 5, 10, 14, 30, 0);
    ide.tpNF = TTipoNF::tnSaida;
    ide.cMunFG = 3550308;
    ide.tpImp = TTipoImpressao::tiRetrato;
    ide.tpAmb = TTipoAmbiente::taHomologacao;
    ide.indPres = TPresencaComprador::pcPresencial;
    ide.verProc = QStringLiteral("Balcora 1.0");
    nfe.Emit.CNPJCPF = QStringLiteral("11222333000181");
    nfe.Emit.xNome = QStringLiteral("Comércio de Utilidades Ltda");
    nfe.Emit.enderEmit.xLgr = QStringLiteral("Rua Augusta");
    nfe.Emit.enderEmit.nro = QStringLiteral("1500");
    nfe.Emit.enderEmit.xBairro = QStringLiteral("Consolação");
    nfe.Emit.enderEmit.cMun = 3550308;
    nfe.Emit.enderEmit.xMun = QStringLiteral("São Paulo");
    nfe.Emit.enderEmit.UF = QStringLiteral("SP");
    nfe.Emit.enderEmit.CEP = 1305100;
    nfe.Emit.IE = QStringLiteral("110042490114");
    nfe.dest.CNPJCPF = QStringLiteral("11444777000161");
    nfe.dest.xNome = QStringLiteral("Cliente Atacadista S.A.");
    // Reuses the emitter's address for the recipient, so it has to stay below the lines that fill
    // that address.
    nfe.dest.enderDest = nfe.Emit.enderEmit;
    nfe.dest.IE = QStringLiteral("110042490114");
    for (int i = 1; i <= itens; ++i) {
        // New appends the item to the note and the reference works on it in place, so nothing has
        // to be added back at the end of the loop.
        TDetCollectionItem& item = nfe.det.New();
        TProd& p = item.Prod;
        p.nItem = i;
        p.cProd = QString::number(1000 + i);
        p.xProd = QStringLiteral("Produto de teste número %1 com descrição longa").arg(i);
        p.NCM = QStringLiteral("22021000");
        p.CFOP = QStringLiteral("5102");
        p.uCom = p.uTrib = QStringLiteral("UN");
        // Two units at 50 give the product value of 100. With that same 100 as the tax base, each
        // rate and its tax are the same number: 18, 1.65 and 7.6.
        p.qCom = p.qTrib = Currency(2);
        p.vUnCom = p.vUnTrib = 50.0;
        p.vProd = Currency(100);
        TICMS& icms = item.Imposto.ICMS;
        icms.CST = TCSTICMS::cst00;
        icms.modBC = TModalidadeBC::dbiValorOperacao;
        icms.vBC = Currency(100);
        icms.pICMS = Currency(18);
        icms.vICMS = Currency(18);
        item.Imposto.PIS.vBC = item.Imposto.COFINS.vBC = Currency(100);
        item.Imposto.PIS.pPIS = Currency::deTextoOuZero(QStringLiteral("1.65"));
        item.Imposto.PIS.vPIS = Currency::deTextoOuZero(QStringLiteral("1.65"));
        item.Imposto.COFINS.pCOFINS = Currency::deTextoOuZero(QStringLiteral("7.6"));
        item.Imposto.COFINS.vCOFINS = Currency::deTextoOuZero(QStringLiteral("7.6"));
    }
    nfe.total.ICMSTot.vProd = nfe.total.ICMSTot.vNF = Currency(10000);
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TFormaPagamento::fpDinheiro;
    pag.vPag = Currency(10000);
    // No step here signs the note, so the signature fields are set directly. They have to be
    // present before the XML is generated, since the same document then goes through the schema
    // check.
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = nfe.signature.X509Certificate = QStringLiteral("QUJDRA==");
}

// Builds the XML text for the reading measurements, outside any timed section. The optional text
// goes into infCpl, which is how the 20 MB case gets its size.
QString documento(int itens, const QString& infCpl = QString())
{
    TNFe nfe;
    monta(nfe, itens);
    nfe.infAdic.infCpl = infCpl;
    TNFeW w(nfe);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

// CPU time of this thread in milliseconds: the figure does not depend on what else the machine runs.
double tempoCpu()
{
    // Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000,000 ns give 2000 + 500
    // = 2500. The clock counts the thread's total so far, so callers use the difference between
    // two readings.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The machine's load (1, 5 and 15 minutes, as /proc/loadavg), printed beside each figure.
const char* carga()
{
    // Static so that the returned pointer stays valid after the return. The next call overwrites
    // the text, so use it before calling again, with one call per printf.
    static char texto[64];
    double c[3] = {};
    // getloadavg returns how many values it obtained, or -1 on failure. With fewer than three, the
    // text says that the load is unknown.
    if (getloadavg(c, 3) != 3)
        return "carga ?";
    std::snprintf(texto, sizeof texto, "carga %.2f %.2f %.2f", c[0], c[1], c[2]);
    return texto;
}

// Sorts its own copy and returns the element at size / 2: of 300 times, the 151st smallest. The
// vector must not be empty.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A manual zone with a fixed offset, set before the first note is built, keeps the dates in
    // the XML from following the zone of the machine.
    TimeZoneConfGlobal().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    TimeZoneConfGlobal().SetTimeZoneStr(QStringLiteral("-03:00"));
    using relogio = std::chrono::steady_clock;
    // "20mb": only the reading of the document with a 20 MB text (to profile it alone).
    // "100": only the reading of the 100-item document.
    const bool so20Mb = argc > 1 && std::string_view(argv[1]) == "20mb";
    const bool so100 = argc > 1 && std::string_view(argv[1]) == "100";
    // With either argument, writing and validation still run, but a single time each, so that a
    // profile is filled mainly by the reading.
    const int kRodadas = so20Mb || so100 ? 1 : 300;

    std::vector<double> escrita;
    QByteArray xml;
    for (int i = 0; i < kRodadas; ++i) {
        // The time covers creating the note, filling it, generating the XML and converting it to
        // UTF-8. The note is new in each round because monta appends its items: a reused one would
        // hold 200 in the second round.
        const auto t0 = relogio::now();
        TNFe nfe;
        monta(nfe);
        TNFeW w(nfe);
        if (!w.GerarXml()) {
            std::fprintf(stderr, "alertas: %s\n", qPrintable(w.Gerador.ListaDeAlertas.join(QLatin1Char('\n'))));
            return 1;
        }
        xml = w.Gerador.ArquivoFormatoXML.toUtf8();
        escrita.push_back(std::chrono::duration<double, std::milli>(relogio::now() - t0).count());
    }

    QStringList erros;
    // This first call stays out of the timed loop so that parsing the schema does not weigh on the
    // figures. It also ends the run if the document is invalid, since the time of a rejected
    // document would say nothing about the goal.
    if (!ValidarXMLSchema(xml, QStringLiteral("nfe_v4.00.xsd"), &erros)) {   // parses the schema once
        std::fprintf(stderr, "schema: %s\n", qPrintable(erros.join(QLatin1Char('\n'))));
        return 1;
    }
    std::vector<double> validacao;
    // The result is not looked at here because the same bytes were accepted just above.
    for (int i = 0; i < kRodadas; ++i) {
        const auto t0 = relogio::now();
        ValidarXMLSchema(xml, QStringLiteral("nfe_v4.00.xsd"));
        validacao.push_back(std::chrono::duration<double, std::milli>(relogio::now() - t0).count());
    }
    std::printf("NF-e de 100 itens (%lld bytes)\n", static_cast<long long>(xml.size()));
    std::printf("montar e escrever: mediana %.3f ms (meta < 1 ms; %s)\n", mediana(escrita), carga());
    std::printf("validar no schema: mediana %.3f ms (meta < 5 ms; %s)\n", mediana(validacao), carga());

    // Reading into the document list (the main program's LoadFromFile), from the file's bytes.
    QTemporaryDir pasta;
    TFisNFe motor;
    // Writes the text to a file, loads that file the given number of times and prints the medians
    // beside the goal. Each call overwrites the same nfe.xml and uses the same engine. With
    // deVolta, each round also times generating the XML from the note just read.
    auto leitura = [&](const char* titulo, const QString& texto, int rodadas, double meta, bool deVolta = false) {
        const QString arquivo = pasta.filePath(QStringLiteral("nfe.xml"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(texto.toUtf8());
        // Closing flushes the buffered bytes, so the engine finds the complete file. The size
        // printed later can still be read from the closed QFile.
        f.close();
        std::vector<double> t, cpu, cpuVolta, tVolta;
        for (int i = 0; i < rodadas; ++i) {
            // Emptied before the clocks start, so that freeing the previous round's document is
            // not counted and index 0 is the note just loaded.
            motor.NotasFiscais.Clear();
            const auto t0 = relogio::now();
            // The CPU reading starts after the wall clock and stops before it, so the CPU time
            // covers the load alone. Wall time well above CPU time points to waiting or to a busy
            // machine.
            const double c0 = tempoCpu();
            motor.NotasFiscais.LoadFromFile(arquivo);
            cpu.push_back(tempoCpu() - c0);
            t.push_back(std::chrono::duration<double, std::milli>(relogio::now() - t0).count());
            if (!deVolta) continue;
            // The document read written back as XML (the text so far must not be copied per field).
            const auto t1 = relogio::now();
            const double c1 = tempoCpu();
            motor.NotasFiscais[0].GerarXML();
            cpuVolta.push_back(tempoCpu() - c1);
            tVolta.push_back(std::chrono::duration<double, std::milli>(relogio::now() - t1).count());
        }
        std::printf("ler %s (%lld KB, %d itens lidos): mediana %.3f ms de CPU, %.3f ms de relógio (meta <= %.0f ms; %s)\n", titulo,
                    static_cast<long long>(f.size() / 1024), motor.NotasFiscais[0].NFe.det.Count(), mediana(cpu), mediana(t), meta, carga());
        if (deVolta)
            std::printf("  e gravar de volta em XML: mediana %.3f ms de CPU, %.3f ms de relógio\n", mediana(cpuVolta), mediana(tVolta));
    };
    // The number of readings is held to at least 1 because mediana needs a value: an argument of
    // "0", or one that is not a number, makes atoi return 0 and gives one reading.
    if (so100) {
        // A second argument gives the number of readings (fewer under a profiler).
        leitura("NF-e de 100 itens", documento(100), argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000, 2);
        return 0;
    }
    // The "20mb" argument skips these two readings. The one after them runs in both cases.
    if (!so20Mb) {
        leitura("NF-e de 100 itens", documento(100), 200, 2);
        leitura("NF-e de 5.000 itens", documento(5000), 15, 100);
    }
    // The text has 20 × 1024 × 1024 = 20,971,520 letters, each one byte in UTF-8, so the file is
    // slightly larger than 20 MB. The last argument turns on the timing of writing the document
    // back.
    leitura("NF-e de 100 itens com texto de 20 MB", documento(100, QString(20 * 1024 * 1024, QLatin1Char('x'))), 5, 600, true);
    return 0;
}
