// A list's later parts read at the same time through the Firebird server, each extra reader on a
// connection of its own opened with the program's connection's parameters.
#include "platform/data/CursorFirebird.h"
#include "platform/data/DataSet.h"
#include "tests/support/BancoTeste.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <thread>

// The rows read ahead are those the parts give one after the other, and the extra connections
// are all closed at the end.
TEST(LeituraAdianteServidor, PartesLidasAoMesmoTempoEmConexoesProprias)
{
    BancoTeste banco(BancoTeste::Modo::Servidor);
    executaSql(banco.db(), QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                                          "INSERT INTO EST_GRUPO (CODGRUPO, NOME) VALUES (:I, 'GRUPO ' || :I); I = I + 1; END END"));
    const auto anexos = [&] {
        return valorSql(banco.db(), QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0")).toInt();
    };
    const int antes = anexos();
    const QString sql = QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO WHERE CODGRUPO BETWEEN :DE AND :ATE ORDER BY CODGRUPO");
    // 30 parts, from the last codes to the first
    const auto le = [&](int leitores, int& abertas) {
        DataSet::defineLeitoresAdiante(leitores, 0);
        DataSet ds(banco.db(), sql);
        std::vector<DataSet::Parte> partes;
        for (int de = 2901; de >= 1; de -= 100) partes.push_back({sql, {{QStringLiteral("DE"), de}, {QStringLiteral("ATE"), de + 99}}});
        ds.setPartes(std::move(partes));
        ds.setPacketRecords(20);
        ds.Open();
        QStringList linhas;
        QVector<QVariant> v;
        while (ds.leAdiante(v)) {
            if (linhas.isEmpty()) {
                // parts are left beyond those read ahead: every extra reader opens its connection
                QElapsedTimer t;
                t.start();
                while (anexos() < antes + leitores - 1 && t.elapsed() < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                abertas = anexos() - antes;
            }
            linhas << v[0].toString() + QLatin1Char(' ') + v[1].toString();
        }
        DataSet::defineLeitoresAdiante(0);
        return linhas;
    };
    int abertas = -1;
    const QStringList umaAposOutra = le(1, abertas);
    EXPECT_EQ(abertas, 0);
    ASSERT_EQ(umaAposOutra.size(), 3000 - 20);
    EXPECT_EQ(umaAposOutra.front(), QStringLiteral("2921 GRUPO 2921"));
    EXPECT_EQ(umaAposOutra.back(), QStringLiteral("100 GRUPO 100"));
    EXPECT_EQ(le(3, abertas), umaAposOutra);
    EXPECT_EQ(abertas, 2);
    EXPECT_EQ(CursorFirebird::abertos(), 0);
    EXPECT_EQ(DataSet::conexoesDeLeitura(), 0);
    EXPECT_EQ(anexos(), antes);
}
