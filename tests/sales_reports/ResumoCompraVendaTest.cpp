// The buy/sell summary over a seeded month: goods sold and their cost (services, a 'CONF' note and
// quotes left out), the purchase total by kind, situation and date, the stock's value; and the
// window from its menu with the "Sair NF tipo 1:" question.
#include "platform/report/SaidaGravada.h"
#include "sales/reports/ResumoCompraVenda.h"
#include "tests/sales_reports/MesVendas.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

using namespace ResumoCompraVenda;

// Checks the buy/sell summary's figures against a small set of notes and products whose right
// answers can be worked out by hand. GoogleTest builds a new fixture and runs SetUp before each
// test, so all three start from the same seed. Two tests call Calcula directly with a filter for
// March 2026; the third reaches the same figures through the menu, the window and the recorded
// previews. Most seeded rows exist to be left out of some total, so changing one value can shift
// expectations in several tests.
struct CompraVendaMes : ::testing::Test {
    MesVendas m;

    // GERAPARCELA is 'S' for every kind, so the kinds made here differ only in the two stock flags
    // and in the settings that name them.
    int tipoEntrada(const char* nome, const char* baixaSaldo, const char* baixaGrade)
    {
        const int t = m.tipoNota(QString::fromLatin1(nome));
        m.executa(QStringLiteral("UPDATE GER_TIPONOTA SET BAIXASALDO = ?, BAIXAGRADE = ?, GERAPARCELA = 'S' WHERE CODTIPONOTA = ?"),
                  {QString::fromLatin1(baixaSaldo), QString::fromLatin1(baixaGrade), t});
        return t;
    }
    // Turns a note into a purchase by setting TIPO to '2'. Issue and entry dates are separate so
    // that a note can fall inside the month by one and outside it by the other.
    void entrada(int tipo, double valor, const QDate& emissao, const QDate& entrada, bool fechada = true)
    {
        const int id = m.nota(tipo, m.cliente_, valor);
        // An open note binds a null QVariant typed as a date, which writes NULL to DTFECHAMENTO; a
        // closed one closes on its entry date.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TIPO = '2', DTEMISSAO = ?, DTENTRADA = ?, DTFECHAMENTO = ? WHERE ID_MOVIMENTO = ?"),
                  {emissao, entrada, fechada ? QVariant(entrada) : QVariant(QMetaType(QMetaType::QDate)), id});
    }

    void SetUp() override
    {
        const int g = m.grupo(QStringLiteral("ESCRITA"));
        const int caneta = m.produto(QStringLiteral("CANETA"), g);
        // Stock: 5 at 12,00 (cost 7,00) and a product with a negative balance that is left out.
        const int estojo = m.mercadoria(QStringLiteral("ESTOJO"), 12, 5);
        m.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOCUSTO = 7 WHERE ID_MERCADORIA = ?"), {estojo});
        // Counted, this balance would take 3 × 50,00 off the stock's 60,00 and leave it at -90,00.
        m.mercadoria(QStringLiteral("FALTA"), 50, -3);

        const int n1 = m.notaFechada({m.ana, m.avista, 280, 20, 0, 0, {}, m.dia(5)});
        m.itemCusto(n1, caneta, 10, 28, 5.5);
        m.itemCusto(n1, estojo, 1, 0, 4);
        // The product is part of the condition so that only this line becomes a service and the
        // pens stay goods. Its cost of 4 would otherwise raise the total from 55,00 to 59,00.
        m.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET TIPO = 'S' WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"), {n1, estojo});
        const int conf = m.notaFechada({m.ana, m.avista, 100, 0, 0, 0, {}, m.dia(6)});
        m.itemCusto(conf, caneta, 1, 100, 30);
        // The note keeps its 100,00 in the sales but its cost of 30 stays out; counted, the cost
        // would be 85,00.
        m.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = 'CONF' WHERE ID_MOVIMENTO = ?"), {conf});
        const int quote = m.notaFechada({m.ana, m.avista, 500, 0, 0, 0, {}, m.dia(7), m.orcamento});
        m.itemCusto(quote, caneta, 1, 500, 90);
        // Closed on the day after the period ends, so an end date off by one would show as 400,00
        // in sales.
        m.notaFechada({m.ana, m.avista, 40, 0, 0, 0, {}, QDate(2026, 4, 1)});

        const int compra = tipoEntrada("COMPRA", "S", "S"), naoContabil = tipoEntrada("REMESSA", "N", "N");
        const int foraEstab = tipoEntrada("FORA", "N", "N"), emprestimo = tipoEntrada("EMPRESTIMO", "S", "S");
        // These two kinds carry the same flags as REMESSA and COMPRA; only the codes stored in
        // these settings set them apart.
        m.parametro(QStringLiteral("EC_NOTA_FORA_ESTAB"), QString::number(foraEstab));
        m.parametro(QStringLiteral("ES_NOTA_EMPRESTIMO"), QString::number(emprestimo));
        // Issued in February and received in March: it counts by entry date and drops out by issue
        // date.
        entrada(compra, 1000, QDate(2026, 2, 27), m.dia(2));
        entrada(compra, 300, m.dia(9), m.dia(9), false);
        entrada(naoContabil, 200, m.dia(10), m.dia(10));
        entrada(foraEstab, 50, m.dia(11), m.dia(11));
        entrada(emprestimo, 70, m.dia(12), m.dia(12));
    }
    Filtro marco() const
    {
        Filtro f;
        f.inicio = m.dia(1);
        f.fim = m.dia(31);
        return f;
    }
};

TEST_F(CompraVendaMes, TotaisDoMes)
{
    QStringList passos;
    const Totais t = Calcula(marco(), [&](const QString& p) { passos << p; });
    EXPECT_EQ(t.valorVenda.formatado(), QStringLiteral("360,00"));    // 260 + 100 ('CONF'), no quote
    EXPECT_EQ(t.valorCusto.formatado(), QStringLiteral("55,00"));     // 10 × 5,50; service and 'CONF' out
    EXPECT_EQ(t.lucro.formatado(), QStringLiteral("305,00"));
    EXPECT_EQ(t.vendas.formatado(), QStringLiteral("360,00"));
    EXPECT_EQ(t.compras.formatado(), QStringLiteral("1.000,00"));
    EXPECT_EQ(t.estoqueVenda.formatado(), QStringLiteral("60,00"));
    EXPECT_EQ(t.estoqueCusto.formatado(), QStringLiteral("35,00"));
    EXPECT_EQ(t.lucroEstoque.formatado(), QStringLiteral("25,00"));
    // The callback runs once per progress step, five in a full calculation.
    EXPECT_EQ(passos.size(), 5);

    // A month without sales: zeros in the sales blocks, the stock as it stands.
    Filtro vazio;
    // Both ends on the same day make a one-day period, well before any seeded note.
    vazio.inicio = vazio.fim = QDate(2025, 1, 1);
    const Totais z = Calcula(vazio);
    EXPECT_TRUE(z.valorVenda.isZero() && z.valorCusto.isZero() && z.compras.isZero());
    EXPECT_EQ(z.estoqueVenda.formatado(), QStringLiteral("60,00"));
}

TEST_F(CompraVendaMes, ComprasPorTipoSituacaoEData)
{
    struct Caso {
        Tipo tipo;
        bool tipo1;
        Situacao situacao;
        bool porEmissao;
        const char* compras;
    };
    // The 50,00 of FORA is missing from the non-accounting 200,00 but present under Todas: 1000 +
    // 200 + 50 = 1.250,00. With notaTipo1 the stock-moving purchase joins in: 200 + 1000 =
    // 1.200,00.
    for (const Caso& c : {Caso{Tipo::Contabil, false, Situacao::Encerradas, false, "1.000,00"},
                          Caso{Tipo::Contabil, false, Situacao::Encerradas, true, "0,00"},   // issued in February
                          Caso{Tipo::Contabil, false, Situacao::Ativas, false, "300,00"},
                          Caso{Tipo::Contabil, false, Situacao::Todas, false, "1.300,00"},
                          Caso{Tipo::NaoContabil, false, Situacao::Encerradas, false, "200,00"},
                          Caso{Tipo::NaoContabil, true, Situacao::Encerradas, false, "1.200,00"},
                          Caso{Tipo::Todas, false, Situacao::Encerradas, false, "1.250,00"}}) {   // never the loan kind
        Filtro f = marco();
        f.tipo = c.tipo;
        f.notaTipo1 = c.tipo1;
        f.situacao = c.situacao;
        f.porEmissao = c.porEmissao;
        EXPECT_EQ(Calcula(f).compras.formatado(), QString::fromLatin1(c.compras)) << int(c.tipo) << c.tipo1 << int(c.situacao);
    }
}

TEST_F(CompraVendaMes, JanelaDoMenuPerguntaATipo1)
{
    SaidaGravada saida;
    PrincipalTeste principal(m);
    // One queued answer for each print, in order: 1 is "Sim", 0 stands for Esc. They must be
    // queued before the menu opens the window.
    m.dialogos.escolhe(1).escolhe(0);
    m.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01032026"));
        t.digita(QStringLiteral("dtFinal"), QStringLiteral("31032026"));
        t.escolhe(QStringLiteral("cbTipo"), QStringLiteral("Não Contábil"));
        t.clica(QStringLiteral("btnImprimir"));   // "Sim": the stock-moving notes too
        t.clica(QStringLiteral("btnImprimir"));   // closed with Esc: as "Não"
        EXPECT_TRUE(t.texto(QStringLiteral("memoProgresso")).contains(QStringLiteral("Totalizando compras...")));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Resumo")});
    // An ASSERT, because the lines below index both previews.
    ASSERT_EQ(saida.previas.size(), 2u);
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Movimento das Mercadorias - 01/03/2026 à 31/03/2026")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Valor das Notas de Compras:")));
    EXPECT_TRUE(textos.contains(QStringLiteral("R$ 1.200,00")));
    EXPECT_TRUE(textos.contains(QStringLiteral("R$ 305,00")));
    // The second print drops the 1.000,00 purchase and leaves the 200,00 of REMESSA.
    EXPECT_TRUE(saida.previas[1][0].textos().contains(QStringLiteral("R$ 200,00")));
}

} // namespace
