#include "platform/core/Currency.h"
#include "platform/data/ArquivoLinhas.h"
#include "platform/data/ValoresLinha.h"

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QTime>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Same type, same null-ness, same value.
void confere(const QVariant& esperado, const QVariant& obtido)
{
    EXPECT_EQ(obtido.isValid(), esperado.isValid());
    EXPECT_EQ(obtido.metaType(), esperado.metaType()) << esperado.typeName() << " / " << obtido.typeName();
    EXPECT_EQ(obtido.isNull(), esperado.isNull());
    if (esperado.metaType() == QMetaType::fromType<Currency>()) {
        EXPECT_EQ(obtido.value<Currency>().raw(), esperado.value<Currency>().raw());
        return;
    }
    if (esperado.typeId() == QMetaType::QString) {
        EXPECT_EQ(obtido.toString().isNull(), esperado.toString().isNull());
    } else if (esperado.typeId() == QMetaType::QByteArray) {
        EXPECT_EQ(obtido.toByteArray().isNull(), esperado.toByteArray().isNull());
    }
    if (esperado.isValid()) {
        EXPECT_EQ(obtido, esperado);
    }
}

} // namespace

namespace {
const QVariant casos[] = {
        QVariant(),
        QVariant(QString()),
        QVariant(QString(QLatin1StringView(""))),
        QVariant(QStringLiteral("PARAFUSO INOX 1/4\"")),
        QVariant(QStringLiteral("AÇÚCAR MASCAVO Ñ º")),
        QVariant(QString::fromUtf8("Preço em € — “aspas”")),
        QVariant(QString(300, QLatin1Char('x'))),
        QVariant(QString(70000, QChar(0x20AC))),
        QVariant(qlonglong(0)),
        QVariant(qlonglong(-2147483648LL)),
        QVariant(qlonglong(2147483648LL)),
        QVariant(qlonglong(-9007199254740993LL)),
        QVariant(int(-7)),
        QVariant(3.25),
        QVariant(true),
        QVariant(false),
        QVariant(QDate(2026, 12, 17)),
        QVariant(QDate()),
        QVariant(QTime(23, 59, 58, 999)),
        QVariant(QTime(0, 0)),
        QVariant(QTime()),
        QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 1, 7))),
        QVariant(QDateTime()),
        QVariant::fromValue(*Currency::deTexto(QStringLiteral("-98765432109.9999"))),
        QVariant::fromValue(Currency()),
        QVariant(QByteArray()),
        QVariant(QByteArray("")),
        QVariant(QByteArray("\x00\x01\xFF", 3)),
};
} // namespace

TEST(ValoresLinha, CadaValorVoltaComoEntrou)
{
    QVector<QVariant> linha;
    for (const QVariant& v : casos) linha << v;
    const ValoresLinha compacta = ValoresLinha::compacta(linha);
    ASSERT_TRUE(compacta.compactada());
    ASSERT_EQ(compacta.size(), linha.size());
    const QVector<QVariant> todos = compacta.vetor();
    for (int i = 0; i < linha.size(); ++i) {
        SCOPED_TRACE(i);
        confere(linha[i], compacta.value(i));
        confere(linha[i], todos[i]);
    }
    EXPECT_FALSE(compacta.value(linha.size()).isValid());
    EXPECT_FALSE(compacta.value(-1).isValid());

    // Copies and moves keep the values; a row changed in place is unpacked and keeps the others.
    ValoresLinha copia = compacta;
    ValoresLinha movida = std::move(copia);
    confere(linha[3], movida.value(3));
    movida.edita()[3] = QStringLiteral("ALTERADO");
    EXPECT_FALSE(movida.compactada());
    EXPECT_EQ(movida.value(3).toString(), QStringLiteral("ALTERADO"));
    confere(linha[21], movida.value(21));
    confere(linha[3], compacta.value(3));

    // No values (a row never changed keeps none as its original values).
    ValoresLinha vazia;
    EXPECT_TRUE(vazia.isEmpty());
    EXPECT_FALSE(vazia.value(0).isValid());
    EXPECT_TRUE(vazia.vetor().isEmpty());
    vazia = compacta;
    EXPECT_EQ(vazia.size(), linha.size());
    vazia.clear();
    EXPECT_TRUE(vazia.isEmpty());
    vazia.edita() << QVariant(1);
    EXPECT_EQ(vazia.value(0), QVariant(1));
}

TEST(ValoresLinha, TipoNaoCompactadoFicaComoVeio)
{
    // A value of a type not packed here (and a date-time of another time spec) keeps the row as
    // given; so does a null of a given type (a NULL column as the driver hands it), which stays null.
    for (const QVariant& v : {QVariant(uint(7)), QVariant(float(1.5f)), QVariant(QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::UTC)),
                              QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<qlonglong>()),
                              QVariant(QMetaType::fromType<QDate>())}) {
        const ValoresLinha l = ValoresLinha::compacta({QVariant(QStringLiteral("A")), v});
        EXPECT_FALSE(l.compactada());
        EXPECT_EQ(l.value(1), v);
        EXPECT_EQ(l.value(1).metaType(), v.metaType());
        EXPECT_EQ(l.value(1).isNull(), v.isNull());
    }
}

TEST(ValoresLinha, GuardadaNoArquivoVoltaComoEntrou)
{
    // Rows of every size, from a few bytes to several blocks, written one after another and read
    // back out of order (more blocks than are kept at hand), each with its own values.
    ArquivoLinhas arquivo;
    std::vector<QVector<QVariant>> linhas;
    std::vector<ValoresLinha> guardadas;
    for (int i = 0; i < 3000; ++i) {
        QVector<QVariant> l{QVariant(qlonglong(i)), QVariant(QStringLiteral("LINHA %1 ").arg(i).repeated(1 + i % 40))};
        if (i % 500 == 7) l << casos[7];                   // 140 KB of UTF-16: larger than two blocks
        if (i % 100 == 3) l << QVariant(QString(ArquivoLinhas::TamanhoBloco - 600, QLatin1Char('b')));   // about a block
        linhas.push_back(l);
        guardadas.push_back(ValoresLinha::compacta(l));
        ASSERT_TRUE(guardadas.back().guardaEm(arquivo));
        ASSERT_TRUE(guardadas.back().guardada());
        EXPECT_FALSE(guardadas.back().compactada());
    }
    ASSERT_GT(arquivo.tamanho(), 2 * ArquivoLinhas::TamanhoBloco * ArquivoLinhas::BlocosGuardados);
    for (int k = 0; k < 3000; ++k) {
        const int i = (k * 1237) % 3000;
        SCOPED_TRACE(i);
        ASSERT_EQ(guardadas[size_t(i)].size(), linhas[size_t(i)].size());
        ASSERT_EQ(guardadas[size_t(i)].vetor(), linhas[size_t(i)]);
        ASSERT_EQ(guardadas[size_t(i)].value(1), linhas[size_t(i)][1]);
    }

    // Every type comes back with its type and null-ness.
    QVector<QVariant> todos;
    for (const QVariant& v : casos) todos << v;
    ValoresLinha g = ValoresLinha::compacta(todos);
    ASSERT_TRUE(g.guardaEm(arquivo));
    for (int i = 0; i < todos.size(); ++i) {
        SCOPED_TRACE(i);
        confere(todos[i], g.value(i));
    }

    // A copy holds its own values, in memory; the row itself stays in the file until brought back
    // or changed.
    const ValoresLinha copia = guardadas[5];
    EXPECT_TRUE(copia.compactada());
    EXPECT_EQ(copia.vetor(), linhas[5]);
    ValoresLinha movida = std::move(guardadas[6]);
    EXPECT_TRUE(movida.guardada());
    EXPECT_EQ(movida.vetor(), linhas[6]);
    movida.trazParaMemoria();
    EXPECT_TRUE(movida.compactada());
    EXPECT_EQ(movida.vetor(), linhas[6]);
    guardadas[8].edita()[0] = QVariant(qlonglong(-8));
    EXPECT_FALSE(guardadas[8].guardada());
    EXPECT_EQ(guardadas[8].value(0), QVariant(qlonglong(-8)));
    EXPECT_EQ(guardadas[8].value(1), linhas[8][1]);
    // Only packed rows go to the file.
    ValoresLinha dada(QVector<QVariant>{QVariant(uint(7))});
    EXPECT_FALSE(dada.guardaEm(arquivo));
    EXPECT_FALSE(ValoresLinha().guardaEm(arquivo));
}

TEST(ValoresLinha, SemOndeGuardarFicaNaMemoria)
{
    // No folder to keep the file in: the row stays in memory, whole.
    const QByteArray tmp = qgetenv("TMPDIR"), cache = qgetenv("XDG_CACHE_HOME");
    const auto volta = qScopeGuard([&] {
        tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
        cache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", cache);
    });
    qputenv("TMPDIR", "/nao/existe");
    qputenv("XDG_CACHE_HOME", "/nao/existe");
    ArquivoLinhas arquivo;
    ValoresLinha l = ValoresLinha::compacta({QVariant(QStringLiteral("FICA")), QVariant(qlonglong(1))});
    EXPECT_FALSE(l.guardaEm(arquivo));
    EXPECT_TRUE(l.compactada());
    EXPECT_EQ(l.value(0).toString(), QStringLiteral("FICA"));
}
