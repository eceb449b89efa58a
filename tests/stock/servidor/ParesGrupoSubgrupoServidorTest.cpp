// The product list's pairs of group and subgroup codes through the Firebird server: the look-ups
// run as one block over the network and give what SELECT DISTINCT gives, nulls included.
#include "stock/relatorios/RelacaoMercadorias.h"
#include "tests/support/AmbienteFramework.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(ParesGrupoSubgrupoServidor, OsMesmosDoDistinct)
{
    AmbienteFramework amb(BancoTeste::Modo::Servidor);
    QSqlDatabase& db = amb.banco.db();
    const QVariant nenhum(QMetaType(QMetaType::Int));
    const QVariant pares[][2] = {{nenhum, nenhum}, {3, nenhum}, {nenhum, 4}, {3, 4}, {3, 9}, {3, 4}, {8, nenhum}, {nenhum, 4}};
    int id = 0;
    for (const auto& [g, s] : pares)
        executaSql(db, QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, DESCRICAO, CODGRUPO, CODSUBGRUPO) VALUES (?, 'P', ?, ?)"),
                   {++id, g, s});
    const auto texto = [](const QVariant& g, const QVariant& s) {
        return (g.isNull() ? QStringLiteral("-") : g.toString()) + QLatin1Char('|') + (s.isNull() ? QStringLiteral("-") : s.toString());
    };
    QStringList esperados, achados;
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DISTINCT CODGRUPO, CODSUBGRUPO FROM EST_MERCADORIA")));
    while (q.next()) esperados << texto(q.value(0), q.value(1));
    for (const auto& [g, s] : RelacaoMercadorias::ParesGrupoSubgrupo()) achados << texto(g, s);
    EXPECT_EQ(esperados.size(), 6);
    EXPECT_EQ(achados, esperados);
}
