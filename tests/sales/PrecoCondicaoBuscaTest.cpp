// F4 in the product search (where the sale is priced by payment form): the current product's sale
// price under every condition, in the condition window opened for looking only.
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

TEST(PrecoCondicaoBusca, F4MostraOPrecoDaMercadoriaEmCadaCondicaoSemEscolher)
{
    AmbienteVenda a;
    a.parametro(QStringLiteral("GE_CONDICAO_FORMA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA) VALUES (5, '3X', 3, 10)"));
    a.mercadoria(QStringLiteral("CADERNO"), 20);
    a.mercadoria(QStringLiteral("MOCHILA"), 90);
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
        // The condition tab gives way to F4.
        EXPECT_FALSE(busca.visivel(QStringLiteral("dbgCondicao")));
        busca.clicaCelula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Descrição"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            EXPECT_EQ(c.texto(QStringLiteral("lValor")), QStringLiteral("Valor Bruto: R$ 90,00"));
            EXPECT_EQ(c.celula(QStringLiteral("dbgCondicao"), 0, QStringLiteral("Cheque")), QStringLiteral("3x33,00"));
            c.foca(QStringLiteral("dbgCondicao"));
            c.tecla(Qt::Key_Return);   // nothing to choose here
            EXPECT_TRUE(c.janela()->isVisible());
            c.clica(QStringLiteral("btnFechar"));
        }));
        busca.foca(QStringLiteral("edtTexto"));
        busca.tecla(Qt::Key_F4);
        busca.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F6);
    EXPECT_EQ(a.dialogos.janelas(), (QStringList{"formEstoqueBusca", "formVendaCondicao"}));
    EXPECT_TRUE(a.dialogos.mensagens().isEmpty());   // Enter asked for no payment form
}
