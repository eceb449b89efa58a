#include "platform/core/Currency.h"
#include "platform/data/ValoresLinha.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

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

TEST(ValoresLinha, CadaValorVoltaComoEntrou)
{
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
