// The point-of-sale lookup: description contained anywhere, codes by equality, inactive products
// left out, typed quotes harmless, the balance and price checks of a pick, the NCM/CEST panel.
#include "pos/formConsultaPadrao.h"
#include "pos/formPrincipal.h"
#include "stock/IndiceDescricoesMercadoria.h"
#include "tests/pos/comum/AmbienteECF.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct Consulta : ::testing::Test {
    AmbienteECF a;
    int parafuso = a.mercadoria(QStringLiteral("PARAFUSO 3MM"), 0.5, QStringLiteral("060"), 1, 100, QStringLiteral("123"));
    int caixa = a.mercadoria(QStringLiteral("CAIXA PARAFUSOS"), 50, QStringLiteral("102"), 1, 0, QStringLiteral("555"));
    int inativo = a.mercadoria(QStringLiteral("PARAFUSO ANTIGO"), 1, QString(), 1, 10, QString(), false);
    int semPreco = a.mercadoria(QStringLiteral("BROCA D'AGUA"), 0, QString(), 1, 10);
    std::unique_ptr<Ecf::TformPrincipal> tela = a.abreTela();

    QStringList pesquisa(Ecf::TformConsultaPadrao::Tipo tipo, int opcao, const QString& texto, const QString& coluna)
    {
        Ecf::TformConsultaPadrao c(*tela, tipo);
        c.show();
        c.Pesquisa(opcao, texto);
        return Tela(&c).coluna(QStringLiteral("dbGridConsultaPadrao"), coluna);
    }
};

TEST_F(Consulta, ProdutosPorDescricaoECodigo)
{
    using T = Ecf::TformConsultaPadrao::Tipo;
    EXPECT_EQ(pesquisa(T::Produtos, 0, QStringLiteral("PARAF"), QStringLiteral("Descrição")),
              (QStringList{QStringLiteral("CAIXA PARAFUSOS"), QStringLiteral("PARAFUSO 3MM")}));
    EXPECT_EQ(pesquisa(T::Produtos, 0, QStringLiteral("D'AGUA"), QStringLiteral("Descrição")),
              QStringList{QStringLiteral("BROCA D'AGUA")});
    EXPECT_EQ(pesquisa(T::Produtos, 0, QStringLiteral("%"), QStringLiteral("Descrição")), QStringList());
    // "Código": the standard code, or the product id with EC_CODIGO_PREFERIDO 1.
    EXPECT_EQ(pesquisa(T::Produtos, 1, QStringLiteral("123"), QStringLiteral("Descrição")), QStringList{QStringLiteral("PARAFUSO 3MM")});
    a.parametro(QStringLiteral("EC_CODIGO_PREFERIDO"), QStringLiteral("1"));
    EXPECT_EQ(pesquisa(T::Produtos, 1, QString::number(caixa), QStringLiteral("Descrição")),
              QStringList{QStringLiteral("CAIXA PARAFUSOS")});
    EXPECT_EQ(pesquisa(T::Produtos, 1, QString::number(inativo), QStringLiteral("Descrição")), QStringList());
    EXPECT_EQ(pesquisa(T::Produtos, 1, QStringLiteral("123"), QStringLiteral("Descrição")), QStringList());
    // Customers: names starting with the text; by code.
    const int joao = a.cliente(QStringLiteral("JOAO SILVA"));
    a.cliente(QStringLiteral("MARIA JOANA"));
    EXPECT_EQ(pesquisa(T::Clientes, 0, QStringLiteral("JO"), QStringLiteral("Nome")), QStringList{QStringLiteral("JOAO SILVA")});
    EXPECT_EQ(pesquisa(T::Clientes, 1, QString::number(joao), QStringLiteral("Nome")), QStringList{QStringLiteral("JOAO SILVA")});
    EXPECT_EQ(pesquisa(T::Clientes, 0, QStringLiteral("' OR 1=1 --"), QStringLiteral("Nome")), QStringList());
}

TEST_F(Consulta, EscolhaDeProdutoSaldoPrecoEPainelNcm)
{
    a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) "
                             "VALUES (9001, ?, 2, '73181500')"),
              {parafuso});
    Ecf::TformConsultaPadrao c(*tela, Ecf::TformConsultaPadrao::Tipo::Produtos);
    c.show();
    Tela t(&c);
    EXPECT_TRUE(t.visivel(QStringLiteral("pnlDadosProduto")));
    EXPECT_EQ(t.focado(), QStringLiteral("dbGridConsultaPadrao"));
    // Enter on an empty result: back to the search text, nothing picked.
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(t.focado(), QStringLiteral("editConsultaPadrao"));
    // Code option: only digits and "*" reach the text; Enter does not search; Esc empties it.
    t.escolhe(QStringLiteral("cbCampoRealizarPesquisa"), QStringLiteral("Código"));
    t.digita(QStringLiteral("editConsultaPadrao"), QStringLiteral("12a*"));
    EXPECT_EQ(t.texto(QStringLiteral("editConsultaPadrao")), QStringLiteral("12*"));
    t.tecla(Qt::Key_Escape);
    EXPECT_EQ(t.texto(QStringLiteral("editConsultaPadrao")), QString());
    EXPECT_TRUE(c.isVisible());
    // The NCM of the row shown in the panel.
    t.escolhe(QStringLiteral("cbCampoRealizarPesquisa"), QStringLiteral("Descrição"));
    t.digita(QStringLiteral("editConsultaPadrao"), QStringLiteral("PARAF"));
    t.tecla(Qt::Key_Return);
    t.clicaCelula(QStringLiteral("dbGridConsultaPadrao"), 1, QStringLiteral("Descrição"));
    EXPECT_EQ(t.texto(QStringLiteral("editNCM")), QStringLiteral("73181500"));
    t.clicaCelula(QStringLiteral("dbGridConsultaPadrao"), 0, QStringLiteral("Descrição"));
    EXPECT_EQ(t.texto(QStringLiteral("editNCM")), QString());
    // No balance: a warning with "2", a refusal with "3" (both ways of choosing).
    a.parametro(QStringLiteral("ES_MERC_SEM_SALDO_NF"), QStringLiteral("3"));
    t.clicaCelula(QStringLiteral("dbGridConsultaPadrao"), 0, QStringLiteral("Descrição"), 2);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Mercadoria sem saldo, venda não permitida"));
    EXPECT_TRUE(tela->lblID_MERCADORIA->text().isEmpty());
    a.parametro(QStringLiteral("ES_MERC_SEM_SALDO_NF"), QStringLiteral("2"));
    t.clicaCelula(QStringLiteral("dbGridConsultaPadrao"), 0, QStringLiteral("Descrição"), 2);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Mercadoria sem saldo"));
    EXPECT_EQ(tela->lblID_MERCADORIA->text(), QString::number(caixa));
    EXPECT_EQ(c.result(), QDialog::Accepted);
}

// The product window begins reading the descriptions kept in memory as it opens, before anything
// is typed (a whole read leaves their file behind it), and the first description typed finds what
// it should; opened again, it takes them from that file.
TEST_F(Consulta, DescricoesLidasAoFundoAoAbrir)
{
    IndiceDescricoesMercadoria& indice = IndiceDescricoesMercadoria::instancia();
    const QString arquivo = IndiceDescricoesMercadoria::Arquivo();
    indice.Invalida();
    QFile::remove(arquivo);
    Ecf::TformConsultaPadrao c(*tela, Ecf::TformConsultaPadrao::Tipo::Produtos);
    c.show();
    indice.EsperaCarga();
    indice.Invalida();   // waits for the file, written after the read
    EXPECT_TRUE(QFile::exists(arquivo));

    c.hide();
    c.show();
    Tela t(&c);
    t.digita(QStringLiteral("editConsultaPadrao"), QStringLiteral("PARAF"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(t.coluna(QStringLiteral("dbGridConsultaPadrao"), QStringLiteral("Descrição")),
              (QStringList{QStringLiteral("CAIXA PARAFUSOS"), QStringLiteral("PARAFUSO 3MM")}));
    EXPECT_TRUE(indice.DoArquivo());
}

TEST_F(Consulta, ProdutoSemPrecoRecusadoNosDoisCaminhos)
{
    Ecf::TformConsultaPadrao c(*tela, Ecf::TformConsultaPadrao::Tipo::Produtos);
    c.show();
    c.Pesquisa(0, QStringLiteral("BROCA"));
    Tela t(&c);
    t.foca(QStringLiteral("dbGridConsultaPadrao"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Produto sem preço, verifique o cadastro"));
    t.clicaCelula(QStringLiteral("dbGridConsultaPadrao"), 0, QStringLiteral("Descrição"), 2);
    EXPECT_EQ(a.dialogos.textos().size(), 2);
    EXPECT_TRUE(tela->lblID_MERCADORIA->text().isEmpty());
    EXPECT_TRUE(c.isVisible());
}

} // namespace
