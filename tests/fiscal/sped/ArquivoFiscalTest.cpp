// Whole EFD ICMS/IPI files of a small company: structure, block order by period, golden files.
#include "EmpresaPequena.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Sped;

namespace {

using EmpresaPequena::linhasDo;
using EmpresaPequena::ordemDosBlocos;

// Everything a test can look at after one run. A refused run leaves linhas and bytes empty and
// puts the text in recusa, while erros holds the messages reported on the way in either case.
struct Resultado {
    QStringList linhas;
    QStringList erros;
    QByteArray bytes;
    QString recusa;   // the message that stopped the file (no file then)
};

// Generates a file for the period; `ajuste` runs once block 0 is filled, before anything is written.
Resultado gera(QDate ini, QDate fim, const QString& codVer, const std::function<void(TFisSPEDFiscal&)>& ajuste = {})
{
    // The directory is deleted when this function returns, so the lines and bytes have to be
    // copied into r before that.
    QTemporaryDir dir;
    Resultado r;
    TFisSPEDFiscal sped;
    sped.SetOnError([&](const QString& m) { r.erros << m; });
    sped.SetArquivo(dir.filePath(QStringLiteral("SpedFiscal.txt")));
    sped.SetDT_INI(ini);
    sped.SetDT_FIN(fim);
    sped.IniciaGeracao();
    // Filling is inside the try along with GeraArquivoTXT because preencheFiscal already writes a
    // slice of block C while it runs.
    try {
        EmpresaPequena::preencheFiscal(sped, codVer, ajuste);
        sped.GeraArquivoTXT();
    } catch (const EFisSPEDException& e) {
        r.recusa = e.mensagem();
        // A refusal must leave nothing on disk, not even a working file from the slice written
        // earlier.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        return r;
    }
    r.linhas = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("SpedFiscal.txt")));
    QFile f(dir.filePath(QStringLiteral("SpedFiscal.txt")));
    if (f.open(QIODevice::ReadOnly)) r.bytes = f.readAll();
    // Hidden files are listed too, so a leftover working file beside the finished one fails the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SpedFiscal.txt")});
    return r;
}

// Counts the fields after the record code. A line with n fields, code included, has n + 1 bars:
// "|0002|00|" has 3 bars, which gives 1.
int campos(const QString& linha) { return int(linha.count(u'|')) - 2; }

} // namespace

TEST(SpedFiscalArquivo, ArquivosCompletosPorPeriodoEVersao)
{
    // The last column is the expected result of ordemDosBlocos. Blocks B, G and K show up there
    // although preencheFiscal puts nothing in them, so the writer adds them by period.
    struct Caso { const char* golden; QDate ini; QDate fim; const char* versao; const char* blocos; } casos[] = {
        {"efd_icms_ipi_2019_03_v013.txt", {2019, 3, 1}, {2019, 3, 31}, "013", "0BCDEGHK19"},
        {"efd_icms_ipi_2015_06_v009.txt", {2015, 6, 1}, {2015, 6, 30}, "009", "0CDEGH19"},
        {"efd_icms_ipi_2010_06_v003.txt", {2010, 6, 1}, {2010, 6, 30}, "003", "0CDEH19"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        const Resultado r = gera(c.ini, c.fim, QString::fromLatin1(c.versao));
        EXPECT_EQ(EmpresaPequena::confereEstrutura(r.linhas), QString());
        EXPECT_EQ(ordemDosBlocos(r.linhas), QString::fromLatin1(c.blocos));
        EXPECT_EQ(r.erros, QStringList());
        const QString caminho = QStringLiteral(BALCORA_FONTES "/tests/fiscal/sped/golden/") + QLatin1String(c.golden);
        // With this variable set, the golden file is replaced by the new bytes and the comparison
        // below can only succeed. The inner scope closes the file before it is opened again for
        // reading. The checks above do not stop the run, so look at their result before keeping a
        // rewritten file.
        if (qEnvironmentVariableIsSet("SPED_ATUALIZA_GOLDEN")) {
            QFile g(caminho);
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(r.bytes);
        }
        QFile g(caminho);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << qPrintable(caminho);
        EXPECT_EQ(g.readAll(), r.bytes);
    }
}

TEST(SpedFiscalArquivo, CamposPorVersaoEPeriodo)
{
    const Resultado v13 = gera({2019, 3, 1}, {2019, 3, 31}, QStringLiteral("013"));
    const Resultado v12 = gera({2018, 3, 1}, {2018, 3, 31}, QStringLiteral("012"));
    const Resultado v09 = gera({2015, 6, 1}, {2015, 6, 30}, QStringLiteral("009"));
    // Layout 004 in June 2011 lies before the thresholds tested below: the four-decimal PIS rate
    // of 2012 and the inventory fields of July 2012.
    const Resultado v03 = gera({2011, 6, 1}, {2011, 6, 30}, QStringLiteral("004"));
    EXPECT_EQ(campos(linhasDo(v13.linhas, "C170").first()), 37);
    EXPECT_EQ(campos(linhasDo(v12.linhas, "C170").first()), 36);
    EXPECT_EQ(campos(linhasDo(v13.linhas, "0200").first()), 12);
    EXPECT_EQ(campos(linhasDo(v09.linhas, "0200").first()), 11);
    EXPECT_EQ(campos(linhasDo(v13.linhas, "1010").first()), 12);
    EXPECT_EQ(campos(linhasDo(v12.linhas, "1010").first()), 9);
    // The total with the record code is written out and the code taken off, because campos does
    // not count it.
    EXPECT_EQ(campos(linhasDo(v13.linhas, "D100").first()), 25 - 1);
    EXPECT_EQ(campos(linhasDo(v09.linhas, "D100").first()), 23 - 1);
    EXPECT_EQ(campos(linhasDo(v09.linhas, "H010").first()), 10);
    EXPECT_EQ(campos(linhasDo(v03.linhas, "H010").first()), 9);
    // PIS rate with 2 decimals before 2012, 4 from 2012; the freight code by period.
    EXPECT_TRUE(linhasDo(v03.linhas, "C170").first().contains(QStringLiteral("|01|600,00|1,65|")));
    EXPECT_TRUE(linhasDo(v09.linhas, "C170").first().contains(QStringLiteral("|01|600,00|1,6500|")));
    // A cancelled note: nothing after the key.
    const QString cancelada = linhasDo(v13.linhas, "C100").at(2);
    EXPECT_TRUE(cancelada.endsWith(QStringLiteral("890") + QString(21, u'|'))) << qPrintable(cancelada);
    // Inventory reason only from layout 005 in periods from 07/2012.
    EXPECT_EQ(linhasDo(v13.linhas, "H005").first(), QStringLiteral("|H005|28022019|1570,00|01|"));
    EXPECT_EQ(linhasDo(v03.linhas, "H005").first(), QStringLiteral("|H005|31052011|1570,00|"));
    EXPECT_TRUE(linhasDo(v03.linhas, "H020").isEmpty());
}

TEST(SpedFiscalArquivo, EstabelecimentoIndustrialDe2020)
{
    // Without its classification an industrial establishment's file is refused; with it 0002 is written.
    const Resultado sem = gera({2020, 1, 1}, {2020, 1, 31}, QStringLiteral("014"), [](TFisSPEDFiscal& s) {
        s.Bloco_0.PegaRegistro0000()["IND_ATIV"] = 0;
    });
    // value(0) gives an empty string when nothing was reported, so this line fails instead of
    // crashing. It must stay with the next check, which an empty first message would satisfy.
    EXPECT_TRUE(sem.erros.value(0).startsWith(QStringLiteral("(0-0002) Contribuinte Industrial")));
    EXPECT_TRUE(sem.recusa.startsWith(sem.erros.value(0))) << qPrintable(sem.recusa);
    const Resultado r = gera({2020, 1, 1}, {2020, 1, 31}, QStringLiteral("014"), [](TFisSPEDFiscal& s) {
        s.Bloco_0.PegaRegistro0000()["IND_ATIV"] = 0;
        s.Bloco_0.PegaRegistro0002()["CLAS_ESTAB_IND"] = "00";
    });
    EXPECT_EQ(r.recusa, QString());
    EXPECT_EQ(r.linhas.value(2), QStringLiteral("|0002|00|"));
    EXPECT_TRUE(r.linhas.contains(QStringLiteral("|9900|0002|1|")));
    EXPECT_EQ(EmpresaPequena::confereEstrutura(r.linhas), QString());
}

TEST(SpedFiscalArquivo, GanchosNaoDesfazemAsContagens)
{
    // Counts calls of the check hook: the first note passes with 1, and from 2 on the hook asks
    // for the note to be skipped.
    int c100 = 0;
    const Resultado r = gera({2019, 3, 1}, {2019, 3, 31}, QStringLiteral("013"), [&](TFisSPEDFiscal& s) {
        // The hooks lengthen a line, add one and empty one. The totals in the closing records must
        // follow what was really written, which confereEstrutura recounts below.
        s.EventsBloco_0.OnWriteRegistro0200 = [](QString& l) { l += u'X'; };
        s.EventsBloco_0.OnBeforeWriteRegistro0990 = [](QString& l) { l = QStringLiteral("|0460|OB9|Nota do gancho"); };
        s.EventsBloco_D.OnWriteRegistroD100 = [](QString& l) { l.clear(); };
        s.ChecksBloco_C.OnCheckRegistroC100 = [&](Registro&, bool& abortar) { abortar = ++c100 >= 2; };
    });
    EXPECT_EQ(EmpresaPequena::confereEstrutura(r.linhas), QString());
    EXPECT_TRUE(linhasDo(r.linhas, "0200").first().endsWith(QStringLiteral("X|")));
    // One 0460 comes from the fixture and one from the text the hook put before 0990.
    EXPECT_EQ(linhasDo(r.linhas, "0460").size(), 2);
    EXPECT_TRUE(linhasDo(r.linhas, "D100").isEmpty());
    EXPECT_FALSE(r.linhas.contains(QStringLiteral("|9900|D100|1|")));
    // The check hook skipped every note from the second on, with their items.
    EXPECT_EQ(linhasDo(r.linhas, "C100").size(), 1);
    EXPECT_EQ(linhasDo(r.linhas, "C170").size(), 2);
}

TEST(SpedFiscalArquivo, VerificacoesDeConteudoInterrompem)
{
    // The checks that report are listed as they come, and stop the file as the refusals do; an item
    // that block 0 does not declare is refused.
    const Resultado r = gera({2019, 3, 1}, {2019, 3, 31}, QStringLiteral("013"), [](TFisSPEDFiscal& s) {
        // Only the check digits differ from the fixture's CNPJ, 00 in place of 81.
        s.Bloco_0.PegaRegistro0000()["CNPJ"] = "11222333000100";
        // These records enter block C before the fixture's own notes, so they belong to the first
        // slice. The note has no CHV_NFE, which is why its message ends with an empty ChaveNF.
        Registro& c100 = s.Bloco_C.NovoRegistroC100();
        c100["COD_MOD"] = "55";
        c100["NUM_DOC"] = "77";
        c100["SER"] = "1";
        c100["DT_DOC"] = QDate(2019, 3, 5);
        s.Bloco_C.NovoRegistroC400();
        s.Bloco_C.NovoRegistroC405();
        s.Bloco_C.NovoRegistroC420();
        s.Bloco_C.NovoRegistroC425()["COD_ITEM"] = "P9";
    });
    EXPECT_TRUE(r.linhas.isEmpty());
    const QStringList esperadas{
        QStringLiteral("(0-0000) ENTIDADE: O CNPJ \"11222333000100\" digitado é inválido!"),
        QStringLiteral("(C-C100) Nota: 77\r\n         Série: 1\r\n         Emitida no dia: 05/03/2019\r\n         Modelo: 55\r\n         ChaveNF: \r\n"),
        QStringLiteral("O RegistroC425, não é obrigatório no PerfilA."),
        QStringLiteral("(C-C425) ITENS: O código do item \"P9\" não existe no registro 0200!"),
    };
    for (const QString& m : esperadas) EXPECT_TRUE(r.erros.contains(m)) << qPrintable(m);
    // The undeclared item becomes the refusal text even though other messages were reported as
    // well.
    EXPECT_EQ(r.recusa, QStringLiteral("Registro C425, campo COD_ITEM: o item \"P9\" não está declarado no registro 0200 (C425 COD_ITEM P9). "
                                       "Nenhum arquivo foi gravado."));
    // Only reported: the first message stops the file, the others counted.
    const Resultado so = gera({2019, 3, 1}, {2019, 3, 31}, QStringLiteral("013"), [](TFisSPEDFiscal& s) {
        s.Bloco_0.PegaRegistro0000()["CNPJ"] = "11222333000100";
        Registro& luz = s.Bloco_C.NovoRegistroC500();
        luz["COD_MOD"] = "06";
        luz["COD_CONS"] = "09";
    });
    EXPECT_TRUE(so.linhas.isEmpty());
    // Must be an ASSERT, since first() and last() below need a list that is not empty.
    ASSERT_EQ(so.erros.size(), 2);
    EXPECT_TRUE(so.erros.last().startsWith(QStringLiteral("Registro C500 : Se o modelo for 06")));
    EXPECT_EQ(so.recusa, so.erros.first() + QStringLiteral("\n(e mais 1 erro(s) listado(s))\nNenhum arquivo foi gravado."));
}
