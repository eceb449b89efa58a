// The lists of the customer register, driven through the window's widgets: the insert, change and
// delete protocol, the main phone, what typing does in a cell, and the lists written with the
// record's one save.
#include "platform/ui/Componentes.h"
#include "registers/clientes/formCliForCad.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stores a phone before the register opens, so a test can start from rows already in the database.
// cod is the key and must differ between calls; principal is S for the main phone and N for the
// others.
void fone(AmbienteClientes& a, int cod, int id, const QString& numero, const QString& principal)
{
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, CODTIPO, DDD, NUMERO, PRINCIPAL) VALUES (?, ?, 1, '31', ?, ?)"),
               {cod, id, numero, principal});
}

} // namespace

// Takes a person's phone list through the marking of the main phone, an insertion abandoned, and a
// deletion, then checks what the single save wrote.
TEST(ListasCliFor, TelefonePrincipalEProtocoloDasTeclas)
{
    AmbienteClientes a;
    const int id = a.criaCliFor(QStringLiteral("MARIA"));
    // The first phone starts as the main one, so marking the third also has to clear an older
    // mark.
    fone(a, 1, id, QStringLiteral("11111111"), QStringLiteral("S"));
    fone(a, 2, id, QStringLiteral("22222222"), QStringLiteral("N"));
    fone(a, 3, id, QStringLiteral("33333333"), QStringLiteral("N"));
    // The negated id opens the stored customer for viewing; editing starts with btnAlterar.
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    const QString fones = QStringLiteral("dbgTelefoneCli");
    EXPECT_FALSE(t.habilitado(QStringLiteral("btnIncluiTelefone")));   // only while the record is edited
    t.clica(QStringLiteral("btnAlterar"));

    // Change and delete need the grid's focus.
    t.foca(QStringLiteral("dbeNome"));
    t.clica(QStringLiteral("btnAlteraTelefone"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar um Telefeone!"));
    // The refusal must also leave the dataset out of edit, so that no half-begun change is left in
    // the list.
    EXPECT_FALSE(dmCLF->cdsTelefoneCli->emEdicao());

    // The third phone made the main one: exactly one "*", on it.
    t.clicaCelula(fones, 2, QStringLiteral("Número"));
    t.clica(QStringLiteral("btnFonePrincipal"));
    // S is shown as "*" and N as blank. The mark must have left row 0 when it was set on row 2.
    EXPECT_EQ(t.coluna(fones, QStringLiteral("Principal")), (QStringList{QString(), QString(), QStringLiteral("*")}));
    // Clearing the old mark touches another row, and the cursor must still be on the phone the
    // user chose.
    EXPECT_EQ(t.linhaAtual(fones), 2);

    // I in the grid appends a row; Esc drops it; E asks and deletes.
    t.foca(fones);
    t.tecla(Qt::Key_I);
    // The new row shows in the grid at once, with nothing typed in it.
    EXPECT_EQ(t.linhas(fones), 4);
    t.tecla(Qt::Key_Escape);
    // Escape may end just the cell's typing and leave the row open; this Cancel covers that case,
    // so the blank row is gone either way.
    if (dmCLF->cdsTelefoneCli->emEdicao()) dmCLF->cdsTelefoneCli->Cancel();
    EXPECT_EQ(t.linhas(fones), 3);
    t.clicaCelula(fones, 0, QStringLiteral("Número"));
    // Queued before E is pressed, because the question comes up while the key is being handled.
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.tecla(Qt::Key_E);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Confirma exclusão do registro?"));
    // The phone deleted, 11111111, was the main one at the start; the mark had already moved to
    // 33333333.
    EXPECT_EQ(t.coluna(fones, QStringLiteral("Número")), (QStringList{QStringLiteral("22222222"), QStringLiteral("33333333")}));

    t.clica(QStringLiteral("btnSalvar"));
    // The inner SELECT puts the phones in order before LIST joins them, which makes the text
    // predictable. Number and flag are glued together, as in 22222222N.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(NUMERO || PRINCIPAL, ',') FROM (SELECT NUMERO, PRINCIPAL FROM CLF_TELEFONE "
                                              "WHERE ID_CLIFOR = ? ORDER BY NUMERO)"),
                       {id})
                  .toString(),
              QStringLiteral("22222222N,33333333S"));
    // The lists and reports read the main phone the register marked.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT TELEFONE FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("33333333"));
}

// A reference typed in lower case with accents is kept in upper case with its accents; the
// references' change needs the grid's focus.
TEST(ListasCliFor, ReferenciaEmMaiusculasComAcentos)
{
    AmbienteClientes a;
    const int id = a.criaCliFor(QStringLiteral("JOSÉ"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Dados Adicionais"));
    // The page has just been opened and its grid not yet clicked, so the change is refused.
    t.clica(QStringLiteral("btnAlteraReferencia"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar uma Referência!"));
    t.clica(QStringLiteral("btnIncluiReferencia"));
    // The word typed is stored as a letter: COMERCIAL becomes the C that begins the text expected
    // from the table.
    t.digitaNaCelula(QStringLiteral("dbgReferencia"), QStringLiteral("Tipo"), QStringLiteral("COMERCIAL"));
    t.tecla(Qt::Key_Return);
    t.digitaNaCelula(QStringLiteral("dbgReferencia"), QStringLiteral("Nome"), QStringLiteral("loja são joão"));
    t.tecla(Qt::Key_Return);
    // The capitals must be in the cell already, before the record is saved.
    EXPECT_EQ(t.celula(QStringLiteral("dbgReferencia"), 0, QStringLiteral("Nome")), QStringLiteral("LOJA SÃO JOÃO"));
    // Return may or may not have posted the row; posting when it is still open makes sure that the
    // save includes it.
    if (dmCLF->cdsRefCliFor->emEdicao()) dmCLF->cdsRefCliFor->Post();
    t.clica(QStringLiteral("btnSalvar"));
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT TIPO || ':' || NOME FROM CLF_REFERENCIA WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("C:LOJA SÃO JOÃO"));
}

// In a company's phone list the e-mail is typed without accents and without ",".
TEST(ListasCliFor, EmailDoContatoSemAcentoNemVirgula)
{
    AmbienteClientes a;
    // J makes the customer a company, whose phones are kept in CLF_TELEFONEJURIDICA and shown in
    // dbgTelefoneJur instead of dbgTelefoneCli.
    const int id = a.criaCliFor(QStringLiteral("EMPRESA X"), QStringLiteral("C"), QString(), QStringLiteral("J"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_TELEFONEJURIDICA (CODTELEFONEJURIDICA, ID_CLIFOR, CODTIPO, NUMERO, PRINCIPAL) "
                                      "VALUES (1, ?, 1, '33334444', 'S')"),
               {id});
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    t.clica(QStringLiteral("btnAlterar"));
    // Clicked first to give this grid the focus that the change button requires. The same
    // btnAlteraTelefone serves both phone grids.
    t.clicaCelula(QStringLiteral("dbgTelefoneJur"), 0, QStringLiteral("E-mail"));
    t.clica(QStringLiteral("btnAlteraTelefone"));
    t.digitaNaCelula(QStringLiteral("dbgTelefoneJur"), QStringLiteral("E-mail"), QStringLiteral("joão,silva@ação.com"));
    t.tecla(Qt::Key_Return);
    EXPECT_EQ(t.celula(QStringLiteral("dbgTelefoneJur"), 0, QStringLiteral("E-mail")), QStringLiteral("joaosilva@acao.com"));
}

// The lists go into the record's one save: a refusal in any of them leaves the record and every
// list as stored, and what was typed stays on screen.
TEST(ListasCliFor, RecusaNumaListaNaoGravaNadaEMantemATela)
{
    AmbienteClientes a;
    // Set before the register is opened, as in the other tests that work on the Cartões/Cheques
    // page.
    a.parametro(QStringLiteral("CL_TELAOUTROSDADOS"), QStringLiteral("SIM"));
    const int id = a.criaCliFor(QStringLiteral("ANTONIO"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    t.clica(QStringLiteral("btnAlterar"));
    // First of three pending changes. This name and the reference below are valid; the bank row is
    // the one to be refused.
    t.digita(QStringLiteral("dbeNome"), QStringLiteral("ANTONIO CARLOS"));
    t.abreAba(QStringLiteral("Dados Adicionais"));
    t.clica(QStringLiteral("btnIncluiReferencia"));
    t.digitaNaCelula(QStringLiteral("dbgReferencia"), QStringLiteral("Nome"), QStringLiteral("VIZINHO"));
    t.tecla(Qt::Key_Return);
    // Posted to the dataset if Return left it open. This does not write to the table, as the count
    // of 0 after the refused save shows.
    if (dmCLF->cdsRefCliFor->emEdicao()) dmCLF->cdsRefCliFor->Post();
    // A bank that no longer exists (removed by another workstation): the database refuses the row.
    DataSet* bancos = dmCLF->cdsCheque;
    // Added through the dataset instead of the grid, because 9999 is the code of no bank that
    // could be picked there.
    bancos->Append();
    bancos->FieldByName(QStringLiteral("CODBANCO")).SetAsInteger(9999);
    bancos->FieldByName(QStringLiteral("AGENCIA")).SetValue(QStringLiteral("0001"));
    bancos->Post();
    t.clica(QStringLiteral("btnSalvar"));
    // Still editing after the refusal, so the user can correct the list and save again.
    EXPECT_TRUE(cad->Editando());
    EXPECT_FALSE(a.amb.dialogos.textos().isEmpty());
    // The customer's row could have been written on its own, so the old name here proves that the
    // refusal of the bank undid it too.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id}).toString(), QStringLiteral("ANTONIO"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_REFERENCIA")), 0);
    // The counterpart of the two table checks: the screen keeps the name and the reference that
    // the tables did not get.
    EXPECT_EQ(t.texto(QStringLiteral("dbeNome")), QStringLiteral("ANTONIO CARLOS"));
    EXPECT_EQ(t.coluna(QStringLiteral("dbgReferencia"), QStringLiteral("Nome")), QStringList{QStringLiteral("VIZINHO")});

    // The wrong row deleted, the same save writes the rest.
    t.abreAba(QStringLiteral("Cartões/Cheques"));
    t.foca(QStringLiteral("dbgBanco"));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.clica(QStringLiteral("btnExcluiBanco"));
    // Nothing is typed again. The name and the reference are still pending from the refused save
    // and must go through now.
    t.clica(QStringLiteral("btnSalvar"));
    EXPECT_FALSE(cad->Editando());
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("ANTONIO CARLOS"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_REFERENCIA")), 1);
}

// Dependants: a click on "Autoriza?" flips the mark; the prescriptions have their own buttons.
TEST(ListasCliFor, DependenteAutorizadoEReceita)
{
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    // One activity that names both optics and clothing, so that the dependants and the
    // prescription pages are available in the same window.
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'ÓTICA E CONFECÇÃO')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_PARENTESCO (CODPARENTESCO, NOME) VALUES (1, 'FILHO')"));
    const int id = a.criaCliFor(QStringLiteral("CLARA"));
    a.amb.criaPerfil(3, QStringLiteral("VENDAS"));
    // The user is needed twice: by name in the prescription's seller list and by this id in the
    // final check of ID_FUNCIONARIO.
    const int vendedor = a.amb.criaUsuario(QStringLiteral("MARCOS"), QString(), 3);
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO, AUTORIZADO) VALUES (1, ?, 'LUCAS', 1, 'N')"),
               {id});
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Dependentes"));
    EXPECT_EQ(t.celula(QStringLiteral("dbgDependente"), 0, QStringLiteral("Parentesco")), QStringLiteral("FILHO"));
    // Starts from the N stored above. The click alone flips it to S; nothing is typed and no
    // button of the list is used.
    t.clicaCelula(QStringLiteral("dbgDependente"), 0, QStringLiteral("Autoriza?"));
    EXPECT_EQ(t.celula(QStringLiteral("dbgDependente"), 0, QStringLiteral("Autoriza?")), QStringLiteral("S"));

    t.abreAba(QStringLiteral("Receita"));
    // The prescription's save and insert buttons take turns: one is hidden while the other shows,
    // and they change places when a prescription is begun and again when it is saved.
    EXPECT_FALSE(t.visivel(QStringLiteral("btnSalvaReceita")));
    t.clica(QStringLiteral("btnIncluiReceita"));
    EXPECT_FALSE(t.visivel(QStringLiteral("btnIncluiReceita")));
    EXPECT_FALSE(t.habilitado(QStringLiteral("btnSalvar")));   // the window's save waits for the prescription
    t.digita(QStringLiteral("dbeNUMRECEITA"), QStringLiteral("R-77"));
    // Typed with a decimal comma and read back from the table as -1.25, so it was stored as a
    // number and not as the text typed.
    t.digita(QStringLiteral("dbeOD_GE_LONGE"), QStringLiteral("-1,25"));
    t.digita(QStringLiteral("dbeMEDICO"), QStringLiteral("DRA. RUTE"));
    t.escolhe(QStringLiteral("dblVendedorReceita"), QStringLiteral("MARCOS"));
    t.clica(QStringLiteral("btnSalvaReceita"));
    // Seeing the insert button again means that the prescription's typing has ended, which must
    // free the window's save clicked next.
    EXPECT_TRUE(t.visivel(QStringLiteral("btnIncluiReceita")));
    t.clica(QStringLiteral("btnSalvar"));
    // TRIM keeps the comparison independent of any padding in the column.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT TRIM(AUTORIZADO) FROM CNF_DEPENDENTE WHERE CODDEPENDENTE = 1")).toString(), QStringLiteral("S"));
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT NUMRECEITA || ' ' || OD_GE_LONGE || ' ' || MEDICO FROM OTC_RECEITA WHERE ID_CLIFOR = ?"), {id})
                  .toString(),
              QStringLiteral("R-77 -1.25 DRA. RUTE"));
    // The test types no date, so a valid one here was filled in on the way to the table.
    EXPECT_TRUE(valorSql(a.db(), QStringLiteral("SELECT DTRECEITA FROM OTC_RECEITA WHERE ID_CLIFOR = ?"), {id}).toDate().isValid());
    // The seller was picked by name and must be stored as the id that criaUsuario returned.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT ID_FUNCIONARIO FROM OTC_RECEITA WHERE ID_CLIFOR = ?"), {id}).toInt(), vendedor);

    // Changed, then deleted after the question, each written with the record's save.
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Receita"));
    t.clica(QStringLiteral("btnAlteraReceita"));
    EXPECT_TRUE(t.visivel(QStringLiteral("btnSalvaReceita")));
    t.digita(QStringLiteral("dbeNUMRECEITA"), QStringLiteral("R-78"));
    // Ends the prescription's own typing; the change goes to the table with btnSalvar on the next
    // line.
    t.clica(QStringLiteral("btnSalvaReceita"));
    t.clica(QStringLiteral("btnSalvar"));
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(TRIM(NUMRECEITA)) FROM OTC_RECEITA WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("R-78"));
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Receita"));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.clica(QStringLiteral("btnExcluiReceita"));
    // The complete list of texts is compared, so this question must be the first dialog of the
    // whole test: the insertion and the change asked nothing.
    EXPECT_EQ(a.amb.dialogos.textos(), QStringList{QStringLiteral("Confirma exclusão do registro?")});
    // The grid is empty while the table still holds the row; the two agree again after the save.
    EXPECT_EQ(t.linhas(QStringLiteral("dbgReceita")), 0);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM OTC_RECEITA WHERE ID_CLIFOR = ?"), {id}), 1);   // not before the save
    t.clica(QStringLiteral("btnSalvar"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM OTC_RECEITA WHERE ID_CLIFOR = ?"), {id}), 0);
}

// Technical assistance: the customer's equipment, its type picked from the equipment types, kept
// with the record's save; change needs the grid's focus; the tab exists only with the activity's
// screens.
TEST(ListasCliFor, EquipamentosDaAssistenciaTecnica)
{
    // The register is opened twice, first without the activity's screens to see the page missing,
    // then with them to work on the list.
    AmbienteClientes a;
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'ASSISTENCIA TECNICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    executaSql(a.db(), QStringLiteral("INSERT INTO ASS_EQUIPAMENTO (CODEQUIPAMENTO, NOME) VALUES (1, 'IMPRESSORA')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO ASS_EQUIPAMENTO (CODEQUIPAMENTO, NOME) VALUES (2, 'NOTEBOOK')"));
    const int id = a.criaCliFor(QStringLiteral("OFICINA DO JOSE"));
    // A stored row of three printers, present before the register opens, so the list has something
    // to refuse, show and delete.
    executaSql(a.db(), QStringLiteral("INSERT INTO ASS_CLIFOREQUIPAMENTO (CODCLIFOREQUIPAMENTO, ID_CLIFOR, CODEQUIPAMENTO, QUANTIDADE, DETALHES) "
                                      "VALUES (1, ?, 1, 3, 'LASER')"),
               {id});
    {
        // The activity is already set but CL_TELARAMOATV is not. The inner scope destroys this
        // window before the parameter changes and the next one opens.
        auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
        QTabWidget* abas = cad->findChild<QTabWidget*>();
        // tabText gives the raw caption with its leading space and "&", so this text has to be
        // kept the same as the form's.
        for (int i = 0; i < abas->count(); ++i) EXPECT_NE(abas->tabText(i), QStringLiteral(" E&quipamentos"));
    }
    a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    const QString g = QStringLiteral("dbgEquipamento");
    t.abreAba(QStringLiteral("Equipamentos"));
    EXPECT_EQ(t.titulos(g), (QStringList{"Equipamento", "Quantidade", "Detalhes"}));
    // The table holds the code 1, and the grid must show the name that belongs to it.
    EXPECT_EQ(t.celula(g, 0, QStringLiteral("Equipamento")), QStringLiteral("IMPRESSORA"));
    EXPECT_FALSE(t.habilitado(QStringLiteral("btnIncluiEquipamento")));
    t.abreAba(QStringLiteral("Dados Gerais"));
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Equipamentos"));
    t.clica(QStringLiteral("btnAlteraEquipamento"));
    // The grid does not have the focus yet, so the click is refused and the dataset must stay out
    // of edit.
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar um Equipamento!"));
    EXPECT_FALSE(dmCLF->cdsCliEquipamento->emEdicao());

    t.clica(QStringLiteral("btnIncluiEquipamento"));
    EXPECT_EQ(t.linhas(g), 2);
    // The new row is appended after the stored one and becomes the current row, so the typing
    // below lands in it.
    EXPECT_EQ(t.linhaAtual(g), 1);
    t.digitaNaCelula(g, QStringLiteral("Equipamento"), QStringLiteral("NOTEBOOK"));
    t.digitaNaCelula(g, QStringLiteral("Quantidade"), QStringLiteral("2"));
    t.digitaNaCelula(g, QStringLiteral("Detalhes"), QStringLiteral("tela trincada"));
    t.tecla(Qt::Key_Return);
    // Closes the new row if Return left it open, before the click on the other row moves the
    // cursor.
    if (dmCLF->cdsCliEquipamento->emEdicao()) dmCLF->cdsCliEquipamento->Post();

    // The first row deleted after its confirmation.
    t.clicaCelula(g, 0, QStringLiteral("Detalhes"));
    // Answers the deletion question that the E key raises.
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.tecla(Qt::Key_E);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Confirma exclusão do registro?"));
    EXPECT_EQ(t.coluna(g, QStringLiteral("Equipamento")), QStringList{QStringLiteral("NOTEBOOK")});

    t.clica(QStringLiteral("btnSalvar"));
    // Code, quantity and details of what remains: 2 is the NOTEBOOK picked by name, 2 the
    // quantity, and the details are in capitals though typed in lower case. The printer's
    // 1/3/LASER must be gone.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(CODEQUIPAMENTO || '/' || QUANTIDADE || '/' || DETALHES) FROM ASS_CLIFOREQUIPAMENTO "
                                              "WHERE ID_CLIFOR = ?"),
                       {id})
                  .toString(),
              QStringLiteral("2/2/TELA TRINCADA"));
}

// Transport: a company's partners take the dependants' place on the page named after them, with
// the bank accounts below; a natural person keeps the dependants. Both written with the save.
TEST(ListasCliFor, SociosEBancosNoTransporte)
{
    // Two customers under one transport activity, a person and a company, because the same page
    // changes with the kind of customer.
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'TRANSPORTE')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (1, 'BANCO DO BRASIL')"));
    const int pessoa = a.criaCliFor(QStringLiteral("JOAO CAMINHONEIRO"));
    const int empresa = a.criaCliFor(QStringLiteral("TRANSPORTES RIO LTDA"), QStringLiteral("C"), QString(), QStringLiteral("J"));
    // The share of 60 is stored beforehand and 40 is typed for the second partner further down.
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORSOCIO (ID_SOCIO, ID_CLIFOR, NOME, CPF, PARTICIPACAO) VALUES (900, ?, 'ANA RIO', '11122233344', 60)"),
               {empresa});
    {
        // The person's window lives in its own scope, so it is destroyed before the company's
        // opens; both work on the shared datasets of dmCLF.
        auto cad = AbreCadastroCliFor(QStringLiteral("C"), -pessoa);
        Tela t(cad.get());
        t.abreAba(QStringLiteral("Dependentes/Bancos"));
        EXPECT_TRUE(t.visivel(QStringLiteral("dbgDependente")));
        EXPECT_FALSE(t.visivel(QStringLiteral("dbgSocio")));
        EXPECT_TRUE(t.visivel(QStringLiteral("dbgBancoTransporte")));
    }
    // The company is opened with J, matching the kind it was created with.
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -empresa, QStringLiteral("J"));
    Tela t(cad.get());
    const QString g = QStringLiteral("dbgSocio");
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Sócios/Bancos"));
    // The group box named after the dependants is reused for the partners, with another title.
    EXPECT_EQ(cad->findChild<QGroupBox*>(QStringLiteral("gbDependente"))->title(), QStringLiteral("Sócios"));
    EXPECT_FALSE(t.visivel(QStringLiteral("dbgDependente")));
    EXPECT_EQ(t.celula(g, 0, QStringLiteral("Nome")), QStringLiteral("ANA RIO"));
    // The partners' grid has been looked at but not clicked, so it lacks the focus and the change
    // is refused.
    t.clica(QStringLiteral("btnAlteraSocio"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar um Sócio!"));

    t.clica(QStringLiteral("btnIncluiSocio"));
    t.digitaNaCelula(g, QStringLiteral("Nome"), QStringLiteral("josé rio"));
    t.digitaNaCelula(g, QStringLiteral("Participação"), QStringLiteral("40"));
    t.tecla(Qt::Key_Return);
    // The partner's row is closed here, before the work moves on to the bank grid.
    if (dmCLF->cdsCliforSocio->emEdicao()) dmCLF->cdsCliforSocio->Post();
    t.clica(QStringLiteral("btnIncluiBancoTransporte"));
    t.digitaNaCelula(QStringLiteral("dbgBancoTransporte"), QStringLiteral("Banco"), QStringLiteral("BANCO DO BRASIL"));
    t.digitaNaCelula(QStringLiteral("dbgBancoTransporte"), QStringLiteral("Agência"), QStringLiteral("1234"));
    t.tecla(Qt::Key_Return);
    // The bank grid of this page fills cdsCheque, the dataset that the Cartões/Cheques page uses
    // for its banks, so the account ends up in CLF_POSSUICHEQUE.
    if (dmCLF->cdsCheque->emEdicao()) dmCLF->cdsCheque->Post();
    t.clica(QStringLiteral("btnSalvar"));
    // Asserted with the dialog texts, because after a refused save the table checks below would
    // fail without telling why.
    ASSERT_FALSE(cad->Editando()) << a.amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // The name typed in lower case comes back in capitals with its accent, and the share of 40
    // with two decimals. The inner ORDER BY puts ANA before JOSÉ.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(NOME || '/' || PARTICIPACAO, ',') FROM (SELECT NOME, PARTICIPACAO FROM CLF_CLIFORSOCIO "
                                              "WHERE ID_CLIFOR = ? ORDER BY NOME)"),
                       {empresa})
                  .toString(),
              QStringLiteral("ANA RIO/60.00,JOSÉ RIO/40.00"));
    // The bank was picked by name and is stored as its code, 1.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT CODBANCO || '/' || AGENCIA FROM CLF_POSSUICHEQUE WHERE ID_CLIFOR = ?"), {empresa}).toString(),
              QStringLiteral("1/1234"));
}

// Optional informations: typed in their panel (title and text required), listed under their
// titles, written with the record's save; the window's cancel drops what was typed.
TEST(ListasCliFor, InformacoesOpcionaisGravadasComOCadastro)
{
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_TELAOUTROSDADOS"), QStringLiteral("SIM"));
    // SIGLATABELA tells which register a title belongs to. CFO titles are offered here, while the
    // MER title COR must not be.
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_TITINFOOPCIONAIS (CODTITINFOOPCIONAIS, SIGLATABELA, NOME) VALUES (1, 'CFO', 'TIME')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_TITINFOOPCIONAIS (CODTITINFOOPCIONAIS, SIGLATABELA, NOME) VALUES (2, 'CFO', 'CÔNJUGE')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_TITINFOOPCIONAIS (CODTITINFOOPCIONAIS, SIGLATABELA, NOME) VALUES (3, 'MER', 'COR')"));
    const int id = a.criaCliFor(QStringLiteral("RITA"));
    const int outro = a.criaCliFor(QStringLiteral("PEDRO"));
    // ID_TABELA holds the customer's id, and CODTITINFOOPCIONAIS 2 is the title CÔNJUGE.
    executaSql(a.db(), QStringLiteral("INSERT INTO GER_INFORMACOESOPCIONAIS (CODINFOOPCIONAIS, CODTITINFOOPCIONAIS, ID_TABELA, DESCRICAO) "
                                      "VALUES (900, 2, ?, 'ANTONIO')"),
               {id});
    // Another customer's row: it must not appear in the list below, and must still be there after
    // the save and the cancel.
    executaSql(a.db(), QStringLiteral("INSERT INTO GER_INFORMACOESOPCIONAIS (CODINFOOPCIONAIS, CODTITINFOOPCIONAIS, ID_TABELA, DESCRICAO) "
                                      "VALUES (901, 1, ?, 'ATLETICO')"),
               {outro});
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    const QString g = QStringLiteral("dbgInfo");
    t.abreAba(QStringLiteral("Cartões/Cheques"));
    EXPECT_EQ(t.titulos(g), (QStringList{"Título", "Informação"}));
    EXPECT_EQ(t.coluna(g, QStringLiteral("Informação")), QStringList{QStringLiteral("ANTONIO")});
    EXPECT_EQ(t.celula(g, 0, QStringLiteral("Título")), QStringLiteral("CÔNJUGE"));
    EXPECT_EQ(t.itens(QStringLiteral("dblTitInfo")).filter(QStringLiteral("COR")), QStringList{});   // another table's title
    t.abreAba(QStringLiteral("Dados Gerais"));
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Cartões/Cheques"));
    // Puts the focus in another grid of the same page, so the change button has no optional
    // information to act on.
    t.foca(QStringLiteral("dbgBanco"));
    t.clica(QStringLiteral("btnAlteraInfo"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar uma Informação Opcional!"));
    EXPECT_FALSE(t.visivel(QStringLiteral("pnInfo")));

    // A new one: the title first; without its text the panel stays.
    t.clica(QStringLiteral("btnIncluiInfo"));
    EXPECT_TRUE(t.visivel(QStringLiteral("pnInfo")));
    EXPECT_EQ(t.focado(), QStringLiteral("dblTitInfo"));
    // While the panel is open the window's save is disabled, so the record cannot be written with
    // a half-typed information.
    EXPECT_FALSE(t.habilitado(QStringLiteral("btnSalvar")));
    t.escolhe(QStringLiteral("dblTitInfo"), QStringLiteral("TIME"));
    // A title is chosen but no text is typed, so the entry is refused and the panel stays open
    // with it.
    t.clica(QStringLiteral("btnSalvaInfo"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Campo necessário em branco!"));
    EXPECT_TRUE(t.visivel(QStringLiteral("pnInfo")));
    t.digita(QStringLiteral("dbeInfo"), QStringLiteral("são paulo"));
    // Return in the text box ends the entry as btnSalvaInfo does: the panel closes and the grid
    // gains the row.
    t.tecla(Qt::Key_Return);
    EXPECT_FALSE(t.visivel(QStringLiteral("pnInfo")));
    EXPECT_EQ(t.linhas(g), 2);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM GER_INFORMACOESOPCIONAIS WHERE ID_TABELA = ?"), {id}), 1);   // not yet

    // The old one changed in the panel, the text focused; then the record saved with both.
    t.clicaCelula(g, int(t.coluna(g, QStringLiteral("Informação")).indexOf(QStringLiteral("ANTONIO"))), QStringLiteral("Informação"));
    // A is the key for change inside the grid; the row was found by its text, because the new
    // entry may have altered the order.
    t.tecla(Qt::Key_A);
    // A change begins in the text, whereas an insertion begins in the title.
    EXPECT_EQ(t.focado(), QStringLiteral("dbeInfo"));
    t.digita(QStringLiteral("dbeInfo"), QStringLiteral("ANTONIO CARLOS"));
    t.clica(QStringLiteral("btnSalvaInfo"));
    t.clica(QStringLiteral("btnSalvar"));
    ASSERT_FALSE(cad->Editando()) << a.amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // The same query runs after the save and again after the cancel, so equal results mean that
    // the cancel left the stored rows alone. The inner ORDER BY fixes the order in which LIST
    // joins them.
    const QString lista = QStringLiteral("SELECT LIST(CODTITINFOOPCIONAIS || ':' || DESCRICAO, ',') FROM (SELECT CODTITINFOOPCIONAIS, DESCRICAO "
                                         "FROM GER_INFORMACOESOPCIONAIS WHERE ID_TABELA = ? ORDER BY CODTITINFOOPCIONAIS)");
    // Title 1 is the new TIME entry, in capitals though typed in lower case; title 2 is the old
    // CÔNJUGE entry with its text changed.
    EXPECT_EQ(valorSql(a.db(), lista, {id}).toString(), QStringLiteral("1:SÃO PAULO,2:ANTONIO CARLOS"));

    // Deleted and another typed, then the window's cancel: the stored rows stay as they were.
    t.abreAba(QStringLiteral("Dados Gerais"));
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Cartões/Cheques"));
    t.clicaCelula(g, 0, QStringLiteral("Informação"));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    // Takes the row out of the list but not out of the table, so that the cancel below can bring
    // it back.
    t.clica(QStringLiteral("btnExcluiInfo"));
    EXPECT_EQ(t.linhas(g), 1);
    t.clica(QStringLiteral("btnIncluiInfo"));
    t.escolhe(QStringLiteral("dblTitInfo"), QStringLiteral("TIME"));
    t.digita(QStringLiteral("dbeInfo"), QStringLiteral("SANTOS"));
    // Pressed with the panel still open: it must close the panel, drop the entry being typed and
    // undo the deletion made just before.
    t.clica(QStringLiteral("btnCancelar"));
    EXPECT_FALSE(t.visivel(QStringLiteral("pnInfo")));
    EXPECT_EQ(valorSql(a.db(), lista, {id}).toString(), QStringLiteral("1:SÃO PAULO,2:ANTONIO CARLOS"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM GER_INFORMACOESOPCIONAIS WHERE ID_TABELA = ?"), {outro}), 1);
}

// The dependants' page takes the shop's caption (CL_DESC_DEP); a pharmacy names it after its
// covenant members and shows no sizes.
TEST(ListasCliFor, TituloDaPaginaDeDependentes)
{
    // The activity, the caption given in CL_DESC_DEP, the tab title expected, whether the size
    // column shows, and the title of the second column. An empty caption falls back to
    // Dependentes, and the pharmacy's title wins over the caption set.
    const struct {
        const char* ramo;
        const char* desc;
        const char* aba;
        bool medidas;
        const char* parentesco;
    } casos[] = {{"CONFECÇÃO", "", "Dependentes", true, "Parentesco"},
                 {"CONFECÇÃO", "Filhos/Netos", "Filhos/Netos", true, "Parentesco"},
                 {"FARMÁCIA", "Filhos/Netos", "Conveniados/Dependentes", false, "Parentesco/Cargo"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ramo) + " " + c.desc);
        // A fresh environment for each case, since activity and parameters change. cad and t are
        // declared later in the loop body, so they are destroyed before it.
        AmbienteClientes a;
        // The names hold accented letters in plain char literals, so they are converted as UTF-8.
        executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, ?)"), {QString::fromUtf8(c.ramo)});
        a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
        a.parametro(QStringLiteral("CL_DESC_DEP"), QString::fromUtf8(c.desc));
        const int id = a.criaCliFor(QStringLiteral("ANA"));
        auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
        Tela t(cad.get());
        // Also a check: the page is looked up by the title expected for this case.
        t.abreAba(QString::fromUtf8(c.aba));
        const QStringList titulos = t.titulos(QStringLiteral("dbgDependente"));
        // The Manequim column stands for the sizes, which the pharmacy must not show.
        EXPECT_EQ(titulos.contains(QStringLiteral("Manequim")), c.medidas);
        EXPECT_EQ(titulos.value(1), QString::fromUtf8(c.parentesco));
    }
}

// A dairy's milk supplier: the rural producer registration typed on the record goes into the dairy
// row with the save.
TEST(ListasCliFor, InscricaoDeProdutorRuralNoLaticinio)
{
    // The test puts no row into CLF_LATICINIO itself, so the one found at the end has to come from
    // the register's save.
    AmbienteClientes a;
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'LATICINIO')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    // F is the supplier's kind, and the register is opened with the same letter below.
    const int id = a.criaCliFor(QStringLiteral("SITIO BOA VISTA"), QStringLiteral("F"));
    auto cad = AbreCadastroCliFor(QStringLiteral("F"), -id);
    Tela t(cad.get());
    t.clica(QStringLiteral("btnAlterar"));
    // The leading zeros matter: the registration must come back as typed and not as the number
    // 12345678.
    t.digita(QStringLiteral("dbeInscProdRural"), QStringLiteral("0012345678"));
    t.clica(QStringLiteral("btnSalvar"));
    ASSERT_FALSE(cad->Editando()) << a.amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT INSCPRODRURAL FROM CLF_LATICINIO WHERE ID_CLIFOR = ?"), {id}).toString().trimmed(),
              QStringLiteral("0012345678"));
}

// Every plain list of the register under the same protocol in one editing: change and delete
// refused without the grid's focus, A changes the row clicked, E deletes it after the question,
// the insert button appends one; the record's one save writes every list.
TEST(ListasCliFor, CadaListaIncluiAlteraExcluiEGravaNoMesmoSalvar)
{
    // Four lists go through the same steps from one table of cases, then the addresses through
    // focus test and deletion, and a single save at the end has to write the five of them.
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_TELAOUTROSDADOS"), QStringLiteral("SIM"));
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'CONFECÇÃO')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    const int id = a.criaCliFor(QStringLiteral("HELENA"));
    // Goes in step with nomes: position t there gives the names inserted by statement t here.
    const char* tabelas[] = {"INSERT INTO CNF_CARTAO (CODCARTAO, NOME) VALUES (?, ?)", "INSERT INTO CLF_BANCO (CODBANCO, NOME) VALUES (?, ?)",
                             "INSERT INTO CNF_PARENTESCO (CODPARENTESCO, NOME) VALUES (?, ?)"};
    // Four slots for a table's names. An empty string marks an unused slot and is skipped by the
    // loop below, so just two kinships are inserted.
    const char* nomes[][4] = {{"VISA", "MASTERCARD", "ELO", "HIPERCARD"}, {"BANCO DO BRASIL", "CAIXA", "ITAU", "SANTANDER"}, {"FILHO", "FILHA", "", ""}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 4; ++k)
            if (*nomes[t][k]) executaSql(a.db(), QString::fromLatin1(tabelas[t]), {k + 1, QString::fromUtf8(nomes[t][k])});
    // Two rows for each list, with keys 900 and 901. Row k takes code k + 1, so the customer
    // starts with VISA and MASTERCARD, and with BANCO DO BRASIL and CAIXA.
    for (int k = 0; k < 2; ++k) {
        executaSql(a.db(), QStringLiteral("INSERT INTO CNF_CLIFORCARTAO (CODCLIFORCARTAO, ID_CLIFOR, CODCARTAO) VALUES (?, ?, ?)"), {900 + k, id, k + 1});
        executaSql(a.db(), QStringLiteral("INSERT INTO CLF_POSSUICHEQUE (CODCLIFORCHEQUE, ID_CLIFOR, CODBANCO, AGENCIA) VALUES (?, ?, ?, '0001')"),
                   {900 + k, id, k + 1});
    }
    // One dependant is FILHO and the other FILHA; the one to be changed, LUCAS, must keep his
    // kinship of 1.
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO) VALUES (900, ?, 'LUCAS', 1)"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CNF_DEPENDENTE (CODDEPENDENTE, ID_CLIFOR, NOME, CODPARENTESCO) VALUES (901, ?, 'MARIA', 2)"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_REFERENCIA (CODREFERENCIA, ID_CLIFOR, NOME) VALUES (900, ?, 'JOAO')"), {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_REFERENCIA (CODREFERENCIA, ID_CLIFOR, NOME) VALUES (901, ?, 'LOJA A')"), {id});
    // RUA A is the main address and RUA B is not; the latter is the one deleted later.
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, PRINCIPAL) "
                                      "VALUES (900, ?, 'RUA A', 1, 1)"),
               {id});
    executaSql(a.db(), QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, LOGRADOURO, NUMERO, PRINCIPAL) "
                                      "VALUES (901, ?, 'RUA B', 2, 0)"),
               {id});

    // One list and its script: botoes is the ending shared by its three buttons, and substantivo
    // completes the refusal message. alterar and excluir name the rows to change and delete by
    // their text in coluna. alterado goes over the first, digitado into the new row, and novo is
    // how that must then appear. outraColuna and outroValor fill a second cell, or are empty for
    // none; gravado reads the stored result.
    const struct {
        const char *aba, *grade, *botoes, *substantivo, *coluna, *alterar, *excluir, *alterado, *digitado, *novo, *outraColuna, *outroValor, *gravado;
    } listas[] = {
        {"Cartões/Cheques", "dbgCartao", "Cartao", "um Cartão!", "Bandeira do Cartão", "VISA", "MASTERCARD", "ELO", "HIPERCARD", "HIPERCARD", "", "",
         "SELECT LIST(NOME, ',') FROM (SELECT K.NOME FROM CNF_CLIFORCARTAO X JOIN CNF_CARTAO K ON K.CODCARTAO = X.CODCARTAO "
         "WHERE X.ID_CLIFOR = ? ORDER BY K.NOME)"},
        {"Cartões/Cheques", "dbgBanco", "Banco", "um Banco!", "Banco", "BANCO DO BRASIL", "CAIXA", "ITAU", "SANTANDER", "SANTANDER", "Agência", "0420",
         "SELECT LIST(NOME || '/' || COALESCE(AGENCIA, ''), ',') FROM (SELECT B.NOME, X.AGENCIA FROM CLF_POSSUICHEQUE X "
         "JOIN CLF_BANCO B ON B.CODBANCO = X.CODBANCO WHERE X.ID_CLIFOR = ? ORDER BY B.NOME)"},
        {"Dependentes", "dbgDependente", "Dependente", "um Dependente!", "Nome", "LUCAS", "MARIA", "lucas neto", "pedro", "PEDRO", "Parentesco", "FILHO",
         "SELECT LIST(NOME || '/' || CODPARENTESCO, ',') FROM (SELECT NOME, CODPARENTESCO FROM CNF_DEPENDENTE WHERE ID_CLIFOR = ? ORDER BY NOME)"},
        {"Dados Adicionais", "dbgReferencia", "Referencia", "uma Referência!", "Nome", "JOAO", "LOJA A", "joão paulo", "vizinho", "VIZINHO", "", "",
         "SELECT LIST(NOME, ',') FROM (SELECT NOME FROM CLF_REFERENCIA WHERE ID_CLIFOR = ? ORDER BY NOME)"},
    };
    // In the order of listas. The changed rows keep what was not typed over: ITAU still has agency
    // 0001 and LUCAS NETO kinship 1, while the new rows bring 0420 and the FILHO picked by name.
    const QStringList gravados = {QStringLiteral("ELO,HIPERCARD"), QStringLiteral("ITAU/0001,SANTANDER/0420"), QStringLiteral("LUCAS NETO/1,PEDRO/1"),
                                  QStringLiteral("JOÃO PAULO,VIZINHO")};
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    t.clica(QStringLiteral("btnAlterar"));
    for (const auto& l : listas) {
        SCOPED_TRACE(l.grade);
        const QString g = QString::fromLatin1(l.grade), coluna = QString::fromUtf8(l.coluna), botoes = QString::fromLatin1(l.botoes);
        t.abreAba(QString::fromUtf8(l.aba));
        // Taken before the steps begin; the counts after the deletion and the insertion are
        // measured against it.
        const int linhas = t.linhas(g);
        // Moves the focus out of the grids, so that both buttons clicked next must refuse.
        t.foca(QStringLiteral("btnSalvar"));
        t.clica(QStringLiteral("btnAltera") + botoes);
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar ") + QString::fromUtf8(l.substantivo));
        // No answer is queued here: without the focus the deletion must stop before its question,
        // leaving the count as it was.
        t.clica(QStringLiteral("btnExclui") + botoes);
        EXPECT_EQ(t.linhas(g), linhas);

        // The row is found by its text, so the test does not rely on the order in which the grid
        // lists the stored rows.
        t.clicaCelula(g, int(t.coluna(g, coluna).indexOf(QString::fromUtf8(l.alterar))), coluna);
        t.tecla(Qt::Key_A);
        t.digitaNaCelula(g, coluna, QString::fromUtf8(l.alterado));
        t.tecla(Qt::Key_Return);

        // Looked up again, because the change just made may have moved the rows.
        t.clicaCelula(g, int(t.coluna(g, coluna).indexOf(QString::fromUtf8(l.excluir))), coluna);
        a.amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.tecla(Qt::Key_E);
        EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Confirma exclusão do registro?"));
        EXPECT_EQ(t.linhas(g), linhas - 1);

        t.clica(QStringLiteral("btnInclui") + botoes);
        // Back to the starting count: one row deleted and one appended.
        EXPECT_EQ(t.linhas(g), linhas);
        t.digitaNaCelula(g, coluna, QString::fromUtf8(l.digitado));
        // Skipped for the lists whose outraColuna is empty, the cards and the references.
        if (*l.outraColuna) t.digitaNaCelula(g, QString::fromUtf8(l.outraColuna), QString::fromUtf8(l.outroValor));
        t.tecla(Qt::Key_Return);
        // Compared with novo and not with digitado, because names typed in lower case appear in
        // capitals: "pedro" becomes PEDRO.
        EXPECT_TRUE(t.coluna(g, coluna).contains(QString::fromUtf8(l.novo))) << t.coluna(g, coluna).join(QLatin1Char('|')).toStdString();
    }
    // The four datasets behind the lists above. Those in which Return left a row open are posted
    // now, so that the save finds the rows complete.
    for (DataSet* ds : {dmCLF->cdsCliForCartao, dmCLF->cdsCheque, dmCLF->cdsDependente, dmCLF->cdsRefCliFor})
        if (ds->emEdicao()) ds->Post();
    // The addresses (their insert and change open the address editor): the same focus test and delete.
    t.abreAba(QStringLiteral("Dados Gerais"));
    // Clicked straight after the change of page, with the address grid not focused, so the refusal
    // is the expected answer.
    t.clica(QStringLiteral("btnExcluiEndereco"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar um Endereço!"));
    const QStringList enderecos = t.coluna(QStringLiteral("dbgEndereco"), QStringLiteral("Endereço"));
    // Asserted because the next line reads enderecos[0] and takes the other row to be 1.
    ASSERT_EQ(enderecos.size(), 2);
    // Picks RUA B wherever it stands, so the main address is the one that remains.
    t.clicaCelula(QStringLiteral("dbgEndereco"), enderecos[0].startsWith(QStringLiteral("RUA B")) ? 0 : 1, QStringLiteral("Endereço"));
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.tecla(Qt::Key_E);
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("Confirma exclusão do registro?"));
    EXPECT_EQ(t.linhas(QStringLiteral("dbgEndereco")), 1);
    // Nothing is written before the record's save.
    EXPECT_EQ(valorSql(a.db(), QString::fromLatin1(listas[0].gravado), {id}).toString(), QStringLiteral("MASTERCARD,VISA"));
    t.clica(QStringLiteral("btnSalvar"));
    ASSERT_FALSE(cad->Editando()) << a.amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // The grid's name is added to a failure to tell which list was not written as expected.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(valorSql(a.db(), QString::fromLatin1(listas[i].gravado), {id}).toString(), gravados[i]) << listas[i].grade;
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(LOGRADOURO) FROM CLF_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {id}).toString(),
              QStringLiteral("RUA A"));
}

// Workshop vehicles: insert and change open the vehicle window; delete first tells that a vehicle
// with entries cannot go (it can be deactivated instead), then asks; all written with the save.
TEST(ListasCliFor, VeiculosDaOficinaPelaJanelaDoVeiculo)
{
    // The vehicles are edited in a window of their own, so this test queues a script for each
    // opening instead of typing in grid cells.
    AmbienteClientes a;
    a.parametro(QStringLiteral("CL_TELARAMOATV"), QStringLiteral("SIM"));
    executaSql(a.db(), QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (9, 'AUTOMOTIVA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("9"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MARCA VALUES (1, 'VW')"));
    executaSql(a.db(), QStringLiteral("INSERT INTO VCL_MODELO VALUES (1, 1, 'GOL')"));
    const int id = a.criaCliFor(QStringLiteral("CLIENTE DA OFICINA"));
    // Two stored vehicles, one to be changed and the other to be deleted; the third comes from the
    // vehicle window.
    for (const auto& [veiculo, placa] : {std::pair{900, "AAA1111"}, std::pair{901, "CCC3333"}})
        executaSql(a.db(), QStringLiteral("INSERT INTO VCL_CLIFORVEICULO (ID_VEICULO, ID_CLIFOR, PLACA, CODMODELO, STATUS) VALUES (?, ?, ?, 1, 1)"),
                   {veiculo, id, QString::fromLatin1(placa)});
    auto cad = AbreCadastroCliFor(QStringLiteral("C"), -id);
    Tela t(cad.get());
    const QString g = QStringLiteral("dbgVeiculo");
    t.clica(QStringLiteral("btnAlterar"));
    t.abreAba(QStringLiteral("Veículos"));
    // The page is open but its grid has no focus, so neither the warning nor the question comes
    // up, just the refusal.
    t.clica(QStringLiteral("btnExcluiVeiculo"));
    EXPECT_EQ(a.amb.dialogos.textos().last(), QStringLiteral("É necessário selecionar um Veículo!"));

    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& v) {
        // The blank plate shows that the window opened on a new vehicle and not on one from the
        // list.
        EXPECT_EQ(v.texto(QStringLiteral("dbePLACA")), QString());
        v.digita(QStringLiteral("dbePLACA"), QStringLiteral("BBB2222"));
        v.escolhe(QStringLiteral("dblCODMODELO"), QStringLiteral("GOL"));
        v.clica(QStringLiteral("btnSalvar"));
    }));
    // Nao ends the vehicle window after this one; Sim would start another vehicle in it.
    a.amb.dialogos.responde(Dialogos::Resposta::Nao);   // "Incluir mais veículos?"
    t.clica(QStringLiteral("btnIncluiVeiculo"));
    EXPECT_EQ(t.linhas(g), 3);

    a.amb.dialogos.naJanela(Tela::roteiro([](Tela& v) {
        // The plate shows that the window opened on the row clicked. Just the mileage is typed,
        // and the plate must come through unchanged.
        EXPECT_EQ(v.texto(QStringLiteral("dbePLACA")), QStringLiteral("AAA1111"));
        v.digita(QStringLiteral("dbeKMATUAL"), QStringLiteral("52000"));
        v.clica(QStringLiteral("btnSalvar"));
    }));
    t.clicaCelula(g, int(t.coluna(g, QStringLiteral("Placa")).indexOf(QStringLiteral("AAA1111"))), QStringLiteral("Placa"));
    // Opens the vehicle window on AAA1111, which takes the script queued just above.
    t.tecla(Qt::Key_A);

    t.clicaCelula(g, int(t.coluna(g, QStringLiteral("Placa")).indexOf(QStringLiteral("CCC3333"))), QStringLiteral("Placa"));
    // A single Sim is queued although two texts come up, the warning and then the question.
    a.amb.dialogos.responde(Dialogos::Resposta::Sim);
    t.tecla(Qt::Key_E);
    const QStringList textos = a.amb.dialogos.textos();
    // Guards the index textos.size() - 2 used on the next line.
    ASSERT_GE(textos.size(), 2);
    EXPECT_EQ(textos[textos.size() - 2], QStringLiteral("Se houver lançamento vinculado para este veículo a exclusão não\rserá permitida!\r\r"
                                                        "Pode-se, neste caso, desativar o veículo através da opção \"Alterar\"!"));
    EXPECT_EQ(textos.last(), QStringLiteral("Confirma exclusão do registro?"));
    // The two rows are still the original ones: BBB2222 has not been added to the table yet, nor
    // CCC3333 removed from it.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM VCL_CLIFORVEICULO WHERE ID_CLIFOR = ?"), {id}), 2);   // not before the save

    t.clica(QStringLiteral("btnSalvar"));
    ASSERT_FALSE(cad->Editando()) << a.amb.dialogos.textos().join(QLatin1Char('|')).toStdString();
    // The three operations in one result: AAA1111 with its new mileage, BBB2222 added, CCC3333
    // gone. COALESCE turns the mileage left blank into 0; without it the null would blank out that
    // vehicle's whole entry.
    EXPECT_EQ(valorSql(a.db(), QStringLiteral("SELECT LIST(PLACA || '/' || COALESCE(KMATUAL, 0), ',') FROM (SELECT PLACA, KMATUAL FROM "
                                              "VCL_CLIFORVEICULO WHERE ID_CLIFOR = ? ORDER BY PLACA)"),
                       {id})
                  .toString(),
              QStringLiteral("AAA1111/52000,BBB2222/0"));
}
