#include "platform/core/TextosIndexados.h"

#include <gtest/gtest.h>

namespace {

std::vector<qsizetype> procura(const TextosIndexados& t, const QStringList& termos, bool todos, qsizetype limite = 0,
                               std::function<bool(qsizetype)> aceita = [](qsizetype) { return true; })
{
    return t.Procura(termos, todos, aceita, limite);
}

} // namespace

// The edges of the one-pass search: the first and last texts, an empty text, an empty term, terms
// met only across two neighbours, the limit and the caller's own filter.
TEST(TextosIndexados, AchaSoDentroDeCadaTextoEmOrdem)
{
    TextosIndexados vazio;
    EXPECT_TRUE(procura(vazio, {QStringLiteral("A")}, true).empty());
    EXPECT_TRUE(procura(vazio, {QString()}, true).empty());

    TextosIndexados t;
    for (const char* s : {"ANA SILVA", "", "SILVA ANA", "JOAO", "MARIA SILVA"}) t.acrescenta(QString::fromLatin1(s));
    ASSERT_EQ(t.quantidade(), 5);
    EXPECT_EQ(t.texto(2), QStringLiteral("SILVA ANA"));
    EXPECT_TRUE(t.texto(1).isEmpty());

    using V = std::vector<qsizetype>;
    EXPECT_EQ(procura(t, {QStringLiteral("ANA")}, true), (V{0, 2}));
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA")}, true), (V{0, 2, 4}));          // the last text too
    EXPECT_EQ(procura(t, {QStringLiteral("VASIL")}, true), V{});                    // never across neighbours
    EXPECT_EQ(procura(t, {QStringLiteral("ANAJ")}, true), V{});
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA"), QStringLiteral("MARIA")}, true), V{4});
    EXPECT_EQ(procura(t, {QStringLiteral("JOAO"), QStringLiteral("MARIA")}, false), (V{3, 4}));
    EXPECT_EQ(procura(t, {QStringLiteral("JOAO"), QStringLiteral("MARIA")}, true), V{});
    EXPECT_EQ(procura(t, {QString()}, true), (V{0, 1, 2, 3, 4}));                   // an empty term is in every text
    EXPECT_EQ(procura(t, {}, true), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(procura(t, {}, false), V{});
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA")}, true, 2), (V{0, 2}));
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA"), QStringLiteral("JOAO")}, false, 2), (V{0, 2}));
    EXPECT_EQ(procura(t, {QStringLiteral("SILVA")}, true, 0, [](qsizetype i) { return i != 2; }), (V{0, 4}));
}
