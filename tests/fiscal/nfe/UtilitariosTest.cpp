// DF-e utilities: foreign-trade and classification numbers, signature template and identifier,
// municipality look-ups and the engine's exception.

#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "platform/core/Espera.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;

TEST(Utilitarios, NumerosDeComercioExterior)
{
    // The clock is pinned because the year inside these numbers is judged against the current
    // date.
    Espera::fixaAgora(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    // Twelve zeros and an empty text both pass; any other number needs twelve digits, and the pair
    // 241234567001 and 241234567000 shows that the last one is checked.
    EXPECT_TRUE(ValidarNRE(QStringLiteral("000000000000")));
    EXPECT_TRUE(ValidarNRE(QString()));
    EXPECT_TRUE(ValidarNRE(QStringLiteral("241234567001")));
    EXPECT_FALSE(ValidarNRE(QStringLiteral("241234567000")));
    EXPECT_FALSE(ValidarNRE(QStringLiteral("201234567001")));   // year too far
    EXPECT_FALSE(ValidarNRE(QStringLiteral("24123456700")));

    // 2024 act: first eight digits 24000012, modulo-11 digit 9.
    EXPECT_TRUE(ValidarNDraw(QStringLiteral("240000129")));
    EXPECT_TRUE(ValidarNDraw(QStringLiteral("99240000129")));   // 11 digits: only the last 9 count
    EXPECT_FALSE(ValidarNDraw(QStringLiteral("240000128")));
    EXPECT_FALSE(ValidarNDraw(QStringLiteral("190000129")));
    // Replaces the pinned moment with a null one, so that June 2024 does not carry over into other
    // tests.
    Espera::fixaAgora(QDateTime());

    // Two letters followed by four digits, six characters in all.
    EXPECT_TRUE(ValidarNVE(QStringLiteral("AB1234")));
    EXPECT_FALSE(ValidarNVE(QStringLiteral("A12345")));
    EXPECT_FALSE(ValidarNVE(QStringLiteral("AB123")));
    EXPECT_TRUE(ValidarNRECOPI(QStringLiteral("20140101123456789061")));
    // Same number with only the last digit changed; the next one is a digit short.
    EXPECT_FALSE(ValidarNRECOPI(QStringLiteral("20140101123456789062")));
    EXPECT_FALSE(ValidarNRECOPI(QStringLiteral("2014010112345678906")));
}

TEST(Utilitarios, ModeloDeAssinaturaEIdentificador)
{
    // The flag asks for the X509Data block, and the digest left out here defaults to SHA-1. A
    // given identifier becomes "#NFe123"; an empty one gives URI="", which in XML signatures
    // refers to the whole document.
    const QString modelo = MontarModeloAssinatura(QStringLiteral("NFe123"), true);
    EXPECT_TRUE(modelo.startsWith(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>")));
    EXPECT_TRUE(modelo.contains(QStringLiteral("<Reference URI=\"#NFe123\">")));
    EXPECT_TRUE(modelo.contains(QStringLiteral("xmldsig#rsa-sha1\" />")));
    EXPECT_TRUE(modelo.contains(QStringLiteral("<X509Data><X509Certificate></X509Certificate></X509Data>")));
    const QString sha256 = MontarModeloAssinatura(QString(), false, QString(), TSSLDgst::dgstSHA256);
    EXPECT_TRUE(sha256.contains(QStringLiteral("<Reference URI=\"\">")));
    EXPECT_TRUE(sha256.contains(QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256")));
    EXPECT_TRUE(sha256.endsWith(QStringLiteral("<KeyInfo></KeyInfo></Signature>")));

    const QString xml = QStringLiteral("<NFe><infNFe versao=\"4.00\" Id=\"NFe3524\"><ide/></infNFe></NFe>");
    EXPECT_EQ(ExtrairURI(xml, QStringLiteral("infNFe")), QStringLiteral("NFe3524"));
    // An element without Id yields an empty text, whereas an Id whose quotes are missing or left
    // open raises the exception.
    EXPECT_EQ(ExtrairURI(QStringLiteral("<infNFe versao=\"4.00\">")), QString());
    EXPECT_THROW(ExtrairURI(QStringLiteral("<a Id=xyz>")), EFisDFeException);
    try {
        ExtrairURI(QStringLiteral("<a Id=\"xyz>"));
        // Without this, a call that returned normally would let the test pass.
        FAIL();
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.Mensagem(), QStringLiteral("Não encontrei inicio do URI: aspas final"));
    }
    // The opening tag alone is enough: the function looks for its presence and does not check a
    // signature.
    EXPECT_TRUE(XmlEstaAssinado(xml + QStringLiteral("<Signature>")));
    EXPECT_FALSE(XmlEstaAssinado(xml));
}

TEST(Utilitarios, MunicipiosPorCodigoENome)
{
    EXPECT_EQ(ObterNomeMunicipio(QStringLiteral("SP"), 3550308), QStringLiteral("São Paulo"));
    // The name matches without accents and in capitals, but only within the given state; a miss
    // returns 0.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("SAO PAULO"), QStringLiteral("SP")), 3550308);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("São Paulo"), QStringLiteral("RJ")), 0);
    EXPECT_EQ(ObterNomeMunicipio(QStringLiteral("SP"), 1), QString());

    // A folder passed as third argument may supply FisIBGE.txt, with lines of code;name;state,
    // from which this town is found.
    QTemporaryDir pasta;
    QFile f(QDir(pasta.path()).filePath(QStringLiteral("FisIBGE.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("9999991;Vila Nova;SP\n");
    // Closing flushes the buffered line to disk before the look-up opens the file.
    f.close();
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Vila Nova"), QStringLiteral("SP"), pasta.path()), 9999991);
}
