/*
 * Drives the street list and editor, the customer's address editor, and the pet and vehicle
 * windows, partly by calling their handlers directly and partly through a Tela wrapped round the
 * form. A test first builds its AmbienteClientes and seeds parameters and rows, then opens forms
 * that share the datasets of dmCLF, from which many checks read. A modal window is played by a
 * lambda handed to naJanela, and a question is answered through responde. Both have to be queued
 * before the call that opens the window or asks the question. Final checks go to the tables with
 * SQL where stored data matters.
 */
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "registers/clientes/formCliForCad.h"
#include "framework/Sessao.h"
#include "framework/formCadGrid.h"
#include "registers/CadastrosAuxiliares.h"
#include "registers/enderecos/formCadLogradouro.h"
#include "registers/enderecos/formCliForCadEndereco.h"
#include "registers/enderecos/formLogradouro.h"
#include "registers/veiculos/formAnimaisCad.h"
#include "registers/veiculos/formVeiculoCad.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QRegularExpression>
#include <gtest/gtest.h>

// One session of the street list: a street created in the editor, found by its first letters, and
// the list sorted by clicks on column titles.
TEST(Logradouros, EditorExigeTudoEListaOrdenaSoPorTresColunas)
{
    AmbienteClientes a;
    a.criaRua(QStringLiteral("AVENIDA"), QStringLiteral("BRASIL"), QStringLiteral("CENTRO"), 2, QStringLiteral("76800000"));
    // The same city code as the seeded street, so the list, the new row and the count by CODCIDADE
    // further down concern one city.
    a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("2"));
    TFormLogradouro lista;
    // Asserted because the new street takes its city from this row, and the count of 2 further
    // down starts from it.
    ASSERT_EQ(dmCLF->cdsEndereco->RecordCount(), 1);

    // A new street takes the city of the street under the cursor; the editor refuses an incomplete one.
    a.amb.dialogos.naJanela([&](QDialog& j) {
        // The cast has no run-time check, so this lambda must be the one that receives the street
        // editor.
        auto& ed = static_cast<TFormCadLogradouro&>(j);
        DataSet* rua = dmCLF->cdsEnderecoCad;
        EXPECT_EQ(rua->FieldByName(QStringLiteral("CODCIDADE")).AsInteger(), 2);
        rua->FieldByName(QStringLiteral("LOGRADOURO")).SetValue(QStringLiteral("AMAZONAS"));
        // Besides the city already present, just the name has been filled. Type, district and CEP
        // are still to come, so the save must return false and leave the window usable.
        EXPECT_FALSE(ed.btnSalvarClick());
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Todos os campos desta janela são obrigatórios!"));
        // Type and district come from whichever row their lookup datasets stand on. The test needs
        // codes that exist, not particular ones.
        rua->FieldByName(QStringLiteral("CODTIPO")).SetValue(dmCLF->cdsTpEndereco->FieldByName(QStringLiteral("CODTIPOENDERECO")).Value());
        rua->FieldByName(QStringLiteral("CODBAIRRO")).SetValue(dmCLF->cdsBairro->FieldByName(QStringLiteral("CODBAIRRO")).Value());
        rua->FieldByName(QStringLiteral("CEP")).SetValue(QStringLiteral("76800100"));
        EXPECT_TRUE(ed.btnSalvarClick());
        return 1;
    });
    // Opens the editor, and so runs the lambda queued above.
    lista.btnNovoClick();
    // Checked in the table and then in the dataset: the street must be stored, and the open list
    // must include it without the test reopening it.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_ENDERECO WHERE CODCIDADE = 2")), 2);
    ASSERT_EQ(dmCLF->cdsEndereco->RecordCount(), 2);
    // AMAZONAS is both the row just added and the first of the two by name, and the cursor is
    // expected there.
    EXPECT_EQ(dmCLF->cdsEndereco->FieldByName(QStringLiteral("LOGRADOURO")).AsString(), QStringLiteral("AMAZONAS"));

    // Typing moves to the first street that begins with the text.
    lista.edtNomeRua->setText(QStringLiteral("br"));
    // The text is in lower case and the stored name in capitals, so the match has to ignore case.
    // The cursor must leave AMAZONAS for BRASIL.
    lista.edtNomeRuaChange();
    EXPECT_EQ(dmCLF->cdsEndereco->FieldByName(QStringLiteral("LOGRADOURO")).AsString(), QStringLiteral("BRASIL"));

    // TIPO is outside the three sortable columns. The column number is looked up by field name,
    // which keeps the test independent of the order of the grid's columns.
    const int colTipo = lista.dbgEndereco->modelo()->colunaDoCampo(QStringLiteral("TIPO"));
    lista.dbgEnderecoTitleClick(colTipo);
    EXPECT_EQ(a.amb.dialogos.textos().last(),
              QStringLiteral("Esta tabela só pode ser ordenada pelos campos:\rCódigo, Nome da Rua e CEP."));
    // By CEP, 76800000 (BRASIL) comes before 76800100 (AMAZONAS), the reverse of their order by
    // name.
    lista.dbgEnderecoTitleClick(lista.dbgEndereco->modelo()->colunaDoCampo(QStringLiteral("CEP")));
    EXPECT_EQ(dmCLF->cdsEndereco->FieldByName(QStringLiteral("CEP")).AsString(), QStringLiteral("76800000"));
}

// An address whose street is not in the list keeps the name typed and takes its city and CEP from
// the default city.
TEST(Logradouros, NomeForaDaListaTrazCidadeECepUnico)
{
    AmbienteClientes a;
    // City 3 gets a CEP of its own and becomes the default city below, so both values expected in
    // the address can come from it.
    executaSql(a.db(), QStringLiteral("UPDATE CLF_CIDADE SET CEP = '76990000' WHERE CODCIDADE = 3"));
    a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("3"));
    const int id = a.criaCliFor(QStringLiteral("CLIENTE"));
    dmCLF->AbreCliFor(id);
    dmCLF->cdsCliFor->Edit();
    // No street was seeded, so the list opens empty and offers the city's CEP in edtCepUnico.
    // Running edtNomeRuaEnter is the one action taken in this window, and the address values
    // checked later follow from it.
    a.amb.dialogos.naJanela([&](QDialog& j) {
        auto& lista = static_cast<TFormLogradouro&>(j);
        EXPECT_TRUE(dmCLF->cdsEndereco->IsEmpty());
        EXPECT_EQ(lista.edtCepUnico->text(), QStringLiteral("76990000"));
        lista.edtNomeRuaEnter();
        return 1;
    });
    TformCliForCadEndereco editor(nullptr, 0, 0, true, QString());
    // Typed before the list opens, and it must still be in the address after the list has closed.
    dmCLF->cdsEndCliFor->FieldByName(QStringLiteral("LOGRADOURO")).SetValue(QStringLiteral("TRAVESSA NOVA"));
    editor.btnRuaClick();
    // The Tag of the street dataset carries the outcome from the list to the editor; -100 is what
    // remains after a name that was not in the list.
    EXPECT_EQ(dmCLF->cdsEndereco->Tag, -100);
    DataSet* e = dmCLF->cdsEndCliFor;
    EXPECT_EQ(e->FieldByName(QStringLiteral("CODCIDADE")).AsInteger(), 3);
    EXPECT_EQ(e->FieldByName(QStringLiteral("CEP")).AsString(), QStringLiteral("76990000"));
    EXPECT_EQ(e->FieldByName(QStringLiteral("LOGRADOURO")).AsString(), QStringLiteral("TRAVESSA NOVA"));
    // The test gives the customer no other address, and this one is expected to be flagged as the
    // main one.
    EXPECT_EQ(e->FieldByName(QStringLiteral("PRINCIPAL")).AsInteger(), 1);
}

// Follows an animal from its insertion through a later change to the customer's save, with the Tag
// of cdsAnimal watched at each stage.
TEST(Animais, NomeObrigatorioENovoAnimalGravaComOCliente)
{
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    // The 7 just ties GE_RAMOATIVIDADE to this row. With CL_TELARAMOATV on, a pet shop must show
    // the animals page and leave out the vehicles page.
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (7, 'RACAO E PET SHOP')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("7"));
    const int id = a.criaCliFor(QStringLiteral("DONA DO REX"));
    executaSql(a.db(), QStringLiteral("INSERT INTO RAC_PELAGEM VALUES (1, 'CURTA')"));
    auto cad = std::make_unique<TformCliForCad>();
    SetTag(cad.get(), 1);
    cad->SetTipoCliFor(QStringLiteral("C"));
    // The negated id opens an existing customer: after show() the dataset must stand on ID_CLIFOR
    // equal to id.
    cad->SetIdCliFor(-id);
    cad->show();
    ASSERT_EQ(dmCLF->cdsCliFor->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger(), id);
    // indexOf gives -1 for a page that is not in the tab widget, so these two checks mean present
    // and absent, not positions.
    EXPECT_GE(cad->pgcCadastro->indexOf(cad->tsAnimais), 0);
    EXPECT_LT(cad->pgcCadastro->indexOf(cad->tsVeiculos), 0);
    // Asserted because the insertion and the final save both rely on the customer being in edit.
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnAlterarClick(); }));
    a.amb.dialogos.naJanela([&](QDialog& j) {
        auto& animal = static_cast<TformAnimaisCad&>(j);
        EXPECT_FALSE(animal.btnSalvarClick());
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Nome do Animal é obrigatório!"));
        dmCLF->cdsAnimal->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("REX"));
        dmCLF->cdsAnimal->FieldByName(QStringLiteral("CODPELAGEM")).SetAsInteger(1);
        EXPECT_TRUE(animal.btnSalvarClick());
        // A newly inserted animal leaves 99 here. The form puts it back to 0 once the vaccine
        // question is over, and the change further down has 0 at this same point.
        EXPECT_EQ(dmCLF->cdsAnimal->Tag, 99);
        return 1;
    });
    // The question comes up inside the click below, after the pet window has closed, so its answer
    // must already be waiting.
    a.amb.dialogos.responde(Dialogos::Resposta::Nao);   // "Incluir Vacinas para este Animal?"
    cad->btnIncluiAnimalClick();
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Incluir Vacinas para este Animal?"));
    EXPECT_EQ(dmCLF->cdsAnimal->Tag, 0);
    // Changing it later edits the same row.
    a.amb.dialogos.naJanela([&](QDialog& j) {
        dmCLF->cdsAnimal->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("REX II"));
        EXPECT_TRUE(static_cast<TformAnimaisCad&>(j).btnSalvarClick());
        EXPECT_EQ(dmCLF->cdsAnimal->Tag, 0);
        return 1;
    });
    // Opens the pet window on the current animal, REX, which takes the lambda queued just above.
    cad->dbgAnimalDblClick();
    ASSERT_TRUE(ExecutaAcao([&] { cad->btnSalvarClick(); }));
    // LIST joins the names of the customer's animals, so a change that had added a row would show
    // as a second name.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(NOME) FROM RAC_ANIMAL WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("REX II"));
}

TEST(Logradouros, BotaoDaCidadeEscolheNoCadastroComDireito)
{
    AmbienteClientes a;
    const int id = a.criaCliFor(QStringLiteral("CLIENTE"));
    dmCLF->AbreCliFor(id);
    dmCLF->cdsCliFor->Edit();
    TformCliForCadEndereco editor(nullptr, 0, 0, true, QString());
    a.amb.dialogos.naJanela([](QDialog& j) {
        // EscolheRegistro accepts the row under the cursor, so the city has to be located first.
        EXPECT_TRUE(dmCLF->cdsCidade->Locate(QStringLiteral("CODIGO_IBGE"), QStringLiteral("3550308")));
        static_cast<TformCadGrid&>(j).EscolheRegistro();
        return 1;
    });
    editor.btnCidadeClick();
    // The code is read back through CODIGO_IBGE, so the expected value does not depend on how the
    // city rows are numbered.
    const int saoPaulo = valorSql(a.db(), QStringLiteral("SELECT CODCIDADE FROM CLF_CIDADE WHERE CODIGO_IBGE = '3550308'")).toInt();
    EXPECT_EQ(dmCLF->cdsEndCliFor->FieldByName(QStringLiteral("CODCIDADE")).AsInteger(), saoPaulo);
    EXPECT_EQ(dmCLF->cdsCidade->Tag, 0);

    // A profile without the right opens nothing and changes nothing.
    a.amb.criaPerfil(1, QStringLiteral("BALCAO"));
    sessao().CodPerfil = 1;
    // The right is addressed by form, menu and item name. No lambda is queued for the click
    // because no window should open, and the null CODBAIRRO confirms that nothing was chosen.
    a.amb.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Logradouro"), QStringLiteral("Bairro"), 1);
    editor.btnBairroClick();
    EXPECT_TRUE(dmCLF->cdsEndCliFor->FieldByName(QStringLiteral("CODBAIRRO")).IsNull());
}

TEST(Logradouros, SemAcentoAchaNomeAcentuado)
{
    AmbienteClientes a;
    a.criaRua(QStringLiteral("RUA"), QStringLiteral("JOSÉ BONIFÁCIO"), QStringLiteral("CENTRO"), 4, QStringLiteral("76900000"));
    // Shares "jose" with the other street and differs in the next word, so "jose b" must pass over
    // it and reach the accented name.
    a.criaRua(QStringLiteral("RUA"), QStringLiteral("JOSE ALVES"), QStringLiteral("CENTRO"), 4, QStringLiteral("76900001"));
    a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("4"));
    // Switched on before the list is built; the match without accents is tested with this
    // parameter at SIM.
    a.parametro(QStringLiteral("UT_UDF_ACENTO"), QStringLiteral("SIM"));
    TFormLogradouro lista;
    lista.edtNomeRua->setText(QStringLiteral("jose b"));
    lista.edtNomeRuaChange();
    EXPECT_EQ(dmCLF->cdsEndereco->FieldByName(QStringLiteral("LOGRADOURO")).AsString(), QStringLiteral("JOSÉ BONIFÁCIO"));
}

TEST(Veiculos, IncluirMaisTrazOutroVeiculoAtivoNaCidadePadrao)
{
    AmbienteClientes a;
    a.parametro(QStringLiteral("CF_CIDADE_PADRAO"), QStringLiteral("9"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MARCA VALUES (1, 'VW')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MODELO VALUES (1, 1, 'GOL')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_CATEGORIA VALUES (4, 'UTILITARIO', 100, 50)"));
    const int id = a.criaCliFor(QStringLiteral("FROTISTA"));
    dmCLF->AbreCliFor(id, {dmCLF->cdsBuscaVeiculo});
    dmCLF->cdsCliFor->Edit();
    TformVeiculoCad janela(nullptr, id, 0);
    DataSet* v = dmCLF->cdsBuscaVeiculo;
    // The window's constructor leaves the dataset ready for writing, so the fields are filled
    // without an Append here.
    v->FieldByName(QStringLiteral("PLACA")).SetValue(QStringLiteral("AAA1111"));
    v->FieldByName(QStringLiteral("CODMODELO")).SetAsInteger(1);
    // The category comes from its register, chosen there.
    a.amb.dialogos.naJanela([](QDialog& j) {
        EXPECT_TRUE(dmVCL->cdsCategoriaVCL->Locate(QStringLiteral("CODCATEGORIAVCL"), 4));
        static_cast<TformCadGrid&>(j).EscolheRegistro();
        return 1;
    });
    // Opens the category register, where the lambda accepts row 4, and leaves the chosen code in
    // the vehicle's field.
    EXPECT_TRUE(CadastrosAuxiliares::Escolhe(QStringLiteral("actCadCategoriaVclExecute"), *v, QStringLiteral("CODCATEGORIAVCL"),
                                             QStringLiteral("CODCATEGORIAVCL")));
    EXPECT_EQ(v->FieldByName(QStringLiteral("CODCATEGORIAVCL")).AsInteger(), 4);
    // Sim makes the window go on to another vehicle after the save instead of ending there.
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    EXPECT_TRUE(janela.btnSalvarClick());
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Incluir mais veículos?"));
    // Asserted because the checks below must read the new row and not the AAA1111 just saved:
    // owner, default city 9 and STATUS 1 are preset, the plate is blank.
    ASSERT_EQ(v->State(), DataSet::Estado::Insercao);
    EXPECT_EQ(v->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger(), id);
    EXPECT_EQ(v->FieldByName(QStringLiteral("CODCIDADE")).AsInteger(), 9);
    EXPECT_EQ(v->FieldByName(QStringLiteral("STATUS")).AsInteger(), 1);
    EXPECT_TRUE(v->FieldByName(QStringLiteral("PLACA")).IsNull());
    // Drops the second vehicle, which was never saved, leaving AAA1111 as the one row.
    janela.btnCancelarClick();
    EXPECT_EQ(v->RecordCount(), 1);
}

// The address editor names each city with its state (many share a name) and shows a district
// renamed after the lists were first read under its new name.
TEST(Logradouros, EditorMostraCidadeComUFEBairroRenomeado)
{
    AmbienteClientes a;
    a.criaRua(QStringLiteral("RUA"), QStringLiteral("DAS FLORES"), QStringLiteral("CENTRO"), 1, QStringLiteral("76954000"));
    const int id = a.criaCliFor(QStringLiteral("CLIENTE"));
    dmCLF->AbreCliFor(id);
    dmCLF->cdsCliFor->Edit();
    { TformCliForCadEndereco primeiro(nullptr, 0, 0, true, QString()); }
    // Renamed with plain SQL after a first editor has read the lists and been destroyed, so the
    // new name appears only if the second editor reads them again.
    executaSql(a.db(), QStringLiteral("UPDATE CLF_BAIRRO SET NOME = 'CENTRO HISTÓRICO' WHERE NOME = 'CENTRO'"));
    TformCliForCadEndereco editor(nullptr, 0, 0, true, QString());
    Tela t(&editor);
    EXPECT_TRUE(t.itens(QStringLiteral("dblBairro")).contains(QStringLiteral("CENTRO HISTÓRICO")));
    EXPECT_FALSE(t.itens(QStringLiteral("dblBairro")).contains(QStringLiteral("CENTRO")));
    const QStringList cidades = t.itens(QStringLiteral("dblCidade"));
    // value() gives an empty string when the list has fewer than two entries; the pattern then
    // fails to match, and no out-of-range access happens.
    const QString primeira = cidades.value(1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(" - [A-Z]{2}$")).match(primeira).hasMatch()) << primeira.toStdString();
    editor.reject();
}

// An animal is deleted with its vaccines, and only after the user confirms.
TEST(Animais, ExclusaoLevaAsVacinas)
{
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (7, 'RACAO E PET SHOP')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("7"));
    const int id = a.criaCliFor(QStringLiteral("DONO DO TOTO"));
    executaSql(a.db(), QStringLiteral("INSERT INTO RAC_ANIMAL (ID_ANIMAL, ID_CLIFOR, NOME) VALUES (1, ?, 'TOTO')"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO RAC_VACINA (CODVACINA, NOME) VALUES (1, 'RAIVA')"));
    // Two vaccine records for the same animal, so its deletion has to remove more than one
    // dependent row.
    for (int v = 1; v <= 2; ++v)
        executaSql(a.db(), QStringLiteral("INSERT INTO RAC_ANIMALVACINA (ID_ANIMALVACINA, ID_ANIMAL, CODVACINA, DTVACINA) VALUES (?, 1, 1, CURRENT_DATE)"),
                   {v});
    TformCliForCad cad;
    SetTag(&cad, 1);
    cad.SetTipoCliFor(QStringLiteral("C"));
    cad.SetIdCliFor(-id);
    cad.show();
    Tela t(&cad);
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Animais"));
    t.foca(QStringLiteral("dbgAnimal"));
    // First attempt, answered with No. The save that follows proves that the rows are still
    // stored, not merely still on screen.
    a.amb.dialogos.responde(Dialogos::Resposta::Nao);
    t.tecla(Qt::Key_E);
    t.clica(QStringLiteral("btnSalvar"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM RAC_ANIMALVACINA")), 2);
    // The save ended the editing, so it is started again for the second attempt, this time made
    // with the button instead of the E key.
    t.clica(QStringLiteral("btnAlterar"));
    t.foca(QStringLiteral("dbgAnimal"));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.clica(QStringLiteral("btnExcluiAnimal"));
    // The row leaves the grid at once, while the tables are checked after btnSalvar.
    EXPECT_EQ(t.linhas(QStringLiteral("dbgAnimal")), 0);
    t.clica(QStringLiteral("btnSalvar"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM RAC_ANIMAL")), 0);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM RAC_ANIMALVACINA")), 0);
}
