// Whole EFD-Contribuições files of a small company: structure, block chain by period and condition,
// golden files.
#include "EmpresaPequena.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Sped;
using namespace Sped::EPC;

namespace {

using EmpresaPequena::linhasDo;
using EmpresaPequena::ordemDosBlocos;

// One generated file seen in two ways: linhas feeds the structure and block order checks, bytes
// feeds the exact comparison with the golden file. erros keeps the messages of the error callback
// in the order they came.
struct Resultado {
    QStringList linhas;
    QStringList erros;
    QByteArray bytes;
};

// Runs one whole generation in a temporary directory: path and period first, then IniciaGeracao,
// the optional ajuste, the records of the small company, and GeraArquivoTXT. ajuste runs before
// the records are filled, so it can set up the component but does not see those records.
Resultado gera(QDate ini, QDate fim, const QString& codVer, bool comBlocoI, bool com0145,
               const std::function<void(TFisSPEDPisCofins&)>& ajuste = {})
{
    // The directory is deleted when this object is destroyed, so whatever the tests need is copied
    // into r before returning. It is declared before sped, so it outlives the component that
    // writes into it.
    QTemporaryDir dir;
    Resultado r;
    TFisSPEDPisCofins sped;
    // The callback holds r by reference; r is declared before sped and so stays valid as long as
    // the component can call it.
    sped.SetOnError([&](const QString& m) { r.erros << m; });
    sped.SetArquivo(dir.filePath(QStringLiteral("PisCofins.txt")));
    sped.SetDT_INI(ini);
    sped.SetDT_FIN(fim);
    sped.IniciaGeracao();
    // The default argument is an empty std::function, and calling an empty one throws
    // std::bad_function_call.
    if (ajuste) ajuste(sped);
    EmpresaPequena::preencheContribuicoes(sped, codVer, comBlocoI, com0145);
    sped.GeraArquivoTXT();
    r.linhas = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("PisCofins.txt")));
    QFile f(dir.filePath(QStringLiteral("PisCofins.txt")));
    // Opened without QIODevice::Text, so line ends arrive as they are on disk. If the open fails,
    // bytes stays empty.
    if (f.open(QIODevice::ReadOnly)) r.bytes = f.readAll();
    // The output must be the sole file left in the directory; a leftover working file, even a
    // hidden one, fails here. It has to be EXPECT, since an ASSERT returns without a value and
    // does not compile in a function that returns Resultado.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PisCofins.txt")});
    return r;
}

} // namespace

TEST(SpedContribuicoesArquivo, ArquivosCompletosPorPeriodoECondicao)
{
    // Block I only from July 2013, block P only with 0145 (filled records of a block left out stop the file:
    // RegistrosForaDoArquivo).
    struct Caso { const char* golden; QDate ini, fim; const char* versao; bool blocoI; bool r0145; const char* blocos; const char* aviso; } casos[] = {
        {"efd_contribuicoes_2019_03_v005.txt", {2019, 3, 1}, {2019, 3, 31}, "005", false, true, "0ACDFIMP19", nullptr},
        {"efd_contribuicoes_2014_04_v003_bloco_i.txt", {2014, 4, 1}, {2014, 4, 30}, "003", true, false, "0ACDFIMP19", nullptr},
        {"efd_contribuicoes_2012_06_v002.txt", {2012, 6, 1}, {2012, 6, 30}, "002", false, true, "0ACDFMP19", nullptr},
    };
    for (const Caso& c : casos) {
        // The checks sit on the same lines for each case, so the trace is what tells which golden
        // file a failure belongs to.
        SCOPED_TRACE(c.golden);
        const Resultado r = gera(c.ini, c.fim, QString::fromLatin1(c.versao), c.blocoI, c.r0145);
        EXPECT_EQ(EmpresaPequena::confereEstrutura(r.linhas), QString());
        EXPECT_EQ(ordemDosBlocos(r.linhas), QString::fromLatin1(c.blocos));
        // A null aviso means that no message at all is expected. The whole list is compared, so
        // one extra message also fails the case.
        EXPECT_EQ(r.erros, c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList());
        // BALCORA_FONTES has to be a quoted literal, because it is joined to the next literal at
        // compile time. The path it starts is also the one written to in update mode.
        const QString caminho = QStringLiteral(BALCORA_FONTES "/tests/fiscal/sped/golden/") + QLatin1String(c.golden);
        // It is enough for the variable to exist, even with an empty value. The golden file is
        // then truncated and replaced by the bytes just generated, so the comparison below merely
        // reads them back: look at the difference in the golden files before keeping it.
        if (qEnvironmentVariableIsSet("SPED_ATUALIZA_GOLDEN")) {
            QFile g(caminho);
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(r.bytes);
        }
        // The g of the update branch has already gone out of scope, which closed and flushed it,
        // so this second open reads the complete new content.
        QFile g(caminho);
        // A golden file that cannot be opened ends the whole test, and the cases after it do not
        // run.
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << qPrintable(caminho);
        EXPECT_EQ(g.readAll(), r.bytes);
    }
}

namespace {

// A file with only what `prepara` fills (block 0 has its header), for the lines of single registers.
QStringList arquivoMinimo(QDate ini, const QString& codVer, const std::function<void(TFisSPEDPisCofins&)>& prepara,
                          QStringList* erros = nullptr)
{
    // Same order of calls as gera, but with just the header record and what prepara adds. The
    // structure is checked here, so each case of a single register also proves that the file
    // around it is well formed.
    QTemporaryDir dir;
    TFisSPEDPisCofins sped;
    if (erros) sped.SetOnError([erros](const QString& m) { *erros << m; });
    sped.SetArquivo(dir.filePath(QStringLiteral("m.txt")));
    sped.SetDT_INI(ini);
    // The period runs to the last day of the month of ini: June 1, 2012 gives June 30, 2012.
    sped.SetDT_FIN(QDate(ini.year(), ini.month(), ini.daysInMonth()));
    sped.IniciaGeracao();
    Registro& r0000 = sped.Bloco_0.PegaRegistro0000();
    r0000["COD_VER"] = codVer;
    r0000["NOME"] = "Empresa";
    r0000["CNPJ"] = "11222333000181";
    r0000["UF"] = "SP";
    r0000["COD_MUN"] = 3550308;
    // Runs after the header is filled, so a case can still change record 0000, as the M211 case
    // does with IND_NAT_PJ. An exception from here on leaves the function before the structure
    // check, and unwinding removes the directory.
    prepara(sped);
    sped.GeraArquivoTXT();
    const QStringList l = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("m.txt")));
    EXPECT_EQ(EmpresaPequena::confereEstrutura(l), QString());
    return l;
}

// Marks block C as having data and adds its establishment. Cases call it before their other block
// C records, because NovoRegistro receives just the register code and no parent: the order of the
// calls is what places a record.
Registro& c010(TFisSPEDPisCofins& s)
{
    s.Bloco_C.SetIND_MOV(0);
    Registro& r = s.Bloco_C.NovoRegistro(QStringLiteral("C010"));
    r["CNPJ"] = "11222333000181";
    return r;
}

} // namespace

TEST(SpedContribuicoesArquivo, LinhasDosRegistros)
{
    // registro names the line to look for, which need not be a record that prepara adds: the M211
    // case adds only an M210. nome appears in the failure message.
    struct Caso {
        const char* nome;
        QDate ini;
        const char* versao;
        std::function<void(TFisSPEDPisCofins&)> prepara;
        const char* registro;
        const char* esperada;
    };
    // Several indicators are set as positions in a list and not as the code that is written, so
    // the number in prepara often differs from the one in esperada. Each expected line is
    // complete, so it also fixes the number of fields and which ones are empty.
    const Caso casos[] = {
        {"0110 na versão 001 tem três campos", {2011, 6, 1}, "001",
         [](TFisSPEDPisCofins& s) { s.Bloco_0.PegaRegistro0110()["COD_INC_TRIB"] = 1; }, "0110", "|0110|2|1|1|"},
        {"0110 cumulativo na 003 esvazia a apropriação", {2014, 6, 1}, "003",
         [](TFisSPEDPisCofins& s) {
             Registro& r = s.Bloco_0.PegaRegistro0110();
             // Position 1 is written as code 2, and IND_REG_CUM position 2 below as code 9. The
             // empty field between 2 and 1 is the credit method, which the version 001 case above
             // still writes as 1.
             r["COD_INC_TRIB"] = 1;
             r["IND_REG_CUM"] = 2;
         }, "0110", "|0110|2||1|9|"},
        {"0111 segue o rateio proporcional", {2014, 6, 1}, "003",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_0.PegaRegistro0110()["IND_APRO_CRED"] = 1;
             // The parent is fetched a second time: both calls must reach the same 0110, or the
             // method set above would not apply to this child.
             s.Bloco_0.PegaRegistro0110().filho("0111")["REC_BRU_TOTAL"] = Currency(100);
         }, "0111", "|0111|0,00|0,00|0,00|0,00|100,00|"},
        {"participante estrangeiro sem município", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_0.NovoRegistro0140()["NOME"] = "Loja";
             Registro& p = s.Bloco_0.NovoRegistro0150();
             p["COD_PART"] = "X";
             p["NOME"] = "Andina";
             p["COD_PAIS"] = "00973";
             // The municipality is given on purpose and must still come out empty, while the
             // country 00973 is kept.
             p["COD_MUN"] = 9999999;
         }, "0150", "|0150|X|Andina|00973||||||||||"},
        {"0035 a partir de março de 2014", {2014, 3, 1}, "003",
         [](TFisSPEDPisCofins& s) { s.Bloco_0.NovoRegistro(QStringLiteral("0035"))["COD_SCP"] = "123"; }, "0035",
         "|0035|00000000000123|||"},
        {"C100 com numeração inutilizada", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             c010(s);
             Registro& n = s.Bloco_C.NovoRegistro(QStringLiteral("C100"));
             n["COD_MOD"] = "55";
             n["COD_SIT"] = 5;
             n["NUM_DOC"] = "89";
             // The key and the value below are filled to show that they are dropped: with
             // situation 05 the line keeps the model, the situation and the number 89, and the
             // fields after the number are empty.
             n["CHV_NFE"] = "35190311222333000181550010000000891000000890";
             n["VL_DOC"] = Currency(150);
         }, "C100", "|C100|0|0||55|05||89||||||||||||||||||||||"},
        {"C100 com pagamento a prazo antes de julho de 2012", {2012, 6, 1}, "002",
         [](TFisSPEDPisCofins& s) {
             c010(s);
             Registro& n = s.Bloco_C.NovoRegistro(QStringLiteral("C100"));
             n["COD_MOD"] = "55";
             n["NUM_DOC"] = "1";
             n["DT_DOC"] = QDate(2012, 6, 5);
             // Both indicators end up as 9 in this period: payment from position 2 and freight
             // from position 5.
             n["IND_PGTO"] = 2;
             n["IND_FRT"] = 5;
         }, "C100", "|C100|0|0||55|00||1||05062012||0,00|9|0,00|0,00|0,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"},
        {"C120 completa o drawback e C199 não", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             c010(s);
             Registro& n = s.Bloco_C.NovoRegistro(QStringLiteral("C100"));
             n["NUM_DOC"] = "1";
             n["DT_DOC"] = QDate(2019, 3, 5);
             // No field is set, so the line shows the defaults: the last field is filled with
             // twenty zeros instead of being left empty.
             s.Bloco_C.NovoRegistro(QStringLiteral("C120"));
         }, "C120", "|C120|0||0,00|0,00|00000000000000000000|"},
        {"C380 sem número inicial", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             c010(s);
             // The final number is padded to six digits, 1234 becoming 001234, while the initial
             // number that was not given stays empty and does not become zeros.
             s.Bloco_C.NovoRegistro(QStringLiteral("C380"))["NUM_DOC_FIN"] = 1234;
         }, "C380", "|C380|00||||001234|0,00|0,00|"},
        {"C870 com CST 05 deixa a alíquota vazia", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             c010(s);
             s.Bloco_C.NovoRegistro(QStringLiteral("C860"));
             Registro& i = s.Bloco_C.NovoRegistro(QStringLiteral("C870"));
             // Position 4 is written as CST 05 and position 0 below as CST 01. That gives both
             // behaviours in one line: the PIS rate is empty, the COFINS rate is 0,0000.
             i["CST_PIS"] = 4;
             i["CST_COFINS"] = 0;
             i["CFOP"] = "5102";
         }, "C870", "|C870||5102|0,00|0,00|05|0,00||0,00|01|0,00|0,0000|0,00||"},
        {"C500 da versão 006 tem a chave", {2020, 3, 1}, "006",
         [](TFisSPEDPisCofins& s) {
             c010(s);
             Registro& c = s.Bloco_C.NovoRegistro(QStringLiteral("C500"));
             // Given as an integer and padded to nine digits: 123 becomes 000000123.
             c["NUM_DOC"] = 123;
             c["CHV_DOCe"] = "31190311222333000181660010000001231000001230";
         }, "C500", "|C500||00|00||000|000000123|||0,00|0,00||0,00|0,00|31190311222333000181660010000001231000001230|"},
        {"C481 sem gancho: valores não informados ficam vazios", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             c010(s);
             s.Bloco_C.NovoRegistro(QStringLiteral("C400"));
             s.Bloco_C.NovoRegistro(QStringLiteral("C405"));
             s.Bloco_C.NovoRegistro(QStringLiteral("C481"));
         }, "C481", "|C481|01|0,00||||||||"},
        {"C481 com gancho: só o valor marcado fica vazio", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             // Each bool stands for one value, and true leaves it empty. With the hook in place
             // the four values it does not mark are written as zeros, whereas in the case above,
             // without a hook, all five are empty.
             s.EventsBloco_C.OnBeforeWriteRegistroC481() = [](Registro&, bool& bc, bool&, bool&, bool&, bool&) { bc = true; };
             c010(s);
             s.Bloco_C.NovoRegistro(QStringLiteral("C400"));
             s.Bloco_C.NovoRegistro(QStringLiteral("C405"));
             s.Bloco_C.NovoRegistro(QStringLiteral("C481"));
         }, "C481", "|C481|01|0,00||0,0000|0,000|0,0000|0,00|||"},
        {"D100 antes de julho de 2012", {2012, 6, 1}, "002",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_D.SetIND_MOV(0);
             s.Bloco_D.NovoRegistro(QStringLiteral("D010"));
             Registro& d = s.Bloco_D.NovoRegistro(QStringLiteral("D100"));
             d["COD_MOD"] = "57";
             d["COD_SIT"] = 2;
             // Position 2 is expected as 0, the one filled field after situation 02.
             d["IND_FRT"] = 2;
         }, "D100", "|D100||0||57|02|||||||||||0|||||||"},
        {"M210 da versão 004 tem 13 campos", {2018, 3, 1}, "004",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_M.SetIND_MOV(0);
             // The 13 fields include the register code itself.
             s.Bloco_M.NovoRegistro(QStringLiteral("M210"));
         }, "M210", "|M210|01|0,00|0,00||||0,00|0,00|0,00|||0,00|"},
        {"M211 só para cooperativas", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_0.PegaRegistro0000()["IND_NAT_PJ"] = 1;
             s.Bloco_M.SetIND_MOV(0);
             s.Bloco_M.NovoRegistro(QStringLiteral("M210"));
         }, "M211", "|M211|01|0,00|0,00|0,00|0,00|"},
        {"M350 só com folha de salários", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_M.SetIND_MOV(0);
             // M350 hangs from the opening record of the block, so it is reached through Abertura.
             // The payroll value matters, since without one the register is not written.
             s.Bloco_M.Abertura().filho(QStringLiteral("M350"))["VL_TOT_FOL"] = Currency(1000);
         }, "M350", "|M350|1000,00|0,00|0,00|0,00|0,00|"},
        {"F559 completa o processo", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_F.SetIND_MOV(0);
             s.Bloco_F.NovoRegistro(QStringLiteral("F010"));
             s.Bloco_F.NovoRegistro(QStringLiteral("F550"))["CFOP"] = 0;
             Registro& p = s.Bloco_F.NovoRegistro(QStringLiteral("F559"));
             p["NUM_PROC"] = "12345";
             // Position 3 is expected as 0, and the process number above is padded to twenty
             // digits.
             p["IND_PROC"] = 3;
         }, "F559", "|F559|00000000000000012345|0|"},
        {"1102 só com CST de rateio", {2019, 3, 1}, "005",
         [](TFisSPEDPisCofins& s) {
             s.Bloco_1.SetIND_MOV(0);
             s.Bloco_1.NovoRegistro(QStringLiteral("1100"));
             // CST 53 lets the 1102 below be written; RegistrosForaDoArquivo uses 50 for the
             // opposite case. Of the three values of 1102, the two not given stay empty.
             s.Bloco_1.NovoRegistro(QStringLiteral("1101"))["CST_PIS"] = 53;
             s.Bloco_1.NovoRegistro(QStringLiteral("1102"))["VL_CRED_PIS_EXP"] = 1.5;
         }, "1102", "|1102|||1,50|"},
    };
    for (const Caso& c : casos) {
        const QStringList l = arquivoMinimo(c.ini, QString::fromLatin1(c.versao), c.prepara);
        // value(0) gives an empty string when the register is not in the file, so a missing line
        // shows up as a plain mismatch. If the register occurs more than once, the first line is
        // the one compared.
        EXPECT_EQ(linhasDo(l, QString::fromLatin1(c.registro)).value(0), QString::fromUtf8(c.esperada)) << c.nome;
    }
}

TEST(SpedContribuicoesArquivo, RegistrosForaDoArquivo)
{
    // Not written: C860 before May 2015; F500 before 2012; F205 in the cumulative regime; 1102 with other CST;
    // M350 without payroll; block I before July 2013 even with data. Filled records left out stop the file.
    try {
        // December 2011 with version 001 puts records of several blocks outside the layout at
        // once. The exception must come out of arquivoMinimo, so its result is not used.
        arquivoMinimo({2011, 12, 1}, QStringLiteral("001"), [](TFisSPEDPisCofins& s) {
        c010(s);
        s.Bloco_C.NovoRegistro(QStringLiteral("C860"));
        s.Bloco_F.SetIND_MOV(0);
        s.Bloco_F.NovoRegistro(QStringLiteral("F010"));
        s.Bloco_F.NovoRegistro(QStringLiteral("F500"));
        s.Bloco_F.NovoRegistro(QStringLiteral("F200"));
        s.Bloco_F.NovoRegistro(QStringLiteral("F210"));
        s.Bloco_0.PegaRegistro0110()["COD_INC_TRIB"] = 1;
        s.Bloco_1.SetIND_MOV(0);
        s.Bloco_1.NovoRegistro(QStringLiteral("1100"));
        s.Bloco_1.NovoRegistro(QStringLiteral("1101"))["CST_PIS"] = 50;
        s.Bloco_1.NovoRegistro(QStringLiteral("1102"));
        s.Bloco_M.SetIND_MOV(0);
        s.Bloco_I.SetIND_MOV(0);
        s.Bloco_I.NovoRegistro(QStringLiteral("I010"));
    });
        FAIL() << "records outside the file's layout were dropped silently";
    } catch (const EFisSPEDException& e) {
        // Records the caller filled and the layout leaves out are said, and stop the file.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Registro C860: 1 registro(s) informado(s) não gravado(s)"))) << qPrintable(e.mensagem());
        // Only the two ends of the message are fixed: C860 comes first, and the last sentence says
        // that no file was written. What stands between them is left open.
        EXPECT_TRUE(e.mensagem().endsWith(QStringLiteral("Nenhum arquivo foi gravado.")));
    }
}

TEST(SpedContribuicoesArquivo, FatiasDoBlocoA)
{
    // A document added to the last establishment written, then a new establishment, before a pass:
    // both reach the file, in order.
    const QStringList a = arquivoMinimo({2019, 3, 1}, QStringLiteral("005"), [](TFisSPEDPisCofins& s) {
        s.Bloco_A.SetIND_MOV(0);
        s.Bloco_A.NovoRegistro(QStringLiteral("A010"))["CNPJ"] = "11222333000181";
        // Writes the first establishment now, so the next A100 is added to a parent already
        // written. The rest of the block is written later, by GeraArquivoTXT in arquivoMinimo.
        s.GravaBloco_A(false);
        s.Bloco_A.NovoRegistro(QStringLiteral("A100"))["NUM_DOC"] = "1";
        s.Bloco_A.NovoRegistro(QStringLiteral("A010"))["CNPJ"] = "11444777000161";
        s.Bloco_A.NovoRegistro(QStringLiteral("A100"))["NUM_DOC"] = "2";
    });
    QStringList blocoA;
    // Six characters are the register code with both bars, such as |A010|, so the comparison
    // covers order and count, not the content of the documents.
    for (const QString& x : a)
        if (x.startsWith(QLatin1String("|A"))) blocoA << x.left(6);
    // Each A010 is followed by its own A100, and opening and closing appear once, so the two
    // passes neither repeat nor lose a record.
    EXPECT_EQ(blocoA, (QStringList{"|A001|", "|A010|", "|A100|", "|A010|", "|A100|", "|A990|"}));
}
