/*
 * Drives the customer and supplier register from opening a record to what ends up in the database:
 * new records, duplicate documents, change of person type, required data, credit limit, categories
 * and deletion. Most values go straight into the datasets of the shared dmCLF, so these hold the
 * record of the form opened last. Typed data stays in memory until the save button's handler
 * writes it, and ExecutaAcao tells whether that succeeded. Answers and window scripts must be set
 * before the call that opens the dialog. Results are then read back by SQL, not from the form.
 */
#include "framework/Sessao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/enderecos/formCliForCadEndereco.h"
#include "registers/enderecos/formLogradouro.h"
#include "registers/veiculos/formVeiculoCad.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// The last two digits are correct check digits for the first nine, so the number still passes when
// a test turns validation on.
const QString kCpf = QStringLiteral("52998224725");

// Returns the field of the dataset's current row by reference. It does not start an edit, so the
// caller must have the dataset in edit or insert state before setting a value.
Campo& campo(DataSet* ds, const char* nome) { return ds->FieldByName(QLatin1String(nome)); }

// Writes to the dataset and not to the text box, so leaving the field is not simulated. Tests that
// need the duplicate or validity check call dbeCPFExit afterwards.
void digitaCpf(TformCliForCad&, const QString& cpf)
{
    DataSet* pf = dmCLF->cdsPF;
    // A new record may already have the person row in edit state; a second Edit is made only when
    // none is open.
    if (!pf->emEdicao()) pf->Edit();
    campo(pf, "CPF").SetValue(cpf);
}

void incluiTelefone(TformCliForCad& cad, int tipo, const QString& numero)
{
    cad.btnIncluiTelefoneClick();
    // The form's handler adds the row to the list that matches the person type, with index 1 being
    // a company, so the same choice has to be made here. With the other list, the values would be
    // set on a row that was not just added.
    DataSet* fones = cad.cbPessoa->currentIndex() == 1 ? dmCLF->cdsTelefoneJur : dmCLF->cdsTelefoneCli;
    campo(fones, "CODTIPO").SetAsInteger(tipo);
    campo(fones, "NUMERO").SetValue(numero);
    // Post keeps the phone in the in-memory list; the table is written when the whole record is
    // saved.
    fones->Post();
}

} // namespace

// Follows one new customer through the windows and checks each table the save should fill. The key
// is read before the save and used in the queries after it, which also proves that the drawn key
// is the one written.
TEST(CadastroCliFor, NovoClienteComRuaDaListaGravaRegistroECompanheiros)
{
    AmbienteClientes a;
    const int rua = a.criaRua(QStringLiteral("RUA"), QStringLiteral("DAS FLORES"), QStringLiteral("CENTRO"), 1, QStringLiteral("76954000"));
    a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("1"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), 0);

    // A new record holds its drawn key and the register's kind before anything is typed.
    ASSERT_TRUE(cad->Editando()) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    const int id = int(campo(dmCLF->cdsCliFor, "ID_CLIFOR").AsInteger());
    EXPECT_GT(id, 0);
    EXPECT_EQ(campo(dmCLF->cdsCliFor, "TIPO").AsString(), QStringLiteral("C"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFOR")), 0);   // nothing written yet

    // The apostrophe is deliberate: a statement built by pasting the name between quotes would
    // break on it.
    campo(dmCLF->cdsCliFor, "NOME").SetValue(QStringLiteral("MARIA D'AVILA"));
    digitaCpf(*cad, kCpf);
    EXPECT_TRUE(cad->dbeCPFExit());
    incluiTelefone(*cad, 1, QStringLiteral("999990001"));
    incluiTelefone(*cad, 3, QStringLiteral("33330001"));

    // The address editor picks the street from the street list of the default city.
    a.amb.dialogos.naJanela([&](QDialog& j) {
        auto& editor = static_cast<TformCliForCadEndereco&>(j);
        // The street list opens from inside the address editor, so its script is registered within
        // the editor's script, ahead of the click on the street button.
        a.amb.dialogos.naJanela([&](QDialog& l) {
            // Locate puts the list's cursor on the wanted street, and the grid's handler then
            // takes the row under the cursor. Without the first step, whichever street was current
            // would be chosen.
            EXPECT_TRUE(dmCLF->cdsEndereco->Locate(QStringLiteral("CODENDERECO"), rua));
            static_cast<TFormLogradouro&>(l).dbgEnderecoEnter();
            return 1;
        });
        editor.btnRuaClick();
        // The street list gives no house number, so it is set on the address row after the choice
        // and before the editor saves.
        campo(dmCLF->cdsEndCliFor, "NUMERO").SetAsInteger(120);
        editor.btnSalvarClick();
        return 1;
    });
    cad->btnIncluiEnderecoClick();
    // The one-line address is made up from the street type, name, number and neighbourhood,
    // joining what was picked with what was typed.
    EXPECT_EQ(campo(dmCLF->cdsEndCliFor, "ENDCOMPLETO2").AsString(), QStringLiteral("RUA DAS FLORES, 120 CENTRO"));

    ASSERT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); })) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(cad->Editando());
    EXPECT_EQ(cad->NavegacaoModo(), 2);
    EXPECT_TRUE(estadoCliFor().ClienteGravado);

    QSqlDatabase& db = a.db();
    // The columns are joined into one string so that a single comparison covers them. A NULL in
    // one of them makes the whole result NULL, which fails too.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT NOME || '|' || TIPO || '|' || PESSOA || '|' || CODCF FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id})
                  .toString(),
              QStringLiteral("MARIA D'AVILA|C|F|1"));
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT TRIM(CPF) FROM CLF_PESSOAFISICA WHERE ID_CLIFOR = ?"), {id}).toString(), kCpf);
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT EMITIRCARTACOB FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {id}).toInt(), 1);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_PESSOAJURIDICA")), 0);
    // The inner query fixes the order in which the flags are joined: "SN" means that the phone
    // entered first became the main one and the second did not.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT LIST(PRINCIPAL, '') FROM (SELECT PRINCIPAL FROM CLF_TELEFONE WHERE ID_CLIFOR = ? ORDER BY CODTELEFONE)"),
                       {id}).toString(),
              QStringLiteral("SN"));
    // The street name and postal code are copied from the street list into the customer's own
    // address row, and a first address becomes the main one.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT LOGRADOURO || '|' || NUMERO || '|' || CODCIDADE || '|' || CEP || '|' || PRINCIPAL "
                                          "FROM CLF_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {id})
                  .toString(),
              QStringLiteral("RUA DAS FLORES|120|1|76954000|1"));
    // The view resolves the city key to its name and shows the main phone, so the second number
    // must not appear here.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT ENDERECO || '|' || CIDADE || '|' || TELEFONE FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {id})
                  .toString(),
              QStringLiteral("RUA DAS FLORES|ALTA FLORESTA D'OESTE|999990001"));
    // A supplier is numbered on its own counter.
    auto forn = AbreCadastroCliFor(QStringLiteral("F"), 0);
    campo(dmCLF->cdsCliFor, "NOME").SetValue(QStringLiteral("FORNECEDOR UM"));
    ASSERT_TRUE(ExecutaAcao([&] { forn->btnSalvarClick(); }));
    // The shared dataset now holds the supplier, so its key is read from the same field that gave
    // the customer's key earlier.
    const int idForn = int(campo(dmCLF->cdsCliFor, "ID_CLIFOR").AsInteger());
    // Both records carry number 1 in CODCF and are told apart by their kind, so CODCF alone does
    // not identify a person.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT CODCF || TRIM(TIPO) FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idForn}).toString(),
              QStringLiteral("1F"));
    // Saving a supplier for the first time gives it customer terms that send collection letters.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT EMITIRCARTACOB FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {idForn}).toInt(), 1);
}

// CPF and CNPJ are typed with their punctuation, shown with it and kept as their digits (a CNPJ
// typed whole is no longer cut to the box's 14 characters).
TEST(CadastroCliFor, CpfECnpjDigitadosComPontuacaoGuardamOsAlgarismos)
{
    AmbienteClientes a;
    QSqlDatabase& db = a.db();
    const struct {
        // One case reads: kind, person type, name, box to type in, text typed, text then shown,
        // TABLE.COLUMN to look in, digits expected there. The CNPJ is typed with its 18 characters
        // and stored as 14; the CPF is typed bare and gains its punctuation on screen.
        QString tipo, pessoa, nome, caixa, digitado, mostrado, coluna, guardado;
    } casos[] = {
        {QStringLiteral("F"), QStringLiteral("J"), QStringLiteral("DISTRIBUIDORA SUL"), QStringLiteral("dbeCNPJ"),
         QStringLiteral("11.222.333/0001-81"), QStringLiteral("11.222.333/0001-81"), QStringLiteral("CLF_PESSOAJURIDICA.CNPJ"),
         QStringLiteral("11222333000181")},
        {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("JOAO DA SILVA"), QStringLiteral("dbeCPF"), QStringLiteral("52998224725"),
         QStringLiteral("529.982.247-25"), QStringLiteral("CLF_PESSOAFISICA.CPF"), QStringLiteral("52998224725")},
    };
    for (const auto& c : casos) {
        auto cad = AbreCadastroCliFor(c.tipo, 0, c.pessoa);
        Tela t(cad.get());
        t.digita(QStringLiteral("dbeNome"), c.nome);
        t.digita(c.caixa, c.digitado);
        EXPECT_EQ(t.texto(c.caixa), c.mostrado);
        // Moving the focus away makes the document box lose it, so whatever the form does on
        // leaving that field happens before the save, as it would for a user.
        t.foca(QStringLiteral("dbeNome"));
        t.clica(QStringLiteral("btnSalvar"));
        const QStringList tabela = c.coluna.split(QLatin1Char('.'));
        // Table and column names cannot be bound as parameters, so they are placed in the text
        // from the case list, while the name goes in as a bound value. Joining by name finds the
        // record without knowing its key.
        EXPECT_EQ(valorSql(db, QStringLiteral("SELECT TRIM(T.%1) FROM %2 T JOIN CLF_CLIFOR C ON C.ID_CLIFOR = T.ID_CLIFOR WHERE C.NOME = ?")
                                   .arg(tabela[1], tabela[0]),
                           {c.nome})
                      .toString(),
                  c.guardado)
            << c.nome.toStdString() << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    }
}

// Two settings work together: one decides whether the message offers to show the other record, the
// other whether a repeated number may stay. The return value of dbeCPFExit says whether the focus
// may leave the field.
TEST(CadastroCliFor, MesmoCpfPerguntaEPodeMostrarOOutro)
{
    AmbienteClientes a;
    const int outro = a.criaCliFor(QStringLiteral("JA CADASTRADA"), QStringLiteral("C"), kCpf);
    a.parametro(QStringLiteral("CL_BUSCA_CPFCNPJ_DUP"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("CF_DUPLICA_CPFCNPJ"), QStringLiteral("NÃO"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), 0);
    digitaCpf(*cad, kCpf);

    // The answer is queued before the field is left, because the question is asked inside that
    // call.
    a.amb.dialogos.responde(Dialogos::Resposta::Nao);
    EXPECT_FALSE(cad->dbeCPFExit());   // the focus stays in the field
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("CPF já cadastrado! Deseja visualizar o cadastro?"));
    EXPECT_TRUE(cad->Editando());

    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    cad->dbeCPFExit();
    EXPECT_FALSE(cad->Editando());   // the new record was dropped and the other one is shown
    // The same form now holds the older customer's key. The count below stays at one, since the
    // new record had never been written.
    EXPECT_EQ(campo(dmCLF->cdsCliFor, "ID_CLIFOR").AsInteger(), outro);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFOR")), 1);

    // Without the search option the message only informs; an invalid CPF keeps the focus when asked.
    a.parametro(QStringLiteral("CL_BUSCA_CPFCNPJ_DUP"), QStringLiteral("NÃO"));
    a.parametro(QStringLiteral("CF_DUPLICA_CPFCNPJ"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("CF_VALIDA_CPFCNPJ"), QStringLiteral("SIM"));
    cad->btnAlterarClick();
    cad->btnCancelarClick();
    auto novo = AbreCadastroCliFor(QStringLiteral("C"), 0);
    digitaCpf(*novo, kCpf);
    // With repeats allowed the call returns true after the message, where the earlier part, with
    // repeats forbidden and the answer No, returned false.
    EXPECT_TRUE(novo->dbeCPFExit());
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("CPF já cadastrado!"));
    digitaCpf(*novo, QStringLiteral("5299822472"));   // ten digits: refused without a message
    // The refusal is meant to be silent, so the number of messages is noted first and compared
    // after. Looking at the last text would just find the earlier one.
    const int mensagens = int(a.amb.dialogos.mensagens().size());
    EXPECT_FALSE(novo->dbeCPFExit());
    EXPECT_EQ(a.amb.dialogos.mensagens().size(), mensagens);
}

// Makes the database refuse one row out of several, then checks both sides: the tables must be as
// empty as before, and the form must still hold what was typed.
TEST(CadastroCliFor, FalhaNoMeioDaGravacaoNaoDeixaNada)
{
    AmbienteClientes a;
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), 0);
    const int id = int(campo(dmCLF->cdsCliFor, "ID_CLIFOR").AsInteger());
    campo(dmCLF->cdsCliFor, "NOME").SetValue(QStringLiteral("FALHA"));
    digitaCpf(*cad, kCpf);
    incluiTelefone(*cad, 1, QStringLiteral("11111111"));
    // The in-memory list accepts the unknown type without complaint, so the failure comes during
    // the save and not while typing.
    incluiTelefone(*cad, 999, QStringLiteral("22222222"));   // a phone type that does not exist

    EXPECT_FALSE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    EXPECT_TRUE(cad->Editando());
    EXPECT_FALSE(a.amb.dialogos.mensagens().isEmpty());
    // The four tables are those the save would fill. Counting in each shows that rows accepted
    // before the refusal were taken back along with the rest.
    for (const char* tabela : {"CLF_CLIFOR", "CLF_PESSOAFISICA", "CLF_CLIENTE", "CLF_TELEFONE"})
        EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))), 0) << tabela;

    // What was typed is still there: mending the phone lets the same record be saved.
    DataSet* fones = dmCLF->cdsTelefoneCli;
    // The refused save must not have emptied the list, so the bad phone can still be found by its
    // type, and correcting that one row is enough.
    ASSERT_TRUE(fones->Locate(QStringLiteral("CODTIPO"), 999));
    fones->Edit();
    campo(fones, "CODTIPO").SetAsInteger(2);
    fones->Post();
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    // Both phones hang on the key drawn before the failed attempt, so the second save went on with
    // the same record instead of drawing another.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_TELEFONE WHERE ID_CLIFOR = ?"), {id}), 2);
}

// The record is first saved as a person, so that there are stored rows to remove; converting one
// that had never been saved would not exercise the deletions.
TEST(CadastroCliFor, PessoaFisicaVirandoJuridicaLevaTelefonesEDescartaFicha)
{
    AmbienteClientes a;
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), 0);
    const int id = int(campo(dmCLF->cdsCliFor, "ID_CLIFOR").AsInteger());
    campo(dmCLF->cdsCliFor, "NOME").SetValue(QStringLiteral("VAI VIRAR EMPRESA"));
    digitaCpf(*cad, kCpf);
    incluiTelefone(*cad, 1, QStringLiteral("11111111"));
    incluiTelefone(*cad, 3, QStringLiteral("22222222"));
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    ASSERT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_PESSOAFISICA WHERE ID_CLIFOR = ?"), {id}), 1);

    ASSERT_TRUE(ExecutaAcao([&] { cad->btnAlterarClick(); }));
    cad->cbPessoa->setCurrentIndex(1);
    // The change handler is called by hand after the index is set. It moves the phones from the
    // person's list to the company's, which the two checks below confirm.
    cad->cbPessoaChange();
    EXPECT_TRUE(dmCLF->cdsTelefoneCli->IsEmpty());
    ASSERT_EQ(dmCLF->cdsTelefoneJur->RecordCount(), 2);
    // The company row has to be put in edit state before its CNPJ can be set.
    dmCLF->cdsPJ->Edit();
    campo(dmCLF->cdsPJ, "CNPJ").SetValue(QStringLiteral("11222333000181"));
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); }));

    QSqlDatabase& db = a.db();
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT TRIM(PESSOA) FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id}).toString(), QStringLiteral("J"));
    // After the change the customer must exist as a company alone. A person row or old phones left
    // behind would give the same key data under both types.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_PESSOAFISICA WHERE ID_CLIFOR = ?"), {id}), 0);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_TELEFONE WHERE ID_CLIFOR = ?"), {id}), 0);
    // The phones keep their order and their main flag through the move: the first still has S and
    // the second N.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT LIST(NUMERO || PRINCIPAL, ',') FROM (SELECT NUMERO, PRINCIPAL FROM "
                                          "CLF_TELEFONEJURIDICA WHERE ID_CLIFOR = ? ORDER BY CODTELEFONEJURIDICA)"), {id})
                  .toString(),
              QStringLiteral("11111111S,22222222N"));
    // The view has a single document column for both person types, so it must now give the CNPJ
    // and not the CPF of the removed row.
    EXPECT_EQ(valorSql(db, QStringLiteral("SELECT CPFCNPJ FROM VW_CLIFOR WHERE ID_CLIFOR = ?"), {id}).toString().trimmed(),
              QStringLiteral("11222333000181"));
}

// Deletion marks the record instead of removing it, and it is refused while the customer has
// movement. Both outcomes are run on separate customers through forms of their own.
TEST(CadastroCliFor, ExcluirMarcaStatusComAuditoriaOuRecusaComMovimento)
{
    AmbienteClientes a;
    const int livre = a.criaCliFor(QStringLiteral("SEM MOVIMENTO"));
    const int comCheque = a.criaCliFor(QStringLiteral("COM CHEQUE"));
    // One cheque tied to the customer is enough to count as movement.
    executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CHEQUE (ID_CHEQUE, ID_CLIFOR, TIPO, NUMERO, VALOR) VALUES (1, ?, 'R', '000001', 10)"),
               {comCheque});
    // The register browses the search list; the delete works on the record under its cursor.
    DataSet* busca = dmCLF->cdsBuscaCliFor;
    busca->setSQL(QStringLiteral("SELECT * FROM VW_CADCLIFOR ORDER BY NOME"));
    busca->Open();

    // The cursor is placed before the form opens and before the delete button is used. Left on
    // another row, the delete would act on that customer.
    ASSERT_TRUE(busca->Locate(QStringLiteral("ID_CLIFOR"), comCheque));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), comCheque);
    cad->btnExcluirClick();
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Impossível! Cliente possui movimento!"));
    // A refused delete leaves the status NULL, the state of a record that is not deleted.
    EXPECT_TRUE(valorSql(a.db(), QStringLiteral("SELECT STATUS FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {comCheque}).isNull());

    ASSERT_TRUE(busca->Locate(QStringLiteral("ID_CLIFOR"), livre));
    auto cad2 = AbreCadastroCliFor(QStringLiteral("C"), livre);
    // The answer No must change nothing and keep the form open, so the same form can be asked
    // again with Yes.
    a.amb.dialogos.responde(Dialogos::Resposta::Nao);
    cad2->btnExcluirClick();
    EXPECT_TRUE(cad2->isVisible());
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    cad2->btnExcluirClick();
    EXPECT_FALSE(cad2->isVisible());
    // The question is still the last text after the Yes, so the successful delete ends without a
    // further message.
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Deseja excluir o cadastro?"));
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT TRIM(STATUS) FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {livre}).toString(), QStringLiteral("E"));
    // The right passed without a password: the audit records user 0.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT COUNT(*) || '|' || MAX(CODUSUARIO) FROM SYS_AUDITORIAEXCLUSAO "
                                              "WHERE SIGLATABELA = 'CFO' AND CODTABELA = ?"), {livre})
                  .toString(),
              QStringLiteral("1|0"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_PESSOAFISICA WHERE ID_CLIFOR = ?"), {livre}), 1);   // rows kept
}

TEST(CadastroCliFor, ObrigatoriosDoClienteNaOrdemEComTudoMantido)
{
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_FONE_OBRIG"), QStringLiteral("SIM"));
    a.parametro(QStringLiteral("CL_END_OBRIG"), QStringLiteral("SIM"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), 0);
    campo(dmCLF->cdsCliFor, "NOME").SetValue(QStringLiteral("COM OBRIGATORIOS"));
    // Phone and address are both missing, but the phone is reported: the checks stop at the first
    // failure, and the address gets its turn once a phone is there.
    EXPECT_FALSE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Telefone obrigatório!"));
    incluiTelefone(*cad, 1, QStringLiteral("11111111"));
    EXPECT_FALSE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Endereço obrigatório!"));

    auto endereco = [](int numero) {
        DataSet* e = dmCLF->cdsEndCliFor;
        e->Append();
        campo(e, "LOGRADOURO").SetValue(QStringLiteral("RUA A"));
        // A number of 0 means that the field is left unset, which makes the address incomplete for
        // the next attempt.
        if (numero > 0) campo(e, "NUMERO").SetAsInteger(numero);
        campo(e, "CODCIDADE").SetAsInteger(1);
        e->Post();
    };
    endereco(0);
    EXPECT_FALSE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Rua/Número/Bairro e Cidade obrigatórios!"));
    endereco(10);   // two addresses: the incomplete one passes
    EXPECT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    // The name typed at the start has come through three refused saves and the good one.
    EXPECT_EQ(campo(dmCLF->cdsCliFor, "NOME").AsString(), QStringLiteral("COM OBRIGATORIOS"));
}

TEST(CadastroCliFor, LimiteAutomaticoDosVeiculosAoGravar)
{
    AmbienteClientes a;
    // The list's type is deduced from its first entry, so that one names std::pair and the others
    // can be bare braces. The settings must be stored before the save, where the limit is worked
    // out.
    for (const auto& [k, v] : {std::pair{"CL_ATUALIZAR_LIMITE", "SIM"}, {"CL_PERC_MAN10", "5"}, {"CL_PERC_MAN10+", "10"},
                               {"CL_PERC_DF", "20"}, {"CL_PERC_LIM_SALDO", "50"}, {"CL_LIM_MESES", "3"}})
        a.parametro(QLatin1String(k), QLatin1String(v));
    // The category carries the amounts the limit is based on, and the model refers to the brand by
    // key, so category, brand and model are created before the vehicle that uses them.
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_CATEGORIA VALUES (1, 'PASSEIO', 500, 1000)"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MARCA VALUES (1, 'FIAT')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MODELO VALUES (1, 1, 'UNO')"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), 0);
    const int id = int(campo(dmCLF->cdsCliFor, "ID_CLIFOR").AsInteger());
    campo(dmCLF->cdsCliFor, "NOME").SetValue(QStringLiteral("DONO DO UNO"));

    // The vehicle window: a plate is required; a saved new vehicle offers another one.
    a.amb.dialogos.naJanela([&](QDialog& j) {
        auto& v = static_cast<TformVeiculoCad&>(j);
        // The window is tried empty first. The refusal returns false and leaves it usable, so the
        // same window is then filled in and saved.
        EXPECT_FALSE(v.btnSalvarClick());
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("O nº da Placa e o Modelo é obrigatório!"));
        DataSet* ds = dmCLF->cdsBuscaVeiculo;
        campo(ds, "PLACA").SetValue(QStringLiteral("ABC1D23"));
        campo(ds, "CODMODELO").SetAsInteger(1);
        campo(ds, "CODCATEGORIAVCL").SetAsInteger(1);
        // The year is taken from the server's date so that the vehicle is 12 years old whenever
        // the test runs, which keeps it above the ten-year mark in the settings.
        campo(ds, "ANO").SetAsInteger(DataServidor().year() - 12);
        // After saving a new vehicle the window asks whether to enter another. The queued No ends
        // it, and the save still returns true.
        a.amb.dialogos.responde(Dialogos::Resposta::Nao);
        EXPECT_TRUE(v.btnSalvarClick());
        return 1;
    });
    cad->btnIncluiVeiculoClick();
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); })) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
    // The result agrees with 1000 less 10% and 20%, which is 700, of which 50% is 350, times 3
    // months.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIMITECREDITO FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {id}).toDouble(), 1050.0);
    // Plate and status are joined, so the final 1 in the expected text is the status of the new
    // vehicle and not part of the plate.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT PLACA || STATUS FROM VCL_CLIFORVEICULO WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("ABC1D231"));

    // A limit that comes out 0 or less leaves the stored one alone.
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnAlterarClick(); }));
    DataSet* v = dmCLF->cdsBuscaVeiculo;
    v->Edit();
    // A financed amount of 5000 far exceeds the 1050 reached before, which is meant to push the
    // new result to zero or below.
    campo(v, "VALORFINANCIADO").SetAsInteger(5000);
    v->Post();
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIMITECREDITO FROM CLF_CLIENTE WHERE ID_CLIFOR = ?"), {id}).toDouble(), 1050.0);
}

TEST(CadastroCliFor, CategoriaInativaComContasAbertasNaoGrava)
{
    AmbienteClientes a;
    const int inativa = a.criaCategoria(QStringLiteral("INATIVOS"));
    const int id = a.criaCliFor(QStringLiteral("DEVEDOR"));
    // Settings are stored as text, so the category key is converted before it is saved as the one
    // that stands for inactive customers.
    a.parametro(QStringLiteral("CL_CATCLI_INATIVO"), QString::number(inativa));
    executaSql(a.db(), QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CLIFOR, TIPO, VALOR, ABERTA) VALUES (1, ?, 'R', 10, 1)"), {id});
    int contasAbertas = 0;
    // The action is set on the class, not on one form, and it holds a reference to the local
    // variable. It therefore has to be in place before the save and be cleared before the test
    // returns.
    TformCliForCad::DefineAcaoContas([&](int cliente, const QString&) { contasAbertas = cliente; });
    // The key is passed negated to open this customer directly; the delete test passes it positive
    // after placing the search list's cursor.
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnAlterarClick(); }));
    campo(dmCLF->cdsCliFor, "CODCATEGORIA").SetAsInteger(inativa);
    EXPECT_FALSE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Confira as contas deste cliente antes de desativar o mesmo"));
    // The refused save also calls the accounts action with the customer's key, so the user can be
    // taken to the open accounts.
    EXPECT_EQ(contasAbertas, id);
    EXPECT_TRUE(cad->Editando());
    // Paid off, the customer can be deactivated.
    executaSql(a.db(), QStringLiteral("UPDATE CNT_CONTA SET ABERTA = 0"));
    EXPECT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    // The category chosen before the refusal was still pending in the form, so the second save
    // stores it without it being set again.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT CODCATEGORIA FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id}), inativa);
    TformCliForCad::DefineAcaoContas(nullptr);
}

// The category list holds the customers' categories, those of both kinds and those written
// without a kind: a customer of such a category sees it in the box.
TEST(CadastroCliFor, CategoriasDoClienteIncluemAsSemTipo)
{
    AmbienteClientes a;
    a.criaCategoria(QStringLiteral("VAREJO"), QStringLiteral("C"));
    a.criaCategoria(QStringLiteral("GERAL"), QStringLiteral("A"));
    a.criaCategoria(QStringLiteral("INDUSTRIA"), QStringLiteral("F"));
    const int semTipo = a.criaCategoria(QStringLiteral("ANTIGA"));
    // The kind is cleared by SQL after the category is created, to get the kind-less row this test
    // is about.
    executaSql(a.db(), QStringLiteral("UPDATE CLF_CATEGORIA SET TIPO = NULL WHERE CODCATEGORIA = ?"), {semTipo});
    const int id = a.criaCliFor(QStringLiteral("MARIA"));
    executaSql(a.db(), QStringLiteral("UPDATE CLF_CLIFOR SET CODCATEGORIA = ? WHERE ID_CLIFOR = ?"), {semTipo, id});
    {
        // The inner block destroys the customer's form before the supplier's is opened, so the two
        // do not share the global datasets at the same time.
        auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
        Tela t(cad.get());
        EXPECT_EQ(t.texto(QStringLiteral("campoCODCATEGORIA")), QStringLiteral("ANTIGA"));
        // The list comes in alphabetical order, not in the order of creation, and the supplier
        // category INDUSTRIA is absent.
        EXPECT_EQ(t.itens(QStringLiteral("campoCODCATEGORIA")), (QStringList{QStringLiteral("ANTIGA"), QStringLiteral("GERAL"), QStringLiteral("VAREJO")}));
    }
    auto forn = AbreCadastroCliFor(QStringLiteral("F"), 0, QStringLiteral("J"));
    Tela t(forn.get());
    // For a supplier, VAREJO gives way to INDUSTRIA, while the category for both kinds and the one
    // without a kind appear in both lists.
    EXPECT_EQ(t.itens(QStringLiteral("campoCODCATEGORIA")), (QStringList{QStringLiteral("ANTIGA"), QStringLiteral("GERAL"), QStringLiteral("INDUSTRIA")}));
}

TEST(CadastroCliFor, FornecedorExcluidoSaiDaListaDeFornecedores)
{
    AmbienteClientes a;
    const int f1 = a.criaCliFor(QStringLiteral("FORNECEDOR A"), QStringLiteral("F"));
    a.criaCliFor(QStringLiteral("FORNECEDOR B"), QStringLiteral("F"));
    dmCLF->cdsSelFor->Open();
    EXPECT_EQ(dmCLF->cdsSelFor->RecordCount(), 2);
    // The record is deleted through the system module with the table code 'CFO', the same code the
    // form's delete leaves in the audit.
    a.amb.sys.ExcluirTupla(f1, UsuarioMestre, QStringLiteral("CFO"));
    // The open list keeps the rows it has already read, so it must be refreshed before the deleted
    // supplier can drop out.
    dmCLF->cdsSelFor->Refresh();
    EXPECT_EQ(dmCLF->cdsSelFor->RecordCount(), 1);
    // The count alone could hide the wrong supplier being dropped; looking for the key shows that
    // the deleted one is gone.
    EXPECT_FALSE(dmCLF->cdsSelFor->Locate(QStringLiteral("ID_CLIFOR"), f1));
}
