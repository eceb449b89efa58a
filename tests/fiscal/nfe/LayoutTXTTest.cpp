// The NF-e TXT layout table and the reading of a field by its record and tag.

#include "fiscal/nfe/document/LayoutTXT.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Splitting on either character leaves empty pieces between CR and LF, which SkipEmptyParts drops.
// An unknown version has an empty table and so gives an empty list.
QStringList linhas(const QString& versao)
{
    return LayoutTXTNFe(versao).split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
}

// The import's look-up: index of field `campo` in the first table line of record `registro`,
// counted in "|" separators; 0 when the line does not list it.
int posicaoCampo(const QStringList& tabela, const QString& registro, const QString& campo)
{
    for (const QString& l : tabela) {
        // The layout mark up to ">" is removed and "§" put in front, which anchors the record name
        // to the start of the line.
        const QString reduzida = QStringLiteral("§") + l.mid(l.indexOf(QLatin1Char('>')) + 1).trimmed();
        // A record either has fields after a bar or stands alone, like Q. Requiring the bar or a
        // full match keeps C02 from matching C02A.
        if (!reduzida.contains(QStringLiteral("§") + registro + QLatin1Char('|'), Qt::CaseInsensitive)
            && reduzida.compare(QStringLiteral("§") + registro, Qt::CaseInsensitive) != 0)
            continue;
        // Character 0xA8 is the "¨" that ends a field. With the bar in front, only a whole field
        // name matches.
        const int slot = reduzida.indexOf(QLatin1Char('|') + campo + QChar(0xA8), 0, Qt::CaseInsensitive);
        // The field's own bar is included in the count, so the first field has index 1: CPF in
        // "C02A|CPF¨" gives 1.
        return slot < 0 ? 0 : int(reduzida.left(slot + 1).count(QLatin1Char('|')));
    }
    // No line of the table belongs to the record, as opposed to 0 for a record without the field.
    return -1;
}

} // namespace

TEST(LayoutTXT, QuantidadeDeLinhasPorVersao)
{
    const struct { const char* versao; int linhas; } casos[] = {{"4.00", 130}, {"3.10", 118}, {"2.00", 105}, {"1.10", 87}};
    for (const auto& c : casos)
        EXPECT_EQ(linhas(QString::fromLatin1(c.versao)).size(), c.linhas) << c.versao;
    // Versions must match exactly: a missing digit or a trailing space already gives an empty
    // table.
    for (const char* v : {"4.0", "4.00 ", "", "5.00"})
        EXPECT_TRUE(LayoutTXTNFe(QString::fromLatin1(v)).isEmpty()) << v;
}

TEST(LayoutTXT, FormaDasLinhas)
{
    const QString texto = LayoutTXTNFe(QStringLiteral("4.00"));
    // The terminator is LF followed by CR, the reverse of the usual pair.
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\n\r")));
    const QStringList t400 = linhas(QStringLiteral("4.00"));
    EXPECT_EQ(t400.first(), QStringLiteral("<B>     NOTA FISCAL|1"));
    EXPECT_EQ(t400[1], QStringLiteral("<B01>   A|4.00|^ID^"));
    EXPECT_TRUE(t400.contains(QStringLiteral("<C05>   C05|XLGR¨|NRO¨|XCPL¨|XBAIRRO¨|CMUN¨|XMUN¨|UF¨|CEP¨|CPAIS¨|XPAIS¨|FONE¨")));
    EXPECT_TRUE(t400.contains(QStringLiteral("<N01>   N|¨")));
    EXPECT_TRUE(t400.contains(QStringLiteral("<Q01>   Q")));
    EXPECT_TRUE(linhas(QStringLiteral("1.10")).first().startsWith(QStringLiteral("<B01>   NOTA FISCAL")));
    EXPECT_TRUE(linhas(QStringLiteral("2.00")).first().startsWith(QStringLiteral("<B01>   NOTA FISCAL")));
    EXPECT_TRUE(linhas(QStringLiteral("3.10")).contains(QStringLiteral("<B01>   A|3.10|^ID^")));
}

TEST(LayoutTXT, LeituraDeCampoPeloRegistro)
{
    const QStringList t400 = linhas(QStringLiteral("4.00"));
    EXPECT_EQ(posicaoCampo(t400, QStringLiteral("C02A"), QStringLiteral("CPF")), 1);
    // Record C02 exists but has no CPF, which belongs to C02A, hence 0 and not -1.
    EXPECT_EQ(posicaoCampo(t400, QStringLiteral("C02"), QStringLiteral("CPF")), 0);
    EXPECT_EQ(posicaoCampo(t400, QStringLiteral("ZC"), QStringLiteral("QTotMes")), 3);
    EXPECT_GE(posicaoCampo(t400, QStringLiteral("ZB"), QStringLiteral("xPed")), 1);
    EXPECT_EQ(posicaoCampo(linhas(QStringLiteral("3.10")), QStringLiteral("ZC"), QStringLiteral("QTotMes")), 3);
    EXPECT_EQ(posicaoCampo(linhas(QStringLiteral("2.00")), QStringLiteral("B"), QStringLiteral("hSaiEnt")), 10);
}
