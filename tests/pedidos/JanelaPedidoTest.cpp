// The purchasing windows driven as the user meets them: the order window (header, items, forecast
// payables, received quantities, status and receipt), the order search with its approval, the
// new-product item window and the print window.
#include "platform/report/SaidaGravada.h"
#include "purchasing/formPedidoBusca.h"
#include "purchasing/formPedidoCadastro.h"
#include "tests/pedidos/AmbientePedidos.h"
#include "tests/support/Tela.h"

#include "platform/data/DBGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Database content shared by the purchasing tests. Each test builds its own, then adds the
// parameters it needs before it creates a window. The keys kept here are used later both for
// typing into fields and for checking rows with SQL.
struct Compras {
    AmbientePedidos a;
    // The condition's key is fixed at 31 because the constructor inserts that row itself; the
    // other three are filled with the keys the environment returns.
    int cidade = 0, fornecedor = 0, produto = 0, condicao = 31;
    Compras()
    {
        // The city comes first because both the default-city parameter and the supplier refer to
        // its key.
        cidade = a.cidade(QStringLiteral("UBERLANDIA"), QStringLiteral("MG"));
        a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QString::number(cidade));
        a.parametro(QStringLiteral("ES_CODIGO_PREFERIDO"), QStringLiteral("1"));
        a.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("99999"));
        a.parametro(QStringLiteral("VE_FORMAPG_RESTANTE"), QStringLiteral("1"));
        // Automatic numbering is off, which lets the new-order test type its own order number.
        a.parametro(QStringLiteral("ES_PEDIDO_NUMAUTO"), QStringLiteral("N"));
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, INTERVALO, TIPO, ATIVO) "
                                 "VALUES (?, 'COMPRA 30', 1, 30, 'C', 'S')"),
                  {condicao});
        // An update rather than an insert: it acts on the instalment rows that already exist for
        // the condition and sets them to 30 days.
        a.executa(QStringLiteral("UPDATE GER_PARCELAS SET INTERVALO = 30 WHERE CODCONDICAOPAGAMENTO = ?"), {condicao});
        fornecedor = a.fornecedor(QStringLiteral("METALURGICA MINEIRA"), cidade);
        // where the forecast payables of purchase orders are booked
        a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (7, 'BANCO DO BRASIL', '001')"));
        // The keys of these rows are repeated as text in the parameters further down, so a key has
        // to be changed in both places.
        a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (3, 'DUPLICATA')"));
        a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL) VALUES (41, 'COMPRAS', 'D', 'A')"));
        a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (21, 'LOJA')"));
        // the currency and classification every new account carries
        a.executa(QStringLiteral("INSERT INTO CNT_MOEDA (CODMOEDA, NOME, SIMBOLO) VALUES (1, 'REAL', 'R$')"));
        a.executa(QStringLiteral("INSERT INTO CNT_CLASSIFICACAO (CODCLASSIFICACAO, NOME) VALUES (1, 'NORMAL')"));
        a.parametro(QStringLiteral("CO_MOEDA_PADRAO"), QStringLiteral("1"));
        a.parametro(QStringLiteral("CO_CLASSIF_PADRAO"), QStringLiteral("1"));
        // Points the forecast settings at the rows inserted above: bank 7, document type 3,
        // account 41 and cost centre 21.
        for (auto [chave, valor] : {std::pair{"ES_LOCAL_PEDIDO", "7"}, std::pair{"ES_DOCTO_PEDIDO", "3"}, std::pair{"ES_PC_PEDIDO", "41"},
                                    std::pair{"ES_CC_PEDIDO", "21"}})
            a.parametro(QLatin1String(chave), QLatin1String(valor));
        produto = a.mercadoria(QStringLiteral("PARAFUSO SEXTAVADO"));
    }
    // Reads one value as trimmed text. The checks join several columns with '|' to compare them in
    // one go; a null in any of them makes the whole SQL expression null, which arrives here as an
    // empty string and fails the comparison.
    QString texto(const QString& sql, const QVariantList& v = {}) { return a.valor(sql, v).toString().trimmed(); }
    // An order of 10 units at 2,50 with a payment condition, the search list on it.
    int pedidoComItem(double atendido = -1)
    {
        // The order row has to exist first, since the item and the search list both need its key.
        const int p = a.pedido(fornecedor);
        // The total is written by hand to agree with the item, 10 × 2,50 = 25; nothing calculates
        // it at this point.
        a.executa(QStringLiteral("UPDATE ENT_PEDIDO SET CODCONDICAOPAGAMENTO = ?, CODFORMAPAGAMENTO = 1, TOTAL = 25 WHERE CODPEDIDO = ?"),
                  {condicao, p});
        // A negative argument stores null, meaning that no receipt was recorded. Zero is
        // different: it is stored as a received quantity of 0.
        a.itemPedido(p, produto, 10, 2.5, 0, 0, atendido >= 0 ? QVariant(atendido) : QVariant());
        // Leaves the search dataset on this order, which is what an order window created with mode
        // 1 shows. Call this function before creating such a window.
        a.ent->AbreBuscaPedido(QStringLiteral("WHERE CODPEDIDO = :ID"), {{QStringLiteral("ID"), p}});
        return p;
    }
};

// Queued as the answer to the password prompts. The user it belongs to is the session's user,
// whose id the tests expect on opened and approved orders.
const QString senha = QStringLiteral("est-1");

} // namespace

// Takes one order from an empty form to saved forecast payables and then changes it twice. The
// steps build on each other: the freight typed first is part of the later total, and the payables
// of the first full save are the ones the last save removes.
TEST(JanelaPedido, NovoPedidoComItemEPrevisaoDePagamento)
{
    Compras c;
    // No order has a negative code, so the search list is open but empty.
    c.a.ent->AbreBuscaPedido(QStringLiteral("WHERE CODPEDIDO < 0"));
    // Mode 0 starts a new order with the header ready for editing; mode 1, used in the other
    // tests, shows the order on the search list.
    TformPedidoCadastro janela(nullptr, 0);
    janela.show();
    Tela t(&janela);
    EXPECT_TRUE(t.habilitado(QStringLiteral("gbPedido")));
    EXPECT_EQ(t.texto(QStringLiteral("dbeData")), DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    t.digita(QStringLiteral("dbeNumero"), QStringLiteral("A-1"));
    t.digita(QStringLiteral("edtFornecedor"), QStringLiteral("METALURGICA"));
    t.foca(QStringLiteral("dbeVendedor"));   // leaving the supplier finds it
    EXPECT_EQ(t.texto(QStringLiteral("edtFornecedor")), QStringLiteral("METALURGICA MINEIRA"));
    t.escolhe(QStringLiteral("dblCondicao"), QStringLiteral("COMPRA 30"));
    t.digita(QStringLiteral("dbeFrete"), QStringLiteral("10"));
    t.tecla(Qt::Key_Return);

    // The first item saves the order first (password); freight 10 alone offers the forecast: declined.
    c.a.dialogos.digita(senha).responde(Dialogos::Resposta::Nao);
    // The save, the password prompt and the forecast question all happen inside this click, which
    // is why the answers were queued before it. The item panel opens once they are done.
    t.clica(QStringLiteral("sbGridInsereProd"));
    // The fixture creates no order, so the highest code is the one just saved.
    const int pedido = c.a.valor(QStringLiteral("SELECT MAX(CODPEDIDO) FROM ENT_PEDIDO")).toInt();
    ASSERT_GT(pedido, 0);
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Gerar Parcelas para previsão de pagamento?")));
    // With no items yet, the total is the freight alone.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT CAST(TOTAL AS VARCHAR(20)) FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido}), QStringLiteral("10.00"));
    ASSERT_TRUE(t.visivel(QStringLiteral("pnlItem")));
    // The product is looked up when the focus leaves the code field, so the description can be
    // read only after the next line.
    t.digita(QStringLiteral("edtCodigo"), QString::number(c.produto));
    t.foca(QStringLiteral("edtDescricao"));
    EXPECT_EQ(t.texto(QStringLiteral("edtDescricao")), QStringLiteral("PARAFUSO SEXTAVADO"));
    // quantity 0 is refused and the panel stays
    t.digita(QStringLiteral("dbeQuantidade"), QStringLiteral("0"));
    t.clica(QStringLiteral("btnSalvarProd"));
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Quantidade e valor obrigatórios!"));
    EXPECT_TRUE(t.visivel(QStringLiteral("pnlItem")));
    // The refused panel is still in edit mode, so the same item is corrected and saved again
    // instead of being started anew.
    t.digita(QStringLiteral("dbeQuantidade"), QStringLiteral("10"));
    t.digita(QStringLiteral("dbeValor"), QStringLiteral("2,5"));
    t.digita(QStringLiteral("dbeIPI"), QStringLiteral("10"));
    t.clica(QStringLiteral("btnSalvarProd"));
    EXPECT_FALSE(t.visivel(QStringLiteral("pnlItem")));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Mercadoria")), QStringList{QStringLiteral("PARAFUSO SEXTAVADO")});
    EXPECT_EQ(t.texto(QStringLiteral("dbeTotal")), QStringLiteral("37,50"));   // 10 + 10 × 2,50 × 1,10

    // Saving makes the forecast payables through the instalment window ("IDPE:" + the key).
    c.a.dialogos.digita(senha).responde(Dialogos::Resposta::Sim);
    // Window scripts are used in the order they are queued. The first serves the instalment window
    // and only lets its events run; the second closes the review that follows.
    c.a.dialogos.naJanela(Tela::roteiro([](Tela&) { Tela::processa(); }));
    c.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica(QStringLiteral("btnFechar")); }));
    t.clica(QStringLiteral("btnSalvar"));
    // The forecast accounts are tied to the order only through this document text, so the checks
    // on CNT_CONTA search by it.
    const QString doc = TdmENT::DocumentoPrevisao(pedido);
    // Count, sum and type in one string: one account of 37.50 with type P. One is right because
    // the condition has a single instalment, and a null STATUS marks an account that is not
    // deleted.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) || '|' || SUM(VALOR) || '|' || MIN(TIPO) FROM CNT_CONTA WHERE DOCORIGINAL = ? "
                                     "AND STATUS IS NULL"),
                      {doc}),
              QStringLiteral("1|37.50|P"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COD_USUARIO_ABRIU FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido}),
              QString::number(sessao().IdUsuario));

    // Saving again unchanged keeps them; a new expected date deletes them and offers them again.
    c.a.dialogos.digita(senha);
    // Only the password was queued for this round. An unchanged order has to save without asking
    // about the forecast again.
    t.clica(QStringLiteral("btnAlterar"));
    t.clica(QStringLiteral("btnSalvar"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE DOCORIGINAL = ? AND STATUS IS NULL"), {doc}), QStringLiteral("1"));
    t.clica(QStringLiteral("btnAlterar"));
    // The date is typed as digits only, without separators. Moving it makes the existing forecast
    // out of date.
    t.digita(QStringLiteral("dbePrevisao"), DataServidor().addDays(15).toString(QStringLiteral("ddMMyyyy")));
    t.tecla(Qt::Key_Return);
    // Declining the new forecast does not bring the old one back: the account is already due for
    // deletion because the date changed.
    c.a.dialogos.digita(senha).responde(Dialogos::Resposta::Nao);
    t.clica(QStringLiteral("btnSalvar"));
    // Deletion is a mark, STATUS 'E', and the row stays in the table. This is why the counts of
    // current accounts filter on a null STATUS.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE DOCORIGINAL = ? AND STATUS = 'E'"), {doc}), QStringLiteral("1"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'CNA'")), QStringLiteral("1"));
    // A leftover answer would mean that an expected prompt did not appear.
    EXPECT_EQ(c.a.dialogos.respostasPendentes(), 0);
}

// Follows a partial delivery: 4 of 10 units arrive, the original order closes with those 4, and a
// new order carries the other 6. The received quantity has to be saved before the status change,
// since the receipt is refused without it.
TEST(JanelaPedido, QuantidadeAtendidaEStatusAtendidoDesdobraOPedido)
{
    Compras c;
    // Called without an argument, so the received quantity is null and the first attempt at
    // receipt has nothing to work on.
    const int pedido = c.pedidoComItem();
    TformPedidoCadastro janela(nullptr, 1);
    janela.show();
    Tela t(&janela);
    EXPECT_EQ(t.texto(QStringLiteral("edtFornecedor")), QStringLiteral("METALURGICA MINEIRA"));
    // Grades are not switched on in this test, so the grade button is hidden and the receipt
    // button asks for a plain quantity.
    EXPECT_FALSE(t.visivel(QStringLiteral("sbGridGrade")));
    EXPECT_EQ(t.texto(QStringLiteral("sbGridBaixa")), QStringLiteral("Qte.Atendida"));

    // Nothing received yet: the receipt is refused.
    c.a.dialogos.escolhe(2);
    t.clica(QStringLiteral("btnStatus"));
    EXPECT_TRUE(c.a.dialogos.textos().last().startsWith(QStringLiteral("Informe os produtos que chegaram")));

    // 4 of 10 arrived.
    t.clica(QStringLiteral("btnAlterar"));
    t.clica(QStringLiteral("sbGridBaixa"));
    EXPECT_EQ(t.texto(QStringLiteral("dbeAtendida")), QStringLiteral("10,00"));   // starts with the ordered quantity
    // Overwrites the suggested 10,00; confirming without typing would record the full quantity.
    t.digita(QStringLiteral("dbeAtendida"), QStringLiteral("4"));
    t.clica(QStringLiteral("btnConfirmaAtendida"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Qt.Atend.")), QStringList{QStringLiteral("4,00")});
    c.a.dialogos.digita(senha).responde(Dialogos::Resposta::Nao);   // no forecast for now
    t.clica(QStringLiteral("btnSalvar"));

    // Status "Atendido": the receipt window writes the note and splits the 6 missing off.
    c.a.dialogos.escolhe(2);
    // The script runs while the receipt window is open inside the later status click. It captures
    // by reference, so the fixture must outlive that click.
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
        EXPECT_EQ(r.janela()->windowTitle(), QStringLiteral("Baixar Pedido"));
        // This number is the handle for finding the stock movement at the end of the test.
        r.digita(QStringLiteral("edtNumero"), QStringLiteral("5501"));
        r.clica(QStringLiteral("btnConfirma"));
    }));
    c.a.dialogos.naJanela(Tela::roteiro([](Tela&) { Tela::processa(); }));                       // the new order's forecast
    c.a.dialogos.naJanela(Tela::roteiro([](Tela& r) { r.clica(QStringLiteral("btnFechar")); }));   // its review
    // One click consumes everything queued above: the status choice, the receipt window, then the
    // forecast and the review of the new order.
    t.clica(QStringLiteral("btnStatus"));
    EXPECT_TRUE(c.a.dialogos.textos().contains(QStringLiteral("Nota Gerada com Sucesso!")));
    // The original order is closed with the server's date as its settlement date, although part of
    // it never arrived.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT SITUACAO || '|' || DTBAIXA FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido}),
              QStringLiteral("1|") + DataServidor().toString(QStringLiteral("yyyy-MM-dd")));
    // The new order points back to the original through CODPEDIDOORIGEM, which is how the
    // remainder is found. No row gives 0 and stops the test.
    const int novo = c.a.valor(QStringLiteral("SELECT CODPEDIDO FROM ENT_PEDIDO WHERE CODPEDIDOORIGEM = ?"), {pedido}).toInt();
    ASSERT_GT(novo, 0);
    EXPECT_EQ(t.texto(QStringLiteral("dbeCodigo")), QString::number(novo));   // the window shows the new order
    EXPECT_TRUE(janela.rbAberto->isChecked());
    // The remainder is 10 ordered less 4 received.
    EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Qte")), QStringList{QStringLiteral("6,00")});
    // The single account belongs to the new order. The forecast was declined for the original, and
    // its document text differs because its code does.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) FROM CNT_CONTA WHERE DOCORIGINAL = ?"), {TdmENT::DocumentoPrevisao(novo)}),
              QStringLiteral("1"));
    // Only the 4 units received enter the movement; the 6 missing ones stay out of stock until
    // their own order is received.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT M.TIPO || '|' || I.QUANTIDADE FROM ENS_MOVIMENTO M JOIN ENS_ITENSMOVIMENTO I ON "
                                     "I.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.NUMERO = '5501'")),
              QStringLiteral("2|4.00000"));
    // a closed order can't change status
    janela.CarregaPedido(pedido);
    // The window was showing the new, open order, so the original had to be loaded again to test
    // the refusal.
    t.clica(QStringLiteral("btnStatus"));
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Pedido Atendido!"));
    // Editing is blocked separately from the status change, with its own message.
    t.clica(QStringLiteral("btnAlterar"));
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Não é possível alterar pedidos com situação fechado!"));
}

// Covers the list window from filter to paper. Both prints end up in the recorded output, so their
// order matters: the list report is preview 1 and the order is preview 2.
TEST(JanelaPedido, BuscaAprovacaoEImpressao)
{
    Compras c;
    const int pedido = c.pedidoComItem();
    // Collects previews in memory for as long as it lives, so it is created before anything is
    // printed.
    SaidaGravada saida;
    TformPedidoBusca busca;
    busca.show();
    Tela b(&busca);
    EXPECT_EQ(b.coluna(QStringLiteral("dbgPedidos"), QStringLiteral("Nome do Fornecedor")), QStringList{QStringLiteral("METALURGICA MINEIRA")});
    // The supplier's column shows its title whole.
    auto* grade = b.widget<DBGrid>(QStringLiteral("dbgPedidos"));
    // Looks the column up by title instead of position. The check of that column's content above
    // already proves that the title exists, so the loop cannot pass by finding nothing.
    for (int i = 0; i < grade->model()->columnCount(); ++i)
        if (grade->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Nome do Fornecedor")) {
            // The 12 pixels are room beyond the bare text width, measured with the header's own
            // font.
            EXPECT_GE(grade->columnWidth(i), grade->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Nome do Fornecedor")) + 12);
        }
    EXPECT_TRUE(b.habilitado(QStringLiteral("btnVisualizar")));
    b.digita(QStringLiteral("edtTexto"), QStringLiteral("INEXISTENTE"));
    b.clica(QStringLiteral("btnFiltro"));
    EXPECT_EQ(b.linhas(QStringLiteral("dbgPedidos")), 0);
    // With an empty list there is no order to view, so the button follows the number of rows.
    EXPECT_FALSE(b.habilitado(QStringLiteral("btnVisualizar")));
    b.clica(QStringLiteral("btnCancelaFiltro"));
    // Stops the test if clearing the filter fails, because approval and printing below act on this
    // row.
    ASSERT_EQ(b.linhas(QStringLiteral("dbgPedidos")), 1);

    // Approval: a cancelled password approves nothing; a valid one records the approver.
    QAction* aprovar = busca.dbgPedidos->findChild<QAction*>(QStringLiteral("AprovarPedido1"));
    ASSERT_TRUE(aprovar);
    // An empty optional stands for a cancelled password prompt, as opposed to a wrong password.
    c.a.dialogos.digita(std::nullopt);
    aprovar->trigger();
    // The approver must stay null; converting to a number would hide the difference between null
    // and 0.
    EXPECT_TRUE(c.a.valor(QStringLiteral("SELECT COD_USUARIO_ACEITOU FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido}).isNull());
    c.a.dialogos.digita(senha);
    aprovar->trigger();
    EXPECT_EQ(c.a.dialogos.textos().last(), QStringLiteral("Pedido aprovado"));
    EXPECT_EQ(c.a.valor(QStringLiteral("SELECT COD_USUARIO_ACEITOU FROM ENT_PEDIDO WHERE CODPEDIDO = ?"), {pedido}).toInt(),
              sessao().IdUsuario);

    // The list report and the order opened from the list, printed as a page.
    b.clica(QStringLiteral("btnImprimir"));
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.legendas.back(), QStringLiteral("Relatório de Pedidos Ativos"));
    // Scripts are nested because the windows are. The print window opens from inside the order
    // window, so its script is queued there, just before the click that opens it.
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("lblAutorizou")), QStringLiteral("ESTOQUE"));
        c.a.dialogos.naJanela(Tela::roteiro([&](Tela& i) {
            // The inkjet/laser choice sends the order to the page preview; the dot-matrix layout
            // is plain text and has no page items to inspect.
            i.escolhe(QStringLiteral("cbTipoImpressao"), QStringLiteral("J.Tinta/Laser"));
            i.clica(QStringLiteral("btnImprimir"));
        }));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    // Returns only after the order window and the print window have closed, so the second preview
    // is complete on the next line.
    b.clica(QStringLiteral("btnVisualizar"));
    ASSERT_EQ(saida.previas.size(), 2u);
    EXPECT_EQ(saida.previas.back().paginas.size(), 1u);   // 44 item rows and the totals fit one A4 page
    // Gathers the text of every item on the page, since the checks care about what is printed and
    // not where.
    QStringList textos;
    for (const auto& p : saida.previas.back().paginas)
        for (const auto& i : p.itens) textos << i.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("P E D I D O")));
    EXPECT_TRUE(textos.contains(QStringLiteral("PARAFUSO SEXTAVADO")));
    EXPECT_TRUE(textos.contains(QStringLiteral("001")));
}

// Creates a product from inside an order and checks every table it touches. The values typed in
// the item window are compared afterwards with the product, its codes, the order item, the grades
// and the order's total.
TEST(JanelaPedido, ItemNovoCadastraMercadoriaCodigosEGrades)
{
    Compras c;
    c.a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("S"));
    c.a.parametro(QStringLiteral("ES_MARKUP_GERAL"), QStringLiteral("50"));
    // The code sits in a fixed position: 15 blanks, then four digits. 0031 is the fixture's
    // condition 31, and the rate of -10 inserted next is the one the window shows for cash.
    c.a.parametro(QStringLiteral("EM_CONDICAO_TERM"), QString(15, QLatin1Char(' ')) + QStringLiteral("0031"));
    c.a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (31, 1, -10)"));
    // The reference type is created before the NCM type and gets the lower key. The check on the
    // product's codes sorts by that key and expects the reference first.
    const int referencia = c.a.tipoCodigo(QStringLiteral("REFERENCIA"));
    const int ncm = c.a.tipoCodigo(QStringLiteral("NCM"));
    c.a.parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(referencia));
    c.a.parametro(QStringLiteral("ES_CODIGO_NCM"), QString::number(ncm));
    const int grupo = c.a.grupo(QStringLiteral("CONFECCAO"));
    const int subgrupo = c.a.subgrupo(QStringLiteral("CAMISAS"));
    c.a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO1 (CODCLASSIFICACAO1, NOME) VALUES (1, 'MASCULINO')"));
    c.a.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO2 (CODCLASSIFICACAO2, NOME) VALUES (1, 'VERAO')"));
    c.a.executa(QStringLiteral("INSERT INTO EST_FABRICANTE (CODFABRICANTE, NOME) VALUES (5, 'MALHARIA SUL')"));
    // P exists beforehand while M and G do not, which separates reusing a grade from creating one.
    const int p = c.a.grade(QStringLiteral("P"));
    const int pedido = c.pedidoComItem();
    // The manufacturer is set on the order and not typed in the item window; the new product has
    // to inherit it.
    c.a.executa(QStringLiteral("UPDATE ENT_PEDIDO SET CODFABRICANTE = 5 WHERE CODPEDIDO = ?"), {pedido});

    TformPedidoCadastro janela(nullptr, 1);
    janela.show();
    Tela t(&janela);
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& i) {
        EXPECT_EQ(i.janela()->windowTitle(), QStringLiteral("Ítem Pedido"));
        EXPECT_EQ(i.texto(QStringLiteral("lblMarkup")), QStringLiteral("Markup:50,00% A vista:-10,00%"));
        // Typed in lower case on purpose: the product is searched for below as CAMISA POLO.
        i.digita(QStringLiteral("edtDescricao"), QStringLiteral("camisa polo"));
        i.escolhe(QStringLiteral("cbGrupo"), QStringLiteral("CONFECCAO"));
        i.escolhe(QStringLiteral("cbSubGrupo"), QStringLiteral("CAMISAS"));
        i.escolhe(QStringLiteral("cbClas1"), QStringLiteral("MASCULINO"));
        i.escolhe(QStringLiteral("cbClas2"), QStringLiteral("VERAO"));
        i.digita(QStringLiteral("edtPrecoBruto"), QStringLiteral("20"));
        i.digita(QStringLiteral("edtDescontoUnit"), QStringLiteral("2"));
        i.digita(QStringLiteral("edtIPI"), QStringLiteral("10"));
        // The net price follows at once from 20 gross less 2 discount.
        EXPECT_EQ(i.texto(QStringLiteral("edtPrecoLiquido")), QStringLiteral("18,00"));
        i.foca(QStringLiteral("edtPrVenda"));   // 18 + 10 % IPI + 50 % markup = 29,70 on credit; cash 10 % less
        EXPECT_EQ(i.texto(QStringLiteral("edtPrVenda")), QStringLiteral("26,73"));
        // The credit price is read only after the focus leaves the cash price field.
        i.foca(QStringLiteral("edtNCM"));
        EXPECT_EQ(i.texto(QStringLiteral("edtPrPrazo")), QStringLiteral("29,70"));
        i.digita(QStringLiteral("edtNCM"), QStringLiteral("61051000"));
        auto* grade = i.widget<QTableWidget>(QStringLiteral("dbgGrade"));
        // Rows are written straight into the table, and the table takes ownership of the items.
        // Cells can be set only in rows that exist, so the row count comes first.
        grade->setRowCount(3);
        grade->setItem(0, 0, new QTableWidgetItem(QStringLiteral("p")));
        grade->setItem(0, 1, new QTableWidgetItem(QStringLiteral("5")));
        grade->setItem(1, 0, new QTableWidgetItem(QStringLiteral("m")));
        grade->setItem(1, 1, new QTableWidgetItem(QStringLiteral("5")));
        grade->setItem(2, 0, new QTableWidgetItem(QStringLiteral("G")));
        // A grade with quantity 0 is input to be ignored; it must not reach the order or create a
        // grade record.
        grade->setItem(2, 1, new QTableWidgetItem(QStringLiteral("0")));
        EXPECT_EQ(grade->item(0, 0)->text(), QStringLiteral("P"));   // typed in upper case
        // without the manufacturer's reference nothing is written
        i.clica(QStringLiteral("btnConfirmar"));
        // The only thing still missing is the manufacturer's reference, but the message lists all
        // the required fields together.
        EXPECT_EQ(c.a.dialogos.textos().last(),
                  QStringLiteral("Campo obrigatório em branco! Verifique:\rGrade, Grupo, Subgrupo, Classificações, P.Compra, Ref.Fab"));
        i.digita(QStringLiteral("edtReferencia"), QStringLiteral("POLO-99"));
        i.clica(QStringLiteral("btnConfirmar"));
        // The new item stands beside the one the fixture put on the order. Two rows also show that
        // the refused attempt above added nothing.
        EXPECT_EQ(i.linhas(QStringLiteral("dbgItens")), 2);
        i.clica(QStringLiteral("btnFechar"));
    }));
    t.clica(QStringLiteral("btnAlterar"));
    // The same button opens the inline panel in the first test; here it opens the item window,
    // which the queued script drives before the click returns.
    t.clica(QStringLiteral("sbGridInsereProd"));

    const int produto = c.a.valor(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE DESCRICAO = 'CAMISA POLO'")).toInt();
    ASSERT_GT(produto, 0);
    // The sale price stored is the credit one, 29.70. The cost is the net price plus IPI, 18 ×
    // 1,10 = 19.80, and the purchase price is the gross 20.00 before the discount.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT CAST(PRECOVENDA AS VARCHAR(20)) || '|' || CAST(CAST(PRECOCUSTO AS NUMERIC(15,2)) AS VARCHAR(20)) "
                                     "|| '|' || CAST(CAST(PRECOCOMPRA AS NUMERIC(15,2)) AS VARCHAR(20)) || '|' || ID_CLIFOR || '|' || "
                                     "CODFABRICANTE || '|' || CODGRUPO || '|' || CODSUBGRUPO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                      {produto}),
              QStringLiteral("29.70|19.80|20.00|%1|5|%2|%3").arg(c.fornecedor).arg(grupo).arg(subgrupo));
    // Both codes are stored as rows of the product, one for each code type.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT LIST(CODIGO, ',') FROM (SELECT CODIGO FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? "
                                     "ORDER BY CODTIPOCODIGOMERCADORIA)"),
                      {produto}),
              QStringLiteral("POLO-99,61051000"));
    // 5 + 5 counted once; P reused, M created, G with 0 left out
    EXPECT_EQ(c.texto(QStringLiteral("SELECT CAST(QUANTIDADE AS NUMERIC(15,2)) || '|' || CAST(VALOR AS NUMERIC(15,2)) || '|' || DESCONTO || '|' || "
                                     "PERCENTUALIPI FROM ENT_ITENSPEDIDO WHERE ID_MERCADORIA = ?"),
                      {produto}),
              QStringLiteral("10.00|20.00|2.00|10.00"));
    // Still one row: the typed "p" was matched to the existing grade instead of adding a second P.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) FROM EST_GRADE WHERE NOME = 'P'")), QStringLiteral("1"));
    // The one row is M. G would make it two.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) FROM EST_GRADE WHERE NOME IN ('M', 'G')")), QStringLiteral("1"));
    // The grade row uses the key of the existing P, with 5 of the item's 10 units.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT LIST(G.CODGRADE || ':' || G.QUANTIDADE) FROM ENT_PEDIDOGRADE G JOIN ENT_ITENSPEDIDO I ON "
                                     "I.CODITENSPEDIDO = G.CODITENSPEDIDO WHERE I.ID_MERCADORIA = ? AND G.CODGRADE = ?"),
                      {produto, p}),
              QStringLiteral("%1:5.00").arg(p));
    // the order's total follows: 25 + 10 × (20 − 2) × 1,10
    EXPECT_EQ(t.texto(QStringLiteral("dbeTotal")), QStringLiteral("223,00"));
}

// Works through the grades of one item: ordered, received, then deleted. The received rows are
// copied from the ordered ones, so the ordered grades have to be entered first.
TEST(JanelaPedido, GradesDoItemRecebidasEExclusaoDoItem)
{
    Compras c;
    // Set before the window is created, because it decides which grade buttons are shown and how
    // the receipt button is labelled.
    c.a.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
    const int p = c.a.grade(QStringLiteral("P")), m = c.a.grade(QStringLiteral("M"));
    const int pedido = c.pedidoComItem();
    TformPedidoCadastro janela(nullptr, 1);
    janela.show();
    Tela t(&janela);
    EXPECT_TRUE(t.visivel(QStringLiteral("sbGridGrade")));
    EXPECT_FALSE(t.visivel(QStringLiteral("sbGridTodas")));
    EXPECT_EQ(t.texto(QStringLiteral("sbGridBaixa")), QStringLiteral("Grade Atendida"));
    t.clica(QStringLiteral("btnAlterar"));

    // Grades typed for the item: 4 P and 3 M make the item's quantity 7.
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
        EXPECT_EQ(g.janela()->windowTitle(), QStringLiteral("Lançamentos por Grade"));
        // The script fills the dataset's fields directly and uses the window only for its insert
        // and save buttons.
        DataSet* ds = c.a.ent->cdsItensGrade;
        // Each grade is inserted and saved before the next one, first 4 of P and then 3 of M.
        for (auto [grade, qtd] : {std::pair{p, 4}, std::pair{m, 3}}) {
            g.clica(QStringLiteral("btnIncluir"));
            ds->FieldByName(QStringLiteral("CODGRADE")).SetValue(grade);
            ds->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(qtd);
            g.clica(QStringLiteral("btnGravar"));
        }
        EXPECT_EQ(g.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("GRADE")), (QStringList{QStringLiteral("P"), QStringLiteral("M")}));
    }));
    t.clica(QStringLiteral("sbGridGrade"));
    // The sum of the grades, 4 + 3, replaces the 10 units the item had before.
    EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Qte")), QStringList{QStringLiteral("7,00")});
    // The order's total follows the new quantity: 7 × 2,50, with no IPI or freight.
    EXPECT_EQ(t.texto(QStringLiteral("dbeTotal")), QStringLiteral("17,50"));
    EXPECT_EQ(c.texto(QStringLiteral("SELECT COUNT(*) FROM ENT_PEDIDOGRADE WHERE CODPEDIDO = ?"), {pedido}), QStringLiteral("2"));

    // The first opening of the received grades copies the ordered ones as received.
    c.a.dialogos.naJanela(Tela::roteiro([&](Tela& g) {
        EXPECT_EQ(g.janela()->windowTitle(), QStringLiteral("Lançamentos da Grade Atendida"));
        EXPECT_EQ(g.linhas(QStringLiteral("dbgCadastro")), 2);
    }));
    t.clica(QStringLiteral("sbGridBaixa"));
    // The script above typed nothing, so the 7 units in 2 rows come from the copy alone.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT CAST(SUM(QUANTIDADE) AS INTEGER) || '|' || COUNT(*) FROM ENT_PEDIDOGRADEATENDIDA "
                                     "WHERE CODPEDIDO = ?"),
                      {pedido}),
              QStringLiteral("7|2"));
    // The received quantity of the item is again the sum of its grade rows.
    EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Qt.Atend.")), QStringList{QStringLiteral("7,00")});

    // Deleting the item takes its grade rows with it.
    c.a.dialogos.responde(Dialogos::Resposta::Sim);
    t.clica(QStringLiteral("sbGridExcluiProd"));
    EXPECT_EQ(t.linhas(QStringLiteral("dbgItens")), 0);
    // Adds the row counts of three tables. Counts cannot be negative, so 0 means that all three
    // are empty for this order. The parameters are positional, hence the code passed three times,
    // and RDB$DATABASE is Firebird's one-row table for such selects.
    EXPECT_EQ(c.texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM ENT_ITENSPEDIDO WHERE CODPEDIDO = ?) + (SELECT COUNT(*) FROM "
                                     "ENT_PEDIDOGRADE WHERE CODPEDIDO = ?) + (SELECT COUNT(*) FROM ENT_PEDIDOGRADEATENDIDA WHERE "
                                     "CODPEDIDO = ?) FROM RDB$DATABASE"),
                      {pedido, pedido, pedido}),
              QStringLiteral("0"));
}
