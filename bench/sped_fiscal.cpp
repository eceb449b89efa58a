// EFD ICMS/IPI file of about 1,000,000 lines: 100,000 notes (C100) with 8 items (C170) and one
// total (C190) each, filled and written in slices of 1,000 notes. Prints the time and the resident
// memory at each quarter, which must stay flat.
#include "fiscal/files/sped/FisSPEDFiscal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {
// Takes the resident page count, the second field of statm, and converts it at 4 kB a page: 5000
// pages give 20000 kB. A result of 0 means the file could not be read or split, not that the
// memory is empty.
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
    // The first argument replaces the number of notes. The slices, the quarters and the assessment
    // in block E all follow from it.
    const int notas = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    Sped::TFisSPEDFiscal sped;
    sped.SetArquivo(dir.filePath(QStringLiteral("efd.txt")));
    sped.SetDT_INI(QDate(2019, 3, 1));
    sped.SetDT_FIN(QDate(2019, 3, 31));
    QElapsedTimer t;
    t.start();
    // The path and the period are already set when generation begins, and the clock is already
    // running, so the header and register records count in the time.
    sped.IniciaGeracao();
    Sped::Registro& r0 = sped.Bloco_0.PegaRegistro0000();
    r0["COD_VER"] = "013";
    r0["NOME"] = "Empresa de teste";
    r0["CNPJ"] = "11222333000181";
    r0["UF"] = "SP";
    r0["COD_MUN"] = 3550308;
    r0["IE"] = "110042490114";
    r0["IND_PERFIL"] = "A";
    r0["IND_ATIV"] = 1;
    // The accountant, and the participants, unit and items the notes name, declared as the
    // validator requires.
    sped.Bloco_0.PegaRegistro0001()["IND_MOV"] = 0;
    Sped::Registro& contador = sped.Bloco_0.PegaRegistro0100();
    contador["NOME"] = "Escritorio Contabil";
    contador["CPF"] = "52998224725";
    contador["CRC"] = "1SP123456";
    contador["CEP"] = "01001000";
    contador["END"] = "Praca da Se";
    contador["NUM"] = "10";
    contador["COD_MUN"] = 3550308;
    // Declares C0 to C499, which covers the values of n % 500 used as COD_PART in the notes.
    for (int k = 0; k < 500; ++k) {
        Sped::Registro& p = sped.Bloco_0.NovoRegistro0150();
        p["COD_PART"] = QStringLiteral("C%1").arg(k);
        p["NOME"] = QStringLiteral("Cliente %1").arg(k);
        p["COD_PAIS"] = QStringLiteral("01058");
        p["CNPJ"] = QStringLiteral("11444777000161");
        p["COD_MUN"] = 3550308;
        p["END"] = QStringLiteral("Rua do Comercio");
        p["NUM"] = QStringLiteral("50");
    }
    Sped::Registro& un = sped.Bloco_0.NovoRegistro0190();
    un["UNID"] = QStringLiteral("UN");
    un["DESCR"] = QStringLiteral("Unidade");
    // P1 to P8 are the codes of the eight items in each note, and their unit is the UN declared
    // just above.
    for (int i = 1; i <= 8; ++i) {
        Sped::Registro& item = sped.Bloco_0.NovoRegistro0200();
        item["COD_ITEM"] = QStringLiteral("P%1").arg(i);
        item["DESCR_ITEM"] = QStringLiteral("Produto %1").arg(i);
        item["UNID_INV"] = QStringLiteral("UN");
        item["TIPO_ITEM"] = 0;
        item["COD_NCM"] = QStringLiteral("82052000");
    }
    sped.Bloco_C.PegaRegistroC001()["IND_MOV"] = 0;
    const QDate dia(2019, 3, 15);
    for (int n = 1; n <= notas; ++n) {
        Sped::Registro& c100 = sped.Bloco_C.NovoRegistroC100();
        c100["IND_OPER"] = 1;
        c100["IND_EMIT"] = 0;
        c100["COD_PART"] = QStringLiteral("C%1").arg(n % 500);
        c100["COD_MOD"] = QStringLiteral("55");
        c100["COD_SIT"] = 0;
        c100["SER"] = QStringLiteral("1");
        c100["NUM_DOC"] = QString::number(n);
        // 25 fixed digits and the number padded to 19 make the 44 digits of the key. Note 1 ends
        // in 0000000000000000001, so no two notes share a key.
        c100["CHV_NFE"] = QStringLiteral("3519031122233300018155001%1").arg(n, 19, 10, QLatin1Char('0'));
        c100["DT_DOC"] = dia;
        c100["DT_E_S"] = dia;
        c100["VL_DOC"] = Currency(800);
        c100["VL_MERC"] = Currency(800);
        // The note's figures are the sums of its items: 8 x 100 = 800 of base and 8 x 18 = 144 of
        // ICMS. A change in the item values or in their number has to be repeated here, in C190
        // and in the assessment.
        c100["VL_BC_ICMS"] = Currency(800);
        c100["VL_ICMS"] = Currency(144);
        for (int i = 1; i <= 8; ++i) {
            // The call names no parent note. The item belongs to the C100 added just before it, so
            // the order of the calls builds the hierarchy.
            Sped::Registro& c170 = sped.Bloco_C.NovoRegistroC170();
            c170["NUM_ITEM"] = QString::number(i);
            c170["COD_ITEM"] = QStringLiteral("P%1").arg(i);
            c170["QTD"] = 1.0;
            c170["UNID"] = QStringLiteral("UN");
            c170["VL_ITEM"] = Currency(100);
            c170["CST_ICMS"] = QStringLiteral("000");
            c170["CFOP"] = QStringLiteral("5102");
            c170["VL_BC_ICMS"] = Currency(100);
            c170["ALIQ_ICMS"] = Currency(18);
            c170["VL_ICMS"] = Currency(18);
        }
        // One total is enough because the eight items share the same CST, CFOP and rate. Items
        // with a second combination would need a C190 of their own.
        Sped::Registro& c190 = sped.Bloco_C.NovoRegistroC190();
        c190["CST_ICMS"] = QStringLiteral("000");
        c190["CFOP"] = QStringLiteral("5102");
        c190["ALIQ_ICMS"] = Currency(18);
        c190["VL_OPR"] = Currency(800);
        c190["VL_BC_ICMS"] = Currency(800);
        c190["VL_ICMS"] = Currency(144);
        // Writes the notes gathered since the last slice while the rest of the file is still being
        // filled. This is what keeps the memory from growing with the number of notes.
        if (n % 1000 == 0) sped.GravaBloco_C(false);
        // With 100,000 notes the quarter is 25,000, so this prints at 25, 50, 75 and 100%. Those
        // are also multiples of 1,000, so the memory is read right after a slice is written.
        if (n % (notas / 4) == 0) std::printf("%3d%%  %6.2f s  memória %ld kB\n", n * 100 / notas, t.elapsed() / 1000.0, memoriaKb());
    }
    // The month's assessment: the notes' ICMS as debits, all of it to pay.
    sped.Bloco_E.PegaRegistroE001()["IND_MOV"] = 0;
    Sped::Registro& e100 = sped.Bloco_E.NovoRegistroE100();
    // The assessment period is read back from the file's own dates, so the two can't differ.
    e100["DT_INI"] = sped.DT_INI();
    e100["DT_FIN"] = sped.DT_FIN();
    Sped::Registro& e110 = sped.Bloco_E.PegaRegistroE110();
    // Computed from the count instead of added up note by note: at 100,000 notes it is 144 x
    // 100,000 = 14,400,000. It holds only while each note carries 144 of ICMS.
    const Currency icms = Currency(144) * notas;
    e110["VL_TOT_DEBITOS"] = icms;
    e110["VL_SLD_APURADO"] = icms;
    e110["VL_ICMS_RECOLHER"] = icms;
    // Comes last because block E must be filled before the file is completed; block C has by then
    // been going to the file in slices.
    sped.GeraArquivoTXT();
    const double s = t.elapsed() / 1000.0;
    QFile f(dir.filePath(QStringLiteral("efd.txt")));
    f.open(QIODevice::ReadOnly);
    qint64 linhas = 0;
    // With the default count the notes alone give 100,000 x (1 + 8 + 1) = 1,000,000 lines. Reading
    // line by line, after the time was taken, disturbs neither the time nor the memory printed.
    while (!f.atEnd()) { f.readLine(); ++linhas; }
    std::printf("EFD ICMS/IPI: %lld linhas, %.1f MB, %.2f s, memória final %ld kB\n", linhas, f.size() / 1e6, s, memoriaKb());
    return 0;
}
