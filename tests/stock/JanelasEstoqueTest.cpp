// The stock windows as the user meets them: the manual adjustment, the production and the stock card.
#include "framework/Sessao.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueAcerto.h"
#include "stock/formEstoqueFabricar.h"
#include "stock/formEstoqueMovimento.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <gtest/gtest.h>

namespace {

struct AmbienteJanelas : AmbienteMovimento {
    int venda = 0, compra = 0;
    AmbienteJanelas()
    {
        venda = tipoNota(QStringLiteral("VENDA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
        compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                          QStringLiteral("E"));
    }
};

} // namespace

TEST(JanelasEstoque, AcertoManualDe10Para7LancaTresComQuemAutorizou)
{
    AmbienteJanelas amb;
    const int produto = amb.mercadoria(QStringLiteral("MARTELO"));
    amb.item(amb.movimento(QStringLiteral("2"), amb.compra), produto, 10);
    ReprocessaSaldoMercadoria(produto);
    const int gerente = amb.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-123"), 1);

    // Released without a password: the adjuster would be unknown.
    AbreAcertoEstoque(nullptr, produto, QStringLiteral("formEstoqueBusca"), 99);
    EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("O botão de \"Acerto de Estoque\" tem que estar configurado")));
    // A note window holding the movement datasets.
    amb.ens->qryMovimentoSaidaTag = 99;
    AbreAcertoEstoque(nullptr, produto, QStringLiteral("formEstoqueBusca"), 99);
    EXPECT_EQ(amb.dialogos.textos().last(),
              QStringLiteral("Não é possível fazer acerto de estoque com a tela de\rnota de Venda Ativa!"));
    amb.ens->qryMovimentoSaidaTag = 0;
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE TIPO = '4'")).toInt(), 0);

    amb.defineDireito(1, QStringLiteral("formEstoqueBusca"), QStringLiteral("BOTAO"), QStringLiteral("Acerto de Estoque"), 2);
    amb.dialogos.digita(QStringLiteral("g-123"));
    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_FALSE(t.visivel(QStringLiteral("rgTipo")) && t.texto(QStringLiteral("edtSaldoAtual")).isEmpty());
        t.clica(QStringLiteral("rbSaldo"));
        EXPECT_EQ(t.texto(QStringLiteral("edtSaldoAtual")), QStringLiteral("10,00"));
        t.digita(QStringLiteral("edtNovoSaldo"), QStringLiteral("7"));
        t.clica(QStringLiteral("Salvar"));
    }));
    AbreAcertoEstoque(nullptr, produto, QStringLiteral("formEstoqueBusca"), 99);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT QUANTIDADE || '|' || ID_VENDEDOR FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                        {MovimentoAcertoSaldo})
                  .toString(),
              QStringLiteral("3.00000|%1").arg(gerente));
    EXPECT_DOUBLE_EQ(amb.saldo(produto), 7);
}

TEST(JanelasEstoque, FabricacaoConsomeComponentesERetiradaDevolve)
{
    AmbienteJanelas amb;
    const int g = amb.grade(QStringLiteral("UN"));
    const int bolo = amb.mercadoria(QStringLiteral("BOLO"), 30, 12);
    const int farinha = amb.mercadoria(QStringLiteral("FARINHA"), 5, 2);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET UNIDADEFABRICACAO = 10 WHERE ID_MERCADORIA = ?"), {bolo});
    amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) "
                               "VALUES (1, ?, ?, 2)"),
                {bolo, farinha});
    amb.criaUsuario(QStringLiteral("PADEIRO"), QString(), 1);
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));

    TformEstoqueFabricar janela(nullptr, 1, bolo);
    Tela t(&janela);
    t.digita(QStringLiteral("edtQte"), QStringLiteral("0"));
    t.clica(QStringLiteral("Fabricar"));
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Quantidade inválida!"));
    t.digita(QStringLiteral("edtQte"), QStringLiteral("5"));
    t.clica(QStringLiteral("Fabricar"));
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Grade inválida!"));
    t.escolhe(QStringLiteral("dblGrade"), QStringLiteral("UN"));
    t.escolhe(QStringLiteral("dblProdutivo"), QStringLiteral("PADEIRO"));
    t.clica(QStringLiteral("Fabricar"));
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Fabricação efetuada com sucesso!!!"));
    EXPECT_DOUBLE_EQ(amb.saldo(bolo), 5);
    EXPECT_DOUBLE_EQ(amb.saldo(farinha), -1);   // 2 per set of 10, times 5
    EXPECT_DOUBLE_EQ(amb.saldoGrade(bolo, g), 5);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(NUMERO) FROM ENS_MOVIMENTO WHERE TIPO = '6'")).toString(), QStringLiteral("000001"));

    TformEstoqueFabricar lista(nullptr, 2);
    Tela l(&lista);
    EXPECT_EQ(l.coluna(QStringLiteral("dbgFabricacao"), QStringLiteral("Descrição")), QStringList{QStringLiteral("BOLO")});
    EXPECT_EQ(l.celula(QStringLiteral("dbgFabricacao"), 0, QStringLiteral("Produtivo")), QStringLiteral("PADEIRO"));
    l.clica(QStringLiteral("Excluir"));
    EXPECT_EQ(l.linhas(QStringLiteral("dbgFabricacao")), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")).toInt(), 0);
    EXPECT_DOUBLE_EQ(amb.saldo(bolo), 0);
    EXPECT_DOUBLE_EQ(amb.saldo(farinha), 0);
}

TEST(JanelasEstoque, FichaMostraSaldoCorrenteESaldoAnteriorDoPeriodo)
{
    AmbienteJanelas amb;
    const int produto = amb.mercadoria(QStringLiteral("SERROTE"));
    auto datado = [&](const QString& tipo, int tipoNota, double qtde, const QString& data) {
        const int mov = amb.movimento(tipo, tipoNota);
        const int it = amb.item(mov, produto, qtde);
        amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?"),
                    {QDate::fromString(data, QStringLiteral("dd/MM/yyyy")), it});
    };
    datado(QStringLiteral("2"), amb.compra, 10, QStringLiteral("01/03/2026"));
    datado(QStringLiteral("3"), amb.venda, 3, QStringLiteral("05/03/2026"));
    datado(QStringLiteral("3"), amb.venda, -1, QStringLiteral("10/03/2026"));   // goods back

    TformEstoqueMovimento janela(nullptr, produto);
    Tela t(&janela);
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Saldo")),
              (QStringList{QStringLiteral("10,00"), QStringLiteral("7,00"), QStringLiteral("8,00")}));
    EXPECT_EQ(t.texto(QStringLiteral("lblEntrada")), QStringLiteral("10,00"));
    EXPECT_EQ(t.texto(QStringLiteral("lblSaida")), QStringLiteral("-3,00"));
    EXPECT_EQ(t.texto(QStringLiteral("lblDevolucao")), QStringLiteral("1,00"));

    t.digita(QStringLiteral("edtDtIni"), QStringLiteral("04032026"));
    t.clica(QStringLiteral("Filtrar"));
    EXPECT_EQ(t.texto(QStringLiteral("edtSaldoAnterior")), QStringLiteral("10,00"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Saldo")),
              (QStringList{QStringLiteral("7,00"), QStringLiteral("8,00")}));
    EXPECT_EQ(t.texto(QStringLiteral("lblEntrada")), QStringLiteral("0,00"));
}
