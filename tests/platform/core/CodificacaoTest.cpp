// Text to and from Windows-1252, the code page of the files the shops' peers read: the accented
// letters and the characters of 0x80-0x9F, and what has no place in it.
#include "platform/core/Codificacao.h"

#include <gtest/gtest.h>

TEST(Codificacao, Windows1252)
{
    const struct {
        QString texto;
        QByteArray bytes;
    } casos[] = {
        {QStringLiteral("PARAFUSO 3/8\" x 10"), QByteArray("PARAFUSO 3/8\" x 10")},
        {QStringLiteral("AÇÃO é ü ÿ"), QByteArray("A\xC7\xC3O \xE9 \xFC \xFF")},
        {QStringLiteral("R€ “citação” – …"), QByteArray("R\x80 \x93" "cita\xE7\xE3o\x94 \x96 \x85")},
        {QStringLiteral("日本 ok"), QByteArray("?? ok")},
        {QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80!"), QByteArray("caf\xE9 ?!")},   // a character outside the BMP: one "?"
        {QString(), QByteArray()},
        // C1 controls have no place either, wherever they stand in a long text.
        {QStringLiteral("ÁGU") + QChar(0x81) + QStringLiteral("A TÔNICA 350 ML"), QByteArray("\xC1GU?A T\xD4NICA 350 ML")},
        {QStringLiteral("0123456789ABCDEF") + QChar(0x9F), QByteArray("0123456789ABCDEF?")},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Codificacao::paraWindows1252(c.texto), c.bytes) << c.texto.toStdString();
        if (!c.bytes.contains('?')) {
            EXPECT_EQ(Codificacao::deWindows1252(c.bytes), c.texto) << c.texto.toStdString();
        }
    }
}
