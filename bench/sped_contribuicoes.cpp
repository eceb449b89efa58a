// EFD-Contribuições file of about 1,000,000 lines: one establishment (C010) with 100,000 notes
// (C100) of 9 items (C170) each, filled and written in slices of 1,000 notes. Prints the time and
// the resident memory at each quarter, which must stay flat.
#include "fiscal/files/sped/FisSPEDPisCofins.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Resident memory of this process, taken from the second field of statm, which counts pages. Each
// page is taken as 4 kB, so 2560 pages print as 10240. If the file can't be opened or has fewer
// than two fields the result is 0, which in the output means not measured.
long memoriaKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> p = f.readAll().split(' ');
    return p.size() > 1 ? p.at(1).toLong() * 4 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int notas = argc > 1 ? atoi(argv[1]) : 100000;
    // The directory and the file written in it are removed when main returns, so the result has to
    // be measured before that.
    QTemporaryDir dir;
    Sped::EPC::TFisSPEDPisCofins sped;
    sped.SetArquivo(dir.filePath(QStringLiteral("piscofins.txt")));
    sped.SetDT_INI(QDate(2019, 3, 1));
    sped.SetDT_FIN(QDate(2019, 3, 31));
    QElapsedTimer t;
    t.start();
    sped.IniciaGeracao();
    Sped::Registro& r0 = sped.Bloco_0.PegaRegistro0000();
    r0["COD_VER"] = QStringLiteral("005");
    r0["NOME"] = QStringLiteral("Empresa de teste");
    r0["CNPJ"] = QStringLiteral("11222333000181");
    r0["UF"] = QStringLiteral("SP");
    r0["COD_MUN"] = 3550308;
    Sped::Registro& estabelecimento = sped.Bloco_0.NovoRegistro0140();
    estabelecimento["CNPJ"] = QStringLiteral("11222333000181");
    estabelecimento["NOME"] = QStringLiteral("Empresa de teste");
    // The participants and items the notes name, declared as the validator requires.
    for (int k = 0; k < 500; ++k) {
        Sped::Registro& p = sped.Bloco_0.NovoRegistro0150();
        p["COD_PART"] = QStringLiteral("C%1").arg(k);
        p["NOME"] = QStringLiteral("Cliente %1").arg(k);
        p["COD_PAIS"] = QStringLiteral("01058");
        p["COD_MUN"] = 3550308;
    }
    Sped::Registro& un = sped.Bloco_0.NovoRegistro0190();
    un["UNID"] = QStringLiteral("UN");
    un["DESCR"] = QStringLiteral("Unidade");
    // P1 to P9 are the nine codes that the C170 loop uses in each note.
    for (int i = 1; i <= 9; ++i) {
        Sped::Registro& item = sped.Bloco_0.NovoRegistro0200();
        item["COD_ITEM"] = QStringLiteral("P%1").arg(i);
        item["DESCR_ITEM"] = QStringLiteral("Produto %1").arg(i);
        item["UNID_INV"] = QStringLiteral("UN");
        item["TIPO_ITEM"] = 0;
    }
    sped.Bloco_C.SetIND_MOV(0);
    // The establishment is opened once, ahead of the first C100. The calls take no parent, so the
    // order in which records are added is what ties notes to it.
    sped.Bloco_C.NovoRegistro(QStringLiteral("C010"))["CNPJ"] = QStringLiteral("11222333000181");
    const QDate dia(2019, 3, 15);
    for (int n = 1; n <= notas; ++n) {
        Sped::Registro& c100 = sped.Bloco_C.NovoRegistro(QStringLiteral("C100"));
        c100["IND_OPER"] = 1;
        c100["COD_PART"] = QStringLiteral("C%1").arg(n % 500);
        c100["COD_MOD"] = QStringLiteral("55");
        c100["SER"] = QStringLiteral("1");
        c100["NUM_DOC"] = QString::number(n);
        // The fixed part has 25 digits and the note number is padded with zeros to 19, which gives
        // the 44 digits of an NF-e key and a different key for each note.
        c100["CHV_NFE"] = QStringLiteral("3519031122233300018155001%1").arg(n, 19, 10, QLatin1Char('0'));
        c100["DT_DOC"] = dia;
        c100["DT_E_S"] = dia;
        c100["VL_DOC"] = Currency(900);
        c100["VL_MERC"] = Currency(900);
        // The note's taxes agree with its nine items: 9 x 1.65 = 14.85, passed here as 148500
        // ten-thousandths, and 9 x 7.6 = 68.40 on the next line.
        c100["VL_PIS"] = Currency::deRaw(148500);
        c100["VL_COFINS"] = Currency(684) / 10;
        for (int i = 1; i <= 9; ++i) {
            Sped::Registro& c170 = sped.Bloco_C.NovoRegistro(QStringLiteral("C170"));
            c170["NUM_ITEM"] = QString::number(i);
            c170["COD_ITEM"] = QStringLiteral("P%1").arg(i);
            c170["QTD"] = 1.0;
            c170["UNID"] = QStringLiteral("UN");
            c170["VL_ITEM"] = Currency(100);
            c170["CST_ICMS"] = 1;
            c170["CFOP"] = QStringLiteral("5102");
            c170["CST_PIS"] = 0;
            c170["VL_BC_PIS"] = 100.0;
            c170["ALIQ_PIS"] = 1.65;
            c170["VL_PIS"] = 1.65;
            c170["CST_COFINS"] = 0;
            c170["VL_BC_COFINS"] = 100.0;
            c170["ALIQ_COFINS"] = 7.6;
            c170["VL_COFINS"] = 7.6;
        }
        // The slice is written before the quarter's line is printed, so at the default 100,000
        // notes each memory figure is taken just after a write, with no partly filled slice.
        if (n % 1000 == 0) sped.GravaBloco_C(false);
        if (n % (notas / 4) == 0) std::printf("%3d%%  %6.2f s  memória %ld kB\n", n * 100 / notas, t.elapsed() / 1000.0, memoriaKb());
    }
    sped.GeraArquivoTXT();
    // The time is taken before the file is read back, so counting the lines doesn't weigh on the
    // result.
    const double s = t.elapsed() / 1000.0;
    QFile f(dir.filePath(QStringLiteral("piscofins.txt")));
    f.open(QIODevice::ReadOnly);
    qint64 linhas = 0;
    // Reads one line at a time to keep the final memory figure free of the file's size. With the
    // default count, 100,000 x (1 + 9) gives 1,000,000 lines, plus the header, register and
    // closing records.
    while (!f.atEnd()) { f.readLine(); ++linhas; }
    std::printf("EFD-Contribuições: %lld linhas, %.1f MB, %.2f s, memória final %ld kB\n", linhas, f.size() / 1e6, s, memoriaKb());
    return 0;
}
