/*
 * Checks the bank-slip arithmetic from the single check digit up to bars that a reader can scan.
 * The early tests fix digits, due-date factors and free fields with known values, which
 * codigobarra joins into 44 digits and LinhaDigitavel turns into the typed line. The last test
 * draws the same barcode twice, once with Zint and once from the text of MBARRA_S, and has zbarimg
 * read both pictures back. The calculations share no state, so the tests can run in any order.
 */
#include "Amostras.h"
#include "finance/cobranca/CalculoBoleto.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zint.h>

using namespace CalculoBoleto;

TEST(CalculoBoleto, Modulos)
{
    // Weights 2 and 1 alternate from the right and the digits of each product are added: here the
    // sum is 35, and 5 more reach the next ten.
    EXPECT_EQ(Modulo10(u"237912340"), "5");
    EXPECT_EQ(Modulo10(u"9000000001"), "9");
    // Both calls get the same 43 digits, whose sum with weights 2 to 9 is 507, remainder 1. That
    // gives 10, which Modulo11 returns as "0" but the barcode's general digit must turn into "1".
    EXPECT_EQ(Modulo11(u"2379974300000150001234090000000012300123450", 9), "0");
    EXPECT_EQ(DigitoGeralCodigoBarras(u"2379974300000150001234090000000012300123450"), "1");
    EXPECT_THROW(Modulo10(u"12a4"), std::invalid_argument);
}

TEST(CalculoBoleto, FatorDeVencimentoComReinicioDe2025)
{
    struct Caso { QDate data; const char* fator; };
    // The factor counts days from 1997-10-07, and earlier dates give "0000". After 9999 it
    // restarts at 1000, not at zero, so it repeats every 9000 days: 2025-02-22 and 2049-10-14 both
    // give "1000".
    const Caso casos[] = {
        {{1996, 12, 31}, "0000"}, {{1997, 10, 7}, "0000"}, {{1997, 10, 8}, "0001"},
        {{2000, 7, 3}, "1000"},   {{2000, 7, 4}, "1001"},  {{2012, 4, 27}, "5316"},
        {{2024, 6, 10}, "9743"},  {{2025, 2, 20}, "9998"}, {{2025, 2, 21}, "9999"},
        {{2025, 2, 22}, "1000"},  {{2025, 2, 23}, "1001"}, {{2026, 12, 14}, "1660"},
        {{2049, 10, 13}, "9999"}, {{2049, 10, 14}, "1000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(CalcularFatorVencimento(c.data), c.fator);
        // Every factor keeps the barcode at 44 digits.
        const QString cb = codigobarra("237", "9", "1234090000000012300123450", "15000", CalcularFatorVencimento(c.data));
        EXPECT_EQ(cb.size(), 44);
        // The factor follows the bank (3 digits), the currency (1) and the general check digit
        // (1), hence offset 5.
        EXPECT_EQ(cb.mid(5, 4), c.fator);
        // 47 digits plus three dots and four spaces.
        EXPECT_EQ(LinhaDigitavel(cb).size(), 54);
    }
}

TEST(CalculoBoleto, ExemploBradesco)
{
    // The free field is 1234 + 09 + 00000000123 + 0012345 + 0, 25 digits in all; "01234" gives
    // only its last four digits.
    const QString livre = CampoLivreBradesco("01234", 9, 123, 12345);
    EXPECT_EQ(livre, "1234090000000012300123450");
    const QString cb = codigobarra("237", "9", livre, "15000", CalcularFatorVencimento({2024, 6, 10}));
    EXPECT_EQ(cb, "23791974300000150001234090000000012300123450");
    EXPECT_EQ(LinhaDigitavel(cb), "23791.23405 90000.000019 23001.234501 1 97430000015000");
    EXPECT_EQ(DigitoNossoNumeroBradesco(9, 123), "9");
    EXPECT_EQ(DIG_NOSSONUMERO_BRADESCO("09", "00000000123"), "9");
}

TEST(CalculoBoleto, ExemploCaixaSigcb)
{
    // The 17-digit number is split up: 1234567, then 000, 1, 000, 4, 000000123, and last a modulo
    // 11 digit over those 24. Their sum is 175, remainder 10, so the digit is 1.
    const QString livre = CampoLivreCaixa("1234567", "14000000000000123");
    EXPECT_EQ(livre, "1234567000100040000001231");
    const QString cb = codigobarra("104", "9", livre, "15000", CalcularFatorVencimento({2024, 6, 10}));
    EXPECT_EQ(cb, "10498974300000150001234567000100040000001231");
    EXPECT_EQ(LinhaDigitavel(cb), "10491.23456 67000.100049 00000.012310 8 97430000015000");
    EXPECT_EQ(DigitoNossoNumeroCaixa("14000000000000123"), "1");
}

TEST(CalculoBoleto, DigitosDeNossoNumero)
{
    EXPECT_EQ(DigitoNossoNumeroUnicred(15), "9");
    EXPECT_EQ(DigitoNossoNumeroUnibanco(41), "8");
    EXPECT_EQ(DigitoNossoNumeroUnibanco(42), "6");
    EXPECT_EQ(DigitoNossoNumeroSantander(123), "6");
    // 09 followed by 00000000002, with weights 2 to 7 from the right, sums to 2*2 + 9*7 = 67, and
    // 67 mod 11 is 1.
    EXPECT_EQ(DigitoNossoNumeroBradesco(9, 2), "P");   // remainder 1 gives "P", never 10
    EXPECT_EQ(DigitoNossoNumeroUnicred(0), "0");
}

TEST(CalculoBoleto, StrZero)
{
    EXPECT_EQ(StrZero(42, 5), "00042");
    // A number wider than the field loses its leading digits without an error.
    EXPECT_EQ(StrZero(1234567, 4), "4567");
    // The width counts the decimal point, so 10 leaves seven places before it.
    EXPECT_EQ(StrZero(Currency::deCentavos(15000), 10, 2), "0000150.00");
    EXPECT_EQ(StrZero(*Currency::deTexto("0.125"), 6, 2), "000.13");
    EXPECT_EQ(Right("abc", 5), "abc");
    EXPECT_EQ(Replicate("ab", 3), "ababab");
    EXPECT_EQ(Replicate("ab", 0), "");
}

TEST(CalculoBoleto, LimitesDoCodigoDeBarras)
{
    EXPECT_NO_THROW(codigobarra("237", "9", "1234090000000012300123450", "9999999999", "1000"));
    // The amount is in cents and has ten places; an eleventh digit must throw rather than shift
    // the fields after it. The next two cases are one digit short, 24 in the free field and 43 in
    // the barcode.
    EXPECT_THROW(codigobarra("237", "9", "1234090000000012300123450", "10000000000", "1000"), std::invalid_argument);
    EXPECT_THROW(codigobarra("237", "9", "123409000000001230012345", "100", "1000"), std::invalid_argument);
    EXPECT_THROW(LinhaDigitavel("2379197430000015000123409000000001230012345"), std::invalid_argument);
}

TEST(CalculoBoleto, TextoDaFonteDeBarras)
{
    // Each pair of digits becomes five letters, the first digit in the bars and the second in the
    // spaces. "w" is a wide bar, "N" a wide space, "W" both and "n" neither, so swapping the two
    // digits changes the text.
    EXPECT_EQ(MBARRA_S("00", 2), "<nnWWn>");
    EXPECT_EQ(MBARRA_S("01", 2), "<NnwwN>");
    const QString t = MBARRA_S("23791974300000150001234090000000012300123450", 44);
    // 22 pairs of five letters, plus the start and stop signs.
    EXPECT_EQ(t.size(), 112);
    EXPECT_TRUE(t.startsWith('<') && t.endsWith('>'));
    EXPECT_THROW(MBARRA_S("123", 3), std::invalid_argument);
}

namespace {

// Reads the Interleaved 2 of 5 digits of a picture with zbarimg; empty when nothing is found.
QString decodifica(const QImage& imagem, const QString& pasta)
{
    const QString arquivo = pasta + "/barras.png";
    // The returned text can't equal the expected digits, so a picture that was not saved, a null
    // one included, fails the comparison.
    if (!imagem.save(arquivo)) return "falha ao gravar";
    QProcess p;
    p.start("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Si25.enable", "-Si25.min-length=44", arquivo});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

QImage desenhaComZint(const QString& digitos)
{
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_C25INTER;
    s->whitespace_width = 10;
    s->scale = 1.5f;
    s->height = 50;
    const QByteArray dados = digitos.toLatin1();
    QImage imagem;
    // Zint returns codes below 5 for success and warnings, and errors from 5 up. On an error the
    // image stays null.
    if (ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()), 0) < 5) {
        QImage bruta(reinterpret_cast<const uchar*>(s->bitmap), s->bitmap_width, s->bitmap_height, 3 * s->bitmap_width,
                     QImage::Format_RGB888);
        // bruta only points into the symbol's bitmap, which ZBarcode_Delete frees, so the pixels
        // must be copied first.
        imagem = bruta.copy();
    }
    ZBarcode_Delete(s);
    return imagem;
}

// Draws the bar-font text as the font would: "<" start, ">" stop, each letter a bar and a space.
QImage desenhaTextoDaFonte(const QString& texto)
{
    // The margin is the quiet zone a reader needs around the bars. For 44 digits the picture is 80
    // + 8 + 22 * 32 + 9 = 801 pixels wide.
    const int estreito = 2, largo = 5, margem = 40, altura = 80;
    auto largura = [&](bool w) { return w ? largo : estreito; };
    std::vector<std::pair<bool, int>> elementos;   // (is bar, width)
    for (QChar c : texto) {
        if (c == '<') {
            for (int i = 0; i < 4; ++i) elementos.push_back({i % 2 == 0, estreito});
        } else if (c == '>') {
            elementos.push_back({true, largo});
            elementos.push_back({false, estreito});
            elementos.push_back({true, estreito});
        } else {
            elementos.push_back({true, largura(c.toLower() == 'w')});
            elementos.push_back({false, largura(c.isUpper())});
        }
    }
    int total = 2 * margem;
    for (auto& e : elementos) total += e.second;
    QImage imagem(total, altura, QImage::Format_RGB888);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    int x = margem;
    for (auto& e : elementos) {
        if (e.first) p.fillRect(x, 10, e.second, altura - 20, Qt::black);
        x += e.second;
    }
    return imagem;
}

} // namespace

TEST(CalculoBoleto, BarrasDecodificamDeVoltaNos44Digitos)
{
    if (QStandardPaths::findExecutable("zbarimg").isEmpty()) GTEST_SKIP() << "zbarimg ausente";
    QTemporaryDir pasta;
    // This due date has the restarted factor 1000, so the round trip also covers a barcode from
    // after the restart.
    const QString cb = codigobarra("104", "9", CampoLivreCaixa("1234567", "14000000000000123"), "15000",
                                   CalcularFatorVencimento({2025, 2, 22}));
    ASSERT_EQ(cb.size(), 44);
    EXPECT_EQ(decodifica(desenhaComZint(cb), pasta.path()), cb);
    EXPECT_EQ(decodifica(desenhaTextoDaFonte(MBARRA_S(cb, 44)), pasta.path()), cb);
}
