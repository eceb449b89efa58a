// Two workstations on the server save freights of the same owner in the same month at once: the
// one that saves second waits for the first and is taxed on month-to-date sums that include it.
#include "tests/frete/Transportadora.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace Frete;

TEST(FreteServidor, SegundaEstacaoTributadaComOAcumuladoDaPrimeira)
{
    Transportadora t(BancoTeste::Modo::Servidor);
    const int primeiro = t.a.sys.NovoCodigo(QStringLiteral("CODFRETE"));
    std::atomic<bool> travou{false};
    // The other workstation is saving a freight of 10,000.00 (INSS 220.00) for the owner and
    // commits a moment later, while this one saves its own.
    QThread* outra = QThread::create([&] {
        {
            QSqlDatabase db = t.a.banco.abreOutraConexao(QStringLiteral("estacao2"));
            db.transaction();
            auto exec = [&](const QString& sql, const QVariantList& v) {
                QSqlQuery q(db);
                q.prepare(sql);
                for (const QVariant& x : v) q.addBindValue(x);
                EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
                return q;
            };
            QSqlQuery trava = exec(QStringLiteral("SELECT PESSOA FROM CLF_CLIFOR WHERE ID_CLIFOR = ? WITH LOCK"), {t.dono});
            EXPECT_TRUE(trava.next());
            exec(QStringLiteral("INSERT INTO TRA_FRETE (CODFRETE, NUMERO, CODPROPRIETARIO, CODVEICULO1, DATA, VALORTOTAL, STATUS) "
                                "VALUES (?, 900, ?, ?, '2026-03-02', 10000, 'A')"),
                 {primeiro, t.dono, t.cavalo});
            exec(QStringLiteral("INSERT INTO TRA_FRETE_IMPOSTO (CODFRETE, CODIMPOSTO, BASECALCULO, ALIQUOTA, VALOR) VALUES (?, 1, 2000, 11, 220)"),
                 {primeiro});
            travou = true;
            QThread::msleep(700);
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estacao2"));
    });
    outra->start();
    while (!travou) QThread::msleep(10);
    const Frete::Frete segundo = GravaFrete(t.frete(QDate(2026, 3, 20), "20000.00"));
    outra->wait();
    delete outra;
    EXPECT_GT(segundo.codFrete, primeiro);
    // (20000 + 10000) × 10 % − 220 = 2780 chooses the 7.5 % bracket; less this freight's INSS 440.
    EXPECT_EQ(t.texto(QStringLiteral("SELECT BASECALCULO || '/' || ALIQUOTA FROM TRA_FRETE_IMPOSTO WHERE CODFRETE = ? AND CODIMPOSTO = 2"),
                      {segundo.codFrete}),
              QStringLiteral("2340.00/7.50"));
}
