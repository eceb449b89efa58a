#include "framework/CopiaLocal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>

// A copy is read back only as it was written: any byte changed (at the start, in either half of a
// large copy summed apart, among its last bytes, in its stamp or closing numbers), a byte cut or
// added, gives nothing.
TEST(CopiaLocal, LidaSoComoFoiGravada)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("copia.dat"));
    const QByteArray carimbo = QByteArrayLiteral("indice|2|banco");
    std::mt19937_64 g(20261217);
    const auto aleatorios = [&](qsizetype n) {
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b) c = char(g());
        return b;
    };
    const auto le = [&] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto grava = [&](const QByteArray& d) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d);
    };

    // Large (summed in two parts, ending off a whole block), small, and empty.
    for (const qsizetype tamanho : {qsizetype(9 * 1024 * 1024 + 37), qsizetype(100), qsizetype(0)}) {
        SCOPED_TRACE(tamanho);
        const QByteArray conteudo = aleatorios(tamanho);
        CopiaLocal::Grava(arquivo, carimbo, conteudo);
        {
            const std::optional<CopiaLocal::Copia> c = CopiaLocal::Le(arquivo);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->carimbo(), carimbo);
            EXPECT_TRUE(c->conteudo() == QByteArrayView(conteudo));
        }
        const QByteArray gravado = le();
        const qsizetype fimConteudo = conteudo.size();
        std::vector<std::pair<const char*, qsizetype>> lugares = {{"no carimbo", fimConteudo + 3},
                                                                   {"nos números do fim", gravado.size() - 16}};
        if (tamanho > 0) {
            lugares.push_back({"no começo", 0});
            lugares.push_back({"no último byte", fimConteudo - 1});
        }
        if (tamanho > 1024 * 1024) {
            lugares.push_back({"na primeira metade", tamanho / 3});
            lugares.push_back({"na segunda metade", tamanho * 2 / 3 + 5});
            lugares.push_back({"no último bloco inteiro", fimConteudo - 40});
        }
        for (const auto& [onde, i] : lugares) {
            SCOPED_TRACE(onde);
            QByteArray d = gravado;
            d[i] = char(d[i] ^ 0x10);
            grava(d);
            EXPECT_FALSE(CopiaLocal::Le(arquivo));
        }
        grava(gravado.chopped(1));
        EXPECT_FALSE(CopiaLocal::Le(arquivo));
        grava(QByteArray(1, 'X') + gravado);
        EXPECT_FALSE(CopiaLocal::Le(arquivo));
        grava(gravado);
        EXPECT_TRUE(CopiaLocal::Le(arquivo));
    }
}
