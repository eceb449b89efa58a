// Lists read in packets: a 10,000-row statement opened, walked, filtered, sorted and searched
// agrees row for row with the same statement read whole; the grid follows; no transaction is left
// behind.
#include "platform/data/ConsultaSql.h"
#include "platform/data/CursorFirebird.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Transacao.h"
#include "tests/support/BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>

#include <deque>

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int Linhas = 10000;
const QString Sql = QStringLiteral("SELECT * FROM T_LISTA ORDER BY ID");

class LeituraEmPacotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        executaSql(banco.db(), QStringLiteral("CREATE TABLE T_LISTA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                                              "GRUPO INTEGER, VALOR NUMERIC(15,2), DATA DATE)"));
        executaSql(banco.db(), QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
            "INSERT INTO T_LISTA VALUES (:I, 'NOME ' || LPAD(MOD(:I * 7919, 10007), 5, '0'), MOD(:I, 7), "
            "MOD(:I, 1000) + 0.25, DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01')); I = I + 1; END END").arg(Linhas));
        DataSet::defineTratamentoErroPadrao(nullptr);
    }
    void TearDown() override
    {
        DataSet::defineEsperaLeituraRestante(1000);
        DataSet::defineMemoriaLinhas(DataSet::MemoriaLinhasPadrao);
    }

    // Read-only transactions of this connection (the cursors'), from the monitoring tables.
    int transacoesDeLeitura()
    {
        return valorSql(banco.db(), QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = "
                                                   "CURRENT_CONNECTION AND MON$READ_ONLY = 1")).toInt();
    }
    // Every row of the statement read whole (no packets).
    std::unique_ptr<DataSet> inteiro(const QString& sql = Sql)
    {
        auto ds = std::make_unique<DataSet>(banco.db(), sql);
        ds->setPacketRecords(0);
        ds->Open();
        return ds;
    }
    static QVariantList linha(DataSet& ds)
    {
        QVariantList r;
        for (int i = 0; i < ds.FieldCount(); ++i) r << ds.Fields(i).Value();
        return r;
    }
    // Walks `ds` from its first row and compares each with `ref`, row for row.
    static void comparaPercorrendo(DataSet& ds, DataSet& ref)
    {
        int n = 0;
        ref.First();
        for (ds.First(); !ds.Eof(); ds.Next(), ref.Next()) {
            ASSERT_FALSE(ref.Eof()) << "linha a mais: " << n;
            ASSERT_EQ(linha(ds), linha(ref)) << "linha " << n;
            ++n;
        }
        EXPECT_TRUE(ref.Eof());
        EXPECT_EQ(n, ref.RecordCount());
    }

    BancoTeste banco;
};

TEST_F(LeituraEmPacotes, AbreComUmPacoteEConcordaComALeituraInteira)
{
    auto ref = inteiro();
    ASSERT_EQ(ref->RecordCount(), Linhas);
    EXPECT_FALSE(ref->temMaisLinhas());
    EXPECT_EQ(transacoesDeLeitura(), 0);

    DataSet ds(banco.db(), Sql);
    ds.Open();
    EXPECT_EQ(ds.linhasLidas(), DataSet::LinhasPorPacote);
    EXPECT_TRUE(ds.temMaisLinhas());
    EXPECT_FALSE(ds.IsEmpty());
    EXPECT_EQ(transacoesDeLeitura(), 1);
    // A refresh reads again up to the current row, not the whole list.
    ds.setRecNo(5);
    ds.Refresh();
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_TRUE(ds.temMaisLinhas());
    EXPECT_EQ(transacoesDeLeitura(), 1);

    comparaPercorrendo(ds, *ref);
    EXPECT_FALSE(ds.temMaisLinhas());
    EXPECT_EQ(ds.RecordCount(), Linhas);
    // The last fetch ended the cursor's transaction.
    EXPECT_EQ(transacoesDeLeitura(), 0);
    EXPECT_EQ(CursorFirebird::abertos(), 0);
}

TEST_F(LeituraEmPacotes, NavegacaoLocateFiltroEOrdemSobreLinhasAindaNaoLidas)
{
    auto ref = inteiro();

    // Moves past what was read.
    {
        DataSet ds(banco.db(), Sql);
        ds.Open();
        ds.setRecNo(5000);
        EXPECT_EQ(ds.RecNo(), 5000);
        EXPECT_LT(ds.linhasLidas(), 5000 + DataSet::LinhasPorPacote + 1);
        ref->setRecNo(5000);
        EXPECT_EQ(linha(ds), linha(*ref));
        ds.MoveBy(3000);
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 8000);
        ds.Last();
        EXPECT_EQ(ds.RecNo(), Linhas);
        EXPECT_TRUE(ds.Eof());
        ref->Last();
        EXPECT_EQ(linha(ds), linha(*ref));
        EXPECT_FALSE(ds.temMaisLinhas());
    }
    // Locate reads up to the row it finds, and everything when none matches.
    {
        DataSet ds(banco.db(), Sql);
        ds.Open();
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 9876));
        EXPECT_EQ(ds.RecNo(), 9876);
        EXPECT_TRUE(ds.temMaisLinhas());
        ref->Locate(QStringLiteral("ID"), 9876);
        EXPECT_EQ(linha(ds), linha(*ref));
        const QString nome = ref->FieldByName("NOME").AsString();
        ds.First();
        ASSERT_TRUE(ds.Locate({QStringLiteral("NOME")}, {nome.toLower()}, true, false));
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9876);
        EXPECT_FALSE(ds.Locate(QStringLiteral("ID"), Linhas + 1));
        EXPECT_FALSE(ds.temMaisLinhas());
        EXPECT_EQ(ds.Lookup(QStringLiteral("ID"), 9876, QStringLiteral("NOME")).toString(), nome);
    }
    // A filter set before or after opening applies to the rows still to come.
    for (bool antes : {true, false}) {
        SCOPED_TRACE(antes ? "filtro antes de abrir" : "filtro depois de abrir");
        auto refFiltrado = inteiro(QStringLiteral("SELECT * FROM T_LISTA WHERE GRUPO = 3 AND VALOR > 500 ORDER BY ID"));
        DataSet ds(banco.db(), Sql);
        ds.setFilter(QStringLiteral("GRUPO = 3 AND VALOR > 500"));
        if (antes) ds.setFiltered(true);
        ds.Open();
        if (!antes) ds.setFiltered(true);
        EXPECT_TRUE(ds.temMaisLinhas());
        comparaPercorrendo(ds, *refFiltrado);
        EXPECT_EQ(ds.RecordCount(), refFiltrado->RecordCount());
    }
    // A filter that hides every row of the first packets still finds the first one it lets through.
    {
        DataSet ds(banco.db(), Sql);
        ds.setFilter(QStringLiteral("ID > 9990"));
        ds.setFiltered(true);
        ds.Open();
        EXPECT_FALSE(ds.IsEmpty());
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9991);
    }
    // Sorting reads every row first.
    {
        auto refOrdem = inteiro(QStringLiteral("SELECT * FROM T_LISTA ORDER BY NOME DESC"));
        DataSet ds(banco.db(), Sql);
        ds.Open();
        ds.ordena({QStringLiteral("NOME")}, true);
        EXPECT_FALSE(ds.temMaisLinhas());
        comparaPercorrendo(ds, *refOrdem);
        // By two fields, money the first (ties kept in the order they were in).
        auto refDois = inteiro(QStringLiteral("SELECT * FROM T_LISTA ORDER BY VALOR, GRUPO, NOME DESC"));
        ds.ordena({QStringLiteral("VALOR"), QStringLiteral("GRUPO")});
        comparaPercorrendo(ds, *refDois);
    }
}

TEST_F(LeituraEmPacotes, GradeMostraAsLinhasLidasELeMaisAoRolar)
{
    DataSet ds(banco.db(), Sql);
    ds.Open();
    DBGrid grade;
    grade.resize(600, 400);
    grade.setDataSet(&ds);
    grade.show();
    QCoreApplication::processEvents();
    ModeloGrade* m = grade.modelo();
    // The screen is full, and only the first packet was read.
    EXPECT_EQ(m->rowCount(), DataSet::LinhasPorPacote);
    EXPECT_TRUE(m->canFetchMore(QModelIndex()));
    const int id = m->colunaDoCampo(QStringLiteral("ID"));

    // Scrolling to the end reads the next packet; the scroll range follows.
    grade.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(m->rowCount(), 2 * DataSet::LinhasPorPacote);
    EXPECT_EQ(grade.verticalHeader()->count(), m->rowCount());
    EXPECT_EQ(m->data(m->index(2 * DataSet::LinhasPorPacote - 1, id)).toString(), QStringLiteral("300"));

    // Moving the dataset past what the grid shows brings the grid along.
    ds.setRecNo(1234);
    EXPECT_EQ(m->rowCount(), ds.linhasLidas());
    EXPECT_EQ(grade.currentIndex().row(), 1233);
    EXPECT_EQ(m->data(m->index(1233, id)).toString(), QStringLiteral("1234"));

    // Left alone, the rest is read in the background and the cursor's transaction ends.
    DataSet::defineEsperaLeituraRestante(0);
    ds.buscaMaisLinhas();
    QElapsedTimer t;
    t.start();
    while (ds.temMaisLinhas() && t.elapsed() < 20000) QCoreApplication::processEvents();
    EXPECT_FALSE(ds.temMaisLinhas());
    EXPECT_EQ(m->rowCount(), Linhas);
    EXPECT_EQ(grade.verticalHeader()->count(), Linhas);
    EXPECT_EQ(m->data(m->index(Linhas - 1, id)).toString(), QStringLiteral("10000"));
    EXPECT_EQ(grade.currentIndex().row(), 1233);
    EXPECT_EQ(transacoesDeLeitura(), 0);
}

// A list read from its end (the statement in the reverse order): opens on its last row after one
// packet, and walking up, jumping to the first row, searching, filtering and reading it again give
// the rows of the list read whole from its start, in its order.
TEST_F(LeituraEmPacotes, LidaDoFimConcordaComALeituraInteira)
{
    const QString Reversa = QStringLiteral("SELECT * FROM T_LISTA ORDER BY ID DESC");
    auto ref = inteiro();
    const auto abre = [&](DataSet& ds) {
        ds.setSQL(Reversa);
        ds.setLeituraDoFim(true);
        ds.Open();
    };
    {
        DataSet ds(banco.db(), QString());
        abre(ds);
        EXPECT_EQ(ds.linhasLidas(), DataSet::LinhasPorPacote);
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), Linhas);
        EXPECT_EQ(ds.RecNo(), DataSet::LinhasPorPacote);
        // Last and Next stay within what was read.
        ds.Last();
        ds.Next();
        EXPECT_TRUE(ds.Eof());
        EXPECT_EQ(ds.linhasLidas(), DataSet::LinhasPorPacote);
        // Walking up past the rows read reads the packets above, row for row as the list read whole.
        ref->Last();
        for (int n = 0; n < 2 * DataSet::LinhasPorPacote + 10; ++n, ds.Prior(), ref->Prior())
            ASSERT_EQ(linha(ds), linha(*ref)) << "linha " << n;
        EXPECT_EQ(ds.linhasLidas(), 3 * DataSet::LinhasPorPacote);
        ds.MoveBy(-1000);
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), Linhas - 2 * DataSet::LinhasPorPacote - 10 - 1000);
        // A refresh keeps the distance from the end.
        ds.Refresh();
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), Linhas - 2 * DataSet::LinhasPorPacote - 10 - 1000);
        EXPECT_TRUE(ds.temMaisLinhas());
        // The first row reads the rest; then it is the list read whole.
        comparaPercorrendo(ds, *ref);
        EXPECT_EQ(transacoesDeLeitura(), 0);
    }
    {
        DataSet ds(banco.db(), QString());
        abre(ds);
        ASSERT_TRUE(ds.Locate(QStringLiteral("GRUPO"), 0));   // the first match of the list, above
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 7);
        EXPECT_EQ(ds.RecNo(), 7);
    }
    // A filter that hides every row of the last packets still finds the last one it lets through.
    {
        DataSet ds(banco.db(), QString());
        ds.setFilter(QStringLiteral("ID < 12"));
        ds.setFiltered(true);
        abre(ds);
        EXPECT_FALSE(ds.IsEmpty());
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 11);
        ds.First();
        EXPECT_EQ(ds.RecordCount(), 11);
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
    }
    // A filter that lets a few rows of every packet through: walked up from the end, packet after
    // packet above, the rows of the list read whole and filtered.
    {
        auto refFiltrado = inteiro(QStringLiteral("SELECT * FROM T_LISTA WHERE GRUPO = 3 AND VALOR > 500 ORDER BY ID"));
        DataSet ds(banco.db(), QString());
        ds.setFilter(QStringLiteral("GRUPO = 3 AND VALOR > 500"));
        ds.setFiltered(true);
        abre(ds);
        refFiltrado->Last();
        int n = 0;
        for (int id = -1; ds.FieldByName("ID").AsInteger() != id; ds.Prior(), refFiltrado->Prior(), ++n) {
            ASSERT_EQ(linha(ds), linha(*refFiltrado)) << "linha " << n;
            id = ds.FieldByName("ID").AsInteger();
        }
        EXPECT_EQ(n, refFiltrado->RecordCount());
        EXPECT_EQ(ds.RecNo(), 1);
        EXPECT_FALSE(ds.temMaisLinhas());
    }
    // Kept by a window that borrows the dataset; a new statement reads from its start again.
    {
        DataSet ds(banco.db(), QString());
        abre(ds);
        const DataSet::Instantaneo guardado = ds.guarda();
        ds.setSQL(Sql);
        EXPECT_FALSE(ds.leituraDoFim());
        ds.Open();
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
        ds.restaura(guardado);
        EXPECT_TRUE(ds.leituraDoFim());
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), Linhas);
    }
    // Inside a transaction of the connection it is read whole, in the list's order all the same.
    {
        Transacao t(banco.db());
        DataSet ds(banco.db(), QString());
        abre(ds);
        EXPECT_FALSE(ds.temMaisLinhas());
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), Linhas);
        comparaPercorrendo(ds, *ref);
    }
}

// Over a list read from its end the grid opens on the last rows with the cursor on the last one,
// and reads the rows above as it scrolls up, the rows on screen staying where they were.
TEST_F(LeituraEmPacotes, GradeLidaDoFimAbreNoFimELeAcimaAoRolar)
{
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_LISTA ORDER BY ID DESC"));
    ds.setLeituraDoFim(true);
    DBGrid grade;
    grade.resize(600, 400);
    grade.setDataSet(&ds);
    grade.show();
    ds.Open();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ModeloGrade* m = grade.modelo();
    const int id = m->colunaDoCampo(QStringLiteral("ID"));
    const auto idNaTela = [&](int y) { return m->data(m->index(grade.rowAt(y), id)).toString(); };
    EXPECT_FALSE(m->canFetchMore(QModelIndex()));
    EXPECT_EQ(m->rowCount(), DataSet::LinhasPorPacote);
    EXPECT_EQ(m->data(m->index(0, id)).toString(), QString::number(Linhas - DataSet::LinhasPorPacote + 1));
    EXPECT_EQ(grade.currentIndex().row(), DataSet::LinhasPorPacote - 1);
    EXPECT_EQ(idNaTela(grade.viewport()->height() - 2), QString::number(Linhas));   // the last row on screen

    // Up to the top of the rows read: the packet above comes in, the screen keeps its rows.
    grade.verticalScrollBar()->setValue(0);
    const QString topo = idNaTela(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m->rowCount(), 2 * DataSet::LinhasPorPacote);
    EXPECT_EQ(grade.verticalHeader()->count(), m->rowCount());
    EXPECT_EQ(idNaTela(1), topo);
    EXPECT_EQ(m->data(m->index(0, id)).toString(), QString::number(Linhas - 2 * DataSet::LinhasPorPacote + 1));
    // The cursor stays on its record, now further down the rows.
    EXPECT_EQ(grade.currentIndex().row(), 2 * DataSet::LinhasPorPacote - 1);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), Linhas);
    // A click on a row moves the dataset there.
    grade.setCurrentIndex(m->index(5, id));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), Linhas - 2 * DataSet::LinhasPorPacote + 6);
}

TEST_F(LeituraEmPacotes, GravacoesAparecemENenhumaTransacaoFicaAberta)
{
    DataSet lista(banco.db(), Sql);
    lista.setGravacao(DataSet::Gravacao::AplicaECancela);
    lista.Open();
    ASSERT_TRUE(lista.temMaisLinhas());

    // An edit saved while the list's cursor is open: written in a transaction of its own, at
    // once, while the cursor's stays read-only.
    lista.Edit();
    lista.FieldByName("NOME").SetAsString(QStringLiteral("EDITADO"));
    lista.Post();
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT NOME FROM T_LISTA WHERE ID = 1")).toString(), QStringLiteral("EDITADO"));
    EXPECT_EQ(transacoesDeLeitura(), 1);
    EXPECT_TRUE(lista.temMaisLinhas());

    // A row saved elsewhere before the list gets to it is read as saved.
    DataSet outra(banco.db(), QStringLiteral("SELECT * FROM T_LISTA WHERE ID = 9000"));
    outra.setGravacao(DataSet::Gravacao::AplicaECancela);
    outra.Open();
    outra.Edit();
    outra.FieldByName("VALOR").SetAsCurrency(Currency::deCentavos(12345));
    outra.Post();
    ASSERT_TRUE(lista.Locate(QStringLiteral("ID"), 9000));
    EXPECT_EQ(lista.FieldByName("VALOR").AsCurrency(), Currency::deCentavos(12345));

    // An insert goes after the last row (every row read first).
    lista.Append();
    lista.FieldByName("ID").SetAsInteger(Linhas + 1);
    lista.FieldByName("NOME").SetAsString(QStringLiteral("NOVO"));
    lista.Post();
    EXPECT_EQ(lista.RecNo(), Linhas + 1);
    EXPECT_EQ(transacoesDeLeitura(), 0);

    lista.Refresh();
    EXPECT_EQ(lista.RecNo(), Linhas + 1);
    EXPECT_EQ(lista.FieldByName("NOME").AsString(), QStringLiteral("NOVO"));
    lista.First();
    EXPECT_EQ(lista.FieldByName("NOME").AsString(), QStringLiteral("EDITADO"));
    ASSERT_TRUE(lista.Locate(QStringLiteral("ID"), 9000));
    EXPECT_EQ(lista.FieldByName("VALOR").AsCurrency(), Currency::deCentavos(12345));

    // Closed before its end: nothing stays open either.
    lista.Close();
    lista.Open();
    EXPECT_TRUE(lista.temMaisLinhas());
    EXPECT_EQ(transacoesDeLeitura(), 1);
    lista.Close();
    EXPECT_EQ(transacoesDeLeitura(), 0);
    {
        DataSet passageira(banco.db(), Sql);
        passageira.Open();
        EXPECT_EQ(transacoesDeLeitura(), 1);
    }
    EXPECT_EQ(transacoesDeLeitura(), 0);
}

// A list whose rows and order were found outside the database: read by key, a packet at a time,
// with the statement's other conditions.
TEST_F(LeituraEmPacotes, LidaPorChavesNaOrdemDasChaves)
{
    QList<qint64> chaves;
    for (int id = Linhas; id >= 1; id -= 3) chaves << id;   // backwards, every third
    chaves.insert(10, Linhas + 50);                           // a key with no row
    ConsultaSql c(QStringLiteral("SELECT * FROM T_LISTA WHERE ID IN (:CHAVES) AND GRUPO <> :GRUPO ORDER BY NOME"));
    c.valor(QStringLiteral("GRUPO"), 3).porChaves(QStringLiteral("ID"), chaves);
    DataSet ds(banco.db(), QString());
    ds.setConsulta(c);
    ds.Open();
    EXPECT_TRUE(ds.temMaisLinhas());
    EXPECT_LE(ds.linhasLidas(), DataSet::LinhasPorPacote);
    EXPECT_EQ(transacoesDeLeitura(), 0);   // each packet of keys is read whole

    QList<qint64> esperadas;
    for (qint64 id : chaves)
        if (id <= Linhas && id % 7 != 3) esperadas << id;
    QList<qint64> lidas;
    for (ds.First(); !ds.Eof(); ds.Next()) lidas << ds.FieldByName("ID").AsInteger();
    EXPECT_EQ(lidas, esperadas);
    ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), *Currency::deTexto(QStringLiteral("4.25")));

    // Put back by a window that borrowed the dataset: the keys come back with the statement.
    const DataSet::Instantaneo guardado = ds.guarda();
    ds.setSQL(QStringLiteral("SELECT * FROM T_LISTA WHERE ID < 0"));
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    ds.restaura(guardado);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), esperadas.size());

    // No keys: no rows, and the columns all the same.
    c.porChaves(QStringLiteral("ID"), {});
    ds.setConsulta(c);
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.FieldByName("NOME").DataType(), TipoCampo::Texto);
}

// Keys found as the list is read: opening asks for the first packet's keys only, and every packet,
// the last one short, of one key or of none, is read by the one statement the dataset prepares
// ahead, its places left over bound to null.
TEST_F(LeituraEmPacotes, ChavesAchadasAosPacotesNumSoComando)
{
    constexpr int Pacote = 10;
    const QString texto = QStringLiteral("SELECT * FROM T_LISTA WHERE ID IN (:CHAVES) AND GRUPO <> :GRUPO");
    const auto comandos = [&] {
        return valorSql(banco.db(), QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                                   "AND MON$SQL_TEXT STARTING WITH 'SELECT * FROM T_LISTA WHERE ID IN'")).toInt();
    };
    {
        DataSet ds(banco.db(), QString());
        ds.setPacketRecords(Pacote);
        ds.setConsulta(ConsultaSql(texto).valor(QStringLiteral("GRUPO"), 3).porChaves(QStringLiteral("ID"), QList<qint64>{}));
        ds.PreparaLeitura();
    }
    ASSERT_EQ(comandos(), 1);
    // Lists of every length around the packet's: none, one key, a packet and one more, whole packets,
    // a last packet short.
    for (const int quantas : {0, 1, Pacote - 1, Pacote, Pacote + 1, 3 * Pacote, 47}) {
        SCOPED_TRACE(quantas);
        QList<qint64> chaves;
        for (int k = 0; k < quantas; ++k) chaves << (k == 5 ? Linhas + 9 : Linhas - 13 * k);   // a key with no row among them
        auto pedidas = std::make_shared<qsizetype>(0);
        const ListaChaves lista([chaves, pedidas](qsizetype n, QList<qint64>& destino) {
            destino << chaves.mid(*pedidas, n);
            *pedidas = std::min(*pedidas + n, chaves.size());
        });
        DataSet ds(banco.db(), QString());
        ds.setPacketRecords(Pacote);
        ds.setConsulta(ConsultaSql(texto).valor(QStringLiteral("GRUPO"), 3).porChaves(QStringLiteral("ID"), lista));
        ds.Open();
        EXPECT_LE(*pedidas, 2 * Pacote);   // a packet's keys, and the next when the first one's rows fell short of a packet
        QList<qint64> esperadas, lidas;
        for (qint64 id : chaves)
            if (id <= Linhas && id % 7 != 3) esperadas << id;
        for (ds.First(); !ds.Eof(); ds.Next()) lidas << ds.FieldByName("ID").AsInteger();
        EXPECT_EQ(lidas, esperadas);
        EXPECT_EQ(lista.todas(), chaves);
        EXPECT_EQ(comandos(), 1);
        EXPECT_EQ(transacoesDeLeitura(), 0);
        // Opened again: the same keys, not looked for again.
        const qsizetype antes = *pedidas;
        ds.Close();
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), esperadas.size());
        EXPECT_EQ(*pedidas, antes);
    }
}

TEST_F(LeituraEmPacotes, DentroDeUmaTransacaoLeTudoNela)
{
    Transacao t(banco.db());
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_LISTA (ID, NOME) VALUES (0, 'AINDA NÃO GRAVADO')"));
    DataSet ds(banco.db(), Sql);
    ds.Open();
    EXPECT_FALSE(ds.temMaisLinhas());
    EXPECT_EQ(ds.linhasLidas(), Linhas + 1);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("AINDA NÃO GRAVADO"));
}

TEST_F(LeituraEmPacotes, LinhaAcrescentadaApareceUmaVezEAGradeSoAAcrescenta)
{
    const QString UmaLinha = QStringLiteral("SELECT * FROM T_LISTA WHERE ID = ?");
    DataSet ds(banco.db(), Sql);
    ds.Open();
    DBGrid grade;
    grade.setDataSet(&ds);
    ModeloGrade* m = grade.modelo();
    ds.setRecNo(6);

    // Rows still unread may bring the new row with them: the list is read anew, the row shows once.
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_LISTA VALUES (20000, 'NOVA', 3, 12.34, DATE '2024-05-06')"));
    ASSERT_TRUE(ds.temMaisLinhas());
    ds.AcrescentaLidas(UmaLinha, {20000});
    ds.FetchAll();
    EXPECT_EQ(ds.linhasLidas(), Linhas + 1);
    EXPECT_EQ(ds.RecNo(), 6);

    // Every row read: the new one is only added, the grid adds its row (no reset).
    QSignalSpy refeito(m, &QAbstractItemModel::modelReset);
    QSignalSpy inseridas(m, &QAbstractItemModel::rowsInserted);
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_LISTA VALUES (20001, 'OUTRA', 4, 56.78, DATE '2024-05-07')"));
    ds.AcrescentaLidas(UmaLinha, {20001});
    EXPECT_EQ(ds.linhasLidas(), Linhas + 2);
    EXPECT_EQ(m->rowCount(), Linhas + 2);
    EXPECT_EQ(refeito.count(), 0);
    EXPECT_EQ(inseridas.count(), 1);
    EXPECT_EQ(ds.RecNo(), 6);         // the current record stays
    EXPECT_EQ(ds.ChangeCount(), 0);   // nothing pending
    EXPECT_EQ(transacoesDeLeitura(), 0);
    // It reads as the same statement read whole gives it (types and values).
    auto ref = inteiro();
    ref->Last();
    ds.Last();
    EXPECT_EQ(linha(ds), linha(*ref));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 20001);

    // No row found: nothing changes; other columns or a record being edited: refused.
    ds.AcrescentaLidas(UmaLinha, {-1});
    EXPECT_EQ(ds.linhasLidas(), Linhas + 2);
    EXPECT_THROW(ds.AcrescentaLidas(QStringLiteral("SELECT ID FROM T_LISTA WHERE ID = ?"), {1}), ErroDados);
    ds.Edit();
    EXPECT_THROW(ds.AcrescentaLidas(UmaLinha, {1}), ErroDados);
    ds.Cancel();

    // Inside a transaction of the connection the row is read in it, committed or not.
    Transacao t(banco.db());
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_LISTA (ID, NOME) VALUES (20002, 'AINDA NÃO GRAVADO')"));
    ds.AcrescentaLidas(UmaLinha, {20002});
    ds.Last();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("AINDA NÃO GRAVADO"));
}

// Rows added to a list ordered by a code and a key land where the database puts them (no code
// first, the padding blanks of a text ignored, a character below the blank before it, ties after
// the rows there before): the list equals the same statement read anew after every one, and the
// current record stays on its row. A list sorted here is read anew instead.
TEST_F(LeituraEmPacotes, LinhaAcrescentadaNaOrdemDaLista)
{
    executaSql(banco.db(), QStringLiteral("CREATE TABLE T_ORDEM (ID INTEGER NOT NULL PRIMARY KEY, CODIGO VARCHAR(10), QT INTEGER)"));
    const QString sql = QStringLiteral("SELECT ID, CODIGO, QT FROM T_ORDEM ORDER BY CODIGO, ID");
    const QString umaLinha = QStringLiteral("SELECT ID, CODIGO, QT FROM T_ORDEM WHERE ID = ?");
    const QStringList ordem{QStringLiteral("CODIGO"), QStringLiteral("ID")};
    int id = 0;
    auto insere = [&](const QVariant& codigo) {
        executaSql(banco.db(), QStringLiteral("INSERT INTO T_ORDEM VALUES (?, ?, ?)"), {++id, codigo, id * 10});
        return id;
    };
    for (const char* c : {"B", "D", "10"}) insere(QString::fromLatin1(c));
    DataSet ds(banco.db(), sql);
    ds.Open();
    ds.Locate(QStringLiteral("CODIGO"), QStringLiteral("B"));
    auto chaves = [](DataSet& d) {
        QStringList r;
        for (int l = 0; l < d.linhasLidas(); ++l) r << d.valorNaLinha(l, 0).toString();
        return r;
    };
    const QVariant novas[] = {QStringLiteral("C"), QVariant(), QStringLiteral("B "), QStringLiteral("B"), QStringLiteral("B\t"),
                              QStringLiteral("Z"), QStringLiteral("1"), QStringLiteral("Ç"), QStringLiteral("")};
    for (const QVariant& codigo : novas) {
        SCOPED_TRACE(codigo.toString().toStdString());
        ds.AcrescentaLidas(umaLinha, {insere(codigo)}, ordem);
        EXPECT_EQ(chaves(ds), chaves(*inteiro(sql)));
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);   // still on "B"
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
    // Sorted here by another field: the new row comes with the list read anew, in the statement's order.
    ds.ordena({QStringLiteral("QT")}, true);
    ds.AcrescentaLidas(umaLinha, {insere(QStringLiteral("A"))}, ordem);
    EXPECT_EQ(chaves(ds), chaves(*inteiro(sql)));
}

// A list longer than the memory kept for its rows: the rows read past it are kept in the list's
// file and come back the same, paged down and up, shown by a grid, searched, filtered, sorted,
// changed and deleted; the file goes with the list. Read from its end as well.
TEST_F(LeituraEmPacotes, LinhasAlemDaMemoriaDaListaVoltamDoArquivoIguais)
{
    auto ref = inteiro();
    const auto refFiltrado = inteiro(QStringLiteral("SELECT * FROM T_LISTA WHERE GRUPO = 3 AND VALOR > 500 ORDER BY ID"));
    const auto refOrdem = inteiro(QStringLiteral("SELECT * FROM T_LISTA ORDER BY NOME DESC"));
    const auto arquivosAbertos = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size(); };
    const auto antes = arquivosAbertos();
    DataSet::defineMemoriaLinhas(16 * 1024);   // some 300 rows
    {
        DataSet ds(banco.db(), Sql);
        ds.setGravacao(DataSet::Gravacao::AplicaECancela);
        ds.Open();
        EXPECT_EQ(ds.linhasNoArquivo(), 0);
        comparaPercorrendo(ds, *ref);
        EXPECT_GT(ds.linhasNoArquivo(), Linhas - 1000);
        EXPECT_EQ(arquivosAbertos(), antes + 1);
        // Back up from the last row to the first.
        ds.Last();
        ref->Last();
        for (int n = Linhas; n >= 1; --n, ds.Prior(), ref->Prior()) {
            ASSERT_EQ(ds.RecNo(), n);
            ASSERT_EQ(linha(ds), linha(*ref)) << "linha " << n;
        }
        // What a grid shows, far apart.
        DBGrid grade, gradeRef;
        grade.setDataSet(&ds);
        gradeRef.setDataSet(ref.get());
        ASSERT_EQ(grade.modelo()->rowCount(), Linhas);
        EXPECT_EQ(grade.modelo()->data(grade.modelo()->index(Linhas - 1, grade.modelo()->colunaDoCampo(QStringLiteral("ID")))).toString(),
                  QString::number(Linhas));
        for (int l : {0, 299, 300, 4321, Linhas - 1})
            for (int c = 0; c < grade.modelo()->columnCount(); ++c)
                ASSERT_EQ(grade.modelo()->data(grade.modelo()->index(l, c)), gradeRef.modelo()->data(gradeRef.modelo()->index(l, c)))
                    << l << "/" << c;
        // Searched.
        ref->Locate(QStringLiteral("ID"), 9876);
        const QString nome = ref->FieldByName("NOME").AsString();
        ASSERT_TRUE(ds.Locate({QStringLiteral("NOME")}, {nome.toLower()}, true, false));
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9876);
        EXPECT_EQ(linha(ds), linha(*ref));
        EXPECT_EQ(ds.Lookup(QStringLiteral("ID"), 8765, QStringLiteral("NOME")), ref->Lookup(QStringLiteral("ID"), 8765, QStringLiteral("NOME")));
        // Filtered, then sorted.
        ds.setFilter(QStringLiteral("GRUPO = 3 AND VALOR > 500"));
        ds.setFiltered(true);
        comparaPercorrendo(ds, *refFiltrado);
        ds.setFiltered(false);
        ds.ordena({QStringLiteral("NOME")}, true);
        comparaPercorrendo(ds, *refOrdem);

        // A row from the file changed and saved, another deleted: the list and the database agree,
        // and the rows around them are untouched.
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 7000));
        const int rec = ds.RecNo();
        refOrdem->setRecNo(rec + 1);
        ds.Edit();
        ds.FieldByName("NOME").SetAsString(QStringLiteral("ALTERADO NA LISTA"));
        ds.Post();
        EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT NOME FROM T_LISTA WHERE ID = 7000")).toString(),
                  QStringLiteral("ALTERADO NA LISTA"));
        ds.Next();
        EXPECT_EQ(linha(ds), linha(*refOrdem));
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 7001));
        ds.Delete();
        EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT COUNT(*) FROM T_LISTA WHERE ID = 7001")).toInt(), 0);
        ds.First();
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 7000));
        EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("ALTERADO NA LISTA"));
        EXPECT_EQ(ds.RecordCount(), Linhas - 1);
    }
    EXPECT_EQ(arquivosAbertos(), antes);

    // Read from its end: the rows read first (the last ones) stay in memory, those above go to the file.
    DataSet::defineMemoriaLinhas(DataSet::MemoriaLinhasPadrao);
    ref = inteiro();
    DataSet::defineMemoriaLinhas(16 * 1024);
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_LISTA ORDER BY ID DESC"));
    ds.setLeituraDoFim(true);
    ds.Open();
    ref->Last();
    for (int n = ref->RecordCount(); n >= 1; --n, ds.Prior(), ref->Prior())
        ASSERT_EQ(linha(ds), linha(*ref)) << "linha " << n;
    EXPECT_GT(ds.linhasNoArquivo(), Linhas - 1000);
    comparaPercorrendo(ds, *ref);
    ds.Close();
    EXPECT_EQ(arquivosAbertos(), antes);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The memory a long list takes no longer grows with its rows once they are past its share: read to
// its end, a list of wide rows takes a small part of what it took with every row in memory.
TEST_F(LeituraEmPacotes, MemoriaDaListaNaoCresceComAsLinhas)
{
    const QString largas = QStringLiteral("SELECT T.*, RPAD(T.NOME, 400, '.') AS LONGO FROM T_LISTA T ORDER BY ID");
    const auto cresce = [&](std::size_t memoria) {
        DataSet::defineMemoriaLinhas(memoria);
        const std::size_t antes = mallinfo2().uordblks;
        DataSet ds(banco.db(), largas);
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), Linhas);
        ds.Last();
        EXPECT_EQ(ds.FieldByName("LONGO").AsString().size(), 400);
        return mallinfo2().uordblks - antes;
    };
    const std::size_t naMemoria = cresce(std::size_t(1) << 30);
    const std::size_t noArquivo = cresce(64 * 1024);
    EXPECT_GT(naMemoria, std::size_t(Linhas) * 400);
    EXPECT_LT(noArquivo, naMemoria / 3) << noArquivo << " bytes com o arquivo, " << naMemoria << " sem ele";
}
#endif

} // namespace

// A list read as several statements in turn: each part's rows as its statement gives them, one
// part after the other (a part with no rows, parts of other texts), each part's own values beside
// the dataset's parameters; through the cursor a packet at a time, inside a transaction read whole
// in it; the parts come back with the statement a borrowing window puts back.
TEST_F(LeituraEmPacotes, LidaEmPartesUmaAposOutra)
{
    const QString porGrupo = QStringLiteral("SELECT * FROM T_LISTA WHERE GRUPO = :G AND ID <= :LIMITE ORDER BY NOME");
    const std::vector<DataSet::Parte> partes = {
        {porGrupo, {{QStringLiteral("G"), 5}}},
        {porGrupo, {{QStringLiteral("G"), 99}}},
        {QStringLiteral("SELECT * FROM T_LISTA WHERE ID IN (:A, :B) ORDER BY ID DESC"), {{QStringLiteral("A"), 7}, {QStringLiteral("B"), 9000}}},
        {porGrupo, {{QStringLiteral("G"), 2}}},
    };
    QList<qint64> esperadas;
    for (const DataSet::Parte& p : partes) {
        DataSet inteira(banco.db(), p.sql);
        for (auto it = p.valores.cbegin(); it != p.valores.cend(); ++it) inteira.setParametro(it.key(), it.value());
        inteira.setParametro(QStringLiteral("LIMITE"), 6000);
        inteira.setPacketRecords(0);
        inteira.Open();
        for (inteira.First(); !inteira.Eof(); inteira.Next()) esperadas << inteira.FieldByName("ID").AsInteger();
    }
    ASSERT_GT(esperadas.size(), 1500);
    const auto lidas = [](DataSet& ds) {
        QList<qint64> r;
        for (ds.First(); !ds.Eof(); ds.Next()) r << ds.FieldByName("ID").AsInteger();
        return r;
    };

    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_LISTA ORDER BY ID"));
    ds.setParametro(QStringLiteral("LIMITE"), 6000);
    ds.setPartes(partes);
    ds.Open();
    EXPECT_TRUE(ds.temMaisLinhas());
    EXPECT_LE(ds.linhasLidas(), DataSet::LinhasPorPacote);
    EXPECT_EQ(lidas(ds), esperadas);
    EXPECT_EQ(transacoesDeLeitura(), 0);

    const DataSet::Instantaneo guardado = ds.guarda();
    ds.setSQL(QStringLiteral("SELECT * FROM T_LISTA WHERE ID < 0"));
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    ds.restaura(guardado);
    ds.Open();
    EXPECT_EQ(lidas(ds), esperadas);
    {
        Transacao t(banco.db());
        ds.Close();
        ds.Open();
        EXPECT_FALSE(ds.temMaisLinhas());
        EXPECT_EQ(lidas(ds), esperadas);
    }
    // No parts: the statement itself.
    ds.setPartes({});
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), Linhas);
}

TEST_F(LeituraEmPacotes, TextoDeTamanhoFixoSemOsEspacosDoFimEmCadaLeitura)
{
    // Columns null on some rows and not on the next, a fixed-size text (trailing spaces cut, a
    // leading one kept, letters of two bytes): the same values read whole, in packets, or forward.
    executaSql(banco.db(), QStringLiteral("CREATE TABLE T_FIXO (ID INTEGER NOT NULL PRIMARY KEY, FIXO CHAR(6), NOME VARCHAR(10))"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_FIXO VALUES (1, 'AB', NULL)"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_FIXO VALUES (2, NULL, 'X')"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_FIXO VALUES (3, ' A', 'Y')"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_FIXO VALUES (4, 'ÇÃO', NULL)"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_FIXO VALUES (5, 'ABCDEF', 'Z')"));
    const QString sql = QStringLiteral("SELECT ID, FIXO, NOME FROM T_FIXO ORDER BY ID");
    const auto texto = [](const QVariant& v) { return v.isNull() ? QStringLiteral("<nulo>") : v.toString(); };
    const QStringList esperadas = {QStringLiteral("AB|<nulo>"), QStringLiteral("<nulo>|X"), QStringLiteral(" A|Y"),
                                   QStringLiteral("ÇÃO|<nulo>"), QStringLiteral("ABCDEF|Z")};
    const auto daLista = [&](DataSet& ds) { return texto(ds.Fields(1).Value()) + QLatin1Char('|') + texto(ds.Fields(2).Value()); };
    for (const int pacote : {0, 2}) {
        DataSet ds(banco.db(), sql);
        ds.setPacketRecords(pacote);
        ds.Open();
        QStringList lidas;
        for (ds.First(); !ds.Eof(); ds.Next()) lidas << daLista(ds);
        EXPECT_EQ(lidas, esperadas) << "pacote " << pacote;
    }
    DataSet adiante(banco.db(), sql);
    adiante.setPacketRecords(2);
    adiante.Open();
    QStringList lidas = {daLista(adiante)};
    adiante.Next();
    lidas << daLista(adiante);
    ASSERT_EQ(adiante.linhasLidas(), 2);
    QVector<QVariant> v;
    while (adiante.leAdiante(v)) lidas << texto(v[1]) + QLatin1Char('|') + texto(v[2]);
    EXPECT_EQ(lidas, esperadas);
}

namespace {

// A value as the list keeps it: its type and its exact value.
QString descreve(const QVariant& v)
{
    if (!v.isValid()) return QStringLiteral("<nulo>");
    QString valor;
    if (v.typeId() == qMetaTypeId<Currency>()) valor = QString::number(v.value<Currency>().raw());
    else if (v.typeId() == QMetaType::Double) valor = QString::number(v.toDouble(), 'g', 17);
    else if (v.typeId() == QMetaType::QByteArray) valor = QString::fromLatin1(v.toByteArray().toHex());
    else if (v.typeId() == QMetaType::QTime) valor = v.toTime().toString(Qt::ISODateWithMs);
    else if (v.typeId() == QMetaType::QDateTime) valor = v.toDateTime().toString(Qt::ISODateWithMs);
    else valor = v.toString();
    return QString::fromLatin1(v.typeName()) + (v.isNull() ? QStringLiteral(" nulo ") : QStringLiteral(" ")) + valor;
}

QString daLista(DataSet& ds)
{
    QStringList r;
    for (int i = 0; i < ds.FieldCount(); ++i) r << descreve(ds.Fields(i).Value());
    return r.join(QLatin1Char('|'));
}

std::string juntas(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

// The rows of a list as it keeps them, by way of reading: "inteira" (every row on opening), "em
// pacotes" (of 2), "adiante" (the rows after the first made in the reading's own thread),
// "partes, N leitores" (forward as `partes`, on 1 and on 3 readers) and "em transação" (inside a
// transaction of the connection, through Qt's driver). `prepara` is done to each list before it
// opens; a refusal ends that reading with "erro: <message>".
using Leituras = std::map<QString, QStringList>;
Leituras cadaLeitura(const QSqlDatabase& db, const QString& sql, const std::vector<DataSet::Parte>& partes,
                     const std::function<void(DataSet&)>& prepara = {})
{
    Leituras r;
    const auto le = [&](const QString& nome, int pacote, bool avante, const std::function<void(DataSet&)>& ajusta) {
        QStringList& lidas = r[nome];
        try {
            DataSet ds(db, sql);
            if (prepara) prepara(ds);
            if (ajusta) ajusta(ds);
            ds.setPacketRecords(pacote);
            ds.Open();
            if (avante) {
                lidas << daLista(ds);
                QVector<QVariant> v;
                while (ds.leAdiante(v)) {
                    QStringList x;
                    for (const QVariant& c : v) x << descreve(c);
                    lidas << x.join(QLatin1Char('|'));
                }
            } else {
                for (ds.First(); !ds.Eof(); ds.Next()) lidas << daLista(ds);
            }
        } catch (const ErroDados& e) {
            lidas << QStringLiteral("erro: ") + e.mensagem();
        }
    };
    le(QStringLiteral("inteira"), 0, false, {});
    le(QStringLiteral("em pacotes"), 2, false, {});
    le(QStringLiteral("adiante"), 1, true, {});
    for (const int leitores : {1, 3}) {
        DataSet::defineLeitoresAdiante(leitores, 0);
        le(QStringLiteral("partes, %1 leitores").arg(leitores), 1, true, [&](DataSet& ds) { ds.setPartes(partes); });
    }
    DataSet::defineLeitoresAdiante(0);
    {
        Transacao t(db);
        le(QStringLiteral("em transação"), 2, false, {});
    }
    return r;
}

} // namespace

TEST_F(LeituraEmPacotes, CadaTipoDeColunaIgualEmCadaLeitura)
{
    // Every kind of column, null on one row and not on the others, as the list keeps it (type and
    // value): read whole, in packets, forward (the rows made in the reading's own thread), and
    // forward as parts on one reader and on several. A column whose table says one type while the
    // statement gives another (M2_DUPLO: a money column given as a double) and money too large to
    // hold as such (MGRANDE) take the general conversion.
    executaSql(banco.db(), QStringLiteral(
        "CREATE TABLE T_TIPOS (ID INTEGER NOT NULL PRIMARY KEY, PEQ SMALLINT, INTEIRO INTEGER, GRANDE BIGINT, "
        "M2 NUMERIC(15,2), M1 NUMERIC(4,1), M3 NUMERIC(9,3), MGRANDE NUMERIC(18,2), D6 NUMERIC(18,6), DUPLO DOUBLE PRECISION, "
        "SIMPLES FLOAT, FIXO CHAR(5), NOME VARCHAR(20), MEMO BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0, DATA DATE, HORA TIME, "
        "MOMENTO TIMESTAMP, SIM BOOLEAN, M2_DUPLO NUMERIC(15,2))"));
    const QString valores[] = {
        QStringLiteral("-32768, 2147483647, -9223372036854775807, 1234.56, -12.3, 123456.789, 1234567890123456.78, "
                       "-1.000001, 1.5e300, 0.1, 'AB', 'ÇÃO ', 'memo ç', X'00FF10', '2024-02-29', '23:59:59.9999', "
                       "'2024-12-31 12:34:56.7891', TRUE"),
        QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"),
        QStringLiteral("0, -1, 0, -0.01, 0, 0.001, -0.05, 123456789012.123456, -0.0, -2.5, ' A   ', '', '', X'', "
                       "'1858-11-17', '00:00:00', '1858-11-17 00:00:00', FALSE"),
    };
    for (int id = 1; id <= 6; ++id)
        executaSql(banco.db(), QStringLiteral("INSERT INTO T_TIPOS (ID, PEQ, INTEIRO, GRANDE, M2, M1, M3, MGRANDE, D6, DUPLO, SIMPLES, "
                                              "FIXO, NOME, MEMO, BIN, DATA, HORA, MOMENTO, SIM) VALUES (%1, %2)")
                                   .arg(id)
                                   .arg(valores[(id - 1) % 3]));
    const QString colunas = QStringLiteral("SELECT ID, PEQ, INTEIRO, GRANDE, M2, M1, M3, MGRANDE, D6, DUPLO, SIMPLES, FIXO, NOME, MEMO, BIN, "
                                           "DATA, HORA, MOMENTO, SIM, CAST(M2 * 2 AS DOUBLE PRECISION) AS M2_DUPLO FROM T_TIPOS");
    const QString sql = colunas + QStringLiteral(" ORDER BY ID");

    const QString porPar = colunas + QStringLiteral(" WHERE ID IN (:A, :B) ORDER BY ID");
    std::vector<DataSet::Parte> partes;
    for (int id = 1; id <= 6; id += 2) partes.push_back({porPar, {{QStringLiteral("A"), id}, {QStringLiteral("B"), id + 1}}});
    const Leituras lidas = cadaLeitura(banco.db(), sql, partes);
    const QStringList& esperadas = lidas.at(QStringLiteral("inteira"));
    ASSERT_EQ(esperadas.size(), 6);
    // What the list keeps, on the row with values (ID 1) and the row of nulls (ID 2). MGRANDE is
    // past what money holds: only the same in every reading.
    QStringList primeira = esperadas[0].split(QLatin1Char('|'));
    ASSERT_EQ(primeira.size(), 20);
    EXPECT_TRUE(primeira[7].startsWith(QStringLiteral("Currency "))) << primeira[7].toStdString();
    primeira[7] = QStringLiteral("*");
    EXPECT_EQ(primeira.join(QLatin1Char('|')).toStdString(),
              QStringLiteral("qlonglong 1|qlonglong -32768|qlonglong 2147483647|qlonglong -9223372036854775807|Currency 12345600|"
                             "Currency -123000|Currency 1234567890|*|double -1.0000009999999999|double 1.5000000000000001e+300|"
                             "double 0.10000000149011612|QString AB|QString ÇÃO |QString memo ç|QByteArray 00ff10|QDate 2024-02-29|"
                             "QTime 23:59:59.999|QDateTime 2024-12-31T12:34:56.789|bool true|Currency 24691200")
                  .toStdString());
    EXPECT_EQ(esperadas[1].toStdString(), (QStringLiteral("qlonglong 2") + QStringLiteral("|<nulo>").repeated(19)).toStdString());
    for (const auto& [leitura, linhas] : lidas)
        if (leitura != QStringLiteral("em transação")) {
            EXPECT_EQ(juntas(linhas), juntas(esperadas)) << leitura.toStdString();
        }
    EXPECT_EQ(transacoesDeLeitura(), 0);
}

TEST_F(LeituraEmPacotes, LinhaDevolvidaEscritaDeNovoSemMudarOQueOChamadorGuardou)
{
    // Forward, each row the caller is done with goes back with the next call and is written over
    // by the reading (its texts in their own room where nothing else holds them). Texts longer and
    // shorter than the one before in the same column, empty, null, of spaces only (a CHAR: empty
    // once its padding is cut) and with letters of two bytes; money and doubles written over the
    // ones before, null on some rows, one of them made by the list; the caller keeps copies of
    // some rows and some texts: every row as read whole, and what was kept unchanged to the end.
    executaSql(banco.db(), QStringLiteral("CREATE TABLE T_DEVOLVIDAS (ID INTEGER NOT NULL PRIMARY KEY, FIXO CHAR(8), NOME VARCHAR(40), "
                                          "MEMO BLOB SUB_TYPE TEXT, VALOR NUMERIC(15,2), TAXA NUMERIC(18,6))"));
    executaSql(banco.db(), QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1500) DO BEGIN "
        "INSERT INTO T_DEVOLVIDAS VALUES (:I, "
        "CASE MOD(:I, 5) WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN ' A' ELSE LEFT('ZYXWVUTS', MOD(:I, 9)) END, "
        "CASE MOD(:I, 11) WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'AÇÃO ' || :I "
        "ELSE LEFT('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123', MOD(:I * 7, 31)) || :I END, "
        "IIF(MOD(:I, 3) = 0, NULL, 'M' || :I), IIF(MOD(:I, 13) = 0, NULL, MOD(:I, 1000) + 0.25), "
        "IIF(MOD(:I, 7) = 0, NULL, :I * 1.000001)); I = I + 1; END END"));
    const QString colunas = QStringLiteral("SELECT ID, FIXO, NOME, MEMO, VALOR, TAXA, CAST(NULL AS NUMERIC(18,6)) AS DOBRO FROM T_DEVOLVIDAS ");
    const QString sql = colunas + QStringLiteral("ORDER BY ID");
    const QString porTrecho = colunas + QStringLiteral("WHERE ID BETWEEN :A AND :B ORDER BY ID");
    // DOBRO: twice TAXA, made by the list
    const auto deriva = [](DataSet& ds) {
        using Valor = DataSet::ValorLido;
        ds.setColunasDerivadas({{QStringLiteral("TAXA")}, {QStringLiteral("DOBRO")}, [](const Valor* e, Valor* s) {
                                    if (e[0].forma == Valor::Forma::Numero) s[0] = {Valor::Forma::Numero, e[0].numero.vezes({2, 0}), {}};
                                }});
    };
    std::vector<DataSet::Parte> partes;
    for (int inicio = 1; inicio <= 1500; inicio += 100)
        partes.push_back({porTrecho, {{QStringLiteral("A"), inicio}, {QStringLiteral("B"), inicio + 99}}});
    // a text's null-ness too, which the value's description does not tell
    const auto linha = [](const QVector<QVariant>& v) {
        QStringList r;
        for (const QVariant& c : v) r << descreve(c) + (c.typeId() == QMetaType::QString && c.toString().isNull() ? QStringLiteral("(nulo)") : QString());
        return r.join(QLatin1Char('|'));
    };
    const auto atual = [](const DataSet& ds) {
        QVector<QVariant> v;
        for (int i = 0; i < ds.FieldCount(); ++i) v << ds.Fields(i).Value();
        return v;
    };
    QStringList esperadas;
    {
        DataSet ds(banco.db(), sql);
        deriva(ds);
        ds.setPacketRecords(0);
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next()) esperadas << linha(atual(ds));
    }
    ASSERT_EQ(esperadas.size(), 1500);
    ASSERT_EQ(esperadas[1].count(QStringLiteral("double ")), 2) << esperadas[1].toStdString();   // TAXA and DOBRO
    for (const int leitores : {1, 3})
        for (const bool emPartes : {false, true}) {
            SCOPED_TRACE(testing::Message() << leitores << " leitores, " << (emPartes ? "em partes" : "um comando"));
            DataSet::defineLeitoresAdiante(leitores, 0);
            DataSet ds(banco.db(), sql);
            deriva(ds);
            if (emPartes) ds.setPartes(partes);
            ds.setPacketRecords(1);
            ds.Open();
            QStringList lidas = {linha(atual(ds))};
            std::deque<QVector<QVariant>> usadas;                    // given back, the oldest first
            std::vector<std::pair<int, QVector<QVariant>>> guardadas;   // whole rows kept
            std::vector<std::pair<int, QString>> textos;                 // texts kept
            for (;;) {
                QVector<QVariant> v;
                if (usadas.size() > 100) {
                    v = std::move(usadas.front());
                    usadas.pop_front();
                }
                if (!ds.leAdiante(v)) break;
                const int i = int(lidas.size());
                lidas << linha(v);
                if (i % 5 == 0) guardadas.push_back({i, v});
                if (i % 3 == 0) textos.push_back({i, v[2].toString()});
                usadas.push_back(std::move(v));
            }
            DataSet::defineLeitoresAdiante(0);
            ASSERT_EQ(lidas.size(), esperadas.size());
            const auto diferente = std::mismatch(lidas.begin(), lidas.end(), esperadas.begin());
            EXPECT_TRUE(diferente.first == lidas.end()) << diferente.first->toStdString() << " / " << diferente.second->toStdString();
            for (const auto& [i, v] : guardadas) EXPECT_EQ(linha(v).toStdString(), esperadas[i].toStdString());
            for (const auto& [i, t] : textos)
                EXPECT_EQ(t.toStdString(), esperadas[i].split(QLatin1Char('|'))[2].section(QLatin1Char(' '), 1).toStdString()) << i;
        }
    EXPECT_EQ(transacoesDeLeitura(), 0);
}

TEST_F(LeituraEmPacotes, ColunasDerivadasComoAsDoBancoEmCadaLeitura)
{
    // Columns a list makes from others of the row (a product at the sum of the places, a
    // difference, a name looked up by a code, a text made of a CHAR without the spaces that pad
    // it) hold what the database gives for the same expressions, in type and exact value, nulls
    // included, in every way of reading; where the database refuses a row (the product past 64
    // bits), the list refuses it with its message after the rows before it.
    executaSql(banco.db(), QStringLiteral("CREATE TABLE T_DER (ID INTEGER NOT NULL PRIMARY KEY, A NUMERIC(18,2), B NUMERIC(15,8), C INTEGER, F CHAR(3))"));
    const char* const linhas[] = {
        "1, 1234.56, 3.12345678, 7, 'AB'",
        "2, NULL, NULL, NULL, NULL",
        "3, -0.01, -0.00000001, 0, ''",
        "4, 10000.00, 92233.72036854, -5, 'X'",   // the product one short of the integer's end
        "5, -92233720368547758.08, 0, 0, 'ÇÃO'",
        "6, 0.07, -92233.72036854, NULL, NULL",
    };
    for (const char* l : linhas) executaSql(banco.db(), QStringLiteral("INSERT INTO T_DER VALUES (%1)").arg(QString::fromUtf8(l)));
    const QString doBanco = QStringLiteral("SELECT ID, A, B, C, F, A * B AS P, A - C AS D, CAST(CASE C WHEN 7 THEN 'SETE' WHEN 0 THEN 'ZERO' END "
                                           "AS VARCHAR(10)) AS NOME, CAST(REPLACE(F, ' ', '') || '.' AS VARCHAR(4)) AS G FROM T_DER");
    const QString derivadas = QStringLiteral("SELECT ID, A, B, C, F, CAST(NULL AS NUMERIC(18,10)) AS P, CAST(NULL AS NUMERIC(18,2)) AS D, "
                                             "CAST(NULL AS VARCHAR(10)) AS NOME, CAST(NULL AS VARCHAR(4)) AS G FROM T_DER");
    const auto deriva = [](DataSet& ds) {
        using Valor = DataSet::ValorLido;
        DataSet::ColunasDerivadas d;
        d.entradas = QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("F")};
        d.saidas = QStringList{QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("NOME"), QStringLiteral("G")};
        d.calcula = [nomes = QHash<qint64, QString>{{7, QStringLiteral("SETE")}, {0, QStringLiteral("ZERO")}}](const Valor* e, Valor* s) {
            const auto numero = [](const Valor& v) { return v.forma == Valor::Forma::Numero; };
            if (numero(e[0]) && numero(e[1])) s[0] = {Valor::Forma::Numero, e[0].numero.vezes(e[1].numero), {}};
            if (numero(e[0]) && numero(e[2])) s[1] = {Valor::Forma::Numero, e[0].numero.menos(e[2].numero), {}};
            if (numero(e[2]) && nomes.contains(e[2].numero.valor)) s[2] = {Valor::Forma::Texto, {}, nomes.value(e[2].numero.valor)};
            if (e[3].forma == Valor::Forma::Texto) s[3] = {Valor::Forma::Texto, {}, e[3].texto + QLatin1Char('.')};
        };
        ds.setColunasDerivadas(std::move(d));
    };
    const auto partes = [](const QString& sql) {
        std::vector<DataSet::Parte> p;
        for (int id = 1; id <= 7; id += 3)
            p.push_back({sql + QStringLiteral(" WHERE ID BETWEEN :A AND :B ORDER BY ID"), {{QStringLiteral("A"), id}, {QStringLiteral("B"), id + 2}}});
        return p;
    };
    const auto compara = [&](int total) {
        const Leituras esperadas = cadaLeitura(banco.db(), doBanco + QStringLiteral(" ORDER BY ID"), partes(doBanco));
        const Leituras lidas = cadaLeitura(banco.db(), derivadas + QStringLiteral(" ORDER BY ID"), partes(derivadas), deriva);
        ASSERT_EQ(esperadas.at(QStringLiteral("adiante")).size(), total);
        // Inside a transaction Qt's driver reads the database's decimals through a double; the
        // list makes its columns from the exact ones the cursor reads.
        for (const auto& [leitura, linhas] : lidas)
            EXPECT_EQ(juntas(linhas), juntas(esperadas.at(leitura == QStringLiteral("em transação") ? QStringLiteral("inteira") : leitura)))
                << leitura.toStdString();
    };
    compara(6);
    // The columns keep the types the database gives its expressions.
    DataSet a(banco.db(), doBanco), b(banco.db(), derivadas);
    deriva(b);
    a.Open();
    b.Open();
    for (const char* c : {"P", "D", "NOME", "G"}) {
        const Campo &x = a.FieldByName(QLatin1String(c)), &y = b.FieldByName(QLatin1String(c));
        EXPECT_TRUE(x.DataType() == y.DataType() && x.Size() == y.Size() && x.Scale() == y.Scale()) << c;
    }
    EXPECT_EQ(a.FieldByName(QStringLiteral("P")).Value().typeId(), QMetaType::Double);
    EXPECT_EQ(a.FieldByName(QStringLiteral("D")).Value().typeId(), qMetaTypeId<Currency>());

    // One cent more and the product no longer fits: the database refuses the row, and so does the list.
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_DER VALUES (7, 10000.01, 92233.72036854, 1, 'Z')"));
    compara(7);
    DataSet recusada(banco.db(), derivadas + QStringLiteral(" WHERE ID = 7"));
    deriva(recusada);
    try {
        recusada.Open();
        ADD_FAILURE() << "aberta";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Integer overflow"))) << e.mensagem().toStdString();
    }

    // A name that is no column of the statement is refused on opening.
    DataSet errada(banco.db(), derivadas);
    errada.setColunasDerivadas({{QStringLiteral("A")}, {QStringLiteral("X")}, [](const DataSet::ValorLido*, DataSet::ValorLido*) {}});
    EXPECT_THROW(errada.Open(), ErroDados);
    EXPECT_EQ(transacoesDeLeitura(), 0);
}
