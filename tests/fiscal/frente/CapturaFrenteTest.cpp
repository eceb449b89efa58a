// Capture from the Chart front end's database (a stand-in Firebird file): coupons with their items,
// receivables and cash entries, an incomplete coupon retried then given up, a pass that fails in
// the middle of a coupon leaving nothing, cancellations and Z reductions.
#include "fiscal/frente/CapturaFrente.h"
#include "tests/fiscal/frente/AmbienteFrente.h"
#include "tests/support/ImprimeQString.h"

#include "framework/formPrincipal.h"
#include "tests/support/Tela.h"

#include <QDateEdit>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace CapturaFrente;


// Runs one pass over two coupons, then a second pass over the same rows with their marks cleared.
// What the capture writes is read from the application's database and the marks from the front
// end's, so both ends of the transfer are checked.
TEST(CapturaFrente, CuponsComPagamentosDoChart)
{
    AmbienteCaptura a;
    a.parametro(QStringLiteral("EC_TRANSMITE_PARC"), QStringLiteral("SIM"));
    // The front end knows the products by these texts, the ids written as numbers. The items of
    // coupon 1 add up to its total: 10 × 8 + 4 × 5 = 100.
    const QString p = QString::number(a.parafuso), q = QString::number(a.porca);
    // Coupon 1: 100.00 of goods, 50 cash with 10 change, 20 by card, 30 on an open instalment.
    a.cupom(1, 123, "2026-03-10T09:15:00", 100, a.cliente, {{p, 10, 8}, {q, 4, 5}});
    // The "T" row is change taken off the cash of the same payment form: the first receivable is
    // 50 - 10 = 40. VALORENTRADA is expected before change, 50 + 20 = 70, which with the open 30
    // makes the 100 of the coupon.
    for (const auto& [tipo, fp, v] : {std::tuple{"V", 1, 50.0}, {"T", 1, 10.0}, {"V", 2, 20.0}})
        a.executaChart(QStringLiteral("INSERT INTO MVCAIPDV (CACODIGO, VDCODIGO, TIPO, FPCODIGO, VALOR) VALUES ('C1', 1, ?, ?, ?)"),
                       {QString::fromLatin1(tipo), fp, v});
    // FLAGTRANS stays null here, so null has to count as not yet sent. DATALANC, not DATA, becomes
    // the due date of the receivable (2026-04-10).
    a.executaChart(QStringLiteral("INSERT INTO LACAIPDV (CACODIGO, VDCODIGO, VALOR, DATA, DATALANC, SITUACAO) VALUES ('C1', 1, 30, '2026-03-10', "
                                  "'2026-04-10', 'A')"));
    // Instalments already sent (FLAGTRANS "S") or paid at the front end ("Q") are not receivables.
    a.executaChart(QStringLiteral("INSERT INTO LACAIPDV (CACODIGO, VDCODIGO, VALOR, DATA, DATALANC, SITUACAO, FLAGTRANS) VALUES ('C1', 1, 7, "
                                  "'2026-03-10', '2026-05-10', 'A', 'S')"));
    // Each of the two extra rows fails on one condition alone: this one is not marked as sent but
    // has SITUACAO "Q", the one before has SITUACAO "A" but is marked.
    a.executaChart(QStringLiteral("INSERT INTO LACAIPDV (CACODIGO, VDCODIGO, VALOR, DATA, DATALANC, SITUACAO, FLAGTRANS) VALUES ('C1', 1, 9, "
                                  "'2026-03-10', '2026-06-10', 'Q', 'N')"));
    // Coupon 2: an unknown product is listed in the movement, the coupon still captured.
    a.cupom(2, 124, "2026-03-10T09:20:00", 10, 0, {{p, 1, 7}, {QStringLiteral("999999"), 1, 3}});
    // This payment of 10 covers 1 × 7 + 1 × 3 and gives the fourth receivable of the total counted
    // after the second pass.
    a.executaChart(QStringLiteral("INSERT INTO MVCAIPDV (CACODIGO, VDCODIGO, TIPO, FPCODIGO, VALOR) VALUES ('C1', 2, 'V', 1, 10)"));

    CapturaCuponsChart(a.mostra);

    // flag() turns a null mark into an empty text, so one unmarked coupon would give "S" instead
    // of "SS".
    EXPECT_EQ(a.flag(1) + a.flag(2), QStringLiteral("SS"));
    // The movement number is the coupon number padded to six digits between "CF" and "-1": 123
    // becomes CF000123-1. A missing row converts to 0.
    const int id = a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = 'CF000123-1' AND DTEMISSAO = '2026-03-10'")).toInt();
    // The queries that follow are bound to this id, so the test stops here when the movement was
    // not found.
    ASSERT_GT(id, 0);
    // A null in any of the columns would make the whole concatenation null, so this also proves
    // that all of them are filled. The front end's operator 9 has to arrive as the user in its
    // CODINTERN, both as opener and as seller.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT TIPO || '|' || ID_CLIFOR || '|' || VALORNOTA || '|' || VALORENTRADA || '|' || ID_USRABRIU || '|' || "
                                     "ID_USRVENDEDOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {id})
                  .toString(),
              QStringLiteral("5|%1|100.00|70.00|%2|%2").arg(a.cliente).arg(a.operador));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), 2);
    // Paid receivables carry their net total (a receipt's "Vlr.c/Juros"); the open one has none yet.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(DUPLICATA || ':' || VALOR || ':' || COALESCE(VALORPAGO, 0) || ':' || COALESCE(TOTALLIQUIDO, '-') || "
                                     "':' || ABERTA || ':' || COALESCE(CODFORMAPAGAMENTO, 0) || ':' || DTVENCIMENTO, ' ') FROM (SELECT * FROM CNT_CONTA "
                                     "WHERE ID_MOVIMENTO = ? ORDER BY DUPLICATA)"),
                      {id})
                  .toString(),
              QStringLiteral("CF-000123-01:40.00:40.00:40.00:0:1:2026-03-10 CF-000123-02:20.00:20.00:20.00:0:2:2026-03-10 "
                             "CF-1-03:30.00:0.00:-:1:0:2026-04-10"));
    // The count matches the three receivables, so the open instalment is expected to have its
    // entry here just like the paid ones.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTAPCCC C JOIN CNT_CONTA A ON A.ID_CONTA = C.ID_CONTA WHERE A.ID_MOVIMENTO = ?"), {id}), 3);
    // Entered on the server's date (the coupon's own is in March).
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND DTLANCAMENTO = CURRENT_DATE"), {id}), 3);
    // Only the two payments reach the cash register; the open 30 does not. Cash is settled on the
    // coupon's date, while the card entry stays at "N" without a settlement date. LIST follows the
    // order of its source rows, hence the sorted inner query.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(X.VALOR || ':' || X.STATUS || ':' || COALESCE(X.DTCOMPENSACAO, '-') || ':' || X.CODCAIXA, ' ') FROM "
                                     "(SELECT M.* FROM CXA_CAIXAMOVIMENTO M JOIN CNT_CONTA C ON C.ID_CONTA = M.ID_CONTA WHERE C.ID_MOVIMENTO = ? "
                                     "ORDER BY M.VALOR DESC) X"),
                      {id})
                  .toString(),
              QStringLiteral("40.00:C:2026-03-10:3 20.00:N:-:3"));
    // Only the beginning is compared, so text after it does not matter. The value is written with
    // a decimal comma, 3 as "3,00".
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT OBSERVACAO FROM ENS_MOVIMENTO WHERE NUMERO = 'CF000124-1'"))
                    .toString()
                    .startsWith(QStringLiteral("Código não localizado: 999999  Qte: 1  Vlr: 3,00")));
    // The stock starts at 0 and may go negative: 0 - 10 from coupon 1 - 1 from coupon 2 = -11.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {a.parafuso}).toDouble(), -11.0);

    // Captured once: a coupon whose movement exists is only marked.
    a.executaChart(QStringLiteral("UPDATE VENDAPDV SET FLAGTRANS = NULL"));
    // With the marks cleared both coupons are up for capture again, so only their existing
    // movements can keep this pass from writing them twice.
    CapturaCuponsChart(a.mostra);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), 2);
    // Three receivables of coupon 1 and one of coupon 2, the same as after the first pass.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), 4);
    EXPECT_EQ(a.flag(1) + a.flag(2), QStringLiteral("SS"));
}

// A coupon 0.51 away from its items is retried, then given up at the limit; 0.50 away is captured.
// A failure in the middle of a coupon leaves neither a movement nor the mark.
TEST(CapturaFrente, CupomIncompletoEPassagemInterrompida)
{
    AmbienteCaptura a;
    // With a limit of 2 the first pass only counts a failed try and the second one gives up.
    a.parametro(QStringLiteral("EC_MAX_TENTATIVA"), QStringLiteral("2"));
    const QString p = QString::number(a.parafuso);
    // The item adds up to 10.00 in both coupons, so only the totals decide: a difference of 0.51
    // is too much, one of exactly 0.50 is still accepted.
    a.cupom(1, 10, "2026-03-10T10:00:00", 10.51, 0, {{p, 1, 10}});
    a.cupom(2, 11, "2026-03-10T10:05:00", 10.50, 0, {{p, 1, 10}});
    CapturaCuponsChart(a.mostra);
    // The separator shows which coupon carries the mark; without it a lone "S" could belong to
    // either.
    EXPECT_EQ(a.flag(1) + QLatin1Char('|') + a.flag(2), QStringLiteral("|S"));
    // KM serves as the counter of failed tries: cupom() inserts it as 0 and the first pass raises
    // it to 1.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT KM FROM VENDAPDV WHERE VDCODIGO = 1")).toInt(), 1);
    // Counted after the first pass, so that the comparison below sees only what the second pass
    // shows.
    const qsizetype mensagens = a.amb.dialogos.textos().size();
    CapturaCuponsChart(a.mostra);
    // A coupon given up gets "*" rather than "S", which keeps it apart from one that was captured.
    EXPECT_EQ(a.flag(1), QStringLiteral("*"));
    // Exactly one new message, and an assertion because last() must not be called on an empty
    // list.
    ASSERT_EQ(a.amb.dialogos.textos().size(), mensagens + 1);
    // The message names the limit from EC_MAX_TENTATIVA and the coupon's NUMCUPOM (10), not its
    // VDCODIGO (1).
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("As 2 tentativas de capturar o cupom 10 não foram bem sucedidas!\r\r"
                                                             "Anote o número do cupom e entre em contato com a Corvane Software!!!"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")), 1);

    // The cash entry is refused (no such cash account): nothing of the coupon stays, it is not marked.
    a.parametro(QStringLiteral("EC_TRANSMITE_PARC"), QStringLiteral("SIM"));
    // AmbienteCaptura creates only cash account 3. Coupon 3 is complete in itself (1 × 10 = 10),
    // so account 77 is the one reason for it to fail.
    a.parametro(QStringLiteral("EC_CAIXA1"), QStringLiteral("77"));
    a.cupom(3, 12, "2026-03-10T11:00:00", 10, 0, {{p, 1, 10}});
    a.executaChart(QStringLiteral("INSERT INTO MVCAIPDV (CACODIGO, VDCODIGO, TIPO, FPCODIGO, VALOR) VALUES ('C1', 3, 'V', 1, 10)"));
    // The error has to reach the caller of the pass instead of being swallowed; the checks after
    // it look at what was left behind.
    EXPECT_THROW(CapturaCuponsChart(a.mostra), std::exception);
    EXPECT_EQ(a.flag(3), QString());
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE NUMERO = 'CF000012-1'")), 0);
    // Coupon 2 was captured without any payment row, so an empty table here means that nothing of
    // coupon 3's receivable survived.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA")), 0);
    // Mended, the next pass captures it whole, once.
    a.parametro(QStringLiteral("EC_CAIXA1"), QStringLiteral("3"));
    // Coupon 3 has neither a mark nor a movement, so this pass takes it as if it were new.
    CapturaCuponsChart(a.mostra);
    EXPECT_EQ(a.flag(3), QStringLiteral("S"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE NUMERO = 'CF000012-1'")), 1);
    // The payment of coupon 3 is the only one in this test, so a second entry would mean that it
    // had been written twice.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CXA_CAIXAMOVIMENTO")), 1);
}

// Another workstation's pass is writing a coupon when this pass reaches it: this pass waits for it
// and never writes the coupon a second time (it stops, or it finds the movement and only marks).
TEST(CapturaFrente, DuasPassadasAoMesmoTempoNaoDuplicamOCupom)
{
    AmbienteCaptura a;
    a.cupom(1, 10, "2026-03-10T10:00:00", 10, 0, {{QString::number(a.parafuso), 1, 10}});
    // Written by the other thread and read by this one, hence atomic. It tells the test that the
    // other station holds its uncommitted rows.
    std::atomic<bool> escrevendo{false};
    QThread* outra = QThread::create([&] {
        {
            // Qt allows a connection to be used only in the thread that created it, so it is
            // opened inside the thread.
            QSqlDatabase db = a.amb.banco.abreOutraConexao(QStringLiteral("outra_estacao"));
            // Executed before transaction(), so it is committed by itself. The UPDATE below can
            // lock the counter row only if that row exists.
            QSqlQuery(db).exec(QStringLiteral("EXECUTE PROCEDURE SP_PEGA_CODIGO('CAPTURA_CUPOM_FRENTE')"));
            db.transaction();
            QSqlQuery q(db);
            // The column is set to its own value: no data changes, but Firebird keeps the row
            // locked for this transaction until the commit. This is the lock the pass under test
            // has to run into.
            q.exec(QStringLiteral("UPDATE SYS_ID_CONTADOR SET DESCRICAO = DESCRICAO WHERE CAMPO = 'CAPTURA_CUPOM_FRENTE'"));
            // The number, kind and date are those of coupon 10, but no items are added, which the
            // last check relies on. GEN_ID with step 0 reads the sequence without advancing it,
            // and adding 900000 keeps the id clear of those the pass may take.
            q.exec(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, NUMERO, TIPO, VALORNOTA, DTEMISSAO) "
                                  "VALUES (GEN_ID(SEQ_SYS_ID_CONTADOR, 0) + 900000, 'CF000010-1', '5', 10, '2026-03-10')"));
            // Raised after both statements and before the commit, so the pass under test starts
            // while the rows are still pending.
            escrevendo = true;
            // Keeps the transaction open long enough for the other pass to meet the lock; with an
            // immediate commit the two might never overlap.
            QThread::msleep(700);
            db.commit();
        }
        // The inner block has already destroyed the connection object and its query, which Qt
        // requires before a connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
    });
    outra->start();
    while (!escrevendo) QThread::msleep(10);
    bool parou = false;
    // Both outcomes are right, depending on how the wait ends: the pass stops with
    // CapturaEmAndamento, or it goes on once the other one has committed. Any other exception
    // still fails the test.
    try {
        CapturaCuponsChart(a.mostra);
    } catch (const CapturaEmAndamento& e) {
        parou = true;
        EXPECT_STREQ(e.what(), "Outra estação está capturando os cupons do frente de loja neste momento. Aguarde o término e tente novamente.");
    }
    // A running QThread must not be destroyed, and after the wait the other station's commit is
    // certain to be over before the checks.
    outra->wait();
    delete outra;
    // A pass that stopped must leave the coupon unmarked, or the next one would skip it.
    EXPECT_EQ(a.flag(1), parou ? QString() : QStringLiteral("S"));
    CapturaCuponsChart(a.mostra);   // the next pass only marks it
    EXPECT_EQ(a.flag(1), QStringLiteral("S"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE NUMERO = 'CF000010-1'")), 1);
    // The other station's movement has no items, so a single row here would mean that this pass
    // had written the coupon itself.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")), 0);
}

// Cancellations: a captured coupon's movement marked deleted, its stock given back; one never
// captured only marked.
TEST(CapturaFrente, CancelamentosDoChart)
{
    AmbienteCaptura a;
    const QString p = QString::number(a.parafuso);
    a.cupom(1, 50, "2026-03-10T10:00:00", 20, 0, {{p, 2, 10}});
    CapturaCuponsChart(a.mostra);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {a.parafuso}).toDouble(), -2.0);
    // FLAGTRANS is left null here and set to "N" in the next row: both must count as pending.
    a.executaChart(QStringLiteral("INSERT INTO VDACAPDV (CACODIGO, VDCODIGO, NUMCUPOM, DATA) VALUES ('C1', 1, 50, '2026-03-10 18:00:00')"));
    // Sale 9 with coupon 99 does not exist in VENDAPDV, so there is no movement to cancel.
    a.executaChart(QStringLiteral("INSERT INTO VDACAPDV (CACODIGO, VDCODIGO, NUMCUPOM, DATA, FLAGTRANS) VALUES ('C1', 9, 99, '2026-03-10', 'N')"));
    // The pass that captures the coupons also handles the cancellations; there is no separate
    // call.
    CapturaCuponsChart(a.mostra);
    // The movement stays in the table with STATUS "E" and a note instead of being removed.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT STATUS || '|' || OBSERVACAO FROM ENS_MOVIMENTO WHERE NUMERO = 'CF000050-1'")).toString(),
              QStringLiteral("E|CANCELAMENTO AUTOMATICO"));
    // The two units sold come back: -2 + 2 = 0.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {a.parafuso}).toDouble(), 0.0);
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT LIST(FLAGTRANS, '') FROM VDACAPDV")).toString(), QStringLiteral("SS"));
    // The progress line shows that the unknown coupon was really gone through, its number padded
    // to six digits.
    EXPECT_TRUE(a.progresso.contains(QStringLiteral("Cancelando cupom 000099")));
}

// Z reductions: first and last coupon from the day's captured coupons, the previous day's last
// when the day has none; fixed and rate totalisers; an already captured reduction only marked.
TEST(CapturaFrente, ReducoesDoChart)
{
    AmbienteCaptura a;
    // The reductions need only the numbers and dates of the movements, so these are inserted
    // directly. Coupon 99 is dated the day before and must not become the first coupon of the
    // 10th.
    for (int n : {101, 150, 99}) {
        const int id = a.amb.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, DTEMISSAO) VALUES (?, '5', ?, ?)"),
                  {id, QStringLiteral("CF%1-1").arg(n, 6, 10, QLatin1Char('0')), n == 99 ? QDate(2026, 3, 9) : QDate(2026, 3, 10)});
    }
    // Zeros in NUMCUPINI and NUMCUPFIM leave the range to be worked out from the movements. Of the
    // three rates only 1700 has a value; 0350 has 0 and 0000 has none.
    const QString reducao = QStringLiteral("INSERT INTO REDUZPDV (CACODIGO, SERIEECF, DATADAMOV, GTOTAL, NUMCUPINI, NUMCUPFIM, VENDALIQU, "
                                           "VENDABRUT, NUMREDUCZ, CONTREIN, TRIB1, TOTPARC1, IDPRSE1, TRIB2, TOTPARC2, IDPRSE2, TRIB3, "
                                           "CANCELADO, DESISSQN) VALUES ('C1', 'BE0909', ?, 5000, 0, 0, 450, 500, ?, 1, '1700', 300, 'P', "
                                           "'0350', 0, 'S', '0000', 12.5, 1)");
    // The 10th has coupons 101 and 150; the 11th, in the next row, has none.
    a.executaChart(reducao, {QDate(2026, 3, 10), 7});
    a.executaChart(reducao, {QDate(2026, 3, 11), 8});
    CapturaReducoesChart(a.mostra);
    // Reduction 8 takes 150, the last coupon before its day, as both first and last.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(NUM_REDUCAOZ || ':' || CUPOM_INICIAL || '-' || CUPOM_FINAL, ' ') FROM (SELECT * FROM ECF_REDUCAO "
                                     "ORDER BY NUM_REDUCAOZ)"))
                  .toString(),
              QStringLiteral("7:101-150 8:150-150"));
    // Only totalisers with a value get a detail row, so 0350 and 0000 are missing. The smallest
    // CODREDUCAO picks the first reduction captured.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(T.NOME || '=' || CAST(D.VALORVENDA AS NUMERIC(15,2)), ';') FROM (SELECT * FROM ECF_REDUCAODETALHE "
                                     "WHERE CODREDUCAO = (SELECT MIN(CODREDUCAO) FROM ECF_REDUCAO) ORDER BY CODTIPOREDUCAO) D JOIN ECF_TIPOREDUCAO T "
                                     "ON T.CODTIPOREDUCAO = D.CODTIPOREDUCAO"))
                  .toString(),
              QStringLiteral("Cancelamentos=12.50;Desconto ISS=1.00;1700=300.00"));
    // The kind 0350 is registered although its value is 0, and the second reduction reuses it
    // instead of adding another.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_TIPOREDUCAO WHERE NOME = '0350'")), 1);
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT LIST(FLAGTRANS, '') FROM REDUZPDV")).toString(), QStringLiteral("SS"));

    // Captured already (same counter and first coupon): only marked.
    a.executaChart(QStringLiteral("UPDATE REDUZPDV SET FLAGTRANS = 'N', NUMCUPINI = 101 WHERE NUMREDUCZ = 7"));
    // NUMCUPINI is now 101, so the row matches the stored reduction by counter 7 and first coupon
    // 101, and the count must stay at 2.
    CapturaReducoesChart(a.mostra);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_REDUCAO")), 2);
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT FLAGTRANS FROM REDUZPDV WHERE NUMREDUCZ = 7")).toString(), QStringLiteral("S"));

    // The prefix is accepted in lower case and the leading zeros are dropped; the suffix "-7" in
    // the next check gives 0.
    EXPECT_EQ(NumeroDoCupom(QStringLiteral("cf000123-1")), 123);
    EXPECT_EQ(NumeroDoCupom(QStringLiteral("CF000123-7")), 0);
}

// "Reprocessamento ECF" from the menu: the cancellations of the period (the whole last day) marked
// again and captured by the pass that follows; a period without cancellations says so.
TEST(CapturaFrente, ReprocessamentoPeloMenuMarcaOsCancelamentos)
{
    AmbienteCaptura a;
    // The capture is started from the menu here, so the database path is also given as a setting.
    a.parametro(QStringLiteral("EC_LOCAL_BCO_CHART"), a.bancoChart());
    const QString p = QString::number(a.parafuso);
    // The two coupons lie two days apart so that the period chosen below can take in one and leave
    // out the other.
    a.cupom(1, 70, "2026-03-10T10:00:00", 10, 0, {{p, 1, 10}});
    a.cupom(2, 71, "2026-03-12T10:00:00", 10, 0, {{p, 1, 10}});
    // No cancellation is recorded yet, so both movements come in without a status.
    CapturaCuponsChart(a.mostra);
    // Cancellations the front end recorded as already transferred before the coupons came in.
    a.executaChart(QStringLiteral("INSERT INTO VDACAPDV (CACODIGO, VDCODIGO, NUMCUPOM, DATA, FLAGTRANS) VALUES ('C1', 1, 70, '2026-03-10 23:30:00', 'S')"));
    a.executaChart(QStringLiteral("INSERT INTO VDACAPDV (CACODIGO, VDCODIGO, NUMCUPOM, DATA, FLAGTRANS) VALUES ('C1', 2, 71, '2026-03-12 09:00:00', 'S')"));
    // Shows a null status as "-", so that an untouched movement can be told from a cancelled one.
    const auto status = [&](const QString& n) {
        return a.valor(QStringLiteral("SELECT TRIM(COALESCE(STATUS, '-')) FROM ENS_MOVIMENTO WHERE NUMERO = ?"), {n}).toString();
    };
    PrincipalTeste principal(a.amb);
    // The script is handed over before the menu call that opens the window, as the checks after
    // that call count on the window being done.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // No cancellation falls between 1 and 5 March, so the message appears and the window stays
        // open for a second try with a later end date.
        t.widget<QDateEdit>(QStringLiteral("dtpDatai"))->setDate(QDate(2026, 3, 1));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 5));
        t.clica(QStringLiteral("btnVerificar"));
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Nenhum cancelamento encontrado no período!"));
        t.widget<QDateEdit>(QStringLiteral("dtpDataf"))->setDate(QDate(2026, 3, 10));
        t.clica(QStringLiteral("btnVerificar"));   // closes the window
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Reprocessamento ECF")});
    // One note only: coupon 70 on the 10th is inside the period, coupon 71 on the 12th is not.
    EXPECT_TRUE(a.amb.dialogos.textos().contains(QStringLiteral("1 nota(s) preparada(s) para reprocessamento!")))
        << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    // Coupon 71 keeps its movement although a cancellation is recorded for it, because its "S" was
    // never reset.
    EXPECT_EQ(status(QStringLiteral("CF000070-1")) + status(QStringLiteral("CF000071-1")), QStringLiteral("E-"));
    // The cancellation reset by the window is back at "S", which shows that the capture ran after
    // it.
    EXPECT_EQ(a.valorChart(QStringLiteral("SELECT LIST(FLAGTRANS, '') FROM VDACAPDV")).toString(), QStringLiteral("SS"));
}

// Digisat: the coupon named by its CCF, cancelled items left out, the service total in the fiscal
// note, a re-import replacing the items, a cancellation, and the terminal's day map with its rate
// columns.
TEST(CapturaFrente, CuponsEReducoesDoDigisat)
{
    AmbienteCaptura a;
    a.parametro(QStringLiteral("EC_PROG_ECF"), QStringLiteral("2"));
    // Read back because the movement and the reduction must both carry the id of this printer.
    const int ecf = a.valor(QStringLiteral("SELECT CODECF FROM ECF_IMPRESSORA WHERE NOME = 'C1'")).toInt();
    // For this front end the database path is in the printer's own row, not in a general setting
    // like EC_LOCAL_BCO_CHART.
    a.executa(QStringLiteral("UPDATE ECF_IMPRESSORA SET CAMINHO_IMPORTACAO = ?, ATIVO = 'S' WHERE CODECF = ?"), {a.bancoDigisat(), ecf});
    const QString p = QString::number(a.parafuso), q = QString::number(a.porca);
    // The total of 45 is made of 15 in products and 30 in services, and the two parts go to
    // different tables in the capture.
    a.executaDigisat(QStringLiteral("INSERT INTO VENDAS_ECF (CUPOM, N_CAIXA, DATA, TOT_VENDA, TOT_PRODUTOS, TOT_SERVICOS, DESCONTO, ACRESCIMO, "
                                    "CLIENTE, CANCELADO) VALUES ('000321', 1, '2026-03-10', 45, 15, 30, 0, 0, ?, 0)"),
                     {a.cliente});
    // Ties coupon 000321 to CCF 000077; the movement must be named after the second number.
    a.executaDigisat(QStringLiteral("INSERT INTO FRENTE_FISCO_R07 (DATA, COO, CCF) VALUES ('2026-03-10', '000321', '000077')"));
    // Item 2 is cancelled, so two of the three rows are to be captured.
    for (const auto& [item, codigo, qtd, cancelado] : {std::tuple{1, p, 2, 0}, {2, q, 4, 1}, {3, q, 2, 0}})
        a.executaDigisat(QStringLiteral("INSERT INTO ITEVENDAS_ECF (CUPOM, N_CAIXA, ITEM, CODIGO, QTD, PRECO, CANCELADO) VALUES ('000321', 1, ?, ?, ?, 5, ?)"),
                         {item, codigo, qtd, cancelado});
    // The rate is part of the column name, as in T1700. T0700 is 0 and T0000 holds 99, to show
    // that neither gives a detail row.
    a.executaDigisat(QStringLiteral("INSERT INTO FRENTE_MAPA_0001 (DATA, VALOR_FINAL_DIA, PRIMEIRO_CUPOM, ULTIMO_CUPOM, VENDA_BRUTA, "
                                    "CONTADOR_REDUCAO, CONTADOR_REINICIO, TRIBC, TRIBI, TRIBS, T1700, T0700, T0000) "
                                    "VALUES ('2026-03-10', 9000, 300, 330, 450, 12, 1, 5, 10, 30, 400, 0, 99)"));
    // The full pass picks the front end by EC_PROG_ECF and brings in the coupons and the day map
    // in one call.
    CapturaFrente::Passada(a.mostra);

    const QString numero = QStringLiteral("CF000077-1");
    const int id = a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = ?"), {numero}).toInt();
    ASSERT_GT(id, 0) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    // VALORMERCADORIAS takes the product total alone, while VALORNOTA includes the services.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_CLIFOR || '|' || VALORNOTA || '|' || VALORMERCADORIAS || '|' || CODECF FROM ENS_MOVIMENTO WHERE "
                                     "ID_MOVIMENTO = ?"),
                      {id})
                  .toString(),
              QStringLiteral("%1|45.00|15.00|%2").arg(a.cliente).arg(ecf));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), 2);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT BASECALCULOISS FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id}).toDouble(), 30.0);
    EXPECT_EQ(a.valorDigisat(QStringLiteral("SELECT FLAGTRANS FROM VENDAS_ECF")).toString(), QStringLiteral("S"));
    // The net and the gross sale both come out as the 450 of VENDA_BRUTA. The amounts may be
    // printed with eight decimals; removing the six extra zeros turns 9000.00000000 into 9000.00.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT GRANDETOTAL || '|' || VENDA_LIQUIDA || '|' || VENDA_BRUTA || '|' || CODECF FROM ECF_REDUCAO"))
                  .toString()
                  .replace(QStringLiteral("000000"), QString()),
              QStringLiteral("9000.00|450.00|450.00|%1").arg(ecf));
    // TRIBC, TRIBI and TRIBS become named totalisers, and T1700 gives its percentage from the
    // column name: 1700 / 100 = 17.00.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(T.NOME || '=' || CAST(D.VALORVENDA AS NUMERIC(15,2)) || '/' || COALESCE(CAST(D.PERCENTUAL AS NUMERIC(15,2)), ''), ';') "
                                     "FROM (SELECT * FROM ECF_REDUCAODETALHE ORDER BY CODTIPOREDUCAO) D JOIN ECF_TIPOREDUCAO T ON "
                                     "T.CODTIPOREDUCAO = D.CODTIPOREDUCAO"))
                  .toString(),
              QStringLiteral("Cancelamentos=5.00/;Isento=10.00/;ISS=30.00/3.00;1700=400.00/17.00"));
    // Neither rate left a detail row, and just one of the two names is registered as a kind; the
    // count does not tell which.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ECF_TIPOREDUCAO WHERE NOME IN ('0700', '0000')")), 1);

    // Marked for re-import: the items are replaced, not added.
    a.executaDigisat(QStringLiteral("UPDATE VENDAS_ECF SET FLAGTRANS = 'I'"));
    // Only item 1 is left, as item 2 is cancelled. Adding to the old items instead of replacing
    // them would give 3.
    a.executaDigisat(QStringLiteral("DELETE FROM ITEVENDAS_ECF WHERE ITEM = 3"));
    CapturaFrente::Passada(a.mostra);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}), 1);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id}), 1);
    // After a re-import the user is told to reprocess the stock balances.
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("1) Reprocesse o saldo das mercadorias!\r\r2) Atualize os produtos no DIGISAT manualmente"));

    // Cancelled in the front end.
    a.executaDigisat(QStringLiteral("UPDATE VENDAS_ECF SET CANCELADO = 1"));
    CapturaFrente::Passada(a.mostra);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT TRIM(STATUS) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {id}).toString(), QStringLiteral("E"));
    // The cancellation has a mark of its own, so a coupon already at "S" in FLAGTRANS can still be
    // picked up when it is cancelled later.
    EXPECT_EQ(a.valorDigisat(QStringLiteral("SELECT FLAGTRANSC FROM VENDAS_ECF")).toString(), QStringLiteral("S"));
    // Item 1 with its 2 units is in both imports, and the cancellation must bring the balance back
    // to where it started.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {a.parafuso}).toDouble(), 0.0);
}
