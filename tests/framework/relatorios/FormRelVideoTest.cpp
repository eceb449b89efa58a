/*
 * Runs the report form in its modes and checks the documents it sends out. A test sets Modo and
 * the content first, then calls FormShow, which prepares the form, and FormActivate, which sends
 * the report; in mode V the text is shown for editing and goes out only when the print button is
 * clicked. SaidaGravada catches the result as a preview or as a printout, and the tests inspect
 * its pages, texts and measures. Parameters stored through dmSYS choose the layout in modes P and
 * PRO.
 */
#include "framework/formRelVideo.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Pintura.h"
#include "platform/report/SaidaGravada.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "tests/support/AmbienteFramework.h"
#include "platform/windows/Caminhos.h"

#include <QLabel>
#include <QPlainTextEdit>
#include "platform/core/Currency.h"
#include "platform/core/Espera.h"
#include <QPushButton>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Relatorio;

namespace {

class FormRelVideoTest : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    // Collects what the form sends out; tests with several cases empty its lists before each one,
    // since the counts they check are per case.
    SaidaGravada saida;
    void SetUp() override
    {
        Caminhos::defineRaizDados(pasta.path());
        // Makes the program's waits take no time. Like the data root, this is a global setting, so
        // TearDown has to put it back for the tests that follow.
        Espera::modoInstantaneo(true);
    }
    void TearDown() override
    {
        Caminhos::defineRaizDados({});
        Espera::modoInstantaneo(false);
    }
    static QString pdfTexto(const QString& arquivo)
    {
        QProcess p;
        // Needs the pdftotext program on the path. The final "-" sends the text to standard
        // output; if the program cannot run, the result is empty and the caller's checks for text
        // fail.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(FormRelVideoTest, ModoVMostraORelTxtEImprime)
{
    DocumentoTexto rel(QStringLiteral("C:\\REL.TXT"));
    rel.linha(QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA"));
    rel.linha(QStringLiteral("RELATORIO DE VENDAS          Emissão:14/12/2026 Pag:001"));
    rel.linha(QStringLiteral("Cliente                         Valor"));
    rel.linha(QStringLiteral("JOSÉ DA SILVA                1.234,56"));
    // The file has to be closed before the form reads it, so that all four lines are on disk.
    rel.fecha();

    TformRelVideo form;
    form.Modo = QStringLiteral("V");
    form.FormShow();
    // Index 3 is the fourth line; value() gives an empty string when there are fewer, so a short
    // text fails the check instead of crashing.
    EXPECT_EQ(form.Memo1->toPlainText().split('\n').value(3), QStringLiteral("JOSÉ DA SILVA                1.234,56"));
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.size(), QSize(798, 540));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatório em Vídeo - Linha: 1 Coluna: 1"));
    QTextCursor c = form.Memo1->textCursor();
    c.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 3);
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    form.Memo1->setTextCursor(c);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatório em Vídeo - Linha: 4 Coluna: 6"));
    EXPECT_EQ(form.btnImprimir->text(), QStringLiteral("Imprimir"));

    form.btnImprimirClick();
    ASSERT_EQ(saida.previas.size(), 1u);
    // A reference into the recorder's list, valid only while that list is neither emptied nor
    // added to.
    const Documento& doc = saida.previas[0];
    ASSERT_EQ(doc.quantidade(), 1);
    EXPECT_EQ(doc[0].textos().value(3), QStringLiteral("JOSÉ DA SILVA                1.234,56"));

    // and from the preview it goes to the printer (a PDF printer here)
    QPrinter impressora(QPrinter::HighResolution);
    // Writing to PDF takes the same printing code through a QPrinter without a device, and leaves
    // a file whose text can be read back.
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pasta.filePath(QStringLiteral("impresso.pdf")));
    ASSERT_TRUE(imprime(doc, impressora));
    const QString impresso = pdfTexto(impressora.outputFileName());
    EXPECT_TRUE(impresso.contains(QStringLiteral("EMPRESA DEMONSTRAÇÃO LTDA"))) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains(QStringLiteral("JOSÉ DA SILVA"))) << impresso.toStdString();
}

TEST_F(FormRelVideoTest, ModosIAbremAPreviaComFonteELinhaDoModo)
{
    // The mode text decides the font size in points, the line step in pixels and the orientation.
    // The + in I80+ widens only the step, from 15 to 16 pixels, and the two IM modes turn the page
    // sideways with a smaller font.
    const struct { const char* modo; double pontos; double pixels; bool paisagem; } casos[] = {
        {"I80", 10, 15, false}, {"IN", 10, 15, false}, {"I", 10, 15, false}, {"I80+", 10, 16, false},
        {"I60", 14, 20, false}, {"IM2", 8, 13, true}, {"IMnota", 7, 12, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.modo);
        saida.previas.clear();
        TformRelVideo form;
        form.Modo = QString::fromUtf8(caso.modo);
        for (int i = 1; i <= 100; ++i) form.Linhas << QStringLiteral("LINHA %1").arg(i, 3, 10, QLatin1Char('0'));
        form.FormShow();
        form.FormActivate();
        form.FormActivate();   // activation runs once
        ASSERT_EQ(saida.previas.size(), 1u);
        const Documento& doc = saida.previas[0];
        const Pagina& p = doc[0];
        EXPECT_EQ(p.tamanho.width() > p.tamanho.height(), caso.paisagem);
        const auto l1 = p.acha(QStringLiteral("LINHA 001")), l2 = p.acha(QStringLiteral("LINHA 002"));
        ASSERT_EQ(l1.size(), 1u);
        ASSERT_EQ(l2.size(), 1u);
        // The distance between the tops of two consecutive lines is the line step, whatever the
        // top margin is.
        EXPECT_NEAR(l2[0]->area.top() - l1[0]->area.top(), pixelsParaMm(caso.pixels), 1e-9);
        EXPECT_DOUBLE_EQ(l1[0]->fonte.pontos, caso.pontos);
        EXPECT_EQ(l1[0]->fonte.familia, QStringLiteral("Courier New"));
        // every line printed once, in order, over as many pages as needed
        QStringList todas;
        for (const Pagina& pg : doc.paginas) todas << pg.textos();
        EXPECT_EQ(todas, form.Linhas);
        // Whole lines that fit once 20 mm of the page height are set aside. The small addition
        // keeps an exact quotient from being cut to one line less by floating-point rounding.
        const int porPagina = int((p.tamanho.height() - 20) / pixelsParaMm(caso.pixels) + 1e-9);
        // Division rounded up: if 40 lines fit on a page, (100 + 39) / 40 gives 3 pages.
        EXPECT_EQ(doc.quantidade(), (100 + porPagina - 1) / porPagina);
    }
}

TEST_F(FormRelVideoTest, ModoIFechaSozinhoDepoisDaPrevia)
{
    TformRelVideo form;
    form.Modo = QStringLiteral("I80");
    form.Linhas = QStringList{QStringLiteral("A"), QString(QChar(12)) + QStringLiteral("B")};
    // Guards against a form that never closes: after ten seconds the timer rejects it, exec()
    // returns Rejected and the test fails instead of hanging.
    QTimer trava;
    trava.setSingleShot(true);
    QObject::connect(&trava, &QTimer::timeout, &form, &QDialog::reject);
    trava.start(10000);
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    ASSERT_EQ(saida.previas.size(), 1u);
    // the form feed put "B" on a page of its own
    ASSERT_EQ(saida.previas[0].quantidade(), 2);
    EXPECT_EQ(saida.previas[0][1].textos(), QStringList{QStringLiteral("B")});
}

TEST_F(FormRelVideoTest, ModoPImprimeNoLayoutDoCarne)
{
    AmbienteFramework ambiente;
    // Set again after the environment is built, so that this test's own folder is the root from
    // here on.
    Caminhos::defineRaizDados(pasta.path());
    // Layout 1 gives a page 99 mm high and layout 2 one of 148.5 mm, a third and a half of an A4
    // sheet's 297 mm. Layouts 0, 3 and empty send nothing out, and a preview parameter of "SIM"
    // turns the printout into a preview.
    const struct { const char* layout; const char* previa; int impressoes; int previas; double altura; } casos[] = {
        {"1", "NÃO", 1, 0, 99}, {"2", "", 1, 0, 148.5}, {"0", "", 0, 0, 0}, {"3", "", 0, 0, 0}, {"", "", 0, 0, 0},
        {"1", "SIM", 0, 1, 99},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.layout) + "/" + caso.previa);
        saida.previas.clear();
        saida.impressoes.clear();
        dmSYS->MudaValorParametro(QStringLiteral("VE_CARNE_IMP"), QString::fromUtf8(caso.layout));
        dmSYS->MudaValorParametro(QStringLiteral("VE_CUPOM_PREVIEW"), QString::fromUtf8(caso.previa));
        TformRelVideo form;
        form.Modo = QStringLiteral("P");
        form.Linhas = QStringList{QStringLiteral("Numero:       000123-1"), QStringLiteral("Valor:        150,00")};
        form.FormShow();
        // isHidden() tells the panel's own state; isVisible() would be false here in any case,
        // because the form itself is never put on the screen.
        EXPECT_FALSE(form.pnlImprimindo->isHidden());
        EXPECT_EQ(form.pnlImprimindo->text(), QStringLiteral("Imprimindo..."));
        form.FormActivate();
        ASSERT_EQ(int(saida.impressoes.size()), caso.impressoes);
        ASSERT_EQ(int(saida.previas.size()), caso.previas);
        // Stays null in the cases that send nothing out, whose height in the table is not used.
        const Documento* doc = caso.impressoes ? &saida.impressoes[0].documento : caso.previas ? &saida.previas[0] : nullptr;
        if (doc) {
            EXPECT_DOUBLE_EQ((*doc)[0].tamanho.height(), caso.altura);
            EXPECT_EQ((*doc)[0].textos(), form.Linhas);
        }
    }

    // a parameter that is not a number: the user is told, nothing printed
    dmSYS->MudaValorParametro(QStringLiteral("VE_CARNE_IMP"), QStringLiteral("X"));
    {
        TformRelVideo form;
        form.Modo = QStringLiteral("P");
        form.Linhas = QStringList{QStringLiteral("x")};
        saida.impressoes.clear();
        form.FormActivate();
        EXPECT_TRUE(saida.impressoes.empty());
        EXPECT_EQ(ambiente.dialogos.textos().size(), 1);
    }

    // no printer: the user is told
    saida.impressoraDisponivel = false;
    dmSYS->MudaValorParametro(QStringLiteral("VE_CARNE_IMP"), QStringLiteral("1"));
    // The last case of the table left "SIM" here, which would send the document to the preview and
    // never reach the missing printer.
    dmSYS->MudaValorParametro(QStringLiteral("VE_CUPOM_PREVIEW"), QStringLiteral("NÃO"));
    TformRelVideo form;
    form.Modo = QStringLiteral("P");
    form.Linhas = QStringList{QStringLiteral("x")};
    form.FormActivate();
    EXPECT_EQ(ambiente.dialogos.textos().last(), QStringLiteral("Não foi possível imprimir: nenhuma impressora disponível."));
}

TEST_F(FormRelVideoTest, ModoPROMostraAsPromissoriasNoTamanhoDoParametro)
{
    AmbienteFramework ambiente;
    auto notas = std::make_shared<TabelaMemoria>(QStringList{"NUMERO", "VENCIMENTO1", "VENCIMENTO2", "VALOR", "VALOR1", "DTEMISSAO",
                                                             "EMPRESA", "CGC", "LOCALPAGAMENTO", "EMITENTE", "CPFCGCCLI", "ENDERECOCLI"});
    // The notes differ only in number and due date (10/01, 10/02 and 10/03/2027), so counting a
    // text they share counts the notes on a page. The amount is given in cents: 123456 is printed
    // as 1.234,56.
    for (int i = 1; i <= 3; ++i)
        notas->acrescenta({QStringLiteral("000123-%1").arg(i), QStringLiteral("10/0%1/2027").arg(i),
                           QStringLiteral("dez de janeiro de dois mil e vinte e sete"), QVariant::fromValue(Currency::deCentavos(123456)),
                           QStringLiteral("um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"),
                           QStringLiteral("14/12/26"), QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("12.345.678/0001-95"),
                           QStringLiteral("Rua A, 10 - Centro"), QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("123.456.789-09"),
                           QStringLiteral("Rua B, 20 - Bairro - Cidade")});
    // Size 1 puts two notes on a page, so three notes take two pages; size 2 and an empty
    // parameter fit all three on one.
    const struct { const char* tamanho; int paginas; size_t naPrimeira; } casos[] = {{"1", 2, 2}, {"2", 1, 3}, {"", 1, 3}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tamanho);
        saida.previas.clear();
        dmSYS->MudaValorParametro(QStringLiteral("VE_PROMISSORIA_TAM"), QString::fromUtf8(caso.tamanho));
        TformRelVideo form;
        form.Modo = QStringLiteral("PRO");
        form.Promissorias = notas;
        form.FormShow();
        form.FormActivate();
        ASSERT_EQ(saida.previas.size(), 1u);
        const Documento& doc = saida.previas[0];
        EXPECT_EQ(doc.quantidade(), caso.paginas);
        const Pagina& p = doc[0];
        EXPECT_EQ(p.acha(QStringLiteral("Nº 000123-1")).size(), 1u);
        EXPECT_EQ(p.acha(QStringLiteral("Valor: R$ 1.234,56")).size(), caso.naPrimeira);
        EXPECT_EQ(p.acha(QStringLiteral("Vencimento: 10/01/2027")).size(), 1u);
        EXPECT_EQ(p.contendo(QStringLiteral("a quantia de um mil, duzentos e trinta e quatro reais")).size(), caso.naPrimeira);
        EXPECT_EQ(p.acha(QStringLiteral("Emitente: JOSÉ DA SILVA")).size(), caso.naPrimeira);
        // No item may reach into the last 10 mm of the page; the tiny allowance is for rounding.
        for (const ItemPagina& i : p.itens) EXPECT_LE(i.area.bottom(), p.tamanho.height() - 10 + 1e-6);
    }
}

} // namespace

// Lines left by the caller in the general module's report lines are what the preview prints
// when it was given none of its own.
TEST_F(FormRelVideoTest, LinhasDoModuloGeralQuandoOChamadorNaoDeuLinhas)
{
    AmbienteFramework ambiente;
    Caminhos::defineRaizDados(pasta.path());
    // The form is not handed this module and finds it by itself, so it has to exist before
    // FormShow and outlive both forms.
    TdmGER ger;
    for (const char* linha : {"RELATORIO DE CONTAS", "JOSE DA SILVA    10,00"}) {
        ger.cdsRel->Append();
        ger.cdsRel->FieldByName(QStringLiteral("LINHA")).SetAsString(QLatin1String(linha));
        ger.cdsRel->Post();
    }
    TformRelVideo form;
    form.Modo = QStringLiteral("I80");
    form.FormShow();
    form.FormActivate();
    ASSERT_EQ(saida.previas.size(), 1u);
    // The extra parentheses keep the comma inside the braces from being read as one between the
    // macro's arguments.
    EXPECT_EQ(saida.previas[0][0].textos(), (QStringList{QStringLiteral("RELATORIO DE CONTAS"), QStringLiteral("JOSE DA SILVA    10,00")}));

    saida.previas.clear();
    TformRelVideo propria;
    propria.Modo = QStringLiteral("I80");
    // The module still holds its two lines, so finding this one alone shows that the caller's
    // lines replace them and are not added to them.
    propria.Linhas = QStringList{QStringLiteral("DO CHAMADOR")};
    propria.FormShow();
    propria.FormActivate();
    ASSERT_EQ(saida.previas.size(), 1u);
    EXPECT_EQ(saida.previas[0][0].textos(), QStringList{QStringLiteral("DO CHAMADOR")});
}
