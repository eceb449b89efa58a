#include "platform/data/CursorFirebird.h"
#include "platform/data/DecimalEscalado.h"
#include "platform/data/ErroDados.h"
#include "tests/support/BancoTeste.h"

#include <QSqlField>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Every column type, nulls, blobs, exact decimals and fixed-size text, read by the cursor and by
// Qt's driver: the dataset must see the same values and column descriptions through both.
TEST(CursorFirebird, LeComoODriverDoQt)
{
    BancoTeste banco;
    executaSql(banco.db(), QStringLiteral(
        "CREATE TABLE T_TIPOS (ID INTEGER NOT NULL PRIMARY KEY, PEQ SMALLINT, GRANDE BIGINT, N2 NUMERIC(15,2), "
        "N4 NUMERIC(9,4), N1 NUMERIC(4,1), DUPLO DOUBLE PRECISION, REAL_ FLOAT, DATA DATE, HORA TIME, MOMENTO TIMESTAMP, "
        "FIXO CHAR(3), TEXTO VARCHAR(20), MEMO BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0, LOGICO BOOLEAN, "
        "OCTETOS CHAR(4) CHARACTER SET OCTETS)"));
    executaSql(banco.db(), QStringLiteral(
        "INSERT INTO T_TIPOS VALUES (1, -7, 9007199254740993, -1234567890123.45, 0.0001, -0.5, 1.25, 0.5, "
        "'2024-02-29', '13:45:07.123', '2023-12-31 23:59:58.5', 'ab', 'ação ç', 'memo çãõ\nlinha', "
        "x'00FF10', TRUE, x'01020304')"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_TIPOS (ID) VALUES (2)"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_TIPOS (ID, N2, N4) VALUES (3, 0.05, -12.5)"));
    const QString sql = QStringLiteral(
        "SELECT T.*, ' ' AS BRANCO, 'x' || TEXTO AS JUNTO, N2 * 2 AS DOBRO, CAST(ID AS NUMERIC(18,3)) AS ESCALADO, "
        "COUNT(*) OVER () AS TOTAL FROM T_TIPOS T WHERE ID > ? ORDER BY ID");

    QSqlQuery q(banco.db());
    q.setForwardOnly(true);
    ASSERT_TRUE(q.prepare(sql));
    q.addBindValue(0);
    ASSERT_TRUE(q.exec());
    const QSqlRecord rq = q.record();

    auto c = CursorFirebird::abre(banco.db(), sql, {0});
    ASSERT_TRUE(c);
    const QSqlRecord rc = c->registro();
    ASSERT_EQ(rc.count(), rq.count());
    for (int i = 0; i < rq.count(); ++i) {
        SCOPED_TRACE(rq.fieldName(i).toStdString());
        EXPECT_EQ(rc.fieldName(i), rq.fieldName(i));
        EXPECT_EQ(rc.field(i).metaType(), rq.field(i).metaType());
        EXPECT_EQ(rc.field(i).precision(), rq.field(i).precision());
        if (rq.field(i).precision() == 0) {
            EXPECT_EQ(rc.field(i).length(), rq.field(i).length());
        }
    }
    int linhas = 0;
    QVector<QVariant> v;
    while (q.next()) {
        ASSERT_TRUE(c->proxima(v));
        ++linhas;
        for (int i = 0; i < rq.count(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 na linha %2").arg(rq.fieldName(i)).arg(linhas).toStdString());
            EXPECT_EQ(v[i].isNull(), q.value(i).isNull());
            if (q.value(i).isNull()) continue;
            if (rq.field(i).metaType().id() == QMetaType::Double && rq.field(i).precision() > 0) {
                // Exact decimals come as their scaled integer; the driver goes through a double
                // for the smaller ones.
                EXPECT_EQ(v[i].typeId(), qMetaTypeId<DecimalEscalado>());
                EXPECT_EQ(v[i].toDouble(), q.value(i).toDouble()) << v[i].toString().toStdString();
            } else {
                EXPECT_EQ(v[i].typeId(), q.value(i).typeId());
                EXPECT_EQ(v[i], q.value(i)) << v[i].toString().toStdString() << " / " << q.value(i).toString().toStdString();
            }
        }
    }
    EXPECT_EQ(linhas, 3);
    auto exato = CursorFirebird::abre(banco.db(), QStringLiteral("SELECT N2, N4 FROM T_TIPOS WHERE ID = 1"), {});
    ASSERT_TRUE(exato->proxima(v));
    EXPECT_EQ(v[0].toString(), QStringLiteral("-1234567890123.45"));
    EXPECT_EQ(v[1].toString(), QStringLiteral("0.0001"));
    EXPECT_FALSE(c->proxima(v));
    EXPECT_FALSE(c->aberto());
}

// Exact decimals of every storage and scale, from the largest to the smallest: the scaled integer
// and its places as stored, its text the exact decimal with no trailing zeros, its double the
// nearest to it (as the full parse of the text gives).
TEST(CursorFirebird, DecimaisComoInteiroEscalado)
{
    BancoTeste banco;
    struct Caso {
        const char* tipo;
        const char* valor;
        const char* texto;
    };
    const Caso casos[] = {
        {"NUMERIC(4,1)", "-999.9", "-999.9"},
        {"NUMERIC(4,1)", "0.0", "0"},
        {"NUMERIC(9,2)", "21474836.47", "21474836.47"},
        {"NUMERIC(9,4)", "0.0001", "0.0001"},
        {"NUMERIC(15,2)", "100.10", "100.1"},
        {"NUMERIC(15,2)", "-0.01", "-0.01"},
        {"NUMERIC(18,4)", "922337203685477.5807", "922337203685477.5807"},
        {"NUMERIC(18,4)", "-922337203685477.5808", "-922337203685477.5808"},
        {"NUMERIC(18,6)", "-123456.789000", "-123456.789"},
        {"NUMERIC(18,8)", "0.00000001", "0.00000001"},
        {"NUMERIC(18,18)", "-9.223372036854775808", "-9.223372036854775808"},
        {"NUMERIC(18,18)", "0.000000000000000001", "0.000000000000000001"},
        {"NUMERIC(18,18)", "0.500000000000000000", "0.5"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.valor);
        const QString tipo = QString::fromLatin1(c.tipo);
        auto cursor = CursorFirebird::abre(banco.db(), QStringLiteral("SELECT CAST('%1' AS %2) FROM RDB$DATABASE").arg(QLatin1String(c.valor), tipo), {});
        ASSERT_TRUE(cursor);
        QVector<QVariant> v;
        ASSERT_TRUE(cursor->proxima(v));
        ASSERT_EQ(v[0].typeId(), qMetaTypeId<DecimalEscalado>());
        const auto d = v[0].value<DecimalEscalado>();
        EXPECT_EQ(d.casas, tipo.section(QLatin1Char(','), 1).chopped(1).toInt());
        EXPECT_EQ(d.valor, QString::fromLatin1(c.valor).remove(QLatin1Char('.')).toLongLong());
        EXPECT_EQ(v[0].toString(), QString::fromLatin1(c.texto));
        EXPECT_EQ(v[0].toDouble(), QString::fromLatin1(c.texto).toDouble());
        EXPECT_FALSE(cursor->proxima(v));
    }
}

TEST(CursorFirebird, ParametrosErrosETransacao)
{
    BancoTeste banco;
    executaSql(banco.db(), QStringLiteral("CREATE TABLE T_P (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
                                          "VALOR NUMERIC(15,2), DATA DATE, MOMENTO TIMESTAMP, LOGICO BOOLEAN)"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_P VALUES (1, 'Ação', 10.25, '2024-01-31', '2024-01-31 10:00:00', TRUE)"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_P VALUES (2, 'O''Neil %_', 0.1, '2024-02-01', NULL, FALSE)"));
    struct Caso { const char* onde; QVariantList valores; int id; };
    const Caso casos[] = {
        {"ID = ?", {2}, 2},
        {"ID = ?", {QStringLiteral("2")}, 2},
        {"NOME = ?", {QStringLiteral("O'Neil %_")}, 2},
        {"NOME STARTING WITH ?", {QStringLiteral("Aç")}, 1},
        {"VALOR = ?", {QStringLiteral("10.25")}, 1},
        {"VALOR = ?", {0.1}, 2},
        {"DATA = ?", {QDate(2024, 2, 1)}, 2},
        {"MOMENTO = ?", {QDateTime(QDate(2024, 1, 31), QTime(10, 0))}, 1},
        {"LOGICO = ?", {true}, 1},
        {"(? IS NULL AND ID = ?)", {QVariant(), 1}, 1},
        {"MOMENTO IS NOT DISTINCT FROM ?", {QVariant(QMetaType::fromType<QDateTime>())}, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.onde);
        auto c = CursorFirebird::abre(banco.db(), QStringLiteral("SELECT ID FROM T_P WHERE ") + QString::fromUtf8(caso.onde), caso.valores);
        ASSERT_TRUE(c);
        QVector<QVariant> v;
        ASSERT_TRUE(c->proxima(v));
        EXPECT_EQ(v[0].toInt(), caso.id);
        EXPECT_FALSE(c->proxima(v));
    }

    // Only a SELECT is read this way; the rest goes through Qt's driver.
    EXPECT_FALSE(CursorFirebird::abre(banco.db(), QStringLiteral("UPDATE T_P SET NOME = NOME"), {}));
    EXPECT_EQ(CursorFirebird::abertos(), 0);

    // A bad statement throws the database's message and leaves no transaction behind.
    try {
        CursorFirebird::abre(banco.db(), QStringLiteral("SELECT NADA FROM T_P"), {});
        ADD_FAILURE() << "devia falhar";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("NADA"))) << e.mensagem().toStdString();
    }
    try {
        auto c = CursorFirebird::abre(banco.db(), QStringLiteral("SELECT 1 / (ID - 2) FROM T_P ORDER BY ID DESC"), {});
        QVector<QVariant> v;
        while (c->proxima(v)) {}
        ADD_FAILURE() << "devia falhar";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("divi"), Qt::CaseInsensitive)) << e.mensagem().toStdString();
    }
    EXPECT_EQ(CursorFirebird::abertos(), 0);

    // The cursor's transaction is read-only and read-committed: a row saved after the cursor was
    // opened is seen when the cursor gets to it, and the cursor cannot write.
    executaSql(banco.db(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INT = 3; BEGIN WHILE (I < 400) DO BEGIN "
                                          "INSERT INTO T_P (ID, NOME) VALUES (:I, 'N' || :I); I = I + 1; END END"));
    auto c = CursorFirebird::abre(banco.db(), QStringLiteral("SELECT ID, NOME FROM T_P ORDER BY ID"), {});
    QVector<QVariant> v;
    ASSERT_TRUE(c->proxima(v));
    EXPECT_EQ(CursorFirebird::abertos(), 1);
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral(
                  "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                  "AND MON$READ_ONLY = 1 AND MON$ISOLATION_MODE IN (2, 3)")).toInt(), 1);
    executaSql(banco.db(), QStringLiteral("UPDATE T_P SET NOME = 'ALTERADO' WHERE ID = 399"));
    while (c->proxima(v) && v[0].toInt() != 399) {}
    EXPECT_EQ(v[1].toString(), QStringLiteral("ALTERADO"));
    EXPECT_FALSE(c->proxima(v));
    EXPECT_EQ(CursorFirebird::abertos(), 0);
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral(
                  "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION AND MON$READ_ONLY = 1")).toInt(), 0);
}


// A statement read to its end stays prepared for the next cursor of the same text (one statement
// on the server however often it is read); two cursors of one text at once each get their own;
// after the connection is opened anew, or the table changes and the kept statements are dropped,
// the statement reads as the database is now.
TEST(CursorFirebird, ComandoFicaPreparadoParaOProximoCursor)
{
    BancoTeste banco;
    QSqlDatabase& db = banco.db();
    executaSql(db, QStringLiteral("CREATE TABLE T_C (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
    executaSql(db, QStringLiteral("INSERT INTO T_C VALUES (1, 'UM')"));
    executaSql(db, QStringLiteral("INSERT INTO T_C VALUES (2, 'DOIS')"));
    const QString sql = QStringLiteral("SELECT * FROM T_C WHERE ID >= ? ORDER BY ID");
    auto le = [&](int de) {
        QStringList r;
        auto c = CursorFirebird::abre(db, sql, {de});
        QVector<QVariant> v;
        while (c->proxima(v)) r << v.value(1).toString();
        return QString::number(c->registro().count()) + QLatin1Char(':') + r.join(QLatin1Char(','));
    };
    auto preparados = [&] {
        return valorSql(db, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                           "AND MON$SQL_TEXT = ?"), {sql}).toInt();
    };
    EXPECT_EQ(le(1), QStringLiteral("2:UM,DOIS"));
    EXPECT_EQ(le(2), QStringLiteral("2:DOIS"));
    EXPECT_EQ(preparados(), 1);

    auto primeiro = CursorFirebird::abre(db, sql, {1});
    QVector<QVariant> v;
    ASSERT_TRUE(primeiro->proxima(v));
    EXPECT_EQ(le(1), QStringLiteral("2:UM,DOIS"));
    ASSERT_TRUE(primeiro->proxima(v));
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("DOIS"));
    EXPECT_FALSE(primeiro->proxima(v));
    EXPECT_EQ(CursorFirebird::abertos(), 0);

    db.close();
    ASSERT_TRUE(db.open());
    EXPECT_EQ(le(1), QStringLiteral("2:UM,DOIS"));

    executaSql(db, QStringLiteral("ALTER TABLE T_C ADD OBS VARCHAR(10)"));
    CursorFirebird::descartaPreparados(db);
    EXPECT_EQ(le(2), QStringLiteral("3:DOIS"));
    EXPECT_EQ(CursorFirebird::abertos(), 0);

    // Prepared ahead of its first cursor: kept, and the cursor takes it with its values; a
    // statement that reads nothing is neither run nor kept; one the database refuses throws.
    CursorFirebird::descartaPreparados(db);
    EXPECT_EQ(preparados(), 0);
    CursorFirebird::prepara(db, sql);
    CursorFirebird::prepara(db, sql);
    EXPECT_EQ(preparados(), 1);
    EXPECT_EQ(CursorFirebird::abertos(), 0);
    EXPECT_EQ(le(2), QStringLiteral("3:DOIS"));
    EXPECT_EQ(le(1), QStringLiteral("3:UM,DOIS"));
    EXPECT_EQ(preparados(), 1);
    CursorFirebird::prepara(db, QStringLiteral("UPDATE T_C SET NOME = 'MUDOU'"));
    EXPECT_EQ(le(1), QStringLiteral("3:UM,DOIS"));
    EXPECT_THROW(CursorFirebird::prepara(db, QStringLiteral("SELECT NADA FROM T_C")), ErroBanco);
    EXPECT_EQ(CursorFirebird::abertos(), 0);
}

} // namespace
