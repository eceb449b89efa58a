// The check-out of a note's goods by barcode: the rows of the day's unchecked lines, units counted
// by code, and the stamp of the employee on every line of the complete rows.
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"
#include "platform/ui/DialogosRoteiro.h"
#include "sales/ConferenciaNota.h"
#include "sales/formVendaConferencia.h"
#include "stock/RotinasBalanco.h"
#include "tests/support/Tela.h"
#include "sales/formVendaCadastro.h"
#include "tests/sales/CenarioJanelaVenda.h"

#include <gtest/gtest.h>

namespace {

// Adds to the scene an empty note and an employee who checks it; each test puts in its own lines
// with item(). The check works on rows read from those lines, counts units in memory and finally
// stamps the employee on the lines as ID_SOLICITANTE. A line that has a stamp no longer comes into
// the list. The note uses the sale kind and customer of the base class, which are ready before the
// members here.
struct ConferenciaNota : CenarioJanelaVenda {
    int nota = a.nota(venda, cli, 0);
    int conferente = a.criaUsuario(QStringLiteral("CONFERENTE"), QStringLiteral("conf-1"), 1);
    // A goods line launched on `dia`.
    int item(int produto, double quantidade, const QDate& dia = QDate::currentDate())
    {
        const int id = a.sys.NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        // Each unit is worth 2, so the total is twice the quantity; a negative quantity makes the
        // line a return.
        a.executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, TIPO, "
                                 "VALORMERCADORIA, VALORTOTAL, DTLANCAMENTO) VALUES (?, ?, ?, ?, 'M', 2, ?, ?)"),
                  {id, nota, produto, quantidade, quantidade * 2, dia});
        return id;
    }
    // One text for the whole list, each row as name:quantity/counted, so "CANETA AZUL:3/0" is
    // three pens with none counted.
    QString linhas(const QList<LinhaConferencia>& l)
    {
        QStringList r;
        for (const LinhaConferencia& x : l) r << QStringLiteral("%1:%2/%3").arg(x.mercadoria).arg(x.quantidade).arg(x.conferida);
        return r.join(QLatin1Char(' '));
    }
    // Counts only the lines stamped by this checker; one stamped by another user does not add to
    // it.
    int carimbadas() { return a.valor(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND ID_SOLICITANTE = ?"), {nota, conferente}).toInt(); }
};

} // namespace

// The list: one row per product of the day's unchecked lines (a return only with VE_CONFERE_DEVOL),
// read again without doubling; units counted by product; every merged line stamped.
TEST_F(ConferenciaNota, ListaContagemECarimbo)
{
    const QDate hoje = QDate::currentDate();
    item(caneta, 2);
    item(caneta, 1);
    item(caderno, 1);
    item(caderno, 5, hoje.addDays(-1));   // another day
    const int carimbado = item(caderno, 4);
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_SOLICITANTE = ? WHERE ID_ITENSMOVIMENTO = ?"), {a.usuario, carimbado});
    item(caderno, -1);   // a return
    QList<LinhaConferencia> l = CarregaConferencia(nota, hoje);
    // The pen's two lines make one row, 2 + 1 = 3. Of the notebook's four lines only the 1 counts:
    // the 5 is of another day, the 4 is already stamped and the -1 is a return.
    EXPECT_EQ(linhas(l), QStringLiteral("CANETA AZUL:3/0 CADERNO UNIVERSITARIO:1/0"));
    a.parametro(QStringLiteral("VE_CONFERE_DEVOL"), QStringLiteral("SIM"));
    // With returns included the notebook comes to 1 - 1 = 0, and the row stays in the list with
    // quantity zero.
    EXPECT_EQ(linhas(CarregaConferencia(nota, hoje)), QStringLiteral("CANETA AZUL:3/0 CADERNO UNIVERSITARIO:0/0"));
    // Set back because the list is read once more at the end and must leave the return out again.
    // The list l, read before the change, is the one used from here on.
    a.parametro(QStringLiteral("VE_CONFERE_DEVOL"), QStringLiteral("NÃO"));

    const int outro = a.mercadoria(QStringLiteral("FORA DA NOTA"), 1, 1);
    // A product outside the list gives -1; for one in the list the result is the position of its
    // row, 0 for the pen.
    EXPECT_EQ(ContaUnidadeConferencia(l, outro), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ContaUnidadeConferencia(l, caneta), 0);
    EXPECT_TRUE(l[0].completa());
    ContaUnidadeConferencia(l, caneta);
    // The difference is quantity less counted: a fourth scan over three pens gives 3 - 4 = -1, and
    // the row is no longer complete.
    EXPECT_EQ(l[0].diferenca(), -1);
    AlternaLinhaConferencia(l[0]);   // over-counted: marked complete at its quantity
    EXPECT_TRUE(l[0].completa());
    EXPECT_FALSE(l[1].completa());
    // Both lines of the pen are stamped; the notebook is not complete.
    EXPECT_EQ(GravaConferencia(nota, l, conferente), 2);
    EXPECT_EQ(carimbadas(), 2);
    // The pen is gone because its lines are stamped. The notebook comes back with its 1 still to
    // be checked.
    EXPECT_EQ(linhas(CarregaConferencia(nota, hoje)), QStringLiteral("CADERNO UNIVERSITARIO:1/0"));
}

// From the note's "Conferência" (a consignment business), with the checker's password: two scans
// of the pen's barcode and one of the notebook complete the rows, and Esc confirms.
TEST_F(ConferenciaNota, PeloBotaoDaNota)
{
    a.executa(QStringLiteral("INSERT INTO SYS_RAMOATIVIDADE (CODRAMOATIVIDADE, NOME) VALUES (77, 'VENDA CONSIGNADA')"));
    a.parametro(QStringLiteral("GE_RAMOATIVIDADE"), QStringLiteral("77"));
    a.defineDireito(1, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Conferência"), 2);
    // The barcode is stored under code type 9, the same type VE_CODIGO_BARRA names below; the
    // reading looks for that type.
    a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, 9, '7891234567895')"),
              {a.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), caneta});
    // Barcodes read, a short number is the system code.
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("4"));
    a.parametro(QStringLiteral("VE_CODIGO_BARRA"), QStringLiteral("9"));
    a.parametro(QStringLiteral("VE_BARRA_MISTURADA"), QStringLiteral("SIM"));
    item(caneta, 2);
    item(caderno, 1);
    // The scripts are nested as the windows are. The password and the script of the check window
    // are handed over before the click on the button, since that click returns only when the check
    // window is closed.
    a.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        a.dialogos.digita(QStringLiteral("conf-1"));
        a.dialogos.naJanela(Tela::roteiro([&](Tela& c) {
            EXPECT_EQ(c.janela()->windowTitle(), QStringLiteral("Conferência - Funcionário: CONFERENTE"));
            EXPECT_EQ(c.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Difer.")), (QStringList{QStringLiteral("2,00"), QStringLiteral("1,00")}));
            // The notebook has no barcode here, so its system code is typed; that is accepted
            // because VE_BARRA_MISTURADA is on.
            for (const QString& codigo : {QStringLiteral("7891234567895"), QStringLiteral("7891234567895"), QString::number(caderno)}) {
                c.digita(QStringLiteral("edtCodigo"), codigo);
                c.tecla(Qt::Key_Return);
            }
            // A difference of zero is shown as an empty cell and not as "0,00".
            EXPECT_EQ(c.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Difer.")), (QStringList{QString(), QString()}));
            EXPECT_EQ(c.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qt.Conf.")), (QStringList{QStringLiteral("2,00"), QStringLiteral("1,00")}));
            // Esc raises a question, so its answer has to be waiting before the key is sent.
            // Without the confirmation the two lines would not be stamped.
            a.dialogos.escolhe(1);
            c.tecla(Qt::Key_Escape);
        }));
        t.clica(QStringLiteral("sbConferencia"));
        t.tecla(Qt::Key_Escape);
    }));
    TformVendaCadastro janela(nullptr);
    // The window opens straight on the stored note instead of a new one.
    janela.IdMovimentoInicial = nota;
    Dialogos::Modal(janela);
    EXPECT_EQ(carimbadas(), 2);
    EXPECT_EQ(a.dialogos.respostasPendentes(), 0);
}

// A code is read as VE_CODIGO_PREFERIDO says, with the refusals of each kind; a product-and-grade
// code (VE_GRADE_ALFA) is completed to six digits first.
TEST_F(ConferenciaNota, LeituraDoCodigoPorTipo)
{
    a.executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO) VALUES (?, ?, 9, '7891234567895')"),
              {a.sys.NovoCodigo(QStringLiteral("CODMERCADORIA")), caneta});
    a.parametro(QStringLiteral("VE_CODIGO_BARRA"), QStringLiteral("9"));
    const int p = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (?, 'P')"), {p});
    // The product code takes six places with zeros in front, so product 45 is written 000045 and
    // the grade name follows it.
    const QString idCaneta = QString::number(caneta).rightJustified(6, QLatin1Char('0'));
    // Preference 4 reads barcodes, 1 the system code and 3 product with grade, with or without the
    // hyphen. Under 4 the notebook's system code is refused unless mixing is on or the alternative
    // code was asked for. A "3*" in front of a barcode does not change the product found.
    struct Caso {
        const char* preferido;
        const char* misturada;
        QString codigo;
        bool alternativo;
        QString esperado;   // "produto:grade" or the refusal
    } casos[] = {
        {"4", "NAO", QStringLiteral("7891234567895"), false, QStringLiteral("%1:0").arg(caneta)},
        {"4", "NAO", QStringLiteral("3*7891234567895"), false, QStringLiteral("%1:0").arg(caneta)},
        {"4", "NAO", QStringLiteral("7890000000000"), false, QStringLiteral("Código de Barra Inválido!")},
        {"4", "NAO", QString::number(caderno), false, QStringLiteral("Código de Barra Inválido!")},
        {"4", "SIM", QString::number(caderno), false, QStringLiteral("%1:0").arg(caderno)},
        {"4", "NAO", QString::number(caderno), true, QStringLiteral("%1:0").arg(caderno)},
        {"1", "NAO", QStringLiteral("ABC"), false, QStringLiteral("Código Inválido!")},
        {"1", "NAO", QStringLiteral("99999"), false, QStringLiteral("Código não encontrado!")},
        {"1", "NAO", QString::number(caderno), false, QStringLiteral("%1:0").arg(caderno)},
        {"3", "NAO", idCaneta + QStringLiteral("-P"), false, QStringLiteral("%1:%2").arg(caneta).arg(p)},
        {"3", "NAO", idCaneta + QStringLiteral("P"), false, QStringLiteral("%1:%2").arg(caneta).arg(p)},
    };
    for (const Caso& c : casos) {
        a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QLatin1String(c.preferido));
        a.parametro(QStringLiteral("VE_BARRA_MISTURADA"), QLatin1String(c.misturada));
        QString lido;
        // A refusal arrives as an exception. Its text goes into the same variable as a code that
        // was read, so each case needs just one expected value.
        try {
            const CodigoConferencia r = LeCodigoConferencia(c.codigo, c.alternativo);
            lido = QStringLiteral("%1:%2").arg(r.idMercadoria).arg(r.codGrade);
        } catch (const RecusaBalanco& r) {
            lido = r.texto();
        }
        EXPECT_EQ(lido, c.esperado) << c.preferido << " " << c.codigo.toStdString();
    }
    // Only the leading digits are filled up, 45 to 000045, and the letters stay as typed. A code
    // that already has six digits comes back unchanged, so completing it twice does no harm.
    EXPECT_EQ(NormalizaCodigoGradeAlfa(QStringLiteral("45UN")), QStringLiteral("000045UN"));
    EXPECT_EQ(NormalizaCodigoGradeAlfa(QStringLiteral("000045UN")), QStringLiteral("000045UN"));
    EXPECT_EQ(NormalizaCodigoGradeAlfa(QStringLiteral("123UNICA")), QStringLiteral("000123UNICA"));
}

// The window with product-and-grade codes: the short code is completed and counted on leaving the
// box; with barcodes preferred Space switches the label to the alternative (system) code; the
// description box counts the one product it finds.
TEST_F(ConferenciaNota, GradeAlfaCodigoAlternativoEDescricao)
{
    const int un = a.sys.NovoCodigo(QStringLiteral("CODGRADE"));
    a.executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (?, 'UN')"), {un});
    a.executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 10)"), {caneta, un});
    // item() runs while the parameters are built: it stores the line and returns its ID, and the
    // update then gives that line its grade.
    a.executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET CODGRADE = ? WHERE ID_ITENSMOVIMENTO = ?"), {un, item(caneta, 2)});
    item(caderno, 2);
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("SIM"));
    {
        // This window lives in a block of its own, so it is gone before the settings change and
        // the next window is created.
        TformVendaConferencia janela(nullptr, nota, conferente, QStringLiteral("CONFERENTE"));
        janela.show();
        Tela c(&janela);
        EXPECT_FALSE(c.visivel(QStringLiteral("dblkcbProduto")));
        c.digita(QStringLiteral("edtCodigo"), QString::number(caneta) + QStringLiteral("UN"));
        // Moving to the grid is enough to count the unit, without Enter. The box is then empty,
        // ready for the next code.
        c.foca(QStringLiteral("dbgProdutos"));
        EXPECT_EQ(c.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qt.Conf.")), (QStringList{QStringLiteral("1,00"), QString()}));
        EXPECT_TRUE(c.texto(QStringLiteral("edtCodigo")).isEmpty());
    }
    a.parametro(QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("NAO"));
    a.parametro(QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("4"));
    a.parametro(QStringLiteral("VE_CODIGO_BARRA"), QStringLiteral("9"));
    TformVendaConferencia janela(nullptr, nota, conferente, QStringLiteral("CONFERENTE"));
    janela.show();
    Tela c(&janela);
    c.foca(QStringLiteral("edtCodigo"));
    // Space works as a switch here and does not end up in the box, which must still be empty
    // afterwards.
    c.tecla(Qt::Key_Space);
    EXPECT_EQ(c.texto(QStringLiteral("lCodigo")), QStringLiteral("Cód.Alternativo"));
    EXPECT_TRUE(c.texto(QStringLiteral("edtCodigo")).isEmpty());
    c.digita(QStringLiteral("edtCodigo"), QString::number(caderno));
    c.tecla(Qt::Key_Return);
    // The pen is back to nothing counted: the 1,00 of the first window was never stored. The
    // notebook's system code is accepted because the label stands on the alternative code.
    EXPECT_EQ(c.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Qt.Conf.")), (QStringList{QString(), QStringLiteral("1,00")}));
    c.foca(QStringLiteral("dblkcbProduto"));
    // The beginning of the description is enough when only one product has it. This is the
    // notebook's second unit, 2 - 2 = 0, so its difference goes blank while the pen still lacks 2.
    c.digita(QStringLiteral("dblkcbProduto"), QStringLiteral("CADERNO UNI"));
    c.tecla(Qt::Key_Return);
    EXPECT_EQ(c.coluna(QStringLiteral("dbgProdutos"), QStringLiteral("Difer.")), (QStringList{QStringLiteral("2,00"), QString()}));
    // A description that finds nothing ends in a message to the user.
    c.digita(QStringLiteral("dblkcbProduto"), QStringLiteral("NADA ASSIM"));
    c.tecla(Qt::Key_Return);
    EXPECT_EQ(a.dialogos.textos().last(), QStringLiteral("Mercadoria não localizada!"));
}
