// Form-like layouts: bands whose height follows their row, a stub on the first page only, a
// footer that only the first page keeps room for, turned texts and fonts that shrink to fit.
#include "platform/report/Diagramacao.h"
#include "platform/report/Medida.h"

#include <gtest/gtest.h>

using namespace Relatorio;

namespace {

// A4, margins 10: 277 mm of room. Rows of 10 mm, except row 0 which is 50 mm.
Definicao formulario(int linhas)
{
    Definicao d;
    auto t = std::make_shared<TabelaMemoria>(QStringList{"N"});
    for (int n = 0; n < linhas; ++n) t->acrescenta({n});
    d.dados = t;
    d.cabecalhoPrimeiraPagina.altura = 20;
    d.cabecalhoPrimeiraPagina.texto({0, 0, 100, 5}, QStringLiteral("CANHOTO"));
    d.cabecalhoPagina.altura = 10;
    d.cabecalhoPagina.sistema({0, 0, 100, 5}, QStringLiteral("fl. {pagina}/{paginas}"));
    d.detalhe.alturaDe = [](const Contexto& c) { return c.valor(QStringLiteral("N")).toInt() == 0 ? 50.0 : 10.0; };
    d.detalhe.campo({0, 0, 20, 5}, QStringLiteral("N"));
    d.rodapePagina.altura = 57;
    d.rodapePagina.imprimeSe = [](const Contexto& c) { return c.pagina == 1; };
    d.rodapePagina.texto({0, 0, 100, 5}, QStringLiteral("DADOS ADICIONAIS")).gira(90);
    return d;
}

} // namespace

TEST(Formulario, BandasComAlturaDaLinhaCanhotoERodapeSoNaPrimeira)
{
    // page 1: 20 stub + 10 header, then 50 + 14 rows of 10 in the 190 mm above the footer (277 - 57)
    // page 2: 10 header and no footer: 26 rows of 10 in 267 mm
    const Documento doc = diagrama(formulario(1 + 14 + 26 + 1));
    ASSERT_EQ(doc.quantidade(), 3);
    EXPECT_EQ(doc[0].contendo(QStringLiteral("CANHOTO")).size(), 1u);
    EXPECT_TRUE(doc[1].contendo(QStringLiteral("CANHOTO")).empty());
    EXPECT_EQ(doc[0].acha(QStringLiteral("14")).size(), 1u);
    EXPECT_TRUE(doc[0].acha(QStringLiteral("15")).empty());
    EXPECT_EQ(doc[1].acha(QStringLiteral("40")).size(), 1u);
    EXPECT_EQ(doc[2].acha(QStringLiteral("41")).size(), 1u);
    EXPECT_EQ(doc[0].acha(QStringLiteral("fl. 1/3")).size(), 1u);
    EXPECT_EQ(doc[2].acha(QStringLiteral("fl. 3/3")).size(), 1u);
    const auto rodape = doc[0].acha(QStringLiteral("DADOS ADICIONAIS"));
    ASSERT_EQ(rodape.size(), 1u);
    EXPECT_DOUBLE_EQ(rodape.front()->rotacao, 90);
    EXPECT_TRUE(doc[1].acha(QStringLiteral("DADOS ADICIONAIS")).empty());
}

TEST(Formulario, FonteReduzidaAteCaber)
{
    Fonte f;
    f.familia = QStringLiteral("Arial");
    f.pontos = 12;
    const QString chave = QStringLiteral("3526 1212 3456 7800 0190 5500 1000 0000 0110 0000 0019");
    const double cheio = Medida::largura(f, chave);
    const double pontos = Medida::pontosQueCabem(f, chave, cheio * 0.7, 5);
    EXPECT_LT(pontos, 12);
    Fonte menor = f;
    menor.pontos = pontos;
    EXPECT_LE(Medida::largura(menor, chave), cheio * 0.7);
    EXPECT_DOUBLE_EQ(Medida::pontosQueCabem(f, chave, 1, 5), 5);   // never below the floor
    EXPECT_GT(Medida::alturaQuebrada(f, chave, cheio / 3), 2.5 * Medida::alturaLinha(f));
}

TEST(Formulario, ElementosCondicionaisEEsticados)
{
    Definicao d;
    auto t = std::make_shared<TabelaMemoria>(QStringList{"N"});
    for (int n = 0; n < 4; ++n) t->acrescenta({n});
    d.dados = t;
    d.detalhe.alturaDe = [](const Contexto& c) { return 5.0 + 5 * c.valor(QStringLiteral("N")).toInt(); };
    d.detalhe.caixa({0, 0, 100, 0}, 0, true).esticado().se([](const Contexto& c) { return c.valor(QStringLiteral("N")).toInt() % 2 == 1; });
    d.detalhe.linha({50, 0}, {50, 0}).esticado();
    const Documento doc = diagrama(d);
    std::vector<double> faixas, linhas;
    for (const ItemPagina& i : doc[0].itens) {
        if (i.tipo == ItemPagina::Tipo::Caixa) faixas.push_back(i.area.height());
        if (i.tipo == ItemPagina::Tipo::Linha) linhas.push_back(i.area.height());
    }
    EXPECT_EQ(faixas, (std::vector<double>{10, 20}));          // rows 1 and 3 only, each as tall as its row
    EXPECT_EQ(linhas, (std::vector<double>{5, 10, 15, 20}));   // a rule down every row
}

// A row pushed to the next page is printed with that page's number, not the one it was measured on.
TEST(Formulario, LinhaQueMudaDePaginaVeONumeroDaNova)
{
    Definicao d;
    auto t = std::make_shared<TabelaMemoria>(QStringList{"N"});
    for (int n = 0; n < 60; ++n) t->acrescenta({n});
    d.dados = t;
    d.detalhe.altura = 10;
    d.detalhe.expressao({0, 0, 50, 5}, [](const Contexto& c) { return QStringLiteral("p%1").arg(c.pagina); });
    const Documento doc = diagrama(d);
    ASSERT_GE(doc.quantidade(), 2);
    for (int p = 0; p < doc.quantidade(); ++p)
        for (const QString& texto : doc[p].textos()) EXPECT_EQ(texto, QStringLiteral("p%1").arg(p + 1));
}
