// The sale list and the credit desk as the user meets them: the list opened by "Pré-Venda" (F7),
// searched with a quote in the text, its selection summed and a saved note opened again; the main
// window's "ANÁLISE PENDENTE" panel opening the release window, where a request is taken and
// released under the cash password; the counter sale asking for and then using a release; a company
// pre-registered from the customers menu; the stock history opening a sale line's note; the lost
// sale offered at the minimum stock and one of goods without a register.
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "framework/formusCadPerfil.h"
#include "platform/core/Espera.h"
#include "platform/data/DataSet.h"
#include "registers/clientes/dmCLF.h"
#include "sales/LiberacaoCrediario.h"
#include "sales/VendaPerdida.h"
#include "sales/formVendaApontamento.h"
#include "sales/formVendaBusca.h"
#include "sales/formVendaRapida2.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueMovimento.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QAbstractItemView>
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// googletest builds a new fixture object for each TEST_F, so a test starts with its own
// environment, note type and two customers. The members are initialised in declaration order and
// the last three call into `a`: moving `a` below them would use it before it is constructed. The
// apostrophe in the first customer's name is deliberate test data, since the text search and the
// screens that show the name have to cope with it.
struct JanelaListaVenda : ::testing::Test {
    AmbienteVenda a;
    TdmCLF clf;
    int venda = a.tipoNota(QStringLiteral("VENDA"));
    int davila = a.cliente(QStringLiteral("JOAO D'AVILA"));
    int silva = a.cliente(QStringLiteral("MARIA SILVA"));
    // These parameters are written before a test body opens a window. The first one supplies the
    // window title that the first test compares. Parameters that matter to one scenario are set
    // inside that test instead, so they do not affect the others.
    void SetUp() override
    {
        a.parametro(QStringLiteral("VE_TITULO_VENDA"), QStringLiteral("Nota de Venda"));
        a.parametro(QStringLiteral("VE_PERIODO_NV_ATIVA"), QStringLiteral("5"));
    }
    // Instant mode is a static switch, so it outlives the fixture that turned it on. TearDown also
    // runs when an ASSERT leaves the test body early, which keeps the shortened waits from leaking
    // into the next test in the same process.
    void TearDown() override { Espera::modoInstantaneo(false); }
};

TEST_F(JanelaListaVenda, PreVendaAbreAListaQueBuscaSomaEAbreANotaSalva)
{
    // The two amounts are chosen so that the footer total can be told apart from either note
    // alone: 100 + 50,50 gives the R$ 150,50 expected further down.
    const int n1 = a.nota(venda, davila, 100);
    const int n2 = a.nota(venda, silva, 50.5);
    PrincipalTeste principal(a);
    // The script is queued before the key that opens the window. The window is modal, so the F7
    // call below returns after the script has run and the window is closed. That is why the checks
    // on opened windows and unused answers stand after it.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Nota de Venda"));
        t.clica(QStringLiteral("rbAtiva"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Nome/Razão Social")),
                  (QStringList{QStringLiteral("JOAO D'AVILA"), QStringLiteral("MARIA SILVA")}));
        // A quote in the text is a value like any other.
        t.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("NOME/RAZÃO"));
        t.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("CONTENHA"));
        t.digita(QStringLiteral("eTexto"), QStringLiteral("D'AV"));
        t.tecla(Qt::Key_Return);
        // One row proves two things: the apostrophe went through the search without breaking the
        // statement, and the condition really filtered, because MARIA SILVA is gone from the list.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Número")), QStringList{QString::number(n1)});
        t.clica(QStringLiteral("sbLimpaFiltro"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgBusca")), 2);
        // Both rows selected: their count and total in the footer.
        t.widget<QAbstractItemView>(QStringLiteral("dbgBusca"))->selectAll();
        Tela::processa();
        // The list's own first load, due a moment after the window shows, does not come after
        // what the user already did and put the cursor back on the last note alone.
        QTest::qWait(3 * Espera::intervalo(100));
        EXPECT_EQ(t.texto(QStringLiteral("eQte")), QStringLiteral("2"));
        EXPECT_EQ(t.texto(QStringLiteral("eSelecao")), QStringLiteral("R$ 150,50"));
        // A double click opens the saved note in the note window.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& nota) {
            // Row indexes start at 0, so the double click on row 1 below opens the second note,
            // MARIA SILVA's. This nested script has to be queued before the click, because the
            // click itself opens the note window.
            EXPECT_EQ(nota.texto(QStringLiteral("dbeNumero")), QString::number(n2));
            nota.tecla(Qt::Key_Escape);
        }));
        t.clicaCelula(QStringLiteral("dbgBusca"), 1, QStringLiteral("Número"), 2);
        // Checked while the list is still open: a pending answer here would mean that the double
        // click opened no note window, and the failure is then reported at the step that caused
        // it.
        EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    }));
    principal.tecla(Qt::Key_F7);
    EXPECT_EQ(a.dialogos.janelas().value(0), QStringLiteral("formVendaBusca"));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// Selecting every row before the list is read to its end: the footer gives the whole list's count
// and total at once, and the rows read afterwards join the selection with the same figures.
TEST_F(JanelaListaVenda, SelecionarTudoAntesDeLerAListaSomaAListaInteira)
{
    // One block inserts 400 notes numbered 000001 to 400. The note value is I + 0,25 while the
    // goods value is plain I, so a footer that summed the wrong column would give 80.200,00
    // instead of 80.300,00.
    a.executa(QStringLiteral("EXECUTE BLOCK (T INTEGER = ?, C INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
                             "INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, VALORNOTA, "
                             "VALORMERCADORIAS) VALUES (100000 + :I, '3', :T, :C, LPAD(:I, 6, '0'), CURRENT_DATE, :I + 0.25, :I); "
                             "I = I + 1; END END"),
              {venda, silva});
    // The delay is set through a static function and therefore applies to every data set of the
    // process. It has to be raised before the list opens, and the line after F7 sets it to 1000
    // for whatever runs next.
    DataSet::defineEsperaLeituraRestante(600000);   // no reading in the background meanwhile
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        QTest::qWait(200);   // the first load ("Ativa" opens on the last note, reading the whole list)
        t.clica(QStringLiteral("sbLimpaFiltro"));
        auto* grade = t.widget<QAbstractItemView>(QStringLiteral("dbgBusca"));
        const auto lidas = [&] { return grade->model()->rowCount(); };
        // This is the precondition of the whole scenario: with all 400 rows already loaded,
        // selecting everything would prove nothing about unread ones. An ASSERT inside a lambda
        // returns from the lambda and not from the test, so the delay is still reset after the
        // window closes.
        ASSERT_LT(lidas(), 400);
        grade->selectAll();
        Tela::processa();
        EXPECT_EQ(t.texto(QStringLiteral("eQte")), QStringLiteral("400"));
        EXPECT_EQ(t.texto(QStringLiteral("eSelecao")), QStringLiteral("R$ 80.300,00"));   // 1..400 plus 400 x 0,25
        // The figures for 400 notes are already in the footer while rows are still missing from
        // the grid. That shows the total did not come from reading the rest of the list first.
        EXPECT_LT(lidas(), 400);
        // Read to the end, packet by packet as the grid asks when scrolled down: every row is
        // selected and the figures stay.
        for (int i = 0; i < 10 && grade->model()->canFetchMore(QModelIndex()); ++i) {
            // The loop is capped at ten packets so that a model which keeps reporting more rows
            // cannot hang the test. The cap is also a demand on packet size: if ten fetches do not
            // bring in the remaining rows, the row count asserted next fails.
            grade->model()->fetchMore(QModelIndex());
            Tela::processa();
        }
        ASSERT_EQ(lidas(), 400);
        // selectedRows() counts rows that are selected in all their columns, so 400 here means
        // that the rows fetched after selectAll() were added to the selection in full, and not
        // merely counted in the footer.
        EXPECT_EQ(grade->selectionModel()->selectedRows().size(), 400);
        EXPECT_EQ(t.texto(QStringLiteral("eQte")), QStringLiteral("400"));
        EXPECT_EQ(t.texto(QStringLiteral("eSelecao")), QStringLiteral("R$ 80.300,00"));
        // One row picked: that row alone.
        t.clicaCelula(QStringLiteral("dbgBusca"), 0, QStringLiteral("Número"));
        // Row 0 holds note number 1, worth 1 + 0,25 = 1,25. A plain click has to drop the
        // whole-list figures and go back to summing what is really selected.
        EXPECT_EQ(t.texto(QStringLiteral("eQte")), QStringLiteral("1"));
        EXPECT_EQ(t.texto(QStringLiteral("eSelecao")), QStringLiteral("R$ 1,25"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    DataSet::defineEsperaLeituraRestante(1000);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

TEST_F(JanelaListaVenda, PainelDeAnalisePendenteAbreALiberacaoQueAssumeELibera)
{
    a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Caixa"), QStringLiteral("Movimento de Caixa"), 2);
    // The password given here is what the script types when the release is confirmed, and it
    // decides whose name is stored. ANA is a different user from the one who makes the request, so
    // the final query can tell the two apart.
    a.criaUsuario(QStringLiteral("ANA"), QStringLiteral("ana-1"), 1);
    SolicitacaoLiberacao s;
    s.idCliFor = davila;
    s.idVendedor = a.usuario;
    s.valor = Currency(100);
    s.motivo = QStringLiteral("LIMITE DE CREDITO ESTOURADO");
    s.especie = FormaBalcao::Crediario;
    // The request is written before the main window is built, so it is already waiting when the
    // window makes its pending check. The returned id is used to follow the same row through its
    // states: pending (P), taken (A), released (L).
    const int id = GravaSolicitacaoLiberacao(s);

    // Instant mode must be on before the main window exists, since the 30 ms wait below relies on
    // the pending check coming round quickly. TearDown switches it off again.
    Espera::modoInstantaneo(true);
    PrincipalTeste principal(a);
    auto* painel = principal.janela().findChild<QPushButton*>(QStringLiteral("pnLiberar"));
    ASSERT_NE(painel, nullptr);
    QTest::qWait(30);   // the pending check's tick
    // isVisibleTo() answers whether the panel would show if the main window were shown. It
    // therefore reflects the panel's own hidden flag, whether or not the main window is on screen.
    ASSERT_TRUE(painel->isVisibleTo(&principal.janela()));

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLiberacao"), QStringLiteral("Nome do Cliente")), QStringList{QStringLiteral("JOAO D'AVILA")});
        t.clica(QStringLiteral("btnAceitar"));
        // The state is read from the database while the window is still open: taking the request
        // must be stored at once, before any decision is made, so that it no longer counts as
        // pending.
        EXPECT_EQ(a.texto(QStringLiteral("SELECT SITUACAO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {id}), QStringLiteral("A"));
        EXPECT_EQ(t.texto(QStringLiteral("eValorLiberar")), QStringLiteral("100,00"));
        EXPECT_EQ(t.texto(QStringLiteral("MOTIVOBLOQUEIO")), QStringLiteral("LIMITE DE CREDITO ESTOURADO"));
        // With the cheque box cleared, the stored condition must read Dinheiro/Cartão/Crediário in
        // the query below, without the cheque. The password is queued before btnLiberar is
        // clicked, because the prompt comes up during that click.
        t.marca(QStringLiteral("chkCheque"), false);
        a.dialogos.digita(QStringLiteral("ana-1"));
        t.clica(QStringLiteral("btnLiberar"));
    }));
    painel->click();
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Operação efetuada!")));
    // The columns are joined into one string so that a single comparison covers state, released
    // value, accepted forms and the employee who decided. The JOIN takes the name from the
    // employee stored on the release, so ANA there proves that the password's owner was recorded,
    // not the logged-in user.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SITUACAO || '|' || CAST(VALORLIBERADO AS INTEGER) || '|' || CONDICAOLIBERADA || '|' || F.APELIDO "
                                     "FROM ENS_LIBERACAO L JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = L.ID_FUNCIONARIO "
                                     "WHERE ID_LIBERACAO = ?"),
                      {id}),
              QStringLiteral("L|100|Dinheiro/Cartão/Crediário|ANA"));
    EXPECT_FALSE(painel->isVisibleTo(&principal.janela()));

    // A request taken and left without a decision goes back to pending.
    const int outra = GravaSolicitacaoLiberacao(s);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnAceitar"));
        t.tecla(Qt::Key_Escape);
    }));
    // QAbstractButton::click() requires the button to be enabled, not visible. The window can
    // therefore be opened for the second request without waiting for the next pending check to
    // show the panel again.
    painel->click();
    EXPECT_EQ(a.texto(QStringLiteral("SELECT SITUACAO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {outra}), QStringLiteral("P"));
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

TEST_F(JanelaListaVenda, VendaDeBalcaoSolicitaLiberacaoEVendeComOValorLiberado)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("VE_TESTAR_LIMITE"), QStringLiteral("SIM"));
    // The block works by category: the parameter names category 4, and the customer is moved into
    // it just below. Without both settings the sale would have no reason to show the CLIENTE
    // BLOQUEADO message that the script looks for.
    a.parametro(QStringLiteral("VE_BLOQUEAR_CAT"), QStringLiteral("4"));
    a.parametro(QStringLiteral("VE_TIPONOTA_RAPIDA"), QString::number(venda));
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (4, 'BLOQUEADO')"));
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = 4 WHERE ID_CLIFOR = ?"), {davila});
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (5, 'CREDIARIO 30', 1)"));
    // The condition must take the form in use, otherwise the screen refuses the combination before
    // the credit rules matter. Rate 0 keeps the net total equal to the list total, so the 100,00
    // checked below is simply two shirts at 50.
    for (int especie : {1, 2, 6})
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (5, ?, 0)"), {especie});
    a.parametro(QStringLiteral("VE_PLANO_NV"), QStringLiteral("5"));
    const int camisa = a.mercadoria(QStringLiteral("CAMISA"), 50);
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (901, 'UN', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE) VALUES (?, 901)"), {camisa});
    // The scanned code is the product id followed by the grade's name: product 12 with grade UN
    // gives 12UN. The product has to be linked to grade 901 above for the code to be found.
    const QString codigo = QString::number(camisa) + QStringLiteral("UN");
    const int vendedor = a.valor(QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {a.usuario}).toInt();
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        for (int i = 0; i < 2; ++i) {   // one unit per scan
            t.digita(QStringLiteral("edtCodigo"), codigo);
            t.tecla(Qt::Key_Return);
        }
        // Scanning the same code twice gives two lines of one unit and not one line of two. The
        // last query on the note counts two items for the same reason.
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.texto(QStringLiteral("eLiquido")), QStringLiteral("100,00"));
        t.digita(QStringLiteral("eCli"), QStringLiteral("JOAO D"));
        t.tecla(Qt::Key_Return);
        // The messages are joined because the expected words are only part of a longer text;
        // contains() on the list itself would look for an entry exactly equal to them.
        EXPECT_TRUE(a.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("CLIENTE BLOQUEADO")));
        t.escolhe(QStringLiteral("dblVen"), a.texto(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {vendedor}));
        // Store credit for a blocked customer: refused until the credit desk answers.
        a.dialogos.escolhe(1);   // kind: sale
        t.clica(QStringLiteral("btnSolicitar"));
        EXPECT_EQ(t.texto(QStringLiteral("lblStatus")), QStringLiteral("PENDENTE"));
        t.clica(QStringLiteral("btnVender"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Venda ainda não foi analisada pelo Crediário!"));
        // The release id and the status check belong to the counter sale form and not to the
        // generic screen driver, hence the cast. It holds because this script is run by the window
        // that the menu entry below opens.
        auto* tela = static_cast<TformVendaRapida2*>(t.janela());
        const int pedido = tela->idLiberacao();
        // The credit desk is played here by calling its functions directly, without its window.
        // The order matters: the request is first taken and then decided. Both are asserted,
        // because a sale attempted after a failed decision would only give misleading errors.
        ASSERT_TRUE(AssumeLiberacao(pedido));
        ASSERT_TRUE(DecideLiberacao(pedido, {QLatin1Char('L'), vendedor, QStringLiteral("CAIXA"), Currency(100), false, true}));
        // The form is told to look at the request again right after the decision, so the label can
        // change from PENDENTE to LIBERADA without a timed wait. Only the start of the label is
        // compared.
        tela->ConfereSituacao();
        EXPECT_TRUE(t.texto(QStringLiteral("lblStatus")).startsWith(QStringLiteral("LIBERADA")));
        t.clica(QStringLiteral("btnVender"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 0);   // written: the screen starts again
        // The release must point to the note it was used for. ultimaNota() is read here, straight
        // after the sale, so it is the note that btnVender has just written.
        EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MOVIMENTO FROM ENS_LIBERACAO WHERE ID_LIBERACAO = ?"), {pedido}).toInt(), a.ultimaNota());
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair desta tela?"
        t.tecla(Qt::Key_F8);
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The stored note is checked after the window has closed: 100,00 released and sold, two items
    // in grade 901, and the note type that VE_TIPONOTA_RAPIDA named, since the script itself did
    // not choose a type.
    const int nota = a.ultimaNota();
    EXPECT_EQ(a.valor(QStringLiteral("SELECT VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toDouble(), 100.0);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND CODGRADE = 901"), {nota}).toInt(), 2);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODTIPONOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {nota}).toInt(), venda);
}

// The counter sale's function keys: F4 the condition chooser (its condition and form taken), F5 the
// customer search, F6 the product register (the product's six digits in the code box), F3 the
// clock-in, F9 the calculator, F12 the sales by seller, summed or in detail.
TEST_F(JanelaListaVenda, VendaDeBalcaoTeclasDeFuncao)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (5, 'CREDIARIO 30', 1)"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (7, 'A VISTA', 1)"));
    for (int especie : {1, 2, 6})
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (5, ?, 0)"), {especie});
    // The two conditions overlap in form 1 only: the first also takes 2 and 6, the second 3. Going
    // from store credit on CREDIARIO 30 to card on A VISTA therefore changes both fields, and
    // changing one without the other would be an invalid pair.
    for (int especie : {1, 3})
        a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (7, ?, 0)"), {especie});
    a.parametro(QStringLiteral("VE_PLANO_NV"), QStringLiteral("5"));
    const int camisa = a.mercadoria(QStringLiteral("CAMISA"), 50);
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (901, 'UN', 'S')"));
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE) VALUES (?, 901)"), {camisa});
    // The id is padded with zeros to six digits, so product 42 becomes 000042. With UN appended it
    // is a complete code; alone it is what the product register leaves in the code box.
    const QString seisDigitos = QStringLiteral("%1").arg(camisa, 6, 10, QLatin1Char('0'));
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("cbForma")), QStringLiteral("Crediário"));
        t.digita(QStringLiteral("edtCodigo"), seisDigitos + QStringLiteral("UN"));
        t.tecla(Qt::Key_Return);
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 1);

        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            EXPECT_EQ(c.texto(QStringLiteral("lValor")), QStringLiteral("Valor Bruto: R$ 50,00"));
            // The chooser lists the conditions by name, although its column is headed "Código": A
            // VISTA comes first even though its code, 7, is higher than 5. The double click on row
            // 0 below depends on that order.
            EXPECT_EQ(c.coluna(QStringLiteral("dbgCondicao"), QStringLiteral("Código")),
                      (QStringList {QStringLiteral("A VISTA"), QStringLiteral("CREDIARIO 30")}));
            a.dialogos.escolhe(3);   // "Cartão"
            c.clicaCelula(QStringLiteral("dbgCondicao"), 0, QStringLiteral("Código"), 2);
        }));
        t.foca(QStringLiteral("edtCodigo"));
        t.tecla(Qt::Key_F4);
        EXPECT_EQ(t.texto(QStringLiteral("dblcbPlano")), QStringLiteral("A VISTA"));
        EXPECT_EQ(t.texto(QStringLiteral("cbForma")), QStringLiteral("Cartão"));
        // Condition and form must be taken over together. Had the screen validated A VISTA while
        // the form was still Crediário, this message would have appeared on the way to a final
        // state that looks right.
        EXPECT_FALSE(a.dialogos.textos().contains(QStringLiteral("Forma de Pagamento inválida para este plano!")));

        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            EXPECT_EQ(busca.janela()->windowTitle(), QStringLiteral("Buscar Clientes"));
            busca.escolhe(QStringLiteral("cbCamposBusca"), QStringLiteral("Nome"));
            busca.escolhe(QStringLiteral("cbOpcoesBusca"), QStringLiteral("COMECE COM"));
            busca.digita(QStringLiteral("eTexto"), QStringLiteral("MARIA"));
            busca.tecla(Qt::Key_Return);   // searches
            busca.tecla(Qt::Key_Return);   // nothing typed: picks the row
        }));
        t.tecla(Qt::Key_F5);
        EXPECT_EQ(t.texto(QStringLiteral("eCli")), QStringLiteral("MARIA SILVA"));
        EXPECT_EQ(static_cast<TformVendaRapida2*>(t.janela())->idCliFor(), silva);

        a.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            busca.digita(QStringLiteral("edtTexto"), QStringLiteral("CAMISA"));
            busca.tecla(Qt::Key_Return);
            busca.tecla(Qt::Key_F10);
        }));
        t.tecla(Qt::Key_F6);
        // The register returns the product without a grade, so the code is still incomplete. That
        // is why the focus is checked next: it must be in the code box, ready for the grade to be
        // typed.
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), seisDigitos);
        ASSERT_NE(t.janela()->focusWidget(), nullptr);
        EXPECT_EQ(t.janela()->focusWidget()->objectName(), QStringLiteral("edtCodigo"));
        t.digita(QStringLiteral("edtCodigo"), QString());

        // A window handler may also be a plain function that gets the dialog and returns its
        // result. This one closes the window at once, which is enough where the test only cares
        // which window a key opened.
        const auto fecha = [](QDialog&) { return int(QDialog::Rejected); };
        a.dialogos.naJanela(fecha);
        t.tecla(Qt::Key_F3);
        a.dialogos.naJanela(fecha);
        t.tecla(Qt::Key_F9);
        a.dialogos.escolhe(0);   // the report question closed: nothing opens
        t.tecla(Qt::Key_F12);
        a.dialogos.escolhe(1).naJanela(fecha);
        t.tecla(Qt::Key_F12);
        a.dialogos.escolhe(2).naJanela(fecha);
        t.tecla(Qt::Key_F12);
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair desta tela?"
        t.tecla(Qt::Key_F8);
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The first four windows are skipped: the counter sale, the condition chooser, the customer
    // search and the product register. The remaining list must match exactly, so it also proves
    // that the F12 question closed without a choice opened no report.
    EXPECT_EQ(a.dialogos.janelas().mid(4), (QStringList {QStringLiteral("formCadPonto"), QStringLiteral("formCalculadora"),
                                                         QStringLiteral("formVendaRelResumoVendedor"), QStringLiteral("formVendaRelAnalitico")}));
    // The captions of the report question are collected from the recorded messages. F12 asked it
    // three times and the last match is kept; a blank third caption means that just the two kinds
    // of report are offered.
    QStringList botoes;
    for (const auto& m : a.dialogos.mensagens())
        if (m.texto == QStringLiteral("Informe o tipo de Relatório:")) botoes = m.legendas;
    EXPECT_EQ(botoes.mid(0, 3), (QStringList {QStringLiteral("Resumo"), QStringLiteral("Detalhado"), QString()}));
}

// The counter sale's totals follow the payment form's rules: the condition's surcharge, the
// product's outlet discount, and a condition that does not take the form, which is refused (also
// when the screen opens on it) but leaves the items at their list value (it showed a 100 %
// discount and a net total of zero).
TEST_F(JanelaListaVenda, VendaDeBalcaoTotaisPelaFormaEPelaCondicao)
{
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (5, 'CREDIARIO 30', 1)"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (8, 'SEM FORMAS', 1)"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (5, 6, 10)"));
    a.executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO_FORMA (CODCONDICAOPAGAMENTO, CODESPECIE, TAXA) VALUES (5, 1, 0)"));
    a.parametro(QStringLiteral("VE_PLANO_NV"), QStringLiteral("8"));   // the screen starts on the condition without forms
    const int camisa = a.mercadoria(QStringLiteral("CAMISA"), 50);
    const int calca = a.mercadoria(QStringLiteral("CALCA"), 30);
    a.executa(QStringLiteral("INSERT INTO EST_OUTLET (CODOUTLET, DESCRICAO) VALUES (2, 'PONTA DE ESTOQUE')"));
    // The outlet class has a rate for form 1 alone, and only the trousers are put in the class.
    // The discount is thus 20 % of 30,00 = 6,00 on cash, and the shirt and the other forms stay
    // untouched.
    a.executa(QStringLiteral("INSERT INTO EST_OUTLET_ESPECIE (CODOUTLET, CODESPECIE, TAXA, VALOR) VALUES (2, 1, 20, 0)"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODOUTLET = 2 WHERE ID_MERCADORIA = ?"), {calca});
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (901, 'UN', 'S')"));
    for (int m : {camisa, calca}) a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE) VALUES (?, 901)"), {m});

    // The expected amount and percentage carry opposite signs. `desconto` is net minus gross, so a
    // surcharge is 8,00 and a discount -6,00, while `percentual` counts a discount as positive:
    // -10,00% for 88,00 on 80,00, and 7,50% for 74,00. `recusada` says whether the invalid-form
    // message is expected.
    struct Caso {
        QString condicao, forma;
        bool recusada;
        QString liquido, desconto, percentual, rotulo;
    };
    // The cases run in one window, and each starts from the condition and form left by the
    // previous one. Reordering them changes the intermediate combinations passed through, and may
    // bring up a refusal where none is expected.
    const Caso casos[] = {
        // Store credit at 10 %: 80,00 + 8,00 surcharge (the outlet class has no rate for it).
        {QStringLiteral("CREDIARIO 30"), QStringLiteral("Crediário"), false, QStringLiteral("88,00"), QStringLiteral("8,00"),
         QStringLiteral("-10,00%"), QStringLiteral("Acréscimo")},
        // Cash: the condition takes it at no rate, the outlet class takes 20 % off the trousers.
        {QStringLiteral("CREDIARIO 30"), QStringLiteral("Dinheiro"), false, QStringLiteral("74,00"), QStringLiteral("-6,00"),
         QStringLiteral("7,50%"), QStringLiteral("Desconto")},
        // Cheque is not taken by the condition: refused, and nothing is taken off the shirt.
        {QStringLiteral("CREDIARIO 30"), QStringLiteral("Cheque"), true, QStringLiteral("80,00"), QStringLiteral("0,00"),
         QStringLiteral("0,00%"), QStringLiteral("Desconto")},
        // A condition without any form: refused, the items at their list value.
        {QStringLiteral("SEM FORMAS"), QStringLiteral("Crediário"), true, QStringLiteral("80,00"), QStringLiteral("0,00"),
         QStringLiteral("0,00%"), QStringLiteral("Desconto")},
    };
    const QString invalida = QStringLiteral("Forma de Pagamento inválida para este plano!");
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        Tela::processa();
        EXPECT_EQ(a.dialogos.textos().count(invalida), 1);   // checked once the screen shows
        for (int m : {camisa, calca}) {
            t.digita(QStringLiteral("edtCodigo"), QStringLiteral("%1UN").arg(m, 6, 10, QLatin1Char('0')));
            t.tecla(Qt::Key_Return);
        }
        ASSERT_EQ(t.linhas(QStringLiteral("dbgProdutos")), 2);
        EXPECT_EQ(t.texto(QStringLiteral("eBruto")), QStringLiteral("80,00"));
        for (const Caso& c : casos) {
            SCOPED_TRACE((c.condicao + QLatin1Char('/') + c.forma).toStdString());
            // The message is compared by growth, not by an exact count, because a refused case may
            // bring it up more than once: the last case changes the condition while Cheque is
            // still chosen, and then the form. An accepted case must not add any message, not even
            // between the two choices.
            const qsizetype antes = a.dialogos.textos().count(invalida);
            t.escolhe(QStringLiteral("dblcbPlano"), c.condicao);
            t.escolhe(QStringLiteral("cbForma"), c.forma);
            EXPECT_EQ(a.dialogos.textos().count(invalida) > antes, c.recusada);
            EXPECT_EQ(t.texto(QStringLiteral("eBruto")), QStringLiteral("80,00"));
            EXPECT_EQ(t.texto(QStringLiteral("eLiquido")), c.liquido);
            EXPECT_EQ(t.texto(QStringLiteral("eDesconto")), c.desconto);
            EXPECT_EQ(t.texto(QStringLiteral("ePercentual")), c.percentual);
            EXPECT_EQ(t.texto(QStringLiteral("lblDesconto")), c.rotulo);
        }
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Sair desta tela?"
        t.tecla(Qt::Key_F8);
    }));
    principal.menu({QStringLiteral("Vendas"), QStringLiteral("Orçamento Rápido")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

TEST_F(JanelaListaVenda, PreCadastroDeEmpresaRecusaCnpjDeOutroCliente)
{
    a.executa(QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME) VALUES (3, 'A VISTA')"));
    a.executa(QStringLiteral("INSERT INTO CLF_TIPOTELEFONE (CODTIPOTELEFONE, NOME) VALUES (77, 'COMERCIAL TESTE')"));
    // The cash category is named by parameter and not typed on the screen, so the 3 found in the
    // saved customer further down shows that the pre-registration filled it in.
    a.parametro(QStringLiteral("VE_CAT_AVISTA"), QStringLiteral("3"));
    a.parametro(QStringLiteral("CF_VALIDA_CPFCNPJ"), QStringLiteral("SIM"));
    // MARIA SILVA is turned into a company that already owns the CNPJ typed first, which is what
    // makes it a duplicate.
    a.executa(QStringLiteral("UPDATE CLF_CLIFOR SET PESSOA = 'J' WHERE ID_CLIFOR = ?"), {silva});
    a.executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, '11222333000181')"), {silva});
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("eNome"), QStringLiteral("loja nova"));
        EXPECT_EQ(t.texto(QStringLiteral("eNome")), QStringLiteral("LOJA NOVA"));
        t.digita(QStringLiteral("eCNPJ"), QStringLiteral("11222333000181"));
        // Moving the focus away from the CNPJ sets off the duplicate check. Pending events are
        // then processed before looking at the result, so that the focus has time to go back to
        // the field.
        t.foca(QStringLiteral("eFone1"));
        Tela::processa();
        // value(0) gives an empty string when no message was shown, so the comparison fails
        // cleanly where indexing an empty list would not. The second refusal is read at position
        // 1, which also shows that nothing else was reported in between.
        EXPECT_EQ(a.dialogos.textos().value(0), QStringLiteral("CNPJ já cadastrado!"));
        EXPECT_EQ(t.focado(), QStringLiteral("eCNPJ"));
        // Saved as it stands, the duplicate is refused again and nothing is written.
        t.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(a.dialogos.textos().value(1), QStringLiteral("CNPJ já cadastrado!"));
        t.digita(QStringLiteral("eCNPJ"), QStringLiteral("11444777000161"));
        t.digita(QStringLiteral("eDDD1"), QStringLiteral("31"));
        t.digita(QStringLiteral("eFone1"), QStringLiteral("33334444"));
        t.escolhe(QStringLiteral("cbTipoFone1"), QStringLiteral("COMERCIAL TESTE"));
        t.digita(QStringLiteral("eFone2"), QStringLiteral("9"));   // one character: not a phone
        t.digita(QStringLiteral("eRua"), QStringLiteral("rua das flores"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Pré-cadastro")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // The name is searched in capitals because the field converted it while it was typed. If
    // nothing was saved the query has no value and toInt() gives 0, which the ASSERT below catches
    // before the id is used.
    const int novo = a.valor(QStringLiteral("SELECT ID_CLIFOR FROM CLF_CLIFOR WHERE NOME = 'LOJA NOVA'")).toInt();
    ASSERT_GT(novo, 0);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT C.PESSOA || '|' || C.CODCATEGORIA || '|' || J.CNPJ || '|' || E.LOGRADOURO FROM CLF_CLIFOR C "
                                     "JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR "
                                     "JOIN CLF_CLIFORENDERECO E ON E.ID_CLIFOR = C.ID_CLIFOR WHERE C.ID_CLIFOR = ?"),
                      {novo}),
              QStringLiteral("J|3|11444777000161|RUA DAS FLORES"));
    // The string is area code 31, number 33334444 and main-phone flag 1 run together. LIST would
    // append a second phone after a comma, so equality also shows that the one-character phone was
    // dropped. A company's phones go to their own table, hence the zero count in CLF_TELEFONE.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(DDD || NUMERO || PRINCIPAL) FROM CLF_TELEFONEJURIDICA WHERE ID_CLIFOR = ?"), {novo}),
              QStringLiteral("31333344441"));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM CLF_TELEFONE WHERE ID_CLIFOR = ?"), {novo}).toInt(), 0);
}

TEST_F(JanelaListaVenda, HistoricoDeEstoqueAbreANotaDaLinhaDeVenda)
{
    const int n1 = a.nota(venda, davila, 100);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& nota) {
        EXPECT_EQ(nota.texto(QStringLiteral("dbeNumero")), QString::number(n1));
        nota.tecla(Qt::Key_Escape);
    }));
    // AbreDocumento is a hook that other code has to fill in, and calling it empty would bring the
    // test down, so it is asserted first. The '3' passed to it is the same movement type that the
    // notes inserted earlier in these tests carry.
    ASSERT_TRUE(TformEstoqueMovimento::AbreDocumento);
    TformEstoqueMovimento::AbreDocumento(nullptr, n1, QStringLiteral("3"), QStringLiteral("ORCAMENTO"));
    EXPECT_EQ(a.dialogos.janelas(), QStringList{QStringLiteral("formVendaCadastro")});
}

TEST_F(JanelaListaVenda, VendaPerdidaOferecidaEDeMercadoriaSemCadastro)
{
    const int camisa = a.mercadoria(QStringLiteral("CAMISA"), 50);
    ASSERT_TRUE(OfereceVendaPerdida);
    // Answers are queued in the order in which they will be asked for: first the yes to the
    // question, then the script for the entry window that this yes opens.
    a.dialogos.responde(Dialogos::Resposta::Sim);   // "Lançar este produto na venda perdida?"
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("CAMISA"));
        EXPECT_EQ(t.texto(QStringLiteral("eMotivo")), QStringLiteral("SEM ESTOQUE"));
        t.digita(QStringLiteral("eQuantidade"), QStringLiteral("3"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    OfereceVendaPerdida(camisa, 0);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.digita(QStringLiteral("eCli"), QStringLiteral("MARIA"));
        t.tecla(Qt::Key_Return);
        // The box is ticked before the product is typed, so the text is taken as a free
        // description and not searched in the register. No quantity is entered, and the row is
        // expected to be saved with 1.
        t.marca(QStringLiteral("chkSemCadastro"), true);
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("bicicleta aro 29"));
        t.clica(QStringLiteral("btnSalvar"));
    }));
    AbreVendaPerdida(0);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // COALESCE turns a missing product or customer into 0, since joining a NULL would make the
    // whole text NULL. The first entry has a product and no customer, the second a customer and no
    // product. The inner ORDER BY hands the rows to LIST in the order they were entered.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(COALESCE(ID_MERCADORIA, 0) || ':' || DESCRICAO || ':' || CAST(QUANTIDADE AS INTEGER) || ':' || "
                                     "COALESCE(ID_CLIFOR, 0) || ':' || MOTIVO, '|') FROM (SELECT * FROM ENS_VENDAPERDIDA ORDER BY CODVENDAPERDIDA)")),
              QStringLiteral("%1:CAMISA:3:0:SEM ESTOQUE|0:BICICLETA ARO 29:1:%2:SEM ESTOQUE").arg(camisa).arg(silva));
}

// "Pré-Venda > Apontamento": an entry started on an order with its employee and service; the same
// employee refused on another order while it is open; "Alterar" closes it at the server's time
// (the list keeps only open entries), after which the other order takes the employee; an entry
// without employee or order is saved unchecked; "Excluir" asks first; "Imprimir" opens the report.
TEST_F(JanelaListaVenda, ApontamentoUmaOSPorFuncionarioDeCadaVez)
{
    const int os1 = a.nota(venda, davila, 100), os2 = a.nota(venda, silva, 80);
    const int troca = a.sys.NovoCodigo(QStringLiteral("CODENSSERVICO"));
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICO (CODENSSERVICO, NOME) VALUES (?, 'TROCA OLEO')"), {troca});
    const int linha1 = a.sys.NovoCodigo(QStringLiteral("ID_SERVICOSOS"));
    // Only the first order gets a service line. This is why its entry can offer TROCA OLEO and
    // store linha1, while the entry on the second order ends up with service 0 in the final query.
    a.executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, CODENSSERVICO) VALUES (?, ?, ?)"), {linha1, os1, troca});
    const int ana = a.criaUsuario(QStringLiteral("ANA"), QStringLiteral("a-1"), 1);
    const QString n1 = QString::number(os1), n2 = QString::number(os2);
    // Builds the script shared by the new entries: type the order, optionally choose the employee,
    // then run `fim`. The script runs after this lambda has returned, so `os`, `comFuncionario`
    // and `fim` are captured by value; captured by reference they would be gone by then. The
    // test's own variables outlive the script and may stay references.
    const auto entrada = [&](const QString& os, bool comFuncionario, const std::function<void(Tela&)>& fim) {
        return Tela::roteiro([&, os, comFuncionario, fim](Tela& f) {
            EXPECT_EQ(f.texto(QStringLiteral("eDtInicio")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            f.digita(QStringLiteral("eOS"), os);
            f.tecla(Qt::Key_Return);
            if (comFuncionario) f.escolhe(QStringLiteral("dblVendedor"), QStringLiteral("ANA"));
            fim(f);
        });
    };
    PrincipalTeste principal(a);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.dialogos.naJanela(entrada(n1, true, [&](Tela& f) {
            EXPECT_EQ(f.texto(QStringLiteral("lblCliente")), QStringLiteral("JOAO D'AVILA"));
            // The service box holds a blank choice followed by the services of the order just
            // typed, so the order has to be confirmed with Enter before a service can be picked.
            EXPECT_EQ(f.itens(QStringLiteral("dblSer")), (QStringList {QString(), QStringLiteral("TROCA OLEO")}));
            f.escolhe(QStringLiteral("dblSer"), QStringLiteral("TROCA OLEO"));
            f.clica(QStringLiteral("btnSalvar"));
        }));
        t.clica(QStringLiteral("btnIncluir"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Produtivo")), QStringList {QStringLiteral("ANA")});

        // ANA on the second order while the first is open: refused on choosing and on saving.
        a.dialogos.naJanela(entrada(n2, true, [&](Tela& f) {
            // The shared part of the script has already chosen ANA when this runs, so the refusal
            // must be the latest message even before saving. Saving anyway has to leave the window
            // open, and it takes Cancel to close it.
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Funcionário já apontado para outra OS!"));
            EXPECT_EQ(f.focado(), QStringLiteral("eOS"));
            f.clica(QStringLiteral("btnSalvar"));
            EXPECT_TRUE(f.janela()->isVisible());
            f.clica(QStringLiteral("btnCancelar"));
        }));
        t.clica(QStringLiteral("btnIncluir"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 1);

        // "Alterar" closes the entry now.
        a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
            EXPECT_EQ(f.texto(QStringLiteral("eOS")), n1);
            EXPECT_EQ(f.texto(QStringLiteral("dblSer")), QStringLiteral("TROCA OLEO"));
            // The end date comes filled in and equals the start date, because the entry was opened
            // today, and the cursor waits on the end time. Saving without touching anything is
            // therefore enough to close the entry.
            EXPECT_EQ(f.texto(QStringLiteral("eDtFim")), f.texto(QStringLiteral("eDtInicio")));
            EXPECT_EQ(f.focado(), QStringLiteral("eHrFim"));
            f.clica(QStringLiteral("btnSalvar"));
        }));
        t.clica(QStringLiteral("btnAlterar"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 0);

        // The same order and employee that were refused above are now accepted, since closing the
        // first entry freed ANA. The entry saved next has neither order nor employee, so the rule
        // of one order per employee does not apply to it.
        a.dialogos.naJanela(entrada(n2, true, [&](Tela& f) { f.clica(QStringLiteral("btnSalvar")); }));
        t.clica(QStringLiteral("btnIncluir"));
        a.dialogos.naJanela(entrada(QString(), false, [&](Tela& f) { f.clica(QStringLiteral("btnSalvar")); }));
        t.clica(QStringLiteral("btnIncluir"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 2);
        a.dialogos.responde(Dialogos::Resposta::Sim);   // "Confirma exclusão do registro?"
        t.clica(QStringLiteral("btnExcluir"));
        // Two open entries become one. The final query still finds the second order open with ANA,
        // so the entry deleted was the one without order and employee.
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 1);
        a.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Pré-Venda"), QStringLiteral("Apontamento")});
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    EXPECT_TRUE(a.dialogos.janelas().contains(QStringLiteral("formVendaRelApontamento")));
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Confirma exclusão do registro?")));
    // The times vary from run to run, so the query reduces them to a word: ABERTO without an end
    // date, FECHADO when the end falls on the start date and not before the start time, ERRADO
    // otherwise. In the expected text %2, the employee, is used in both entries, and a single
    // arg() call fills both places.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(ID_MOVIMENTO || ':' || ID_FUNCIONARIO || ':' || COALESCE(ID_SERVICOSOS, 0) || ':' || "
                                     "IIF(DTFINAL IS NULL, 'ABERTO', IIF(DTFINAL = DTINICIO AND HRFINAL >= HRINICIO, 'FECHADO', 'ERRADO')), '|') "
                                     "FROM (SELECT * FROM ENS_APONTAMENTO ORDER BY ID_APONTAMENTO)")),
              QStringLiteral("%1:%2:%3:FECHADO|%4:%2:0:ABERTO").arg(os1).arg(ana).arg(linha1).arg(os2));
}

// "Controle do Atendimento": a new arrival on the server's date and time, its name changed later,
// then deleted after the question.
TEST_F(JanelaListaVenda, AtendimentoChegadaAlteradaEExcluida)
{
    a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
        EXPECT_EQ(f.texto(QStringLiteral("eDtChegada")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_FALSE(f.texto(QStringLiteral("eHrChegada")).isEmpty());
        f.digita(QStringLiteral("eCliente"), QStringLiteral("CLIENTE DE PASSAGEM COM UM NOME MUITO LONGO"));
        f.clica(QStringLiteral("btnSalvar"));
    }));
    // The argument selects the action: 0 creates an arrival and returns its new id, a positive id
    // opens that arrival for change and returns the same id, and a negative id asks whether to
    // delete it.
    const int id = AbreAtendimento(0);
    ASSERT_GT(id, 0);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& f) {
        // The name is cut to its first 30 characters, from CLIENTE to NOM. The full text typed
        // above is longer on purpose to reach that limit.
        EXPECT_EQ(f.texto(QStringLiteral("eCliente")), QStringLiteral("CLIENTE DE PASSAGEM COM UM NOM"));
        f.digita(QStringLiteral("eCliente"), QStringLiteral("SR. PEREIRA"));
        f.clica(QStringLiteral("btnSalvar"));
    }));
    EXPECT_EQ(AbreAtendimento(id), id);
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NOMECLIENTE || '|' || IIF(DTCHEGADA = CURRENT_DATE, 'HOJE', 'OUTRO') FROM ENS_ATENDIMENTO WHERE CODATENDIMENTO = ?"), {id}),
              QStringLiteral("SR. PEREIRA|HOJE"));
    // Answering no must leave the row in place, hence the count of 1 before the same call is
    // repeated with yes.
    a.dialogos.responde(Dialogos::Resposta::Nao);
    AbreAtendimento(-id);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ATENDIMENTO")).toInt(), 1);
    a.dialogos.responde(Dialogos::Resposta::Sim);
    AbreAtendimento(-id);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ATENDIMENTO")).toInt(), 0);
}

// The list's pop-up: the goods of the selected notes to load (what went out less what came back,
// a product with nothing left out omitted; none selected refused) and the plate search, which turns
// the list to the number of the sale found.
TEST_F(JanelaListaVenda, ItensParaCarregamentoEBuscaPorPlaca)
{
    const int mesa = a.mercadoria(QStringLiteral("MESA"), 300), cadeira = a.mercadoria(QStringLiteral("CADEIRA"), 50);
    const int tapete = a.mercadoria(QStringLiteral("TAPETE"), 80);
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET QUANTIDADE_VOLUME = 3 WHERE ID_MERCADORIA = ?"), {mesa});
    const int n1 = a.nota(venda, davila, 500), n2 = a.nota(venda, silva, 220);
    // Returned goods are negative quantities. Over both notes the table gives 1 + 2 = 3, the chair
    // 4 - 1 = 3 and the carpet 1 - 1 = 0, which drops it from the result.
    a.item(n1, mesa, 1, 300);
    a.item(n1, cadeira, 4, 50);
    a.item(n1, tapete, 1, 80);
    a.item(n2, mesa, 2, 300);
    a.item(n2, cadeira, -1, 50);   // one chair brought back
    a.item(n2, tapete, -1, 80);    // the carpet came back: nothing to load
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PLACA = 'ABC1D23', RENAVAM = '12345678901' WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
              {n2, mesa});
    // An older walk-in sale of the same plate: found too, under the name typed on it.
    const int avulsa = a.nota(venda, 0, 90);
    // The walk-in customer has no register entry, so the note is marked 'N' and the name is kept
    // in a table of its own. Dating it 30 days back makes the order of the plate search
    // predictable: the other sale is newer and comes first.
    a.executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CLIENTECADASTRADO = 'N', DTEMISSAO = CURRENT_DATE - 30 WHERE ID_MOVIMENTO = ?"), {avulsa});
    a.executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, 'JOSE DE PASSAGEM')"), {avulsa});
    a.item(avulsa, cadeira, 1, 90);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET PLACA = 'ABC1D23' WHERE ID_MOVIMENTO = ?"), {avulsa});
    QStringList carregamento;
    for (const ItemCarregamento& it : ItensParaCarregamento({n1, n2}))
        carregamento << QStringLiteral("%1:%2:%3").arg(it.mercadoria).arg(it.quantidade).arg(it.volume);
    // The last figure is the volume as registered on the product, 3 for the table and 0 for the
    // chair, where it was not set. It is not multiplied by the quantity, which would give 9.
    EXPECT_EQ(carregamento, (QStringList {QStringLiteral("CADEIRA:3:0"), QStringLiteral("MESA:3:3")}));
    // A selection larger than one statement's list (the engine takes 1,500 values): the same sums,
    // the two notes far apart in it.
    QList<int> muitas {n1};
    for (int i = 0; i < 1600; ++i) muitas << 90000000 + i;
    // The made-up ids match no note and just fill the list to 1602 values. Parts of the list must
    // be added up before products with nothing left are dropped: if the notes fall into different
    // statements, judging each alone would leave one carpet to load.
    muitas.insert(1200, n2);
    QStringList emPartes;
    for (const ItemCarregamento& it : ItensParaCarregamento(muitas)) emPartes << QStringLiteral("%1:%2").arg(it.mercadoria).arg(it.quantidade);
    EXPECT_EQ(emPartes, (QStringList {QStringLiteral("CADEIRA:3"), QStringLiteral("MESA:3")}));

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("rbAtiva"));
        auto* grade = t.widget<QAbstractItemView>(QStringLiteral("dbgBusca"));
        // The pop-up's actions are triggered by object name without opening the menu, so renaming
        // an action in the form breaks the test here.
        const auto acao = [&](const char* nome) { t.janela()->findChild<QAction*>(QLatin1String(nome))->trigger(); };
        grade->clearSelection();
        acao("ImprimirItensAgrupado1");
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Não há notas selecionadas!"));
        grade->selectAll();
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            // The print window is inspected inside its own script, while it and its data set are
            // still alive. Two records are expected, chair and table, as in the direct call above.
            auto* impressao = static_cast<TformgeImpressao*>(r.janela());
            EXPECT_EQ(impressao->Titulo, QStringLiteral("ÍTENS PARA CARREGAMENTO"));
            ASSERT_NE(impressao->Dados, nullptr);
            EXPECT_EQ(impressao->Dados->RecordCount(), 2);
        }));
        acao("ImprimirItensAgrupado1");

        // Without VE_CLASSIF_PLACA the plate search does not open.
        acao("PesquisaPlacaDETRAN1");
        EXPECT_FALSE(t.visivel(QStringLiteral("gbPlaca")));
        // The parameter is changed while the list is open and the next trigger obeys it. It must
        // therefore be read when the action runs and not kept from when the window was created.
        a.parametro(QStringLiteral("VE_CLASSIF_PLACA"), QStringLiteral("1"));
        acao("PesquisaPlacaDETRAN1");
        EXPECT_TRUE(t.visivel(QStringLiteral("gbPlaca")));
        // The plate is stored as ABC1D23 but typed in small letters with a hyphen, so the search
        // has to ignore both differences to find the two sales.
        t.digita(QStringLiteral("ePlaca"), QStringLiteral("abc-1d23"));
        t.clica(QStringLiteral("btnBuscarPlaca"));
        ASSERT_EQ(t.linhas(QStringLiteral("dbgPlaca")), 2);   // newest first
        EXPECT_EQ(t.coluna(QStringLiteral("dbgPlaca"), QStringLiteral("Cliente")),
                  (QStringList {QStringLiteral("MARIA SILVA"), QStringLiteral("JOSE DE PASSAGEM")}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgPlaca"), QStringLiteral("Número")), (QStringList {QString::number(n2), QString::number(avulsa)}));
        EXPECT_EQ(t.celula(QStringLiteral("dbgPlaca"), 0, QStringLiteral("Vl.Nota")), QStringLiteral("220,00"));
        EXPECT_EQ(t.celula(QStringLiteral("dbgPlaca"), 0, QStringLiteral("Renavan")), QStringLiteral("12345678901"));
        // Picking a result closes the plate panel, writes the note's number in the search text and
        // runs that search, leaving one row in the list.
        t.clicaCelula(QStringLiteral("dbgPlaca"), 0, QStringLiteral("Número"), 2);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbPlaca")));
        EXPECT_EQ(t.texto(QStringLiteral("eTexto")), QString::number(n2));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBusca"), QStringLiteral("Número")), QStringList {QString::number(n2)});

        // Ctrl+P: the rights editor of the list's buttons.
        bool perfil = false;
        // The handler notes whether the dialog really is the rights editor before closing it. The
        // flag can be checked right after the key press because the window is modal and has been
        // answered by then.
        a.dialogos.naJanela([&](QDialog& j) {
            perfil = qobject_cast<TformusCadPerfil*>(&j) != nullptr;
            return int(QDialog::Rejected);
        });
        t.foca(QStringLiteral("eTexto"));
        t.tecla(Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(perfil);
    }));
    AbreFormModal<TformVendaBusca>(nullptr, ModoBuscaVenda::Vendas);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// "Solicitar peças": the employee types his password; the parts typed row by row (Enter walks to
// the quantity and on to a new row) are written under one request number, pending; a part without
// quantity refuses the whole; a wrong password opens nothing.
TEST_F(JanelaListaVenda, SolicitarPecasDaOrdemPelaSenha)
{
    const int os = a.nota(venda, davila, 100);
    const int joao = a.criaUsuario(QStringLiteral("JOAO"), QStringLiteral("j-7"), 1);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("rbAtiva"));
        const auto solicita = [&] { t.janela()->findChild<QAction*>(QStringLiteral("SolicitarPecas1"))->trigger(); };
        a.dialogos.digita(QStringLiteral("nao-existe"));
        // Only the password is queued for this first try. The script for the request window is
        // added after it, so a wrong password has no window to answer.
        solicita();
        a.dialogos.digita(QStringLiteral("j-7"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& r) {
            EXPECT_EQ(r.texto(QStringLiteral("lblOS")), QString::number(os));
            EXPECT_EQ(r.texto(QStringLiteral("lblCliente")), QStringLiteral("JOAO D'AVILA"));
            EXPECT_EQ(r.texto(QStringLiteral("lblSolicitante")), QStringLiteral("JOAO"));
            // Types one cell, confirms it with Enter and lets pending events run, so that the move
            // to the quantity or to a new row is complete before the next cell is typed.
            const auto celula = [&](const char* coluna, const char* texto) {
                r.digitaNaCelula(QStringLiteral("dbgOPC"), QLatin1String(coluna), QString::fromUtf8(texto));
                r.tecla(Qt::Key_Return);
                Tela::processa();
            };
            celula("Mercadoria", "pastilha de freio");
            celula("Quantidade", "2");
            celula("Mercadoria", "disco");
            EXPECT_EQ(r.linhas(QStringLiteral("dbgOPC")), 2);
            r.clica(QStringLiteral("BitBtn6"));
            // The message quotes the part as it was typed, in small letters, while the saved rows
            // further down are in capitals. The refusal must also write nothing of the first part,
            // otherwise it would appear twice in the final list.
            EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe a quantidade da peça \"disco\"!"));
            celula("Quantidade", "1");
            EXPECT_EQ(r.linhas(QStringLiteral("dbgOPC")), 3);   // a new row to type, left blank
            r.clica(QStringLiteral("BitBtn6"));
        }));
        solicita();
        t.clica(QStringLiteral("btnFechar"));
    }));
    AbreFormModal<TformVendaBusca>(nullptr, ModoBuscaVenda::Vendas);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
    // Two entries are expected although the grid showed three rows, so the blank one is skipped.
    // The requester is JOAO, found by his password, and P marks both parts as pending.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(DESCRICAO || ':' || CAST(QUANTIDADE AS INTEGER) || ':' || ID_SOLICITANTE || ':' || STATUS, '|') "
                                     "FROM (SELECT * FROM ENS_MOVIMENTO_REQUISICAO2 WHERE ID_MOVIMENTO = ? ORDER BY CODITEMREQ)"),
                      {os}),
              QStringLiteral("PASTILHA DE FREIO:2:%1:P|DISCO:1:%1:P").arg(joao));
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(DISTINCT CODREQUISICAO2) FROM ENS_MOVIMENTO_REQUISICAO2")).toInt(), 1);
}

TEST_F(JanelaListaVenda, AgendamentoDeEntregaFeitoUmaVezPorVenda)
{
    const int mesa = a.mercadoria(QStringLiteral("MESA"), 300);
    const int n1 = a.nota(venda, davila, 300);
    a.item(n1, mesa, 1, 300);
    // Opens the list, triggers the scheduling action and runs `passos` in the window that follows.
    // Capturing `passos` by reference is fine here, since the modal call below does not return
    // before the scripts have run. The inner script is queued before the trigger because the
    // trigger opens its window.
    const auto agenda = [&](const std::function<void(Tela&)>& passos) {
        a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
            t.clica(QStringLiteral("rbAtiva"));
            a.dialogos.naJanela(Tela::roteiro(passos));
            t.janela()->findChild<QAction*>(QStringLiteral("AgendarEntregaMontagem1"))->trigger();   // the grid's pop-up entry
        }));
        AbreFormModal<TformVendaBusca>(nullptr, ModoBuscaVenda::Vendas);
    };
    agenda([&](Tela& s) {
        EXPECT_EQ(s.coluna(QStringLiteral("dbgAgendamento"), QStringLiteral("Mercadoria")), QStringList{QStringLiteral("MESA")});
        s.clicaCelula(QStringLiteral("dbgAgendamento"), 0, QStringLiteral("Mercadoria"));
        // The date is typed as digits alone, day, month and year: 20122026 shows as 20/12/2026 in
        // the grid after saving.
        s.digita(QStringLiteral("eMontagem"), QStringLiteral("20122026"));
        s.marca(QStringLiteral("chkClienteLevou"), true);
        s.clica(QStringLiteral("btnSalvar"));
        EXPECT_EQ(s.celula(QStringLiteral("dbgAgendamento"), 0, QStringLiteral("Dt.Montagem")), QStringLiteral("20/12/2026"));
    });
    // A second time: the message, and the same row (no new one).
    agenda([&](Tela& s) { EXPECT_EQ(s.linhas(QStringLiteral("dbgAgendamento")), 1); });
    EXPECT_TRUE(a.dialogos.textos().contains(QStringLiteral("Esta venda já possui um agendamento de entrega/montagem")));
    // S is the ticked box and the date follows in year-month-day form. A second schedule for the
    // same sale would add another element to the list, so equality also proves that the second
    // visit created no row.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(CLIENTE_LEVOU || DATA_MONTAGEM) FROM ENS_AGENDAMENTO WHERE ID_MOVIMENTO = ?"), {n1}),
              QStringLiteral("S2026-12-20"));
}

} // namespace
