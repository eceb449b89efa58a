// The product maintenance utilities opened from the main menu: a duplicate's movement lines and
// kit compositions moved to the product that stays, products without balance and movement
// deactivated after a password, the cost written into sale lines that lack it, and the CST
// configuration from the tax-situation register grid.
#include "framework/Sessao.h"
#include "framework/formCadGrid.h"
#include "stock/ManutencaoMercadorias.h"
#include "stock/formEstoqueBusca.h"
#include "stock/formEstoqueConfigCST.h"
#include "tests/stock/AmbienteEstoque.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture with one user, three note kinds, one sale and one purchase. A test
// queues its window scripts, passwords and answers in a.dialogos and then opens the utility
// through the main menu, so the queue must be filled before the menu call and in the order in
// which the windows ask.
struct Manutencao : ::testing::Test {
    AmbienteEstoque a;
    int usuario = 0;
    int venda = 0, entrada = 0;

    Manutencao()
    {
        usuario = a.criaUsuario(QStringLiteral("ESTOQUISTA"), QStringLiteral("estoque-1"), 1);
        a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE) VALUES (1, 'VENDA', 'S', 'S')"));
        a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE) VALUES (2, 'COMPRA', 'S', 'S')"));
        // The quote differs from the other two kinds by both flags being N. With it a movement of
        // TIPO 3 can be made that looks like a sale but moves neither balance.
        a.executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE) VALUES (3, 'ORCAMENTO', 'N', 'N')"));
        venda = movimento(QStringLiteral("3"), 1, QDate(2026, 12, 1));
        entrada = movimento(QStringLiteral("2"), 2, QDate(2026, 11, 20));
    }
    // TIPO and the note kind are passed separately because the utilities depend on both: TIPO 3
    // with kind 1 is a sale, TIPO 3 with kind 3 is a quote.
    int movimento(const QString& tipo, int tipoNota, const QDate& data)
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTEMISSAO) VALUES (?, ?, ?, ?)"),
                  {id, tipo, tipoNota, data});
        return id;
    }
    // Writes the line straight into the table, with one date for both date columns. Left at its
    // default, the cost is an invalid QVariant and is stored as null, which the cost test needs to
    // tell a missing cost from a cost of 0.
    int linha(int mov, int produto, double quantidade, const QDate& data, const QVariant& custo = QVariant())
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                 "DTLANCAMENTO, DTMOVIMENTO, VALORCUSTO) VALUES (?, ?, ?, ?, 'M', ?, ?, ?)"),
                  {id, mov, produto, QString::number(quantidade, 'f', 2), data, data, custo});
        return id;
    }
    // The search window as the user leaves it: a description typed, the list filtered, the first row chosen.
    static std::function<int(QDialog&)> escolhe(const QString& descricao)
    {
        // The description is captured by value because the handler runs later, when the search
        // window opens and escolhe has long returned. The cast is unchecked, so the handler must
        // stand in the queue exactly where a product search comes up.
        return [descricao](QDialog& d) {
            auto& busca = static_cast<TformEstoqueBusca&>(d);
            busca.FormShow();
            // The field is found by its label, which keeps the test free of the order of the
            // fields. Field and text have to be set before the filter runs, and the filter before
            // the window is concluded.
            busca.cbCamposBusca->setCurrentIndex(busca.IndiceCampo(QStringLiteral("DESCRIÇÃO")));
            busca.edtTexto->setText(descricao);
            busca.actFiltrarExecute();
            busca.actConluidoExecute();
            return busca.result();
        };
    }
};

// The duplicate gets a sale line, a purchase line and a place in two compositions. The transfer
// window opens both searches itself, so their handlers are used while its own script is still
// running.
TEST_F(Manutencao, TransferenciaMoveLinhasEKitsDaDuplicada)
{
    const int duplicada = a.mercadoria(QStringLiteral("PARAFUSO SEXTAVADO DUPLICADO"), 1, 0.5);
    const int certa = a.mercadoria(QStringLiteral("PARAFUSO SEXTAVADO 1/4"), 1, 0.5);
    const int outra = a.mercadoria(QStringLiteral("KIT FIXACAO"), 10, 5);
    const int l1 = linha(venda, duplicada, 2, QDate(2026, 12, 1));
    const int l2 = linha(entrada, duplicada, 5, QDate(2026, 11, 20));
    // In composition 1 the duplicate is the kit and in composition 2 it is a part of another kit,
    // so the two roles can be checked separately after the transfer.
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (1, ?, ?, 1)"),
              {duplicada, outra});
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIA_COMPONENTE (CODCOMPONENTE, ID_MERCADORIA, ID_COMPONENTE, QUANTIDADE) VALUES (2, ?, ?, 4)"),
              {outra, duplicada});

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Transferência de Mercadoria"));
        // This first confirmation has to stop at the message about the two products. If it went
        // on, a second password prompt would appear in the list of texts compared below.
        t.clica(QStringLiteral("btnConfirmaDesc"));   // nothing chosen yet
        t.clica(QStringLiteral("BitBtn1"));
        t.clica(QStringLiteral("BitBtn2"));
        EXPECT_EQ(t.texto(QStringLiteral("edtDescInicial")), QStringLiteral("PARAFUSO SEXTAVADO DUPLICADO"));
        EXPECT_EQ(t.texto(QStringLiteral("edtIdFinal")), QString::number(certa));
        t.clica(QStringLiteral("btnConfirmaDesc"));
        t.clica(QStringLiteral("btnCancelaDesc"));
    }));
    // Both descriptions begin with PARAFUSO SEXTAVADO, so each search types enough to tell them
    // apart. The first handler answers BitBtn1, the product given up, and the second BitBtn2, the
    // product that stays.
    a.dialogos.naJanela(escolhe(QStringLiteral("PARAFUSO SEXTAVADO DUP")));
    a.dialogos.naJanela(escolhe(QStringLiteral("PARAFUSO SEXTAVADO 1")));
    a.dialogos.digita(QStringLiteral("estoque-1"));   // the password of the transfer
    PrincipalTeste principal(a);
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Transferir Lançamentos")});

    // The complete list is compared, so an extra prompt fails the test as surely as a missing one.
    EXPECT_EQ(a.dialogos.textos(),
              (QStringList{QStringLiteral("Localize as duas mercadorias!"), QStringLiteral("Senha:"),
                           QStringLiteral("Mercadoria transferida com sucesso!!!")}));
    for (int l : {l1, l2})
        EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {l}).toInt(), certa);
    // Only the compositions where it is the kit move; where it is a component it stays.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA_COMPONENTE WHERE CODCOMPONENTE = 1")).toInt(), certa);
    EXPECT_EQ(a.valor(QStringLiteral("SELECT ID_COMPONENTE FROM EST_MERCADORIA_COMPONENTE WHERE CODCOMPONENTE = 2")).toInt(), duplicada);
    // The audit row is filed under the duplicate and not under the product that stays, with the
    // user who owns the typed password. In the expected text %1 occurs twice, and a single arg
    // call fills both places with the duplicate's id.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT SIGLATABELA || '|' || CODTABELA || '|' || CODUSUARIO || '|' || ALTERACAO "
                                     "FROM SYS_AUDITORIAALTERACAO"))
                  .toString(),
              QStringLiteral("MER|%1|%2|TRANSF.MOVTO MERC:%1-PARAFUSO SEXTAVADO DUPLICADO  PARA  MERC:%3-PARAFUSO SEXTAVADO 1/4")
                  .arg(duplicada)
                  .arg(usuario)
                  .arg(certa));
    // With 5 bought and 2 sold the duplicate would stand at 3 if its lines still counted. COALESCE
    // lets a balance of null pass as 0.
    EXPECT_DOUBLE_EQ(a.valor(QStringLiteral("SELECT COALESCE(SALDO, 0) FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {duplicada}).toDouble(), 0);
    // Called without the window, the routine itself refuses a transfer from a product to itself.
    EXPECT_THROW(ManutencaoMercadorias::TransfereLancamentos({certa, {}, {}}, {certa, {}, {}}, usuario), ManutencaoMercadorias::Recusa);
}

// Six products differ from one another by one trait each, so a wrong selection points at the
// condition that failed. The idle one and the one that is merely quoted are expected to be
// deactivated.
TEST_F(Manutencao, DesativacaoSoDasAtivasSemSaldoESemMovimento)
{
    // Today comes from the database server, whose date is later compared with the deactivation
    // date, and not from the clock of the machine running the test.
    const QDate hoje = a.valor(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    const int parada = a.mercadoria(QStringLiteral("ABRACADEIRA 2 POL"));
    const int vendida = a.mercadoria(QStringLiteral("ABRACADEIRA 3 POL"));
    const int inativa = a.mercadoria(QStringLiteral("ABRACADEIRA 4 POL"));
    const int recente = a.mercadoria(QStringLiteral("ABRACADEIRA 5 POL"));
    const int comSaldo = a.mercadoria(QStringLiteral("ABRACADEIRA 6 POL"));
    const int orcada = a.mercadoria(QStringLiteral("ABRACADEIRA 7 POL"));
    // This update has no WHERE and gives all products the same old date and active state. The
    // updates that make single products different must therefore follow it.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DT_INC_ALT = '2018-05-10', ATIVO = 1"));
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET ATIVO = 0 WHERE ID_MERCADORIA = ?"), {inativa});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DT_INC_ALT = '2020-01-02' WHERE ID_MERCADORIA = ?"), {recente});
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 4 WHERE ID_MERCADORIA = ?"), {comSaldo});
    const int mov = movimento(QStringLiteral("3"), 1, hoje);
    linha(mov, vendida, 1, hoje);
    linha(movimento(QStringLiteral("3"), 3, hoje), orcada, 3, hoje);   // a quote moves nothing
    // Runs after the lines are written, so that the sold product has a balance of exactly 0 and
    // can be left out for its movement alone. The product with a balance keeps its 4.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET SALDO = 0 WHERE ID_MERCADORIA <> ?"), {comSaldo});
    a.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Gerenciar Saldos"), QStringLiteral("Desativar Mercadoria"), 2);

    a.dialogos.digita(QStringLiteral("estoque-1"));   // the menu's right asks for a password
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The registration limit offered by the window lies between the two dates used above:
        // products dated 2018-05-10 fall before it and the one dated 2020-01-02 falls after it.
        EXPECT_EQ(t.texto(QStringLiteral("dtCadastro")), QStringLiteral("01/01/2019"));
        EXPECT_TRUE(t.widget<QLineEdit>(QStringLiteral("dtFinal"))->isReadOnly());
        t.digita(QStringLiteral("dtInicial"), QStringLiteral("01112026"));
        t.clica(QStringLiteral("btnFiltrar"));
        // Of the six, the sold, the inactive, the recent and the one with a balance drop out,
        // which leaves 2.
        EXPECT_EQ(t.texto(QStringLiteral("lTotal")), QStringLiteral("Total de Mercadorias Selecionadas: 2"));
        const auto* lista = t.widget<QListWidget>(QStringLiteral("lbMercadorias"));
        // The count is asserted because item() returns a null pointer beyond the end of the list.
        // Inside a lambda a failed ASSERT leaves the script and not the whole test.
        ASSERT_EQ(lista->count(), 2);
        // The row has fixed columns: the id filled with zeros to six digits, so that 12 shows as
        // 000012, then twenty blanks, then the description filled to 50 characters.
        EXPECT_EQ(lista->item(0)->text(),
                  QStringLiteral("%1  %2 %3").arg(parada, 6, 10, QLatin1Char('0')).arg(QString(20, QLatin1Char(' ')),
                                                                                     QStringLiteral("ABRACADEIRA 2 POL").leftJustified(50)));
        EXPECT_TRUE(lista->item(1)->text().contains(QStringLiteral("ABRACADEIRA 7 POL")));
        t.clica(QStringLiteral("btnDesativar"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    // These two answers are used inside the window, after its Desativar button is clicked. The
    // password queued earlier belongs to the menu.
    a.dialogos.responde(Dialogos::Resposta::Sim).digita(QStringLiteral("estoque-1"));
    PrincipalTeste principal(a);
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Desativar Mercadoria")});
    // Taking the last three texts leaves out the menu's own password prompt, which came first.
    EXPECT_EQ(a.dialogos.textos().mid(a.dialogos.textos().size() - 3),
              (QStringList{QStringLiteral("Desativar mercadorias selecionadas?"), QStringLiteral("Senha:"),
                           QStringLiteral("Processamento efetuado com sucesso!")}));
    // The product that was inactive from the start is excluded, so the list holds just the ones
    // this run changed. The inner ORDER BY puts the ids in the order in which the products were
    // created.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT LIST(ID_MERCADORIA, ',') FROM (SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE ATIVO = 0 "
                                     "AND ID_MERCADORIA <> ? ORDER BY ID_MERCADORIA)"),
                      {inativa})
                  .toString(),
              QStringLiteral("%1,%2").arg(parada).arg(orcada));
    // The deactivation is recorded under the user whose password was typed.
    QSqlQuery q = a.sys.Executa(QStringLiteral("SELECT DTDESATIVADO, ID_FUNC_DESATIVOU FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {parada});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDate(), hoje);
    EXPECT_EQ(q.value(1).toInt(), usuario);
    // One audit row is written for each deactivated product.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE ALTERACAO = 'DESATIVAÇÃO AUTOMÁTICA'")).toInt(), 2);

    // Without a password on the right nobody would be recorded: the window does not open.
    a.executa(QStringLiteral("DELETE FROM USR_ACESSO"));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Desativar Mercadoria")});
    EXPECT_TRUE(a.dialogos.textos().last().startsWith(QStringLiteral("O menu \"Desativar Mercadoria\" tem que estar configurado")));
    // Nothing is left in the queue, so none of the prompts prepared above was skipped.
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// The window has two options: the one active at opening takes sales from the cost change on, and
// rbCustoZerado takes sales whose cost is missing or 0, whatever their date. In mercadoria the
// third argument is the product's cost, so 4 is the value expected in the lines.
TEST_F(Manutencao, CustoDasVendasPorOpcao)
{
    const int cola = a.mercadoria(QStringLiteral("COLA BRANCA"), 10, 4);
    const int fita = a.mercadoria(QStringLiteral("FITA ISOLANTE"), 8, 0);
    // The date of the cost change divides the lines: the sale of 2026-11-10 lies before it and
    // those of 2026-12-01 after it.
    a.executa(QStringLiteral("UPDATE EST_MERCADORIA SET DTREMARCACAOCUSTO = '2026-11-25' WHERE ID_MERCADORIA = ?"), {cola});
    const int antes = linha(venda, cola, 1, QDate(2026, 11, 10), 3);        // before the cost change: kept by the first option
    const int depois = linha(venda, cola, 1, QDate(2026, 12, 1), 3);        // after it, with an old cost
    const int semCusto = linha(venda, cola, 1, QDate(2026, 12, 1));
    const int semPreco = linha(venda, fita, 1, QDate(2026, 12, 1));         // a product without cost is left
    // The product has a cost and the line has none, so this line can stay empty only because its
    // note is a quote.
    const int orcamento = linha(movimento(QStringLiteral("3"), 3, QDate(2026, 12, 1)), cola, 1, QDate(2026, 12, 1));
    auto custo = [&](int l) { return a.valor(QStringLiteral("SELECT VALORCUSTO FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {l}); };

    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("btnAtu"));
        // The list has one entry for each line written, not for each product, so the same name
        // appears for the line with the old cost and for the line without one.
        EXPECT_EQ(t.itens(QStringLiteral("lbItens")), (QStringList{QStringLiteral("COLA BRANCA"), QStringLiteral("COLA BRANCA")}));
        t.clica(QStringLiteral("btnAtu"));   // nothing left by that option
        t.marca(QStringLiteral("rbCustoZerado"), true);
        // The earlier sale still had its cost of 3 and would not be taken by this option. It is
        // set to 0 with the window open, so the next click has to read the lines again.
        a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORCUSTO = 0 WHERE ID_ITENSMOVIMENTO = ?"), {antes});
        t.clica(QStringLiteral("btnAtu"));
        // The line of the product without cost is also empty but is not listed, as there is
        // nothing to write into it.
        EXPECT_EQ(t.itens(QStringLiteral("lbItens")), QStringList{QStringLiteral("COLA BRANCA")});
        t.clica(QStringLiteral("btnFechar"));
    }));
    PrincipalTeste principal(a);
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Atualizar Preço de Custo")});
    EXPECT_EQ(a.dialogos.textos(), (QStringList{QStringLiteral("Preços atualizados com sucesso!"), QStringLiteral("Nenhum ítem foi encontrado!"),
                                                QStringLiteral("Preços atualizados com sucesso!")}));
    for (int l : {antes, depois, semCusto}) EXPECT_DOUBLE_EQ(custo(l).toDouble(), 4) << l;
    EXPECT_TRUE(custo(semPreco).isNull());
    EXPECT_TRUE(custo(orcamento).isNull());
}

// Three windows are scripted: the register grid, a configuration that is saved and a second one
// that is cancelled. The grid's script comes first, and each of its clicks on sbConfigCST takes
// the next one.
TEST_F(Manutencao, ConfiguracaoDoCstPelaGradeDoCadastro)
{
    // The keys 1, 2 and 3 differ from the CFOP numbers, so the final check shows that the key is
    // stored and not the number the user sees.
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (1, '1102', 'COMPRA PARA COMERCIALIZACAO')"));
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (2, '2102', 'COMPRA FORA DO ESTADO')"));
    a.executa(QStringLiteral("INSERT INTO ENS_CFOP (CODCFOP, CFOP, NATUREZA) VALUES (3, '5102', 'VENDA DE MERCADORIA')"));
    a.executa(QStringLiteral("INSERT INTO EST_ALIQUOTA (CODALIQUOTA, NOME, ALIQUOTA) VALUES (7, 'DEZOITO', 18)"));
    a.executa(QStringLiteral("INSERT INTO EST_CST (CODCST, DESCRICAO) VALUES ('000', 'TRIBUTADA INTEGRALMENTE')"));
    a.executa(QStringLiteral("INSERT INTO EST_CST (CODCST, DESCRICAO) VALUES ('060', 'ICMS COBRADO POR ST')"));
    a.dialogos.naJanela(Tela::roteiro([&](Tela& grade) {
        // Rows are counted from 0, so row 1 is code 060, and the title of the configuration window
        // confirms it.
        grade.clicaCelula(QStringLiteral("dbgCadastro"), 1, QStringLiteral("CST"));
        grade.clica(QStringLiteral("sbConfigCST"));
        grade.clica(QStringLiteral("sbConfigCST"));
        grade.tecla(Qt::Key_Escape);
    }));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Configuração CST: ICMS COBRADO POR ST"));
        t.escolhe(QStringLiteral("dblEntradaDentro"), QStringLiteral("1102"));
        // The code and nature boxes work on the same choice: picking the nature here makes the
        // code box beside it show 2102.
        t.escolhe(QStringLiteral("dblEntradaForaNat"), QStringLiteral("COMPRA FORA DO ESTADO"));
        EXPECT_EQ(t.texto(QStringLiteral("dblEntradaFora")), QStringLiteral("2102"));
        t.escolhe(QStringLiteral("dblSaidaDentro"), QStringLiteral("5102"));
        t.escolhe(QStringLiteral("dblAliquota"), QStringLiteral("DEZOITO"));
        t.clica(QStringLiteral("BitBtn1"));
    }));
    a.dialogos.naJanela(Tela::roteiro([](Tela& t) {
        // This is the field that the saved configuration left empty, so a cancel that still wrote
        // something would show up as 3 instead of 0.
        t.escolhe(QStringLiteral("dblSaidaFora"), QStringLiteral("5102"));
        t.clica(QStringLiteral("BitBtn2"));   // discarded
    }));
    PrincipalTeste principal(a);
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Cadastros"), QStringLiteral("CST")});
    // In SQL a null in a concatenation makes the whole result null, hence the COALESCE around the
    // field that is expected to be empty.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CFOP_ENTRADA_DENTRO || '|' || CFOP_ENTRADA_FORA || '|' || CFOP_SAIDA_DENTRO || '|' || "
                                     "COALESCE(CFOP_SAIDA_FORA, 0) || '|' || CODALIQUOTA_COMPRA FROM EST_CST WHERE CODCST = '060'"))
                  .toString(),
              QStringLiteral("1|2|3|0|7"));
    // The row that was not selected stays unconfigured.
    EXPECT_TRUE(a.valor(QStringLiteral("SELECT CFOP_ENTRADA_DENTRO FROM EST_CST WHERE CODCST = '000'")).isNull());
}

} // namespace
