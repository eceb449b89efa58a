// The count windows as the user meets them, opened from the main menu: typing a page, the
// adjustment, the products nobody counted, the label export; the consultation; the purge and the
// restore of the saved balances.
#include "stock/RotinasBalanco.h"
#include "stock/RotinasEstoque.h"
#include "stock/etiquetas/Etiquetas.h"
#include "tests/stock/AmbienteMovimento.h"
#include "tests/support/Tela.h"

#include <QAction>
#include <QDialog>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// Shared data for the tests below, built on the movement environment: a purchase note type, the
// grade UN and the user ANA with the password a-1. Each test creates its own, so ids, settings and
// balances start afresh, and the tests pass products and settings through it before they open a
// window.
struct AmbienteJanelasBalanco : AmbienteMovimento {
    // Ids filled by the constructor. The tests compare them with what the windows write, such as
    // `ana` with the seller of the adjustment, and `un` names the grade whose balance is read.
    int compra = 0, un = 0, ana = 0;
    AmbienteJanelasBalanco()
    {
        compra = tipoNota(QStringLiteral("COMPRA"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("E"));
        un = grade(QStringLiteral("UN"));
        // The setting holds the grade's id as text, so UN has to be created before this line.
        parametro(QStringLiteral("GE_GRADE_UNICA"), QString::number(un));
        ana = criaUsuario(QStringLiteral("ANA"), QStringLiteral("a-1"), 1);
    }
    // Creates a product that has the grade UN and gives it its opening balance through a purchase
    // item, not by writing the balance. The balance therefore survives later re-computations:
    // produto("PREGO", 10) makes one item of 10, and a count of 7 then shows a difference of -3.
    // Returns the product's id.
    int produto(const QString& nome, double saldo)
    {
        const int id = mercadoria(nome);
        linhaGrade(id, un);
        // A zero balance gets no movement at all, so the product exists with its grade but without
        // history.
        if (saldo != 0) item(movimento(QStringLiteral("2"), compra), id, saldo, un);
        // The balance comes from the movement items, so it is computed after the item is in place;
        // the windows compare the counts with it.
        ReprocessaSaldoMercadoria(id);
        return id;
    }
};

// Menu path from the main window down to the count, shared by digitaPagina and the long page test.
// It must match the menu captions, accents included.
const QStringList kBalanco{QStringLiteral("Estoque"), QStringLiteral("Balanço"), QStringLiteral("Lançar Balanço")};

// ANA opens the count from the menu and confirms page 1 counted by herself; `passos` type it.
void digitaPagina(AmbienteJanelasBalanco& amb, const std::function<void(Tela&)>& passos)
{
    PrincipalTeste principal(amb);
    // Level 2 makes the menu ask for the password, and that tells the window who is typing.
    // Without this right the menu refuses to open the count, as
    // PaginaDigitadaAcertadaNaoLancadasZeradasEEtiquetas shows.
    amb.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Gerenciar Saldos"), QStringLiteral("Lançar Balanço"), 2);
    // Answers are queued before the menu is called, because the dialogs appear while menu() is
    // still running. The password comes first, then the script that drives the count window.
    amb.dialogos.digita(QStringLiteral("a-1"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.escolhe(QStringLiteral("dblConferente"), QStringLiteral("ANA"));
        t.digita(QStringLiteral("edtPagina"), QStringLiteral("1"));
        t.clica(QStringLiteral("Confirmar"));
        passos(t);
        // The helper closes the window itself, so `passos` must leave it open and back in a state
        // where this button can be clicked. Several tests end with "Cancela" for that reason.
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu(kBalanco);
    // An answer left in the queue means a dialog that was expected never appeared, so `passos` has
    // to queue exactly what its steps will consume.
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}

// Writes the id with leading zeros up to six digits, as the label codes carry it: 42 becomes
// "000042". The width is a minimum, so a longer id would not be cut.
QString seisDigitos(int id) { return QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')); }

} // namespace

// Label codes of the product id and the grade name: each reading is a line of quantity 1 in that
// grade at once; a code that names no product or grade of it is refused and cleared.
TEST(JanelasBalanco, CodigoComGradePeloNomeLancaCadaLeituraNaGradeCerta)
{
    AmbienteJanelasBalanco amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 10);
    // PREGO now has two grades, UN and AZUL, so the grade must really come from the code.
    const int azul = amb.grade(QStringLiteral("AZUL"));
    amb.linhaGrade(prego, azul);
    // VERDE exists but is not linked to PREGO. The refusal below thus tests the link between
    // product and grade, not merely an unknown name.
    amb.grade(QStringLiteral("VERDE"));
    for (const char* p : {"VE_GRADE_ALFA", "GE_TRABALHA_GRADE"}) amb.parametro(QLatin1String(p), QStringLiteral("S"));
    // Together with the two grade settings above, this makes a reading enter its line without
    // waiting for a quantity; the other tests leave it unset and have to type one.
    amb.parametro(QStringLiteral("ES_QTE_BALANCO"), QStringLiteral("2"));
    digitaPagina(amb, [&](Tela& t) {
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnAltera")));
        t.digita(QStringLiteral("edtCodigo"), seisDigitos(prego) + QStringLiteral("AZUL"));
        t.tecla(Qt::Key_Return);
        // The same code in lower case and ended by Tab instead of Enter: the grade name is matched
        // without regard to case, and either key ends a reading.
        t.digita(QStringLiteral("edtCodigo"), seisDigitos(prego) + QStringLiteral("azul"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Grade")), QStringList{QStringLiteral("AZUL")});
        // Two readings of 1 add up to 2 on a single row, not two rows of 1.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), QStringList{QStringLiteral("2,00")});
        // The field is empty and still has the focus, so a reader can send the next code without
        // anyone touching the window.
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QString());

        // The first code has a letter among its six id digits and is called invalid. The others
        // are well formed but lead nowhere: a grade PREGO lacks, no grade at all, and an id 100
        // above PREGO's, which no product here has.
        const struct {
            QString codigo, mensagem;
        } recusados[] = {
            {QStringLiteral("00A001AZUL"), QStringLiteral("Código Inválido!")},
            {seisDigitos(prego) + QStringLiteral("VERDE"), QStringLiteral("Código não encontrado!")},   // not a grade of it
            {seisDigitos(prego), QStringLiteral("Código não encontrado!")},
            {seisDigitos(prego + 100) + QStringLiteral("AZUL"), QStringLiteral("Código não encontrado!")},
        };
        for (const auto& r : recusados) {
            t.digita(QStringLiteral("edtCodigo"), r.codigo);
            t.tecla(Qt::Key_Tab);
            EXPECT_EQ(amb.dialogos.textos().last(), r.mensagem) << r.codigo.toStdString();
            EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QString()) << r.codigo.toStdString();
        }
        // The four refused codes added nothing: the count is still the 2 from the accepted
        // readings.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), QStringList{QStringLiteral("2,00")});
    });
    // The sum is also what was stored: one row for PREGO in AZUL with a new balance of 2, read
    // after the window has closed.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_BALANCO WHERE ID_MERCADORIA = ? AND CODGRADE = ? AND NOVOSALDOF = 2"),
                        {prego, azul})
                  .toInt(),
              1);
}

// Where barcodes are read, the space bar switches the code to the alternative one (here the
// system code) and back after the line; without the setting the space is typed.
TEST(JanelasBalanco, BarraDeEspacoAlternaOCodigoLido)
{
    AmbienteJanelasBalanco amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 10);
    const int barras = amb.tipoCodigo(QStringLiteral("BARRAS"));
    amb.codigo(prego, barras, QStringLiteral("7891000100103"));
    // The setting points to the code type by its id, so the type is created first and the
    // product's barcode is filed under it.
    amb.parametro(QStringLiteral("VE_CODIGO_BARRA"), QString::number(barras));
    // With 4 the field expects barcodes, which is why the system code typed first is refused.
    amb.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("4"));
    amb.parametro(QStringLiteral("ES_COD_ALTERN_BAL"), QStringLiteral("S"));
    digitaPagina(amb, [&](Tela& t) {
        EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Código"));
        // The system code read as a barcode is no barcode.
        t.digita(QStringLiteral("edtCodigo"), QString::number(prego));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Código de Barra Inválido!"));

        // The space only acts as a switch when the code field receives it, so the focus is put
        // back after the refusal message.
        t.foca(QStringLiteral("edtCodigo"));
        t.tecla(Qt::Key_Space);
        EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Cód.Alternativo"));
        // The space was taken as a command and did not end up in the field.
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QString());
        t.digita(QStringLiteral("edtCodigo"), QString::number(prego));
        t.tecla(Qt::Key_Return);
        // Enter looks the code up and waits for the quantity: nothing is added yet.
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("PREGO"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtQuantidade"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 0);
        t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("6"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), QStringList{QStringLiteral("6,00")});
        // The switch lasts for one line. After the quantity is added the label is back to
        // "Código", so the barcode typed next is accepted without another space.
        EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Código"));

        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("7891000100103"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("PREGO"));
        t.clica(QStringLiteral("Cancela"));
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QString());

        // Changed while the window is open: the setting is looked at when the key is pressed, not
        // just when the window opens.
        amb.parametro(QStringLiteral("ES_COD_ALTERN_BAL"), QStringLiteral("N"));
        t.foca(QStringLiteral("edtCodigo"));
        t.tecla(Qt::Key_Space);
        EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Código"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QStringLiteral(" "));
        // Clears the typed blank, so that the helper closes the window with nothing pending.
        t.clica(QStringLiteral("Cancela"));
    });
}

// The product found by its description or its system code, and the field the cursor goes back to
// after each line (read at each line).
TEST(JanelasBalanco, DescricaoECodigoDoSistemaEOCursorDepoisDeCadaLinha)
{
    AmbienteJanelasBalanco amb;
    const int martelo = amb.produto(QStringLiteral("MARTELO"), 4);
    const int prego10 = amb.produto(QStringLiteral("PREGO 10"), 10);
    amb.produto(QStringLiteral("PREGO 12"), 10);
    // With 1 the code field shows the system code, padded by the mask below to five digits. The
    // field dbCodigo shows the same id without zeros.
    amb.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("1"));
    amb.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("99999"));
    // The values tried in this test: 2 sends the cursor to the description, 1 to the system code,
    // and empty to the code field.
    amb.parametro(QStringLiteral("ES_BALANCO_FOCO"), QStringLiteral("2"));
    digitaPagina(amb, [&](Tela& t) {
        EXPECT_EQ(t.focado(), QStringLiteral("dbeProduto"));
        // One product begins with "mart", whatever the case, so it is taken at once without a list
        // to choose from. Two begin with PREGO, which is the other case further down.
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("mart"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("MARTELO"));
        EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), QStringLiteral("%1").arg(martelo, 5, 10, QLatin1Char('0')));
        EXPECT_EQ(t.texto(QStringLiteral("dbCodigo")), QString::number(martelo));
        EXPECT_EQ(t.focado(), QStringLiteral("edtQuantidade"));
        t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("3"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.focado(), QStringLiteral("dbeProduto"));

        // Several begin so: the list of similar products chooses; closed, the cursor stays.
        amb.dialogos.naJanela([](QDialog&) { return int(QDialog::Rejected); });
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("PREGO"));
        t.tecla(Qt::Key_Tab);
        // focusWidget() gives the child that keeps the focus inside this window, even if the
        // window itself is not the active one at that moment.
        EXPECT_EQ(t.janela()->focusWidget()->objectName(), QStringLiteral("dbeProduto"));   // when the list closes
        EXPECT_EQ(t.texto(QStringLiteral("dbCodigo")), QString());
        // Esc clears what was typed and leaves the window open.
        t.tecla(Qt::Key_Escape);
        EXPECT_TRUE(t.janela()->isVisible());
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QString());
        t.digita(QStringLiteral("dbeProduto"), QStringLiteral("SERROTE"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Mercadoria não encontrada!"));
        // A description that matches nothing sends the cursor to the code field, although the
        // setting still says 2.
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));

        // Takes effect on the next line added, without reopening the window. The cursor then goes
        // to dbCodigo after "Adicionar".
        amb.parametro(QStringLiteral("ES_BALANCO_FOCO"), QStringLiteral("1"));
        t.digita(QStringLiteral("dbCodigo"), QString::number(prego10 + 100));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Código não encontrado!"));
        t.digita(QStringLiteral("dbCodigo"), QString::number(prego10));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("PREGO 10"));
        t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("9"));
        t.clica(QStringLiteral("Adicionar"));
        EXPECT_EQ(t.focado(), QStringLiteral("dbCodigo"));
        // The refused and cancelled searches left no rows: just MARTELO with 3 and PREGO 10 with
        // 9, in the order they were added.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), (QStringList{"3,00", "9,00"}));

        amb.parametro(QStringLiteral("ES_BALANCO_FOCO"), QString());
        // Cancelling also places the cursor by the setting, so the empty value can be checked
        // without adding a third line.
        t.clica(QStringLiteral("Cancela"));
        EXPECT_EQ(t.focado(), QStringLiteral("edtCodigo"));
    });
}

// Codes typed with the grade: the grade after the product's digits (its number, or its name with
// letter grades) is chosen in the grade box and the code shown whole; a grade the product does not
// have is refused, unless the product has a single grade.
TEST(JanelasBalanco, GradeTiradaDoCodigoComGrade)
{
    // Both ways of writing the grade run the same steps, each with a new environment, so the count
    // of the first run cannot show up in the second.
    for (const bool letras : {false, true}) {
        SCOPED_TRACE(letras ? "grade pelo nome" : "grade pelo número");
        AmbienteJanelasBalanco amb;
        const int prego = amb.produto(QStringLiteral("PREGO"), 10);
        const int martelo = amb.produto(QStringLiteral("MARTELO"), 4);
        // VIOLETA is linked to PREGO below, which then has two grades. AZUL is linked to neither
        // product, and MARTELO keeps UN as its single grade; the two refusal cases depend on this.
        const int violeta = amb.grade(QStringLiteral("VIOLETA")), azul = amb.grade(QStringLiteral("AZUL"));
        amb.linhaGrade(prego, violeta);
        amb.parametro(QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("S"));
        amb.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("3"));
        // The part after the dash tells how the grade is written: letters for the name, digits for
        // the number. VIOLETA has seven letters against five in the mask and is still expected
        // whole.
        amb.parametro(QStringLiteral("GE_MASCARA_GRADE"), letras ? QStringLiteral("99999-aaaaa") : QStringLiteral("99999-999"));
        // Builds the code as it is typed. For product 7 and grade 3 it gives "00007003" by number,
        // and "00007-violeta" by name.
        const auto codigo = [letras](int id, int grade, const QString& nome) {
            return QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')) +
                   (letras ? QStringLiteral("-") + nome : QStringLiteral("%1").arg(grade, 3, 10, QLatin1Char('0')));
        };
        digitaPagina(amb, [&](Tela& t) {
            t.digita(QStringLiteral("edtCodigo"), codigo(prego, violeta, QStringLiteral("violeta")));
            t.tecla(Qt::Key_Tab);
            EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QStringLiteral("VIOLETA"));
            // By number the field shows what was typed. By name it is rewritten in the label form,
            // with six id digits, no dash and the grade in capitals: "00007-violeta" becomes
            // "000007VIOLETA".
            EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), letras ? seisDigitos(prego) + QStringLiteral("VIOLETA")
                                                                   : QStringLiteral("%1%2").arg(prego, 5, 10, QLatin1Char('0')).arg(violeta, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(t.focado(), QStringLiteral("dblGrade"));
            t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("4"));
            t.clica(QStringLiteral("Adicionar"));
            EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Grade")), QStringList{QStringLiteral("VIOLETA")});

            // PREGO has two grades and AZUL is neither of them, so there is nothing to fall back
            // on and the code is refused.
            t.digita(QStringLiteral("edtCodigo"), codigo(prego, azul, QStringLiteral("AZUL")));
            t.tecla(Qt::Key_Tab);
            EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Grade inválida!"));
            // The same wrong grade on MARTELO is passed over, because UN is the one grade it can
            // be.
            t.digita(QStringLiteral("edtCodigo"), codigo(martelo, azul, QStringLiteral("AZUL")));
            t.tecla(Qt::Key_Tab);
            EXPECT_EQ(t.texto(QStringLiteral("dblGrade")), QStringLiteral("UN"));
            t.clica(QStringLiteral("Cancela"));
        });
    }
}

// The code field's edit mask follows the preferred code: the system code takes its digits only; the
// code with its grade is read straight through as a label gives it (no mask with literals), and so
// is the alternative code and a barcode.
TEST(JanelasBalanco, MascaraDoCampoDeCodigoPeloCodigoPreferido)
{
    // One row per preferred code: the settings to store, what is typed, and what the field must
    // show afterwards.
    struct Caso {
        const char* preferido;
        const char* mascaraCodigo;
        const char* mascaraGrade;
        int digitosId;
        QString digitado;     // %1: the product's id with `digitosId` digits
        QString mostrado;
        bool alterna = false; // then the space bar, and the same text typed again
        QString mostradoAlternativo;
    };
    // In the first row an id 7 is typed as "a0007xx987". The mask "9999" skips the letter, takes
    // 0007 and has no room for the rest, so "0007" is shown. In the other two rows the text must
    // come back as typed.
    const QList<Caso> casos{
        {"1", "9999", "", 4, QStringLiteral("a%1xx987"), QStringLiteral("%1"), false, QString()},
        {"3", "", "99999-999", 5, QStringLiteral("%1001"), QStringLiteral("%1001"), true, QStringLiteral("%1001")},
        {"4", "", "", 5, QStringLiteral("7891000%1"), QStringLiteral("7891000%1"), false, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.preferido);
        AmbienteJanelasBalanco amb;
        const int prego = amb.produto(QStringLiteral("PREGO"), 10);
        amb.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QLatin1String(c.preferido));
        amb.parametro(QStringLiteral("GE_MASCARA_CODIGO"), QLatin1String(c.mascaraCodigo));
        amb.parametro(QStringLiteral("GE_MASCARA_GRADE"), QLatin1String(c.mascaraGrade));
        amb.parametro(QStringLiteral("ES_COD_ALTERN_BAL"), QStringLiteral("S"));
        // The id is padded to the width the row expects, four digits for the "9999" mask and five
        // otherwise, so the same text can go into the typed and the expected side.
        const QString id = QStringLiteral("%1").arg(prego, c.digitosId, 10, QLatin1Char('0'));
        digitaPagina(amb, [&](Tela& t) {
            t.digita(QStringLiteral("edtCodigo"), c.digitado.arg(id));
            EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")).trimmed(), c.mostrado.arg(id));
            if (c.alterna) {
                t.foca(QStringLiteral("edtCodigo"));
                t.tecla(Qt::Key_Space);
                EXPECT_EQ(t.texto(QStringLiteral("lblCodigo")), QStringLiteral("Cód.Alternativo"));
                t.digita(QStringLiteral("edtCodigo"), c.digitado.arg(id));
                EXPECT_EQ(t.texto(QStringLiteral("edtCodigo")), c.mostradoAlternativo.arg(id));
            }
            t.clica(QStringLiteral("Cancela"));
        });
    }
}

// "Somente do Conferente" of the print panel is cleared by Delete or Backspace.
TEST(JanelasBalanco, DeleteEBackspaceLimpamOConferenteDaImpressao)
{
    AmbienteJanelasBalanco amb;
    digitaPagina(amb, [&](Tela& t) {
        t.clica(QStringLiteral("BtnImprimir"));
        t.clica(QStringLiteral("rbTodasPaginas"));
        // The counter is chosen again for each key, since the previous key has just emptied the
        // box. The focus is then set explicitly so that the key reaches it.
        for (int tecla : {Qt::Key_Delete, Qt::Key_Backspace}) {
            t.escolhe(QStringLiteral("dblConf2"), QStringLiteral("ANA"));
            t.foca(QStringLiteral("dblConf2"));
            t.tecla(tecla);
            EXPECT_EQ(t.texto(QStringLiteral("dblConf2")), QString()) << tecla;
        }
        // Object names are case-sensitive: this button belongs to the print panel, while
        // btnFechar, clicked afterwards by digitaPagina, closes the window.
        t.clica(QStringLiteral("BtnFechar"));
    });
}

// Takes one count from start to finish: the menu without its password, a page with PREGO, the
// adjustment, then MARTELO as the product nobody counted, and its label. It opens the window
// itself instead of using digitaPagina, because it also checks the refusals before the page is
// confirmed.
TEST(JanelasBalanco, PaginaDigitadaAcertadaNaoLancadasZeradasEEtiquetas)
{
    AmbienteJanelasBalanco amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 10);
    const int martelo = amb.produto(QStringLiteral("MARTELO"), 4);
    PrincipalTeste principal(amb);

    // Released without a password the typist would be unknown.
    principal.menu(kBalanco);
    // The refusal comes before any window is opened; there is just the message.
    EXPECT_TRUE(amb.dialogos.janelas().isEmpty());
    EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("O menu \"Lançar Balanço\" tem que estar configurado")));
    EXPECT_TRUE(amb.dialogos.textos().last().endsWith(QStringLiteral("abra Usuários › Cadastro do Perfil e marque \"Pedir Senha\" no menu.")));

    // Granted after the main window was built, and the next menu call already honours it.
    amb.defineDireito(1, QStringLiteral("formPrincipal"), QStringLiteral("Gerenciar Saldos"), QStringLiteral("Lançar Balanço"), 2);
    amb.dialogos.digita(QStringLiteral("a-1"));
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        EXPECT_EQ(t.janela()->windowTitle(), QStringLiteral("Balanço - Digitador: ANA"));
        // A page needs its counter.
        t.digita(QStringLiteral("edtPagina"), QStringLiteral("1"));
        t.clica(QStringLiteral("Confirmar"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Todos os dados são obrigatórios!"));
        t.escolhe(QStringLiteral("dblConferente"), QStringLiteral("ANA"));
        t.clica(QStringLiteral("Confirmar"));
        EXPECT_TRUE(t.visivel(QStringLiteral("gbIncluir")));

        t.digita(QStringLiteral("edtCodigo"), QString::number(prego));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(t.texto(QStringLiteral("dbeProduto")), QStringLiteral("PREGO"));
        t.digita(QStringLiteral("edtQuantidade"), QStringLiteral("7"));
        t.clica(QStringLiteral("Adicionar"));
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("999999"));
        t.tecla(Qt::Key_Tab);
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Código não encontrado!"));
        // There is no "Grade" column here, because this test does not turn on work by grade; the
        // tests that do find it in the same grid.
        EXPECT_EQ(t.titulos(QStringLiteral("dbgLote")),
                  (QStringList{"Código", "Referência", "Descrição", "Saldo Grade", "Novo Saldo", "Diferença", "Contador", "Digitador",
                               "Página"}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), QStringList{QStringLiteral("7,00")});
        // The difference is the new balance minus the current one: 7 - 10 = -3.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Diferença")), QStringList{QStringLiteral("-3,00")});
        EXPECT_EQ(t.texto(QStringLiteral("lblTotal")), QStringLiteral("Total de itens: 7,00"));

        // The adjustment asks who adjusts, then the page question.
        amb.dialogos.digita(QStringLiteral("a-1"));
        // Both answers are queued before the click, in the order the dialogs ask: the password,
        // then Yes to the page question.
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Acertar Estoque"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Acerto do Balanço efetuado com sucesso!"));
        // Adjusted lines leave the grid, so the page is empty again and the remaining steps start
        // from there.
        EXPECT_EQ(t.linhas(QStringLiteral("dbgLote")), 0);
        EXPECT_TRUE(t.texto(QStringLiteral("mmProcessamento")).contains(QStringLiteral("Acertando PREGO")));

        // The products nobody counted: printed, then put on page 9999 with count 0.
        t.clica(QStringLiteral("BtnImprimir"));
        t.clica(QStringLiteral("rbNaoLancadas"));
        // Stands in for the print window and closes it with result 0. The question about zeroing
        // the products comes after it and is answered with Yes.
        amb.dialogos.naJanela([](QDialog& impressao) {
            EXPECT_EQ(impressao.objectName(), QStringLiteral("formgeImpressao"));
            return 0;
        });
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnImprimir2"));
        EXPECT_EQ(t.texto(QStringLiteral("edtPagina")), QStringLiteral("9999"));
        // PREGO is missing because it was counted and adjusted; MARTELO was never typed.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Descrição")), QStringList{QStringLiteral("MARTELO")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Novo Saldo")), QStringList{QStringLiteral("0,00")});

        // The counted goods go to the label batch and the label window opens on them.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& etiquetas) {
            EXPECT_EQ(etiquetas.janela()->objectName(), QStringLiteral("formEtiquetaMercadoria"));
            etiquetas.tecla(Qt::Key_Escape);
        }));
        t.janela()->findChild<QAction*>(QStringLiteral("Enviarmercadoriasparaolotedeetiqueta1"))->trigger();
        // Read back from the saved batch, not from the label window, which has been closed with
        // Esc by now.
        const std::vector<Etiquetas::ItemLote> lote = Etiquetas::LeLote();
        // ASSERT rather than EXPECT, so that the first element is not read from an empty batch.
        ASSERT_EQ(lote.size(), 1u);
        EXPECT_EQ(lote[0].id, martelo);
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu(kBalanco);
    // The adjustment moved the balance from 10 to the counted 7, and the movement item behind it
    // carries ANA as its seller, the person who gave the password.
    EXPECT_DOUBLE_EQ(amb.saldoGrade(prego, amb.un), 7);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ID_VENDEDOR FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {MovimentoAcertoGrade}).toInt(),
              amb.ana);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM EST_BALANCO WHERE PAGINA = 9999 AND ID_MERCADORIA = ?"), {martelo}).toInt(), 1);
}

// Fills the count through LancaBalanco instead of the typing window, so the consultation is tested
// by itself. One page is adjusted while the window is open, to see it pass from the open counts to
// the finished ones.
TEST(JanelasBalanco, ConsultaMostraContagemAcertoESaldoAnterior)
{
    AmbienteJanelasBalanco amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 10);
    ConfiguracaoBalanco c;
    LancamentoBalanco l;
    l.pagina = 3;
    l.digitador = amb.ana;
    l.contador = amb.ana;
    l.idMercadoria = prego;
    l.quantidade = 8;
    LancaBalanco(l, c);
    // The same record is reused: typist and counter stay ANA, and page, product and quantity are
    // replaced. MARTELO is counted at 2, equal to its balance.
    l.pagina = 4;
    l.idMercadoria = amb.produto(QStringLiteral("MARTELO"), 2);
    l.quantidade = 2;
    LancaBalanco(l, c);
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The open count's pages.
        t.marca(QStringLiteral("chbNao"), true);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBal"), QStringLiteral("Balanço")), (QStringList{"01/01/99", "01/01/99"}));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBal"), QStringLiteral("Página")), (QStringList{"3", "4"}));
        // The first page is selected when the list is filled, so its products are already shown
        // before any click.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Descrição")), QStringList{QStringLiteral("PREGO")});
        // Rows count from 0, so this clicks the second one, page 4, and the lower grid has to
        // follow.
        t.clicaCelula(QStringLiteral("dbgBal"), 1, QStringLiteral("Página"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Descrição")), QStringList{QStringLiteral("MARTELO")});

        // Adjusts page 3 alone, behind the window's back. Page 4 stays open and so must not appear
        // once the box is cleared.
        PedidoAcertoBalanco p;
        p.pagina = 3;
        p.contador = amb.ana;
        AcertaBalanco(p, c);
        // Clearing the box loads the list again, which brings in the adjustment just made.
        t.marca(QStringLiteral("chbNao"), false);
        EXPECT_EQ(t.coluna(QStringLiteral("dbgBal"), QStringLiteral("Página")), QStringList{QStringLiteral("3")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Contagem")), QStringList{QStringLiteral("8,00")});
        // The count less the former balance: 8 - 10 = -2. The former balance stays at 10 although
        // the stock has been adjusted since.
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Acerto")), QStringList{QStringLiteral("-2,00")});
        EXPECT_EQ(t.coluna(QStringLiteral("dbgLote"), QStringLiteral("Sld.Ant.")), QStringList{QStringLiteral("10,00")});

        // A product's count lines over the period; an apostrophe in the text is only text.
        t.clica(QStringLiteral("btnVisualizar"));
        t.digita(QStringLiteral("edtDescricao"), QStringLiteral("PRE"));
        t.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgFiltro"), QStringLiteral("Sld.Ant.")), QStringList{QStringLiteral("10,00")});
        t.digita(QStringLiteral("edtDescricao"), QStringLiteral("D'AGUA"));
        t.clica(QStringLiteral("btnFiltrar"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgFiltro")), 0);

        // The report: everything, by description, the selected page, not grouped.
        amb.dialogos.escolhe(1).escolhe(2).escolhe(1).responde(Dialogos::Resposta::Nao);
        amb.dialogos.naJanela([](QDialog& impressao) {
            EXPECT_EQ(impressao.objectName(), QStringLiteral("formgeImpressao"));
            return 0;
        });
        t.clica(QStringLiteral("btnImprimir"));
        t.clica(QStringLiteral("btnSair"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Balanço"), QStringLiteral("Consultar Balanços")});
    // Names in the order of opening: the print window came up from inside the consultation. No
    // password window is expected here.
    EXPECT_EQ(amb.dialogos.janelas(), (QStringList{"formEstoqueBalancoConsulta", "formgeImpressao"}));
    EXPECT_EQ(amb.dialogos.respostasPendentes(), 0);
}

// The two windows depend on each other. Step 3 of the purge saves the balances while the coupon
// still counts (6), deleting the coupon raises the balance to 10, and the restore window brings
// back the saved 6. The order of the steps is therefore part of the test.
TEST(JanelasBalanco, LimpezaPassoAPassoERestauroDosSaldosUmaVez)
{
    AmbienteJanelasBalanco amb;
    const int prego = amb.produto(QStringLiteral("PREGO"), 10);
    const int cupom = amb.movimento(QStringLiteral("5"), amb.compra);
    // The coupon takes 4 out of the 10, so 6 is the balance at the moment it is saved.
    amb.item(cupom, prego, 4, amb.un);
    // Called with 0 instead of a product id, it recomputes PREGO as well.
    ReprocessaSaldoMercadoria(0);
    // Gives the purge a row to delete; the table is counted after the window closes.
    amb.executa(QStringLiteral("INSERT INTO SYS_AUDITORIAALTERACAO (CODALTERACAO, SIGLATABELA, CODTABELA) VALUES (1, 'MER', 1)"));
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The purge cannot start until the user ticks the box saying they are aware of what it
        // does.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnContinuar")));
        t.marca(QStringLiteral("chbCiente"), true);
        t.clica(QStringLiteral("btnContinuar"));
        // The second step stays locked until the first has been answered, even if the answer is
        // No.
        EXPECT_FALSE(t.habilitado(QStringLiteral("btnPasso2")));
        amb.dialogos.responde(Dialogos::Resposta::Nao);   // no re-computation now: still moves on
        t.clica(QStringLiteral("btnPasso1"));
        t.clica(QStringLiteral("btnPasso2"));
        EXPECT_TRUE(amb.dialogos.textos().last().startsWith(QStringLiteral("O menu \"Acerto Automático\"")));
        // Each step asks first; "No" leaves it to be done.
        amb.dialogos.responde(Dialogos::Resposta::Nao);
        t.clica(QStringLiteral("btnPasso3"));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnPasso3")));
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnPasso3"));
        // This is the snapshot the second half relies on: it is taken before the coupon is
        // deleted.
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Mercadorias adicionadas no EST_BALANCO com sucesso!"));
        // The bar under the steps follows each purge step (value and total as shown), then hides.
        auto* barra = t.widget<QProgressBar>(QStringLiteral("pbLimpeza"));
        ASSERT_NE(barra, nullptr);
        QList<std::pair<int, int>> barraMostrou;
        // Keeps the maximum together with the value at the moment of the signal, because the range
        // changes from one purge step to the next. The list is captured by reference, so the bar
        // has to be done moving when this script ends.
        QObject::connect(barra, &QProgressBar::valueChanged, barra, [&](int v) { barraMostrou.append({v, barra->maximum()}); });
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnPasso4"));
        EXPECT_FALSE(barraMostrou.isEmpty());
        EXPECT_FALSE(t.visivel(QStringLiteral("pbLimpeza")));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Tabela SYS_AUDITORIAALTERACAO limpa com sucesso"));
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnPasso5"));
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnPasso6"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("CNT_CONTASACORDODUPLICATA limpa com sucesso"));
        t.clica(QStringLiteral("btnFiltrar"));
        // The filter finds the one coupon created above; the purchase is not listed as a coupon.
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCupons")), 1);
        amb.dialogos.responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("btnExcluir"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Cupons deletados com sucesso!"));
        EXPECT_EQ(t.linhas(QStringLiteral("dbgCupons")), 0);
        // One packet of coupons: deleted, then cleared away.
        EXPECT_EQ(barraMostrou.mid(barraMostrou.size() - 2), (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
        EXPECT_FALSE(t.visivel(QStringLiteral("pbLimpeza")));
        EXPECT_TRUE(t.habilitado(QStringLiteral("btnPasso8")));
        t.clica(QStringLiteral("btnCancelar"));
    }));
    principal.menu({QStringLiteral("Configurações"), QStringLiteral("Excluir lançamentos")});
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_AUDITORIAALTERACAO")).toInt(), 0);
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT COUNT(*) FROM SYS_OCORRENCIA WHERE DESCRICAO STARTING WITH 'LIMPEZA'")).toInt(), 4);
    ReprocessaSaldoMercadoria(0);
    // Checked with ASSERT because the restore proves something only if the balance now differs
    // from the saved 6.
    ASSERT_DOUBLE_EQ(amb.saldoGrade(prego, amb.un), 10);   // the coupon's exit went with it

    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        t.clica(QStringLiteral("Gravar SALDO GRADE"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Saldo Grade executado com sucesso"));
        // A second click is refused, so the same saved balances cannot be written twice.
        t.clica(QStringLiteral("Gravar SALDO GRADE"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("O SALDO GRADE destes saldos já foi gravado."));
        // The fiscal balance is tracked apart from the grade balance: it can still be written
        // after the other is done.
        t.clica(QStringLiteral("Gravar SALDO FISCAL"));
        EXPECT_EQ(amb.dialogos.textos().last(), QStringLiteral("Saldo Fiscal executado com sucesso"));
        t.clica(QStringLiteral("btnFechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Balanço"), QStringLiteral("Pegar saldo EST_BALANCO")});
    // Recomputing from the movements before the check shows that the restored 6 lasts and is not
    // just a figure overwritten until the next computation.
    ReprocessaSaldoMercadoria(0);
    EXPECT_DOUBLE_EQ(amb.saldoGrade(prego, amb.un), 6);
    EXPECT_DOUBLE_EQ(amb.saldo(prego), 6);
}
