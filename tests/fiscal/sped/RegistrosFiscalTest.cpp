// Lines of single EFD ICMS/IPI registers under the layout version, period, state and profile rules.
#include "EmpresaPequena.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Sped;

namespace {

// Outcome of one generation: `linhas` holds the file read back, or stays empty when `recusa` says
// why there is none.
struct Arquivo {
    QStringList linhas;
    QStringList erros;
    QString recusa;   // the refusal that stopped the file (no file then)
};

// A state registration that its state accepts, for the file's header.
QString inscricao(const QString& uf)
{
    // A state that is not listed gives an empty registration in the header.
    static const QHash<QString, QString> ie{{"SP", "110042490114"}, {"PE", "032141840"}, {"DF", "0730000100109"}, {"BA", "12345663"}};
    return ie.value(uf);
}

// A file whose block 0 holds the entity and the items and participants the cases refer to, and
// whose block E the month's apuration; `prepara` fills what the case needs.
Arquivo arquivoMinimo(QDate ini, const QString& codVer, const QString& uf, const std::function<void(TFisSPEDFiscal&)>& prepara)
{
    // The folder is deleted with this object, so the lines are read into `a` before returning;
    // declared ahead of `sped`, it also outlives the writer.
    QTemporaryDir dir;
    Arquivo a;
    TFisSPEDFiscal sped;
    sped.SetOnError([&](const QString& m) { a.erros << m; });
    sped.SetArquivo(dir.filePath(QStringLiteral("f.txt")));
    sped.SetDT_INI(ini);
    const QDate fim(ini.year(), ini.month(), ini.daysInMonth());
    sped.SetDT_FIN(fim);
    sped.IniciaGeracao();
    Registro& r0000 = sped.Bloco_0.PegaRegistro0000();
    r0000["COD_VER"] = codVer;
    r0000["NOME"] = "Empresa";
    r0000["CNPJ"] = "11222333000181";
    r0000["UF"] = uf;
    r0000["IE"] = inscricao(uf);
    r0000["COD_MUN"] = 3550308;
    r0000["IND_PERFIL"] = 0;
    r0000["IND_ATIV"] = 1;
    Registro& contador = sped.Bloco_0.PegaRegistro0100();
    contador["NOME"] = "Contador";
    contador["CPF"] = "11144477735";
    contador["COD_MUN"] = 3550308;
    // Runs after the header so that a case can change it, as AvisosDeConteudo does with the
    // profile, and before the fillers below so that they add only what the case left out.
    prepara(sped);
    // The C170 items of the cases point to P1, so it has to be in the item table. A case with its
    // own 0200 gets P1 as a later record, and linhaDo still finds the case's line first.
    if (!sped.Bloco_0.ExisteCOD_ITEM(QStringLiteral("P1"))) {
        sped.Bloco_0.SetIND_MOV(0);
        sped.Bloco_0.NovoRegistro0200()["COD_ITEM"] = "P1";
    }
    // A case that opened its own E100 keeps it alone; a second one for the same month is not
    // added.
    if (!sped.Bloco_E.Ultimo(QStringLiteral("E100"))) {
        sped.Bloco_E.SetIND_MOV(0);
        Registro& e100 = sped.Bloco_E.NovoRegistroE100();
        e100["DT_INI"] = ini;
        e100["DT_FIN"] = fim;
    }
    try {
        sped.GeraArquivoTXT();
    } catch (const EFisSPEDException& e) {
        // A refusal is returned for the test to judge, and it must leave no file behind; an
        // exception of an unrelated type goes on up and fails the test.
        a.recusa = e.mensagem();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("f.txt"))));
        return a;
    }
    a.linhas = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("f.txt")));
    EXPECT_EQ(EmpresaPequena::confereEstrutura(a.linhas), QString()) << qPrintable(a.linhas.join(u'\n'));
    return a;
}

// First line of a register, or an empty string if it was not written. The delimiters on both sides
// make the match exact.
QString linhaDo(const QStringList& linhas, const char* reg)
{
    for (const QString& l : linhas)
        if (l.startsWith(u'|' + QLatin1String(reg) + u'|')) return l;
    return QString();
}

// Opens the block with IND_MOV 0, which declares that it has data, before adding the register.
// Registers below it in the same block are then added directly with NovoRegistro.
Registro& novo(BlocoSped& b, const char* reg)
{
    b.SetIND_MOV(0);
    return b.NovoRegistro(QString::fromLatin1(reg));
}

// A note with what every note needs (number and date), and one with an item.
Registro& nota(TFisSPEDFiscal& s, QDate dia)
{
    Registro& n = novo(s.Bloco_C, "C100");
    n["NUM_DOC"] = "1";
    n["DT_DOC"] = dia;
    return n;
}

Registro& item(TFisSPEDFiscal& s)
{
    // The note comes first because C170 hangs from the latest C100. Its date is fixed, so this
    // item suits files of March 2019.
    nota(s, {2019, 3, 10});
    Registro& i = s.Bloco_C.NovoRegistroC170();
    i["COD_ITEM"] = "P1";
    i["UNID"] = "UN";
    i["CFOP"] = "5102";
    return i;
}

} // namespace

TEST(SpedFiscalRegistros, LinhasPorVersaoPeriodoEEstado)
{
    // One register under one set of rules: `ini` gives the period, `versao` the layout and `uf`
    // the state. `esperada` is the whole line, so the fields a case leaves alone are checked for
    // their defaults too.
    struct Caso {
        const char* nome;
        QDate ini;
        const char* versao;
        const char* uf;
        std::function<void(TFisSPEDFiscal&)> prepara;
        const char* registro;
        const char* esperada;
    };
    const Caso casos[] = {
        {"participante estrangeiro", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& p = novo(s.Bloco_0, "0150");
             p["COD_PART"] = "X";
             p["NOME"] = "Andina";
             p["END"] = "Lima";
             // The participant has no country, CNPJ or CPF, and its line carries 9999999 in place
             // of this code.
             p["COD_MUN"] = 3550308;
         }, "0150", "|0150|X|Andina|||||9999999||Lima||||"},
        {"texto com caracteres do Windows-1252 fora do Latin-1", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& p = novo(s.Bloco_0, "0150");
             p["COD_PART"] = "X";
             // The é stays, the long dash turns into a hyphen and the euro sign into EUR, so the
             // name grows by two characters.
             p["NOME"] = QStringLiteral("Café – Filial €");
             p["END"] = "Lima";
         }, "0150", "|0150|X|Café - Filial EUR|||||9999999||Lima||||"},
        {"letra de outro alfabeto e emoji: um espaço cada, nunca \"?\"", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& p = novo(s.Bloco_0, "0150");
             p["COD_PART"] = "X";
             // The emoji takes two UTF-16 units in a QString but gives one space: three typed
             // spaces plus two replaced characters make the five in the expected line.
             p["NOME"] = QStringLiteral("Sala Ω \U0001F600 Ltda");
             p["END"] = "Lima";
         }, "0150", "|0150|X|Sala     Ltda|||||9999999||Lima||||"},
        {"gênero completado com zero", {2016, 3, 1}, "010", "SP",
         [](TFisSPEDFiscal& s) { novo(s.Bloco_0, "0200")["COD_GEN"] = "5"; }, "0200", "|0200||||||00|||05|||"},
        {"pagamento a prazo depois de 2012", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& n = nota(s, {2019, 3, 10});
             n["COD_MOD"] = "01";
             n["IND_PGTO"] = 1;
             n["IND_FRT"] = 4;
         }, "C100", "|C100|0|0||01|00||1||10032019||0,00|1|0,00|0,00|0,00|4|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|||||"},
        {"frete do destinatário em 2011", {2011, 6, 1}, "004", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& n = nota(s, {2011, 6, 10});
             n["COD_MOD"] = "01";
             // The value is a code, not the character written: 4 comes out as 4 in the March 2019
             // case above and as 2 in June 2011.
             n["IND_FRT"] = 4;
         }, "C100", "|C100|0|0||01|00||1||10062011||0,00|0|0,00|0,00|0,00|2|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|||||"},
        {"NFC-e sem participante nem ST, IPI, PIS e COFINS", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& n = nota(s, {2019, 3, 10});
             n["COD_MOD"] = "65";
             n["COD_PART"] = "C1";
             n["VL_DOC"] = Currency(50);
             // These amounts are set on purpose, so that the blanks in the expected line show them
             // being dropped, as COD_PART is, and not merely unset.
             for (const char* v : {"VL_BC_ICMS_ST", "VL_ICMS_ST", "VL_IPI", "VL_PIS", "VL_COFINS", "VL_PIS_ST", "VL_COFINS_ST"})
                 n[v] = Currency(1);
         }, "C100", "|C100|0|0||65|00||1||10032019||50,00|0|0,00|0,00|0,00|0|0,00|0,00|0,00|0,00|0,00||||||||"},
        {"redução Z antes de outubro de 2013", {2013, 9, 1}, "007", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_C, "C400");
             // The counter is padded to six digits in this period: 1234 becomes 001234.
             s.Bloco_C.NovoRegistroC405()["NUM_COO_FIN"] = 1234;
             Registro& cupom = s.Bloco_C.NovoRegistroC460();
             cupom["NUM_DOC"] = "123456";
         }, "C405", "|C405||000|000000|001234|0,00|0,00|"},
        {"cupom com valores vazios", {2013, 9, 1}, "007", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_C, "C400");
             s.Bloco_C.NovoRegistroC405();
             // The number is given as text and is still padded to 001234, while the amounts left
             // unset stay blank and do not become 0,00.
             s.Bloco_C.NovoRegistroC460()["NUM_DOC"] = "1234";
         }, "C460", "|C460||00|001234|||||||"},
        {"C177 em Pernambuco", {2019, 3, 1}, "013", "PE",
         [](TFisSPEDFiscal& s) {
             // C177 hangs from an item, so the note and its C170 must exist first.
             item(s);
             s.Bloco_C.NovoRegistro(QStringLiteral("C177"))["COD_INF_ITEM"] = "PE000001";
         }, "C177", "|C177|PE000001|"},
        {"C177 em qualquer estado", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             // Same data as the Pernambuco case and the same line expected: the state makes no
             // difference here.
             item(s);
             s.Bloco_C.NovoRegistro(QStringLiteral("C177"))["COD_INF_ITEM"] = "PE000001";
         }, "C177", "|C177|PE000001|"},
        {"SAT cancelado sem data nem valores", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) { novo(s.Bloco_C, "C800")["COD_SIT"] = 2; }, "C800", "|C800|00|02|000000||||||000000000||||||||"},
        {"E113 antes de 2017", {2016, 12, 1}, "010", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_E, "E100");
             s.Bloco_E.NovoRegistro(QStringLiteral("E111"));
             // The key is set, but this period's line has no field for it: seven blanks, then the
             // amount.
             s.Bloco_E.NovoRegistro(QStringLiteral("E113"))["CHV_DOCe"] = "35161211222333000181550010000000011000000010";
         }, "E113", "|E113||||||||0,00|"},
        {"E113 da versão 003", {2010, 6, 1}, "003", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_E, "E100");
             s.Bloco_E.NovoRegistro(QStringLiteral("E111"));
             // Under version 003 the key does appear, as the eighth field counting the register
             // code.
             s.Bloco_E.NovoRegistro(QStringLiteral("E113"))["CHV_DOCe"] = "35100611222333000181550010000000011000000010";
         }, "E113", "|E113|||||||35100611222333000181550010000000011000000010||0,00|"},
        {"E310 a partir de 2017", {2017, 1, 1}, "011", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_E, "E300");
             s.Bloco_E.NovoRegistro(QStringLiteral("E310"))["IND_MOV_FCP_DIFAL"] = 1;
         }, "E310", "|E310|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"},
        {"E510 com CFOP de três dígitos", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_E, "E500");
             s.Bloco_E.NovoRegistro(QStringLiteral("E510"))["CFOP"] = "510";
         }, "E510", "|E510|0510||0,00|0,00|0,00|"},
        {"G110 da versão 011 usa o período", {2017, 1, 1}, "011", "SP",
         [](TFisSPEDFiscal& s) { novo(s.Bloco_G, "G110")["IND_PER_SAI"] = 0.5; }, "G110",
         "|G110|01012017|31012017|0,00|0,00|0,00|0,00|0,50000000|0,00|0,00|"},
        {"G125 com movimento de outro tipo", {2017, 1, 1}, "011", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_G, "G110");
             Registro& g = s.Bloco_G.NovoRegistro(QStringLiteral("G125"));
             // Another code: 8 is written as OT. The instalment number below keeps its own width,
             // 123.
             g["TIPO_MOV"] = 8;
             g["NUM_PARC"] = 123;
         }, "G125", "|G125|||OT|0,00|0,00|0,00|0,00|123|0,00|"},
        {"H010 com quantidade e valor unitário", {2014, 12, 1}, "008", "SP",
         [](TFisSPEDFiscal& s) {
             novo(s.Bloco_H, "H005");
             Registro& h = s.Bloco_H.NovoRegistroH010();
             // The quantity gets three decimals and the unit value six. The item total is not
             // worked out from them: 1.5 times 2.0 is 3.00, yet the line shows 0,00 because no
             // total was set.
             h["QTD"] = 1.5;
             h["VL_UNIT"] = 2.0;
         }, "H010", "|H010|||1,500|2,000000|0,00|0||||"},
        {"K220 sem destino antes de 2018", {2017, 12, 1}, "011", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& k = novo(s.Bloco_K, "K100");
             k["DT_INI"] = QDate(2017, 12, 1);
             k["DT_FIN"] = QDate(2017, 12, 31);
             Registro& m = s.Bloco_K.NovoRegistro(QStringLiteral("K220"));
             m["DT_MOV"] = QDate(2017, 12, 5);
             // Written with three decimals as the last field in December 2017; the K270 quantity
             // of March 2019 below gets six.
             m["QTD_ORI"] = 1.5;
         }, "K220", "|K220|05122017|||1,500|"},
        {"K270 com quantidades de seis casas", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) {
             Registro& k = novo(s.Bloco_K, "K100");
             k["DT_INI"] = QDate(2019, 3, 1);
             k["DT_FIN"] = QDate(2019, 3, 31);
             s.Bloco_K.NovoRegistro(QStringLiteral("K270"))["QTD_COR_NEG"] = 2.0;
         }, "K270", "|K270||||||2,000000||"},
        {"1010 da versão 014", {2020, 3, 1}, "014", "SP",
         [](TFisSPEDFiscal& s) { novo(s.Bloco_1, "1010")["IND_EXP"] = "N"; }, "1010", "|1010|N|||||||||||||"},
        {"1800 vazio quando zerado", {2019, 3, 1}, "013", "SP",
         [](TFisSPEDFiscal& s) { novo(s.Bloco_1, "1800"); }, "1800", "|1800||||||||||"},
        {"bloco B do Distrito Federal", {2019, 3, 1}, "013", "DF",
         [](TFisSPEDFiscal& s) {
             Registro& b = novo(s.Bloco_B, "B350");
             // Both codes are completed with zeros to a fixed width: eight digits here, 00000123,
             // and four for the service, 0101.
             b["CTA_COSIF"] = "123";
             b["COD_SERV"] = "101";
         }, "B350", "|B350|||00000123|0|0101|0,00|0,00|0,00|0,00||"},
    };
    for (const Caso& c : casos) {
        const Arquivo a = arquivoMinimo(c.ini, QString::fromLatin1(c.versao), QString::fromLatin1(c.uf), c.prepara);
        // Checked first so that a refused file shows its reason and not only a missing line.
        EXPECT_EQ(a.recusa, QString()) << c.nome;
        EXPECT_EQ(linhaDo(a.linhas, c.registro), QString::fromUtf8(c.esperada)) << c.nome;
    }
}

TEST(SpedFiscalRegistros, AvisosDeConteudo)
{
    const Arquivo a = arquivoMinimo({2014, 3, 1}, QStringLiteral("008"), QStringLiteral("BA"), [](TFisSPEDFiscal& s) {
        // Replaces the profile 0 that arquivoMinimo has already set; 1 is the PerfilB named in the
        // messages.
        s.Bloco_0.PegaRegistro0000()["IND_PERFIL"] = 1;
        novo(s.Bloco_C, "C495");
        novo(s.Bloco_C, "C350");
        s.Bloco_C.NovoRegistro(QStringLiteral("C370"));
        Registro& c100 = nota(s, {2014, 3, 10});
        // 0 makes the note an entry, the case in which C160 is reported; C160 is added next so
        // that it falls under this C100.
        c100["IND_OPER"] = 0;
        s.Bloco_C.NovoRegistro(QStringLiteral("C160"));
        novo(s.Bloco_G, "G110");
        s.Bloco_G.NovoRegistro(QStringLiteral("G125"));
        s.Bloco_G.NovoRegistro(QStringLiteral("G130"));
        novo(s.Bloco_1, "1960");   // a register of Pernambuco only: said, not dropped silently
    });
    const QStringList esperadas{
        QStringLiteral("A partir de 01/01/2014, os contribuintes situados na Bahia obrigados a este registro devem apresentar o registro C425."),
        QStringLiteral("O RegistroC350, não deve ser gerado em movimentações de saída, no PerfilB, conforme ATO COTEPE 09/08"),
        QStringLiteral("O RegistroC370, não deve ser gerado em movimentações de saída, no PerfilB, conforme ATO COTEPE 09/08"),
        QStringLiteral("O RegistroC160, não deve ser gerado em movimentações de entrada, no PerfilA e no PerfilB, conforme ATO COTEPE 09/08"),
        QStringLiteral("Registro 1960: 1 registro(s) informado(s) não gravado(s): o registro não faz parte do leiaute desta versão, "
                       "período ou UF."),
    };
    // Each message is looked for anywhere in the list, so extra messages and their order do not
    // matter.
    for (const QString& m : esperadas) EXPECT_TRUE(a.erros.contains(m)) << qPrintable(m);
    // Checks that only report stop the file as the refusals do, with the first message listed.
    EXPECT_TRUE(a.linhas.isEmpty());
    EXPECT_TRUE(a.recusa.startsWith(a.erros.value(0)) && a.recusa.endsWith(QStringLiteral("Nenhum arquivo foi gravado.")))
        << qPrintable(a.recusa);
}

TEST(SpedFiscalRegistros, ComplementoDoCTeLogoAposOCTe)
{
    const Arquivo a = arquivoMinimo({2019, 3, 1}, QStringLiteral("013"), QStringLiteral("SP"), [](TFisSPEDFiscal& s) {
        Registro& d = novo(s.Bloco_D, "D100");
        d["NUM_DOC"] = "7";
        s.Bloco_D.NovoRegistro(QStringLiteral("D110"))["NUM_ITEM"] = 1;
        s.Bloco_D.NovoRegistro(QStringLiteral("D120"));
        // Added after D110 and D120 on purpose: it must still be written right after D100.
        s.Bloco_D.NovoRegistro(QStringLiteral("D101"))["VL_FCP_UF_DEST"] = Currency(3);
        s.Bloco_D.NovoRegistroD190()["CFOP"] = "5353";
    });
    QString ordem;
    // The prefix leaves out the block's opening and closing lines, D001 and D990; mid(1, 4) takes
    // the code after the first delimiter.
    for (const QString& l : a.linhas)
        if (l.startsWith(QLatin1String("|D1"))) ordem += l.mid(1, 4) + u' ';
    EXPECT_EQ(ordem, QStringLiteral("D100 D101 D110 D120 D190 "));
}
