#include "platform/core/Texto.h"

#include <gtest/gtest.h>

// Searches compare names as capitals without accents, whether the name is plain ASCII or not.
TEST(Texto, ChaveBuscaEmMaiusculasSemAcentos)
{
    const struct {
        QString texto, chave;
    } casos[] = {
        {QString(), QString()},
        {QStringLiteral("maria silva 12"), QStringLiteral("MARIA SILVA 12")},
        {QStringLiteral("Jo_o d'Avila 100%"), QStringLiteral("JO_O D'AVILA 100%")},
        {QStringLiteral("JOSE"), QStringLiteral("JOSE")},
        {QStringLiteral("joão d'ávila"), QStringLiteral("JOAO D'AVILA")},
        {QStringLiteral("Ávila Gonçalves"), QStringLiteral("AVILA GONCALVES")},
        {QStringLiteral("AÇÚCAR ÑANDU ü"), QStringLiteral("ACUCAR NANDU U")},
        {QStringLiteral("x"), QStringLiteral("X")},
    };
    // Also from the text's UTF-8 bytes, into a string kept from one text to the next (longer and
    // shorter ones in turn).
    QString chave;
    for (const auto& c : casos) {
        EXPECT_EQ(ChaveBusca(c.texto), c.chave) << c.texto.toStdString();
        ChaveBusca(c.texto.toUtf8(), chave);
        EXPECT_EQ(chave, c.chave) << c.texto.toStdString();
    }
    for (const QString& t : {QStringLiteral("Ǆ straße ﬁm 𝐀 Å"), QStringLiteral("tab\tfim")}) {
        ChaveBusca(t.toUtf8(), chave);
        EXPECT_EQ(chave, ChaveBusca(t)) << t.toStdString();
    }
}
