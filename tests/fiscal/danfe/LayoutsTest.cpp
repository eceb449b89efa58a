// The printed layouts: pages, page numbers, totals, bar codes and mandatory texts, checked on the
// page model and on the PDF as outside tools read it (pdftotext, pdftoppm + zbarimg).
#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/DANFeRL.h"
#include "fiscal/nfe/danfe/Formatacao.h"
#include "fiscal/nfe/danfe/RelatorioDFe.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"

#include "Amostras.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;
using namespace nfe::danfe;

namespace {

// Runs an outside tool without a shell, so the arguments need no quoting, and returns its standard
// output. A tool that cannot start or takes longer than 60 seconds gives an empty string, which
// then fails the caller's search for a text. The exit code is not looked at.
QString executa(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Bar codes zbarimg finds on each page of a PDF, one list per page.
std::vector<QStringList> codigosPorPagina(const QString& pdf, int paginas, const QString& pasta)
{
    std::vector<QStringList> r;
    // pdftoppm writes one PNG for each page, named with the given prefix and the page number.
    executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf, pasta + QStringLiteral("/pg")});
    // The page numbers in the names are padded to one width, so sorting by name gives the order of
    // the pages.
    QStringList pngs = QDir(pasta).entryList({QStringLiteral("pg*.png")}, QDir::Files, QDir::Name);
    // With fewer images than pages the result is shorter than asked for. Callers compare its size
    // before they index it.
    for (int i = 0; i < paginas && i < pngs.size(); ++i) {
        const QString saida = executa(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pasta + QLatin1Char('/') + pngs[i]});
        QStringList codigos;
        // zbarimg prints the kind of code, a colon and the content. The cut is made at the first
        // colon, so content with colons of its own stays whole: "QR-Code:a:b" gives "a:b".
        for (const QString& l : saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) codigos << l.mid(l.indexOf(QLatin1Char(':')) + 1);
        r.push_back(codigos);
    }
    return r;
}

// googletest builds a new fixture for each test, so the notes, the recorded jobs and the files of
// one test do not reach the next.
class Layouts : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the folder is still there while the engine and the
    // recorder go away.
    QTemporaryDir pasta;
    amostras::Motor motor;
    SaidaGravada saida;   // previews and prints are recorded, never shown
    // The program folder is set by a call that belongs to no object of the fixture, so it would
    // outlast the test. TearDown sets it back before the temporary folder is deleted.
    void SetUp() override { Caminhos::definePastaPrograma(pasta.path()); }
    void TearDown() override { Caminhos::definePastaPrograma(QString()); }
};

} // namespace

// Prints forty items through the component to check the file it names, then lays the same note out
// through the layout class to check the page model. The file is read last with outside tools.
TEST_F(Layouts, RetratoDeQuarentaItensEmVariasPaginas)
{
    TNFe& n = motor.nova();
    amostras::preencheNFe(n, 40);
    TFisNFeDANFeRL danfe;
    danfe.SetFisNFe(&motor);
    danfe.SetPathPDF(pasta.path() + QStringLiteral("/pdf/"));
    danfe.ImprimirDANFEPDF();
    const QString chave = SoNumeros(n.infNFe.ID);
    const QString arquivo = pasta.path() + QStringLiteral("/pdf/") + chave + QStringLiteral("-nfe.pdf");
    // Both sides are made canonical, so a different spelling of one path does not matter. Qt
    // returns an empty string for a file that does not exist, which is why the next line asks for
    // the file itself.
    EXPECT_EQ(QFileInfo(TFisDFeReport::CaminhoLocal(danfe.ArquivoPDF())).canonicalFilePath(), QFileInfo(arquivo).canonicalFilePath());
    ASSERT_TRUE(QFile::exists(arquivo));

    // Writes to the same path again and returns the page model, so the model and the file examined
    // below come from one run.
    const Relatorio::Documento doc = TfrlDANFeRLRetrato().SalvarPDF(danfe, n, arquivo);
    const int m = doc.quantidade();
    // The checks below read the second page by index, so a shorter document has to stop the test
    // here.
    ASSERT_GE(m, 2);
    for (int p = 0; p < m; ++p) {
        SCOPED_TRACE(p);
        // The page number counts from 1 and carries the total, "fl. 1/2" and "fl. 2/2" for two
        // pages. It and the access key stand once on each page.
        EXPECT_EQ(doc[p].acha(QStringLiteral("fl. %1/%2").arg(p + 1).arg(m)).size(), 1u);
        EXPECT_EQ(doc[p].acha(FormataChaveAcesso(chave)).size(), 1u);
    }
    // every item once, the totals and the additional data on page 1 only
    int itens = 0;
    for (int p = 0; p < m; ++p) itens += int(doc[p].contendo(QStringLiteral("PRODUTO DE TESTE NUMERO")).size());
    // A row lost or repeated at a page break would change this sum.
    EXPECT_EQ(itens, 40);
    // Forty items of 21,00 each make 840,00.
    EXPECT_EQ(doc[0].acha(QStringLiteral("840,00")).size(), 3u);   // products, note total, ICMS base
    EXPECT_TRUE(doc[1].acha(QStringLiteral("VALOR TOTAL DA NOTA")).empty());
    EXPECT_TRUE(doc[1].acha(QStringLiteral("INFORMAÇÕES COMPLEMENTARES")).empty());
    EXPECT_EQ(doc[1].acha(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")).size(), 1u);

    // The option -layout keeps the arrangement of the page, and "-" sends the text to standard
    // output instead of a file.
    const QString texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    for (const char* t : {"DANFE", "DOCUMENTO AUXILIAR DA", "NOTA FISCAL ELETRÔNICA", "CHAVE DE ACESSO", "PROTOCOLO DE AUTORIZAÇÃO DE USO",
                          "DESTINATÁRIO / REMETENTE", "CÁLCULO DO IMPOSTO", "TRANSPORTADOR / VOLUMES TRANSPORTADOS",
                          "DADOS DO PRODUTO / SERVIÇOS", "DADOS ADICIONAIS", "RECEBEMOS DE COMERCIAL BALCORA LTDA",
                          "AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL", "135260000012345"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    const QString info = executa(QStringLiteral("pdfinfo"), {arquivo});
    // The title shows the note's number padded to nine digits in groups of three: 1234 becomes
    // 000.001.234.
    EXPECT_TRUE(info.contains(QStringLiteral("DANFE - Nota fiscal nº 000.001.234")));

    QTemporaryDir imagens;
    const auto codigos = codigosPorPagina(arquivo, m, imagens.path());
    ASSERT_EQ(int(codigos.size()), m);
    // The list holds whole code contents, so the key must read back complete and not as part of a
    // longer code. Follow-up pages carry the bar code too.
    for (int p = 0; p < m; ++p) EXPECT_TRUE(codigos[size_t(p)].contains(chave)) << "página " << p + 1;
}

// What another issuer's document brings: a 12-digit recipient number, a complementary text with its
// file's line breaks and indentation, contingency and homologation, items over two pages.
TEST_F(Layouts, RetratoFechaOsItensESeparaOsDadosAdicionais)
{
    TNFe& n = motor.nova();
    amostras::preencheNFe(n, 40);
    // Contingency changes the additional data, while the sample's protocol number stays, so both
    // must appear together below.
    n.ide.tpEmis = TTipoEmissao::teContingencia;
    n.dest.CNPJCPF = QStringLiteral("014345733810");
    // The line break and the eight spaces after it must print as a single space.
    n.infAdic.infCpl = QStringLiteral("Trib aprox R$ 12,34 Federal\n        Fonte: IBPT (Instituto Brasileiro de Planejamento e Tributario)");
    TFisNFeDANFeRL danfe;
    danfe.SetFisNFe(&motor);
    const QString arquivo = pasta.path() + QStringLiteral("/retrato.pdf");
    const Relatorio::Documento doc = TfrlDANFeRLRetrato().SalvarPDF(danfe, n, arquivo);
    ASSERT_GE(doc.quantidade(), 2);

    // every page closes the frame of its items: a rule across the page right under its last row
    for (int p = 0; p < doc.quantidade(); ++p) {
        SCOPED_TRACE(p);
        double fundo = 0;
        // Coordinates grow down the page, so the largest top belongs to the lowest item
        // description.
        for (const Relatorio::ItemPagina* i : doc[p].contendo(QStringLiteral("PRODUTO DE TESTE NUMERO"))) fundo = qMax(fundo, i->area.top());
        // Zero would mean a page without items, and the search for its closing rule would have
        // nothing to start from.
        ASSERT_GT(fundo, 0);
        bool fechado = false;
        // A line counts as the closing rule when it is black, level to within 0.01, less than 6
        // below the top of the last row and wider than nine tenths of the page. Shorter lines and
        // those further down do not qualify.
        for (const Relatorio::ItemPagina& i : doc[p].itens)
            fechado |= i.tipo == Relatorio::ItemPagina::Tipo::Linha && i.cor == QColor(Qt::black) && qAbs(i.area.top() - i.area.bottom()) < 0.01
                       && i.area.top() > fundo && i.area.top() < fundo + 6 && i.area.width() > doc[p].tamanho.width() * 0.9;
        EXPECT_TRUE(fechado);
    }
    // the number as the document holds it, not cut to a CPF
    EXPECT_EQ(doc[0].acha(QStringLiteral("014345733810")).size(), 1u);
    // complementary text as running text, the contingency on its own line, the homologation stamp
    // under the text, not over it
    const auto info = doc[0].contendo(QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135260000012345"));
    // The protocol, the complementary text and the contingency message form one text block, so a
    // single hit is expected and the whole wording is checked inside it.
    ASSERT_EQ(info.size(), 1u);
    EXPECT_TRUE(info[0]->texto.contains(QStringLiteral("Trib aprox R$ 12,34 Federal Fonte: IBPT (Instituto Brasileiro de Planejamento e Tributario)\n"
                                                       "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS")))
        << info[0]->texto.toStdString();
    const auto carimbo = doc[0].acha(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"));
    ASSERT_EQ(carimbo.size(), 1u);
    // The stamp's top may not lie above the bottom of the text block. The 0.01 allows for
    // rounding.
    EXPECT_GE(carimbo[0]->area.top(), info[0]->area.bottom() - 0.01);

    // the key's bar code reads from a page rendered at 100 dpi (a fax, a low scan), 150 and 300
    for (const char* dpi : {"100", "150", "300"}) {
        SCOPED_TRACE(dpi);
        // A new folder for each resolution keeps earlier images out of the count below.
        QTemporaryDir imagens;
        // First and last page are both 1, so a single image comes out however long the document
        // is.
        executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::fromLatin1(dpi), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), QStringLiteral("-png"), arquivo, imagens.path() + QStringLiteral("/p")});
        const QStringList png = QDir(imagens.path()).entryList({QStringLiteral("p*.png")});
        ASSERT_EQ(png.size(), 1);
        EXPECT_TRUE(executa(QStringLiteral("zbarimg"), {QStringLiteral("-q"), imagens.filePath(png[0])}).contains(SoNumeros(n.infNFe.ID)));
    }
}

// Forty items fill two pages and the two short notes one page each, so the numbers must run 1/2,
// 2/2, 1/1, 1/1: each note counts its own pages and not those of the job.
TEST_F(Layouts, TresNotasNumUnicoTrabalhoRecomecamANumeracao)
{
    amostras::preencheNFe(motor.nova(), 40, 1);
    amostras::preencheNFe(motor.nova(), 2, 2);
    amostras::preencheNFe(motor.nova(), 3, 3);
    TFisNFeDANFeRL danfe;
    danfe.SetFisNFe(&motor);
    // Without the preview the job goes to the named printer, where the recorder takes it in place
    // of a device.
    danfe.MostraPreview = false;
    danfe.Impressora = QStringLiteral("Balcao");
    danfe.SetNumCopias(2);
    danfe.ImprimirDANFE();
    // Three notes make one job, not three.
    ASSERT_EQ(saida.impressoes.size(), 1u);
    EXPECT_EQ(saida.impressoes.front().impressora, QStringLiteral("Balcao"));
    // The copies are passed on as a number. The pages are not repeated in the document, as the
    // four page numbers below show.
    EXPECT_EQ(saida.impressoes.front().copias, 2);
    const Relatorio::Documento& job = saida.impressoes.front().documento;
    QStringList numeros;
    for (const auto& p : job.paginas)
        for (const QString& t : p.textos())
            if (t.startsWith(QStringLiteral("fl. "))) numeros << t.mid(4);
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("1/2"), QStringLiteral("2/2"), QStringLiteral("1/1"), QStringLiteral("1/1")}));
}

TEST_F(Layouts, DANFCeComQRCodeLegivel)
{
    TNFe& n = motor.nova();
    amostras::preencheNFCe(n);
    TFisNFeDANFCeRelatorio d;
    d.SetFisNFe(&motor);
    d.SetPathPDF(pasta.path() + QStringLiteral("/pdf/"));
    d.ImprimirDANFEPDF();
    const QString arquivo = pasta.path() + QStringLiteral("/pdf/") + SoNumeros(n.infNFe.ID) + QStringLiteral("-nfe.pdf");
    ASSERT_TRUE(QFile::exists(arquivo));
    const QString texto = executa(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    for (const char* t : {"DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR", "Consulte pela Chave de Acesso em",
                          "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO", "Protocolo de Autorização: 135260000012345", "VALOR A PAGAR R$",
                          "CONSUMIDOR CPF: 123.456.789-09", "Troco R$"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    QTemporaryDir imagens;
    const auto codigos = codigosPorPagina(arquivo, 1, imagens.path());
    ASSERT_EQ(codigos.size(), 1u);
    // The content read from the image must equal the note's QR text as a whole, so it has to be
    // printed unchanged and large enough to read at 200 dpi.
    EXPECT_TRUE(codigos[0].contains(n.infNFeSupl.qrCode));
    // the PDF's title follows the rule of the DANFE; the file keeps the job's name
    EXPECT_TRUE(executa(QStringLiteral("pdfinfo"), {arquivo}).contains(QStringLiteral("DANFC-e - Nota fiscal nº 000.000.077")));

    // 285 pixels of paper are 75 mm; the summary keeps totals but drops the item lines
    d.LarguraBobina = 285;
    EXPECT_EQ(d.LarguraPapelMm(), 75);
    // The second argument asks for the summary. Venda builds the report and diagrama turns it into
    // pages, without a file or a printer.
    const Relatorio::Documento resumo = Relatorio::diagrama(d.Venda(n, true));
    EXPECT_TRUE(resumo[0].contendo(QStringLiteral("PRODUTO DE TESTE")).empty());
    EXPECT_EQ(resumo[0].acha(QStringLiteral("VALOR A PAGAR R$")).size(), 1u);
}

TEST_F(Layouts, EventoEInutilizacao)
{
    TNFe& n = motor.nova();
    amostras::preencheNFe(n, 2);
    motor.temEventos = true;
    EventoImpresso cce;
    // An event ID is "ID", the six-digit type, the 44-digit key and a two-digit sequence number.
    cce.Id = QStringLiteral("ID110110") + SoNumeros(n.infNFe.ID) + QStringLiteral("01");
    cce.chNFe = SoNumeros(n.infNFe.ID);
    cce.tpEvento = QStringLiteral("110110");
    cce.nSeqEvento = 1;
    // The clauses run on in one line here. The print has to start a new line before each numbered
    // clause, which is checked below on the first one.
    cce.xCondUso = QStringLiteral("A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 "
                                  "e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro "
                                  "nao esteja relacionado com: I - as variaveis que determinam o valor do imposto; II - a correcao de dados "
                                  "cadastrais; III - a data de emissao ou de saida.");
    cce.xCorrecao = QStringLiteral("ONDE SE LE PESO 10 KG;LEIA-SE PESO 12 KG");
    cce.cStat = 135;
    cce.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
    cce.nProt = QStringLiteral("135260000099999");
    motor.eventos.push_back(cce);
    // Starts as a copy of the letter and becomes a cancellation of a note that the engine does not
    // hold. With the organ set to zero, the organ and the note's number can come just from the
    // key.
    EventoImpresso solto = cce;
    solto.chNFe = QStringLiteral("35261212345678000195550010000099991000000010");
    solto.Id = QStringLiteral("ID110111") + solto.chNFe + QStringLiteral("01");
    solto.tpEvento = QStringLiteral("110111");
    solto.cOrgao = 0;
    solto.xJust = QStringLiteral("CANCELAMENTO POR ERRO DE DIGITACAO");
    motor.eventos.push_back(solto);

    TFisNFeDANFeRL danfe;
    danfe.SetFisNFe(&motor);
    danfe.SetPathPDF(pasta.path() + QStringLiteral("/pdf/"));
    danfe.ImprimirEVENTOPDF();
    // The names of the files written are joined by CR LF in the order of the engine's events, one
    // file for each.
    const QStringList arquivos = danfe.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(arquivos.size(), 2);
    // The name uses the digits of the event's ID, without its leading letters.
    EXPECT_TRUE(arquivos[0].endsWith(SoNumeros(cce.Id) + QStringLiteral("-procEventoNFe.pdf")));
    QTemporaryDir imagens;
    const auto codigos = codigosPorPagina(TFisDFeReport::CaminhoLocal(arquivos[0]), 1, imagens.path());
    ASSERT_EQ(codigos.size(), 1u);
    EXPECT_TRUE(codigos[0].contains(cce.chNFe));   // the key's bar code reads back

    // The note is passed along, so the issuer's block can be filled. The cancellation below gets
    // null and must leave that block out.
    const Relatorio::Documento carta = Relatorio::diagrama(TfrlDANFeEventoRLRetrato::Monta(danfe, cce, &n));
    const QStringList t = carta[0].textos();
    EXPECT_TRUE(t.contains(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")));
    EXPECT_TRUE(t.contains(QStringLiteral("EMITENTE")));
    const auto cond = carta[0].contendo(QStringLiteral("desde que o erro"));
    ASSERT_EQ(cond.size(), 1u);
    // The text is stored as "com: I - as variaveis", so the space after the colon has to turn into
    // a line break.
    EXPECT_TRUE(cond.front()->texto.contains(QStringLiteral(":\nI - as variaveis")));
    // The correction may fit on the first page or move to the second, so the hits of both are
    // added. The second page is read only when it exists.
    EXPECT_EQ(carta[0].contendo(QStringLiteral("LEIA-SE PESO 12 KG")).size() + (carta.quantidade() > 1 ? carta[1].contendo(QStringLiteral("LEIA-SE")).size() : 0), 1u);

    const Relatorio::Documento canc = Relatorio::diagrama(TfrlDANFeEventoRLRetrato::Monta(danfe, solto, nullptr));
    const QStringList tc = canc[0].textos();
    EXPECT_TRUE(tc.contains(QStringLiteral("CANCELAMENTO DE NF-E")));
    EXPECT_FALSE(tc.contains(QStringLiteral("EMITENTE")));
    // The key begins with 35, the state, followed by 2612 for year and month, the 14-digit CNPJ,
    // model 55 and series 001. The next nine digits are 000009999, which print as 000.009.999.
    EXPECT_TRUE(tc.contains(QStringLiteral("35")));                       // organ from the key
    EXPECT_TRUE(tc.contains(QStringLiteral("000.009.999")));              // number from the key
    EXPECT_TRUE(tc.contains(QStringLiteral("CANCELAMENTO POR ERRO DE DIGITACAO")));

    motor.inutilizacao = std::make_unique<InutilizacaoImpressa>();
    // The engine owns the record. This reference stays valid while the pointer is not replaced,
    // and the PDF call at the end reads the same values through the engine.
    auto& in = *motor.inutilizacao;
    in.Id = QStringLiteral("ID35261234567800019555001000000010000000015");
    in.tpAmb = TTipoAmbiente::taHomologacao;
    in.cUF = 35; in.ano = 26; in.modelo = 55; in.serie = 1; in.nNFIni = 10; in.nNFFin = 15;
    in.cStat = 102;
    in.xMotivo = QStringLiteral("Inutilizacao de numero homologado");
    in.xJust = QStringLiteral("NUMERACAO PULADA POR FALHA NO SISTEMA");
    danfe.Sistema.clear();
    // With the system's name cleared, the user's name must still be printed.
    danfe.Usuario = QStringLiteral("OPERADOR");
    const Relatorio::Documento inut = Relatorio::diagrama(TfrmNFeDAInutRLRetrato::Monta(danfe, in, nullptr));
    const QStringList ti = inut[0].textos();
    // The texts must match the print letter for letter. The range joins both numbers, and the
    // status code stands before its reason.
    for (const char* e : {"INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E", "10 a 15", "102 - Inutilizacao de numero homologado",
                          "HOMOLOGAÇÃO - SEM VALOR FISCAL", "NÚMERAÇÃO INUTILIZADA", "OPERADOR"})
        EXPECT_TRUE(ti.contains(QString::fromUtf8(e))) << e;
    danfe.ImprimirINUTILIZACAOPDF();
    EXPECT_TRUE(QFile::exists(TFisDFeReport::CaminhoLocal(danfe.ArquivoPDF())));
}

TEST_F(Layouts, PaisagemESimplificado)
{
    TNFe& n = motor.nova();
    amostras::preencheNFe(n, 12);
    // Sixteen instalments, numbered 001 to 016 with leading zeros, to see whether the box for them
    // holds them all.
    for (int i = 0; i < 16; ++i) {
        auto& d = n.cobr.dup.New();
        d.nDup = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        d.vDup = Currency(10);
    }
    TFisNFeDANFeRL danfe;
    danfe.SetTipoDANFE(TTipoImpressao::tiPaisagem);
    danfe.SetExibeEAN(true);
    // The setter is given true just once. The getter must answer true in landscape and, after the
    // switch below, false in portrait.
    EXPECT_TRUE(danfe.ExibeEAN());
    // No engine is set on the component in this test: Monta gets the note directly.
    const Relatorio::Documento pais = Relatorio::diagrama(TfrlDANFeRLPaisagem().Monta(danfe, n, false));
    EXPECT_GT(pais[0].tamanho.width(), pais[0].tamanho.height());
    // Number and series are each printed in two places on the first page.
    EXPECT_EQ(pais[0].acha(QStringLiteral("Nº 000.001.234")).size(), 2u);
    EXPECT_EQ(pais[0].acha(QStringLiteral("SÉRIE 1")).size(), 2u);
    EXPECT_EQ(pais[0].acha(QStringLiteral("016")).size(), 1u);   // the box grows: no instalment is left out
    EXPECT_EQ(pais[0].acha(QStringLiteral("015")).size(), 1u);
    const auto titulo = pais[0].acha(QStringLiteral("DUPLICATA"));
    ASSERT_EQ(titulo.size(), 1u);
    // The title stands upright beside its box, turned by 90 degrees.
    EXPECT_DOUBLE_EQ(titulo.front()->rotacao, 90);
    // page 2 has no stub strip and its frames start where the strip was
    TNFe longa;
    amostras::preencheNFe(longa, 40);
    const Relatorio::Documento duas = Relatorio::diagrama(TfrlDANFeRLPaisagem().Monta(danfe, longa, false));
    ASSERT_GE(duas.quantidade(), 2);
    EXPECT_EQ(duas[0].contendo(QStringLiteral("RECEBEMOS DE")).size(), 1u);
    EXPECT_TRUE(duas[1].contendo(QStringLiteral("RECEBEMOS DE")).empty());
    const auto titulo1 = duas[0].acha(QStringLiteral("IDENTIFICAÇAO DO EMITENTE"));
    const auto titulo2 = duas[1].acha(QStringLiteral("IDENTIFICAÇAO DO EMITENTE"));
    ASSERT_EQ(titulo1.size(), 1u);
    ASSERT_EQ(titulo2.size(), 1u);
    // The same title has to start more than 15 further left on the second page, where the strip no
    // longer takes up room.
    EXPECT_LT(titulo2.front()->area.left(), titulo1.front()->area.left() - 15);
    danfe.SetTipoDANFE(TTipoImpressao::tiRetrato);
    EXPECT_FALSE(danfe.ExibeEAN());

    const Relatorio::Documento simp = Relatorio::diagrama(TfrlDANFeRLSimplificado().Monta(danfe, n, false));
    const QStringList ts = simp[0].textos();
    EXPECT_TRUE(ts.contains(QStringLiteral("DANFE Simplificado da NF-e")));
    EXPECT_TRUE(ts.contains(QStringLiteral("Protocolo de Autorização")));
    // The simplified form pads the series to three digits, where the landscape form prints "SÉRIE
    // 1".
    EXPECT_TRUE(ts.contains(QStringLiteral("Número: 000.001.234 - Série: 001")));
}

TEST_F(Layouts, RetratoSituacaoCarimboEContingencia)
{
    // The first three fields are set on the note and the component, the last three are the texts
    // expected. A null situation or stamp means that none is due. A null description means that
    // the protocol label must be absent.
    struct Caso { int cStat; bool cancelada; TTipoEmissao tpEmis; const char* situacao; const char* carimbo; const char* descricao; };
    // The situation and the stamp do not always go together: status 135 gives the cancelled text
    // without a stamp, while the component's own Cancelada flag gives both even for status 100.
    const Caso casos[] = {
        {100, false, TTipoEmissao::teNormal, nullptr, nullptr, "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {100, true, TTipoEmissao::teNormal, "NF-e CANCELADA", "NF-e CANCELADA", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {135, false, TTipoEmissao::teNormal, "NF-e CANCELADA", nullptr, "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {302, false, TTipoEmissao::teNormal, "NF-e DENEGADA", "NF-e DENEGADA", "PROTOCOLO DE AUTORIZAÇÃO DE USO"},
        {0, false, TTipoEmissao::teNormal, "NF-E NÃO ENVIADA PARA SEFAZ", nullptr, nullptr},
        {539, false, TTipoEmissao::teNormal, "Rejeicao: Duplicidade", nullptr, nullptr},
        {100, false, TTipoEmissao::teFSDA, nullptr, nullptr, "DADOS DA NF-E"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cStat);
        TNFe n;
        amostras::preencheNFe(n, 2);
        n.procNFe.cStat = c.cStat;
        // Set for each case, though only the row with 539 expects this reason in print.
        n.procNFe.xMotivo = QStringLiteral("Rejeicao: Duplicidade");
        n.ide.tpEmis = c.tpEmis;
        TFisNFeDANFeRL danfe;
        danfe.SetFisNFe(&motor);
        danfe.Cancelada = c.cancelada;
        const Relatorio::Documento doc = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false));
        const QStringList t = doc[0].textos();
        const int stamps = int(t.count(QStringLiteral("NF-e CANCELADA")) + t.count(QStringLiteral("NF-e DENEGADA")));
        // Situation and stamp share one wording, so they are told apart by count: a denied note
        // gives 1 + 1 = 2, status 135 gives 1 + 0 = 1, an authorised one 0. The prefix is compared
        // with case, so "NF-E NÃO ENVIADA" does not count.
        EXPECT_EQ(stamps, (c.situacao && QString::fromUtf8(c.situacao).startsWith(QStringLiteral("NF-e ")) ? 1 : 0) + (c.carimbo ? 1 : 0));
        if (c.situacao) {
            EXPECT_TRUE(t.contains(QString::fromUtf8(c.situacao)));
        }
        if (c.descricao) {
            EXPECT_TRUE(t.contains(QString::fromUtf8(c.descricao)));
        } else {
            EXPECT_FALSE(t.contains(QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO")));
        }
        if (c.tpEmis == TTipoEmissao::teFSDA) {
            EXPECT_TRUE(t.contains(QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos")));
            // The engine's 36 contingency digits are printed in the same grouping as an access
            // key.
            EXPECT_TRUE(t.contains(FormataChaveAcesso(motor.MontaDadosContingencia(n))));
        }
    }
}

TEST_F(Layouts, RetratoContinuaDadosAdicionaisMarcaDaguaEFaixas)
{
    TNFe& n = motor.nova();
    amostras::preencheNFe(n, 6);
    QStringList longo;
    // The lines are numbered so that the checks can tell where the text was cut.
    for (int i = 1; i <= 60; ++i) longo << QStringLiteral("OBSERVACAO NUMERO %1 DO PEDIDO DO CLIENTE").arg(i);
    // The semicolons act as line breaks in print, so the text becomes too tall for the footer of
    // the first page.
    n.infAdic.infCpl = longo.join(QLatin1Char(';'));
    QImage marca(200, 100, QImage::Format_RGB32);
    marca.fill(Qt::lightGray);
    const QString arquivoMarca = pasta.path() + QStringLiteral("/marca.png");
    ASSERT_TRUE(marca.save(arquivoMarca));
    TFisNFeDANFeRL danfe;
    danfe.MarcadAgua = arquivoMarca;
    danfe.AlternaCoresProdutos = true;
    const Relatorio::Documento doc = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false));
    // Exactly two pages: the rest of the text needs one page more and must not spill onto a third.
    ASSERT_EQ(doc.quantidade(), 2);
    // the head of the text stays in the footer, the rest starts page 2, cut between lines
    EXPECT_EQ(doc[0].contendo(QStringLiteral("OBSERVACAO NUMERO 1 DO")).size(), 1u);
    EXPECT_EQ(doc[1].acha(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")).size(), 1u);
    EXPECT_EQ(doc[1].contendo(QStringLiteral("OBSERVACAO NUMERO 60 DO PEDIDO DO CLIENTE")).size(), 1u);
    // every item fits page 1: page 2 carries only the text, without an empty items table
    EXPECT_TRUE(doc[1].contendo(QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")).empty());
    EXPECT_TRUE(doc[1].contendo(QStringLiteral("PROD. / SERV")).empty());
    // Together with the check on page 2 this shows that the last line was moved and not printed
    // twice.
    EXPECT_TRUE(doc[0].contendo(QStringLiteral("OBSERVACAO NUMERO 60")).empty());
    int imagens = 0, faixas = 0;
    for (const auto& i : doc[0].itens) {
        imagens += i.tipo == Relatorio::ItemPagina::Tipo::Imagem;
        // A band is a filled box in this grey. The height limit of 5 keeps larger filled areas out
        // of the count. Each comparison adds 1 when it holds.
        faixas += i.tipo == Relatorio::ItemPagina::Tipo::Caixa && i.preenchida && i.cor == QColor(0xE5, 0xE5, 0xE5) && i.area.height() < 5;
    }
    // The watermark is the only image expected on the page.
    EXPECT_EQ(imagens, 1);
    EXPECT_EQ(faixas, 3);   // items 2, 4 and 6
}

TEST_F(Layouts, PDFsDeVariasNotasNaoSeSobrepoem)
{
    // The last argument gives each note its own number.
    for (int i = 1; i <= 3; ++i) amostras::preencheNFe(motor.nova(), 1, i);
    TFisNFeDANFeRL danfe;
    danfe.SetFisNFe(&motor);
    danfe.SetPathPDF(pasta.path() + QStringLiteral("/pdf/"));
    danfe.ImprimirDANFEPDF();
    QStringList porChave = danfe.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(porChave.size(), 3);
    // The names come in the order in which the engine holds the notes.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(porChave[i].endsWith(SoNumeros(motor.Nota(i).infNFe.ID) + QStringLiteral("-nfe.pdf")));
    // one name for the call: each document still gets a file of its own
    danfe.SetNomeDocumento(QStringLiteral("lote"));
    danfe.ImprimirDANFEPDF();
    const QStringList nomeados = danfe.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(nomeados.size(), 3);
    // A set drops duplicates, so a size of three shows that no name was used twice.
    EXPECT_EQ(QSet<QString>(nomeados.begin(), nomeados.end()).size(), 3);
    for (const QString& a : nomeados) EXPECT_TRUE(QFile::exists(TFisDFeReport::CaminhoLocal(a))) << a.toStdString();
    // A single note passed directly takes the name as it stands, with nothing added to keep it
    // apart from others.
    danfe.ImprimirDANFEPDF(&motor.Nota(0));
    EXPECT_TRUE(danfe.ArquivoPDF().endsWith(QStringLiteral("lote.pdf")));
}

TEST_F(Layouts, DescontoEmPercentualNaoMudaOComponente)
{
    TNFe& n = motor.nova();
    amostras::preencheNFe(n, 1);
    // 2,10 / 21,00 = 0,10, so the column must show 10,00.
    n.det[0].Prod.vDesc = Currency::deCentavos(210);   // 10 % of 21,00
    TFisNFeDANFeRL danfe;
    danfe.ImprimeDescPorPercentual = true;
    const Relatorio::Documento doc = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false));
    // The layout may adapt its columns to the percentage, but it must not write that back to the
    // component, or later prints would change.
    EXPECT_TRUE(danfe.ImprimeTotalLiquido);
    const QStringList t = doc[0].textos();
    EXPECT_TRUE(t.contains(QStringLiteral("PERC.(%)")));
    EXPECT_TRUE(t.contains(QStringLiteral("10,00")));
    // The item's total stays at its value before the discount.
    EXPECT_TRUE(t.contains(QStringLiteral("21,00")));
}

TEST_F(Layouts, DANFCeMensagensEReciboDeCancelamento)
{
    // The texts in "tem" must appear and those in "naoTem" must not, so each case also guards
    // against messages that belong to another one.
    struct Caso { TTipoAmbiente amb; TTipoEmissao emis; int cStat; bool protocolo; QStringList tem, naoTem; };
    const QString aviso = QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ");
    // An authorised note, an offline one still waiting and a normal one that was never sent. The
    // last two both lack a protocol, and the type of emission alone decides between the
    // contingency texts and the notice.
    const std::vector<Caso> casos = {
        {TTipoAmbiente::taProducao, TTipoEmissao::teNormal, 100, true,
         {QStringLiteral("Protocolo de Autorização: 135260000012345")}, {aviso, QStringLiteral("Via Empresa")}},
        {TTipoAmbiente::taProducao, TTipoEmissao::teOffLine, 0, false,
         {QStringLiteral("EMITIDA EM CONTINGÊNCIA"), QStringLiteral("Pendente de Autorização"), QStringLiteral("Via Empresa")},
         {QStringLiteral("Protocolo de Autorização"), aviso}},
        {TTipoAmbiente::taProducao, TTipoEmissao::teNormal, 0, false, {aviso}, {QStringLiteral("Protocolo de Autorização")}},
    };
    for (const Caso& c : casos) {
        TNFe n;
        amostras::preencheNFCe(n);
        n.ide.tpAmb = c.amb;
        n.ide.tpEmis = c.emis;
        n.procNFe.cStat = c.cStat;
        // The sample comes with a protocol number, which would hide the cases without
        // authorisation.
        if (!c.protocolo) n.procNFe.nProt.clear();
        TFisNFeDANFCeRelatorio d;
        const Relatorio::Documento doc = Relatorio::diagrama(d.Venda(n, false));
        const QString todo = doc[0].textos().join(QLatin1Char('\n'));
        for (const QString& t : c.tem) EXPECT_TRUE(todo.contains(t)) << t.toStdString();
        for (const QString& t : c.naoTem) EXPECT_FALSE(todo.contains(t)) << t.toStdString();
        if (c.tem.contains(aviso)) {
            // The notice has to stand out, so its colour is checked as well as its wording.
            EXPECT_EQ(doc[0].acha(aviso).front()->cor, QColor(Qt::red));
        }
    }

    TNFe& n = motor.nova();
    amostras::preencheNFCe(n);
    // The recipient is now known by a foreign document alone, which must take the place of the CPF
    // in the consumer line.
    n.dest.CNPJCPF.clear();
    n.dest.idEstrangeiro = QStringLiteral("AB123456");
    TFisNFeDANFCeRelatorio d;
    d.SetFisNFe(&motor);
    d.SetPathPDF(pasta.path() + QStringLiteral("/pdf/"));
    // The engine reports no event list in this test, so the cancellation receipt has to be made
    // from the note itself. Its file name has its own ending and does not collide with the normal
    // PDF.
    d.ImprimirEVENTOPDF();
    EXPECT_TRUE(d.ArquivoPDF().endsWith(SoNumeros(n.infNFe.ID) + QStringLiteral("-cancelado-nfe.pdf")));
    d.ImprimirDANFECancelado();
    // The preview was left on, so the document is recorded as a preview and not as a print.
    ASSERT_EQ(saida.previas.size(), 1u);
    const QString canc = saida.previas.front()[0].textos().join(QLatin1Char('\n'));
    for (const char* t : {"DOCUMENTO CANCELADO", "CONSUMIDOR ID Estrangeiro: AB123456 CONSUMIDOR FINAL", "NFC-e CANCELADA",
                          "Número 000000077 - Série 001", "Consulta via leitor de QR Code"})
        EXPECT_TRUE(canc.contains(QString::fromUtf8(t))) << t;
    // The flag must be down again after the call, or the next normal print from this component
    // would come out as cancelled.
    EXPECT_FALSE(d.Cancelada);
}

TEST_F(Layouts, AlturaDasLinhasDeItens)
{
    TNFe n;
    amostras::preencheNFe(n, 2);
    // Twelve repetitions are too long for one line. Only the second item gets them, so the height
    // of the first row stays free of wrapping.
    n.det[1].Prod.xProd = QString(QStringLiteral("DESCRICAO MUITO LONGA ")).repeated(12).trimmed();
    TFisNFeDANFeRL danfe;
    // Lays the note out with the given spacing and returns the distance between the tops of the
    // two product codes, which is the height of the first row.
    auto alturas = [&](int espaco) {
        danfe.EspacoEntreProdutos = espaco;
        const Relatorio::Documento doc = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false));
        const double y1 = doc[0].acha(QStringLiteral("P0001")).front()->area.top();
        const double y2 = doc[0].acha(QStringLiteral("P0002")).front()->area.top();
        return y2 - y1;
    };
    EXPECT_NEAR(alturas(7), px(12), 0.01);    // below 13: rows of 12 px
    // From the limit upwards the requested spacing is the row height itself.
    EXPECT_NEAR(alturas(20), px(20), 0.01);
    // The spacing of 20 from the last call still applies here, as the lambda sets it on the shared
    // component.
    const Relatorio::Documento doc = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false));
    const auto longa = doc[0].contendo(QStringLiteral("DESCRICAO MUITO LONGA"));
    ASSERT_EQ(longa.size(), 1u);
    EXPECT_TRUE(longa.front()->quebraLinhas);                  // the long description wraps and its row grows
}

TEST_F(Layouts, QuadroDoImpostoComESemTributosAproximados)
{
    TNFe n;
    amostras::preencheNFe(n, 1);
    TFisNFeDANFeRL danfe;
    // Returns where the ICMS label starts, counted from the left margin so that the margin setting
    // does not matter. On the way it checks that the box for the approximate taxes is there just
    // when their value is above zero.
    auto inicioDoIcms = [&]() {
        const Relatorio::Documento doc = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false));
        EXPECT_EQ(doc[0].acha(QStringLiteral("VALOR APROX. DOS TRIBUTOS")).size(), n.total.ICMSTot.vTotTrib > Currency() ? 1u : 0u);
        return doc[0].acha(QStringLiteral("VALOR DO ICMS")).front()->area.left() - danfe.MargemEsquerda;
    };
    EXPECT_NEAR(inicioDoIcms(), px(141 + 2), 0.2);   // dividers 144 px apart without the approximate taxes
    // The lambda holds the note by reference, so the next call sees this value. The added box
    // makes the others narrower, and the label moves from 143 to 114 px.
    n.total.ICMSTot.vTotTrib = Currency(100);
    EXPECT_NEAR(inicioDoIcms(), px(112 + 2), 0.2);   // and 116 apart with them
}

TEST_F(Layouts, TitulosDasColunasSeguemAsLarguras)
{
    TNFe n;
    amostras::preencheNFe(n, 1);
    TFisNFeDANFeRL danfe;
    // Lays the note out anew on each call, so the changes made to the note and the component
    // between two calls take effect.
    auto textos = [&]() { return Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false))[0].textos(); };
    QStringList t = textos();
    EXPECT_TRUE(t.contains(QStringLiteral("CÓDIGO DO PROD. / SERV.")));
    EXPECT_TRUE(t.contains(QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO")));
    EXPECT_TRUE(t.contains(QStringLiteral("CST")));
    // The wider column has room for the full title, where the default width gives the shortened
    // "PROD. / SERV.".
    danfe.LarguraCodProd = 120;
    // For an issuer under Simples Nacional the tax code column is headed CSOSN in place of CST.
    n.Emit.CRT = TCRT::crtSimplesNacional;
    danfe.ImprimeDescAcrescItem = TImprimeDescAcrescItem::idaiNunca;   // no discount column: three wider value columns
    t = textos();
    EXPECT_TRUE(t.contains(QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO")));
    EXPECT_TRUE(t.contains(QStringLiteral("CSOSN")));
    EXPECT_TRUE(t.contains(QStringLiteral("QUANTIDADE")));
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR UNITÁRIO")));
    EXPECT_TRUE(t.contains(QStringLiteral("VALOR TOTAL")));
    // The net value belongs to the discount column and must go with it.
    EXPECT_FALSE(t.contains(QStringLiteral("LÍQUIDO")));
}

TEST_F(Layouts, DANFCeQRCodeAoLadoDoConsumidor)
{
    TNFe n;
    amostras::preencheNFCe(n);
    TFisNFeDANFCeRelatorio d;
    d.ImprimeQRCodeLateral = true;
    const Relatorio::Documento doc = Relatorio::diagrama(d.Venda(n, false));
    const Relatorio::ItemPagina* qr = nullptr;
    // Finds the QR code by its kind of item. The pointer leads into the document, which has to
    // live as long as the checks use it.
    for (const auto& i : doc[0].itens)
        if (i.tipo == Relatorio::ItemPagina::Tipo::Barras) qr = &i;
    ASSERT_NE(qr, nullptr);
    // The page model keeps the content of a code as text, so no image has to be read here.
    EXPECT_EQ(qr->texto, n.infNFeSupl.qrCode);
    const auto consumidor = doc[0].acha(QStringLiteral("CONSUMIDOR CPF: 123.456.789-09"));
    ASSERT_EQ(consumidor.size(), 1u);
    EXPECT_GE(consumidor.front()->area.left(), qr->area.right());     // beside the QR code, not under it
    // Starting right of the code is not enough: the line must also begin above the code's lower
    // edge to stand beside it.
    EXPECT_LT(consumidor.front()->area.top(), qr->area.bottom());
    EXPECT_EQ(doc[0].contendo(QStringLiteral("NFC-e nº 000000077")).size(), 1u);   // the number in four lines
}

TEST_F(Layouts, PDFEstreitaOsValoresAlinhadosAEsquerda)
{
    TNFe n;
    amostras::preencheNFe(n, 1);
    TFisNFeDANFeRL danfe;
    const Relatorio::Documento impresso = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, false));
    // The last argument says that the pages are meant for a PDF. It is the one difference between
    // the two layouts compared here.
    const Relatorio::Documento pdf = Relatorio::diagrama(TfrlDANFeRLRetrato().Monta(danfe, n, true));
    const auto a = impresso[0].acha(QStringLiteral("VENDA DE MERCADORIA"));   // left-aligned value
    const auto b = pdf[0].acha(QStringLiteral("VENDA DE MERCADORIA"));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // The same value gets a box 10 px narrower in the PDF than on the printer.
    EXPECT_NEAR(a.front()->area.width() - b.front()->area.width(), px(10), 0.001);
    const auto c = impresso[0].acha(QStringLiteral("21,00")), d = pdf[0].acha(QStringLiteral("21,00"));   // right-aligned: unchanged
    // Guards the front() call below on the printed side.
    ASSERT_FALSE(c.empty());
    EXPECT_DOUBLE_EQ(c.front()->area.width(), d.front()->area.width());
}
