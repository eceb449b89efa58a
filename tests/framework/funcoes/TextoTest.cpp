// Text routines: padding, alignment, words, accents. Widths count characters, so accented text
// keeps its columns.
#include "framework/geFuncoes.h"
#include "tests/support/AmbienteFramework.h"

#include <QTemporaryDir>
#include <QFile>
#include "tests/support/ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

// Converts to a UTF-8 std::string, so a result can be compared with a narrow literal by its bytes
// and a failed accented text prints readably.
std::string s(const QString& t) { return t.toStdString(); }

// The table calls routines of one signature, text then width. Too long a text is cut to its first
// characters, even by the routines that pad on the left. A width of zero or less gives an empty
// text, except in FormataRotulo, whose closing colon stays at width 0.
TEST(Texto, PaddingCutsToTheFirstCharacters)
{
    struct Caso { QString (*f)(const QString&, int); const char* texto; int n; const char* esperado; };
    // A label fills its width with dots and gives the last place to the colon: "Nome" at width 10
    // is 4 letters, 5 dots and ":". At width 8, "Endereço completo" keeps 7 characters, "Endereç",
    // and then the colon.
    const Caso casos[] = {
        {PreencheEspacosDireita, "abc", 5, "abc  "},
        {PreencheEspacosDireita, "abcdef", 3, "abc"},
        {PreencheEspacosDireita, "ação", 6, "ação  "},      // characters, not bytes
        {PreencheEspacosDireita, "abc", 0, ""},
        {PreencheEspacosDireita, "abc", -4, ""},
        {PreencheEspacosEsquerda, "42", 5, "   42"},
        {PreencheEspacosEsquerda, "12345", 3, "123"},       // a too-wide number loses its last digits
        {PreencheZerosEsquerda, "42", 6, "000042"},
        {PreencheZerosEsquerda, "1234567", 4, "1234"},
        {PreencheZerosEsquerda, "", 3, "000"},
        {CentralizaTexto, "abc", 8, "  abc"},                // floor(5/2) in front, nothing behind
        {CentralizaTexto, "abc", 9, "   abc"},
        {CentralizaTexto, "abcdef", 4, "abcd"},
        {CentralizaTexto, "abc", 0, ""},
        {FormataRotulo, "Nome", 10, "Nome.....:"},
        {FormataRotulo, "Endereço completo", 8, "Endereç:"},
        {FormataRotulo, "X", 1, ":"},
        {FormataRotulo, "X", 0, ":"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.n));
        // The literals hold UTF-8 bytes, so fromUtf8 has to decode them first. Otherwise "ação"
        // would count as 6 characters instead of 4 and get no padding at width 6.
        EXPECT_EQ(s(c.f(QString::fromUtf8(c.texto), c.n)), c.esperado);
    }
    EXPECT_EQ(Espacos(3), "   ");
    EXPECT_EQ(Espacos(-1), "");
}

// Subtracting a text's length from the smallest int, or negating it, overflows, which is undefined
// for signed numbers. These routines therefore have to settle hopeless widths before doing
// arithmetic with them. Keep that order when changing one.
TEST(Texto, ExtremeWidthsAndCountsNeverBreak)
{
    constexpr int menor = std::numeric_limits<int>::min();
    EXPECT_EQ(FormataRotulo("Nome", menor), ":");
    EXPECT_EQ(JustificaTexto("um dois", menor), "um dois");
    EXPECT_EQ(JustificaTexto("um dois", std::numeric_limits<int>::max()), "um dois");
    EXPECT_EQ(CentralizaTexto("abc", menor), "");
    EXPECT_EQ(AlinhaTexto(menor, "D", "abc"), "");
    EXPECT_EQ(PreencheZerosEsquerda("1", menor), "");
    EXPECT_EQ(PegaPalavra("a b", std::numeric_limits<int>::max()), "");
    // The smallest qint64 has no positive counterpart in the type, so a customer number cannot
    // simply be negated. The code still has to come out with 12 characters.
    EXPECT_EQ(GeraCodigoCupom("1", std::numeric_limits<qint64>::min()).size(), 12);
}

// The side also decides which end survives a cut: "E" keeps the first characters, while "D" and an
// empty side keep the last. AlinhaTexto(3, "D", "abcdef") gives "def", whereas
// PreencheEspacosEsquerda would give "abc", so the two are not interchangeable.
TEST(Texto, AlignmentAndMultiplesOf60)
{
    EXPECT_EQ(AlinhaTexto(5, "E", "ab"), "ab   ");
    EXPECT_EQ(AlinhaTexto(3, "E", "abcdef"), "abc");
    EXPECT_EQ(AlinhaTexto(5, "D", "ab"), "   ab");
    EXPECT_EQ(AlinhaTexto(3, "D", "abcdef"), "def");         // right-aligned keeps the last characters
    EXPECT_EQ(AlinhaTexto(3, "", "abcdef"), "def");
    EXPECT_EQ(AlinhaTexto(0, "E", "abc"), "");

    // Text grows to the next multiple of 60 and is not cut. An empty text stays empty, 60
    // characters stay 60, and 61 become 120 by adding 59 blanks.
    EXPECT_EQ(PreencheMultiplo60(""), "");
    EXPECT_EQ(PreencheMultiplo60("a").size(), 60);
    EXPECT_EQ(PreencheMultiplo60(QString(60, 'x')), QString(60, 'x'));
    EXPECT_EQ(PreencheMultiplo60(QString(61, 'x')), QString(61, 'x') + QString(59, ' '));
}

// "um dois tres" has 12 characters. Width 14 lacks two, so the right blank is doubled and then the
// left one; width 13 lacks one, so just the right blank is. At width 20 both are doubled and the
// line stops at 14 characters, still short of the width.
TEST(Texto, JustificaTextoDoublesBlanksFromTheRight)
{
    struct Caso { const char* linha; int largura; const char* esperado; };
    // The shortage is measured after trailing blanks are dropped. "a b  " counts as 3 characters,
    // so width 23 lacks 20 and the argument comes back with its blanks. Width 22 lacks 19 for "a
    // b", and the line is justified.
    const Caso casos[] = {
        {"um dois tres", 14, "um  dois  tres"},
        {"um dois tres", 13, "um dois  tres"},            // only as many as the width needs
        {"um dois tres", 20, "um  dois  tres"},           // every blank doubled once, then stop
        {"um dois tres   ", 13, "um dois  tres"},         // trailing blanks go first
        {"um dois tres.", 15, "um dois tres."},           // ends a sentence: unchanged
        {"um dois tres:", 15, "um dois tres:"},
        {"um dois *", 12, "um dois *"},
        {"curta", 40, "curta"},                           // short by 20 or more: unchanged
        {"a b", 22, "a  b"},                              // short by 19: justified
        {"a b  ", 23, "a b  "},                           // short by 20 after trimming: the argument as given
        {"exata linha", 11, "exata linha"},
        {"", 5, ""},
        {"sem", 5, "sem"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        EXPECT_EQ(s(JustificaTexto(QString::fromUtf8(c.linha), c.largura)), c.esperado);
    }
}

TEST(Texto, DigitsZerosAndCharacters)
{
    EXPECT_EQ(SoNumeros("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(SoNumeros("sem dígitos"), "");
    // These are Arabic-Indic digits, which QChar::isDigit accepts. A filter built on isDigit would
    // let them through.
    EXPECT_EQ(SoNumeros("٣٤"), "");                        // only "0" to "9"
    EXPECT_EQ(SoNumerosInteiro("NV-000123"), 123);
    EXPECT_EQ(SoNumerosInteiro("nenhum"), 0);
    // The largest qint64 must still pass, while the twenty nines below must throw and not wrap
    // round to a wrong number. Text without digits is no error and gives 0.
    EXPECT_EQ(SoNumerosInteiro("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_THROW(SoNumerosInteiro("99999999999999999999"), std::runtime_error);

    EXPECT_EQ(RetiraZerosEsquerda("000120"), "120");
    // Nothing is left of a text made up of zeros, not even one "0", so a caller that needs a
    // number has to deal with the empty result.
    EXPECT_EQ(RetiraZerosEsquerda("0000"), "");
    EXPECT_EQ(RetiraZerosEsquerda("a00"), "a00");
    EXPECT_EQ(RetiraCaractere('.', "av. brasil, 1.000"), "AV BRASIL, 1000");
    EXPECT_EQ(s(RetiraCaractere('-', "ação-x")), "AçãOX");     // only "a"-"z" upper-cased
    EXPECT_EQ(TrocaCerquilhaEspaco("#NOME#"), " NOME ");
}

TEST(Texto, UpperCaseAndAccents)
{
    EXPECT_EQ(MaiusculaAcentuada(QChar(u'ç')), QChar(u'Ç'));
    EXPECT_EQ(MaiusculaAcentuada(QChar(u'ü')), QChar(u'Ü'));
    EXPECT_EQ(MaiusculaAcentuada('q'), QChar('Q'));
    EXPECT_EQ(MaiusculaAcentuada(QChar(u'ñ')), QChar(u'ñ'));    // not in the list
    EXPECT_EQ(MaiusculaAcentuada('1'), QChar('1'));
    EXPECT_EQ(s(MaiusculaTexto("São José, ação à vista")), "SÃO JOSÉ, AÇÃO À VISTA");
    // RetiraAcento keeps upper and lower case and leaves "º" alone. TiraAcentos, in the table
    // below, upper-cases the text and turns "º" and "ª" into a dot.
    EXPECT_EQ(s(RetiraAcento("Ação Única à Érica, nº 5")), "Acao Unica a Erica, nº 5");

    struct Caso { const char* texto; const char* acentos; const char* simbolos; };
    // TiraAcentosSimbolos puts a blank in place of a quote, parenthesis or comma instead of
    // removing it. In "(Centro), nº" the ")" and "," each become a blank beside the one already
    // there, hence three blanks before "N.". Dots, brackets, "=" and line ends stay.
    const Caso casos[] = {
        {"Ação", "ACAO", "ACAO"},
        {"São João (Centro), nº 5", "SAO JOAO (CENTRO), N. 5", "SAO JOAO  CENTRO   N. 5"},
        {"1ª Avenida", "1. AVENIDA", "1. AVENIDA"},
        {"\"Pão\" e CAFÉ", "\"PAO\" E CAFE", " PAO  E CAFE"},
        {"Vovô, Tênis, Índio, Último", "VOVO, TENIS, INDIO, ULTIMO", "VOVO  TENIS  INDIO  ULTIMO"},
        {"è ü ñ", "è ü ñ", "è ü ñ"},                         // outside the table: kept
        {"[a=b]\r\n", "[A=B]\r\n", "[A=B]\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(s(TiraAcentos(t)), c.acentos);
        EXPECT_EQ(s(TiraAcentosSimbolos(t)), c.simbolos);
        // One character is exchanged for one character, so fixed-width columns survive the
        // conversion.
        EXPECT_EQ(TiraAcentos(t).size(), t.size());
    }
}

TEST(Texto, WordsAreCountedByBlanks)
{
    struct Caso { const char* texto; int palavras; std::vector<const char*> cada; };
    // The trimmed length says how many characters to scan, but the scan starts at the untrimmed
    // beginning. "  a b" trims to 3, so "  a" is scanned: two blanks make three words, and "b" is
    // not reached.
    const Caso casos[] = {
        {"", 0, {}},
        {"   ", 0, {}},
        {"uma", 1, {"uma"}},
        {"rua das flores", 3, {"rua", "das", "flores"}},
        {"a  b", 3, {"a", "", "b"}},                      // repeated blanks count as extra words
        {"  a b", 3, {"", "", "a"}},                      // leading blanks too; only the first 3 characters count
        {"a b  ", 2, {"a", "b"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(ContaPalavras(t), c.palavras);
        // Words are numbered from 1. Numbers outside the count, 0 and negatives included, give an
        // empty text and no error.
        for (size_t i = 0; i < c.cada.size(); ++i) EXPECT_EQ(s(PegaPalavra(t, int(i) + 1)), c.cada[i]) << i + 1;
        EXPECT_EQ(PegaPalavra(t, c.palavras + 1), "");
        EXPECT_EQ(PegaPalavra(t, 0), "");
        EXPECT_EQ(PegaPalavra(t, -1), "");
    }
}

TEST(Texto, LeArquivoTextoGivesTheLastLine)
{
    QTemporaryDir pasta;
    // Returns the path after the local QFile has gone out of scope, which flushes and closes it,
    // so the reader finds the bytes on disk. Without the Text flag, "\r\n" is written unchanged on
    // every platform.
    auto grava = [&](const char* nome, const QByteArray& bytes) {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    EXPECT_EQ(LeArquivoTexto(grava("crlf.txt", "primeira\r\nsegunda\r\n")), "segunda");
    EXPECT_EQ(LeArquivoTexto(grava("sem_fim.txt", "primeira\nsegunda")), "segunda");
    EXPECT_EQ(LeArquivoTexto(grava("vazio.txt", "")), "");
    EXPECT_EQ(LeArquivoTexto(grava("uma.txt", "OK: NF-e autorizada\r\n")), "OK: NF-e autorizada");
    // The bytes E9 and 80 do not form valid UTF-8 here, so the line has to be read as
    // Windows-1252. The next case is valid UTF-8 and must not be read that way, or "é" would turn
    // into two characters.
    EXPECT_EQ(s(LeArquivoTexto(grava("cp1252.txt", "x\r\nJos\xe9 \x80"))), "José €");
    EXPECT_EQ(s(LeArquivoTexto(grava("utf8.txt", "x\nJosé"))), "José");
    // A missing file throws, which sets it apart from an empty one, whose last line is simply
    // empty.
    EXPECT_THROW(LeArquivoTexto(pasta.filePath("falta.txt")), std::runtime_error);
}

TEST(Texto, LogoOnlyWhenSwitchedOnAndPresent)
{
    AmbienteFramework amb;
    QTemporaryDir pasta;
    QFile logo(pasta.filePath("logo.jpg"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    // These three bytes are not a picture, and the path is still returned below: an existing file
    // is enough, its content is not examined.
    logo.write("jpg");
    logo.close();
    auto define = [&](const char* chave, const QString& valor) { amb.sys.MudaValorParametro(chave, valor); };

    EXPECT_EQ(PegaLogomarca(), "");                                   // no parameters at all
    define("UT_IMP_LOGOMARCA", "SIM");
    EXPECT_EQ(PegaLogomarca(), "");                                   // no file named
    define("UT_PASTA_LOGOMARCA", logo.fileName());
    EXPECT_EQ(PegaLogomarca(), logo.fileName());
    define("UT_IMP_LOGOMARCA", "NÃO");
    EXPECT_EQ(PegaLogomarca(), "");
    // The switch has to be on again here. Left at "NÃO", the two empty results below would prove
    // nothing about a missing file or a folder.
    define("UT_IMP_LOGOMARCA", "SIM");
    define("UT_PASTA_LOGOMARCA", pasta.filePath("falta.jpg"));
    EXPECT_EQ(PegaLogomarca(), "");
    define("UT_PASTA_LOGOMARCA", pasta.path());                       // a folder is not a logo
    EXPECT_EQ(PegaLogomarca(), "");
}

TEST(Texto, CouponCodeIsTwelveDigitsTiedToTheCustomer)
{
    // The first six digits come from the sale number: "NV 1234" gives 1234, zero-filled to
    // "001234". The other six depend on both the number and the customer.
    QString codigo = GeraCodigoCupom("NV 1234", 57);
    EXPECT_EQ(codigo.size(), 12);
    EXPECT_EQ(SoNumeros(codigo), codigo);
    EXPECT_TRUE(codigo.startsWith("001234"));
    EXPECT_EQ(GeraCodigoCupom("NV 1234", 57), codigo);                 // stable
    EXPECT_NE(GeraCodigoCupom("NV 1234", 58).mid(6), codigo.mid(6));   // another customer, other digits
    // The comparison starts at position 6 because "001235" already differs from "001234" in front.
    // Comparing whole codes would pass even if the tail ignored the sale number.
    EXPECT_NE(GeraCodigoCupom("NV 1235", 57).mid(6), codigo.mid(6));
    EXPECT_TRUE(GeraCodigoCupom("12345678", 1).startsWith("345678"));   // the last six digits
    EXPECT_EQ(GeraCodigoCupom("", -5).size(), 12);
}

} // namespace
