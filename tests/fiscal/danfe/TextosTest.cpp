// Settings, number formats and the texts every layout prints the same way.
#include "fiscal/nfe/danfe/DANFEClass.h"
#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/Formatacao.h"

#include "fiscal/nfe/danfe/RelatorioDFe.h"

#include "Amostras.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nfe;
using namespace nfe::danfe;

// Checks the rules that the printing components share: number masks, property setters, the two-way
// link with an engine, the texts built from a document, the PDF folder and the logo. Tests that
// need a document fill a TNFe from the samples, and those about links or folders use the sample
// engine, whose flags can be set by hand. The component tests call setters in sequence on one
// object, so a later expectation may depend on what an earlier call left.
TEST(DANFEFormatos, MascarasENumeros)
{
    struct Caso { double valor; const char* mascara; const char* esperado; };
    // The comma in a mask asks for grouping, and the output uses a dot for thousands and a comma
    // for decimals. Halves round away from zero: 0.125 is exact in binary, yet gives 0,13 and not
    // 0,12. A minus written in the mask is copied, so 2.5 becomes -2,50.
    const Caso casos[] = {
        {1234.5, ",0.00", "1.234,50"},   {1, "000,000,000", "000.000.001"}, {1234, "000,000,000", "000.001.234"},
        {7, "000", "007"},               {2.5, "-,0.00", "-2,50"},          {0.125, ",0.00", "0,13"},
        {-0.125, ",0.00", "-0,13"},      {1234567.891, "#,###,###,###,##0.00", "1.234.567,89"},
        {3.14159, ",0.0000000000", "3,1415900000"},
    };
    for (const Caso& c : casos) EXPECT_EQ(FormatarMascara(c.valor, QString::fromLatin1(c.mascara)), QString::fromLatin1(c.esperado)) << c.mascara;
    // The number of digits picks the layout: 14 for a CNPJ, 11 for a CPF.
    EXPECT_EQ(FormatarCNPJouCPF(QStringLiteral("12345678000195")), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(FormatarCNPJouCPF(QStringLiteral("12345678909")), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(FormatarCEP(QStringLiteral("123")), QStringLiteral("00123-000"));     // below 5: left to 5, then right to 8
    // Seven digits are filled on the left only: 1001000 becomes 01001000, and the hyphen follows
    // the fifth digit.
    EXPECT_EQ(FormatarCEP(QStringLiteral("1001000")), QStringLiteral("01001-000"));
    // Three letters in a width of 10 leave 7 spaces for two gaps. They split as 3 and 4, the last
    // gap taking the odd one, which is the text the replace produces.
    EXPECT_EQ(Espalhar(QStringLiteral("a|b|c"), 10), QStringLiteral("a    b   c").replace(QStringLiteral("a    b   c"), QStringLiteral("a   b    c")));
}

TEST(DANFEComponente, PropriedadesComRegras)
{
    TFisNFeDANFCeRelatorio c;
    // A negative count ends as 1, while 0 is a valid count and is kept.
    c.SetNumCopias(-1);
    EXPECT_EQ(c.NumCopias(), 1);
    c.SetNumCopias(0);
    EXPECT_EQ(c.NumCopias(), 0);
    // Decimal places stay within limits: 9 ends as 4 and -2 as 0.
    c.CasasDecimais.SetqCom(9);
    c.CasasDecimais.SetvUnCom(-2);
    EXPECT_EQ(c.CasasDecimais.qCom(), 4);
    EXPECT_EQ(c.CasasDecimais.vUnCom(), 0);

    // A path that ends in a file name is split: the folder keeps its final backslash and the rest
    // becomes the document's name.
    c.SetPathPDF(QStringLiteral("C:\\notas\\saida\\danfe.pdf"));
    EXPECT_EQ(c.PathPDFArmazenado(), QStringLiteral("C:\\notas\\saida\\"));
    EXPECT_EQ(c.NomeDocumento(), QStringLiteral("danfe.pdf"));
    // A blank path changes nothing, so the earlier folder remains.
    c.SetPathPDF(QStringLiteral("  "));
    EXPECT_EQ(c.PathPDFArmazenado(), QStringLiteral("C:\\notas\\saida\\"));
    // The split works from this setter too: the folder in the name replaces the stored one, and
    // the missing extension is added.
    c.SetNomeDocumento(QStringLiteral("D:\\outra\\nota1"));
    EXPECT_EQ(c.PathPDFArmazenado(), QStringLiteral("D:\\outra\\"));
    EXPECT_EQ(c.NomeDocumento(), QStringLiteral("nota1.pdf"));

    TFisNFeDANFCeRelatorio vazio;
    EXPECT_TRUE(vazio.GetPathPDF().endsWith(QStringLiteral("pdf\\")));

    c.CasasDecimais.SetqCom(2);
    // With false, a whole quantity loses its decimals; 1234.5 has a fraction, so it still prints
    // both places.
    EXPECT_EQ(c.FormatarQuantidade(3, false), QStringLiteral("3"));
    EXPECT_EQ(c.FormatarQuantidade(3, true), QStringLiteral("3,00"));
    EXPECT_EQ(c.FormatarQuantidade(1234.5, false), QStringLiteral("1.234,50"));

    // The two layouts exclude each other: turning one on turns the other off.
    c.SetImprimeEmDuasLinhas(true);
    c.SetImprimeEmUmaLinha(true);
    EXPECT_TRUE(c.ImprimeEmUmaLinha());
    EXPECT_FALSE(c.ImprimeEmDuasLinhas());
}

TEST(DANFEComponente, EntradasNaoAtendidasEVinculoComOMotor)
{
    TFisNFeDANFCeRelatorio c;
    try {
        c.ImprimirINUTILIZACAO();
        FAIL();
    } catch (const EFisNFeException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("ImprimirINUTILIZACAO não implementado em: TFisNFeDANFCeRelatorio"));
    }
    EXPECT_THROW(c.ImprimirDANFE(), std::runtime_error);   // no document and no engine

    amostras::Motor m1, m2;
    try {
        DANFEAssociado(m1);
        FAIL();
    } catch (const EFisNFeException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Componente DANFE não associado."));
    }
    c.SetFisNFe(&m1);
    EXPECT_EQ(&DANFEAssociado(m1), &c);
    EXPECT_EQ(m1.DANFE(), &c);
    // Moving to a second engine must also clear the first engine's pointer, or m1 would go on
    // printing through a component that has left it.
    c.SetFisNFe(&m2);
    EXPECT_EQ(m1.DANFE(), nullptr);
    EXPECT_EQ(m2.DANFE(), &c);
}

TEST(DANFEComponente, VinculoSeDesfazQualquerQueSejaOPrimeiroADeixarDeExistir)
{
    // The component is declared outside the block so that the engine is destroyed first; the
    // second half reverses that order.
    TFisNFeDANFCeRelatorio c;
    {
        amostras::Motor m;
        c.SetFisNFe(&m);
    }
    EXPECT_EQ(c.FisNFe(), nullptr);   // never a pointer to a destroyed engine
    amostras::Motor m;
    {
        TFisNFeDANFCeRelatorio d;
        d.SetFisNFe(&m);
        // the engine takes another DANFE: the first one lets go of the engine
        c.SetFisNFe(&m);
        EXPECT_EQ(d.FisNFe(), nullptr);
        EXPECT_EQ(m.DANFE(), &c);
        // Linking d again pushes c out, so c is already without an engine when d is destroyed and
        // clears the engine's pointer.
        d.SetFisNFe(&m);
    }
    EXPECT_EQ(m.DANFE(), nullptr);
    EXPECT_EQ(c.FisNFe(), nullptr);
}

TEST(DANFETextos, DadosAdicionaisEDetalhes)
{
    TNFe n;
    amostras::preencheNFe(n, 1);
    TFisNFeDANFEClass c;
    // The separator is added only when the text doesn't already end in a semicolon.
    n.infAdic.infAdFisco = QStringLiteral("FISCO;");
    EXPECT_EQ(c.TextoInfAdFisco(n), QStringLiteral("FISCO;"));
    n.infAdic.infAdFisco = QStringLiteral("FISCO");
    EXPECT_EQ(c.TextoInfAdFisco(n), QStringLiteral("FISCO; "));

    for (int i = 0; i < 2; ++i) n.ide.NFref.New().refNFe = QStringLiteral("3526121234567800019555001000000%1001000000010").arg(i + 1);
    n.ide.NFref.New().refCTe = QStringLiteral("35261212345678000195570010000000011000000010");
    const QString refs = c.TextoDocumentosReferenciados(n);
    // Two NF-e references in a row share one heading, the CT-e opens its own after a comma, and
    // each of the three has its own parenthesis.
    EXPECT_EQ(refs.count(QStringLiteral("NFe Ref.:")), 1);
    EXPECT_TRUE(refs.contains(QStringLiteral(", CTe Ref.:(")));
    EXPECT_EQ(refs.count(QLatin1Char('(')), 3);

    // a vehicle without chassis prints nothing; with it, the default members in order
    auto& v = n.det[0].Prod.veicProd;
    c.QuebraLinhaEmDetalhamentos = false;
    EXPECT_TRUE(c.TextoVeiculo(n, 0).isEmpty());
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.xCor = QStringLiteral("PRATA");
    const QString veiculo = c.TextoVeiculo(n, 0);
    EXPECT_TRUE(veiculo.startsWith(QStringLiteral(" - CHASSI: 9BWZZZ377VT004251 - NOME DA COR: PRATA - ")));
    // A number left unset is still printed, as 0, once the chassis is there.
    EXPECT_TRUE(veiculo.endsWith(QStringLiteral("ANO DE FABRICAÇÃO: 0 - ")));

    n.ide.tpEmis = TTipoEmissao::teFSDA;
    EXPECT_TRUE(c.TextoDadosAdicionais(n).startsWith(QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135260000012345")));
    // Without an authorized status the protocol line is dropped, although its number is still in
    // the document.
    n.procNFe.cStat = 0;
    EXPECT_FALSE(c.TextoDadosAdicionais(n).startsWith(QStringLiteral("PROTOCOLO")));

    TFisNFeDANFCEClass d;
    TpagCollectionItem p;
    p.tPag = TFormaPagamento::fpCartaoDebito;
    p.tBand = TBandeiraCartao::bcVisa;
    p.cAut = QStringLiteral("123456");
    d.DescricaoPagamentos.insert(TDescricaoPagamento::icaAutorizacao);
    EXPECT_TRUE(d.DescricaoPagamento(p).endsWith(QStringLiteral(" - Aut: 123456")));
}

TEST(DANFEComponente, PastaPDFPorDocumento)
{
    amostras::Motor motor;
    amostras::preencheNFe(motor.nova(), 1);
    TFisNFeDANFCeRelatorio c;
    c.SetFisNFe(&motor);
    c.SetPathPDF(QStringLiteral("C:\\pdf"));
    c.UsaSeparadorPathPDF = true;
    EXPECT_EQ(c.GetPathPDF(), QStringLiteral("C:\\pdf\\"));               // the engine keeps the folder
    motor.separaPastas = motor.literal = motor.pelaEmissao = true;
    // With all three flags on, the model, the emitter's CNPJ and the year and month of issue
    // become folders in that order; literal alone controls the model's level.
    EXPECT_EQ(c.GetPathPDF(), QStringLiteral("C:\\pdf\\NFe\\12345678000195\\202612\\"));
    motor.literal = false;
    EXPECT_EQ(c.GetPathPDF(), QStringLiteral("C:\\pdf\\12345678000195\\202612\\"));
    // The component's own switch wins: the engine's flags are still on, but the plain folder comes
    // back.
    c.UsaSeparadorPathPDF = false;
    EXPECT_EQ(c.GetPathPDF(), QStringLiteral("C:\\pdf\\"));
}

TEST(DANFEComponente, LogoDeArquivoDeConteudoOuNenhum)
{
    QTemporaryDir pasta;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString arquivo = pasta.path() + QStringLiteral("/logo.png");
    ASSERT_TRUE(img.save(arquivo));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");

    QImage lida;
    EXPECT_TRUE(TDFeRelatorio::CarregarLogo(lida, arquivo));
    EXPECT_EQ(lida.size(), QSize(40, 20));
    // Latin-1 maps each byte to one character, so the PNG data passes through the string
    // unchanged.
    EXPECT_TRUE(TDFeRelatorio::CarregarLogo(lida, QString::fromLatin1(bytes)));   // the picture's own bytes
    EXPECT_EQ(lida.size(), QSize(40, 20));
    EXPECT_FALSE(TDFeRelatorio::CarregarLogo(lida, QStringLiteral("nem arquivo nem imagem")));
    // A failed load also clears the picture left by the previous one.
    EXPECT_TRUE(lida.isNull());
    EXPECT_FALSE(TDFeRelatorio::CarregarLogo(lida, QString()));
}
