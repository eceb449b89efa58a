// The registers of the events trade opened from the main menu: halls take consecutive keys from
// their counter and every change is in the database at once.
#include "framework/formCadGrid.h"
#include "registers/clientes/dmCLF.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/dmPRO.h"
#include "tests/sales/AmbienteVenda.h"
#include "tests/support/Tela.h"

#include <QCheckBox>
#include <QTime>
#include <gtest/gtest.h>

// Each window handler is queued before the menu call that opens its window, and its checks run
// while that call is in progress. The SELECT after each call therefore reads what the closed
// window left in the database.
TEST(RegistrosEvento, SaloesEPromotersPeloMenu)
{
    AmbienteVenda a;
    TdmPRO pro;
    PrincipalTeste principal(a);
    a.dialogos.naJanela([&](QDialog& j) {
        Tela t(&j);
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Salão de Festas/Igrejas"));
        // The rows go straight into the dataset behind the window instead of being typed into the
        // grid, so the row count taken from dbgCadastro also shows that the grid follows the
        // dataset.
        DataSet* ds = dmPRO->cdsSalao;
        for (const char* nome : {"IGREJA MATRIZ", "SALÃO AZUL"}) {
            ds->Append();
            ds->FieldByName(QStringLiteral("NOME")).SetValue(QString::fromUtf8(nome));
            ds->Post();
        }
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCadastro")), 2);
        // Delete works on the current row, so the cursor has to be moved to the church first;
        // after the loop it need not be there.
        ds->Locate(QStringLiteral("NOME"), QStringLiteral("IGREJA MATRIZ"));
        ds->Delete();
        return 0;
    });
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Serviços em Festas/Eventos"),
                    QStringLiteral("Salão de Festas/Igrejas")});
    // LIST joins the names of all rows, so a result of exactly one name proves two things at once:
    // the deletion reached the table and the other hall survived.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT LIST(NOME) FROM PRO_SALAOEVENTO")), QStringLiteral("SALÃO AZUL"));
    // The surviving hall was posted last, so its key must be the last one handed out. If the two
    // halls got 1 and 2, PegaCodigo must now return 3, and 3 - 1 = 2 matches. Deleting the first
    // hall gives no key back.
    EXPECT_EQ(a.valor(QStringLiteral("SELECT CODSALAOEVENTO FROM PRO_SALAOEVENTO")).toInt(), a.sys.PegaCodigo(QStringLiteral("CODSALAOEVENTO")) - 1);
    a.dialogos.naJanela([&](QDialog& j) {
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Promoter"));
        dmPRO->cdsPromoter->Append();
        dmPRO->cdsPromoter->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("JOÃO EVENTOS"));
        dmPRO->cdsPromoter->Post();
        return 0;
    });
    principal.menu({QStringLiteral("Arquivos"), QStringLiteral("Diversos"), QStringLiteral("Serviços em Festas/Eventos"), QStringLiteral("Promoter")});
    EXPECT_EQ(a.texto(QStringLiteral("SELECT NOME FROM PRO_PROMOTER WHERE CODPROMOTER > 0")), QStringLiteral("JOÃO EVENTOS"));
}

// The vehicle check list of a workshop's service order, on its page of the note window as the menu
// opens it: written by "Gravar" on the stored note being changed, shown again with the note.
TEST(RegistrosEvento, CheckListDoVeiculoNaOrdemDeServico)
{
    AmbienteVenda a;
    const int os = a.tipoNota(QStringLiteral("ORDEM DE SERVIÇO"));
    const int cli = a.cliente(QStringLiteral("DONO DO CARRO"));
    a.executa(QStringLiteral("UPDATE GER_TIPONOTA SET TIPOPS = 'S' WHERE CODTIPONOTA = ?"), {os});
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (78, 'OFICINA MECANICA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("78"));
    // The trade, the note type and this parameter are all stored before the main window is built,
    // so the note window finds them whenever it reads them.
    a.parametro(QStringLiteral("VE_CKLIST_OS"), QStringLiteral("SIM"));
    PrincipalTeste principal(a);
    NovaNotaPelaLista(a.dialogos);   // F7 opens the sale list first
    // Queued handlers are used in the order the windows open: the one from NovaNotaPelaLista takes
    // the sale list, and this one takes the note window that follows.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("ORDEM DE SERVIÇO"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cli));
        t.tecla(Qt::Key_Return);
        // The note is saved before the check list is touched, because the list is kept under the
        // note's ID_MOVIMENTO.
        t.tecla(Qt::Key_S, Qt::AltModifier);
        t.abreAba(QStringLiteral("7 - Check-List"));
        // Saving leaves the note displayed but not in edit, and in that state the check list
        // cannot be written. "Alterar" has to come first.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnGravarCkList")));
        t.clica(QStringLiteral("Alterar"));
        t.abreAba(QStringLiteral("7 - Check-List"));
        // TRIANGULO is deliberately not marked: it sits between the two marked boxes in the final
        // query, so a mix-up of columns or of marked and unmarked values would change the result.
        t.marca(QStringLiteral("EXTINTOR"), true);
        t.marca(QStringLiteral("ESTEPE"), true);
        t.digita(QStringLiteral("dbmSituacaoVisual"), QStringLiteral("RISCO NA PORTA"));
        t.escolhe(QStringLiteral("cbCombustivelChegada"), QStringLiteral("1/4"));
        t.clica(QStringLiteral("btnGravarCkList"));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        // Read after the note has been saved again, so the mark must have survived the return from
        // edit to display.
        EXPECT_TRUE(t.widget<QCheckBox>(QStringLiteral("ESTEPE"))->isChecked());
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
    // The three boxes are joined without separators: EXTINTOR 1, TRIANGULO 0, ESTEPE 1 gives 101.
    // The fuel choice "1/4" is stored as the code 1, not as its text. In SQL a null operand makes
    // the whole concatenation null, so the unmarked box must be stored as 0 rather than left null.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT EXTINTOR || TRIANGULO || ESTEPE || '|' || SITUACAO_VISUAL || '|' || COMBUSTIVEL_CHEGADA "
                                     "FROM ENS_MOVIMENTO_CKLIST WHERE ID_MOVIMENTO = ?"),
                      {a.ultimaNota()}),
              QStringLiteral("101|RISCO NA PORTA|1"));
}

namespace {

// A new sale note of a registered customer from the menu (F7, the list's "Novo"); `passos` go on.
void novaVendaDoCliente(AmbienteVenda& a, int cliente, const std::function<void(Tela&)>& passos)
{
    // The main window lives only inside this helper, so callers must store note types, customers
    // and parameters before the call, and can query the saved note once it returns.
    PrincipalTeste principal(a);
    NovaNotaPelaLista(a.dialogos);
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblcbTipoLan"), QStringLiteral("VENDA"));
        t.tecla(Qt::Key_Return);
        t.digita(QStringLiteral("edtCliente"), QString::number(cliente));
        t.tecla(Qt::Key_Return);
        // At this point the customer is entered and the note is still being typed. The helper does
        // not save, so `passos` must do it with Alt+S before returning. A failed ASSERT inside
        // `passos` leaves only that lambda, so the Escape below is still sent.
        passos(t);
        t.tecla(Qt::Key_Escape);
    }));
    principal.tecla(Qt::Key_F7);
}

} // namespace

// A photography business: the event's box comes after the buyer; a day that already has active
// appointments lists them and empties the date; a free day is kept with the note.
TEST(RegistrosEvento, DataDoEventoConfereOsAgendamentosDoDia)
{
    AmbienteVenda a;
    TdmCLF clf;
    a.tipoNota(QStringLiteral("VENDA"));
    const int cli = a.cliente(QStringLiteral("NOIVOS SILVA"));
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (60, 'FOTOGRAFIA E FILMAGEM')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("60"));
    const QDate cheio(2027, 5, 22);
    const QString agenda = QStringLiteral("INSERT INTO PRO_AGENDAMENTO (ID_AGENDAMENTO, DATA, HORA, DETALHAMENTO, STATUS) VALUES (?, ?, ?, ?, ?)");
    // The evening appointment is inserted before the morning one, so the expected notice, with
    // 10:00 ahead of 19:30, proves that the list is ordered by time and not by insertion.
    a.executa(agenda, {1, cheio, QTime(19, 30), QStringLiteral("CASAMENTO ANA E RUI"), QStringLiteral("A")});
    a.executa(agenda, {2, cheio, QTime(10, 0), QStringLiteral("BATIZADO"), QStringLiteral("A")});
    // Status "C" on the full day and an active appointment on the following day must both be
    // absent from the notice, which covers the status filter and the date filter separately.
    a.executa(agenda, {3, cheio, QTime(15, 0), QStringLiteral("DESMARCADO"), QStringLiteral("C")});
    a.executa(agenda, {4, cheio.addDays(1), QTime(9, 0), QStringLiteral("OUTRO DIA"), QStringLiteral("A")});
    novaVendaDoCliente(a, cli, [&](Tela& t) {
        t.digita(QStringLiteral("dbeComprador"), QStringLiteral("ANA"));
        // Leaving the buyer for the goods grid is what brings up the event box, and the focus
        // lands on its date instead of on the grid.
        t.foca(QStringLiteral("dbgProdutos"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbEvento")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDtEvento"));
        // Only the digits 22052027 are typed; the field's mask supplies the slashes, as the check
        // on 22/05/2027 confirms.
        t.digita(QStringLiteral("dbeDtEvento"), cheio.toString(QStringLiteral("ddMMyyyy")));
        t.digita(QStringLiteral("dbeEvento"), QStringLiteral("CASAMENTO"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeDtEvento")), cheio.toString(QStringLiteral("dd/MM/yyyy")));
        t.clica(QStringLiteral("BitBtn5"));
        // Stops here when no notice was shown, because last() must not be called on an empty list.
        ASSERT_FALSE(a.dialogos.textos().isEmpty());
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Já existem agendamentos para esta data! Confira!!!\r\r"
                                                             "22/05/27 10:00 - BATIZADO\r22/05/27 19:30 - CASAMENTO ANA E RUI\r"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbEvento")));
        EXPECT_EQ(t.focado(), QStringLiteral("dbeDtEvento"));
        // An emptied masked date reads as its blanks, not as an empty string.
        EXPECT_EQ(t.texto(QStringLiteral("dbeDtEvento")), QStringLiteral("__/__/____"));
        // The list of shown texts keeps growing, so its size is noted here and compared after the
        // second attempt to prove that the free day raised no further notice.
        const int avisos = a.dialogos.textos().size();
        // 21 May 2027 has no appointment. The event name is not typed again: CASAMENTO in the
        // final query shows that refusing the first date cleared the date alone.
        t.digita(QStringLiteral("dbeDtEvento"), cheio.addDays(-1).toString(QStringLiteral("ddMMyyyy")));
        t.clica(QStringLiteral("BitBtn5"));
        EXPECT_EQ(a.dialogos.textos().size(), avisos);
        EXPECT_FALSE(t.visivel(QStringLiteral("gbEvento")));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
    });
    EXPECT_EQ(a.texto(QStringLiteral("SELECT DTEVENTO || '|' || EVENTO FROM ENS_MOVIMENTO_EVENTO WHERE ID_MOVIMENTO = ?"), {a.ultimaNota()}),
              QStringLiteral("2027-05-21|CASAMENTO"));
}

// The publicity channel "CLIENTE" asks for the customer who recommended the sale, kept with the
// note; another channel has nobody.
TEST(RegistrosEvento, ClienteQueIndicouAVenda)
{
    AmbienteVenda a;
    TdmCLF clf;
    a.tipoNota(QStringLiteral("VENDA"));
    const int cli = a.cliente(QStringLiteral("COMPRADORA NOVA"));
    const int ana = a.cliente(QStringLiteral("ANA INDICADORA"));
    // BRUNO exists only to be filtered out of the search below.
    a.cliente(QStringLiteral("BRUNO"));
    a.executa(QStringLiteral("INSERT INTO GER_DIVULGACAO (CODDIVULGACAO, NOME) VALUES (1, 'CLIENTE')"));
    a.executa(QStringLiteral("INSERT INTO GER_DIVULGACAO (CODDIVULGACAO, NOME) VALUES (2, 'RADIO')"));
    novaVendaDoCliente(a, cli, [&](Tela& t) {
        t.abreAba(QStringLiteral("2 - Dados Adicionais"));
        t.abreAba(QStringLiteral("Informações Complementares"));
        // The channel without a recommender is tried first, to show that the box stays hidden and
        // the recommender's id stays 0 until CLIENTE is chosen.
        t.escolhe(QStringLiteral("dblDivulgacao"), QStringLiteral("RADIO"));
        // The choice is acted on when the focus leaves the channel box, hence the move to another
        // field after each selection.
        t.foca(QStringLiteral("dbmOBS"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbIndicacaoVenda")));
        EXPECT_EQ(t.texto(QStringLiteral("id_CLIFOR_INDICOU")), QStringLiteral("0"));
        t.escolhe(QStringLiteral("dblDivulgacao"), QStringLiteral("CLIENTE"));
        t.foca(QStringLiteral("dbmOBS"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Informe o cliente que indicou esta venda"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbIndicacaoVenda")));
        EXPECT_EQ(t.focado(), QStringLiteral("editBuscaClienteIndicacao"));
        // A lower-case fragment from the middle of the name must be enough: "indic" finds ANA
        // INDICADORA and neither of the other two customers.
        t.digita(QStringLiteral("editBuscaClienteIndicacao"), QStringLiteral("indic"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbGridClienteSelecionou"), QStringLiteral("Cliente")), QStringList{QStringLiteral("ANA INDICADORA")});
        t.clicaCelula(QStringLiteral("dbGridClienteSelecionou"), 0, QStringLiteral("Cliente"));
        EXPECT_EQ(t.texto(QStringLiteral("id_CLIFOR_INDICOU")), QString::number(ana));
        t.clica(QStringLiteral("btnSalvarClienteIndicacao"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbIndicacaoVenda")));
        t.tecla(Qt::Key_S, Qt::AltModifier);
        EXPECT_FALSE(t.habilitado(QStringLiteral("Salvar")));
    });
    // Channel code 1 is CLIENTE, so the replaced RADIO choice must leave no trace, and the second
    // part is the id of the customer clicked in the grid.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT CODDIVULGACAO || '|' || ID_CLIFOR_INDICOU FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                      {a.ultimaNota()}),
              QStringLiteral("1|%1").arg(ana));
}

// The buyer's name of a stored note changes in its own box, the note not put in edit; "Cancela"
// changes nothing.
TEST(RegistrosEvento, AlteraOCompradorDaNotaGravada)
{
    AmbienteVenda a;
    TdmCLF clf;
    a.tipoNota(QStringLiteral("VENDA"));
    const int cli = a.cliente(QStringLiteral("EMPRESA X"));
    novaVendaDoCliente(a, cli, [&](Tela& t) {
        t.digita(QStringLiteral("dbeComprador"), QStringLiteral("JOSE"));
        EXPECT_FALSE(t.habilitado(QStringLiteral("SpeedButton11")));   // while the note is typed the box is the buyer's own
        t.tecla(Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(t.habilitado(QStringLiteral("SpeedButton11")));
        // The answer has to be queued before the click, since the question is asked while the
        // click is being handled. With "no", the box must not open.
        a.dialogos.responde(Dialogos::Resposta::Nao);
        t.clica(QStringLiteral("SpeedButton11"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbComprador")));
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("SpeedButton11"));
        EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Alterar nome do comprador?"));
        ASSERT_TRUE(t.visivel(QStringLiteral("gbComprador")));
        EXPECT_EQ(t.texto(QStringLiteral("dbComprador2")), QStringLiteral("JOSE"));
        t.digita(QStringLiteral("dbComprador2"), QStringLiteral("MARIA"));
        // BitBtn7 leaves the box without applying it: MARIA was typed, yet the note still shows
        // JOSE.
        t.clica(QStringLiteral("BitBtn7"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeComprador")), QStringLiteral("JOSE"));
        // The question comes up at every click of SpeedButton11, so each opening needs its own
        // answer.
        a.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("SpeedButton11"));
        t.digita(QStringLiteral("dbComprador2"), QStringLiteral("MARIA"));
        t.clica(QStringLiteral("BitBtn6"));
        EXPECT_FALSE(t.visivel(QStringLiteral("gbComprador")));
        EXPECT_EQ(t.texto(QStringLiteral("dbeComprador")), QStringLiteral("MARIA"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("Alterar")));   // not left in edit
    });
    // The note was not saved again after the change, so finding MARIA here proves that BitBtn6
    // wrote the name to the database by itself.
    EXPECT_EQ(a.texto(QStringLiteral("SELECT COMPRADOR FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {a.ultimaNota()}), QStringLiteral("MARIA"));
}
