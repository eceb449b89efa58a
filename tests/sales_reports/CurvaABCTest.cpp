// The ABC curve over a seeded month: ranking by value or quantity with the shares and the running
// share closing at 100 %, two keys (the keys not chosen carrying the first), single products with
// their code and description, a group named with an apostrophe; and the window from its menu (the
// key list in the order ticked, the refusals, the preview).
#include "platform/report/SaidaGravada.h"
#include "sales/reports/CurvaABC.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

using CurvaABC::Chave;

// Seeds two closed March notes that add up to 400,00 and 40 units, and gives the tests a ready
// filter and a one-line text form of the results. By group that is PAPEL 200, ESCRITA 100 + 40 =
// 140 and D'AGUA 60; the expected shares all derive from these sums.
struct CurvaMes : ::testing::Test {
    MesVendas m;
    int caderno = 0;

    void SetUp() override
    {
        const int escrita = m.grupo(QStringLiteral("ESCRITA")), papel = m.grupo(QStringLiteral("PAPEL")), agua = m.grupo(QStringLiteral("D'AGUA"));
        const int caneta = m.produto(QStringLiteral("CANETA"), escrita), garrafa = m.produto(QStringLiteral("GARRAFA"), agua);
        caderno = m.produto(QStringLiteral("CADERNO"), papel);
        const int zeca = m.cliente(QStringLiteral("ZECA"));
        // The header value of 300 matches its items: 10 * 10 + 20 * 10.
        const int n1 = m.notaFechada({m.ana, m.avista, 300, 0, 0, 0, {}, m.dia(5)});
        m.itemCusto(n1, caneta, 10, 10, 5);
        // No value for the last argument here, yet the row must still count with its full 200,00
        // and 20 units.
        m.itemCusto(n1, caderno, 20, 10, std::nullopt);
        const int n2 = m.notaFechada({m.bruno, m.aprazo, 100, 0, 0, 0, {}, m.dia(6)});
        // The note is moved to a second customer, so that ESCRITA is sold to two people and splits
        // when the customer is also a key.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_CLIFOR = ? WHERE ID_MOVIMENTO = ?"), {zeca, n2});
        m.itemCusto(n2, caneta, 4, 10, 5);
        m.itemCusto(n2, garrafa, 6, 10, 3);
        // Never counted: a note of April, an open note and a quote.
        for (const int fora : {m.notaFechada({m.ana, m.avista, 500, 0, 0, 0, {}, QDate(2026, 4, 1)}),
                               m.notaFechada({m.ana, m.avista, 500, 0, 0, 0, m.dia(7), {}}),
                               m.notaFechada({m.ana, m.avista, 500, 0, 0, 0, {}, m.dia(8), m.orcamento})})
            m.itemCusto(fora, caderno, 50, 10, 5);
    }
    // The period is fixed to March and the keys vary; a test changes the remaining fields on the
    // copy it receives.
    CurvaABC::Filtro filtro(QList<Chave> chaves) const
    {
        CurvaABC::Filtro f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        f.chaves = chaves;
        return f;
    }
    // Writes a line as key, value, quantity, share and running share. With coluna2 set, that key
    // column follows the first after a slash; -1 leaves it out. The value has a decimal comma,
    // while the shares come from QString::arg and have a point.
    static QStringList resumo(const std::vector<CurvaABC::Linha>& ls, int coluna2 = -1)
    {
        QStringList r;
        for (const auto& l : ls)
            r << QStringLiteral("%1%2 %3 %4 %5 %6")
                     .arg(l.chaves[0], coluna2 >= 0 ? QLatin1Char('/') + l.chaves[coluna2] : QString(), l.venda.formatado(2, false))
                     .arg(l.quantidade)
                     .arg(l.percentual, 0, 'f', 2)
                     .arg(l.acumulado, 0, 'f', 2);
        return r;
    }
};

TEST_F(CurvaMes, ParticipacaoEAcumuladoPorValorEQuantidade)
{
    CurvaABC::Filtro f = filtro({Chave::Grupo});
    // Shares are taken of 400: 200 is 50 %, 140 is 35 % and 60 is 15 %, so the running share goes
    // 50, 85, 100.
    EXPECT_EQ(resumo(CurvaABC::Linhas(f)), (QStringList{"PAPEL 200,00 20 50.00 50.00", "ESCRITA 140,00 14 35.00 85.00",
                                                         "D'AGUA 60,00 6 15.00 100.00"}));
    // Each unit sells at 10, so the shares of the 40 units equal those by value: 20, 14 and 6
    // units give 50, 35 and 15 %.
    f.porQuantidade = true;
    EXPECT_EQ(resumo(CurvaABC::Linhas(f)), (QStringList{"PAPEL 200,00 20 50.00 50.00", "ESCRITA 140,00 14 35.00 85.00",
                                                         "D'AGUA 60,00 6 15.00 100.00"}));
    // Group and customer: every key column not chosen carries the group.
    f = filtro({Chave::Grupo, Chave::Cliente});
    const auto linhas = CurvaABC::Linhas(f);
    // Column 5 holds the customer. Ranking is over the pairs, not within a group, so D'AGUA/ZECA
    // with 60 comes between the two ESCRITA lines of 100 and 40.
    EXPECT_EQ(resumo(linhas, 5), (QStringList{"PAPEL/JOANA D'ARC 200,00 20 50.00 50.00", "ESCRITA/JOANA D'ARC 100,00 10 25.00 75.00",
                                               "D'AGUA/ZECA 60,00 6 15.00 90.00", "ESCRITA/ZECA 40,00 4 10.00 100.00"}));
    EXPECT_EQ(linhas[0].chaves[2], QStringLiteral("PAPEL"));
    // A group named with an apostrophe.
    f = filtro({Chave::Grupo});
    // The filter also narrows the total, so the group's 60,00 becomes 100 % and not 15 %.
    f.grupo = QStringLiteral("D'AGUA");
    EXPECT_EQ(resumo(CurvaABC::Linhas(f)), QStringList{"D'AGUA 60,00 6 100.00 100.00"});
    // Single products: the standard code padded to ten, then the description.
    f = filtro({Chave::Mercadoria});
    const auto produtos = CurvaABC::Linhas(f);
    ASSERT_EQ(produtos.size(), 3u);
    // The code fills the first ten characters whatever its length, so the rest starts with the
    // separating space.
    EXPECT_EQ(produtos[0].descricao.mid(10), QStringLiteral(" CADERNO"));
    // The code is generated by the seed, so it is looked up in the view; trimming removes the
    // padding before the comparison.
    EXPECT_EQ(produtos[0].descricao.left(10).trimmed(),
              m.texto(QStringLiteral("SELECT CODIGO_PADRAO FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"), {caderno}));
    // The refusals.
    EXPECT_EQ(CurvaABC::Recusa(filtro({})), QStringLiteral("Marque pelo menos um agrupamento!"));
    // Customer and product exclude each other as keys, while group and customer above are accepted
    // together.
    EXPECT_EQ(CurvaABC::Recusa(filtro({Chave::Cliente, Chave::Mercadoria})), QStringLiteral("Marque apenas Cliente ou Mercadoria!"));
}

TEST_F(CurvaMes, JanelaDoMenu)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        // Subgrupo is ticked before Grupo on purpose: the key text must follow the ticking order.
        t.marca(QStringLiteral("cbSubgrupo"), true);
        t.marca(QStringLiteral("cbGrupo"), true);
        EXPECT_EQ(t.texto(QStringLiteral("edChaves")), QStringLiteral("Subgrupo/Grupo/"));
        // Ticking Mercadoria drops the keys already ticked, leaving it alone in the list.
        t.marca(QStringLiteral("cbMercadoria"), true);
        EXPECT_EQ(t.texto(QStringLiteral("edChaves")), QStringLiteral("Mercadoria/"));
        // The earlier keys do not come back when Mercadoria is unticked, so the list is now empty
        // and the next print is refused.
        t.marca(QStringLiteral("cbMercadoria"), false);
        t.clica(QStringLiteral("btnImprimir"));   // no key
        t.marca(QStringLiteral("cbGrupo"), true);
        // The window stays usable after the refusal. This second click yields the single preview
        // expected below.
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Curva ABC")});
    EXPECT_TRUE(m.dialogos.textos().contains(QStringLiteral("Marque pelo menos um agrupamento!")));
    ASSERT_EQ(saida.previas.size(), 1u);
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Curva ABC")));
    EXPECT_TRUE(textos.contains(QStringLiteral("% Acum.")));
    // The running share of the last line, printed with a decimal comma and the percent sign.
    EXPECT_TRUE(textos.contains(QStringLiteral("100,00%")));
    EXPECT_TRUE(textos.contains(QStringLiteral("400,00")));   // "Total Venda:"
}

} // namespace
