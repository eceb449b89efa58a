// The changed-since condition of the incremental copies, run on a real Firebird database: the mark
// is bound, so a parameter edited by hand can never change the statement.
#include "framework/geFuncoes.h"
#include "tests/support/AmbienteFramework.h"

#include <QSqlError>
#include <QSqlQuery>
#include "tests/support/ImprimeQString.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own amb and creates the
// table afresh. The rows surround the mark 05/03/2024 14:30: no date, the day before, the exact
// minute, one minute later, and the next day at midnight.
class FiltroAlteracao : public ::testing::Test {
protected:
    void SetUp() override
    {
        executaSql(amb.banco.db(), "CREATE TABLE TESTE_ALTERACAO (ID INTEGER, DT_INC_ALT DATE, HR_INC_ALT TIME)");
        const QVariantList linhas[] = {
            {1, QVariant(), QVariant()},
            {2, QDate(2024, 3, 4), QTime(23, 59)},
            {3, QDate(2024, 3, 5), QTime(14, 30)},
            {4, QDate(2024, 3, 5), QTime(14, 31)},
            {5, QDate(2024, 3, 6), QTime(0, 0)},
        };
        for (const QVariantList& l : linhas)
            executaSql(amb.banco.db(), "INSERT INTO TESTE_ALTERACAO VALUES (?, ?, ?)", l);
    }

    // The ids the condition selects.
    QList<int> selecionados(const FiltroSql& filtro)
    {
        QString sql = QStringLiteral("SELECT ID FROM TESTE_ALTERACAO");
        // Some filters open with " WHERE " and others with " AND ". The latter need a condition to
        // attach to, and 1 = 1 supplies one without dropping rows.
        if (filtro.sql.startsWith(QLatin1String(" AND "))) sql += QStringLiteral(" WHERE 1 = 1");
        QSqlQuery q(amb.banco.db());
        EXPECT_TRUE(q.prepare(sql + filtro.sql + QStringLiteral(" ORDER BY ID"))) << q.lastError().text().toStdString();
        // The keys of parametros come without the colon that the placeholder name needs.
        for (auto it = filtro.parametros.cbegin(); it != filtro.parametros.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QList<int> ids;
        while (q.next()) ids << q.value(0).toInt();
        return ids;
    }

    AmbienteFramework amb;
};

TEST_F(FiltroAlteracao, MarksSelectTheRowsChangedSince)
{
    const std::pair<const char*, const char*> parametros[] = {
        {"UT_DT_TRANSF_CF", "05/03/2024 14:30"},
        {"UT_DT_TRANSF_NF", "05/03/2024 14:30"},
        {"UT_DT_TRANSF_PRO", "05/03/2024"},
        {"UT_DT_TRANSF_FOR", ""},
        {"UT_DT_TRANSF_ES", "05/03/2024 14:30'); DELETE FROM TESTE_ALTERACAO; --"},
    };
    for (const auto& [chave, valor] : parametros) amb.sys.MudaValorParametro(chave, QString::fromUtf8(valor));

    FiltroSql cf = MontaFiltroAlteracao("UT_DT_TRANSF_CF");
    EXPECT_TRUE(cf.sql.startsWith(" WHERE "));
    EXPECT_EQ(selecionados(cf), QList<int>({4, 5}));          // same day needs a later time

    FiltroSql nf = MontaFiltroAlteracao("UT_DT_TRANSF_NF");
    EXPECT_TRUE(nf.sql.startsWith(" AND "));
    // Row 5 has an earlier time than the mark, 0:00 against 14:30, but a later day. It must be
    // selected, so the time may only decide within the same day.
    EXPECT_EQ(selecionados(nf), QList<int>({4, 5}));

    // A mark without a time takes in its whole day, so row 3 is now included. The next line passes
    // the date itself in place of a parameter name.
    EXPECT_EQ(selecionados(MontaFiltroAlteracao("UT_DT_TRANSF_PRO")), QList<int>({3, 4, 5}));
    EXPECT_EQ(selecionados(MontaFiltroAlteracao("05/03/2024")), QList<int>({3, 4, 5}));
    // An empty mark means no condition, which also brings back row 1 with its null date.
    EXPECT_EQ(selecionados(MontaFiltroAlteracao("UT_DT_TRANSF_FOR")), QList<int>({1, 2, 3, 4, 5}));
    executaSql(amb.banco.db(), "DELETE FROM SYS_PARAMETRO WHERE NOME = 'UT_DT_TRANSF_FOR'");   // a mark never stored
    EXPECT_EQ(selecionados(MontaFiltroAlteracao("UT_DT_TRANSF_FOR")), QList<int>({1, 2, 3, 4, 5}));
    EXPECT_THROW(MontaFiltroAlteracao("UT_SEM_VALOR"), std::logic_error);   // no such parameter

    // Text after the time makes the mark unreadable. It raises an error instead of being cut off,
    // and the final count shows all five rows still there.
    EXPECT_THROW(MontaFiltroAlteracao("UT_DT_TRANSF_ES"), std::runtime_error);
    // Well formed, but February has no day 31, so the calendar is checked too.
    amb.sys.MudaValorParametro("UT_DT_TRANSF_PRO", "31/02/2024 10:00");
    EXPECT_THROW(MontaFiltroAlteracao("UT_DT_TRANSF_PRO"), std::runtime_error);
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT COUNT(*) FROM TESTE_ALTERACAO").toInt(), 5);
}

} // namespace
