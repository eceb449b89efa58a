// The purchasing data module: the order total rule, keys and automatic numbers, the item list's
// pending quantity and grade difference, the order list, the forecast payables and the carriers.
#include "tests/pedidos/AmbientePedidos.h"

#include <gtest/gtest.h>

namespace {

// Reads the database value as text through Currency and turns it into a double at the end, for
// comparison with a plain literal.
double numero(const QVariant& v) { return Currency::deTextoOuZero(v.toString()).toDouble(); }

} // namespace

TEST(DadosPedido, TotalDoPedidoPelaRegraDosItens)
{
    AmbientePedidos amb;
    const int caneta = amb.mercadoria(QStringLiteral("CANETA"));
    const int pedido = amb.pedido(amb.fornecedor(QStringLiteral("PAPELARIA CENTRAL")));
    EXPECT_EQ(TdmENT::SomaItens(pedido), Currency());   // no items: an empty sum is 0
    amb.itemPedido(pedido, caneta, 2, 10.00, 1.00, 10);
    // 10 freight + 2 × (10.00 − 1.00) × 1.10 + 5 expenses − 3 discount
    EXPECT_EQ(TdmENT::TotalPedido(pedido, Currency::deCentavos(1000), Currency::deCentavos(500), Currency::deCentavos(300)),
              Currency::deCentavos(3180));

    amb.ent->AbrePedido(pedido);
    DataSet* p = amb.ent->cdsPedido;
    p->Edit();
    p->FieldByName(QStringLiteral("VALORFRETE")).SetAsCurrency(Currency::deCentavos(1000));
    p->FieldByName(QStringLiteral("DESPESA")).SetAsCurrency(Currency::deCentavos(500));
    p->FieldByName(QStringLiteral("DESCONTO")).SetAsCurrency(Currency::deCentavos(300));
    // The three amounts are still unposted here and the table holds zeros for them, so the
    // recalculation has to take them from the record being edited. Working from the table would
    // give 19.80. It runs before Post so that TOTAL is saved along with them.
    amb.ent->RecalculaTotal();
    p->Post();
    EXPECT_EQ(numero(amb.valor(QStringLiteral("SELECT TOTAL FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido})), 31.80);
}

TEST(DadosPedido, NovoPedidoTiraChaveENumeroAutomatico)
{
    AmbientePedidos amb;
    const int fornecedor = amb.fornecedor(QStringLiteral("ATACADO SUL"));
    // A number is typed in both rounds. With "S" it must give way to the order's key; with "N" the
    // typed A-77 must survive.
    for (const bool automatico : {true, false}) {
        amb.parametro(QStringLiteral("ES_PEDIDO_NUMAUTO"), automatico ? QStringLiteral("S") : QStringLiteral("N"));
        // Generated keys are positive, so -1 matches no order and opens an empty dataset, ready
        // for Append.
        amb.ent->AbrePedido(-1);
        DataSet* p = amb.ent->cdsPedido;
        p->Append();
        p->FieldByName(QStringLiteral("ID_CLIFOR")).SetValue(fornecedor);
        p->FieldByName(QStringLiteral("NUMERO")).SetValue(QStringLiteral("A-77"));
        p->FieldByName(QStringLiteral("SITUACAO")).SetValue(0);
        // an item typed while the order is being inserted travels with the order's post
        DataSet* i = amb.ent->cdsItensPedido;
        // The order has no key yet when this item is posted, so the item can't carry one either;
        // it must receive it when the order is posted. The count by CODPEDIDO further down proves
        // that it did.
        i->Append();
        i->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("A"));
        i->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(3);
        i->FieldByName(QStringLiteral("VALOR")).SetValue(4.5);
        i->Post();
        p->Post();
        const int chave = amb.ent->NovoCodPedido;
        // An ASSERT, because the checks that follow look rows up by this key and would mean
        // nothing without one.
        ASSERT_GT(chave, 0);
        EXPECT_EQ(p->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger(), chave);
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(NUMERO) FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {chave}).toString(),
                  automatico ? QString::number(chave) : QStringLiteral("A-77"));
        // the empty unit discount and IPI rate are stored as 0
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENT_ITENSPEDIDO WHERE CODPEDIDO = ? AND DESCONTO = 0 "
                                           "AND PERCENTUALIPI = 0"),
                            {chave})
                      .toInt(),
                  1);
    }
}

TEST(DadosPedido, ListaDeItensPendenteEDiferencaDaGrade)
{
    AmbientePedidos amb;
    const int padrao = amb.tipoCodigo(QStringLiteral("REFERENCIA"));
    const int outro = amb.tipoCodigo(QStringLiteral("BARRA"));
    // Makes REFERENCIA the standard code type, so CODIGO_PADRAO should show REF-A for the first
    // item and stay empty for the other two.
    amb.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(padrao));
    const int a = amb.mercadoria(QStringLiteral("A CAMISA"));
    const int b = amb.mercadoria(QStringLiteral("B CALCA"));
    const int c = amb.mercadoria(QStringLiteral("C MEIA"));
    amb.codigo(a, padrao, QStringLiteral("REF-A"));
    amb.codigo(b, outro, QStringLiteral("789"));   // codes, none of the standard type: still listed
    const int pedido = amb.pedido(amb.fornecedor(QStringLiteral("CONFECCOES")));
    // The three items differ in the received quantity: not given (NULL), all 10, and 4 of 10.
    const int ia = amb.itemPedido(pedido, a, 10, 5, 0, 0);
    const int ib = amb.itemPedido(pedido, b, 10, 5, 0, 0, 10);
    const int ic = amb.itemPedido(pedido, c, 10, 5, 0, 0, 4);
    const int p = amb.grade(QStringLiteral("P"));
    const int m = amb.grade(QStringLiteral("M"));
    // Inserts a grade row directly, so the grades may add up to less than the item's quantity, as
    // they do for ib.
    auto grade = [&](int item, int codGrade, double q) {
        amb.executa(QStringLiteral("INSERT INTO ENT_PEDIDOGRADE (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADE, QUANTIDADE) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {amb.sys.NovoCodigo(QStringLiteral("CODMOVIMENTOGRADE")), pedido, item, codGrade, q});
    };
    grade(ia, p, 5);
    grade(ia, m, 5);
    grade(ib, p, 8);

    amb.ent->AbreItens(pedido);
    DataSet* l = amb.ent->cdsItens;
    // Exactly three rows: an item without a standard code or without grades must not drop out, and
    // ia, which has two grade rows, must not appear twice.
    ASSERT_EQ(l->RecordCount(), 3);
    struct Esperado {
        int item;
        QString codigo;
        QVariant pendente, diferenca;
    };
    // Pending is ordered minus received, with a NULL received counting as 0; the difference is
    // ordered minus the sum of the grades. Either one is null instead of 0. For ia that is 10 − 0
    // = 10 and 10 − (5 + 5) = 0, so null; for ib 10 − 10 = 0, so null, and 10 − 8 = 2; for ic 10 −
    // 4 = 6 and 10 − 0 = 10.
    const Esperado casos[] = {
        {ia, QStringLiteral("REF-A"), 10.0, QVariant()},   // nothing received: all pending; grades = quantity
        {ib, QString(), QVariant(), 2.0},                  // all received: nothing pending; 10 ordered, 8 in grades
        {ic, QString(), 6.0, 10.0},                        // 4 of 10 received; no grade rows
    };
    for (const Esperado& e : casos) {
        SCOPED_TRACE(e.item);
        // Moves the list to the item, whatever the order of the rows. A failure here ends the
        // whole test, not just this case, and the trace above tells which item it was.
        ASSERT_TRUE(l->Locate(QStringLiteral("CODITENSPEDIDO"), e.item));
        EXPECT_EQ(l->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString(), e.codigo);
        // Null is compared on its own first, because a 0 in the field would be a wrong result
        // here, not an equivalent one.
        EXPECT_EQ(l->FieldByName(QStringLiteral("PENDENTE")).IsNull(), !e.pendente.isValid());
        if (e.pendente.isValid()) {
            EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("PENDENTE")).AsFloat(), e.pendente.toDouble());
        }
        EXPECT_EQ(l->FieldByName(QStringLiteral("DIFERENCA")).IsNull(), !e.diferenca.isValid());
        if (e.diferenca.isValid()) {
            EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("DIFERENCA")).AsFloat(), e.diferenca.toDouble());
        }
    }
}

TEST(DadosPedido, ListaDePedidosEPrevisaoDePagamento)
{
    AmbientePedidos amb;
    const int sp = amb.cidade(QStringLiteral("CAMPINAS"), QStringLiteral("SP"));
    const int pedido = amb.pedido(amb.fornecedor(QStringLiteral("DISTRIBUIDORA PAULISTA"), sp), 2);
    // The caller supplies the WHERE clause as text and its values by name, so :ID is bound from
    // the list that follows.
    amb.ent->AbreBuscaPedido(QStringLiteral("WHERE CODPEDIDO = :ID"), {{QStringLiteral("ID"), pedido}});
    DataSet* b = amb.ent->cdsBuscaPedido;
    ASSERT_FALSE(b->IsEmpty());
    EXPECT_EQ(b->FieldByName(QStringLiteral("CLIFOR")).AsString(), QStringLiteral("DISTRIBUIDORA PAULISTA"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("CIDADE_UF")).AsString(), QStringLiteral("CAMPINAS/SP"));
    // Situation 2, passed when the order was created, is shown as a word. The freight text below
    // comes from type 2, which the fixture writes into every order.
    EXPECT_EQ(b->FieldByName(QStringLiteral("SITUACAO2")).AsString().trimmed(), QStringLiteral("CANCELADO"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("TIPOFRETE")).AsString(), QStringLiteral("DESTINATÁRIO (FOB)"));

    // The order number is padded with zeros to six digits. This text in DOCORIGINAL is what ties a
    // forecast payable to its order, as no order key is stored in the rows inserted below.
    EXPECT_EQ(TdmENT::DocumentoPrevisao(123), QStringLiteral("IDPE:000123"));
    // One payable per status; the entry without characters is stored as NULL rather than as text.
    for (const char* status : {"", "E", "A"})
        amb.executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, TIPO, DOCORIGINAL, STATUS, VALOR) VALUES (?, 'P', ?, ?, 10)"),
                    {amb.sys.NovoCodigo(QStringLiteral("ID_CONTA")), TdmENT::DocumentoPrevisao(pedido),
                     *status ? QVariant(QString::fromLatin1(status)) : QVariant(QMetaType(QMetaType::QString))});
    amb.ent->AbreContas(pedido);
    // The row with a NULL status has to be counted as well: a bare STATUS <> 'E' is unknown for
    // NULL in SQL and would leave just one.
    EXPECT_EQ(amb.ent->cdsConta->RecordCount(), 2);   // the deleted one ("E") is left out
}

TEST(DadosPedido, TransportadoraTiraChaveEGravaNaHora)
{
    AmbientePedidos amb;
    const int cidade = amb.cidade(QStringLiteral("LONDRINA"), QStringLiteral("PR"));
    DataSet* t = amb.ent->cdsTransportadora;
    t->Open();
    t->Append();
    t->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("RAPIDO NORTE LTDA"));
    t->FieldByName(QStringLiteral("PESSOA")).SetValue(QStringLiteral("J"));
    t->FieldByName(QStringLiteral("CNPJ")).SetValue(QStringLiteral("11222333000181"));
    t->FieldByName(QStringLiteral("CODCIDADE")).SetValue(cidade);
    // Post alone must reach the database, since nothing else is called to save. The key is read
    // after it, because the test never sets one.
    t->Post();
    const int chave = int(t->FieldByName(QStringLiteral("CODTRANSPORTADORA")).AsInteger());
    ASSERT_GT(chave, 0);
    // Reads the carrier back through a separate query, so the values come from the table and not
    // from the dataset just edited. City and state were not entered as text; they must be found
    // through CODCIDADE.
    amb.ent->AbreLocTransp(chave);
    EXPECT_EQ(amb.ent->qLocTransp->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("RAPIDO NORTE LTDA"));
    EXPECT_EQ(amb.ent->qLocTransp->FieldByName(QStringLiteral("CIDADE")).AsString(), QStringLiteral("LONDRINA"));
    EXPECT_EQ(amb.ent->qLocTransp->FieldByName(QStringLiteral("ESTADO")).AsString().trimmed(), QStringLiteral("PR"));
}
