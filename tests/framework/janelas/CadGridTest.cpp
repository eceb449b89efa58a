/*
 * Opens the register grid window and the search window through the same calls a program uses, and
 * checks both what the user sees and what reaches the database. A test queues a script with
 * naJanela and then calls AbreCadGrid or AbreBusca, so the script has to be queued before the call
 * that opens the window. The windows and their callers talk through the Tag of the list: 99 asks
 * for a choice, 100 says one was made, and 0 means it has been used. Later assertions read the
 * table with plain SQL, so a row that stayed in the dataset's memory does not count as saved.
 */
#include "Teclado.h"
#include "tests/support/ImprimeQString.h"

#include "framework/Busca.h"
#include "framework/GravacaoDados.h"
#include "framework/formCadGrid.h"
#include "platform/data/ModeloGrade.h"
#include "tests/support/AmbienteFramework.h"
#include "tests/support/Tela.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QLayout>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The cell editor open in a grid (closed ones linger until deleted).
QLineEdit* celulaAberta(DBGrid* grid)
{
    // Searching by visibility matters because an editor from an earlier row can still be a child
    // of the viewport. With no cell open the result is null, so callers test it before typing.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// Gives every test here a table of three cities and a list over it that starts closed. Whether
// AbreCadGrid closes the list again depends on that starting state, so tests that need it open
// call Open themselves.
class CadGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        executaSql(amb.banco.db(), "CREATE TABLE T_CIDADE (CODCIDADE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(50) NOT NULL, "
                                   "UF CHAR(2), POPULACAO INTEGER, CONSTRAINT UK_T_CIDADE UNIQUE (NOME))");
        executaSql(amb.banco.db(), "INSERT INTO T_CIDADE VALUES (1, 'Uberlândia', 'MG', 700000)");
        executaSql(amb.banco.db(), "INSERT INTO T_CIDADE VALUES (2, 'Araguari', 'MG', 117000)");
        executaSql(amb.banco.db(), "INSERT INTO T_CIDADE VALUES (3, 'Catalão', 'GO', 110000)");
        // Installed before any post can fail, since the duplicate name test expects the translated
        // text and not the database's own.
        InstalaTratamentoErrosDados();
        cdsCidade = NovoDataSet(nullptr, "SELECT * FROM T_CIDADE ORDER BY CODCIDADE", "cdsCidade");
        ConfiguraGravacao(*cdsCidade);
        // The key is drawn at post time and just for a new row, so changing a city keeps its code.
        // Adding 100 keeps drawn codes clear of the rows inserted by hand: a counter value of 1
        // becomes 101, not a second city 1.
        cdsCidade->BeforePost = [](DataSet& ds) {
            if (ds.State() == DataSet::Estado::Insercao)
                ds.FieldByName("CODCIDADE").SetAsInteger(dmSYS->NovoCodigo("CODCIDADE") + 100);
        };
    }
    void TearDown() override
    {
        // Created with no parent, so the fixture has to free it. This runs while amb still exists,
        // because members are destroyed after TearDown.
        delete cdsCidade;
        // The handler belongs to the DataSet class and not to one list, so it would otherwise
        // carry over into the next test.
        DataSet::defineTratamentoErroPadrao(nullptr);
    }

    AmbienteFramework amb;
    DataSet* cdsCidade = nullptr;
};

} // namespace

TEST_F(CadGrid, ColunasIncluiGravaEFechaODataSetQueEstavaFechado)
{
    amb.dialogos.naJanela([&](QDialog& j) {
        auto& f = static_cast<TformCadGrid&>(j);
        EXPECT_EQ(f.windowTitle(), "Cadastro de Cidades");
        // The drawn code is hidden; the narrow text the user types shows, never narrower than its title.
        EXPECT_EQ(f.dbgCadastro->modelo()->colunas(), (QStringList{"NOME", "UF", "POPULACAO"}));
        EXPECT_EQ(f.dbgCadastro->horizontalHeader()->sectionSize(0), 265);
        const QFontMetrics letras(f.dbgCadastro->horizontalHeader()->font());
        for (int c = 1; c < 3; ++c)
            EXPECT_GE(f.dbgCadastro->horizontalHeader()->sectionSize(c),
                      letras.horizontalAdvance(f.dbgCadastro->modelo()->headerData(c, Qt::Horizontal).toString()))
                << c;

        // A row with nothing typed is refused with the field's message and stays being typed.
        f.btnIncluir->click();
        // NOME is still null here. The refusal has to come before the post completes, which is why
        // the state is expected to remain Insercao and Cancelar is needed to leave it.
        f.btnGravar->click();
        EXPECT_EQ(cdsCidade->State(), DataSet::Estado::Insercao);
        EXPECT_EQ(amb.dialogos.textos().last(), "Campo obrigatório em branco!\nCampo: Nome");
        f.btnCancelar->click();

        // The new row opens its first cell for typing; Gravar writes what is in the cell editor.
        f.btnIncluir->click();
        // Three rows from the fixture plus the one being typed.
        EXPECT_EQ(f.dbgCadastro->modelo()->rowCount(), 4);
        QLineEdit* celula = celulaAberta(f.dbgCadastro);
        if (!celula) {
            ADD_FAILURE() << "a nova linha não abriu a célula para digitação";
            // The lambda returns a value, so an ASSERT macro, which does a bare return, would not
            // compile. Adding the failure and returning by hand ends the script before the null
            // pointer is used.
            return 0;
        }
        // The text is left in the open editor with no Enter or Tab, so Gravar itself has to move
        // it into the field before posting.
        celula->setText("Patos de Minas");
        f.btnGravar->click();
        EXPECT_EQ(cdsCidade->State(), DataSet::Estado::Navegacao);

        // A repeated name is refused with the translated message; the row stays being typed.
        f.btnIncluir->click();
        // Araguari is already city 2, so this insert breaks UK_T_CIDADE.
        if (QLineEdit* c = celulaAberta(f.dbgCadastro)) c->setText("Araguari");
        else ADD_FAILURE() << "sem célula aberta";
        f.btnGravar->click();
        EXPECT_EQ(cdsCidade->State(), DataSet::Estado::Insercao);
        // The refused row must be dropped first, because the search below moves the list to
        // another record.
        f.btnCancelar->click();

        f.edtLocalizar->setText("cat");
        // Setting text from code does not emit textEdited, so the handler is called directly. The
        // search ignores case: "cat" lands on "Catalão".
        f.edtLocalizarChange("cat");
        EXPECT_EQ(cdsCidade->FieldByName("NOME").AsString(), "Catalão");
        // Column 0 is NOME, since the hidden code takes no place in the model. Sorted by name the
        // first row is Araguari; sorted by code it would still be Uberlândia.
        f.dbgCadastroTitleClick(0);
        cdsCidade->First();
        EXPECT_EQ(cdsCidade->FieldByName("NOME").AsString(), "Araguari");
        return int(QDialog::Rejected);
    });
    AbreCadGrid("Cadastro de Cidades", cdsCidade);
    // The window opened the list, so it also closes it. A list that was open beforehand stays
    // open, as the choice test checks.
    EXPECT_FALSE(cdsCidade->Active());

    // The widths the user gave the columns come back next time.
    amb.dialogos.naJanela([](QDialog& j) {
        // 300 differs from the 265 seen on the first opening, so finding it again proves that the
        // width was stored and not just computed anew.
        static_cast<TformCadGrid&>(j).dbgCadastro->horizontalHeader()->resizeSection(0, 300);
        j.reject();
        return j.result();
    });
    // Two scripts are now waiting and are used in order, one for each of the two AbreCadGrid calls
    // below.
    amb.dialogos.naJanela([](QDialog& j) {
        EXPECT_EQ(static_cast<TformCadGrid&>(j).dbgCadastro->horizontalHeader()->sectionSize(0), 300);
        return int(QDialog::Rejected);
    });
    AbreCadGrid("Cadastro de Cidades", cdsCidade);
    AbreCadGrid("Cadastro de Cidades", cdsCidade);
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT COUNT(*) FROM T_CIDADE WHERE NOME = 'Patos de Minas'").toInt(), 1);
    // The texts gathered over all three openings are compared as a whole, so an extra message from
    // the search, the sort or the last two openings would also fail here.
    EXPECT_EQ(amb.dialogos.textos(), (QStringList{"Campo obrigatório em branco!\nCampo: Nome",
                                                  "Duplicidade de campo único! Verifique o conteúdo dos campos!"}));
}

// "Incluir" clicked with the mouse on a register just opened: the button is disabled while the row
// is typed and the grid takes the focus; the new row is not posted empty with a message.
TEST_F(CadGrid, IncluirComOMouseNaoGravaALinhaVazia)
{
    // Drives the window with mouse clicks and typing instead of button->click(), which moves no
    // focus. The focus change is what could post the empty row.
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica("btnIncluir");
        EXPECT_EQ(cdsCidade->State(), DataSet::Estado::Insercao);
        t.digitaNaCelula("dbgCadastro", "Nome", "Monte Carmelo");
        t.clica("btnGravar");
        EXPECT_EQ(cdsCidade->State(), DataSet::Estado::Navegacao);
        t.clica("btnFechar");
    }));
    AbreCadGrid("Cadastro de Cidades", cdsCidade);
    EXPECT_EQ(amb.dialogos.textos(), QStringList());
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT COUNT(*) FROM T_CIDADE WHERE NOME = 'Monte Carmelo'").toInt(), 1);
}

// A register whose key the user types (a text key, or a number no counter fills) shows that key;
// codes filled by a counter or picked from a list stay hidden.
TEST_F(CadGrid, ChaveDigitadaPeloUsuarioAparece)
{
    // CODNUM and CODLISTA are both integers and differ in name and in that CODNUM is NOT NULL. Of
    // the five columns, CODLISTA is the one expected to be hidden.
    executaSql(amb.banco.db(), "CREATE TABLE T_SITUACAO (CODSIT CHAR(3) NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(60), "
                               "CODNUM INTEGER NOT NULL, CODLISTA INTEGER, SIGLA CHAR(2))");
    DataSet* ds = NovoDataSet(nullptr, "SELECT * FROM T_SITUACAO", "cdsSituacao");
    ConfiguraGravacao(*ds);
    amb.dialogos.naJanela([&](QDialog& j) {
        EXPECT_EQ(static_cast<TformCadGrid&>(j).dbgCadastro->modelo()->colunas(), (QStringList{"CODSIT", "DESCRICAO", "CODNUM", "SIGLA"}));
        return int(QDialog::Rejected);
    });
    AbreCadGrid("Cadastro de Situações", ds);
    delete ds;
}

// Follows one choice through the Tag: 99 is set by the caller, the window answers 100, and
// RetornaBusca copies the key and puts back 0.
TEST_F(CadGrid, ModoDeEscolhaDevolveAChaveParaQuemChamou)
{
    // Stands for the caller's form: a list in memory with no rows, so RetornaBusca has to start a
    // record before it can write the key.
    DataSet cliente;
    cliente.adicionaCampo("CODCIDADE", TipoCampo::Inteiro);
    cliente.CreateDataSet();

    cdsCidade->Open();
    cdsCidade->Tag = 99;
    amb.dialogos.naJanela([&](QDialog& j) {
        auto& f = static_cast<TformCadGrid&>(j);
        f.edtLocalizar->setFocus();
        digitaEm(f.edtLocalizar, "Ara");
        teclaEm(f.edtLocalizar, Qt::Key_Return);
        // Returns the result the window set for itself, so the Accepted checked below comes from
        // the Enter key and not from the script.
        return j.result();
    });
    EXPECT_EQ(AbreCadGrid("Cadastro de Cidades", cdsCidade), int(QDialog::Accepted));
    EXPECT_TRUE(cdsCidade->Active());   // it was open: stays open
    EXPECT_EQ(cdsCidade->Tag, 100);

    int esvaziada = 0;
    // The callback is registered under the same name as the parameter switched to SIM on the next
    // line. RetornaBusca is then expected to run it once.
    RegistraListaEsvaziada(cdsCidade, "CF_VERCF_VAZIO", [&] { ++esvaziada; });
    amb.sys.MudaValorParametro("CF_VERCF_VAZIO", "SIM");
    RetornaBusca(cliente, "CODCIDADE", *cdsCidade, "CODCIDADE");
    EXPECT_EQ(cliente.State(), DataSet::Estado::Insercao);   // an empty list starts a record
    // Typing "Ara" stopped at Araguari, whose code is 2.
    EXPECT_EQ(cliente.FieldByName("CODCIDADE").AsInteger(), 2);
    EXPECT_EQ(cdsCidade->Tag, 0);
    EXPECT_EQ(esvaziada, 1);

    // Without a choice nothing is copied.
    cliente.Cancel();
    // The first call already put the Tag back to 0, so this one finds no choice and must not start
    // a record, even though the list still stands on Araguari.
    RetornaBusca(cliente, "CODCIDADE", *cdsCidade, "CODCIDADE");
    EXPECT_EQ(cliente.State(), DataSet::Estado::Navegacao);
}

namespace {

// The smallest search window AbreBusca can open. It keeps the arguments of PreparaBusca so the
// test can compare them with what was passed in.
class TformBuscaTeste : public FormBusca {
public:
    explicit TformBuscaTeste(QWidget* owner) : FormBusca(owner)
    {
        setObjectName("formBuscaTeste");
        // The test reads the list back through this grid, so it has to exist by the time AbreBusca
        // hands the list over. The window owns it as its parent.
        dbgPadrao = new DBGrid(this);
    }
    void PreparaBusca(const QString& sql, int tag) override
    {
        sqlRecebido = sql;
        tagRecebida = tag;
    }
    QString sqlRecebido;
    int tagRecebida = 0;
};

} // namespace

TEST_F(CadGrid, AbreBuscaPassaConsultaTagEListaEMarcaAAcao)
{
    cdsCidade->Open();
    // Never opened and its :UF never given a value: the window receives the text of the query, not
    // its rows.
    DataSet consulta(amb.banco.db(), "SELECT * FROM T_CIDADE WHERE UF = :UF");
    QObject actCadCliente;
    amb.dialogos.naJanela([&](QDialog& j) {
        auto& f = static_cast<TformBuscaTeste&>(j);
        EXPECT_EQ(f.sqlRecebido, consulta.SQL());
        EXPECT_EQ(f.tagRecebida, 2);
        EXPECT_EQ(f.windowTitle(), "Buscar Fornecedores");
        EXPECT_EQ(f.dbgPadrao->dataSet(), cdsCidade);
        // The action is marked with 99 just while the window is open; after AbreBusca returns it
        // must be back at 0.
        EXPECT_EQ(Tag(&actCadCliente), 99);
        cdsCidade->Last();
        // Plays the user choosing the last city. AbreBusca leaves the 100 in place, so the code
        // that called it can still see the choice.
        cdsCidade->Tag = 100;
        return int(QDialog::Accepted);
    });
    AbreBusca<TformBuscaTeste>(nullptr, &consulta, 2, cdsCidade, "Buscar Fornecedores", &actCadCliente);
    EXPECT_EQ(Tag(&actCadCliente), 0);
    EXPECT_EQ(cdsCidade->Tag, 100);
    EXPECT_EQ(amb.dialogos.janelas(), QStringList{"formBuscaTeste"});
}

TEST_F(CadGrid, ListaParticularAcrescentaSeuBotao)
{
    int configuracoes = 0;
    // The adjustment is found by the list's name, here the third argument given to NovoDataSet,
    // and not by the window title.
    TformCadGrid::registraAjuste("cdsCidade", [&](TformCadGrid& janela, DataSet& ds) {
        auto* b = new QPushButton("Configuração", janela.pnlExtra);
        b->setObjectName("sbConfigCST");
        janela.pnlExtra->layout()->addWidget(b);
        // The window is the context object, so the connection ends with it and the click cannot
        // reach the counter later.
        QObject::connect(b, &QPushButton::clicked, &janela, [&] { ++configuracoes; });
        // Uberlândia and Araguari are in MG and Catalão is in GO, which gives the two rows
        // expected below.
        ds.setFilter("UF = 'MG'");
        ds.setFiltered(true);
    });
    amb.dialogos.naJanela([&](QDialog& j) {
        auto& f = static_cast<TformCadGrid&>(j);
        EXPECT_TRUE(f.pnlExtra->isVisible());
        f.findChild<QPushButton*>("sbConfigCST")->click();
        EXPECT_EQ(f.dbgCadastro->modelo()->rowCount(), 2);
        return int(QDialog::Rejected);
    });
    AbreCadGrid("Cadastro de CST", cdsCidade);
    EXPECT_EQ(configuracoes, 1);
    EXPECT_FALSE(cdsCidade->Filtered());   // the data module's list is given back as it was
    // The registry outlives the test, and the stored function holds a reference to a local
    // variable, so it has to be removed before returning.
    TformCadGrid::registraAjuste("cdsCidade", nullptr);
}
