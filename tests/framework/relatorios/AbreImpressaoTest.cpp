/*
 * Runs a three-row dataset through the report window and checks the outcome: the bytes written to
 * the printer port, the text file with its preview, or a refusal message. preenche describes the
 * columns through the fields' Tag, width, Origin and read-only flag. The fixture's imprime scripts
 * the windows and then calls AbreImpressao, which opens them. Matrix reports are read back through
 * porta, while the other types leave their traces in modosVideo and linhasVideo.
 */
#include "framework/dmSYS.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Codificacao.h"
#include "platform/data/DataSet.h"
#include "platform/windows/Caminhos.h"
#include "tests/support/AmbienteFramework.h"

#include <QFile>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

using Dialogos::Resposta;

// Three products: code (6 wide, mask "000000"), description (20) and value (12, "#,##0.00",
// read-only, so summed); a note without a tag and a field whose tag is beyond the dataset's.
void preenche(DataSet& ds)
{
    // VALOR is created before DESCRICAO but gets the higher Tag, so the printed order shows that
    // columns follow the tags and not the order of creation.
    ds.adicionaCampo(QStringLiteral("CODIGO"), TipoCampo::Inteiro);
    ds.adicionaCampo(QStringLiteral("OBS"), TipoCampo::Texto, 10);
    ds.adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda, 0, 2);
    ds.adicionaCampo(QStringLiteral("DESCRICAO"), TipoCampo::Texto, 30);
    ds.adicionaCampo(QStringLiteral("EXTRA"), TipoCampo::Texto, 5);
    ds.CreateDataSet();
    const struct { int codigo; const char* descricao; const char* valor; } linhas[] = {
        {1, "CANETA AZUL", "1.5"}, {22, "CADERNO 96 FOLHAS", "12.9"}, {333, "PAPEL SULFITE A4 RESMA", "1234.56"}};
    for (const auto& l : linhas) {
        ds.Append();
        ds.FieldByName("CODIGO").SetAsInteger(l.codigo);
        ds.FieldByName("DESCRICAO").SetAsString(QString::fromUtf8(l.descricao));
        ds.FieldByName("VALOR").SetValue(QString::fromLatin1(l.valor));
        ds.FieldByName("OBS").SetAsString(QStringLiteral("x"));
        ds.FieldByName("EXTRA").SetAsString(QStringLiteral("y"));
        ds.Post();
    }
    // This is the highest field tag that still makes a column, not a number of columns: with two
    // fields tagged 2, colunasDe returns four.
    ds.Tag = 3;
    Campo& codigo = ds.FieldByName("CODIGO");
    codigo.Tag = 1;
    codigo.setDisplayWidth(6);
    // Origin carries the number format, so 22 is printed as 000022.
    codigo.setOrigin(QStringLiteral("000000"));
    Campo& descricao = ds.FieldByName("DESCRICAO");
    descricao.Tag = 2;
    descricao.setDisplayWidth(20);
    descricao.setDisplayLabel(QStringLiteral("DESCRIÇÃO"));
    Campo& valor = ds.FieldByName("VALOR");
    valor.Tag = 3;
    valor.setDisplayWidth(12);
    valor.setOrigin(QStringLiteral("#,##0.00"));
    valor.setReadOnly(true);
    ds.FieldByName("EXTRA").Tag = 4;
    // Back to the first record after the appends; the matrix test later expects RecNo to be 1
    // still.
    ds.First();
}

class AbreImpressaoTest : public ::testing::Test {
protected:
    AmbienteFramework ambiente;
    DataSet dados;
    // Gets one entry for each preview opened, so an empty vector means that no preview was shown.
    std::vector<QString> modosVideo;
    QStringList linhasVideo;

    void SetUp() override
    {
        preenche(dados);
        // NomeEmpresa is static and outlives the test, which is why TearDown sets it back to null.
        TformgeImpressao::NomeEmpresa = [] { return QStringLiteral("EMPRESA TESTE LTDA"); };
    }
    void TearDown() override { TformgeImpressao::NomeEmpresa = nullptr; }
    // Opens the window through AbreImpressao and presses "&Imprimir" with the given type.
    void imprime(QRadioButton* TformgeImpressao::*tipo, const QString& titulo = QStringLiteral("RELATORIO DE PRODUTOS"))
    {
        // The windows are scripted before AbreImpressao is called, since they open inside it. tipo
        // is a pointer to a member, so the same helper can check any of the radio buttons on a
        // form that does not exist yet.
        ambiente.dialogos.naJanela([tipo](QDialog& janela) {
            auto& f = dynamic_cast<TformgeImpressao&>(janela);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Relatório"));
            EXPECT_TRUE(f.rbVideo->isChecked());   // the default
            (f.*tipo)->setChecked(true);
            f.btnImprimirClick();
            return f.result();
        });
        // the text preview, when the report goes to the file
        if (tipo != &TformgeImpressao::rbMatricial) ambiente.dialogos.naJanela([this](QDialog& janela) {
            auto& f = dynamic_cast<TformRelVideo&>(janela);
            modosVideo.push_back(f.Modo);
            linhasVideo = f.Linhas;
            return 1;
        });
        AbreImpressao(titulo, QString(), dados);
        EXPECT_EQ(ambiente.dialogos.janelas().value(0), QStringLiteral("formgeImpressao"));
    }
    // Reads the file that takes the place of the printer port. A missing file gives an empty
    // array, so tests can treat "nothing printed" as empty.
    QByteArray porta() const
    {
        QFile f(Caminhos::raizDados() + QStringLiteral("/portas/LPT1.prn"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(AbreImpressaoTest, MatricialGravaOsBytesEsperadosNaPorta)
{
    ambiente.dialogos.responde(Resposta::Sim);
    imprime(&TformgeImpressao::rbMatricial);
    EXPECT_EQ(ambiente.dialogos.textos(), QStringList{QStringLiteral("Impressora está pronta?")});
    const QString data = DataServidor().toString(QStringLiteral("dd/MM/yyyy"));
    // The widths are 6, 20 and 12 with a space between columns, 40 in all, hence 40 dashes. "PAPEL
    // SULFITE A4 RESMA" is cut to its first 20 characters, and the total is 1.50 + 12.90 + 1234.56
    // = 1248.96. Accented letters are single Latin-1 bytes.
    const QByteArray esperado =
        "EMPRESA TESTE LTDA\r\n"
        "RELATORIO DE PRODUTOS                                                    Emiss\xE3o:" + data.toLatin1() + " Pag:001\r\n"
        "\r\n"
        "CODIGO DESCRI\xC7\xC3O                   VALOR\r\n"
        "----------------------------------------\r\n"
        "000001 CANETA AZUL                  1,50\r\n"
        "000022 CADERNO 96 FOLHAS           12,90\r\n"
        "000333 PAPEL SULFITE A4 RES     1.234,56\r\n"
        "........................................\r\n"
        "GERAL    -> VALOR: 1.248,96\r\n"
        "\x0C";
    EXPECT_EQ(porta().toStdString(), esperado.toStdString());
    EXPECT_TRUE(modosVideo.empty());
    EXPECT_EQ(dados.RecNo(), 1);   // the dataset's current record did not move
}

TEST_F(AbreImpressaoTest, MatricialRecusaLarguraAcimaDe134)
{
    dados.FieldByName("DESCRICAO").setDisplayWidth(115);   // 7 + 116 + 12 = 135
    imprime(&TformgeImpressao::rbMatricial);
    // This is the only text shown, so the width is refused before the question whether the printer
    // is ready.
    EXPECT_EQ(ambiente.dialogos.textos(),
              QStringList{QStringLiteral("Modelo apropriado para este relatório: J.Tinta/Laser.\r\rFormato: Paisagem.\r\r"
                                         "Obs: Este modelo poderá ser impresso tanto em j.tinta quanto em matricial.")});
    EXPECT_TRUE(porta().isEmpty());
}

TEST_F(AbreImpressaoTest, MatricialCondensadoEntre106E134)
{
    // 7 + 115 + 12 = 134, the widest report the matrix type still accepts.
    dados.FieldByName("DESCRICAO").setDisplayWidth(114);   // W = 134
    ambiente.dialogos.responde(Resposta::Sim);
    imprime(&TformgeImpressao::rbMatricial);
    const QByteArray p = porta();
    ASSERT_FALSE(p.isEmpty());
    // The literal is split after \x0F because the E of EMPRESA would otherwise be read as another
    // hex digit. This byte at the start and \x12 at the end frame the condensed report; the
    // 40-wide one has neither.
    EXPECT_TRUE(p.startsWith("\x0F" "EMPRESA TESTE LTDA\r\n"));
    EXPECT_TRUE(p.endsWith("\x0C\x12"));
    EXPECT_TRUE(p.contains("\r\n" + QByteArray(134, '-') + "\r\n"));
    // the title is padded to W − 28 = 106
    EXPECT_TRUE(p.contains("\r\nRELATORIO DE PRODUTOS" + QByteArray(106 - 21, ' ') + " Emiss\xE3o:"));
}

TEST_F(AbreImpressaoTest, ImpressoraNaoEstaProntaOuPaginasTrocadasNaoImprime)
{
    ambiente.dialogos.responde(Resposta::Nao);
    imprime(&TformgeImpressao::rbMatricial);
    EXPECT_TRUE(porta().isEmpty());

    // Created directly, without AbreImpressao, so that the page range can be set; Dados must then
    // be filled in by hand.
    TformgeImpressao form;
    form.Dados = &dados;
    form.rbMatricial->setChecked(true);
    form.edtPagInicial->setValue(3);
    form.edtPagFinal->setValue(2);
    form.btnImprimirClick();
    EXPECT_EQ(ambiente.dialogos.textos().last(), QStringLiteral("A página final não pode ser menor que a página inicial."));
    EXPECT_TRUE(porta().isEmpty());
}

TEST_F(AbreImpressaoTest, VideoEJatoTintaGravamORelTxtSemCodigosEMostram)
{
    imprime(&TformgeImpressao::rbVideo);
    ASSERT_EQ(modosVideo, std::vector<QString>{QStringLiteral("V")});
    QFile rel(Caminhos::mapeia(QStringLiteral("C:\\REL.TXT")));
    ASSERT_TRUE(rel.open(QIODevice::ReadOnly));
    const QByteArray bytes = rel.readAll();
    // The form feed that ends the port output must not reach the text file.
    EXPECT_FALSE(bytes.contains('\x0C'));
    EXPECT_TRUE(bytes.startsWith("EMPRESA TESTE LTDA\r\n"));
    EXPECT_EQ(linhasVideo.value(7), QStringLiteral("000333 PAPEL SULFITE A4 RES     1.234,56"));
    EXPECT_EQ(linhasVideo.value(3), QStringLiteral("CODIGO DESCRIÇÃO                   VALOR"));

    imprime(&TformgeImpressao::rbJatoTinta);
    // The report is 40 wide, within the limit of 80 for this mode.
    EXPECT_EQ(modosVideo.back(), QStringLiteral("I80"));
    EXPECT_TRUE(porta().isEmpty());
}

TEST_F(AbreImpressaoTest, ColunasEModoDaPaginaPelaLargura)
{
    const auto colunas = TformgeImpressao::colunasDe(dados);
    ASSERT_EQ(colunas.size(), 3u);
    EXPECT_EQ(colunas[0].campo, QStringLiteral("CODIGO"));
    EXPECT_TRUE(colunas[0].numerica);
    // CODIGO is numeric but not read-only, so it gets no total; VALOR is both.
    EXPECT_FALSE(colunas[0].soma);
    EXPECT_EQ(colunas[1].rotulo, QStringLiteral("DESCRIÇÃO"));
    EXPECT_TRUE(colunas[2].soma);
    // equal tags keep the field order
    dados.FieldByName("OBS").Tag = 2;
    const auto iguais = TformgeImpressao::colunasDe(dados);
    ASSERT_EQ(iguais.size(), 4u);
    // OBS was added to the dataset before DESCRICAO, so it comes first now that both have tag 2.
    EXPECT_EQ(iguais[1].campo, QStringLiteral("OBS"));
    EXPECT_EQ(iguais[2].campo, QStringLiteral("DESCRICAO"));
    // Tests both sides of each limit: 80 is the last width for I80 and 160 the last for IM2. Only
    // the first entry names std::pair; the others take their type from it.
    for (auto [w, modo] : {std::pair{80, "I80"}, {81, "IM2"}, {160, "IM2"}, {161, "IMnota"}})
        EXPECT_EQ(TformgeImpressao::modoJatoTinta(w), QString::fromLatin1(modo)) << w;
}

} // namespace
