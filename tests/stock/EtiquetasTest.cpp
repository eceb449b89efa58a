// Labels of goods: the shared batch, the print rows with prices per condition, the sheets and the
// label-printer layouts, and the window as the user meets it.
#include "tests/support/ImprimeQString.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmGER.h"
#include "platform/devices/ImpressoraBixolon.h"
#include "platform/devices/Portas.h"
#include "platform/report/Pintura.h"
#include "platform/report/SaidaGravada.h"
#include "stock/etiquetas/FolhaEtiquetas.h"
#include "stock/etiquetas/LayoutsEtiqueta.h"
#include "stock/etiquetas/formEtiquetaMercadoria.h"
#include "tests/stock/AmbienteEstoque.h"
#include "tests/stock/VerificaEtiquetas.h"
#include "tests/support/Tela.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Etiquetas;

namespace {

// Three products with codes and prices, payment conditions 1 (cash) and 2 (three instalments,
// 5 % rate), and a port mapped to a file.
struct AmbienteEtiquetas : AmbienteEstoque {
    // Product ids, set by the inserts in the constructor. Their order matters: the printed codes
    // expected below are 1 for the screw and 2 for the shirt, so a product inserted ahead of them
    // would change the expected bytes.
    int parafuso = 0, camisa = 0, martelo = 0;
    QTemporaryDir dir;
    QString arquivoPorta;
    // The base class is constructed first, so its database helpers can be used here. Several tests
    // rest on the exact names, prices and costs set below.
    AmbienteEtiquetas()
    {
        executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (1, 'UN')"));
        executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (2, 'P')"));
        executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME) VALUES (3, 'M')"));
        // The last two arguments are price and cost. The cost of 12.50 is what the coded cost
        // AB.EJ is checked against, and the hammer's cost of 0 gives the case with no cost text.
        parafuso = mercadoria(QStringLiteral("PARAFUSO SEXTAVADO 10MM"), 30, 12.5);
        camisa = mercadoria(QStringLiteral("CAMISA POLO AZUL MARINHO"), 59.9, 20);
        // The quotes exercise the escaping in EPL2, where a quote ends the text field. With them
        // the name is exactly 19 characters long, so it still fits on one line of a 19-character
        // layout.
        martelo = mercadoria(QStringLiteral("MARTELO \"UNHA\" 27MM"), 45, 0);
        const int barras = tipoCodigo(QStringLiteral("BARRAS"));
        const int padrao = tipoCodigo(QStringLiteral("PADRAO"));
        parametro(QStringLiteral("ES_COD_PADRAO"), QString::number(padrao));
        // This is a valid EAN-13, printed with symbology E30. The shirt's 12345 is too short for
        // one and is expected with symbology 1. The hammer gets no BARRAS code, so its label has
        // no bar code command.
        codigo(parafuso, barras, QStringLiteral("7891234567895"));
        codigo(camisa, barras, QStringLiteral("12345"));
        codigo(parafuso, padrao, QStringLiteral("PF10"));
        codigo(camisa, padrao, QStringLiteral("78912342"));
        codigo(martelo, padrao, QStringLiteral("MT27"));
        executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, TIPO) VALUES (1, 'A VISTA', 1, 0, 'V')"));
        executa(QStringLiteral("INSERT INTO GER_CONDICAOPAGAMENTO (CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, TIPO) VALUES (2, '3 VEZES', 3, 5, 'A')"));
        arquivoPorta = dir.filePath(QStringLiteral("lpt2.prn"));
        // Both port names lead to one file, because layout 1 addresses its job to LPT1 even when
        // the configuration says LPT2.
        Portas::defineDestino(QStringLiteral("LPT2"), arquivoPorta);
        Portas::defineDestino(QStringLiteral("LPT1"), arquivoPorta);
    }
    // The port mapping lives outside this object and would carry over into the next test. This
    // body runs before the members are destroyed, so the mapping is reset while the temporary
    // folder still exists.
    ~AmbienteEtiquetas()
    {
        Portas::defineDestino(QStringLiteral("LPT2"), QString());
        Portas::defineDestino(QStringLiteral("LPT1"), QString());
    }
    // Tells a missing row from an empty one. MAX over no rows is NULL, which becomes -1, while a
    // row that holds a quantity of zero returns 0.
    int quantidade(int id, int grade)
    {
        return valor(QStringLiteral("SELECT COALESCE(MAX(QUANTIDADE), -1) FROM EST_ETIQUETAMERCADORIA WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                     {id, grade}).toInt();
    }
    // An output file that cannot be opened, for instance because nothing was printed, reads as
    // empty bytes.
    QByteArray porta()
    {
        QFile f(arquivoPorta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads the batch again at each call, so a test can add goods or change the configuration
    // between two calls and get rows that match.
    std::vector<LinhaEtiqueta> linhas(const Configuracao& c, int brancas = 0) { return MontaLinhas(c, LeLote(), brancas); }
};

// Joins the jobs in order, for checks on text that may fall into any of them.
QByteArray Juntos(const std::vector<Trabalho>& jobs)
{
    QByteArray r;
    for (const Trabalho& t : jobs) r += t.bytes;
    return r;
}

} // namespace

TEST(LoteEtiquetas, SomaPorProdutoEGradeEEliminaSoOQueFoiImpressoDaGrade)
{
    AmbienteEtiquetas amb;
    // The same product and grade add up in one row, here 2 + 1 = 3, while grade 3 gets a row of
    // its own.
    Adiciona(amb.camisa, 2, 2);
    Adiciona(amb.camisa, 2, 1);
    Adiciona(amb.camisa, 3, 1);
    Adiciona(amb.parafuso, 0, 0);   // no grade: grade 1; no quantity: a row of 0
    EXPECT_EQ(amb.quantidade(amb.camisa, 2), 3);
    EXPECT_EQ(amb.quantidade(amb.parafuso, 1), 0);
    // Printed: two of grade 3 (one more than it holds) and one of grade 2.
    Elimina({{amb.camisa, 3, 1}, {amb.camisa, 3, 1}, {amb.camisa, 2, 1}});
    // Two printed against one held removes the row instead of leaving -1, and the excess is not
    // taken from grade 2, which goes from 3 to 2 for its own single label.
    EXPECT_EQ(amb.quantidade(amb.camisa, 3), -1);
    EXPECT_EQ(amb.quantidade(amb.camisa, 2), 2);
    // At this point the shirt's row of 2 and the screw's row of 0 are still there, so emptying has
    // to remove rows of zero as well.
    Esvazia();
    EXPECT_TRUE(LeLote().empty());
}

// An invoice's goods in and out of the batch: whole parts only; with grades per (product, grade),
// without them one row per product whatever grade it holds; a row that reaches 0 goes and taking
// out creates nothing.
TEST(LoteEtiquetas, NotaEntraESaiDoLotePorGradeOuPorProduto)
{
    AmbienteEtiquetas amb;
    // A row that exists before the invoice shows that the invoice adds to it: 1 + 1 = 2 for grade
    // 3.
    Adiciona(amb.camisa, 3, 1);
    // The 2.9 enters as 2, cut and not rounded.
    LancaNota({{amb.camisa, 2, 2.9}, {amb.camisa, 3, 1}, {amb.parafuso, 2, 4}}, 1, true);
    EXPECT_EQ(amb.quantidade(amb.camisa, 2), 2);
    EXPECT_EQ(amb.quantidade(amb.camisa, 3), 2);
    EXPECT_EQ(amb.quantidade(amb.parafuso, 2), 4);
    // The shirt's grade 3 holds exactly 2 and disappears. The hammer is not in the batch, and
    // taking out 5 must not create a row of -5.
    LancaNota({{amb.camisa, 3, 2}, {amb.martelo, 1, 5}}, -1, true);
    EXPECT_EQ(amb.quantidade(amb.camisa, 3), -1);
    EXPECT_EQ(amb.quantidade(amb.martelo, 1), -1);

    // Without grades the parafuso's row of grade 2 is its row; a new product's row gets grade 1.
    LancaNota({{amb.parafuso, 1, 3}, {amb.martelo, 4, 2}}, 1, false);
    // 4 from the first invoice plus 3 from this one, although the invoice names grade 1 and the
    // row holds grade 2.
    EXPECT_EQ(amb.quantidade(amb.parafuso, 2), 7);
    EXPECT_EQ(amb.quantidade(amb.martelo, 1), 2);
    // Taking 10 out of 7 removes the row and does not leave a negative quantity.
    LancaNota({{amb.parafuso, 1, 10}}, -1, false);
    EXPECT_EQ(amb.quantidade(amb.parafuso, 2), -1);
}

TEST(LinhasEtiqueta, PrecosPorCondicaoCustoCodificadoEPosicoesEmBranco)
{
    AmbienteEtiquetas amb;
    // Three screws and one hammer become four separate rows, so with one blank position in front
    // the screws are l[1] to l[3] and the hammer is l[4].
    Adiciona(amb.parafuso, 1, 3);
    Adiciona(amb.martelo, 1, 1);
    amb.executa(QStringLiteral("INSERT INTO EST_TIPOPRECO (CODTIPOPRECO, NOME) VALUES (1, 'ATACADO')"));
    amb.executa(QStringLiteral("INSERT INTO EST_PRECOMERCADORIA (ID_MERCADORIA, CODCONDICAOPAGAMENTO, CODTIPOPRECO, PRECO) VALUES (?, 1, 1, 40)"),
                {amb.martelo});
    Configuracao c;
    // The conditions are crossed: price 1 is the instalment price and price 2 the cash price.
    // Mixing up the two columns would therefore show in the texts.
    c.condicao1 = 2;
    c.condicao2 = 1;
    c.descPreco1 = QStringLiteral("3x ");
    c.descPreco2 = QStringLiteral("AV ");
    c.valorEtiqueta = 2;
    // The minimum of 35 hides the screw's cash price of 30 but lets the hammer's 40 through. Price
    // 1 is still printed although its total of 31,50 is below the minimum.
    c.minimoPrazo = Currency(35);
    c.codificaCusto = true;
    c.chaveCusto = QStringLiteral("ABCDEFGHIJ");
    c.linhas = 12;
    const std::vector<LinhaEtiqueta> l = amb.linhas(c, PosicoesEmBranco(c, 2, 1));
    // The rows are read by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(l.size(), 1u + 3 + 1);
    EXPECT_TRUE(l[0].branca);
    // 30.00 + 5 % in three instalments: 10,50 each; cash price below the minimum: no price 2 text.
    EXPECT_EQ(l[1].preco1, QStringLiteral("3x 10,50"));
    // The total stays whole beside the instalment text: 30.00 x 1.05 = 31.50, and 31.50 / 3 =
    // 10.50.
    EXPECT_EQ(l[1].pv1Total, Currency::deCentavos(3150));
    EXPECT_EQ(l[1].preco2, QString());
    // The minimum price removes the text only; the numeric value remains in the row.
    EXPECT_EQ(l[1].pv2, Currency(30));
    EXPECT_EQ(l[1].custo, QStringLiteral("AB.EJ"));
    // The product's own price in the condition wins.
    EXPECT_EQ(l[4].preco2, QStringLiteral("AV 40,00"));
    // A cost of zero gives no text at all, not a coded zero.
    EXPECT_EQ(l[4].custo, QString());
    // With nine letters one digit has no letter, and the cost is left out altogether. No blank
    // positions are asked for here, so row 0 is the screw.
    c.chaveCusto = QStringLiteral("ABCDEFGHI");
    EXPECT_EQ(amb.linhas(c)[0].custo, QString());

    // Start positions: sheets fill column-first, ports across.
    Configuracao s;
    // The arguments are row and column, counted from 1. On a sheet of 12 rows, row 2 of column 1
    // skips 1 position, and row 1 of column 2 skips a full column of 12.
    s.linhas = 12;
    EXPECT_EQ(PosicoesEmBranco(s, 2, 1), 1);
    EXPECT_EQ(PosicoesEmBranco(s, 1, 2), 12);
    // Setting a port switches the count to row by row. With 3 columns, row 2 and column 2 skip 3 +
    // 1 = 4 positions.
    s.porta = QStringLiteral("LPT1");
    s.colunasPorta = 3;
    EXPECT_EQ(PosicoesEmBranco(s, 2, 2), 4);
    // Layouts that print the quantity themselves get one row per batch row, and take it all off.
    s.termica = 17;
    const std::vector<LinhaEtiqueta> uma = amb.linhas(s);
    // The batch holds 3 screws and 1 hammer, yet there are two rows. ImpressasDe has to give back
    // the full quantity of 3, or printing would leave screws in the batch.
    ASSERT_EQ(uma.size(), 2u);
    EXPECT_EQ(ImpressasDe(s, uma)[0].quantidade, 3);
}

TEST(LinhasEtiqueta, DivisaoDaDescricaoECodigoDoCusto)
{
    // The expected texts keep the blank after each word, so the halves must be compared untrimmed.
    // In the first case CAMISA POLO AZUL takes 16 characters, and adding MARINHO would make 24,
    // more than 19. A single word of 30 letters is not cut: it stays whole on the first line and
    // the second is one blank. The cedilla is replaced by a plain C.
    const struct {
        const char* texto;
        int largura;
        const char* primeira;
        const char* segunda;
    } casos[] = {
        {"CAMISA POLO AZUL MARINHO", 19, "CAMISA POLO AZUL ", "MARINHO "},
        {"CAMISA", 19, "CAMISA ", ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 19, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", " "},
        {"CALÇA JEANS", 19, "CALCA JEANS ", ""},
    };
    for (const auto& k : casos) {
        const Descricao d = DivideDescricao(QString::fromUtf8(k.texto), k.largura);
        EXPECT_EQ(d.primeira, QString::fromUtf8(k.primeira)) << k.texto;
        EXPECT_EQ(d.segunda, QString::fromUtf8(k.segunda)) << k.texto;
    }
    EXPECT_EQ(CodificaCusto(Currency::deCentavos(1250), QStringLiteral("ABCDEFGHIJ")), QStringLiteral("AB.EJ"));
    // For 789123456789 the digits in odd places add up to 36 and those in even places to 33. 36 +
    // 3 x 33 = 135, so the check digit is 5 and a final 0 must be refused.
    EXPECT_TRUE(Ean13Valido(QStringLiteral("7891234567895")));
    EXPECT_FALSE(Ean13Valido(QStringLiteral("7891234567890")));
}

// Four labels at three across give one full job and one with a single label. The first is compared
// byte by byte, since positions, padding and line ends all matter to the printer.
TEST(LayoutsEtiqueta, Epl2TresPorLinhaEmDoisTrabalhosConformeOManual)
{
    AmbienteEtiquetas amb;
    Adiciona(amb.parafuso, 1, 2);
    Adiciona(amb.camisa, 1, 1);
    Adiciona(amb.martelo, 1, 1);
    Configuracao c;
    c.porta = QStringLiteral("LPT2");
    c.termica = 1;
    // Label height and gap, which appear unchanged in the command Q184,24.
    c.dimensao = QStringLiteral("184");
    c.espacoTermica = QStringLiteral("24");
    // Start of the first label. The next two follow at steps of 270 dots, hence x = 10, 280 and
    // 550.
    c.esquerda = 10;
    c.condicao1 = 1;
    c.descPreco1 = QStringLiteral("R$ ");
    const std::vector<Trabalho> jobs = LayoutTermico(c, amb.linhas(c), {}, {});
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].destino, QStringLiteral("LPT1"));
    // Texts are centred by leading blanks. The description lines use a width of 20, so "MARINHO "
    // with its 8 characters gets 6 blanks. The number under the bars uses 17, so 12345 gets 6 as
    // well. The short bar code starts 40 dots into its label, the EAN-13 only 10.
    const QByteArray esperado =
        " \r\nN\r\nQ184,24\r\nq840\r\n"
        "A10,0,0,2,1,1,N,\" PARAFUSO SEXTAVADO \"\r\nA10,22,0,2,1,1,N,\"        10MM \"\r\n"
        "B20,47,0,E30,2,6,55,N,\"7891234567895\"\r\nA10,105,0,3,1,1,N,\"  7891234567895\"\r\n"
        "A10,135,0,2,1,1,N,\" REF:PF10  R$ 30,00\"\r\n"
        "A280,0,0,2,1,1,N,\" PARAFUSO SEXTAVADO \"\r\nA280,22,0,2,1,1,N,\"        10MM \"\r\n"
        "B290,47,0,E30,2,6,55,N,\"7891234567895\"\r\nA280,105,0,3,1,1,N,\"  7891234567895\"\r\n"
        "A280,135,0,2,1,1,N,\" REF:PF10  R$ 30,00\"\r\n"
        "A550,0,0,2,1,1,N,\"  CAMISA POLO AZUL \"\r\nA550,22,0,2,1,1,N,\"      MARINHO \"\r\n"
        "B590,47,0,1,2,6,55,N,\"12345\"\r\nA550,105,0,3,1,1,N,\"      12345\"\r\n"
        "A550,135,0,2,1,1,N,\" 78912342  R$ 59,90\"\r\nP1\r\n";
    EXPECT_EQ(jobs[0].bytes, esperado);
    // The last label alone, its quote escaped, no bar code for a product without one.
    EXPECT_TRUE(jobs[1].bytes.contains("A10,0,0,2,1,1,N,\"MARTELO \\\"UNHA\\\" 27MM \"\r\n")) << jobs[1].bytes.toStdString();
    // Looks for a line that starts with B, the bar code command. The letter alone could also occur
    // inside a text.
    EXPECT_FALSE(jobs[1].bytes.contains("\r\nB"));
    EXPECT_TRUE(jobs[1].bytes.endsWith("P1\r\n"));
    // The verifier answers with a description of the error, so an empty string means the job was
    // accepted.
    for (const Trabalho& t : jobs) EXPECT_EQ(VerificaEpl2(t.bytes), QString()) << t.bytes.toStdString();
}

// Runs the layouts that return bytes through the checker of their printer language. Layout 11 is
// not in the list because it calls the printer's library and is tested on its own below.
TEST(LayoutsEtiqueta, CadaLeiauteBrutoPassaNoVerificadorDaLinguagem)
{
    AmbienteEtiquetas amb;
    Adiciona(amb.parafuso, 1, 2);
    // Two products with two labels make four in all, enough to spill over into a second job on
    // layouts with two or three labels across.
    Adiciona(amb.camisa, 1, 2);
    Configuracao c;
    c.porta = QStringLiteral("LPT2");
    c.condicao1 = 1;
    c.condicao2 = 2;
    c.dimensao = QStringLiteral("200");
    c.espacoTermica = QStringLiteral("24");
    // The three lists are read side by side: the first entries describe the cash column AV, the
    // second ones the three-instalment column 3X.
    c.condicaoTerm = QStringLiteral("0001;0002;");
    c.especieTerm = QStringLiteral("1;1;");
    c.descricaoTerm = QStringLiteral("AV; 3X;");
    // The accented letter brings a character outside ASCII into layouts that print the company
    // name.
    c.nomeEmpresa = QStringLiteral("LOJA DO ZÉ");
    const CondicoesTermicas t = CondicoesTermicas::le();
    for (int layout : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22}) {
        c.termica = layout;
        const std::vector<LinhaEtiqueta> l = amb.linhas(c);
        // Layouts from 15 up are built by a different function, which takes no third list.
        const std::vector<Trabalho> jobs = layout >= 15 ? LayoutTermicoBruto(c, l, t) : LayoutTermico(c, l, {}, t);
        ASSERT_FALSE(jobs.empty()) << layout;
        for (const Trabalho& j : jobs) {
            // Picks the language by layout number: 10 is EZPL; 4, 5, 8, 15, 16, 20 and 21 are
            // PPLA; the others are EPL2. A new layout added to the loop falls into EPL2 unless it
            // is named here.
            const QString erro = layout == 10 ? VerificaEzpl(j.bytes)
                                 : (layout == 4 || layout == 5 || layout == 8 || (layout >= 15 && layout <= 21 && layout != 17 && layout != 18 && layout != 19)) ? VerificaPpla(j.bytes)
                                                                                              : VerificaEpl2(j.bytes);
            EXPECT_EQ(erro, QString()) << "leiaute " << layout << "\n" << j.bytes.toStdString();
        }
        // These two leave the repetition to the printer: the job for the two screws is sent once
        // and ends with P2.
        if (layout == 2 || layout == 17) {
            EXPECT_TRUE(jobs[0].bytes.endsWith(" \r\nP2\r\n")) << layout;
        }
        if (layout == 15) {
            ASSERT_EQ(jobs.size(), 2u);   // three across, then the fourth
            EXPECT_TRUE(jobs[0].bytes.contains("1912000007500720R$") || jobs[0].bytes.contains("19120000075"));
        }
        if (layout == 19 || layout == 20 || layout == 21) {
            EXPECT_EQ(jobs.size(), 2u) << layout;   // 3 + 1, 2 + 2, 3 + 1
        }
    }
    // Layout 2's price table: cash 30,00, then three instalments (the rate of the payment forms, none here).
    c.termica = 2;
    const QByteArray dois = Juntos(LayoutTermico(c, amb.linhas(c), {}, t));
    EXPECT_TRUE(dois.contains("\"AV;  30,00   3X;  10,00   \"")) << dois.toStdString();
}

TEST(LayoutsEtiqueta, PplaTresPorLinhaEEzplUmaPorLinhaDoLote)
{
    AmbienteEtiquetas amb;
    Adiciona(amb.parafuso, 1, 2);
    Adiciona(amb.camisa, 1, 2);
    Configuracao c;
    c.porta = QStringLiteral("LPT2");
    c.condicao1 = 1;
    c.condicao2 = 2;
    c.termica = 15;
    // Four labels make a job of three, two screws and one shirt, and a second job with the
    // remaining shirt.
    const std::vector<Trabalho> ppla = LayoutTermicoBruto(c, amb.linhas(c), {});
    ASSERT_EQ(ppla.size(), 2u);
    EXPECT_EQ(ppla[0].destino, QStringLiteral("LPT2"));
    // The four digits before each text are the column: 0000, 0360 and 0720. The price line holds
    // both conditions, the second with its 5 % as a total: 30,00 gives 31,50, and 59,90 gives
    // 62,895, rounded to 62,90.
    EXPECT_EQ(ppla[0].bytes, QByteArray("\x02m\r\n\x02M0250\r\n\x02L\r\nH25\r\nD11\r\n"
                                        "1A42050000500001\r\n191200001500000Codigo: 1\r\n111200001200000PARAFUSO SEXTAVADO 10MM\r\n"
                                        "19120000075000030,00 31,50\r\n"
                                        "1A42050000503601\r\n191200001500360Codigo: 1\r\n111200001200360PARAFUSO SEXTAVADO 10MM\r\n"
                                        "19120000075036030,00 31,50\r\n"
                                        "1A42050000507202\r\n191200001500720Codigo: 2\r\n111200001200720CAMISA POLO AZUL MARINHO\r\n"
                                        "19120000075072059,90 62,90\r\nQ\r\nE\r\n"))
        << ppla[0].bytes.toStdString();
    // The second job starts again at column 0000, now with product 2.
    EXPECT_TRUE(ppla[1].bytes.contains("1A42050000500002\r\n"));
    // Layout 10 prints one label per batch row, whatever its quantity.
    c.termica = 10;
    const std::vector<Trabalho> ezpl = LayoutTermico(c, amb.linhas(c), {}, {});
    // Two batch rows of 2 give two jobs, not four.
    ASSERT_EQ(ezpl.size(), 2u);
    // The whole name fits on the first line in this layout, so the second description field is
    // sent empty instead of being left out.
    EXPECT_EQ(ezpl[1].bytes, QByteArray("^Q28,0,0\r\n^W104\r\n^H10\r\n^P1\r\n^S3\r\n^AD\r\n^C1\r\n^R0\r\n~Q+0\r\n^O0\r\n^D0\r\n"
                                        "^E18\r\n~R255\r\n^L\r\nDy2-me-dd\r\nTh:m:s\r\nAE,15,6,1,1,0,0,CAMISA POLO AZUL MARINHO \r\n"
                                        "AE,15,54,1,1,0,0,\r\nAG,8,116,1,1,0,0,R$59,90\r\nE\r\n"))
        << ezpl[1].bytes.toStdString();
}

TEST(LayoutsEtiqueta, MatricialPorLinhasComFimDeCondensado)
{
    AmbienteEtiquetas amb;
    Adiciona(amb.parafuso, 1, 4);
    Configuracao c;
    c.porta = QStringLiteral("LPT2");
    c.matricial = 1;
    c.colunasPorta = 3;
    const std::vector<Trabalho> jobs = LayoutMatricial(c, amb.linhas(c), {});
    ASSERT_EQ(jobs.size(), 1u);
    const QList<QByteArray> linhas = jobs[0].bytes.split('\n');
    // Two groups of four lines and two blank lines; the second group's fourth line ends in DC2.
    ASSERT_EQ(linhas.size(), 13);
    // The literal is split after \x0f because the C of Codigo is a hexadecimal digit and would be
    // read as part of the escape. The codes 0x0e and 0x14 switch double width on and off around
    // the reference.
    EXPECT_TRUE(linhas[0].startsWith("\x1b\x0f" "Codigo: \x0e" "PF10\x14"));
    EXPECT_FALSE(linhas[3].contains('\x12'));
    // Index 9 is 6 + 3, the fourth line of the second group. Splitting at the line feed leaves the
    // carriage return at the end.
    EXPECT_TRUE(linhas[9].endsWith("\x12\r"));
    c.matricial = 5;
    c.colunasPorta = 5;
    // With the shirt added there are five labels, exactly one full group at five across.
    Adiciona(amb.camisa, 1, 1);
    const QByteArray cinco = LayoutMatricial(c, amb.linhas(c), {})[0].bytes;
    const QByteArray l3 = cinco.split('\n')[2];
    // 16 + 5 blanks for the first three labels, 16 + 4 for the fourth and fifth.
    EXPECT_EQ(l3.size(), 3 * 21 + 2 * 20 + 2) << l3.toStdString();
}

TEST(LayoutsEtiqueta, BixolonChamaABibliotecaPorBlocoDeTresEParaSemConexao)
{
    AmbienteEtiquetas amb;
    amb.parametro(QStringLiteral("GE_MASCARA_GRADE"), QStringLiteral("00000-aaa"));
    Adiciona(amb.parafuso, 1, 4);
    Configuracao c;
    c.porta = QStringLiteral("LPT2");
    c.termica = 11;
    // Written with a decimal comma. It reaches SetPaper as 304, which matches 25.4 mm at 12 dots
    // per mm: 304.8, cut to whole dots.
    c.alturaBixolon = QStringLiteral("25,4");
    c.mascaraGrade = QStringLiteral("00000-aaa");
    c.condicao1 = 1;
    // The recorder takes the place of the printer's library: it keeps each call as text and
    // answers with the values set on it, here the resolution.
    GravadorBixolon g;
    g.resolucao = 300;
    LayoutBixolon(c, amb.linhas(c), g);
    // Four labels in blocks of three need two blocks, and each connects and prints on its own. A
    // wrong count stops the test before the calls are read by index.
    ASSERT_EQ(g.chamadas.count(QStringLiteral("ConnectPrinter(BIXOLON SLP-T400)")), 2);
    EXPECT_EQ(g.chamadas[3], QStringLiteral("SetConfigOfPrinter(3,14,0,0,0,1)"));
    EXPECT_EQ(g.chamadas[4], QStringLiteral("SetPaper(0,0,1219,304,0,0,6)"));
    // The price is padded on the left to 12 characters.
    EXPECT_EQ(g.chamadas[6], QStringLiteral("PrintDeviceFont(0,100,1,1,1,0,0,       30,00)"));
    EXPECT_EQ(g.chamadas.count(QStringLiteral("Prints(1,1)")), 2);
    EXPECT_EQ(g.chamadas.last(), QStringLiteral("DisconnectPrinter()"));
    GravadorBixolon falha;
    // A refused connection raises the exception at once. The list of calls shows that nothing is
    // printed and no disconnect follows.
    falha.conecta = 0;
    EXPECT_THROW(LayoutBixolon(c, amb.linhas(c), falha), RecusaEtiqueta);
    EXPECT_EQ(falha.chamadas, QStringList{QStringLiteral("ConnectPrinter(BIXOLON SLP-T400)")});
}

TEST(FolhaEtiquetas, EnchePorColunaComBarrasQueOLeitorDecodifica)
{
    AmbienteEtiquetas amb;
    Adiciona(amb.parafuso, 1, 14);
    Adiciona(amb.camisa, 1, 1);
    Configuracao c;
    c.tamanho = 1;
    c.linhas = 15;
    c.condicao1 = 1;
    // One blank and 14 screws fill the 15 rows of the first column, so the shirt is pushed to the
    // top of the second.
    const std::vector<LinhaEtiqueta> l = amb.linhas(c, 1);
    const Relatorio::Documento doc = FolhaDeEtiquetas(c, l, 4);
    ASSERT_EQ(doc.quantidade(), 1);
    // The sixteenth position (after 1 blank and 14 screws) opens the second column.
    const auto camisa = doc[0].acha(QStringLiteral("CAMISA POLO AZUL MARINHO"));
    ASSERT_EQ(camisa.size(), 1u);
    EXPECT_GT(camisa[0]->area.left(), 90.0);
    EXPECT_LT(camisa[0]->area.top(), 5.0);
    // The position checks above run on any machine. Reading the bars back needs outside programs,
    // and without them the test is skipped, not failed.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) GTEST_SKIP() << "zbarimg não instalado";
    const QString pdf = amb.dir.filePath(QStringLiteral("folha.pdf"));
    Relatorio::gravaPdf(doc, pdf, 300);
    QProcess p;
    // With -singlefile the picture is named folha.png, without a page number, which is the name
    // handed to the reader below.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), pdf, amb.dir.filePath(QStringLiteral("folha"))});
    // A program that cannot start or does not finish within 60 seconds also ends in a skip.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) GTEST_SKIP() << "pdftoppm indisponível";
    p.start(zbar, {QStringLiteral("-q"), amb.dir.filePath(QStringLiteral("folha.png"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString lidos = QString::fromLatin1(p.readAllStandardOutput());
    QStringList codigos = lidos.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The 14 screw labels carry the same code, and the reader's order is not fixed. Removing
    // duplicates and sorting leaves one line per product.
    codigos.removeDuplicates();
    codigos.sort();
    // Interleaved 2 of 5 encodes digits in pairs, and the six-digit codes satisfy that.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("I2/5:000001"), QStringLiteral("I2/5:000002")}));
}

TEST(JanelaEtiquetas, PeloMenuAdicionaImprimeNaPortaEEliminaOImpresso)
{
    AmbienteEtiquetas amb;
    // The settings are stored before the window is opened, so that it starts with layout 19 on the
    // mapped port.
    amb.parametro(QStringLiteral("EM_PORTA_ETIQMERC"), QStringLiteral("LPT2"));
    amb.parametro(QStringLiteral("EM_IMP_TERMICA"), QStringLiteral("19"));
    amb.parametro(QStringLiteral("EM_COLUNA_ETIQMERC"), QStringLiteral("3"));
    amb.parametro(QStringLiteral("EM_LINHAS_ETIQMERC"), QStringLiteral("10"));
    // The script is registered first and runs when the menu action opens the window. The checks
    // after Executa then see the result of the whole session.
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // Lower case and incomplete on purpose: pf1 has to find the product whose code is PF10.
        t.digita(QStringLiteral("edtCodigo"), QStringLiteral("pf1"));
        t.tecla(Qt::Key_Return);
        EXPECT_EQ(t.texto(QStringLiteral("DblDes")), QStringLiteral("PARAFUSO SEXTAVADO 10MM"));
        t.digita(QStringLiteral("dbeQte"), QStringLiteral("4"));
        t.clica(QStringLiteral("Adicionar"));
        EXPECT_EQ(t.coluna(QStringLiteral("dbgEtiq"), QStringLiteral("Qtde")), QStringList{QStringLiteral("4")});
        // Both answers are queued before the click, because the questions come up while the click
        // is being handled.
        amb.dialogos.responde(Dialogos::Resposta::Sim).responde(Dialogos::Resposta::Sim);
        t.clica(QStringLiteral("Imprimir"));
        EXPECT_TRUE(t.coluna(QStringLiteral("dbgEtiq"), QStringLiteral("Qtde")).isEmpty());
        t.clica(QStringLiteral("Fechar"));
    }));
    ASSERT_TRUE(MenuPrincipal::Executa(QStringLiteral("actEtiquetaMercadoria")));
    EXPECT_EQ(amb.dialogos.janelas(), QStringList{QStringLiteral("formEtiquetaMercadoria")});
    const QByteArray saida = amb.porta();
    // Four labels at three across make two jobs, each ending in its own print command.
    EXPECT_EQ(saida.count("P1\r\n"), 2) << saida.toStdString();
    EXPECT_TRUE(saida.contains("A0,30,0,3,1,1,N,\"Ref:PF10\"")) << saida.toStdString();
    EXPECT_EQ(amb.quantidade(amb.parafuso, 1), -1);
}

// The two sheets of small labels as their designs give them: page, columns, band and each field's
// place on the label (in the designs' units of 1/96 inch), filled column-first.
TEST(FolhaEtiquetas, Folhas38x20E44x18ConformeOsDesenhos)
{
    // Millimetres per design unit, about 0.2646. A band of 79 units is therefore about 20.9 mm
    // high.
    constexpr double u = 25.4 / 96.0;
    struct Campo {
        QString texto;
        double x, y;          // left (or right edge, for right-aligned fields) and top, design units
        bool direita;
    };
    struct Caso {
        int tamanho;
        QSizeF pagina;
        int colunas;
        double banda;         // band height, design units
        double margemEsquerda, margemSuperior;
        std::vector<Campo> campos;
        bool barras;          // bar code of REFERENCIA2 at (-6, 13), 101 x 32 (cut at the label's left edge)
    };
    // The first sheet has room for 13 bands in 287 mm and so 65 labels on a page. The second has
    // 16 bands in 279.4 mm and 64 labels.
    const Caso casos[] = {
        {7, QSizeF(210, 297), 5, 79, 5, 10,
         {{QStringLiteral("ETQ 15"), 7, 16, false}, {QStringLiteral("R2-15"), 7, 38, false}, {QStringLiteral("FAB15"), 62, 44, true},
          {QStringLiteral("P1-15"), 7, 56, false}, {QStringLiteral("C15"), 109, 2, true}},
         true},
        {8, QSizeF(215.9, 279.4), 4, 64, 0, 0,
         {{QStringLiteral("ETQ 15"), 7, 0, false}, {QStringLiteral("R2-15"), 7, 38, false}, {QStringLiteral("FAB15"), 99, 38, false},
          {QStringLiteral("P1-15"), 7, 48, false}, {QStringLiteral("C15"), 137, 0, true}},
         false},
    };
    for (const Caso& caso : casos) {
        Configuracao c;
        c.tamanho = caso.tamanho;
        c.margemEsquerda = caso.margemEsquerda;
        c.margemSuperior = caso.margemSuperior;
        std::vector<LinhaEtiqueta> linhas;
        // 200 labels fill three pages and part of a fourth on both sheets. The number in each text
        // tells which label a found item belongs to.
        for (int i = 1; i <= 200; ++i) {
            LinhaEtiqueta l;
            l.branca = false;
            l.descricao = QStringLiteral("ETQ %1").arg(i);
            l.referencia1 = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            l.referencia2 = QStringLiteral("R2-%1").arg(i);
            l.fabricante = QStringLiteral("FAB%1").arg(i);
            l.preco1 = QStringLiteral("P1-%1").arg(i);
            l.preco2 = QStringLiteral("P2-%1").arg(i);
            l.custo = QStringLiteral("C%1").arg(i);
            linhas.push_back(l);
        }
        const Relatorio::Documento doc = FolhaDeEtiquetas(c, linhas, 1);
        const double largura = (caso.pagina.width() - caso.margemEsquerda) / caso.colunas;
        const double banda = caso.banda * u;
        const int porColuna = int((caso.pagina.height() - caso.margemSuperior) / banda);
        const int porPagina = porColuna * caso.colunas;
        SCOPED_TRACE(caso.tamanho);
        // Division rounded up: (200 + 64) / 65 = 4 and (200 + 63) / 64 = 4.
        EXPECT_EQ(doc.quantidade(), (200 + porPagina - 1) / porPagina);
        EXPECT_EQ(doc[0].tamanho, caso.pagina);
        // Label 15 lies in the second column when a column holds fewer than 15.
        const int indice = 14;
        // Column and row of label 15. With 13 per column it is column 1, row 1, at x = 5 + 41 = 46
        // mm. With 16 per column it is column 0, row 14.
        const double x0 = caso.margemEsquerda + (indice / porColuna) * largura;
        const double y0 = caso.margemSuperior + (indice % porColuna) * banda;
        for (const Campo& campo : caso.campos) {
            const auto achados = doc[0].acha(campo.texto);
            ASSERT_EQ(achados.size(), 1u) << campo.texto.toStdString();
            const QRectF a = achados[0]->area;
            EXPECT_NEAR(campo.direita ? a.right() : a.left(), x0 + campo.x * u, 0.01) << campo.texto.toStdString();
            EXPECT_NEAR(a.top(), y0 + campo.y * u, 0.01) << campo.texto.toStdString();
        }
        // The first label of page 2, number 66 or 65, shows that the page breaks at the computed
        // count and that no label is lost or repeated there.
        EXPECT_TRUE(doc[0].acha(QStringLiteral("ETQ %1").arg(porPagina + 1)).empty());
        EXPECT_EQ(doc[1].acha(QStringLiteral("ETQ %1").arg(porPagina + 1)).size(), 1u);
        int barras = 0;
        for (const Relatorio::ItemPagina& item : doc[0].itens) {
            if (item.tipo != Relatorio::ItemPagina::Tipo::Barras) continue;
            // Counts all bar codes but measures only the one of label 15. This relies on the items
            // lying in the page in label order.
            if (barras++ != indice) continue;
            EXPECT_NEAR(item.area.left(), x0, 0.01);
            // The field runs from -6 to -6 + 101 = 95 units. The part left of the label is cut
            // away, so the bars start at x0 and end at 95.
            EXPECT_NEAR(item.area.right(), x0 + 95 * u, 0.01);
            EXPECT_NEAR(item.area.top(), y0 + 13 * u, 0.01);
            EXPECT_NEAR(item.area.height(), 32 * u, 0.01);
        }
        EXPECT_EQ(barras, caso.barras ? porPagina : 0);
    }
}

TEST(JanelaEtiquetas, F6TrazAMercadoriaEscolhidaNaBuscaParaAQuantidade)
{
    AmbienteEtiquetas amb;
    PrincipalTeste principal(amb);
    amb.dialogos.naJanela(Tela::roteiro([&](Tela& t) {
        // The script for the search window has to be registered before F6 is pressed, since that
        // key opens the window and the inner script runs inside the outer one.
        amb.dialogos.naJanela(Tela::roteiro([&](Tela& busca) {
            busca.digita(QStringLiteral("edtTexto"), QStringLiteral("CAMISA"));
            busca.tecla(Qt::Key_Return);
            busca.tecla(Qt::Key_F10);
        }));
        t.foca(QStringLiteral("edtCodigo"));
        t.tecla(Qt::Key_F6);
        EXPECT_EQ(t.texto(QStringLiteral("DblDes")), QStringLiteral("CAMISA POLO AZUL MARINHO"));
        // A failure here leaves the script, not the whole test.
        ASSERT_NE(t.janela()->focusWidget(), nullptr);
        // After the choice the cursor must be in the quantity, ready for typing.
        EXPECT_EQ(t.janela()->focusWidget()->objectName(), QStringLiteral("dbeQte"));
        t.digita(QStringLiteral("dbeQte"), QStringLiteral("2"));
        t.clica(QStringLiteral("Adicionar"));
        t.clica(QStringLiteral("Fechar"));
    }));
    principal.menu({QStringLiteral("Estoque"), QStringLiteral("Relatórios"), QStringLiteral("Etiquetas")});
    // The windows are listed in the order they opened.
    EXPECT_EQ(amb.dialogos.janelas(), (QStringList{"formEtiquetaMercadoria", "formEstoqueBusca"}));
    // No grade was chosen, so the quantity is stored under grade 1.
    EXPECT_EQ(amb.quantidade(amb.camisa, 1), 2);
}

TEST(ModelosEtiqueta, CadastroComChaveDoContadorEAtivoPorPadrao)
{
    AmbienteEstoque amb;
    TdmGER ger;
    DataSet* m = ger.cdsEtiqueta;
    m->Open();
    // Neither ID_ETIQUETA nor ATIVO is set here. The 1 and the S expected at the end must come
    // from the counter and the default.
    m->Append();
    m->FieldByName(QStringLiteral("NOME")).SetValue(QStringLiteral("PIMACO 6180"));
    m->FieldByName(QStringLiteral("PAGINA_LARGURA")).SetValue(215.9);
    m->FieldByName(QStringLiteral("PAGINA_ALTURA")).SetValue(279.4);
    m->FieldByName(QStringLiteral("NUMERO_LINHAS")).SetValue(10);
    m->FieldByName(QStringLiteral("NUMERO_COLUNAS")).SetValue(3);
    m->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("C"));
    m->Post();
    m->Close();
    // Joining with || gives NULL as soon as one part is NULL, so a field that was not stored fails
    // the comparison too.
    EXPECT_EQ(amb.valor(QStringLiteral("SELECT ID_ETIQUETA || ':' || NOME || ':' || PAGINA_LARGURA || ':' || NUMERO_COLUNAS || ':' || "
                                       "TIPO || ':' || ATIVO FROM GER_CONFIGURA_ETIQUETA"))
                  .toString(),
              QStringLiteral("1:PIMACO 6180:215.90:3:C:S"));
}
