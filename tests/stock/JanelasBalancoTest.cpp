// The count windows as the user meets them, opened from the main menu: typing a page, the
// adjustment, the products nobody counted, the label export; the consultation; the purge and the
// restore of the saved balances.
#include "stock/RotinasBalanco.h"
#include "stock/RotinasEstoque.h"
#include "stock/etiquetas/Etiquetas.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

struct AmbienteJanelasBalanco : AmbienteMovimento {
    int compra = 0, un = 0, ana = 0;
    AmbienteJanelasBalanco()
    {
        compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("E"));
        un = grade(QStringLiteral("UN"));
        parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(un));
        ana = criaUsuario(QStringLiteral("ANA"), QStringLiteral("a-1"), 1);
    }
    int produto(const QString& nome, double saldo)
    {
        const int id = mercadoria(nome);
        linhaGrade(id, un);
        if (saldo != 0) item(movimento(QStringLiteral("2"), compra), id, saldo, un);
        ReprocessaSaldoMercadoria(id);
        return id;
    }
};

const QStringList kBalanco{QStringLiteral("Estoque"), QStringLiteral("Balanço"), QStringLiteral("Lançar Balanço")};

} // namespace

TEST(JanelasBalanco, PaginaDigitadaAcertadaNaoLancadasZeradasEEtiquetas)
{
    AmbienteJanelasBalanco amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 10);
    const int martelo = amb.produto(QStringLiteral("MARTELO"), 4);
    PrincipalTeste principal(amb);

    // Released without a password the typist would be unknown.
    principal.menu(kBalanco);
    EXPECT_TRUE(amb.dialogos.janelas().isEmpty());
    EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("O menu \"Lançar Balanço\" tem que estar configurado")));

    amb.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Gerenciar Saldos"), QStringLiteral("Lançar Balanço"), 2);
    amb.dialogos.digita(QStringLiteral("a-1"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Balanço - Digitador: ANA"));
        // A page needs its counter.
        t.digita(QStringLiteral("edtPagina"), QStringLiteral("1"));
        t.clica(QStringLiteral("Confirmar"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Todos os dados são obrigatórios!"));
        t.escolhe(QStringLiteral("dblConferente"), QStringLiteral("ANA"));
        t.clica(QStringLiteral("Confirmar"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbIncluir")));

        t.digita(QStringLiteral("edtCodigo"), QString::number(prego));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("PREGO"));
        t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("7"));
        t.clica(QStringLiteral("Adicionar"));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("999999"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Código não encontrado!"));
        EXPECT_EQ(t.titulos(QStringLiteral("dbgLote")),
                  (QStringList{"Código", "Referência", "Descrição", "Saldo Grade", "Novo Saldo", "Diferença", "Contador", "Digitador",
                               "Página"}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), QStringList{QStringLiteral("7,00")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Diferença")), QStringList{QStringLiteral("-3,00")});
        EXPECT_EQ(t.texto(QStringLiteral("lblTotal")), QStringLiteral("Total de itens: 7,00"));

        // The adjustment asks who adjusts, then the page question.
        amb.dialogos.digita(QStringLiteral("a-1"));
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Acertar Estoque"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Acerto do Balanço efetuado com sucesso!"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 0);
        EXPECT_TRUE(t.texto(QStringLiteral("mmProcessamento")).contains(QStringLiteral("Acertando PREGO")));

        // The products nobody counted: printed, then put on page 9999 with count 0.
        t.clica(QStringLiteral("BtnImprimir"));
        t.clica(QStringLiteral("rbNaoLancadas"));
        amb.dialogos.naJanela([](QDialog& impressao) {
            EXPECT_EQ(impressao.objectName(), QStringLiteral("formgeImpressao"));
            return 0;
        });
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImprimir2"));
        EXPECT_EQ(t.texto(QStringLiteral("edtPagina")), QStringLiteral("9999"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Descrição")), QStringList{QStringLiteral("MARTELO")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), QStringList{QStringLiteral("0,00")});

        // The counted goods go to the label batch and the label window opens on them.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& etiquetas) {
            EXPECT_EQ(etiquetas.janela()->objectName(), QStringLiteral("formEtiquetaMercadoria"));
            etiquetas.tecla(Qt::Key_Escape);
        }));
        t.janela()->findChild<QAction*>(QStringLiteral("Enviarmercadoriasparaolotedeetiqueta1"))->trigger();
        const std::vector<Etiquetas::ItemLote> lote = Etiquetas::LeLote();
        ASSERT_EQ(lote.size(), 1u);
        EXPECT_EQ(lote[0].id, martelo);
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu(kBalanco);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(prego, amb.un), 7);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ID_VENDEDOR FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {MovimentoAcertoGrade}).toInt(),
              amb.ana);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_BALANCO WHERE PAGINA = 9999 AND ID_MERCADORIA = ?"), {martelo}).toInt(), 1);
}
