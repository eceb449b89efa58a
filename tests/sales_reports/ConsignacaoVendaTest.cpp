// The consignment note's goods-out print, reached from the sale note window's "Imprimir" with the
// program's own hook (no stand-in): the goods still out per product with their average value, the
// goods wholly returned left out, the note's header.
#include "platform/report/SaidaGravada.h"
#include "sales/formVendaCadastro.h"
#include "sales/reports/ConsignacaoVenda.h"
#include "tests/sales/CenarioJanelaVenda.h"

namespace {

using ConsignacaoTela = CenarioJanelaVenda;

// The question and the window are both answered by handlers queued beforehand, since Modal holds
// the test until the window closes. The figures come from one closed note: pens 5 + 5 - 3 = 7,
// notebook 1 - 1 = 0.
TEST_F(ConsignacaoTela, ImprimirDaNotaMostraAsMercadoriasFora)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (80, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("80"));
    // The ordinary sale type is itself declared the consignment type here, so the note built with
    // venda below counts as one. The next test registers a separate type instead.
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(venda));
    // UPDATE OR INSERT with MATCHING works whether or not row 1 is already there.
    a.executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONFIGURACAO (ID_CONFIGURACAO, RAZAO) VALUES (1, 'A. CASTRELO SEMI JOIAS - EIRELI ME') "
                             "MATCHING (ID_CONFIGURACAO)"));
    // The note's value is the net of the pens: (5 + 5 - 3) * 2.5 = 17.5.
    const int consignada = a.nota(venda, cli, 17.5);
    // Pens sent twice and partly returned; the notebook came back whole.
    a.item(consignada, caneta, 5, 2.5);
    // A second row of the same product, so the print has to add up per product and not list one
    // line per row.
    a.item(consignada, caneta, 5, 2.5);
    a.item(consignada, caneta, -3, 2.5);
    a.item(consignada, caderno, 1, 20);
    // The return is a row with a negative quantity. It cancels the notebook's row above, and a net
    // of 0 is what makes the product wholly returned.
    a.item(consignada, caderno, -1, 20);
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {consignada});

    // The recorder has to exist before the window prints. Its previews and captions are read after
    // Modal has returned.
    SaidaGravada saida;
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Imprimir Mercadorias totalmente devolvidas?"
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnImprimir"));
        // Escape closes the window, which lets Modal return to the test.
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr, ModoNota::Venda);
    // Set before Modal, so that the window opens on this note and the print button has a note to
    // work on.
    janela.IdMovimentoInicial = consignada;
    Dialogos::Modal(janela);

    // An ASSERT, because the lines below index the first preview and would read past an empty
    // list.
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.legendas[0], QStringLiteral("Venda Consignada"));
    const QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Cliente....: JOÃO DA SILVA")));
    // The number is given when the note is created, so the expected text reads it back from the
    // database.
    EXPECT_TRUE(textos.contains(QStringLiteral("Consignação: ") + a.texto(QStringLiteral("SELECT NUMERO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {consignada})));
    EXPECT_TRUE(textos.contains(QStringLiteral("CANETA AZUL")));
    EXPECT_FALSE(textos.contains(QStringLiteral("CADERNO UNIVERSITARIO")));
    // contains() compares whole texts, so this needs a printed "7" on its own and is not met by
    // "17,50".
    EXPECT_TRUE(textos.contains(QStringLiteral("7")));
    // The average is value over quantity still out: (12.50 + 12.50 - 7.50) / 7 = 2.50.
    EXPECT_TRUE(textos.contains(QStringLiteral("2,50")));
    EXPECT_TRUE(textos.contains(QStringLiteral("17,50")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Total Geral:")));
    // Zero pending answers proves that the question was really asked; had it been skipped, the
    // queued reply would still be waiting.
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// The open consignment notes from the menu: every open one with the dates cleared, the period on
// the emission date, the phone as "(DDD)9999-9999".
TEST_F(ConsignacaoTela, ConsignadasAbertasDoMenu)
{
    // A type of its own for consignments, so that a note of the type venda can serve as the one to
    // be left out.
    const int consignacao = a.tipoNota(QStringLiteral("CONSIGNADA"));
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QString::number(consignacao));
    const int maria = a.cliente(QStringLiteral("MARIA D'AJUDA"));
    a.executa(QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (1, ?, 1, '41', '33334444', 'S')"),
              {maria});
    // The four values differ, so each amount found or missing in the print points to one note.
    const int marco = a.nota(consignacao, maria, 150);
    const int abril = a.nota(consignacao, cli, 80);
    const int fechada = a.nota(consignacao, cli, 999);
    a.nota(venda, cli, 777);   // not a consignment
    // The two open notes are dated on either side of 1 April, which the second run uses as its
    // start date.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = ? WHERE ID_MOVIMENTO = ?"), {QDate(2026, 3, 10), marco});
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTEMISSAO = ? WHERE ID_MOVIMENTO = ?"), {QDate(2026, 4, 10), abril});
    // A closing date is what takes this note out of the open ones.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = CURRENT_DATE WHERE ID_MOVIMENTO = ?"), {fechada});

    SaidaGravada saida;
    PrincipalTeste principal(a);
    const QStringList menu = {QStringLiteral("Pré-Venda"), QStringLiteral("Relatórios"), QStringLiteral("Consignadas")};
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The blank mask shows that the window starts without a period, and the March and April
        // notes are both expected in that state.
        EXPECT_EQ(t.texto(QStringLiteral("dtInicial")), QStringLiteral("__/__/____"));
        EXPECT_FALSE(t.visivel(QStringLiteral("cbSituacao")));
        // The chosen order also appears in the report's title, checked below.
        t.escolhe(QStringLiteral("cbOrdem"), QStringLiteral("Valor da Nota"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Nao);   // no export
    principal.menu(menu);
    ASSERT_EQ(saida.previas.size(), 1u);
    QStringList textos = saida.previas[0][0].textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("Relatório das Vendas Consignadas - Ordem de Valor da Nota")));
    EXPECT_TRUE(textos.contains(QStringLiteral("MARIA D'AJUDA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("(41)3333-4444")));
    EXPECT_TRUE(textos.contains(QStringLiteral("230,00")));   // 150,00 + 80,00
    EXPECT_FALSE(textos.contains(QStringLiteral("999,00")));
    EXPECT_FALSE(textos.contains(QStringLiteral("777,00")));

    // Only a start date: from it on.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The digits are typed without separators and stand for 01/04/2026. The end date stays
        // blank, so 10/04 is in and 10/03 is out.
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01042026"));
        t.clica(QStringLiteral("btnImprimir"));
    }));
    a.dialogos.responde(Dialogos::Resposta::Nao);
    principal.menu(menu);
    // Previews accumulate in the recorder, so the second run's print is at index 1.
    ASSERT_EQ(saida.previas.size(), 2u);
    textos = saida.previas[1][0].textos();
    EXPECT_FALSE(textos.contains(QStringLiteral("MARIA D'AJUDA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("80,00")));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);

    // Fone on its own covers the partial cases: an area code without a number gives "(41)" with no
    // dash, and two empty parts give an empty text, not "()".
    const QStringList fones = {ConsignacaoVenda::Fone(QStringLiteral("41"), QStringLiteral("33334444")),
                               ConsignacaoVenda::Fone(QStringLiteral("41"), QString()), ConsignacaoVenda::Fone(QString(), QString())};
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(fones, (QStringList{QStringLiteral("(41)3333-4444"), QStringLiteral("(41)"), QString()}));
}

} // namespace
