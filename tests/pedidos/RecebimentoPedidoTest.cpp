// Receiving an order into an entry note: the note's rows, the CFOP and rate by the supplier's
// state, the split of what is missing into a new order, an existing open note, grades.
#include "purchasing/RegrasPedido.h"
#include "tests/pedidos/AmbientePedidos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// The shop that each test builds for itself, with one city in the shop's own state and one outside
// it. The member a comes first so that it is ready when the constructor body writes through it.
// The ints keep the codes of the created records, which the tests need for bound values and
// expected rows.
struct Loja {
    AmbientePedidos a;
    int cidadeDentro = 0, cidadeFora = 0, produto = 0, fornecedor = 0;
    Loja()
    {
        cidadeDentro = a.cidade(QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
        cidadeFora = a.cidade(QStringLiteral("SAO PAULO"), QStringLiteral("SP"));
        // The parameter stores the city's code as text. This city puts the shop in MG, so a
        // supplier from UBERLANDIA gets CFOP 1102 and rate 18, and one from SAO PAULO gets 2102
        // and 12.
        a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QString::number(cidadeDentro));
        a.parametro(QStringLiteral("ES_CFOP_ENT_DENTRO"), QStringLiteral("1102"));
        a.parametro(QStringLiteral("ES_CFOP_ENT_FORA"), QStringLiteral("2102"));
        a.parametro(QStringLiteral("ES_ALIQ_PAD_DENTRO"), QStringLiteral("18"));
        a.parametro(QStringLiteral("ES_ALIQ_PAD_FORA"), QStringLiteral("12"));
        produto = a.mercadoria(QStringLiteral("PARAFUSO"));
        fornecedor = a.fornecedor(QStringLiteral("METALURGICA MINEIRA"), cidadeDentro);
    }
    // Runs a query and gives one string per row with the columns joined by a bar, so a whole
    // result compares with a short list. A null column becomes empty text, which is why some
    // expected rows end in a bar. A query that fails marks the test as failed and returns an empty
    // list, since there is no row to step to.
    QStringList linhas(const QString& sql, const QVariantList& valores = {})
    {
        QStringList r;
        QSqlQuery q(a.banco.db());
        q.prepare(sql);
        // Values are bound by position, so their order in the list must follow the order of the
        // question marks.
        for (const QVariant& v : valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // numbers with two places (the test connection reads NUMERIC columns as doubles)
                const bool numero = q.record().field(i).metaType().id() == QMetaType::Double || v.typeId() == QMetaType::Double;
                // The null check comes before the conversion, because a null number would
                // otherwise read as 0.00 and look like a stored zero. Trimming drops padding
                // blanks, so a fixed-width text column still equals a short literal.
                c << (numero && !v.isNull() ? QString::number(v.toDouble(), 'f', 2) : v.toString().trimmed());
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
};

// Builds a request with a fixed arrival date, which the tests expect again as the note's entry and
// issue dates and as the order's closing date. Grades and an existing note are not set here; a
// test that needs them sets them on the result before the call.
RegrasPedido::Recebimento recebimento(int pedido, bool desdobra, const QString& nota = QStringLiteral("4711"))
{
    RegrasPedido::Recebimento r;
    r.codPedido = pedido;
    r.numeroNota = nota;
    r.chegada = QDate(2024, 3, 20);
    r.desdobra = desdobra;
    return r;
}

} // namespace

// Ordered 10 at 2.50 and received 4, with the split asked for: the note takes 4 × 2.50 = 10.00,
// the old order closes and a new one opens for the other 6.
TEST(RecebimentoPedido, QuatroDeDezComDesdobramento)
{
    Loja l;
    const int pedido = l.a.pedido(l.fornecedor);
    // Freight, expense and discount have three different values so that each one shows in the
    // total of the new order. The seller is there to prove that the header is carried over.
    l.a.executa(QStringLiteral("UPDATE ENT_PEDIDO SET VALORFRETE = 10, DESPESA = 5, DESCONTO = 3, CODCONDICAOPAGAMENTO = NULL, "
                               "VENDEDOR = 'JOAO', OBSERVACAO = 'URGENTE' WHERE CODPEDIDO = ?"),
                {pedido});
    // The last argument is the quantity that arrived, which the receipt reads from the item and
    // not from the request.
    const int item = l.a.itemPedido(pedido, l.produto, 10, 2.50, 0, 0, 4);
    // a forecast payable of the order, to be deleted by the split
    const int conta = l.a.sys.NovoCodigo(QStringLiteral("ID_CONTA"));
    // The document text made from the order's code is what ties this payable to the order. Its
    // value is the whole order's goods, 10 × 2.50.
    l.a.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, TIPO, DOCORIGINAL, VALOR) VALUES (?, 'P', ?, 25)"),
                {conta, TdmENT::DocumentoPrevisao(pedido)});

    const RegrasPedido::ResultadoRecebimento r = RegrasPedido::RecebePedido(recebimento(pedido, true));
    // Stops the test here on failure, because every query on the note below uses this key.
    ASSERT_GT(r.idMovimento, 0);
    // The goods value is 10.00 from the received items alone, without the order's freight or
    // expense. The empty last column is the closing date: receiving leaves the note open.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT TIPO, NUMERO, ID_CLIFOR, DTENTRADA, DTEMISSAO, VALORMERCADORIAS, DTFECHAMENTO "
                                      "FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                       {r.idMovimento}),
              QStringList{QStringLiteral("2|4711|%1|2024-03-20|2024-03-20|10.00|").arg(l.fornecedor)});
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CODCFOP, NUMEROFATURA FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {r.idMovimento}),
              QStringList{QStringLiteral("1102|4711")});
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT ID_MERCADORIA, CODPEDIDO, QUANTIDADE, VALORMERCADORIA, VALORTOTAL, CODCFOP, CODALIQUOTA, TIPO "
                                      "FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                       {r.idMovimento}),
              QStringList{QStringLiteral("%1|%2|4.00|2.50|10.00|1102|18|M").arg(l.produto).arg(pedido)});

    // the received order is closed; a new open order carries the 6 missing with its origin
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT SITUACAO, DTBAIXA FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido}),
              QStringList{QStringLiteral("1|2024-03-20")});
    // A code of zero means that no order was created, so the queries on the new order would have
    // nothing to read.
    ASSERT_GT(r.pedidoNovo, 0);
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT SITUACAO, CODPEDIDOORIGEM, ID_CLIFOR, VENDEDOR, VALORFRETE, TOTAL FROM ENT_PEDIDO "
                                      "WHERE CODPEDIDO = ?"),
                       {r.pedidoNovo}),
              QStringList{QStringLiteral("0|%1|%2|JOAO|10.00|27.00").arg(pedido).arg(l.fornecedor)});   // 10 + 6 × 2.50 + 5 − 3
    // The received quantity of the new item is null, not zero and not a copy of the 4 that came
    // with the first order.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT ID_MERCADORIA, QUANTIDADE, VALOR, ATENDIDO FROM ENT_ITENSPEDIDO WHERE CODPEDIDO = ?"),
                       {r.pedidoNovo}),
              QStringList{QStringLiteral("%1|6.00|2.50|").arg(l.produto)});
    // One item was received, and the log has one line, which ends in its unit price with a decimal
    // comma.
    ASSERT_EQ(r.log.size(), 1);
    EXPECT_TRUE(r.log.first().endsWith(QStringLiteral(" 2,50")));
    // The payable's row stays in the table and is only marked with status E, so code that reads
    // payables has to look at the status.
    EXPECT_EQ(l.a.valor(QStringLiteral("SELECT TRIM(STATUS) FROM CNT_CONTA WHERE ID_CONTA = ?"), {conta}).toString(), QStringLiteral("E"));
    (void)item;
}

// Two ways to get no new order: 4 of 10 arrive but no split is asked for, or the split is asked
// for and all 10 arrive. In both the old order keeps situation 0, and the note still gets the
// received quantity.
TEST(RecebimentoPedido, SemDesdobrarOuSemSaldoOPedidoFicaAberto)
{
    Loja l;
    struct Caso {
        double recebido;
        bool desdobra;
        // Expected answer to whether nothing is left to deliver: false with 6 missing, true with
        // 10 of 10.
        bool semSaldo;
    };
    for (const Caso c : {Caso{4, false, false}, Caso{10, true, true}}) {
        const int pedido = l.a.pedido(l.fornecedor);
        l.a.itemPedido(pedido, l.produto, 10, 1, 0, 0, c.recebido);
        // Both rounds use the same shop and supplier, so the note number is made from the order's
        // code to keep the two notes apart.
        const auto r = RegrasPedido::RecebePedido(recebimento(pedido, c.desdobra, QStringLiteral("N%1").arg(pedido)));
        EXPECT_EQ(r.semSaldo, c.semSaldo);
        EXPECT_EQ(r.pedidoNovo, 0);
        EXPECT_EQ(l.a.valor(QStringLiteral("SELECT SITUACAO FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido}).toInt(), 0);
        EXPECT_EQ(l.a.valor(QStringLiteral("SELECT QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {r.idMovimento}).toDouble(),
                  c.recebido);
    }
}

// The supplier is from another state. The plain item takes the parameters, 2102 and 12, while the
// item with a CST takes that CST's own outside CFOP and purchase rate, 2403 and 7.
TEST(RecebimentoPedido, ForaDoEstadoCfopEAliquotaDoCstDaMercadoria)
{
    Loja l;
    // The inside CFOP 1403 differs from the outside one, so picking the wrong column would show in
    // the result.
    l.a.executa(QStringLiteral("INSERT INTO EST_CST (CODCST, DESCRICAO, CFOP_ENTRADA_DENTRO, CFOP_ENTRADA_FORA, CODALIQUOTA_COMPRA) "
                               "VALUES ('060', 'ST', 1403, 2403, 7)"));
    const int comCst = l.a.mercadoria(QStringLiteral("OLEO"));
    l.a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCST = '060' WHERE ID_MERCADORIA = ?"), {comCst});
    const int paulista = l.a.fornecedor(QStringLiteral("DISTRIBUIDORA PAULISTA"), l.cidadeFora);
    const int pedido = l.a.pedido(paulista);
    l.a.itemPedido(pedido, l.produto, 1, 1, 0, 0, 1);
    l.a.itemPedido(pedido, comCst, 1, 1, 0, 0, 1);
    const auto r = RegrasPedido::RecebePedido(recebimento(pedido, false));
    // The note's header keeps the CFOP from the parameter even though one of its items has 2403.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT CODCFOP FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {r.idMovimento}),
              QStringList{QStringLiteral("2102")});
    // Sorting by the item key gives the rows a fixed order, here the order in which the items were
    // put into the order. The plain item has no CST, hence its empty last column.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT ID_MERCADORIA, CODCFOP, CODALIQUOTA, CODCST FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                      "ORDER BY ID_ITENSMOVIMENTO"),
                       {r.idMovimento}),
              (QStringList{QStringLiteral("%1|2102|12|").arg(l.produto), QStringLiteral("%1|2403|7|060").arg(comCst)}));
}

// Two orders go into one note: 2 × 5 = 10 from the first and 3 × 1 = 3 from the second give a
// goods value of 13.00 over two item rows.
TEST(RecebimentoPedido, NotaExistenteRecebeOsItensESomaOValor)
{
    Loja l;
    const int p1 = l.a.pedido(l.fornecedor);
    l.a.itemPedido(p1, l.produto, 2, 5, 0, 0, 2);
    const auto primeiro = RegrasPedido::RecebePedido(recebimento(p1, false, QStringLiteral("900")));
    const RegrasPedido::NotaEntrada n = RegrasPedido::ProcuraNota(QStringLiteral("900"), l.fornecedor);
    EXPECT_EQ(n.idMovimento, primeiro.idMovimento);
    EXPECT_FALSE(n.encerrada);
    // The search needs both number and supplier to match, as two suppliers may use the same
    // number. Nothing found is told by a movement of 0.
    EXPECT_EQ(RegrasPedido::ProcuraNota(QStringLiteral("900"), l.a.fornecedor(QStringLiteral("OUTRO"))).idMovimento, 0);

    const int p2 = l.a.pedido(l.fornecedor);
    l.a.itemPedido(p2, l.produto, 3, 1, 0, 0, 3);
    auto r = recebimento(p2, false, QStringLiteral("900"));
    // Passing the found movement makes the receipt add to that note; the equal movement keys below
    // prove that no second note was made.
    r.notaExistente = n.idMovimento;
    const auto segundo = RegrasPedido::RecebePedido(r);
    EXPECT_EQ(segundo.idMovimento, primeiro.idMovimento);
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT VALORMERCADORIAS, (SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO) "
                                      "FROM ENS_MOVIMENTO M WHERE ID_MOVIMENTO = ?"),
                       {n.idMovimento}),
              QStringList{QStringLiteral("13.00|2")});
    // Closing is done straight in the table. The search must still find a closed note and report
    // it as such, so the caller has to check the flag before adding items.
    l.a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {n.idMovimento});
    EXPECT_TRUE(RegrasPedido::ProcuraNota(QStringLiteral("900"), l.fornecedor).encerrada);
}

// Of 5 ordered, 3 in S and 2 in M, there arrive 3 S and 1 M. The note gets 4 units by grade and
// the new order gets the one missing M.
TEST(RecebimentoPedido, GradeRecebidaEDesdobradaPelaQueFalta)
{
    Loja l;
    const int s = l.a.grade(QStringLiteral("S")), m = l.a.grade(QStringLiteral("M"));
    const int pedido = l.a.pedido(l.fornecedor);
    const int avulso = l.a.itemPedido(pedido, l.produto, 1, 1);
    // The item is created as a normal one and then turned into a loose one: type A, no
    // merchandise, its description in a table of its own. It counts as received in full, so
    // nothing of it is missing.
    l.a.executa(QStringLiteral("UPDATE ENT_ITENSPEDIDO SET TIPO = 'A', ID_MERCADORIA = NULL, ATENDIDO = 1 WHERE CODITENSPEDIDO = ?"), {avulso});
    l.a.executa(QStringLiteral("INSERT INTO ENT_ITENSPEDIDOAVULSO (CODITENSPEDIDO, DESCRICAO) VALUES (?, 'BRINDE')"), {avulso});
    const int item = l.a.itemPedido(pedido, l.produto, 5, 2, 0, 0, 4);
    // Records one grade of the item as ordered and as arrived. The two grades are separate
    // columns, so a different grade could be recorded as the one that came; here they are the
    // same.
    auto atendida = [&](int pedida, double qPedida, int chegou, double qChegou) {
        l.a.executa(QStringLiteral("INSERT INTO ENT_PEDIDOGRADEATENDIDA (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADEPEDIDA, "
                                   "QUANTIDADEPEDIDA, CODGRADE, QUANTIDADE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {l.a.sys.NovoCodigo(QStringLiteral("CODMOVIMENTOGRADE")), pedido, item, pedida, qPedida, chegou, qChegou});
    };
    // The arrived quantities, 3 + 1, add up to the 4 given as received on the item, and the
    // ordered ones, 3 + 2, to its 5.
    atendida(s, 3, s, 3);
    atendida(m, 2, m, 1);
    auto r = recebimento(pedido, true);
    r.trabalhaGrade = true;
    const auto res = RegrasPedido::RecebePedido(r);
    // the loose item is not written to the note
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {res.idMovimento}),
              QStringList{QStringLiteral("4.00")});
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT G.CODGRADE, G.QUANTIDADE FROM ENS_MOVIMENTOGRADE G WHERE G.ID_MOVIMENTO = ? "
                                      "ORDER BY G.CODMOVIMENTOGRADE"),
                       {res.idMovimento}),
              (QStringList{QStringLiteral("%1|3.00").arg(s), QStringLiteral("%1|1.00").arg(m)}));
    // the new order: the item of 1 with one ordered grade M 1
    ASSERT_GT(res.pedidoNovo, 0);
    // The join gives one row per ordered grade, so a single row also proves that S, received in
    // full, left no grade row behind.
    EXPECT_EQ(l.linhas(QStringLiteral("SELECT I.QUANTIDADE, G.CODGRADE, G.QUANTIDADE FROM ENT_ITENSPEDIDO I JOIN ENT_PEDIDOGRADE G "
                                      "ON G.CODITENSPEDIDO = I.CODITENSPEDIDO WHERE I.CODPEDIDO = ?"),
                       {res.pedidoNovo}),
              QStringList{QStringLiteral("1.00|%1|1.00").arg(m)});
}
