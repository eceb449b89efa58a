// The customer register as the user meets it: opened from the main menu and its key, records
// created, found, changed and deleted through the windows' own widgets.
#include "framework/formPrincipal.h"
#include "registers/clientes/dmCLF.h"
#include "tests/registers/AmbienteClientes.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// One caption serves three places: the field chosen in cbCamposBusca, the column of the result
// grid and the name box of the register. A change of caption in those windows has to be matched
// here.
const QString kNome = QStringLiteral("Nome");
const QString kLista = QStringLiteral("dbgPadrao");

// The names a grid column shows, one text for readable failures.
QString nomes(Tela& t) { return t.coluna(kLista, kNome).join(QStringLiteral(" | ")); }

// Types a search on the open customer search and runs it with Enter.
void busca(Tela& t, const QString& campo, const QString& modo, const QString& texto)
{
    t.escolhe(QStringLiteral("cbCamposBusca"), campo);
    t.escolhe(QStringLiteral("cbOpcoesBusca"), modo);
    t.digita(QStringLiteral("eTexto"), texto);
    // The text is typed last, so that this Return is given in the box that holds it.
    t.tecla(Qt::Key_Return);
}

// Creates a customer from the open search: Novo, the name typed, Salvar, Fechar.
void novoCliente(AmbienteClientes& a, Tela& busca, const QString& nome)
{
    // The script is queued before btnNovo is clicked and runs while that click is being handled,
    // so its references to a and nome are still valid.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
        // TitulosCrus is given the window's grid titles and the database's column names; an empty
        // result means that no title is a bare column name.
        EXPECT_EQ(TitulosCrus(cad.titulosDasGrades(), ColunasDoBanco(a.db())).join(QStringLiteral(", ")).toStdString(), "");
        cad.digita(kNome, nome);
        cad.clica(QStringLiteral("btnSalvar"));
        // A disabled save button shows that the record was written and the editing ended. On
        // failure the dialog texts are printed, since they hold the reason for a refusal.
        EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar"))) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
        cad.clica(QStringLiteral("btnFechar"));
    }));
    busca.clica(QStringLiteral("btnNovo"));
}

} // namespace

// One customer goes through creation, search, change and deletion in a single search window, next
// to two others whose accents and letter case differ.
TEST(JornadaClientes, CriaAchaPorTodosOsModosIgnorandoCaixaEAcentosAlteraEExclui)
{
    AmbienteClientes a;
    PrincipalTeste principal(a.amb);
    a.criaCliFor(QStringLiteral("JOSÉ MARIANO"));
    a.criaCliFor(QStringLiteral("Ana Gonçalves Prado"));

    // Nothing in this script runs until F5 is sent near the end. The register windows it opens get
    // scripts of their own, queued from inside this one just before each opening.
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // No grid shows the database's own column names.
        const QStringList titulos = t.titulosDasGrades();
        EXPECT_TRUE(titulos.contains(QStringLiteral("dbgTelefone: Tipo ou Contato"))) << titulos.join(QLatin1Char(',')).toStdString();
        // ID is passed as an accepted title here, which the same check on the new customer's
        // window does not need.
        EXPECT_EQ(TitulosCrus(titulos, ColunasDoBanco(a.db()), {QStringLiteral("ID")}).join(QStringLiteral(", ")).toStdString(), "");
        novoCliente(a, t, QStringLiteral("Maria D'Ávila Gonçalves"));
        // The expected names are in the order of the grid, because they are compared as one joined
        // text.
        struct Caso {
            QString modo, texto;
            QStringList achados;
        };
        const QList<Caso> casos = {
            {"COMECE COM", "mar", {"Maria D'Ávila Gonçalves"}},
            {"COMECE COM", "MARIA D'AV", {"Maria D'Ávila Gonçalves"}},
            {"CONTENHA", "avila", {"Maria D'Ávila Gonçalves"}},
            {"CONTENHA", "ÁVILA", {"Maria D'Ávila Gonçalves"}},
            {"CONTENHA", "goncalves", {"Ana Gonçalves Prado", "Maria D'Ávila Gonçalves"}},
            {"IGUAL", "maria d'avila goncalves", {"Maria D'Ávila Gonçalves"}},
            {"QUALQUER TERMO", "prado jose", {"Ana Gonçalves Prado", "JOSÉ MARIANO"}},
            {"TODOS OS TERMOS", "gonçalves MARIA", {"Maria D'Ávila Gonçalves"}},
            // Nothing found lists nothing: the record created last is not added to every search.
            {"CONTENHA", "xyz", {}},
        };
        for (const Caso& c : casos) {
            // Puts mode and text into a failure message, as the cases share the same lines.
            SCOPED_TRACE((c.modo + QLatin1Char('/') + c.texto).toStdString());
            busca(t, kNome, c.modo, c.texto);
            EXPECT_EQ(nomes(t), c.achados.join(QStringLiteral(" | ")));
        }

        // Changed: the register opened by a double click, the name typed over, saved with a click
        // right after typing (the click confirms the field).
        busca(t, kNome, QStringLiteral("COMECE COM"), QStringLiteral("maria"));
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.clica(QStringLiteral("btnAlterar"));
            cad.digita(kNome, QStringLiteral("Maria Ávila Gonçalves"));
            cad.clica(QStringLiteral("btnSalvar"));
            EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar"))) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
            cad.clica(QStringLiteral("btnFechar"));
        }));
        // The final 2 makes it a double click. Row 0 is Maria because the search was COMECE COM:
        // JOSÉ MARIANO contains "maria" but does not begin with it.
        t.clicaCelula(kLista, 0, kNome, 2);
        busca(t, kNome, QStringLiteral("CONTENHA"), QStringLiteral("avila"));
        EXPECT_EQ(nomes(t), QStringLiteral("Maria Ávila Gonçalves"));

        // Deleted: gone from the list at once and from every search after.
        a.amb.dialogos.responde(Dialogos::Resposta::Sim);
        // Both the Sim for the deletion question and this script must be waiting, because the
        // double click opens the register and the question comes up inside the script.
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) { cad.clica(QStringLiteral("btnExcluir")); }));
        t.clicaCelula(kLista, 0, kNome, 2);
        // The last search was for "avila", yet both remaining customers must be listed: after a
        // deletion the grid is not held to that text.
        EXPECT_EQ(nomes(t), QStringLiteral("Ana Gonçalves Prado | JOSÉ MARIANO"));
        busca(t, kNome, QStringLiteral("CONTENHA"), QStringLiteral("avila"));
        EXPECT_EQ(nomes(t), QString());
        // An empty text with COMECE COM matches every name.
        busca(t, kNome, QStringLiteral("COMECE COM"), QString());
        EXPECT_EQ(nomes(t), QStringLiteral("Ana Gonçalves Prado | JOSÉ MARIANO"));
        t.tecla(Qt::Key_Escape);
    }));
    // Opens the search window and so starts the script above, which ends by closing that window
    // with Escape.
    principal.tecla(Qt::Key_F5);
    // The search appears once and the register three times, for the creation, the change and the
    // deletion.
    EXPECT_EQ(a.amb.dialogos.janelas(), (QStringList{"formCliForBusca", "formCliForCad", "formCliForCad", "formCliForCad"}));
    // An answer left over would mean that an expected question was not asked.
    EXPECT_EQ(a.amb.dialogos.respostasPendentes(), 0);
}

// Two refusals of different origin in one window: the form's own check of the name, then the
// database's answer to a phone without a type.
TEST(JornadaClientes, SemNomeOuTelefoneSemTipoRecusaDizendoOCampo)
{
    AmbienteClientes a;
    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Queued from inside the search's script, so that it goes to the register opened by
        // btnNovo and not to the search window.
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.clica(QStringLiteral("btnSalvar"));   // nothing typed: the name is required
            // Messages are read by position: 0 is the form's refusal, 1 the database's.
            EXPECT_EQ(a.amb.dialogos.textos().value(0).toStdString(),
                      "Existe 1 campo necessário vazio!\nPreencha o campo destacado para realizar o cadastro!");
            EXPECT_TRUE(cad.habilitado(QStringLiteral("btnSalvar")));
            cad.digita(kNome, QStringLiteral("Sem Tipo de Telefone"));
            cad.clica(QStringLiteral("btnIncluiTelefone"));
            // The number is filled and the type left out, which is the one thing the database can
            // object to now that the name is present.
            cad.digitaNaCelula(QStringLiteral("dbgTelefoneCli"), QStringLiteral("Número"), QStringLiteral("34999990000"));
            cad.tecla(Qt::Key_Return);
            cad.clica(QStringLiteral("btnSalvar"));   // the phone has no type: the database refuses, naming it
            EXPECT_EQ(a.amb.dialogos.textos().value(1).toStdString(), "Campo obrigatório em branco!\nCampo: Tipo do Telefone");
            EXPECT_TRUE(cad.habilitado(QStringLiteral("btnSalvar")));
            cad.clica(QStringLiteral("btnCancelar"));
        }));
        t.clica(QStringLiteral("btnNovo"));
        t.tecla(Qt::Key_Escape);
    }));
    // Opened through the menu, where the other tests of the register use F5.
    principal.menu({QStringLiteral("Clientes"), QStringLiteral("Cadastro")});
    // The customer had a valid name when the phone was refused, so a count of 0 shows that the
    // failed save left no part of the record behind.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFOR")), 0);
    // Exactly the two refusals: neither the cancel nor the closing asked anything.
    EXPECT_EQ(a.amb.dialogos.textos().size(), 2) << a.amb.dialogos.textos().join(QLatin1Char('\n')).toStdString();
}

// Alt and a letter opens one menu of the main window: no two menus share their key.
TEST(JornadaClientes, MenusDaJanelaPrincipalComTeclasDistintas)
{
    AmbienteClientes a;
    PrincipalTeste principal(a.amb);
    QStringList teclas, menus;
    for (QAction* m : principal.janela().menuBar()->actions()) {
        const QString texto = m->text();
        // Qt uses the letter after "&" as the menu's Alt key. For "&Arquivo" i is 0 and the key is
        // A; upper case is used because the case of the letter makes no difference to the
        // shortcut.
        const int i = int(texto.indexOf(QLatin1Char('&')));
        // -1 would mean a menu without a key, and mid(i + 1) would then take its first letter as
        // if it were one.
        ASSERT_GE(i, 0) << texto.toStdString();
        const QString tecla = texto.mid(i + 1, 1).toUpper();
        EXPECT_FALSE(teclas.contains(tecla)) << "Alt+" << tecla.toStdString() << ": " << menus.join(QLatin1Char(',')).toStdString() << ", "
                                             << texto.toStdString();
        teclas << tecla;
        menus << texto;
    }
    // The captions without "&", to confirm that Arquivo and Arquivos are both there. They begin
    // alike, so their keys have to be set apart.
    QStringList limpos = menus;
    for (QString& m : limpos) m.remove(QLatin1Char('&'));
    EXPECT_TRUE(limpos.contains(QStringLiteral("Arquivo")) && limpos.contains(QStringLiteral("Arquivos"))) << menus.join(QLatin1Char(',')).toStdString();
}

// A consignment shop's customer register: the last four closed consignment notes' sum, average and
// suggested limit (at least 500; nothing with fewer than four notes), and, on "Observação/Última
// Compra", the customer's sale notes that moved stock, newest first, as the record changes.
TEST(JornadaClientes, ConsignacoesEUltimasComprasAcompanhamOCliente)
{
    AmbienteClientes a;
    auto sql = [&](const QString& s, const QVariantList& v = {}) { executaSql(a.db(), s, v); };
    sql(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE VALUES (8, 'LOJA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("8"));
    sql(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (1, 'VENDA', 'S', 'S', 'S')"));
    sql(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (2, 'ORÇAMENTO', 'N', 'N', 'N')"));
    // BAIXASALDO is S here as it is for the sale, yet these notes must stay out of the purchases
    // grid, as the two rows expected for Maria show.
    sql(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (3, 'CONDICIONAL', 'S', 'N', 'N')"));
    // Makes type 3 the consignment note, the type whose closed notes feed the three figures.
    a.parametro(QStringLiteral("VE_NOTA_CONSIGNADA"), QStringLiteral("3"));
    sql(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS) VALUES (1, 'A VISTA', 1)"));
    // Name and nickname differ on purpose: the grid's Vendedor column must show the nickname.
    sql(QStringLiteral("INSERT INTO USR_FUNCIONARIO (ID_FUNCIONARIO, NOME, APELIDO) VALUES (501, 'CARLOS SOUZA', 'CARLINHOS')"));
    const int ana = a.criaCliFor(QStringLiteral("ANA"));
    const int joao = a.criaCliFor(QStringLiteral("JOÃO"));
    const int maria = a.criaCliFor(QStringLiteral("MARIA"));
    int numero = 0;
    // Inserts one note with numero as both key and note number. A closed note gets its emission
    // date as closing date, an open one a null; an empty status is stored as null too.
    auto nota = [&](int cliente, int tipo, const QString& emissao, double valor, bool fechada, const QString& status = QString()) {
        ++numero;
        sql(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, STATUS, ID_CLIFOR, NUMERO, DTEMISSAO, DTFECHAMENTO, "
                           "VALORNOTA, VALORMERCADORIAS, CODCONDICAOPAGAMENTO, CODESPECIE, ID_USRVENDEDOR) "
                           "VALUES (?, '3', ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 501)"),
            {numero, tipo, status.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status), cliente, QString::number(numero),
             QDate::fromString(emissao, Qt::ISODate),
             fechada ? QVariant(QDate::fromString(emissao, Qt::ISODate)) : QVariant(QMetaType(QMetaType::QDate)), valor, valor});
    };
    // Maria: five closed consignment notes (the oldest left out), one still open, and her purchases.
    nota(maria, 3, "2026-01-05", 9000, true);
    // 100 + 200 + 300 + 400 gives the sum of 1.000,00 and the average of 250,00. The January note
    // of 9000 is older than these four and must not enter.
    for (int i = 1; i <= 4; ++i) nota(maria, 3, QStringLiteral("2026-02-0%1").arg(i), 100 * i, true);
    // Newer than the four but still open. If it counted, it would push out the 100 and raise the
    // sum to 1.600,00.
    nota(maria, 3, "2026-03-01", 700, false);
    nota(maria, 1, "2026-03-10", 50, true);
    // An open sale does count as a purchase, unlike an open consignment, so it heads the grid with
    // 80,50.
    nota(maria, 1, "2026-04-02", 80.5, false);
    nota(maria, 1, "2026-04-03", 70, false, QStringLiteral("E"));   // deleted
    nota(maria, 2, "2026-04-04", 999, false);                       // a quote moves no stock
    // João: three consignment notes only; Ana: four small ones.
    for (int i = 1; i <= 3; ++i) nota(joao, 3, QStringLiteral("2026-02-0%1").arg(i), 100, true);
    // The sum is 40 and the average 10, small enough for the limit to rest on its floor of 500.
    for (int i = 1; i <= 4; ++i) nota(ana, 3, QStringLiteral("2026-02-0%1").arg(i), 10, true);

    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            // Joins the three labels into one text, so "||" means that the three are blank.
            auto figuras = [&] {
                return QStringList{cad.texto(QStringLiteral("lblSomaConsig")), cad.texto(QStringLiteral("lblMediaConsig")),
                                   cad.texto(QStringLiteral("lblLimiteConsig"))}
                    .join(QLatin1Char('|'));
            };
            EXPECT_EQ(figuras(), QStringLiteral("1.000,00|250,00|833,33"));
            cad.abreAba(QStringLiteral("Observação/Última Compra"));
            const QString g = QStringLiteral("dbgUltimaCompra");
            EXPECT_EQ(cad.titulos(g), (QStringList{"Data", "Nota", "Valor", "Condição", "Espécie", "Vendedor"}));
            // Two rows, newest first: the deleted sale of 70, the quote of 999 and the six
            // consignment notes are absent.
            EXPECT_EQ(cad.coluna(g, QStringLiteral("Data")), (QStringList{"02/04/2026", "10/03/2026"}));
            EXPECT_EQ(cad.coluna(g, QStringLiteral("Valor")), (QStringList{"80,50", "50,00"}));
            EXPECT_EQ(cad.celula(g, 0, QStringLiteral("Condição")) + QLatin1Char('|') + cad.celula(g, 0, QStringLiteral("Espécie")) +
                          QLatin1Char('|') + cad.celula(g, 0, QStringLiteral("Vendedor")),
                      QStringLiteral("A VISTA|DINHEIRO|CARLINHOS"));
            // The purchases page stays open while the record changes, so its grid has to follow
            // the customer without the tab being clicked again.
            cad.clica(QStringLiteral("btnAnterior"));   // João
            EXPECT_EQ(figuras(), QStringLiteral("||"));
            EXPECT_EQ(cad.linhas(g), 0);
            cad.clica(QStringLiteral("btnAnterior"));   // Ana
            EXPECT_EQ(figuras(), QStringLiteral("40,00|10,00|500,00"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        // Row 2 of the list by name, Ana, João, Maria; stepping back from there passes João and
        // then Ana.
        t.clicaCelula(kLista, 2, kNome, 2);
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F5);
    // One register window served the three customers, which rules out a reopening between them.
    EXPECT_EQ(a.amb.dialogos.janelas(), (QStringList{"formCliForBusca", "formCliForCad"}));
}

// A field the user made required with the right button (fields the window left unnamed too): the
// save is refused while it is empty, the choice is kept for the window and can be undone.
TEST(JornadaClientes, CampoTornadoObrigatorioPeloUsuario)
{
    AmbienteClientes a;
    PrincipalTeste principal(a.amb);
    a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.amb.dialogos.naJanela(Tela::roteiro([&](Tela& cad) {
            cad.digita(kNome, QStringLiteral("Clara Nunes"));
            cad.abreAba(QStringLiteral("Dados Adicionais"));
            // Answers the question raised by the right click below, which makes E-mail required.
            a.amb.dialogos.responde(Dialogos::Resposta::Sim);
            cad.clicaDireito(QStringLiteral("E-mail"));
            cad.clica(QStringLiteral("btnSalvar"));
            // Still enabled, so the record is still in edit: the save was refused with the e-mail
            // empty.
            EXPECT_TRUE(cad.habilitado(QStringLiteral("btnSalvar")));
            cad.digita(QStringLiteral("E-mail"), QStringLiteral("clara@exemplo.com.br"));
            cad.tecla(Qt::Key_Return);
            cad.clica(QStringLiteral("btnSalvar"));
            EXPECT_FALSE(cad.habilitado(QStringLiteral("btnSalvar")));
            cad.clica(QStringLiteral("btnAlterar"));
            a.amb.dialogos.responde(Dialogos::Resposta::Sim);
            cad.clicaDireito(QStringLiteral("E-mail"));   // no longer required
            // Cancels the record's editing but not the choice about E-mail, which belongs to the
            // window; its stored row must be gone in the final count.
            cad.clica(QStringLiteral("btnCancelar"));
            cad.clica(QStringLiteral("btnFechar"));
        }));
        t.clica(QStringLiteral("btnNovo"));
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F5);
    const QStringList textos = a.amb.dialogos.textos();
    // The question to require the field, the refusal and the question to release it, in that
    // order. Asserted because the three are then read by index.
    ASSERT_EQ(textos.size(), 3) << textos.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(textos[0], QStringLiteral("O campo \"E-mail\" passará a ser obrigatório nesta janela.\nConfirma?"));
    EXPECT_EQ(textos[1], QStringLiteral("Existe 1 campo necessário vazio!\nPreencha o campo destacado para realizar o cadastro!"));
    EXPECT_EQ(textos[2], QStringLiteral("O campo \"E-mail\" deixará de ser obrigatório nesta janela.\nConfirma?"));
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM SYS_CAMPOREQUERIDO WHERE FORMULARIO = 'formCliForCad'")), 0);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM CLF_CLIFOR WHERE EMAIL = 'clara@exemplo.com.br'")), 1);
}
