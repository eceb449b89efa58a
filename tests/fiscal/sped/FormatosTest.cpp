// Field formats and the line buffer of the SPED line writer.
#include "fiscal/files/sped/FisTXTClass.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts a writer in the state most tests here share; `mascara` is the mask for amounts, with two
// decimals unless a test asks otherwise.
void configura(TFisTXTClass& t, const QString& mascara = QStringLiteral("#0.00"))
{
    t.Delimitador = QStringLiteral("|");
    t.TrimString = true;
    t.CurMascara = mascara;
}

// One format check. `obtido` is computed while the table is built, so every call has already run
// on its shared writer before the first comparison, and no row may rely on state left by another.
struct Caso {
    const char* nome;
    QString obtido;
    const char* esperado;
};

} // namespace

TEST(SpedFormatos, CamposPorNotacao)
{
    TFisTXTClass t;
    t.Delimitador = QStringLiteral("|");
    t.TrimString = true;
    t.CurMascara = QStringLiteral("#0.00");
    // A mask without decimals makes FormataValor write the amount scaled by its decimals and with
    // no comma: 12.30 with width 6 and two decimals gives 001230.
    TFisTXTClass implicito;
    implicito.Delimitador = QStringLiteral("|");
    implicito.CurMascara = QStringLiteral("#");
    // Raw Currency values count ten-thousandths: deRaw(12345670) is 1234.5670 and rounds to
    // 1234,57. Text and integers longer than the width lose their right end; shorter ones get
    // zeros on the left. The null flag looks at text before trimming, so two spaces still give 00,
    // but at amounts with implied decimals after rounding, so 0.0040 leaves the field blank while
    // 0.50 gives 50.
    const Caso casos[] = {
        {"texto vazio largura 0", t.FormataTexto(QString()), "|"},
        {"texto vazio largura 3", t.FormataTexto(QString(), 3), "|000"},
        {"texto vazio largura 3 nulo", t.FormataTexto(QString(), 3, true), "|"},
        {"texto cortado", t.FormataTexto(QStringLiteral("ABCDEF"), 4), "|ABCD"},
        {"texto completado", t.FormataTexto(QStringLiteral("AB"), 4), "|00AB"},
        {"espacos testados antes de aparar", t.FormataTexto(QStringLiteral("  "), 2, true), "|00"},
        {"texto aparado", t.FormataTexto(QStringLiteral("  X  ")), "|X"},
        {"delimitador no texto", t.FormataTexto(QStringLiteral("A|B")), "|AB"},
        {"quebra de linha no texto", t.FormataTexto(QStringLiteral("A\r\nB\tC")), "|A  B C"},
        {"inteiro cortado", t.FormataInteiro(12345678, 7), "|1234567"},
        {"inteiro completado", t.FormataInteiro(5, 3), "|005"},
        {"inteiro zero nulo", t.FormataInteiro(0, 0, true), "|"},
        {"inteiro negativo", t.FormataInteiro(-12), "|-12"},
        {"data", t.FormataData(QDate(2020, 2, 1)), "|01022020"},
        {"data sem valor", t.FormataData(QDate()), "|"},
        {"data sem valor mesmo sem nulo", t.FormataData(QDate(), QStringLiteral("ddmmyyyy"), false), "|"},
        {"valor zero", t.FormataValor(Currency(0)), "|0,00"},
        {"valor zero nulo", t.FormataValor(Currency(0), 0, 2, true), "|"},
        {"valor arredondado", t.FormataValor(Currency::deRaw(12345670)), "|1234,57"},
        {"valor sem agrupamento", t.FormataValor(Currency(1000000)), "|1000000,00"},
        {"valor negativo", t.FormataValor(Currency::deRaw(-123000)), "|-12,30"},
        {"mascara do registro", t.FormataValor(Currency(2), 0, 2, false, u'0', QStringLiteral("#0.00000")), "|2,00000"},
        {"mascara com milhares", t.FormataValor(Currency(1234567), 0, 2, false, u'0', QStringLiteral("#,##0.00")), "|1.234.567,00"},
        {"mascara com casas opcionais", t.FormataValor(Currency::deRaw(15000), 0, 2, false, u'0', QStringLiteral("0.##")), "|1,5"},
        {"decimais implicitos", implicito.FormataValor(Currency::deRaw(123000), 6, 2), "|001230"},
        {"decimais implicitos nulo", implicito.FormataValor(Currency::deRaw(40), 0, 2, true), "|"},
        {"decimais implicitos meio", implicito.FormataValor(Currency::deRaw(5000), 0, 2, true), "|50"},
        {"decimal", t.FormataDecimal(2.5, 3), "|2,500"},
        {"decimal sem agrupamento", t.FormataDecimal(1234567.25, 2), "|1234567,25"},
        {"decimal sem casas", t.FormataDecimal(7.6, 0), "|8"},
        {"decimal nulo", t.FormataDecimal(0.0, 2, true), "|"},
        // Rounding of a float goes by its exact binary value: 1.005 is stored a little below, 0.125 is a
        // true half (kept even), 1.65 a little below 1.6500 that still reads 1,6500.
        {"decimal logo abaixo da metade", t.FormataDecimal(1.005, 2), "|1,00"},
        {"decimal na metade exata", t.FormataDecimal(0.125, 2), "|0,12"},
        {"decimal de quatro casas", t.FormataDecimal(1.65, 4), "|1,6500"},
        {"decimal de seis casas", t.FormataDecimal(1.2345678, 6), "|1,234568"},
        {"decimal negativo arredondado", t.FormataDecimal(-2.675, 2), "|-2,67"},
        {"variante nula", t.FormataValorVariant(std::nullopt), "|"},
        {"variante zero", t.FormataValorVariant(Currency(0)), "|0,00"},
        {"decimal variante nulo", t.FormataDecimalVariant(std::nullopt, 3), "|"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, QString::fromUtf8(c.esperado)) << c.nome;
}

TEST(SpedFormatos, DecimalIgnoraLocalidade)
{
    // Holds the process-wide default so that it can be put back at the end; later tests in the
    // same process would otherwise inherit the US separators.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TFisTXTClass t;
    configura(t);
    EXPECT_EQ(t.FormataDecimal(1234.5, 2), QStringLiteral("|1234,50"));
    EXPECT_EQ(t.FormataValor(Currency(1234)), QStringLiteral("|1234,00"));
    QLocale::setDefault(antes);
}

TEST(SpedFormatos, LinhasBufferGravaEmLotes)
{
    QTemporaryDir dir;
    TFisTXTClass t;
    configura(t);
    // The name must be set before the lines, since a full buffer goes to the file without waiting
    // for GravaArquivo.
    t.SetNomeArquivo(dir.filePath("a.txt"));
    t.SetLinhasBuffer(-5);
    EXPECT_EQ(t.LinhasBuffer(), 0);
    t.SetLinhasBuffer(2);
    // A blank line is refused with -1 and takes no place: the next line still gets index 0.
    EXPECT_EQ(t.AdicionaLinha(QStringLiteral("   ")), -1);
    EXPECT_EQ(t.AdicionaLinha(QStringLiteral("|0001|0")), 0);
    EXPECT_EQ(t.Linhas.size(), 1);
    // The second line reaches the limit of 2, so both are written and the buffer empties; the
    // third waits for GravaArquivo, which appends it.
    t.AdicionaLinha(QStringLiteral("|0990|2"));
    EXPECT_TRUE(t.Linhas.isEmpty());
    t.AdicionaLinha(QStringLiteral("|9999|ção"));
    t.GravaArquivo();
    QFile f(dir.filePath("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line gets a closing delimiter and CR LF, and text goes out one byte per character: ç is
    // E7, ã is E3.
    EXPECT_EQ(f.readAll(), QByteArray("|0001|0|\r\n|0990|2|\r\n|9999|\xE7\xE3o|\r\n"));
}

TEST(SpedFormatos, ErrosDoEscritor)
{
    TFisTXTClass t;
    configura(t);
    t.AdicionaLinha(QStringLiteral("|0000"));
    try {
        // No OnError is set yet, so the failure arrives as an exception.
        t.GravaArquivo();
        FAIL() << "sem nome de arquivo";
    } catch (const EFisTXTClassErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("\"NomeArquivo\" não especificado"));
    }
    QStringList msgs;
    t.OnError = [&](const QString& m) { msgs << m; };
    // With a handler set, the message goes there and the test carries on. The placeholders are
    // filled in order, and the true condition below adds nothing, so exactly one message is
    // expected.
    t.VerificaFmt(false, QStringLiteral("(X) %s e %s"), QStringLiteral("A"), QStringLiteral("B"));
    t.Verifica(true, QStringLiteral("nunca"));
    EXPECT_EQ(msgs, QStringList{QStringLiteral("(X) A e B")});
}
