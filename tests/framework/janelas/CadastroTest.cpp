// A small register window built only from the windows layer, driven offscreen against the real
// engine: keys from the counters, save and apply, the translated refusal, cancel of master and
// details, and a change made meanwhile by another workstation.
#include "Teclado.h"

#include "framework/GravacaoDados.h"
#include "framework/formPadraoCad.h"
#include "platform/data/Editores.h"
#include "platform/data/Formatos.h"
#include "platform/ui/Componentes.h"
#include "tests/support/AmbienteFramework.h"

#include <QFormLayout>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// A client register with phones as its detail, holding the minimum that TformPadraoCad needs to
// save, cancel and delete. The form owns both lists and the panel owns the edits, so nothing is
// freed by hand.
class TformCadTeste : public TformPadraoCad {
public:
    // The order matters: the lists are configured and linked first, then opened, then bound to the
    // edits, and the base form receives the finished list last. The tables must already exist,
    // because both lists are opened here.
    explicit TformCadTeste(QWidget* owner = nullptr) : TformPadraoCad(owner)
    {
        setObjectName("formCadTeste");
        cdsCliente = NovoDataSet(this, "SELECT * FROM T_CLIENTE ORDER BY ID_CLIENTE", "cdsCliente");
        // NOME and CNPJ are declared before Open so they can carry a label and a mask. The
        // remaining columns come from the query.
        cdsCliente->adicionaCampo("NOME", TipoCampo::Texto).setDisplayLabel("Nome");
        cdsCliente->adicionaCampo("CNPJ", TipoCampo::Texto).setEditMask(Formatos::MascaraCNPJ);
        ConfiguraGravacao(*cdsCliente);
        // The key is drawn when the new record is posted, so one that is cancelled before that
        // uses up no code. The state test keeps a change to an existing client from giving it a
        // new key.
        cdsCliente->BeforePost = [](DataSet& ds) {
            if (ds.State() == DataSet::Estado::Insercao)
                ds.FieldByName("ID_CLIENTE").SetAsInteger(dmSYS->NovoCodigo("ID_CLIENTE"));
        };
        cdsFone = NovoDataSet(this, "SELECT * FROM T_FONE WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY CODFONE", "cdsFone");
        // The master's ID_CLIENTE feeds the parameter of the same name, so moving to another
        // client changes the phones shown.
        cdsFone->setMestre(cdsCliente, {"ID_CLIENTE"});
        cdsFone->BeforePost = [](DataSet& ds) {
            // Just the phone's own key is set here. Its ID_CLIENTE comes from the master link,
            // which the join in the duplicate name test confirms.
            if (ds.State() == DataSet::Estado::Insercao) ds.FieldByName("CODFONE").SetAsInteger(dmSYS->NovoCodigo("CODFONE"));
        };

        auto* campos = new QFormLayout;
        edtNome = new DBEdit(pnlDados);
        edtNome->setObjectName("edtNome");
        // The one edit given this Tag, and the one that the save test finds counted as empty and
        // painted yellow.
        SetTag(edtNome, 99);
        edtCnpj = new DBEdit(pnlDados);
        edtLimite = new DBEdit(pnlDados);
        campos->addRow("Nome", edtNome);
        campos->addRow("CNPJ", edtCnpj);
        campos->addRow("Limite", edtLimite);
        // Relies on the base form giving pnlDados a box layout; the cast is unchecked, so another
        // kind of layout here would be undefined behaviour.
        static_cast<QBoxLayout*>(pnlDados->layout())->addLayout(campos);
        // With AutoEdit off, typing does not put the record in edit mode. That is left to Novo and
        // Alterar, which the tests click before they type.
        for (DBEdit* e : {edtNome, edtCnpj, edtLimite}) e->ligacao()->AutoEdit = false;

        // The master opens first, since the phones need its current ID_CLIENTE.
        cdsCliente->Open();
        cdsFone->Open();
        edtNome->setCampo(cdsCliente, "NOME");
        edtCnpj->setCampo(cdsCliente, "CNPJ");
        edtLimite->setCampo(cdsCliente, "LIMITE");
        setDataSetCadastro(cdsCliente);
    }

    // Posts a phone to the detail list in memory. Nothing reaches T_FONE until the form saves, so
    // a bad number is refused at that point and not here.
    void incluiFone(const QString& numero)
    {
        cdsFone->Append();
        cdsFone->FieldByName("NUMERO").SetAsString(numero);
        cdsFone->Post();
    }

    DataSet* cdsCliente;
    DataSet* cdsFone;
    DBEdit* edtNome;
    DBEdit* edtCnpj;
    DBEdit* edtLimite;
};

// Builds the tables, then the form over them. Declaring form after amb also means it is destroyed
// first if TearDown does not get to run.
class Cadastro : public ::testing::Test {
protected:
    void SetUp() override
    {
        executaSql(amb.banco.db(), "CREATE TABLE T_CLIENTE (ID_CLIENTE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(50) NOT NULL, "
                                   "CNPJ VARCHAR(14), LIMITE NUMERIC(15,2) DEFAULT 0, CONSTRAINT UK_T_CLIENTE_NOME UNIQUE (NOME))");
        // The length check gives the tests a detail row that the database itself refuses. The
        // reference has no cascade, so a client cannot be deleted while phones still point to it.
        executaSql(amb.banco.db(), "CREATE TABLE T_FONE (CODFONE INTEGER NOT NULL PRIMARY KEY, ID_CLIENTE INTEGER NOT NULL "
                                   "REFERENCES T_CLIENTE (ID_CLIENTE), NUMERO VARCHAR(15) NOT NULL CHECK (CHAR_LENGTH(NUMERO) >= 8))");
        InstalaTratamentoErrosDados();
        // Created after the tables, because its constructor opens both lists.
        form = std::make_unique<TformCadTeste>();
        form->show();
    }
    void TearDown() override
    {
        // Destroyed while the database in amb is still there, as the form owns lists opened on it.
        form.reset();
        DataSet::defineTratamentoErroPadrao(nullptr);
    }
    // Counts in the database and not in the form's lists, so rows still waiting to be saved do not
    // show up.
    int conta(const QString& sql) { return valorSql(amb.banco.db(), sql).toInt(); }

    // Types a name in the name field and confirms it with Enter.
    void digitaNome(const QString& nome)
    {
        form->edtNome->setFocus();
        // The old name is selected so that typing replaces it; otherwise the new text would be
        // inserted into the old.
        form->edtNome->selectAll();
        digitaEm(form->edtNome, nome);
        teclaEm(form->edtNome, Qt::Key_Return);
    }

    AmbienteFramework amb;
    std::unique_ptr<TformCadTeste> form;
};

} // namespace

TEST_F(Cadastro, NovoRegistroRecebeChaveDoContadorEGrava)
{
    EXPECT_TRUE(form->btnNovo->isEnabled());
    EXPECT_FALSE(form->btnSalvar->isEnabled());
    EXPECT_FALSE(form->btnAlterar->isEnabled());   // nothing to change yet
    // Read before the save, because posting the record draws this same code from the counter.
    const int proxima = amb.sys.PegaCodigo("ID_CLIENTE");

    form->btnNovo->click();
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Insercao);
    EXPECT_TRUE(form->btnSalvar->isEnabled());
    EXPECT_FALSE(form->btnNovo->isEnabled());
    digitaNome("Mercearia Boa Vista");
    form->edtCnpj->setFocus();
    form->edtCnpj->setText("11.222.333/0001-81");
    // Text set from code is not taken as typing, so the binding is told that the user edited. The
    // Enter that follows then confirms it.
    form->edtCnpj->ligacao()->usuarioEditou();
    teclaEm(form->edtCnpj, Qt::Key_Return);
    teclaEm(form.get(), Qt::Key_S, Qt::AltModifier);   // Alt+S saves

    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Navegacao);
    EXPECT_EQ(form->cdsCliente->FieldByName("ID_CLIENTE").AsInteger(), proxima);
    // The mask's punctuation is not stored: 11.222.333/0001-81 becomes 14 digits, exactly what
    // VARCHAR(14) holds.
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT NOME || '|' || CNPJ FROM T_CLIENTE WHERE ID_CLIENTE = ?", {proxima}).toString(),
              "Mercearia Boa Vista|11222333000181");
    EXPECT_EQ(form->cdsCliente->FieldByName("LIMITE").AsCurrency(), Currency(0));   // the database's default came back
    EXPECT_TRUE(amb.dialogos.mensagens().isEmpty());
    EXPECT_TRUE(form->btnAlterar->isEnabled());

    // The row written can be changed again at once: the values read are the ones stored.
    form->btnAlterar->click();
    digitaNome("Mercearia Boa Vista Ltda");
    // The update has to find the row by the values the form believes are stored. If the default
    // LIMITE had not been read back after the insert, this second save could be refused as someone
    // else's change.
    form->btnSalvar->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_CLIENTE WHERE NOME = 'Mercearia Boa Vista Ltda'"), 1);
    EXPECT_TRUE(amb.dialogos.mensagens().isEmpty());
}

TEST_F(Cadastro, SalvarRecusaCampoNaoConfirmadoECampoObrigatorioVazio)
{
    form->btnNovo->click();
    form->btnSalvar->click();
    // Novo followed directly by Salvar leaves NOME empty. The record stays in insertion, so the
    // same one is completed below.
    ASSERT_EQ(amb.dialogos.textos(), QStringList{"Existe 1 campo necessário vazio!\nPreencha o campo destacado para realizar o cadastro!"});
    EXPECT_EQ(form->edtNome->property("corCampo").value<QColor>(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Insercao);

    // Saving right after typing confirms the field as leaving it would.
    form->edtNome->setFocus();
    digitaEm(form->edtNome, "Sem Enter");
    // Sent to the edit that has the focus, as a real keyboard would. The key has to travel up to
    // the form, and the text has not been confirmed with Enter.
    teclaEm(form->edtNome, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(amb.dialogos.textos().size(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_CLIENTE WHERE NOME = 'Sem Enter'"), 1);

    // A typed value the field cannot take refuses the save, naming the field by its label.
    form->btnAlterar->click();
    form->edtLimite->setFocus();
    // Two decimal commas make no number, so confirming the field fails and the save stops before
    // the database.
    digitaEm(form->edtLimite, "1,2,3");
    teclaEm(form->edtLimite, Qt::Key_S, Qt::AltModifier);
    // An ASSERT, because the next line reads the second message by index.
    ASSERT_EQ(amb.dialogos.textos().size(), 2);
    EXPECT_EQ(amb.dialogos.textos()[1], "Após alteração do campo \"Limite\" pressione \"ENTER\" ou \"TAB\"\npara confirmar a digitação!");
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Edicao);
}

TEST_F(Cadastro, DuplicidadeMostraMensagemTraduzidaEFicaEmEdicao)
{
    executaSql(amb.banco.db(), "INSERT INTO T_CLIENTE (ID_CLIENTE, NOME) VALUES (900, 'Já Existe')");
    // The row was inserted behind the form's back. The form reads it now, and the new record still
    // clashes with it on the unique name.
    form->cdsCliente->Refresh();
    form->btnNovo->click();
    digitaNome("Já Existe");
    // Added before the failing save, to show that the refusal costs the user neither the master's
    // text nor the phone.
    form->incluiFone("3432101234");
    form->btnSalvar->click();

    ASSERT_EQ(amb.dialogos.mensagens().size(), 1);
    EXPECT_EQ(amb.dialogos.mensagens()[0].texto, "Duplicidade de campo único! Verifique o conteúdo dos campos!");
    EXPECT_EQ(amb.dialogos.mensagens()[0].icone, Dialogos::Icone::Erro);
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Insercao);
    EXPECT_EQ(form->edtNome->text(), "Já Existe");
    EXPECT_TRUE(form->btnSalvar->isEnabled());
    EXPECT_EQ(form->cdsFone->RecordCount(), 1);   // the typed phone is still there
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_FONE"), 0);
    // The user sees the translated sentence, while the engine's own text, with the constraint
    // kind, goes to the file in temp.
    EXPECT_TRUE(amb.lePasta("temp/mensagem.txt").contains("UNIQUE"));

    digitaNome("Outro Nome");
    form->btnSalvar->click();
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Navegacao);
    // Counting through the join shows that the phone kept from the failed attempt was saved under
    // the client's final key.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_FONE F JOIN T_CLIENTE C ON C.ID_CLIENTE = F.ID_CLIENTE WHERE C.NOME = 'Outro Nome'"), 1);
}

TEST_F(Cadastro, DetalheRecusadoNaoDeixaNadaGravado)
{
    form->btnNovo->click();
    digitaNome("Cliente Com Fones");
    form->incluiFone("3432101234");
    // Three characters against a minimum of eight. The client and the first phone are acceptable,
    // so they are written and must be undone when this one fails.
    form->incluiFone("123");   // refused by the table's check
    form->btnSalvar->click();
    ASSERT_EQ(amb.dialogos.mensagens().size(), 1);
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Insercao);
    // Zero in both tables means that master and details share one transaction.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_CLIENTE"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_FONE"), 0);
}

TEST_F(Cadastro, CancelarDescartaMestreEDetalhes)
{
    executaSql(amb.banco.db(), "INSERT INTO T_CLIENTE (ID_CLIENTE, NOME) VALUES (1, 'Primeiro')");
    executaSql(amb.banco.db(), "INSERT INTO T_FONE (CODFONE, ID_CLIENTE, NUMERO) VALUES (1, 1, '3432100000')");
    form->cdsCliente->Refresh();
    EXPECT_EQ(form->cdsFone->RecordCount(), 1);

    form->btnAlterar->click();
    digitaNome("Mudado");
    form->incluiFone("3499990000");
    // Moves off the phone just added to the stored one, so the deletion hits a row that exists in
    // the database.
    form->cdsFone->First();
    form->cdsFone->Delete();
    // One stored phone, plus one added, minus one deleted. The count alone cannot tell a cancel
    // that worked, so the number is compared afterwards.
    EXPECT_EQ(form->cdsFone->RecordCount(), 1);
    form->btnCancelar->click();

    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Navegacao);
    EXPECT_EQ(form->edtNome->text(), "Primeiro");
    EXPECT_EQ(form->cdsFone->RecordCount(), 1);
    EXPECT_EQ(form->cdsFone->FieldByName("NUMERO").AsString(), "3432100000");
    // No change may stay pending, or a later save would send what was cancelled.
    EXPECT_EQ(form->cdsCliente->ChangeCount(), 0);

    // A new record cancelled leaves nothing, and the current record's phones come back.
    form->btnNovo->click();
    // A record being inserted has no phones of its own yet; those of client 1 must not show under
    // it.
    EXPECT_EQ(form->cdsFone->RecordCount(), 0);
    form->incluiFone("3432109999");
    form->btnCancelar->click();
    EXPECT_EQ(form->cdsFone->RecordCount(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_FONE"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_CLIENTE"), 1);
}

TEST_F(Cadastro, AlteracaoDeOutraEstacaoERecusadaETraduzida)
{
    executaSql(amb.banco.db(), "INSERT INTO T_CLIENTE (ID_CLIENTE, NOME, LIMITE) VALUES (1, 'Primeiro', 100)");
    form->cdsCliente->Refresh();
    QSqlDatabase outra = amb.banco.abreOutraConexao("outraEstacao");
    // Runs after the Refresh on purpose: the form still holds a LIMITE of 100 while the table now
    // has 500, so the old values no longer match the row.
    executaSql(outra, "UPDATE T_CLIENTE SET LIMITE = 500 WHERE ID_CLIENTE = 1");

    form->btnAlterar->click();
    digitaNome("Meu Nome");
    form->btnSalvar->click();
    ASSERT_EQ(amb.dialogos.mensagens().size(), 1);
    EXPECT_EQ(amb.dialogos.mensagens()[0].texto,
              "Registro não existe ou foi modificado por outro usuário!\nClique em 'Alterar' e em seguida 'Salvar' para "
              "obter as modificações realizadas.\nCaso essa mensagem de erro continue, feche o formulário e abrá-o novamente!");
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Edicao);
    // The refused save changed nothing: the name is still the old one and the limit is the other
    // workstation's.
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT NOME FROM T_CLIENTE").toString(), "Primeiro");
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT CAST(LIMITE AS INTEGER) FROM T_CLIENTE").toInt(), 500);

    // The window now shows what the other workstation stored, with this user's change on top;
    // saving again keeps both.
    EXPECT_EQ(form->edtLimite->text(), "500,00");
    EXPECT_EQ(form->edtNome->text(), "Meu Nome");
    // Works this time because the failed save also refreshed the values used to find the row.
    // LIMITE was not touched by this user, so the 500 survives.
    form->btnSalvar->click();
    EXPECT_EQ(amb.dialogos.mensagens().size(), 1);
    EXPECT_EQ(form->cdsCliente->State(), DataSet::Estado::Navegacao);
    EXPECT_EQ(valorSql(amb.banco.db(), "SELECT NOME || '|' || CAST(LIMITE AS INTEGER) FROM T_CLIENTE").toString(), "Meu Nome|500");
}

TEST_F(Cadastro, FecharEmEdicaoPerguntaSeSalva)
{
    form->btnNovo->click();
    digitaNome("Guardado ao Fechar");
    // The answer is queued before the key that raises the question.
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    teclaEm(form->edtNome, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(amb.dialogos.textos(), QStringList{"Deseja salvar as alterações?"});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_CLIENTE WHERE NOME = 'Guardado ao Fechar'"), 1);
}

TEST_F(Cadastro, ExcluirPerguntaENavegacao)
{
    for (int i = 1; i <= 3; ++i)
        executaSql(amb.banco.db(), "INSERT INTO T_CLIENTE (ID_CLIENTE, NOME) VALUES (?, ?)", {i, QString("Cliente %1").arg(i)});
    executaSql(amb.banco.db(), "INSERT INTO T_FONE (CODFONE, ID_CLIENTE, NUMERO) VALUES (1, 2, '3432100000')");
    // Rows inserted by SQL are unknown to the form until it reads again.
    form->cdsCliente->Refresh();
    form->btnUltimo->click();
    EXPECT_EQ(form->edtNome->text(), "Cliente 3");
    form->btnAnterior->click();
    EXPECT_EQ(form->edtNome->text(), "Cliente 2");
    // The phone belongs to client 2, so finding it here shows that the detail followed the
    // navigation.
    EXPECT_EQ(form->cdsFone->RecordCount(), 1);

    // With the answer No the record must stay, and the same question is expected again on the next
    // attempt.
    amb.dialogos.responde(Dialogos::Resposta::Nao);
    form->btnExcluir->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_CLIENTE"), 3);

    // Deleting takes the record's phones with it and stays on the same row number.
    amb.dialogos.responde(Dialogos::Resposta::Sim);
    teclaEm(form.get(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(amb.dialogos.textos(), (QStringList{"Confirma exclusão do registro?", "Confirma exclusão do registro?"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_CLIENTE WHERE ID_CLIENTE = 2"), 0);
    // The phones have to go before the client, since the foreign key would refuse the deletion
    // otherwise.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM T_FONE"), 0);
    // Client 2 was the second of three rows. With it gone, client 3 moves up to second place and
    // becomes the current one.
    EXPECT_EQ(form->edtNome->text(), "Cliente 3");
    form->btnPrimeiro->click();
    EXPECT_EQ(form->edtNome->text(), "Cliente 1");
}

// A register with more buttons than the screen is wide puts the rest on a second row and stays
// within the screen.
TEST(CadastroTela, BotoesAlemDaLarguraVaoParaSegundaLinha)
{
    // Declared before the form so that it is destroyed after it. No table is needed, since the
    // plain base form is used without a list.
    AmbienteFramework amb;
    TformPadraoCad form;
    // Inserting at the same index pushes the earlier ones to the right, so number 11 ends up
    // leftmost of the twelve. The cast relies on the panel having a box layout.
    for (int i = 0; i < 12; ++i)
        static_cast<QBoxLayout*>(form.pnlBotoes->layout())->insertWidget(9, new QPushButton(QStringLiteral("Botão acrescentado %1").arg(i), form.pnlBotoes));
    form.show();
    const QRect area = form.screen()->availableGeometry();
    EXPECT_LE(form.width(), area.width());
    // The size hint is checked as well as the width, because a panel could be squeezed into the
    // screen and still want more room than it has.
    EXPECT_LE(form.pnlBotoes->sizeHint().width(), area.width());
    EXPECT_TRUE(form.pnlBotoes2->isVisible());
    EXPECT_TRUE(form.btnFechar->isVisible());
    // Fechar must stay in the first row whatever else is moved to the second.
    EXPECT_EQ(form.btnFechar->parentWidget(), form.pnlBotoes);
}
