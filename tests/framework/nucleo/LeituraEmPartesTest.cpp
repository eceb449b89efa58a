#include "framework/LeituraEmPartes.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/ImprimeQString.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

namespace {

const QString Seguinte = QStringLiteral("SELECT MIN(ID) FROM PARTES WHERE ID >= CAST(? AS BIGINT)");

// Every row a read gives, each column as the caller sees it (its form, its bytes or its integer,
// its value with its type), one line per row, in order.
QStringList le(const QSqlDatabase& db, const QString& entre, bool emBloco, int leitores, qint64 largura, const QVariantList& valores = {})
{
    LeituraEmPartes::defineEmBloco(emBloco);
    LeituraEmPartes::defineLargura(largura);
    QStringList linhas;
    std::mutex trava;
    const std::optional<bool> lido = LeituraEmPartes::le(db, {entre, Seguinte, valores}, leitores, nullptr, [&](int, LeituraEmPartes::Linha& l) {
        QString linha;
        for (int i = 0; i < l.colunas(); ++i) {
            const CursorFirebird::Coluna c = l.coluna(i);
            const QVariant v = l.valor(i);
            linha += QStringLiteral("%1:%2:%3:%4:%5/%6/%7 | ").arg(int(c.forma)).arg(c.inteiro).arg(c.casas)
                         .arg(QString::fromLatin1(QByteArray(c.bytes, c.tamanho).toHex()), QString::fromUtf8(v.metaType().name()))
                         .arg(v.isNull()).arg(v.toString());
        }
        const std::lock_guard g(trava);
        linhas << linha;
    }, [](int) {});
    LeituraEmPartes::defineEmBloco(true);
    LeituraEmPartes::defineLargura(LeituraEmPartes::LarguraPadrao);
    EXPECT_EQ(lido, std::optional<bool>(true));
    linhas.sort();
    return linhas;
}

} // namespace

// A register read with its ranges packed gives, column by column, exactly the rows the cursor
// fetches one by one: every row once, nulls apart from empty texts, texts holding the packing's
// own marks and digits, multi-byte and longest texts, a CHAR filled with spaces, a text of another
// character set, integers at their ends, keys far apart (ranges of one row). Columns the packing
// cannot say exactly are read row by row.
TEST(LeituraEmPartes, LinhasEmBlocoComoLidasUmaAUma)
{
    BancoTeste banco;
    QSqlDatabase& db = banco.db();
    executaSql(db, QStringLiteral("CREATE TABLE PARTES (ID BIGINT NOT NULL PRIMARY KEY, I INTEGER, S SMALLINT, K CHAR(3), "
                                  "W VARCHAR(10) CHARACTER SET WIN1252, U VARCHAR(60), T VARCHAR(5) DEFAULT '' NOT NULL, D NUMERIC(15, 2))"));
    const QString todas = QStringLiteral("SELECT ID, I, S, K, W, U, T FROM PARTES WHERE ID BETWEEN CAST(? AS BIGINT) AND CAST(? AS BIGINT)");
    const QString comDecimal = QStringLiteral("SELECT ID, D, U FROM PARTES WHERE ID BETWEEN CAST(? AS BIGINT) AND CAST(? AS BIGINT)");
    EXPECT_TRUE(LeituraEmPartes::emBloco(db, todas));
    EXPECT_FALSE(LeituraEmPartes::emBloco(db, comDecimal));

    // No row at all.
    EXPECT_TRUE(le(db, todas, true, 3, 3).isEmpty());

    // The engine's index finds keys exactly up to 2^53 (beyond, BIGINT keys are compared as doubles).
    constexpr qint64 MaiorChave = (qint64(1) << 53) - 1;
    const QVariant nulo(QMetaType(QMetaType::QString)), inteiroNulo(QMetaType(QMetaType::Int));
    const QString longo = QString::fromUtf8("𝐀").repeated(60);   // 240 bytes
    const struct {
        qint64 id;
        QVariant i, s, k, w, u;
        const char* t;
    } linhas[] = {
        {-MaiorChave, std::numeric_limits<int>::min(), -32768, QString::fromUtf8("É"), QString::fromUtf8("Ãé"), QString(""), ""},
        {-5, inteiroNulo, inteiroNulo, nulo, nulo, nulo, ";"},
        {0, 0, 0, QString(""), QString(""), QStringLiteral("12:3;4"), "0:"},
        {1, 7, 1, QStringLiteral("A;:"), QStringLiteral(":;1"), QStringLiteral("0:"), "1;"},
        {2, -1, -1, QStringLiteral(" "), QString::fromUtf8("ção;"), QString::fromUtf8("ÁÇÑ€𝐀 ação; 3:x"), "  "},
        {3, 10, 10, QString::fromUtf8("€€€"), QString::fromUtf8("ÿÿÿÿÿÿÿÿÿÿ"), longo, "a"},
        {4, 11, 11, QStringLiteral("X"), QStringLiteral("  "), QStringLiteral("A  "), ""},
        {1000, 12, 12, nulo, nulo, QStringLiteral(";"), ":"},
        {5000000000, 13, 13, QStringLiteral("ABC"), QStringLiteral(";"), QStringLiteral(":"), ";;"},
        {MaiorChave, std::numeric_limits<int>::max(), 32767, QStringLiteral("1"), nulo, QStringLiteral("fim"), "9"},
    };
    for (const auto& l : linhas)
        executaSql(db, QStringLiteral("INSERT INTO PARTES (ID, I, S, K, W, U, T, D) VALUES (?, ?, ?, ?, ?, ?, ?, 1.25)"),
                   {l.id, l.i, l.s, l.k, l.w, l.u, QString::fromUtf8(l.t)});
    // and a run of keys, so that ranges hold many rows too
    executaSql(db, QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 0; BEGIN WHILE (N < 300) DO BEGIN "
                                  "INSERT INTO PARTES (ID, I, U, D) VALUES (10 + :N, :N, 'LINHA ' || :N, :N / 7.0); N = N + 1; END END"));

    for (const QString& sql : {todas, comDecimal}) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList umaAUma = le(db, sql, false, 1, LeituraEmPartes::LarguraPadrao);
        ASSERT_EQ(valorSql(db, QStringLiteral("SELECT COUNT(*) FROM PARTES")).toInt(), 310);
        ASSERT_EQ(umaAUma.size(), 310);
        EXPECT_EQ(le(db, sql, true, 1, LeituraEmPartes::LarguraPadrao), umaAUma);
        EXPECT_EQ(le(db, sql, true, 3, 7), umaAUma);
        EXPECT_EQ(le(db, sql, false, 3, 7), umaAUma);
    }

    // Markers of the statement's own before the range's take their values in every range.
    const QString filtrada = QStringLiteral("SELECT ID, I, U FROM PARTES WHERE U STARTING WITH ? AND I >= ? AND "
                                            "ID BETWEEN CAST(? AS BIGINT) AND CAST(? AS BIGINT)");
    const QVariantList valores{QStringLiteral("LINHA 1"), 100};
    const QStringList umaAUma = le(db, filtrada, false, 1, LeituraEmPartes::LarguraPadrao, valores);
    EXPECT_EQ(umaAUma.size(), 100);   // LINHA 100 to LINHA 199
    EXPECT_EQ(le(db, filtrada, true, 3, 7, valores), umaAUma);
    EXPECT_EQ(le(db, filtrada, false, 3, 7, valores), umaAUma);
}
