// The promotion leaflets window opened from its menu: a leaflet saved with its checks, products
// searched (the typed text taken literally) and added at the leaflet's price with its period, an
// item removed, an inactive leaflet gone from the list, and a deleted leaflet's items with it.
#include "stock/Folheto.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

struct FolhetoTela : ::testing::Test {
    AmbienteVenda a;
    int caneta = a.mercadoria(QStringLiteral("CANETA AZUL"), 2.5, 10);
    int canetaVermelha = a.mercadoria(QStringLiteral("CANETA VERMELHA"), 2.8, 10);
    int aspas = a.mercadoria(QStringLiteral("D'AGUA SABONETE"), 3, 10);
    int itens() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM EST_FOLHETO_ITENS")).toInt(); }
};

TEST_F(FolhetoTela, FolhetoEItensMantidosPelaJanela)
{
    PrincipalTeste principal(a);
    const QDate hoje = QDate::currentDate();
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.linhas(QStringLiteral("dbgFolheto")), 0);
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnAlterar")));
        t.clica(QStringLiteral("btnNovo"));
        t.clica(QStringLiteral("btnSalvar"));   // no name
        EXPECT_EQ(t.focado(), QStringLiteral("dbeNome"));
        t.digita(QStringLiteral("dbeNome"), QStringLiteral("ofertas da semana"));
        t.tecla(Qt::Key_Return);   // Enter walks the fields
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDataInicio"));
        t.clica(QStringLiteral("btnSalvar"));   // no start date
        t.digita(QStringLiteral("dbeDataInicio"), hoje.toString(QStringLiteral("ddMMyyyy")));
        t.clica(QStringLiteral("btnSalvar"));   // no end date
        t.digita(QStringLiteral("dbeDataFim"), hoje.addDays(7).toString(QStringLiteral("ddMMyyyy")));
        t.clica(QStringLiteral("btnSalvar"));
        ASSERT_EQ(t.linhas(QStringLiteral("dbgFolheto")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgFolheto"), 0, QStringLiteral("Descrição")), QStringLiteral("OFERTAS DA SEMANA"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgFolheto"), 0, QStringLiteral("Dt.Final")), hoje.addDays(7).toString(QStringLiteral("dd/MM/yyyy")));

        // Products of the leaflet: a search by the beginning of the description.
        t.clicaCelula(QStringLiteral("dbgFolheto"), 0, QStringLiteral("Descrição"), 2);
        EXPECT_TRUE(t.visivel(QStringLiteral("gbItens")));
        t.digita(QStringLiteral("edtPesquisa"), QStringLiteral("CANETA"));
        t.clica(QStringLiteral("btnPesquisar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgPesquisa"), QStringLiteral("Descrição")),
                  (QStringList {QStringLiteral("CANETA AZUL"), QStringLiteral("CANETA VERMELHA")}));
        t.digita(QStringLiteral("edtPreco"), QStringLiteral("abc"));
        t.clica(QStringLiteral("btnIncluir"));
        EXPECT_EQ(itens(), 0);
        t.digita(QStringLiteral("edtPreco"), QStringLiteral("1,99"));
        t.clica(QStringLiteral("btnIncluir"));
        ASSERT_EQ(t.linhas(QStringLiteral("dbgItens")), 1);
        EXPECT_EQ(t.celula(QStringLiteral("dbgItens"), 0, QStringLiteral("Preço Folheto")), QStringLiteral("1,99"));
        // An apostrophe is only text.
        t.digita(QStringLiteral("edtPesquisa"), QStringLiteral("D'AGUA"));
        t.clica(QStringLiteral("btnPesquisar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgPesquisa"), QStringLiteral("Descrição")), QStringList {QStringLiteral("D'AGUA SABONETE")});
        t.digita(QStringLiteral("edtPreco"), QStringLiteral("2,50"));
        t.clica(QStringLiteral("btnIncluir"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgItens")), 2);
        t.clicaCelula(QStringLiteral("dbgItens"), 1, QStringLiteral("Descrição"));
        t.clica(QStringLiteral("btnExcluirItem"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Descrição")), QStringList {QStringLiteral("CANETA AZUL")});

        // The leaflet extended: the item added keeps the period it was added with.
        t.clica(QStringLiteral("btnAlterar"));
        t.digita(QStringLiteral("dbeDataFim"), hoje.addDays(14).toString(QStringLiteral("ddMMyyyy")));
        t.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgFolheto"), 0, QStringLiteral("Dt.Final")), hoje.addDays(14).toString(QStringLiteral("dd/MM/yyyy")));
        t.clicaCelula(QStringLiteral("dbgFolheto"), 0, QStringLiteral("Descrição"));   // its items read again
        EXPECT_EQ(t.celula(QStringLiteral("dbgItens"), 0, QStringLiteral("Dt.Final")), hoje.addDays(7).toString(QStringLiteral("dd/MM/yyyy")));

        // Inactive: gone from the list.
        t.clica(QStringLiteral("btnAlterar"));
        t.escolhe(QStringLiteral("dbcStatus"), QStringLiteral("N"));
        t.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgFolheto")), 0);
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Folheto")});
    EXPECT_EQ(a.dialogos.textos(), (QStringList {QStringLiteral("Informe um nome para a promoção"),
                                                 QStringLiteral("Informe um nome data inicial para a promoção"),
                                                 QStringLiteral("Informe um nome data final para a promoção"),
                                                 QStringLiteral("'abc' não é um valor válido")}));
    // The item keeps the leaflet's period and price.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT ID_MERCADORIA || '|' || DATA_INICIO || '|' || DATA_FIM FROM EST_FOLHETO_ITENS")),
              QStringLiteral("%1|%2|%3").arg(caneta).arg(hoje.toString(Qt::ISODate), hoje.addDays(7).toString(Qt::ISODate)));

    // Deleting a leaflet takes its items along.
    const int id = a.valor(QStringLiteral("SELECT ID_FOLHETO FROM EST_FOLHETO")).toInt();
    ExcluiFolheto(id);
    EXPECT_EQ(itens(), 0);
}

} // namespace
