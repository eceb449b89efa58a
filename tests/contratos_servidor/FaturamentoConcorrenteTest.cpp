// Another workstation bills the same customer's month at the same moment: the run here waits for
// it and, once it committed, writes nothing for that customer.
#include "tests/contratos/Contratos.h"
#include "tests/support/ImprimeQString.h"
#include "verticals/assistance/FaturamentoAssistencia.h"
#include "verticals/support/ContratosSoftware.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The other workstation: locks the customer's row, writes its instalment with the month's
// document and commits a moment later.
QThread* outraEstacao(Contratos& c, int idCliFor, const QString& doc, std::atomic<bool>& travou)
{
    // The code is drawn before the thread exists, on the fixture's own connection, because a Qt
    // SQL connection may only be used in the thread that created it.
    const int idConta = c.a.sys.NovoCodigo(QStringLiteral("ID_CONTA"));
    // The fixture and the flag are captured by reference, so the caller must wait for the thread
    // before either goes out of scope; the ids and the document are copied.
    return QThread::create([&c, idCliFor, doc, idConta, &travou] {
        {
            // The connection is opened inside the thread that uses it. The enclosing block ends
            // the life of the handle and its queries before removeDatabase, which requires that
            // none remain.
            QSqlDatabase db = c.a.banco.abreOutraConexao(QStringLiteral("estacao2"));
            db.transaction();
            auto exec = [&](const QString& sql, const QVariantList& v) {
                QSqlQuery q(db);
                q.prepare(sql);
                for (const QVariant& x : v) q.addBindValue(x);
                EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
                return q;
            };
            // WITH LOCK takes the row as it is fetched, so the next() below is part of locking and
            // not just a check.
            QSqlQuery trava = exec(QStringLiteral("SELECT ID_CLIFOR FROM CLF_CLIFOR WHERE ID_CLIFOR = ? WITH LOCK"), {idCliFor});
            EXPECT_TRUE(trava.next());
            exec(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, VALOR, DOCORIGINAL, DUPLICATA, ABERTA) "
                                "VALUES (?, ?, 'R', 100, ?, ?, 1)"),
                 {idConta, idCliFor, doc, doc});
            // Raised once the lock is held and the instalment written but not committed. The pause
            // that follows keeps the transaction open while the test thread starts its own
            // billing.
            travou = true;
            QThread::msleep(700);
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estacao2"));
    });
}

} // namespace

// Two customers have contracts, but the other station holds only LOJA A, so the run must skip one
// and still bill the other.
TEST(FaturamentoServidor, ParcelasDeContratoDeOutraEstacaoNaoSeRepetem)
{
    Contratos c(BancoTeste::Modo::Servidor);
    const int loja = c.cliente(QStringLiteral("LOJA A"));
    c.contrato(loja, Contratos::Software{});
    const int outra = c.cliente(QStringLiteral("LOJA B"));
    c.contrato(outra, Contratos::Software{});
    std::atomic<bool> travou{false};
    QThread* t = outraEstacao(c, loja, ContratosSoftware::DocumentoDoMes(loja, QDate(2024, 5, 1)), travou);
    t->start();
    while (!travou) QThread::msleep(10);
    const ContratosSoftware::Resultado r = ContratosSoftware::GeraParcelas(QDate(2024, 5, 1), ContratosSoftware::ListaContratos());
    // The thread must have ended before it is deleted and before the counts are read.
    t->wait();
    delete t;
    EXPECT_EQ(r.geradas, 1);   // only LOJA B
    // The single account is the one the other station inserted; the absence of movements below
    // shows that this run wrote nothing for LOJA A.
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {loja}), 1);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE ID_CLIFOR = ?"), {loja}), 0);
    EXPECT_EQ(c.numero(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_CLIFOR = ?"), {outra}), 1);
}

// Here one customer is billed for two months and the other station has taken March, so the skip
// has to work by month and not drop the customer altogether.
TEST(FaturamentoServidor, AssistenciaDeOutraEstacaoNaoSeRepete)
{
    Contratos c(BancoTeste::Modo::Servidor);
    const int cliente = c.cliente(QStringLiteral("CONDOMINIO SOL"));
    c.assistencia(cliente, Contratos::Assistencia{});
    std::atomic<bool> travou{false};
    QThread* t = outraEstacao(c, cliente, FaturamentoAssistencia::DocumentoDoMes(cliente, QDate(2025, 3, 1)), travou);
    t->start();
    while (!travou) QThread::msleep(10);
    const FaturamentoAssistencia::Resultado r = FaturamentoAssistencia::Fatura(QDate(2025, 3, 1), QDate(2025, 4, 1));
    t->wait();
    delete t;
    EXPECT_EQ(r.geradas, 1);   // April only
    // The document is the customer's id padded to five digits, then month and year: id 12 gives
    // 00012-0325 and 00012-0425. The inner ORDER BY gives LIST a fixed order, and a repeated March
    // would show up as a third item.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT LIST(DOCORIGINAL, ' ') FROM (SELECT DOCORIGINAL FROM CNT_CONTA WHERE ID_CLIFOR = ? ORDER BY DOCORIGINAL)"),
                      {cliente}),
              QStringLiteral("%1-0325 %1-0425").arg(cliente, 5, 10, QLatin1Char('0')));
}
