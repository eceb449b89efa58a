// The point-of-sale sale screen as the cashier meets it: products through the lookup, items
// confirmed with Enter, discount and removal of an item, F8, cancel, the fiscal menu; what each
// step writes in the movement tables.
#include "pos/VendaECF.h"
#include "pos/formPrincipal.h"
#include "tests/pos/comum/AmbienteECF.h"
#include "tests/support/Tela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct TelaVenda : ::testing::Test {
    AmbienteECF a;
    int parafuso = a.mercadoria(QStringLiteral("PARAFUSO 3MM"), 0.5, QStringLiteral("060"), 1, 100, QStringLiteral("789100000001"));
    int caixa = a.mercadoria(QStringLiteral("CAIXA PARAFUSOS"), 50, QStringLiteral("102"), 1, 10, QStringLiteral("789100000002"));
    int martelo = a.mercadoria(QStringLiteral("MARTELO"), 35, QString(), 1, 5, QStringLiteral("789100000003"));

    // Waits for a window that closes itself (the stock update) and returns its result.
    static std::function<int(QDialog&)> esperaFechar()
    {
        return [](QDialog& j) {
            for (int i = 0; i < 200 && j.isVisible() && j.result() == QDialog::Rejected; ++i) QTest::qWait(10);
            return j.result();
        };
    }

    // The product field, Enter: the lookup opens with the typed text searched; Enter on the grid
    // picks the row the grid stands on (after `linha` moves down).
    void pegaProduto(Tela& t, const QString& texto, int linha = 0)
    {
        a.dialogos.naJanela(Tela::roteiro([linha](Tela& c) {
            EXPECT_EQ(c.janela()->windowTitle(), QStringLiteral("Consulta de Produtos"));
            EXPECT_EQ(c.linhas(QStringLiteral("dbGridConsultaPadrao")), linha + 1);
            c.foca(QStringLiteral("dbGridConsultaPadrao"));
            for (int i = 0; i < linha; ++i) c.tecla(Qt::Key_Down);
            c.tecla(Qt::Key_Return);
        }));
        t.digita(QStringLiteral("editBuscaProduto"), texto);
        t.tecla(Qt::Key_Return);
    }

    // A code read by the scanner (typed and Enter): the one product it names is sold at once, in
    // the quantity the field holds.
    static void passaCodigo(Tela& t, const QString& codigo)
    {
        t.digita(QStringLiteral("editBuscaProduto"), codigo);
        t.tecla(Qt::Key_Return);
    }
};

TEST_F(TelaVenda, VendaComDuasMercadoriasDescontoExclusaoEF8)
{
    const int numeroAntes = a.sys.PegaCodigo(QStringLiteral("CODNFCE"));
    auto janela = a.abreTela();
    Tela t(janela.get());
    EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_EQ(janela->lblCondicaoNomePGTO->text(), QStringLiteral("A VISTA"));
    EXPECT_EQ(t.texto(QStringLiteral("lblPrevenda")), QStringLiteral("0"));

    // Two products through the lookup: the description search finds both "PARAF" products.
    a.dialogos.naJanela(Tela::roteiro([](Tela& c) {
        EXPECT_EQ(c.coluna(QStringLiteral("dbGridConsultaPadrao"), QStringLiteral("Descrição")),
                  (QStringList{QStringLiteral("CAIXA PARAFUSOS"), QStringLiteral("PARAFUSO 3MM")}));
        c.foca(QStringLiteral("dbGridConsultaPadrao"));
        c.tecla(Qt::Key_Down);
        c.tecla(Qt::Key_Return);
    }));
    t.digita(QStringLiteral("editBuscaProduto"), QStringLiteral("paraf"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(t.texto(QStringLiteral("editBuscaProduto")), QStringLiteral("PARAFUSO 3MM"));
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoUnitario")), QStringLiteral("0,50"));
    EXPECT_EQ(t.focado(), QStringLiteral("edtQuantidade"));
    // The price is the register's: the cashier can neither type it nor reach it.
    EXPECT_TRUE(t.widget<QLineEdit>(QStringLiteral("editPrecoUnitario"))->isReadOnly());
    EXPECT_EQ(t.widget<QLineEdit>(QStringLiteral("editPrecoUnitario"))->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(t.habilitado(QStringLiteral("Cancelar cupom")));
    t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("3"));
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotal")), QStringLiteral("1,50"));
    EXPECT_TRUE(t.habilitado(QStringLiteral("Cancelar cupom")));
    EXPECT_FALSE(t.habilitado(QStringLiteral("Novo NFC-e")));
    t.tecla(Qt::Key_Return);
    const int venda = janela->IdMovimento();
    ASSERT_GT(venda, 0);
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("1,50"));
    EXPECT_EQ(t.texto(QStringLiteral("editBuscaProduto")), QString());
    EXPECT_EQ(t.texto(QStringLiteral("edtQuantidade")), QStringLiteral("1"));
    EXPECT_EQ(t.focado(), QStringLiteral("editBuscaProduto"));

    // Second product by its barcode, 2 of them: the quantity, then the code sells it without the
    // lookup. And a hammer, removed later (its code read in the description mode: digits alone are
    // a code).
    const auto janelasAntes = a.dialogos.janelas().size();
    t.clica(QStringLiteral("rbBuscarCodigo"));
    t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("2"));
    passaCodigo(t, QStringLiteral("789100000002"));
    EXPECT_EQ(t.texto(QStringLiteral("edtQuantidade")), QStringLiteral("1"));
    EXPECT_EQ(t.focado(), QStringLiteral("editBuscaProduto"));
    t.clica(QStringLiteral("rbBuscarDescricao"));
    passaCodigo(t, QStringLiteral("789100000003"));
    EXPECT_EQ(a.dialogos.janelas().size(), janelasAntes);
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("136,50"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbGridItens"), QStringLiteral("Produto vendido")),
              (QStringList{QStringLiteral("PARAFUSO 3MM"), QStringLiteral("CAIXA PARAFUSOS"), QStringLiteral("MARTELO")}));

    // The header: an NFC-e sale with its number from the shared counter, and its fiscal-note row.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}), QStringLiteral("1"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 3);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}),
              QString::number(numeroAntes));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_USRVENDEDOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), a.operador);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), a.avulso);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODMODELONF FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 65);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODCFOP FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), a.cfopNfce);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SERIE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}), QStringLiteral("1"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODCENTROCUSTO FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT VALORFRETEFORANOTA + BASECALCICM + BASECALCULOISS FROM ENS_NOTAFISCAL "
                                     "WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(), 0);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT STATUS_NFE_NFCE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}).isNull());
    // Items with their CFOP and CST rules: CST 060 → ES_CFOP_PADRAO_060, 102 → ES_CFOP_PADRAO_000,
    // no CST → VE_CST_NFCE with VE_CFOP_NFCE.
    auto item = [&](int produto, const QString& coluna) {
        return a.texto(QStringLiteral("SELECT %1 FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?").arg(coluna),
                       {venda, produto});
    };
    EXPECT_EQ(item(parafuso, QStringLiteral("CODCFOP")), QString::number(a.cfop060));
    EXPECT_EQ(item(parafuso, QStringLiteral("CODCST")), QStringLiteral("060"));
    EXPECT_EQ(item(parafuso, QStringLiteral("VALORTOTAL")).toDouble(), 1.5);
    EXPECT_EQ(item(caixa, QStringLiteral("CODCFOP")), QString::number(a.cfop000));
    EXPECT_EQ(item(martelo, QStringLiteral("CODCFOP")), QString::number(a.cfopNfce));
    EXPECT_EQ(item(martelo, QStringLiteral("CODCST")), QStringLiteral("102"));
    EXPECT_EQ(item(martelo, QStringLiteral("TIPO")), QStringLiteral("M"));

    // 10 % discount on the boxes (50,00 × 2): unit 45,00, total 90,00, running total 10,00 lower.
    t.clicaCelula(QStringLiteral("dbGridItens"), 1, QStringLiteral("Produto vendido"));
    a.dialogos.naJanela(Tela::roteiro([](Tela& d) {
        EXPECT_EQ(d.texto(QStringLiteral("lblNomeMercadoria")), QStringLiteral("CAIXA PARAFUSOS"));
        EXPECT_EQ(d.texto(QStringLiteral("lblValorMercadoria")), QStringLiteral("50,00"));
        EXPECT_TRUE(d.widget<QAbstractButton>(QStringLiteral("rbDesconto"))->isChecked());
        EXPECT_TRUE(d.widget<QAbstractButton>(QStringLiteral("rbPercentual"))->isChecked());
        d.digita(QStringLiteral("editValorDescontoAcrecimo"), QStringLiteral("10"));
        d.clica(QStringLiteral("btnConfirmarOperacao"));
    }));
    t.clica(QStringLiteral("Desconto item"));
    EXPECT_DOUBLE_EQ(item(caixa, QStringLiteral("VALORMERCADORIA")).toDouble(), 45);
    EXPECT_DOUBLE_EQ(item(caixa, QStringLiteral("VALORTOTAL")).toDouble(), 90);
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("126,50"));
    EXPECT_EQ(t.celula(QStringLiteral("dbGridItens"), 1, QStringLiteral("Vl.Total")), QStringLiteral("90,00"));

    // The hammer removed: total 91,50, written into the header too.
    t.clicaCelula(QStringLiteral("dbGridItens"), 2, QStringLiteral("Produto vendido"));
    a.dialogos.naJanela(Tela::roteiro([](Tela& d) {
        // The line that goes is the one clicked: its number is shown, not typed.
        EXPECT_EQ(d.texto(QStringLiteral("editNumeroItem")), QStringLiteral("3"));
        EXPECT_TRUE(d.widget<QLineEdit>(QStringLiteral("editNumeroItem"))->isReadOnly());
        d.clica(QStringLiteral("OK"));
    }));
    t.clica(QStringLiteral("Cancelar item"));
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("91,50"));
    EXPECT_EQ(t.linhas(QStringLiteral("dbGridItens")), 2);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(), 91.5);
    // The removed item is no longer the one the next operation acts on.
    t.clica(QStringLiteral("Cancelar item"));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Selecione um item para efetuar esta operação"));

    // F8: totals and closing date on the header, the stock procedures run, the screen empty again.
    a.dialogos.naJanela(esperaFechar());
    t.tecla(Qt::Key_F8);
    EXPECT_EQ(a.dialogos.janelas().last(), QStringLiteral("formEstoqueReprocessaSaldoECF"));
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORMERCADORIAS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(),
                     91.5);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDate(),
              QDate::currentDate());
    EXPECT_DOUBLE_EQ(a.saldo(parafuso), 97);
    EXPECT_DOUBLE_EQ(a.saldo(caixa), 8);
    EXPECT_DOUBLE_EQ(a.saldo(martelo), 5);
    EXPECT_EQ(janela->IdMovimento(), 0);
    for (const char* c : {"editPrecoTotalCupom", "editPrecoUnitario", "editPrecoTotal", "editDesconto"})
        EXPECT_EQ(t.texto(QString::fromLatin1(c)), QStringLiteral("0,00")) << c;
    EXPECT_EQ(t.linhas(QStringLiteral("dbGridItens")), 0);
    EXPECT_TRUE(t.habilitado(QStringLiteral("Novo NFC-e")));
    // The next sale gets the next NFC-e number.
    passaCodigo(t, QStringLiteral("789100000003"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {janela->IdMovimento()}),
              QString::number(numeroAntes + 1));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

TEST_F(TelaVenda, MensagensDaTelaSemVendaSemProdutoEParametros)
{
    auto janela = a.abreTela();
    Tela t(janela.get());
    // F8 with no sale.
    t.tecla(Qt::Key_F8);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Venda sem produtos"));
    // "Vender produto" without a product: the sale is created (header and fiscal-note row), no item.
    t.clica(QStringLiteral("Vender produto"));
    EXPECT_EQ(a.dialogos.textos().last(),
              QStringLiteral("Nenhuma mercadoria selecionada para efetuar a venda, consulte uma mercadoria"));
    const int venda = janela->IdMovimento();
    ASSERT_GT(venda, 0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 1);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 0);
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("0,00"));
    t.tecla(Qt::Key_F8);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Venda sem produtos"));
    // An emptied quantity becomes 1; a quantity that is not a number is refused, nothing written.
    t.digita(QStringLiteral("edtQuantidade"), QString());
    EXPECT_EQ(t.texto(QStringLiteral("edtQuantidade")), QStringLiteral("1"));
    janela->lblID_MERCADORIA->setText(QString::number(martelo));
    t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("2x"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(a.dialogos.mensagens().last().texto, QStringLiteral("'2x' não é um valor numérico válido"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 0);
    // Cancel: the header marked deleted, the screen back to its defaults.
    t.clica(QStringLiteral("Cancelar cupom"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}), QStringLiteral("E"));
    EXPECT_EQ(janela->IdMovimento(), 0);
    EXPECT_EQ(janela->lblID_USUARIO->text(), QString::number(a.operador));   // the operator stays
    // Without the walk-in customer the first item writes nothing.
    a.parametro(QStringLiteral("VE_CLIENTE_AVULSO"), QString());
    t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("1"));
    const int movimentos = a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    t.clica(QStringLiteral("Vender produto"));
    EXPECT_EQ(a.dialogos.textos().last(),
              QStringLiteral("Parâmetro VE_CLIENTE_AVULSO não configurado (CÓDIGO DO CLIENTE PARA VENDA COM CLIENTE SEM CADASTRO)"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos);
    // "Configurações" lists the parameters by their keys.
    janela->MostraConfiguracoes();
    EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("Parâmetros para configurações: VE_CLIENTE_AVULSO | VE_PLANO_NV | ")));
}

TEST_F(TelaVenda, LinhaRecusadaPeloBancoNaoEntraNaGradeEAVendaSegue)
{
    auto janela = a.abreTela();
    Tela t(janela.get());
    t.clica(QStringLiteral("rbBuscarCodigo"));   // products by barcode
    passaCodigo(t, QStringLiteral("789100000001"));
    const int venda = janela->IdMovimento();
    ASSERT_GT(venda, 0);
    EXPECT_TRUE(t.habilitado(QStringLiteral("Cancelar cupom")));
    // A line the database refuses (a rule of its own here): its message, nothing written, the
    // list and the total as they were.
    executaSql(a.db(), QStringLiteral("CREATE EXCEPTION E_LINHA_RECUSADA 'Linha recusada pelo banco'"));
    executaSql(a.db(), QStringLiteral("CREATE TRIGGER T_LINHA_RECUSADA FOR ENS_ITENSMOVIMENTO BEFORE INSERT AS BEGIN "
                                      "IF (NEW.QUANTIDADE = 7) THEN EXCEPTION E_LINHA_RECUSADA; END"));
    t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("7"));
    const auto avisos = a.dialogos.mensagens().size();
    passaCodigo(t, QStringLiteral("789100000003"));
    ASSERT_EQ(a.dialogos.mensagens().size(), avisos + 1);
    EXPECT_TRUE(a.dialogos.mensagens().last().texto.contains(QStringLiteral("Linha recusada pelo banco")));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 1);
    EXPECT_EQ(t.coluna(QStringLiteral("dbGridItens"), QStringLiteral("Produto vendido")), QStringList{QStringLiteral("PARAFUSO 3MM")});
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("0,50"));
    // The cashier corrects the quantity: the line is added below the first, the total follows.
    t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("2"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(t.coluna(QStringLiteral("dbGridItens"), QStringLiteral("Produto vendido")),
              (QStringList{QStringLiteral("PARAFUSO 3MM"), QStringLiteral("MARTELO")}));
    EXPECT_EQ(t.coluna(QStringLiteral("dbGridItens"), QStringLiteral("Vl.Total")), (QStringList{QStringLiteral("0,50"), QStringLiteral("70,00")}));
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("70,50"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT SUM(VALORTOTAL) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(), 70.5);
}

TEST_F(TelaVenda, ClienteEscolhidoAntesDoPrimeiroItemFicaNaVenda)
{
    const int joao = a.cliente(QStringLiteral("JOAO SILVA"));
    a.cliente(QStringLiteral("JOSE SANTOS"));
    a.cliente(QStringLiteral("MARIA JOANA"));
    auto janela = a.abreTela();
    Tela t(janela.get());
    a.dialogos.naJanela(Tela::roteiro([](Tela& c) {
        EXPECT_EQ(c.janela()->windowTitle(), QStringLiteral("Consulta de Clientes"));
        EXPECT_FALSE(c.visivel(QStringLiteral("pnlDadosProduto")));
        c.digita(QStringLiteral("editConsultaPadrao"), QStringLiteral("jo"));
        c.tecla(Qt::Key_Return);   // searches and goes to the grid
        EXPECT_EQ(c.linhas(QStringLiteral("dbGridConsultaPadrao")), 2);
        c.clicaCelula(QStringLiteral("dbGridConsultaPadrao"), c.coluna(QStringLiteral("dbGridConsultaPadrao"), QStringLiteral("Nome")).indexOf(QStringLiteral("JOAO SILVA")), QStringLiteral("Nome"), 2);
    }));
    t.tecla(Qt::Key_F5);
    EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("JOAO SILVA"));
    pegaProduto(t, QStringLiteral("MARTELO"));
    t.clica(QStringLiteral("Vender produto"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {janela->IdMovimento()}).toInt(), joao);
}

TEST_F(TelaVenda, DescontoEAcrescimoDoItemLimitesEValores)
{
    auto janela = a.abreTela();
    Tela t(janela.get());
    pegaProduto(t, QStringLiteral("MARTELO"));   // 35,00
    t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("2"));
    t.tecla(Qt::Key_Return);
    const int venda = janela->IdMovimento();
    struct Caso {
        const char* botao;
        bool valor;
        const char* digitado;
        const char* mensagem;   // refused
        double unitario;   // stored afterwards
        double total;
    };
    const Caso casos[] = {
        {"Desconto item", false, "150", "O valor do desconto não pode ser maior que o valor unitário da mercadoria", 35, 70},
        {"Desconto item", true, "36", "O valor do desconto não pode ser maior que o valor unitário da mercadoria", 35, 70},
        {"Desconto item", false, "10", nullptr, 31.5, 63},
        {"Acréscimo item", true, "3,5", nullptr, 35, 70},
        {"Desconto item", true, "35", nullptr, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.botao) + " " + c.digitado);
        t.clicaCelula(QStringLiteral("dbGridItens"), 0, QStringLiteral("Produto vendido"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& d) {
            if (c.valor) d.clica(QStringLiteral("rbValor"));
            d.digita(QStringLiteral("editValorDescontoAcrecimo"), QString::fromUtf8(c.digitado));
            d.clica(QStringLiteral("btnConfirmarOperacao"));
            if (c.mensagem) {
                EXPECT_EQ(a.dialogos.textos().last(), QString::fromUtf8(c.mensagem));
                EXPECT_TRUE(d.janela()->isVisible());
                d.tecla(Qt::Key_Escape);
            }
        }));
        t.clica(QString::fromUtf8(c.botao));
        EXPECT_NEAR(a.valor(QStringLiteral("SELECT VALORMERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(),
                    c.unitario, 1e-9);
        EXPECT_NEAR(a.valor(QStringLiteral("SELECT VALORTOTAL FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(),
                    c.total, 1e-9);
    }
    // The whole unit price off: the line stays in the sale, quantity unchanged, running total 0.
    EXPECT_EQ(t.linhas(QStringLiteral("dbGridItens")), 1);
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("0,00"));
}

TEST_F(TelaVenda, MenuFiscalSuprimentoESangriaNaoGravamNada)
{
    auto janela = a.abreTela();
    Tela t(janela.get());
    const int movimentos = a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    a.dialogos.naJanela(Tela::roteiro([&](Tela& m) {
        EXPECT_EQ(m.janela()->windowTitle(), QStringLiteral("Menu Fiscal"));
        m.clica(QStringLiteral("Redução Z"));   // no action
        a.dialogos.naJanela(Tela::roteiro([](Tela& s) {
            EXPECT_EQ(s.texto(QStringLiteral("dblTipoOperacao")), QStringLiteral("Suprimento"));
            s.foca(QStringLiteral("editValor"));
            s.tecla(Qt::Key_End);
            s.tecla(Qt::Key_Backspace);
            for (const char* c : {"1", "0", "0", ",", "5"}) QTest::keyClicks(s.widget(QStringLiteral("editValor")), QString::fromLatin1(c));
            EXPECT_EQ(s.texto(QStringLiteral("editValor")), QStringLiteral("1005"));   // no decimal comma
            s.clica(QStringLiteral("btnConfirmarOperacao"));
            EXPECT_EQ(s.texto(QStringLiteral("editValor")), QStringLiteral("0"));
            s.tecla(Qt::Key_Escape);
        }));
        m.clica(QStringLiteral("Sangria"));
    }));
    t.tecla(Qt::Key_F2);
    EXPECT_EQ(a.dialogos.janelas(), (QStringList{QStringLiteral("formMenuFiscal"), QStringLiteral("formSuprimentoSangria")}));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos);
}

// The CFOP, rate and CST of a new line, on the sale screen and when copied from a pre-sale.
TEST_F(TelaVenda, RegraFiscalDoItem)
{
    struct Caso {
        const char* cst;
        int aliquota;   // 0: none; 9: a code with no rate row
        Ecf::OrigemItem origem;
        int cfop;
        int aliquotaItem;
        const char* cstItem;
    };
    const int sem = a.aliquotaIsenta;
    const Caso casos[] = {
        {"500", 1, Ecf::OrigemItem::TelaVenda, a.cfop060, 1, "500"},
        {"060", 1, Ecf::OrigemItem::TelaVenda, a.cfop060, 1, "060"},
        {"102", 1, Ecf::OrigemItem::TelaVenda, a.cfop000, 1, "102"},
        {"000", 1, Ecf::OrigemItem::TelaVenda, a.cfop000, 1, "000"},
        {"040", 1, Ecf::OrigemItem::TelaVenda, a.cfopNfce, 1, "040"},
        {"", 1, Ecf::OrigemItem::TelaVenda, a.cfopNfce, 1, "102"},
        {"060", 9, Ecf::OrigemItem::TelaVenda, a.cfopNfce, sem, "102"},   // no rate row: neither rate nor CST
        {"060", 0, Ecf::OrigemItem::TelaVenda, a.cfopNfce, sem, "102"},
        {"060", 1, Ecf::OrigemItem::PreVenda, a.cfopNfce, 1, "060"},
        {"500", 1, Ecf::OrigemItem::PreVenda, a.cfop060, 1, "500"},
        {"102", 1, Ecf::OrigemItem::PreVenda, a.cfop000, 1, "102"},
        {"000", 1, Ecf::OrigemItem::PreVenda, a.cfopNfce, 1, "000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + " " + std::to_string(c.aliquota));
        const int id = a.mercadoria(QStringLiteral("ITEM"), 1, QString::fromLatin1(c.cst), c.aliquota);
        const Ecf::FiscalItem f = Ecf::RegraFiscalItem(id, c.origem);
        EXPECT_EQ(f.codCfop, c.cfop);
        EXPECT_EQ(f.codAliquota, c.aliquotaItem);
        EXPECT_EQ(f.codCst, QString::fromLatin1(c.cstItem));
    }
}

} // namespace
