/*
 * Exports a two-row dataset held in memory through the form and reads back the files written. The
 * fixture maps the C: paths to a temporary folder, builds the dataset and gives it to the form
 * before FormShow fills the grid. The marks in that grid then choose the columns of the text file,
 * and the messages shown to the user are read from dialogos.
 */
#include "framework/formgeExportarExcel.h"
#include "framework/geImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DialogosRoteiro.h"
#include "platform/windows/Caminhos.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ExportarExcelTest : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    DialogosRoteiro dialogos;
    // Declared before the form, which keeps a pointer to it, so that it is destroyed after the
    // form.
    DataSet dados;
    TformgeExportarExcel form;

    void SetUp() override
    {
        Caminhos::defineRaizDados(pasta.path());
        dados.adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 30).setDisplayLabel(QStringLiteral("Nome/Razão Social"));
        dados.adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda, 0, 2).setDisplayLabel(QStringLiteral("Valor"));
        dados.adicionaCampo(QStringLiteral("DTVENCIMENTO"), TipoCampo::Data).setDisplayLabel(QStringLiteral("Dt.Vencto"));
        dados.adicionaCampo(QStringLiteral("SUGESTAO"), TipoCampo::Inteiro);
        dados.adicionaCampo(QStringLiteral("ID_CONTA"), TipoCampo::Inteiro);
        dados.CreateDataSet();
        // The rows differ where the export has a choice to make: the second has no date, and only
        // it has a suggestion above zero.
        const struct { const char* nome; const char* valor; QDate venc; int sugestao; } linhas[] = {
            {"JOSÉ DA SILVA", "1234.5", QDate(2026, 12, 31), 0},
            {"MARIA", "10", QDate(), 3},
        };
        int id = 1;
        for (const auto& l : linhas) {
            dados.Append();
            dados.FieldByName("NOME").SetAsString(QString::fromUtf8(l.nome));
            dados.FieldByName("VALOR").SetValue(QString::fromLatin1(l.valor));
            dados.FieldByName("DTVENCIMENTO").SetAsDate(l.venc);
            dados.FieldByName("SUGESTAO").SetAsInteger(l.sugestao);
            dados.FieldByName("ID_CONTA").SetAsInteger(id++);
            dados.Post();
        }
        form.Dados = &dados;
        // Index of the last field offered, itself included; it has to be set before FormShow,
        // which builds the grid rows from it.
        form.UltimoCampo = 3;
        form.CampoProgresso = 0;
        form.FormShow();
    }
    void TearDown() override
    {
        Caminhos::defineRaizDados({});
        // The hook is global and one test sets it; cleared here, it is also gone when that test
        // stops at a failed ASSERT.
        geImpressao::SomenteSugestaoDeCompra = nullptr;
    }
    QByteArray arquivo(const QString& nome) const
    {
        QFile f(Caminhos::mapeia(nome));
        // A file that was not written reads as empty, so the comparison fails with a clear
        // difference.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void tecla(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(form.grdCampos, &e);
    }
};

TEST_F(ExportarExcelTest, ListaOsCamposOferecidosTodosMarcados)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Exportar Excel"));
    ASSERT_EQ(form.grdCampos->rowCount(), 4);   // fields 0 to 3: ID_CONTA is not offered
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(form.marcado(i)) << i;
    EXPECT_EQ(form.grdCampos->item(0, 1)->text(), QStringLiteral("Nome/Razão Social"));
    EXPECT_EQ(form.grdCampos->item(3, 1)->text(), QStringLiteral("SUGESTAO"));
    const QList<QAction*> menu = form.pmCampos->actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0]->text(), QStringLiteral("&Marcar Tudo"));
    EXPECT_EQ(menu[1]->text(), QStringLiteral("&Desmarcar Tudo"));
}

TEST_F(ExportarExcelTest, ExportaOsMarcadosNoExcelTxt)
{
    // Space and Enter toggle the current field's mark; a click too
    form.grdCampos->setCurrentCell(3, 1);
    tecla(Qt::Key_Space);
    EXPECT_FALSE(form.marcado(3));
    tecla(Qt::Key_Return);
    EXPECT_TRUE(form.marcado(3));
    // Unmarks SUGESTAO, so three of the four columns are exported.
    form.alternaMarca(3);
    form.btnExportarClick();
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivo \"C:\\EXCEL.TXT\" gerado com sucesso!")});
    // The file is in a single-byte encoding (E3 is ã, C9 is É), with the display labels as its
    // header. A semicolon follows every field, the last one too, and a null date leaves its field
    // empty. The lower-case path must reach the same file as the upper-case one used below.
    EXPECT_EQ(arquivo(QStringLiteral("c:\\excel.txt")),
              QByteArray("Nome/Raz\xE3o Social;Valor;Dt.Vencto;\r\n"
                         "JOS\xC9 DA SILVA;1.234,50;31/12/2026;\r\n"
                         "MARIA;10,00;;\r\n"));
    EXPECT_TRUE(form.lblProgresso->text().isEmpty());

    form.DesmarcarTudo1Click();
    form.alternaMarca(1);
    form.btnExportarClick();
    // The second export replaces the first file instead of adding to it.
    EXPECT_EQ(arquivo(QStringLiteral("C:\\EXCEL.TXT")), QByteArray("Valor;\r\n1.234,50;\r\n10,00;\r\n"));
    form.MarcarTudo1Click();
    EXPECT_TRUE(form.marcado(0) && form.marcado(3));
}

TEST_F(ExportarExcelTest, SugestaoDeCompraSoLinhasComSugestao)
{
    geImpressao::SomenteSugestaoDeCompra = [] { return true; };
    const QStringList linhas = form.linhasExportacao();
    // The header and one row: the first record has a suggestion of 0 and is left out, so MARIA
    // moves up to index 1.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[1], QStringLiteral("MARIA;10,00;;3;"));
}

TEST_F(ExportarExcelTest, PlanilhaXlsx)
{
    form.btnPlanilhaClick();
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivo \"C:\\EXCEL.XLSX\" gerado com sucesso!")});
    const QByteArray xlsx = arquivo(QStringLiteral("C:\\EXCEL.XLSX"));
    EXPECT_TRUE(xlsx.startsWith("PK"));   // a zip container: the workbook
}

} // namespace
