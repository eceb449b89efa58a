// The product register: a new product with its generated codes, the code check per type at
// save, the markup right, repricing, kits, cancel and the logical delete.
#include "platform/data/Editores.h"
#include "stock/RotinasMercadoria.h"
#include "stock/formEstoqueMercadoria.h"
#include "tests/stock/AmbienteEstoque.h"
#include "tests/support/Tela.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Returns a reference to a field of the product dataset's current row. The window under test works
// on that same dataset, so a value set here is what the next save stores, and after a save or a
// new product it reads that row.
Campo& campo(AmbienteEstoque& amb, const char* nome) { return amb.est->cdsMercadoria->FieldByName(QLatin1String(nome)); }

// Saves; true when the product left edit (it was stored).
bool salva(TformEstoqueMercadoria& janela)
{
    janela.btnSalvarClick();
    // The result is judged by the dataset state, because a refused save leaves the record in edit
    // with the typed values in place. Callers that expect a refusal can therefore change a field
    // and save again without reopening the product.
    return !dmEST->cdsMercadoria->emEdicao();
}

// Adds two code types to the stock environment and makes the first one the standard type through
// ES_COD_PADRAO. Each test builds its own instance before the window, since the window needs the
// parameters and code types in place when it is shown.
struct AmbienteCadastro : AmbienteEstoque {
    int padrao = 0, barra = 0;
    AmbienteCadastro()
    {
        padrao = tipoCodigo(QStringLiteral("PADRAO"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"));
        barra = tipoCodigo(QStringLiteral("BARRA"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N"));
        parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(padrao));
    }
    // Lists a product's codes as "type:code", sorted by type number and then by code. Expected
    // lists must follow that order, so they name the code types in the order in which the test
    // created them. A product without codes gives an empty list.
    QStringList codigos(int id)
    {
        QStringList r;
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("SELECT CODTIPOCODIGOMERCADORIA, CODIGO FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? "
                                 "ORDER BY CODTIPOCODIGOMERCADORIA, CODIGO"));
        q.addBindValue(id);
        q.exec();
        while (q.next()) r << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return r;
    }
};

} // namespace

TEST(CadastroMercadoria, NovaComCodigoDeBarrasGeradoEGrupoSequencia)
{
    AmbienteCadastro amb;
    amb.parametro(QStringLiteral("ES_GERA_BARRA"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("ES_TIPOCOD_BARRA"), QString::number(amb.barra));
    amb.parametro(QStringLiteral("ES_MASCARA_BARRA"), QStringLiteral("00000000"));
    // These four parameters switch on the group sequence, and GE_CODIGO_GRUPOSEQ must name the
    // standard code type or editing is refused. Under the mask, group 7 gives the prefix 007- and
    // four digits are left for the running number.
    amb.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("ES_TIPO_GRUPOSEQ"), QStringLiteral("1"));
    amb.parametro(QStringLiteral("GE_CODIGO_GRUPOSEQ"), QString::number(amb.padrao));
    amb.parametro(QStringLiteral("GE_MASCARA_GRUPOSEQ"), QStringLiteral("999-9999;1;_"));
    amb.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME, CODCENTROCUSTO, CODPLANOCONTA) VALUES (7, 'PAPELARIA', 1, 1)"));
    // Group 7 holds 007-0001, 007-0009 and the used copy 007-0010U, which does not count.
    for (const char* c : {"007-0001", "007-0009", "007-0010U"}) amb.codigo(amb.mercadoria(QLatin1String(c)), amb.padrao, QLatin1String(c));

    TformEstoqueMercadoria janela;
    janela.FormShow();   // MercadoriaInicial 0: a new product at once
    ASSERT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Insercao);
    // The key is already in the row before the save, so it can be read now and used afterwards to
    // look up what was stored.
    const int id = int(campo(amb, "ID_MERCADORIA").AsInteger());
    EXPECT_EQ(campo(amb, "ATIVO").AsInteger(), 1);
    campo(amb, "DESCRICAO").SetValue(QStringLiteral("CADERNO 96 FOLHAS"));
    campo(amb, "CODGRUPO").SetValue(7);
    // The dialog texts are printed on failure, because a refused save explains itself only through
    // its message.
    ASSERT_TRUE(salva(janela)) << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();

    // The highest number that counts in group 7 is 0009, so the new code is 007-0010 even though
    // 007-0010U exists. The barcode is the product key padded with zeros to the eight places of
    // the mask: key 4 would give 00000004.
    EXPECT_EQ(amb.codigos(id), (QStringList{QStringLiteral("%1:007-0010").arg(amb.padrao),
                                            QStringLiteral("%1:%2").arg(amb.barra).arg(id, 8, 10, QLatin1Char('0'))}));
    // In this view the column CODIGO holds the product key, while the code text is in
    // CODIGO_PADRAO.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODIGO_PADRAO FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"), {id}).toString(),
              QStringLiteral("007-0010"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DTCADASTRO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toDate(), DataServidor());
    // Storing a new product leaves exactly one row in the change audit under the table mark MER.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO WHERE SIGLATABELA = 'MER' AND CODTABELA = ?"), {id})
                  .toInt(),
              1);
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Navegacao);

    // The next product of the group continues the sequence.
    janela.btnNovoClick();
    campo(amb, "DESCRICAO").SetValue(QStringLiteral("CADERNO 200 FOLHAS"));
    campo(amb, "CODGRUPO").SetValue(7);
    ASSERT_TRUE(salva(janela));
    // The current row is now the second product, so its key is read afresh instead of reusing id.
    // The code just stored, 007-0010, is the highest that counts, which gives 007-0011.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODIGO_PADRAO FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"),
                        {int(campo(amb, "ID_MERCADORIA").AsInteger())})
                  .toString(),
              QStringLiteral("007-0011"));
}

TEST(CadastroMercadoria, GrupoSequenciaSemCodigosEPorSubgrupo)
{
    AmbienteCadastro amb;
    amb.parametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ"), QStringLiteral("SIM"));
    // With 2 here the prefix comes from the subgroup; the test above uses 1 and gets its prefix
    // from the group.
    amb.parametro(QStringLiteral("ES_TIPO_GRUPOSEQ"), QStringLiteral("2"));
    amb.parametro(QStringLiteral("GE_CODIGO_GRUPOSEQ"), QString::number(amb.padrao));
    amb.parametro(QStringLiteral("GE_MASCARA_GRUPOSEQ"), QStringLiteral("999-aaaaa;1;_"));
    amb.executa(QStringLiteral("INSERT INTO EST_SUBGRUPO (CODSUBGRUPO, NOME) VALUES (12, 'A')"));
    amb.executa(QStringLiteral("INSERT INTO EST_SUBGRUPO (CODSUBGRUPO, NOME) VALUES (13, 'B')"));
    // The arguments after the name are sale price, cost, group and subgroup. The product starts in
    // subgroup 12 with no code at all.
    const int id = amb.mercadoria(QStringLiteral("BORRACHA"), 0, 0, 0, 12);

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.FormShow();
    janela.btnAlterarClick();
    // No field was changed; the save itself supplies the missing code. Subgroup 12 has no codes
    // yet, so the sequence starts at 0001, written with four digits although the mask has five
    // places after the dash.
    ASSERT_TRUE(salva(janela));
    EXPECT_EQ(amb.codigos(id), QStringList{QStringLiteral("%1:012-0001").arg(amb.padrao)});
    // Moving to another subgroup renumbers the code there.
    janela.btnAlterarClick();
    // The old code must be replaced, not joined by a second one: the list afterwards holds the
    // single entry 013-0001, the first number of the empty subgroup 13.
    campo(amb, "CODSUBGRUPO").SetValue(13);
    ASSERT_TRUE(salva(janela));
    EXPECT_EQ(amb.codigos(id), QStringList{QStringLiteral("%1:013-0001").arg(amb.padrao)});

    // The standard code type must be the group-sequence type.
    amb.parametro(QStringLiteral("GE_CODIGO_GRUPOSEQ"), QString::number(amb.barra));
    // The parameter changed while the window was already open, and the edit is refused at once:
    // the dataset stays in browse. So the check is made when editing starts and not just when the
    // window is shown.
    janela.btnAlterarClick();
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Navegacao);
    EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("Código Padrão tem que ser o mesmo do Grupo+Sequência!")));
}

TEST(CadastroMercadoria, CodigosConferidosPorTipoAoGravar)
{
    AmbienteCadastro amb;
    // This type is created with all three flags S. The product below gets no NCM code, which is
    // what makes the save complain about a mandatory type.
    amb.tipoCodigo(QStringLiteral("NCM"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    const int id = amb.mercadoria(QStringLiteral("COLA"));
    // Two codes of the same type on one product are the duplicate that the save must report.
    amb.codigo(id, amb.padrao, QStringLiteral("A1"));
    amb.codigo(id, amb.padrao, QStringLiteral("A2"));

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.FormShow();
    janela.btnAlterarClick();
    EXPECT_FALSE(salva(janela));
    // Both problems arrive in a single message, one per line with the duplicate before the missing
    // type, and the carriage returns are part of the expected text.
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Código das Mercadorias possui divergência(s):\r\r"
                                                           "Tipo de Código Duplicado: PADRAO\r"
                                                           "Tipo de Código Obrigatório: NCM\r"));
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Edicao);

    // The codes are still wrong at this point, yet the last message is about the description.
    campo(amb, "DESCRICAO").SetValue(QString());
    EXPECT_FALSE(salva(janela));
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Informe uma descrição para salvar"));
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Edicao);
}

TEST(CadastroMercadoria, PrecoAbaixoDoMarkupPedeODireitoPorSenha)
{
    AmbienteCadastro amb;
    amb.parametro(QStringLiteral("ES_PRBASE_MARKUP"), QStringLiteral("1"));
    amb.criaPerfil(2, QStringLiteral("GERENTE"));
    amb.criaUsuario(QStringLiteral("GERENTE"), QStringLiteral("ger-1"), 2);
    // With 2 as the last argument, a price below the markup leads to a password prompt at save.
    // The answers queued below feed that prompt.
    amb.defineDireito(1, QStringLiteral("formEstoqueMercadoria"), QStringLiteral("BOTAO"),
                      QStringLiteral("* Aceitar pr.venda menor que markup"), 2);
    // The price sits one cent under the limit: cost 10 plus the 30 percent markup set below gives
    // 13.00, and the product sells at 12.99.
    const int id = amb.mercadoria(QStringLiteral("TINTA"), 12.99, 10);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET MARKUP = 30 WHERE ID_MERCADORIA = ?"), {id});

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.FormShow();
    janela.btnAlterarClick();
    // The changed field has nothing to do with the price, which shows that the save checks the
    // markup even when the price was left alone.
    campo(amb, "APLICACAO").SetValue(QStringLiteral("PAREDE"));
    amb.dialogos.digita(std::nullopt);   // the password prompt is cancelled
    EXPECT_FALSE(salva(janela));
    // The texts are joined and searched because the minimum price need not be in the last message.
    // The amount is written with a decimal comma.
    EXPECT_TRUE(amb.dialogos.textos().join(QLatin1Char('|')).contains(QStringLiteral("Preço Mínimo de Venda..: 13,00")))
        << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Edicao);
    // The table still holds null, so the refused save wrote nothing; the typed value lives on in
    // the dataset alone.
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT APLICACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).isNull());

    // The record is still in edit, so the manager's password is enough to store the same change on
    // the second try.
    amb.dialogos.digita(QStringLiteral("ger-1"));
    EXPECT_TRUE(salva(janela)) << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT APLICACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toString(),
              QStringLiteral("PAREDE"));

    // Leaving the sale price: "No" takes the minimum price; at 13.00 nothing is asked.
    janela.btnAlterarClick();
    // The answer must be queued before the handler runs, because the question is asked inside it.
    amb.dialogos.responde(Dialogos::Resposta::Nao);
    janela.dbePrcVendaExit();
    EXPECT_DOUBLE_EQ(campo(amb, "PRECOVENDA").AsFloat(), 13.00);
    EXPECT_TRUE(salva(janela));
    // Nothing may be left in the queue: the No was used up by the question on leaving the price.
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}

TEST(CadastroMercadoria, RemarcacaoECalculadoraPromocional)
{
    AmbienteCadastro amb;
    const int id = amb.mercadoria(QStringLiteral("PINCEL"), 12, 10);
    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.FormShow();
    janela.btnRemarcarClick();
    // The panel opens with the markup worked out from the stored prices: 12 over a cost of 10 is
    // 20 percent.
    EXPECT_DOUBLE_EQ(janela.remarcacao.MARKUP, 20);
    janela.remarcacao.MARKUP = 33.3333;
    // Setting the member does not recalculate anything, so the exit handler is called by hand. It
    // gives 10 x 1.333333 = 13.33333, held with three decimals as 13.333.
    janela.edtMarkupExit();
    EXPECT_DOUBLE_EQ(janela.remarcacao.PV, 13.333);
    ASSERT_TRUE(janela.btnSalvarRemarcacaoClick());
    const QString sql = QStringLiteral("SELECT PRECOVENDA, PRECOVENDAANTERIOR, DTREMARCACAOVENDA, DTREMARCACAOCUSTO, PRECOCUSTO "
                                       "FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?");
    QSqlQuery q(amb.banco.db());
    q.prepare(sql);
    q.addBindValue(id);
    ASSERT_TRUE(q.exec() && q.next());
    // The stored price has two decimals, so 13.333 becomes 13.33. The former price 12 moves to
    // PRECOVENDAANTERIOR, and only the sale date is stamped.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 13.33);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 12);
    EXPECT_EQ(q.value(2).toDate(), DataServidor());
    EXPECT_TRUE(q.value(3).isNull());   // the cost did not change
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 10);

    janela.sbCalculoClick();
    janela.calculadora.PC = 100;
    janela.calculadora.desconto = 12.5;
    // The calculator works on its own values: 100 less 12.5 percent is 87.5.
    janela.edtDescontoCalculoExit();
    EXPECT_DOUBLE_EQ(janela.calculadora.PV, 87.5);
}

// The repricing panel as the user fills it: cost and markup typed, the price shown with three
// decimals and stored in cents; a price on an exact half cent goes to the even cent.
TEST(CadastroMercadoria, RemarcacaoPelaJanelaGuardaOMeioCentavoNoPar)
{
    AmbienteCadastro amb;
    const int id = amb.mercadoria(QStringLiteral("LIXA"), 5, 1);
    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.show();
    QApplication::processEvents();
    Tela tela(&janela);
    // Each case gives the typed cost and markup, the price shown and the price stored. For example
    // 0.7 x 1.45 = 1.015 lies halfway between 1.01 and 1.02 and goes to the even 1.02, while 0.5 x
    // 1.09 = 0.545 goes down to 0.54. The double nearest to 1.015 is slightly below it, so
    // rounding the binary value would give 1.01.
    struct Caso { const char* custo; const char* markup; const char* mostrado; const char* gravado; } const casos[] = {
        {"0.7", "45", "1.015", "1.02"}, {"0.82", "25", "1.025", "1.02"}, {"0.98", "25", "1.225", "1.22"},
        {"0.5", "9", "0.545", "0.54"},  {"12.3", "5", "12.915", "12.92"},
    };
    for (const Caso& c : casos) {
        // Puts the shown price into any failure message, so the failing case can be told apart in
        // the loop.
        SCOPED_TRACE(c.mostrado);
        // The panel is opened again for each case because the save at the end of the previous one
        // finished that repricing. The cost and markup are both typed anew, so no case depends on
        // the prices left by the one before.
        tela.clica(QStringLiteral("btnRemarcar"));
        tela.digita(QStringLiteral("edtPC"), QString::fromLatin1(c.custo));
        tela.digita(QStringLiteral("edtMarkupRemarcar"), QString::fromLatin1(c.markup));
        // The price is calculated when the markup field loses focus, so Tab must come before the
        // price is read.
        tela.tecla(Qt::Key_Tab);
        EXPECT_EQ(tela.texto(QStringLiteral("edtPV")), QString::fromLatin1(c.mostrado));
        tela.clica(QStringLiteral("btnSalvarRemarcacao"));
        // Compared as text, so that the stored decimal is checked digit by digit without passing
        // through a double.
        EXPECT_EQ(amb.valor(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toString(),
                  QString::fromLatin1(c.gravado));
    }
}

TEST(CadastroMercadoria, KitSomaComponentesEmCustoPrecoEDesconto)
{
    AmbienteCadastro amb;
    amb.parametro(QStringLiteral("ES_EXIBIR_COMP"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("ES_FABRICACAO"), QStringLiteral("2"));
    amb.est->cdsClassificacao->Open();   // seeds the product types: 1 resale, 2 manufactured, 3 kit
    const int c1 = amb.mercadoria(QStringLiteral("CANECA"), 10, 4);
    const int c2 = amb.mercadoria(QStringLiteral("COLHER"), 5, 2);
    const int kit = amb.mercadoria(QStringLiteral("KIT CAFE"));
    // Type 3 makes this product a kit. The 10 percent discount applies to the sum of its
    // components, and it yields one unit, so the cost is not divided.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 3, DESCONTO = 10, UNIDADEFABRICACAO = 1 "
                               "WHERE ID_MERCADORIA = ?"),
                {kit});

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = kit;
    janela.FormShow();
    janela.btnAlterarClick();
    ASSERT_TRUE(janela.SalvaComponente(c1, 2));
    ASSERT_TRUE(janela.SalvaComponente(c2, 1));
    // The components sell for 2 x 10 + 1 x 5 = 25, and 10 percent off leaves 22.50. Their cost is
    // 2 x 4 + 1 x 2 = 10, without discount. The text also fixes the scales: two decimals for the
    // price, eight for the cost.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT PRECOVENDA || '/' || PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {kit})
                  .toString(),
              QStringLiteral("22.50/10.00000000"));
    // The label shows the component total before the discount, so it reads 25,00 while the kit
    // itself sells at 22.50.
    EXPECT_EQ(janela.lblVendaTotal->text(), QStringLiteral("Total P.Venda: R$ 25,00"));

    janela.btnAlterarClick();
    campo(amb, "PRECOVENDA").SetValue(20);
    janela.dbePrcVendaExit();
    // For a kit, a typed price is turned back into a discount on the component total: (25 - 20) /
    // 25 is 20 percent.
    EXPECT_DOUBLE_EQ(campo(amb, "DESCONTO").AsFloat(), 20);
    ASSERT_TRUE(salva(janela));

    // A component's new cost reaches every kit holding it.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOCUSTO = 5 WHERE ID_MERCADORIA = ?"), {c1});
    // The cost was changed by plain SQL, past the window, so the update of the kits is called
    // explicitly. The kit then costs 2 x 5 + 1 x 2 = 12.
    AtualizaCustoComposicao(c1);
    EXPECT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {kit}).toDouble(), 12);
    // An expensive component: its cost times the quantity passes what a numeric of 13 decimals holds.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET PRECOCUSTO = 500000.12345678 WHERE ID_MERCADORIA = ?"), {c1});
    AtualizaCustoComposicao(c1);
    // 2 x 500000.12345678 + 2 = 1000002.24691356. The tolerance is wide enough for double
    // arithmetic at this size and still notices a change in the seventh decimal.
    EXPECT_NEAR(amb.valor(QStringLiteral("SELECT PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {kit}).toDouble(),
                1000002.24691356, 1e-7);

    // A product type without components refuses them.
    const int simples = amb.mercadoria(QStringLiteral("AVULSO"));
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 1 WHERE ID_MERCADORIA = ?"), {simples});
    TformEstoqueMercadoria outra;
    outra.MercadoriaInicial = simples;
    outra.FormShow();
    // The window was not put into edit first; the message checked next shows that the product type
    // is the reason for the refusal.
    EXPECT_FALSE(outra.SalvaComponente(c1, 1));
    EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("Tipo de produto não permite cadastro de Componentes!")));
}

TEST(CadastroMercadoria, FabricadoTemCustoPorUnidadeProduzida)
{
    AmbienteCadastro amb;
    amb.parametro(QStringLiteral("ES_FABRICACAO"), QStringLiteral("2"));
    amb.est->cdsClassificacao->Open();
    const int farinha = amb.mercadoria(QStringLiteral("FARINHA"), 0, 30);
    const int pao = amb.mercadoria(QStringLiteral("PAO"), 50, 0);
    // UNIDADEFABRICACAO is the number of units one batch yields, here 3, and type 2 matches the
    // ES_FABRICACAO parameter set above.
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 2, UNIDADEFABRICACAO = 3 WHERE ID_MERCADORIA = ?"), {pao});
    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = pao;
    janela.FormShow();
    janela.btnAlterarClick();
    ASSERT_TRUE(janela.SalvaComponente(farinha, 1));
    // The batch uses flour worth 30 and yields 3 units, so each costs 10. The price stays at the
    // typed 50, unlike a kit, whose price is summed from its components.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT PRECOVENDA || '/' || PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {pao})
                  .toString(),
              QStringLiteral("50.00/10.00000000"));
}

TEST(CadastroMercadoria, CancelarNovaDevolveAChave)
{
    AmbienteCadastro amb;
    // Reading the next key does not use it up: the new product below receives this same number.
    const int antes = amb.sys.PegaCodigo(QStringLiteral("ID_MERCADORIA"));
    {
        // The window lives in its own block, so it is already destroyed when the key is read
        // again.
        TformEstoqueMercadoria janela;
        janela.FormShow();
        EXPECT_EQ(campo(amb, "ID_MERCADORIA").AsInteger(), antes);
        janela.btnCancelarClick();
    }
    // After the cancel the same number is on offer again, so an abandoned product leaves no gap in
    // the keys.
    EXPECT_EQ(amb.sys.PegaCodigo(QStringLiteral("ID_MERCADORIA")), antes);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 0);
}

TEST(CadastroMercadoria, ExclusaoLogicaERecusadaComMovimento)
{
    AmbienteCadastro amb;
    const int livre = amb.mercadoria(QStringLiteral("SEM MOVIMENTO"));
    const int movimentada = amb.mercadoria(QStringLiteral("COM MOVIMENTO"));
    amb.executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO) VALUES (1, '3')"));
    // One item in a stock movement is enough to make the product undeletable.
    amb.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO) "
                               "VALUES (1, 1, ?, 1, 'M')"),
                {movimentada});

    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = movimentada;
    janela.FormShow();
    // No answer is queued here, because the refusal comes without a confirmation question. A null
    // STATUS afterwards means the product is not marked as deleted.
    janela.btnExcluirClick();
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Impossível! Mercadoria possui movimento!"));
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT STATUS FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {movimentada}).isNull());

    TformEstoqueMercadoria outra;
    outra.MercadoriaInicial = livre;
    outra.FormShow();
    // First No, which must leave the row untouched, then Yes on the same window and product.
    amb.dialogos.responde(Dialogos::Resposta::Nao);
    outra.btnExcluirClick();
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT STATUS FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {livre}).isNull());
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    outra.btnExcluirClick();
    // The delete is logical: the row stays in the table with STATUS E. TRIM keeps the comparison
    // free of any blank padding in the column.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT TRIM(STATUS) FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {livre}).toString(),
              QStringLiteral("E"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAEXCLUSAO WHERE SIGLATABELA = 'MER' AND CODTABELA = ?"),
                        {livre})
                  .toInt(),
              1);
    // The view leaves out products marked as deleted, although the row is still in EST_MERCADORIA.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"), {livre}).toInt(), 0);
}

TEST(CadastroMercadoria, LocalizacaoEtiquetaEProcedimentos)
{
    AmbienteCadastro amb;
    const int id = amb.mercadoria(QStringLiteral("MARTELO"));
    amb.executa(QStringLiteral("INSERT INTO EST_LOCALIZACAO (CODLOCALIZACAO, NOME, ABREVIACAO) VALUES (2, 'PRATELEIRA', 'PRT')"));
    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.FormShow();
    // Adds one location row to the product being edited. The product key is not set here, so the
    // caller must have the right product open in edit before calling it.
    auto localiza = [&](int tipo, const QString& valor) {
        DataSet* l = amb.est->cdsMercLocalizacao;
        l->Append();
        l->FieldByName(QStringLiteral("CODLOCALIZACAO")).SetValue(tipo);
        l->FieldByName(QStringLiteral("VALOR")).SetValue(valor);
        l->Post();
    };
    auto localizacao = [&] {
        return amb.valor(QStringLiteral("SELECT LOCALIZACAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toString();
    };
    // One location type: the value alone.
    janela.btnAlterarClick();
    localiza(2, QStringLiteral("A12"));
    ASSERT_TRUE(salva(janela));
    // The trailing blank belongs to the stored text: each entry ends with one.
    EXPECT_EQ(localizacao(), QStringLiteral("A12 "));
    // Several: number order, the abbreviation (or the name) and the value.
    amb.executa(QStringLiteral("DELETE FROM EST_MERC_LOCALIZACAO"));
    amb.executa(QStringLiteral("INSERT INTO EST_LOCALIZACAO (CODLOCALIZACAO, NOME) VALUES (1, 'CORREDOR')"));
    // The location rows were deleted behind the window's back, so the product is loaded again
    // before editing; otherwise the dataset would still hold the old row.
    janela.MostraMercadoria(id);
    janela.btnAlterarClick();
    // Type 2 is entered before type 1 on purpose: the stored text must still start with type 1.
    // That type has no abbreviation, so its name CORREDOR appears, while type 2 shows as PRT.
    localiza(2, QStringLiteral("3"));
    localiza(1, QStringLiteral("7"));
    ASSERT_TRUE(salva(janela));
    EXPECT_EQ(localizacao(), QStringLiteral("CORREDOR:7 PRT:3 "));

    // The label batch keeps one row per product with the last quantity; labels of one of its
    // grades (added from another window) are not taken over.
    amb.executa(QStringLiteral("INSERT INTO EST_ETIQUETAMERCADORIA (ID_MERCADORIA, CODGRADE, QUANTIDADE) VALUES (?, 7, 2)"), {id});
    // Three calls leave one row with quantity 5: the last quantity replaces the earlier ones and
    // is not added to them.
    janela.SalvaEtiqueta(0);
    janela.SalvaEtiqueta(3);
    janela.SalvaEtiqueta(5);
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Incluída com sucesso!"));
    // Each entry reads product, quantity, grade. The window's own row has grade 1, and the row of
    // grade 7 keeps its quantity 2. QString::arg fills both %1 places with the same key.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT LIST(ID_MERCADORIA || ':' || QUANTIDADE || ':' || CODGRADE) FROM (SELECT * FROM "
                                       "EST_ETIQUETAMERCADORIA ORDER BY CODGRADE)"))
                  .toString(),
              QStringLiteral("%1:5:1,%1:2:7").arg(id));

    // Procedures in order; a change keeps its place; a delete asks first.
    for (int t = 1; t <= 3; ++t)
        amb.executa(QStringLiteral("INSERT INTO EST_TIPOPROCEDIMENTO (CODPROCEDIMENTO, NOME) VALUES (?, ?)"), {t, QStringLiteral("P%1").arg(t)});
    janela.btnAlterarClick();
    ASSERT_TRUE(janela.SalvaProcedimento(1, true));
    ASSERT_TRUE(janela.SalvaProcedimento(2, false));
    // The third argument names an existing place, so procedure 3 takes over place 1 from procedure
    // 1 instead of being added at the end.
    ASSERT_TRUE(janela.SalvaProcedimento(3, false, 1));
    // This call must fail without side effects: procedure 2 still shows N in the list below,
    // although true was passed here.
    EXPECT_FALSE(janela.SalvaProcedimento(2, true, 9));
    // Gives place, procedure and the automatic scheduling flag of each row, sorted by place.
    auto procedimentos = [&] {
        return amb.valor(QStringLiteral("SELECT LIST(ID_ORDEM || ':' || CODPROCEDIMENTO || ':' || AGENDAR_AUTOMATICO, ',') FROM "
                                        "(SELECT * FROM EST_MERCADORIA_PROCEDIMENTO ORDER BY ID_ORDEM)"))
            .toString();
    };
    EXPECT_EQ(procedimentos(), QStringLiteral("1:3:N,2:2:N"));
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    janela.ExcluiProcedimento(2);
    EXPECT_EQ(procedimentos(), QStringLiteral("1:3:N"));
    // Saving and deleting procedures leaves the product itself in edit, so other changes can go
    // on.
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Edicao);
}

TEST(CadastroMercadoria, MercadoriaUsadaCopiaComCodigoU)
{
    AmbienteCadastro amb;
    amb.parametro(QStringLiteral("ES_PERG_USADA"), QStringLiteral("SIM"));
    const int original = amb.mercadoria(QStringLiteral("BICICLETA ARO 26"), 100, 40);
    amb.codigo(original, amb.padrao, QStringLiteral("123"));

    // Opens a window on the given product, asks for a new one and picks the used-goods choice,
    // which must be queued before the click. It returns the key of the row that is current
    // afterwards, read while the window still exists.
    auto usada = [&](int id) {
        TformEstoqueMercadoria janela;
        janela.MercadoriaInicial = id;
        janela.FormShow();
        amb.dialogos.escolhe(3);   // "Merc.Usada"
        janela.btnNovoClick();
        return int(campo(amb, "ID_MERCADORIA").AsInteger());
    };
    const int copia = usada(original);
    ASSERT_NE(copia, original);
    // The copy is already in the table without a separate save. Its code is the original's with U
    // added, its price is 60 percent of 100 and its cost half of 40; the description is taken over
    // unchanged.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT CODIGO_PADRAO || ' ' || PRECOVENDA || ' ' || PRECOCUSTO || ' ' || DESCRICAO FROM "
                                       "VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"),
                        {copia})
                  .toString(),
              QStringLiteral("123U 60.00 20.00000000 BICICLETA ARO 26"));
    // The second attempt on the original is refused because 123U now exists, so this check depends
    // on the first call having succeeded.
    usada(original);
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Mercadoria já cadastrada!"));
    // A copy cannot be copied again, since its code already ends in U. The final count of 2
    // confirms that neither refusal added a product.
    usada(copia);
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Mercadoria já tem código de usada!"));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_MERCADORIA")).toInt(), 2);
}

TEST(CadastroMercadoria, PrecosPromocionaisPassamPeloMarkup)
{
    AmbienteCadastro amb;
    // With this parameter the reprice button puts the product itself into edit, and the new price
    // goes into the PRECOVENDA field instead of the separate repricing values used above.
    amb.parametro(QStringLiteral("ES_REMARCA_PROM"), QStringLiteral("SIM"));
    amb.parametro(QStringLiteral("ES_PRBASE_MARKUP"), QStringLiteral("1"));
    amb.defineDireito(1, QStringLiteral("formEstoqueMercadoria"), QStringLiteral("BOTAO"),
                      QStringLiteral("* Aceitar pr.venda menor que markup"), 1);
    // Cost 10 with the 30 percent markup set below gives a minimum of 13.00, so of the two prices
    // tried, 12 is refused and 15 accepted.
    const int id = amb.mercadoria(QStringLiteral("SERROTE"), 20, 10);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET MARKUP = 30 WHERE ID_MERCADORIA = ?"), {id});
    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.FormShow();
    janela.btnRemarcarClick();
    ASSERT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Edicao);
    // New price rows are blocked while the panel is open.
    amb.est->cdsPreco->Append();
    // The Append leaves the price dataset out of edit, so no half-made row can be posted.
    EXPECT_FALSE(amb.est->cdsPreco->emEdicao());
    // Below the markup price the save needs the right, which this profile lacks.
    campo(amb, "PRECOVENDA").SetValue(12);
    janela.btnConfirmarPromocionalClick();
    // The table keeps 20. The product remains in edit, which is why 15 can be set and confirmed
    // without pressing the reprice button again.
    EXPECT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toDouble(), 20);
    campo(amb, "PRECOVENDA").SetValue(15);
    janela.btnConfirmarPromocionalClick();
    EXPECT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toDouble(), 15);
    // No repricing dates on this path, and price rows may be added again.
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT DTREMARCACAOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).isNull());
    // The Tag of this dataset carries the block on new rows; confirming must set it back to 0, or
    // prices could not be added later.
    EXPECT_EQ(amb.est->cdsPreco->Tag, 0);
}

TEST(CadastroMercadoria, JanelaMostradaComoNoPrograma)
{
    AmbienteCadastro amb;
    amb.executa(QStringLiteral("INSERT INTO EST_GRUPO (CODGRUPO, NOME, CODCENTROCUSTO, CODPLANOCONTA) VALUES (3, 'FERRAMENTAS', 1, 1)"));
    const int id = amb.mercadoria(QStringLiteral("ALICATE"), 0, 0, 3);
    // The right is defined before the window is shown, because the buttons take their state from
    // it at that moment.
    amb.defineDireito(1, QStringLiteral("formEstoqueMercadoria"), QStringLiteral("BOTAO"), QStringLiteral("Excluir"), 1);
    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.show();
    // Lets the pending show events run before the title and the buttons are checked.
    QApplication::processEvents();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Cadastro de Mercadorias: ALICATE"));
    EXPECT_EQ(janela.dblGrupo->currentText(), QStringLiteral("FERRAMENTAS"));
    EXPECT_TRUE(janela.btnAlterar->isEnabled());
    EXPECT_FALSE(janela.btnExcluir->isEnabled());   // blocked for this profile
    // Calling the handler directly goes past the disabled button, so this checks that the handler
    // respects the right as well. The product has no movement that could explain the refusal.
    janela.btnExcluirClick();
    EXPECT_TRUE(amb.valor(QStringLiteral("SELECT STATUS FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).isNull());
    // This goes through the real button; QAbstractButton::click does nothing on a disabled one, so
    // it also proves that editing is allowed.
    janela.btnAlterar->click();
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Edicao);
    EXPECT_TRUE(janela.btnSalvar->isEnabled());
    EXPECT_FALSE(janela.btnAlterar->isEnabled());
    // Closing while editing keeps the window open.
    janela.close();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Registro está em modo de Edição!"));
    // Cancelling ends the edit, and the same close that was refused a moment ago now goes through.
    janela.btnCancelar->click();
    janela.close();
    EXPECT_FALSE(janela.isVisible());
}

TEST(CadastroMercadoria, NovaDoItemDoXmlDoFornecedor)
{
    AmbienteCadastro amb;
    const int ncm = amb.tipoCodigo(QStringLiteral("NCM"));
    const int cest = amb.tipoCodigo(QStringLiteral("CEST"));
    const int gtin = amb.tipoCodigo(QStringLiteral("GTIN"));
    const int xml = amb.tipoCodigo(QStringLiteral("XML"));
    // The first pair spells out its type so that the compiler can deduce the list's element type;
    // the others can then be plain braces.
    for (const auto& [chave, tipo] : {std::pair{"ES_CODIGO_NCM", ncm}, {"ES_CODIGO_CEST", cest}, {"ES_CODIGO_GTIN", gtin},
                                      {"ES_CODIGO_XML", xml}})
        amb.parametro(QLatin1String(chave), QString::number(tipo));
    amb.executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, TIPO, PESSOA, NOME) VALUES (7, 'F', 'J', 'DISTRIBUIDORA')"));

    TformEstoqueMercadoria janela;
    // The flag and the item must be set before FormShow, which starts the new product and fills it
    // from them.
    janela.InclusaoXML = true;
    // The values are description, NCM, CEST, GTIN, the supplier's own product code and the
    // supplier key. CEST is left empty to see that no code row is made for it.
    janela.itemXML = {QStringLiteral("LUVA NITRILICA M"), QStringLiteral("40151900"), QString(), QStringLiteral("7891234567895"),
                      QStringLiteral("LN-M"), 7};
    janela.FormShow();
    const int id = int(campo(amb, "ID_MERCADORIA").AsInteger());
    ASSERT_TRUE(salva(janela));
    // Three codes come from four configured types: the empty CEST adds none. The list follows the
    // order in which the types were created.
    EXPECT_EQ(amb.codigos(id), (QStringList{QStringLiteral("%1:40151900").arg(ncm), QStringLiteral("%1:7891234567895").arg(gtin),
                                            QStringLiteral("%1:LN-M").arg(xml)}));
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT DESCRICAO || '/' || FORNECEDOR FROM VW_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toString(),
              QStringLiteral("LUVA NITRILICA M/DISTRIBUIDORA"));
    // The association window reads the product saved in this run here.
    EXPECT_EQ(amb.est->cdsCodigo->Tag, id);
}

TEST(CadastroMercadoria, ValorInvalidoDigitadoNaoFechaOPrograma)
{
    // Letters in the cost, then on to the sale price: each bad value is told by its caption, the
    // sale price's exit handler still runs, and the save is refused until the cost is mended.
    AmbienteCadastro amb;
    // The product starts with price 3 and cost 10, so the values checked at the end can only come
    // from the typing below.
    const int id = amb.mercadoria(QStringLiteral("LIXA"), 3, 10);
    TformEstoqueMercadoria janela;
    janela.MercadoriaInicial = id;
    janela.show();
    QApplication::processEvents();
    Tela t(&janela);
    t.clica(QStringLiteral("Alterar"));
    t.digita(QStringLiteral("Pr.Custo"), QStringLiteral("abc"));
    // Typing in the sale price moves the focus away from the cost, and that is when the bad cost
    // is reported.
    t.digita(QStringLiteral("Pr.Venda"), QStringLiteral("4,50"));
    const QString recusa = QStringLiteral("\"abc\" não é um valor válido para o campo \"Pr.Custo\".");
    EXPECT_EQ(amb.dialogos.textos().last(), recusa);
    t.tecla(Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(campo(amb, "PRECOVENDA").AsFloat(), 4.50);
    EXPECT_EQ(t.texto(QStringLiteral("Pr.Custo")), QStringLiteral("abc"));   // kept for correction
    // The save must notice the bad text still standing in the cost field, even though the sale
    // price was accepted in the meantime.
    t.clica(QStringLiteral("Salvar"));
    EXPECT_TRUE(amb.dialogos.textos().contains(recusa));
    EXPECT_EQ(amb.est->cdsMercadoria->State(), DataSet::Estado::Edicao);
    t.digita(QStringLiteral("Pr.Custo"), QStringLiteral("2,40"));
    t.tecla(Qt::Key_Return);
    t.clica(QStringLiteral("Salvar"));
    // The typed comma is read as the decimal separator. The price 4.50 entered before the refusal
    // is stored together with the corrected cost, so it need not be typed again.
    EXPECT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT PRECOCUSTO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toDouble(), 2.40)
        << amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(amb.valor(QStringLiteral("SELECT PRECOVENDA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id}).toDouble(), 4.50);
}

// "Fabricar" shows with ES_TRABALHA_FAB; a product of another type is sent to its register's type,
// a manufactured one opens the production window.
TEST(CadastroMercadoria, FabricarSoComOParametroESoParaProdutoFabricado)
{
    AmbienteCadastro amb;
    amb.executa(QStringLiteral("INSERT INTO EST_CLASSIFICACAO (CODCLASSIFICACAOMER, DESCRICAO) VALUES (3, 'FABRICADO')"));
    // The manufactured type is whatever this parameter names: here it is type 3, created above,
    // while the kit test uses 2 for it and 3 for kits.
    amb.parametro(QStringLiteral("ES_FABRICACAO"), QStringLiteral("3"));
    const int bolo = amb.mercadoria(QStringLiteral("BOLO"), 30, 0);
    const int caneta = amb.mercadoria(QStringLiteral("CANETA"), 2, 0);
    amb.executa(QStringLiteral("UPDATE EST_MERCADORIA SET CODCLASSIFICACAO = 3 WHERE ID_MERCADORIA = ?"), {bolo});
    // Opens a fresh window on the product, runs the given steps and destroys the window. Each call
    // therefore sees the parameters as they stand then, which lets the next lines compare the
    // button before and after ES_TRABALHA_FAB is set.
    const auto abre = [&](int id, const std::function<void(Tela&)>& passos) {
        TformEstoqueMercadoria janela;
        janela.MercadoriaInicial = id;
        janela.show();
        janela.FormShow();
        Tela t(&janela);
        passos(t);
    };
    abre(bolo, [](Tela& t) { EXPECT_FALSE(t.visivel(QStringLiteral("btnFab"))); });
    amb.parametro(QStringLiteral("ES_TRABALHA_FAB"), QStringLiteral("SIM"));
    // This product has no product type, so the click ends in the message and, as checked right
    // after, opens no window.
    abre(caneta, [&](Tela& t) {
        t.clica(QStringLiteral("Fabricar"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Configure na Guia \"Dados Adicionais\" o \"Tipo de Produto\" para fabricação!"));
    });
    EXPECT_TRUE(amb.dialogos.janelas().isEmpty());
    // Registered before the click so that the production window is closed as soon as it opens. The
    // comma expression is there because reject returns nothing while the handler has to return a
    // number.
    amb.dialogos.naJanela([](QDialog& d) { return d.reject(), 0; });
    abre(bolo, [](Tela& t) { t.clica(QStringLiteral("Fabricar")); });
    // The list holds one name, so the single click opened the production window once and nothing
    // else.
    EXPECT_EQ(amb.dialogos.janelas(), QStringList{QStringLiteral("formEstoqueFabricar")});
}
