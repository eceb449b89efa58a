// A sale note of the main program converted at the counter (linked, its lines copied) and the
// conversion cancelled (link cleared, the new sale deleted); a note converted meanwhile elsewhere.
#include "pos/VendaECF.h"
#include "pos/formPrincipal.h"
#include "pos/formPreVenda.h"
#include "tests/pos/comum/AmbienteECF.h"
#include "tests/support/Tela.h"

#include <QTest>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct PreVenda : ::testing::Test {
    AmbienteECF a;
    int joao = a.cliente(QStringLiteral("JOAO SILVA"));
    int semEndereco = a.cliente(QStringLiteral("SEM ENDERECO"), false);
    int furadeira = a.mercadoria(QStringLiteral("FURADEIRA"), 300, QStringLiteral("060"), 1, 10);
    int broca = a.mercadoria(QStringLiteral("BROCA"), 12.5, QStringLiteral("102"), 1, 50);
};

TEST_F(PreVenda, ConvertidaVinculadaECancelada)
{
    const int nota = a.preVenda(joao, {{furadeira, 1, 300}, {broca, 4, 12.5}, {broca, 0, 12.5}}, 20);
    a.preVenda(semEndereco, {{broca, 1, 12.5}});   // listed too (newer, first)
    auto janela = a.abreTela();
    Tela t(janela.get());
    a.dialogos.naJanela(Tela::roteiro([&](Tela& p) {
        EXPECT_EQ(p.janela()->windowTitle(), QStringLiteral("Pré Venda"));
        EXPECT_EQ(p.coluna(QStringLiteral("gbGridPreVendasF7"), QStringLiteral("Nome/Razão Social")),
                  (QStringList{QStringLiteral("SEM ENDERECO"), QStringLiteral("JOAO SILVA")}));
        EXPECT_EQ(p.celula(QStringLiteral("gbGridPreVendasF7"), 1, QStringLiteral("Vl.Nota")), QStringLiteral("330,00"));
        EXPECT_EQ(p.celula(QStringLiteral("gbGridPreVendasF7"), 1, QStringLiteral("Desconto")), QStringLiteral("20,00"));
        EXPECT_EQ(p.celula(QStringLiteral("gbGridPreVendasF7"), 1, QStringLiteral("Vendedor")), QStringLiteral("VENDEDOR"));
        p.clicaCelula(QStringLiteral("gbGridPreVendasF7"), 1, QStringLiteral("Número"));
        p.clica(QStringLiteral("Emitir NFCe"));
    }));
    t.clica(QStringLiteral("F7 - Pré-Venda"));
    const int venda = janela->IdMovimento();
    ASSERT_GT(venda, 0);
    const QString numeroNota = a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota});
    EXPECT_EQ(t.texto(QStringLiteral("lblPrevenda")), numeroNota);
    EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("JOAO SILVA"));
    EXPECT_EQ(t.texto(QStringLiteral("editDesconto")), QStringLiteral("20"));
    EXPECT_EQ(t.texto(QStringLiteral("editPrecoTotalCupom")), QStringLiteral("330,00"));
    EXPECT_TRUE(t.habilitado(QStringLiteral("Cancelar cupom")));
    // Linked both ways; the header carries the note's values, the lines of positive quantity.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MOVIMENTO_CF FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(), venda);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MOVIMENTO_CF FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), venda);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_CLIFOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), joao);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_USRVENDEDOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), a.vendedor);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(), 330);
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT VALORDESCONTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}).toDouble(), 20);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT TIPO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}), QStringLiteral("1"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {venda}).toInt(), 1);
    EXPECT_EQ(t.coluna(QStringLiteral("dbGridItens"), QStringLiteral("Produto vendido")),
              (QStringList{QStringLiteral("FURADEIRA"), QStringLiteral("BROCA")}));
    // CST 060 in a pre-sale keeps VE_CFOP_NFCE; 102 gets ES_CFOP_PADRAO_000.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODCFOP FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                      {venda, furadeira}).toInt(), a.cfopNfce);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODCFOP FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                      {venda, broca}).toInt(), a.cfop000);
    // F7 again while this sale is open: refused, nothing left behind.
    t.clica(QStringLiteral("F7 - Pré-Venda"));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Finalize ou cancele a venda em andamento antes de abrir uma pré-venda."));
    // Cancelled: the sale deleted, the note free again and back in the list.
    t.clica(QStringLiteral("Cancelar cupom"));
    EXPECT_EQ(a.texto(QStringLiteral("SELECT STATUS FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {venda}), QStringLiteral("E"));
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT ID_MOVIMENTO_CF FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).isNull());
    EXPECT_EQ(t.texto(QStringLiteral("lblPrevenda")), QStringLiteral("0"));
    EXPECT_EQ(t.texto(QStringLiteral("lblNomeCliente")), QStringLiteral("CONSUMIDOR FINAL"));
    a.dialogos.naJanela(Tela::roteiro([](Tela& p) {
        EXPECT_EQ(p.linhas(QStringLiteral("gbGridPreVendasF7")), 2);
        p.tecla(Qt::Key_Escape);
    }));
    t.clica(QStringLiteral("F7 - Pré-Venda"));
}

TEST_F(PreVenda, ConvertidaEmOutroTerminalOuListaVazia)
{
    const int nota = a.preVenda(joao, {{broca, 2, 12.5}});
    auto janela = a.abreTela();
    const int movimentos = a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt();
    {
        Ecf::TformPreVenda p(*janela);
        p.show();
        // Meanwhile another terminal converts it.
        const Ecf::Conversao outra = Ecf::ConvertePreVenda(nota);
        Tela(&p).clica(QStringLiteral("Emitir NFCe"));
        EXPECT_EQ(a.dialogos.textos().last(), Ecf::MensagemPreVendaJaConvertida());
        EXPECT_EQ(janela->IdMovimento(), 0);
        EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MOVIMENTO_CF FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(),
                  outra.venda.idMovimento);
        EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos + 1);
    }
    // An empty list converts nothing.
    Ecf::TformPreVenda p(*janela);
    p.show();
    Tela(&p).clica(QStringLiteral("Emitir NFCe"));
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Nenhuma pré-venda selecionada."));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos + 1);
    // Without the default plan the conversion writes nothing.
    const int outraNota = a.preVenda(joao, {{broca, 1, 12.5}});
    a.parametro(QStringLiteral("VE_PLANO_NV"), QString());
    EXPECT_THROW(Ecf::ConvertePreVenda(outraNota), Ecf::RecusaVenda);
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT ID_MOVIMENTO_CF FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {outraNota}).isNull());
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO")).toInt(), movimentos + 2);   // + the note itself
}

// The stock of a sale's products after the sale, however many lines: only the products sold are
// recomputed (a sale of more than 500 lines no longer recomputes the whole stock).
TEST_F(PreVenda, EstoqueDaVendaSoDosProdutosVendidos)
{
    const int nota = a.preVenda(joao, {{furadeira, 1, 300}, {broca, 3, 12.5}, {broca, 2, 12.5}});
    const Ecf::Conversao c = Ecf::ConvertePreVenda(nota);
    Ecf::AtualizaEstoqueVenda(c.venda.idMovimento);
    EXPECT_DOUBLE_EQ(a.saldo(furadeira), 9);
    EXPECT_DOUBLE_EQ(a.saldo(broca), 45);
    // A product outside the sale keeps its balance, even a stale one, after a sale of 501 lines.
    const int outro = a.mercadoria(QStringLiteral("OUTRO"), 1, QString(), 1, 7);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 0 WHERE ID_MERCADORIA = ?"), {outro});
    QList<AmbienteECF::Linha> muitas;
    for (int i = 0; i < 501; ++i) muitas << AmbienteECF::Linha{broca, 0.01, 1};
    const Ecf::Conversao grande = Ecf::ConvertePreVenda(a.preVenda(joao, muitas));
    Ecf::AtualizaEstoqueVenda(grande.venda.idMovimento);
    EXPECT_DOUBLE_EQ(a.saldo(outro), 0);
    EXPECT_NEAR(a.saldo(broca), 45 - 5.01, 0.001);
}

} // namespace
