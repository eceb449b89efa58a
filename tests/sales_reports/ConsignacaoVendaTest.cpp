// The consignment note's goods-out print, reached from the sale note window's "Imprimir" with the
// program's own hook (no stand-in): the goods still out per product with their average value, the
// goods wholly returned left out, the note's header.
#include "platform/report/SaidaGravada.h"
#include "sales/formVendaCadastro.h"
#include "tests/sales/CenarioJanelaVenda.h"

namespace {

using ConsignacaoTela = CenarioJanelaVenda;

TEST_F(ConsignacaoTela, ImprimirDaNotaMostraAsMercadoriasFora)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (80, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("80"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(venda));
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO) VALUES (1, 'A. CASTRELO SEMI JOIAS - EIRELI ME') "
                             "MATCHING (ID_CONFIGURACAO)"));
    const int consignada = a.nota(venda, cli, 17.5);
    // Pens sent twice and partly returned; the notebook came back whole.
    a.item(consignada, caneta, 5, 2.5);
    a.item(consignada, caneta, 5, 2.5);
    a.item(consignada, caneta, -3, 2.5);
    a.item(consignada, caderno, 1, 20);
    a.item(consignada, caderno, -1, 20);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {consignada});

    SaidaGravada saida;
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Imprimir Mercadorias totalmente devolvidas?"
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr, ModoNota::Venda);
    janela.IdMovimentoInicial = consignada;
    Dialogos::Modal(janela);

    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.legendas[0], QStringLiteral("Venda Consignada"));
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Cliente....: JOÃO DA SILVA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Consignação: ") + a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {consignada})));
    EXPECT_TRUE(textos.contains(QStringLiteral("CANETA AZUL")));
    EXPECT_FALSE(textos.contains(QStringLiteral("CADERNO UNIVERSITARIO")));
    EXPECT_TRUE(textos.contains(QStringLiteral("7")));
    EXPECT_TRUE(textos.contains(QStringLiteral("2,50")));
    EXPECT_TRUE(textos.contains(QStringLiteral("17,50")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Total Geral:")));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

} // namespace
