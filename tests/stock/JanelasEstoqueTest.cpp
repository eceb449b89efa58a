// The stock windows as the user meets them: the manual adjustment, the production and the stock card.
#include "framework/Sessao.h"
#include "stock/CadastrosEstoque.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueAcerto.h"
#include "stock/formEstoqueFabricar.h"
#include "stock/formEstoqueMovimento.h"
#include "stock/formEstoqueAutoAcerto.h"
#include "stock/formEstoqueGrade.h"
#include "stock/formEstoqueMercadoria.h"
#include "stock/formEstoqueReprocessaSaldo.h"
#include "platform/ui/Dialogos.h"
#include "tests/stock/AmbienteMovimento.h"
#include "platform/report/SaidaGravada.h"
#include "tests/support/Tela.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QTableView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture for the stock window tests: on top of the movement environment it registers one sale
// note type and one purchase note type and keeps their ids, so a test can post stock leaving or
// entering. The purchase type differs by its name and by the extra "E" argument. Each test builds
// its own instance, queues the dialog answers it needs, drives a window through Tela, and then
// compares the screen with the database rows and balances left behind.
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

// Two refused attempts come first and must write nothing; then the authorised one is saved. The
// posted quantity is the old balance minus the typed one, 10 - 7 = 3, and a positive quantity here
// takes stock out.
TEST(JanelasEstoque, AcertoManualDe10Para7LancaTresComQuemAutorizou)
{
    AmbienteJanelas amb;
    const int produto = amb.mercadoria(QStringLiteral("MARTELO"));
    // The purchase of 10 units gives the product its starting balance, which the window must later
    // show as "10,00".
    amb.item(amb.movimento(QStringLiteral("2"), amb.compra), produto, 10);
    ReprocessaSaldoMercadoria(produto);
    const int gerente = amb.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-123"), 1);

    // Released without a password: the adjuster would be unknown.
    AbreAcertoEstoque(nullptr, produto, QStringLiteral("formEstoqueBusca"), 99);
    EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("O botão de \"Acerto de Estoque\" tem que estar configurado")));
    // A note window holding the movement datasets.
    amb.ens->qryMovimentoSaidaTag = 99;
    // No right has been configured yet, still the answer is now the one about the active note, so
    // the note check wins over the configuration check that answered the first attempt.
    AbreAcertoEstoque(nullptr, produto, QStringLiteral("formEstoqueBusca"), 99);
    EXPECT_EQ(amb.dialogos.textos().last(),
              QStringLiteral("Não é possível fazer acerto de estoque com a tela de\rnota de Venda Ativa!"));
    // The tag has to be back at 0 before the authorised run below, because a note holding the
    // datasets ends the call with a message instead of the window.
    amb.ens->qryMovimentoSaidaTag = 0;
    // Neither refusal may leave an adjustment movement behind, not even an empty one.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO WHERE TIPO = '4'")).toInt(), 0);

    amb.defineDireito(1, QStringLiteral("formEstoqueBusca"), QStringLiteral("BOTAO"), QStringLiteral("Acerto de Estoque"), 2);
    // The password and the window script are queued before the call that consumes them, since the
    // checks straight after that call already expect the adjustment to be saved.
    amb.dialogos.digita(QStringLiteral("g-123"));
    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        // This fails only when the type group is visible while the current balance is still empty;
        // either condition alone is accepted.
        EXPECT_FALSE(t.visivel(QStringLiteral("rgTipo")) && t.texto(QStringLiteral("edtSaldoAtual")).isEmpty());
        t.clica(QStringLiteral("rbSaldo"));
        EXPECT_EQ(t.texto(QStringLiteral("edtSaldoAtual")), QStringLiteral("10,00"));
        t.digita(QStringLiteral("edtNovoSaldo"), QStringLiteral("7"));
        t.clica(QStringLiteral("Salvar"));
    }));
    AbreAcertoEstoque(nullptr, produto, QStringLiteral("formEstoqueBusca"), 99);
    // Quantity and seller are joined into one string so a single comparison covers both. The
    // seller must be the user whose password released the button, and the 3 comes with the five
    // decimals of the column.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT QUANTIDADE || '|' || ID_VENDEDOR FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                        {MovimentoAcertoSaldo})
                  .toString(),
              QStringLiteral("3.00000|%1").arg(gerente));
    EXPECT_DOUBLE_EQ(amb.saldo(produto), 7);
}

// Follows one production from its validations to its removal. Making 5 cakes adds 5 to the cake
// and takes flour in proportion to the production unit; deleting the production from the list must
// bring both balances back to where they began.
TEST(JanelasEstoque, FabricacaoConsomeComponentesERetiradaDevolve)
{
    AmbienteJanelas amb;
    const int g = amb.grade(QStringLiteral("UN"));
    const int bolo = amb.mercadoria(QStringLiteral("BOLO"), 30, 12);
    const int farinha = amb.mercadoria(QStringLiteral("FARINHA"), 5, 2);
    // The component quantity below is stated per 10 units made, so each cake uses 2 / 10 = 0.2 of
    // flour.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET UNIDADEFABRICACAO = 10 WHERE ID_MERCADORIA = ?"), {bolo});
    amb.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) "
                               "VALUES (1, ?, ?, 2)"),
                {bolo, farinha});
    amb.criaUsuario(QStringLiteral("PADEIRO"), QString(), 1);
    // Grades are switched on before the window is built; with them on, the production is refused
    // until a grade is chosen.
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));

    TformEstoqueFabricar janela(nullptr, 1, bolo);
    Tela t(&janela);
    // The validations are met one at a time. With quantity 0 the grade is blank too, yet the
    // quantity message comes first; with quantity 5 the missing grade is reported although the
    // producer is also blank.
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
    // Flour starts at 0 and ends at -1, so a lack of components does not block the production. The
    // cake's balance by grade has to move together with its total balance.
    EXPECT_DOUBLE_EQ(amb.saldo(bolo), 5);
    EXPECT_DOUBLE_EQ(amb.saldo(farinha), -1);   // 2 per set of 10, times 5
    EXPECT_DOUBLE_EQ(amb.saldoGrade(bolo, g), 5);
    // The production creates a movement of TIPO '6', and in this new database its number is the
    // first, padded with zeros to six digits. TRIM keeps padding of the column out of the
    // comparison.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(NUMERO) FROM ENS_MOVIMENTO WHERE TIPO = '6'")).toString(), QStringLiteral("000001"));

    // The same form is opened with 2 instead of 1 and without a product, which gives the list of
    // productions rather than the entry form.
    TformEstoqueFabricar lista(nullptr, 2);
    Tela l(&lista);
    EXPECT_EQ(l.coluna(QStringLiteral("dbgFabricacao"), QStringLiteral("Descrição")), QStringList{QStringLiteral("BOLO")});
    EXPECT_EQ(l.celula(QStringLiteral("dbgFabricacao"), 0, QStringLiteral("Produtivo")), QStringLiteral("PADEIRO"));
    l.clica(QStringLiteral("Excluir"));
    EXPECT_EQ(l.linhas(QStringLiteral("dbgFabricacao")), 0);
    // The count has no filter because the production is the only source of items in this test: the
    // cake's entry and the flour's consumption must both be gone, which is why the balances return
    // to 0.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO")).toInt(), 0);
    EXPECT_DOUBLE_EQ(amb.saldo(bolo), 0);
    EXPECT_DOUBLE_EQ(amb.saldo(farinha), 0);
}

// One product with three dated items goes through the stock card: plain list, date filter,
// sorting, list by grade, print, and the column sets with grades on. The steps share one window,
// so each of them starts from the filter and list the previous one left.
TEST(JanelasEstoque, FichaMostraSaldoCorrenteESaldoAnteriorDoPeriodo)
{
    AmbienteJanelas amb;
    const int produto = amb.mercadoria(QStringLiteral("SERROTE"));
    // Posts an item and then overwrites its date directly in the table, so that the order and the
    // period filter depend on fixed days and not on the day the test runs.
    auto datado = [&](const QString& tipo, int tipoNota, double qtde, const QString& data) {
        const int mov = amb.movimento(tipo, tipoNota);
        const int it = amb.item(mov, produto, qtde);
        amb.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET DTMOVIMENTO = ? WHERE ID_ITENSMOVIMENTO = ?"),
                    {QDate::fromString(data, QStringLiteral("dd/MM/yyyy")), it});
    };
    // The running balance goes 0 + 10 = 10, 10 - 3 = 7, and then 7 + 1 = 8, because a sale of -1
    // puts a unit back in stock.
    datado(QStringLiteral("2"), amb.compra, 10, QStringLiteral("01/03/2026"));
    datado(QStringLiteral("3"), amb.venda, 3, QStringLiteral("05/03/2026"));
    datado(QStringLiteral("3"), amb.venda, -1, QStringLiteral("10/03/2026"));   // goods back

    TformEstoqueMovimento janela(nullptr, produto);
    janela.show();
    Tela t(&janela);
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Saldo")),
              (QStringList{QStringLiteral("10,00"), QStringLiteral("7,00"), QStringLiteral("8,00")}));
    // The return is kept apart from the sales and not netted against them: entries 10, exits -3,
    // returns 1, which together give the final balance 10 - 3 + 1 = 8.
    EXPECT_EQ(t.texto(QStringLiteral("lblEntrada")), QStringLiteral("10,00"));
    EXPECT_EQ(t.texto(QStringLiteral("lblSaida")), QStringLiteral("-3,00"));
    EXPECT_EQ(t.texto(QStringLiteral("lblDevolucao")), QStringLiteral("1,00"));

    // The date is typed as digits only. Starting on 04/03 leaves the purchase of 01/03 outside the
    // period, so its 10 units become the opening balance, the rows continue with 7 and 8, and the
    // entries total drops to zero.
    t.digita(QStringLiteral("edtDtIni"), QStringLiteral("04032026"));
    t.clica(QStringLiteral("Filtrar"));
    EXPECT_EQ(t.texto(QStringLiteral("edtSaldoAnterior")), QStringLiteral("10,00"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Saldo")),
              (QStringList{QStringLiteral("7,00"), QStringLiteral("8,00")}));
    EXPECT_EQ(t.texto(QStringLiteral("lblEntrada")), QStringLiteral("0,00"));

    // Sorted by quantity (a title click), the running balance follows the rows as shown.
    t.clica(QStringLiteral("Cancelar Filtro"));
    // The column is looked up by its title, so the test does not depend on its position. The
    // events are processed before the cells are read again, to let the list finish sorting.
    auto* grade = t.widget<QTableView>(QStringLiteral("dbgMovimento"));
    const int coluna = t.titulos(QStringLiteral("dbgMovimento")).indexOf(QStringLiteral("Qtidade"));
    emit grade->horizontalHeader()->sectionClicked(coluna);   // the title clicked
    Tela::processa();
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Qtidade")),
              (QStringList{QStringLiteral("-3,00"), QStringLiteral("1,00"), QStringLiteral("10,00")}));
    // In ascending order of quantity the sum runs -3, then -3 + 1 = -2, then -2 + 10 = 8. The
    // middle values change with the order, but the last one is the same as in date order.
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Saldo")),
              (QStringList{QStringLiteral("-3,00"), QStringLiteral("-2,00"), QStringLiteral("8,00")}));
    // Filtering from there sums the opening balance in date order again.
    t.digita(QStringLiteral("edtDtIni"), QStringLiteral("04032026"));
    t.clica(QStringLiteral("Filtrar"));
    // The sort by quantity was still in place when the filter was typed; an opening balance summed
    // over the rows as sorted could not be relied on to give the 10 of the purchase.
    EXPECT_EQ(t.texto(QStringLiteral("edtSaldoAnterior")), QStringLiteral("10,00"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Saldo")), (QStringList{QStringLiteral("7,00"), QStringLiteral("8,00")}));
    t.clica(QStringLiteral("Cancelar Filtro"));
    // The kind is computed for the list: its column does not sort.
    emit grade->horizontalHeader()->sectionClicked(t.titulos(QStringLiteral("dbgMovimento")).indexOf(QStringLiteral("Tipo")));
    Tela::processa();
    // Taking the first message with value() also shows that the earlier steps raised none, and an
    // empty list gives an empty string here instead of an out-of-range access.
    EXPECT_EQ(amb.dialogos.textos().value(0), QStringLiteral("Campo TIPO é do tipo calculado e não pode ser ordenado!"));

    // The list by grade keeps its own running balance (quantities read as money there).
    t.clica(QStringLiteral("btnMovimento"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Saldo")),
              (QStringList{QStringLiteral("10,00"), QStringLiteral("7,00"), QStringLiteral("8,00")}));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Tipo")),
              (QStringList{QStringLiteral("ENTRADA"), QStringLiteral("SAIDA"), QStringLiteral("DEVOLUCAO")}));

    // The recorder has to exist before the print button is clicked, so that the preview lands in
    // it for the checks below.
    SaidaGravada saida;
    t.clica(QStringLiteral("Imprimir"));
    // This one is an ASSERT because the following lines index the first preview, which must not
    // happen when nothing was recorded.
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.legendas[0], QStringLiteral("Relatório das Mercadorias"));
    // The reports' foot line.
    const QStringList folha = saida.previas[0].paginas.at(0).textos();
    EXPECT_TRUE(folha.contains(QStringLiteral("Página - 1")));
    EXPECT_EQ(folha.filter(QStringLiteral("Impresso em: ")).size(), 1);

    // Working with grades, the note kind and the grade columns take turns as the list changes.
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
    // A second window is built after the parameter changes; the first one was opened before grades
    // were switched on, and its columns belong to that state.
    TformEstoqueMovimento comGrade(nullptr, produto);
    comGrade.show();
    Tela g(&comGrade);
    // Reads the titles afresh at each call, since the button changes them. Only the eight titles
    // from the fourth column on are compared; the first three are skipped.
    const auto titulos = [&] { return g.titulos(QStringLiteral("dbgMovimento")).mid(3, 8); };
    EXPECT_EQ(titulos(), (QStringList{QStringLiteral("Dt.Movto"), QStringLiteral("Grade"), QStringLiteral("Tipo"), QStringLiteral("Qtidade"),
                                      QStringLiteral("Pr.Unitário"), QStringLiteral("Saldo"), QStringLiteral("Cliente/Fornecedor"),
                                      QStringLiteral("Comprador")}));
    EXPECT_EQ(g.coluna(QStringLiteral("dbgMovimento"), QStringLiteral("Grade")).value(0), QStringLiteral("ENTRADA"));
    g.clica(QStringLiteral("btnMovimento"));
    EXPECT_EQ(titulos(), (QStringList{QStringLiteral("Dt.Movto"), QStringLiteral("Tipo Nota"), QStringLiteral("Tipo"), QStringLiteral("Qtidade"),
                                      QStringLiteral("Pr.Unitário"), QStringLiteral("Saldo"), QStringLiteral("Grade"),
                                      QStringLiteral("Cliente/Fornecedor")}));
    // A second click goes back to the first list, so the note type column has to disappear again.
    g.clica(QStringLiteral("btnMovimento"));
    EXPECT_FALSE(g.titulos(QStringLiteral("dbgMovimento")).contains(QStringLiteral("Tipo Nota")));
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("N"));

    // The hidden profile does not get the grade list.
    const int perfil = sessao().CodPerfil;
    sessao().CodPerfil = 7;
    amb.parametro(QStringLiteral("UT_PERFIL_INVISIVEL"), QStringLiteral("7"));
    TformEstoqueMovimento oculta(nullptr, produto);
    oculta.show();
    EXPECT_FALSE(Tela(&oculta).visivel(QStringLiteral("btnMovimento")));
    sessao().CodPerfil = perfil;
}

// Two products pass through the automatic adjustment, but only one has a difference between its
// balance and its grade balance. The run must correct that one, leave the other alone, write one
// audit record, and find nothing to do when repeated.
TEST(JanelasEstoque, AcertoAutomaticoIgualaContabilAoFisicoComAuditoria)
{
    AmbienteJanelas amb;
    const int g = amb.grade(QStringLiteral("UN"));
    amb.parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(g));
    const int a = amb.mercadoria(QStringLiteral("ALICATE"));
    const int b = amb.mercadoria(QStringLiteral("TRENA"));
    amb.linhaGrade(a, g);
    amb.linhaGrade(b, g);
    amb.item(amb.movimento(QStringLiteral("2"), amb.compra), a, 5, g);
    amb.item(amb.movimento(QStringLiteral("2"), amb.compra), b, 4, g);
    // The grade adjustment movement must exist before an item can be attached to it. Its 2 units
    // lower only the balance by grade of the first product: 5 - 2 = 3 physical against 5 in the
    // books, while the second stays at 4 in both.
    CriaMovimentoAcerto(MovimentoAcertoGrade, 1);
    amb.item(MovimentoAcertoGrade, a, 2, g);   // the physical balance of A is 3
    sessao().TagFuncionario = sessao().IdUsuario;

    TformEstoqueAutoAcerto janela;
    janela.show();
    Tela t(&janela);
    // This is the option that the audit text further down names as making the book stock equal to
    // the physical one.
    t.clica(QStringLiteral("rbOpcao4"));
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    // The wait cursor while the run writes its progress; the normal one again for the closing message.
    bool esperaDuranteOProgresso = false;
    // The text box changes each time the run writes progress, which makes its signal a place to
    // look at the cursor in the middle of the run. The pointer is tested first because Qt returns
    // null when no override cursor is set.
    QObject::connect(t.widget<QPlainTextEdit>(QStringLiteral("mmProcessamento")), &QPlainTextEdit::textChanged, &janela, [&] {
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor) esperaDuranteOProgresso = true;
    });
    t.clica(QStringLiteral("Confirmar"));
    EXPECT_TRUE(esperaDuranteOProgresso);
    // Qt keeps override cursors on a stack, so null here means that each one set during the run
    // was also removed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_FALSE(amb.dialogos.textos().isEmpty());
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Processamento Finalizado!!!  1 registros acertados!"));
    // LIST gathers all the items of the movement into one string, so an unwanted row for the
    // second product would show up too. The only entry expected is the first product with 5 - 3 =
    // 2.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || QUANTIDADE) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                        {MovimentoAcertoSaldo})
                  .toString(),
              QStringLiteral("%1:2.00000").arg(a));
    EXPECT_DOUBLE_EQ(amb.saldo(a), 3);
    EXPECT_DOUBLE_EQ(amb.saldo(b), 4);
    // The second product appears in the progress text although it needed no adjustment: the log
    // covers what was examined, while the closing message counts what was changed.
    EXPECT_TRUE(t.texto(QStringLiteral("mmProcessamento")).contains(QStringLiteral("TRENA")));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ALTERACAO FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MER'")).toString(),
              QStringLiteral("ACERTO AUTOMÁTICO DO ESTOQUE: OPÇÃO: Igualar Estoque Contábil = Físico (1 registros acertados)"));

    // The first "yes" was used by the previous run, so another is queued. Balances now agree at 3
    // and 4, and a run without adjustments must not add a second audit record.
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.clica(QStringLiteral("Confirmar"));   // nothing left to adjust
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Nenhum acerto foi realizado!"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MER'")).toInt(), 1);
}

// The balance by size is changed from the product register. The window takes the new balance, 5,
// and the program posts the difference 3 - 5 = -2; a negative quantity in the adjustment movement
// raises the stock.
TEST(JanelasEstoque, AcertoDeGradeNoCadastroDe3Para5LancaMenos2)
{
    AmbienteJanelas amb;
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
    amb.executa(QStringLiteral("INSERT INTO EST_TIPOGRADE (CODTIPOGRADE, DESCRICAO, DIVISAO) VALUES (1, 'ROUPA', 'P/M/G')"));
    amb.executa(QStringLiteral("INSERT INTO EST_COR (CODCOR, NOME, SIGLA) VALUES (1, 'AZUL', 'AZ')"));
    int tamanho = 0;
    QList<int> grades;
    // Builds the three sizes that the grade type divides into, each with its own grade tied to the
    // one colour. The counter grows inside the first insert and is used again in the update, so P,
    // M and G get sizes 1, 2 and 3, and the list keeps that order.
    for (const char* t : {"P", "M", "G"}) {
        amb.executa(QStringLiteral("INSERT INTO EST_TAMANHO (CODTAMANHO, NOME) VALUES (?, ?)"), {++tamanho, QLatin1String(t)});
        const int g = amb.grade(QStringLiteral("AZ-") + QLatin1String(t));
        amb.executa(QStringLiteral("UPDATE EST_GRADE SET CODCOR = 1, CODTAMANHO = ? WHERE CODGRADE = ?"), {tamanho, g});
        grades << g;
    }
    const int id = amb.mercadoria(QStringLiteral("CAMISETA"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODTIPOGRADE = 1 WHERE ID_MERCADORIA = ?"), {id});
    // Only size P gets a grade row and stock; M and G exist but stay without movement.
    amb.linhaGrade(id, grades[0]);
    amb.item(amb.movimento(QStringLiteral("2"), amb.compra), id, 3, grades[0]);
    ReprocessaSaldoMercadoria(id);
    const int gerente = amb.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-1"), 1);
    amb.defineDireito(1, QStringLiteral("formEstoqueMercadoria"), QStringLiteral("BOTAO"), QStringLiteral("Acerto de Estoque"), 2);

    TformEstoqueMercadoria cadastro;
    // The product must be set before the window is shown, so that it opens on this record.
    cadastro.MercadoriaInicial = id;
    cadastro.show();
    amb.dialogos.digita(QStringLiteral("g-1"));
    amb.dialogos.escolhe(3);   // "Saldo Grade"
    // The grade window is driven through its own methods instead of through Tela. The cast is not
    // checked at run time, so the scripted dialog has to be the grade window, which depends on the
    // choice queued just before.
    amb.dialogos.naJanela([](QDialog& d) {
        auto& grade = static_cast<TformEstoqueGrade&>(d);
        grade.FormShow();
        grade.btnAlterarClick();
        // The first box belongs to size P, and the value is the wanted balance, not the
        // difference.
        grade.edtQ[0]->setValue(5);
        grade.btnSalvarClick();
        return 1;
    });
    Tela(&cadastro).clica(QStringLiteral("btnAcerto"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT QUANTIDADE || '|' || CODGRADE || '|' || ID_VENDEDOR FROM ENS_ITENSMOVIMENTO "
                                       "WHERE ID_MOVIMENTO = ?"),
                        {MovimentoAcertoGrade})
                  .toString(),
              QStringLiteral("-2.00000|%1|%2").arg(grades[0]).arg(gerente));
    EXPECT_DOUBLE_EQ(amb.saldoGrade(id, grades[0]), 5);
}

// A sale note with a repeated product is processed item by item. The two lines of the first
// product are handled separately and add up: 2 + 1 = 3 units out, next to 1 unit of the second.
TEST(JanelasEstoque, BaixarEstoqueProcessaCadaItemDaNota)
{
    AmbienteJanelas amb;
    const int g = amb.grade(QStringLiteral("UN"));
    amb.parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(g));
    const int a = amb.mercadoria(QStringLiteral("LIXA")), b = amb.mercadoria(QStringLiteral("COLA"));
    const int nota = amb.movimento(QStringLiteral("3"), amb.venda);
    amb.item(nota, a, 2);
    amb.item(nota, b, 1);
    amb.item(nota, a, 1);
    // The dataset is closed, given the note id and opened again so that it holds this note's items
    // before the window that works on them is built.
    amb.ens->cdsItensVenda->Close();
    amb.ens->cdsItensVenda->setParametro(QStringLiteral("ID"), nota);
    amb.ens->cdsItensVenda->Open();
    // The origin is a variable outside the fixture; it is set before the window is created and
    // cleared at the end, so it does not carry over to other tests.
    OrigemBaixa = QStringLiteral("F7");
    TformEstoqueReprocessaSaldo janela;
    janela.show();
    Tela t(&janela);
    // It works by itself once shown, and closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return janela.result() == QDialog::Accepted; }, 10000));
    EXPECT_EQ(t.texto(QStringLiteral("lblProgresso")), QStringLiteral("Item 3 de 3"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgItens"), QStringLiteral("Qtidade")).size(), 3);
    // Nothing was bought beforehand, so the sale takes both balances from 0 to below zero.
    EXPECT_DOUBLE_EQ(amb.saldo(a), -3);
    EXPECT_DOUBLE_EQ(amb.saldo(b), -1);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(a, g), -3);   // without grades: the single grade row
    OrigemBaixa.clear();
}

// The same adjustment as in the size window, but made in the generic grid that ES_TIPOLAN_GRADE 1
// selects. Lowering the balance from 3 to 1 posts 3 - 1 = 2, positive because stock leaves.
TEST(JanelasEstoque, AcertoDeGradeNaGradeGenericaLancaADiferenca)
{
    AmbienteJanelas amb;
    amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
    amb.parametro(QStringLiteral("ES_TIPOLAN_GRADE"), QStringLiteral("1"));
    amb.executa(QStringLiteral("INSERT INTO EST_TIPOGRADE (CODTIPOGRADE, DESCRICAO, DIVISAO) VALUES (1, 'UNICA', 'U')"));
    const int g = amb.grade(QStringLiteral("U"));
    const int id = amb.mercadoria(QStringLiteral("BONE"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODTIPOGRADE = 1 WHERE ID_MERCADORIA = ?"), {id});
    amb.linhaGrade(id, g);
    amb.item(amb.movimento(QStringLiteral("2"), amb.compra), id, 3, g);
    ReprocessaSaldoMercadoria(id);
    amb.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("g-1"), 1);
    amb.defineDireito(1, QStringLiteral("formEstoqueMercadoria"), QStringLiteral("BOTAO"), QStringLiteral("Acerto de Estoque"), 2);

    TformEstoqueMercadoria cadastro;
    cadastro.MercadoriaInicial = id;
    cadastro.show();
    amb.dialogos.digita(QStringLiteral("g-1"));
    amb.dialogos.escolhe(3);   // "Saldo Grade"
    amb.dialogos.naJanela(Tela::roteiro([](Tela& grade) {
        EXPECT_EQ(grade.coluna(QStringLiteral("dbgCadastro"), QStringLiteral("Saldo")), QStringList{QStringLiteral("3,00")});
        grade.clica(QStringLiteral("Alterar"));
        grade.clicaCelula(QStringLiteral("dbgCadastro"), 0, QStringLiteral("Saldo"), 2);
        // The keys go to whatever widget has the focus, because the cell editor opened by the
        // click has no name to be found by. Return ends the cell before the record is saved.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        grade.tecla(Qt::Key_Return);
        grade.clica(QStringLiteral("Gravar"));
        grade.clica(QStringLiteral("Fechar"));
    }));
    Tela(&cadastro).clica(QStringLiteral("btnAcerto"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {MovimentoAcertoGrade})
                  .toDouble(),
              2.0);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(id, g), 1);
}

// A new shop's tax registers, from the stock menu on the database the builder makes: the CST register
// shows the tax situation the user types (and the national table is there), the CFOP register is in the
// menu with the national CFOPs, and the code types show their flags.
TEST(CadastrosEstoque, RegistrosFiscaisDoBancoNovo)
{
    AmbienteFramework amb(BancoTeste::Modo::Embarcado, BancoTeste::Dados::DiaUm);
    TdmEST est;
    // Each register is closed by its own script with Escape; the script is queued before Abre,
    // which opens the window it acts on.
    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.titulos("dbgCadastro").value(0), QStringLiteral("CST"));
        EXPECT_EQ(t.linhas("dbgCadastro"), 21);
        EXPECT_EQ(t.celula("dbgCadastro", 0, "CST"), QStringLiteral("000"));
        t.tecla(Qt::Key_Escape);
    }));
    EXPECT_TRUE(CadastrosEstoque::Abre(QStringLiteral("actCadCSTExecute")));

    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_TRUE(t.titulos("dbgCadastro").contains(QStringLiteral("CFOP")));
        // Only the presence of this code is checked, so the order and the size of the CFOP table
        // are free to change.
        EXPECT_TRUE(t.coluna("dbgCadastro", "CFOP").contains(QStringLiteral("5102")));
        t.tecla(Qt::Key_Escape);
    }));
    EXPECT_TRUE(CadastrosEstoque::Abre(QStringLiteral("actCadCodigoFiscal")));

    // The code types show their flags, so the user sees which type is required of every product.
    amb.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.coluna("dbgCadastro", "Obrigatório em todo produto? (S/N)").value(0), QStringLiteral("N"));
        t.tecla(Qt::Key_Escape);
    }));
    EXPECT_TRUE(CadastrosEstoque::Abre(QStringLiteral("actCadTpCodigoExecute")));
}
