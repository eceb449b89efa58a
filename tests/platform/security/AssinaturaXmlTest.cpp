/*
 * Signs small NF-e and event documents with a test certificate and checks the result twice, once
 * with AssinaturaXml::verifica and once with the xmlsec1 program, so that an error shared by
 * signing and verifying does not go unnoticed. The first test pins the exact bytes of the signed
 * text. The others alter a signed document, sign it again, join signed events into a batch, and
 * feed in input that has to be refused. The key and certificates come from PkiTeste, and xmlsec1
 * must be installed.
 */
#include "platform/security/AssinaturaXml.h"
#include "platform/security/Certificado.h"
#include "platform/security/ErroSeguranca.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The text carries what canonicalization has to preserve: a two-byte UTF-8 letter and the escapes
// &amp; and &lt;. It has no line breaks of its own, so a newline in the signed output can only
// come from the signing.
const QByteArray kNFe =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe35240111222333000181550010000000011000000017\" versao=\"4.00\">"
    "<ide><cUF>35</cUF><natOp>VENDA &amp; TROCA</natOp></ide><emit><CNPJ>11222333000181</CNPJ><xNome>Jos\xc3\xa9 &lt;A&gt;</xNome></emit>"
    "</infNFe></NFe>";

const Certificado& certificado()
{
    // Loaded on the first call and shared by the tests. If the load throws, the object stays
    // unloaded and the next call tries again.
    static Certificado c;
    if (!c.carregado())
        c.carregaArquivoPfx(PkiTeste::instancia().pfxEmpresa, QString::fromLatin1(PkiTeste::kSenha));
    return c;
}

// The xmlsec1 command line tool, as an independent judge, with the test CA as trusted root.
bool xmlsec1Aceita(const QByteArray& xml, const QString& elemento, QString* saida = nullptr)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(arq);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    // Closing flushes the text to disk before the other process opens the file.
    f.close();
    QProcess p;
    // Without a DTD, xmlsec1 does not know that Id is an identifier. The --id-attr option, given
    // the element name, lets it resolve the "#NFe..." reference.
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), PkiTeste::instancia().caPem,
                                        QStringLiteral("--id-attr:Id"), elemento, arq});
    p.waitForFinished(20000);
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(AssinaturaXml, AssinadoEVerificadoPorNosEPeloXmlsec1)
{
    // The second argument names the element that receives the Signature, the third the one whose
    // content is signed and whose Id the Reference points to.
    const QByteArray assinado = AssinaturaXml::assina(kNFe, QStringLiteral("NFe"), QStringLiteral("infNFe"), certificado());
    // The layout's shape: one line, Signature last in NFe, SHA-1 algorithms, certificate in KeyInfo.
    EXPECT_FALSE(assinado.contains('\n'));
    EXPECT_TRUE(assinado.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe"));
    EXPECT_TRUE(assinado.endsWith("</Signature></NFe>"));
    EXPECT_TRUE(assinado.contains("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                                  "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                                  "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                                  "<Reference URI=\"#NFe35240111222333000181550010000000011000000017\">"));
    EXPECT_TRUE(assinado.contains("<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>"));
    EXPECT_TRUE(assinado.contains("<X509Certificate>" + certificado().derBase64() + "</X509Certificate>"));

    QString erro;
    // Passing a certificate also requires the signer to be that one; without it, as in the calls
    // below, only the signature is checked.
    EXPECT_TRUE(AssinaturaXml::verifica(assinado, QStringLiteral("infNFe"), erro, &certificado())) << erro.toStdString();
    QString saida;
    EXPECT_TRUE(xmlsec1Aceita(assinado, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
}

TEST(AssinaturaXml, AlteracaoDepoisDaAssinaturaEDetectada)
{
    const QByteArray assinado = AssinaturaXml::assina(kNFe, QStringLiteral("NFe"), QStringLiteral("infNFe"), certificado());
    struct Caso { const char* de; const char* para; };
    // Each case breaks a different link. The first changes the digest of infNFe. The second
    // renames the Id to NFe3525... while the Reference still says #NFe3524.... The third leaves
    // the content and its digest intact but puts three zero bytes, "AAAA" in Base64, before the
    // signature value, so only the signature check can catch it.
    const Caso casos[] = {
        {"<cUF>35</cUF>", "<cUF>33</cUF>"},                                // content of the signed element
        {"Id=\"NFe3524", "Id=\"NFe3525"},                                   // its identifier
        {"<SignatureValue>", "<SignatureValue>AAAA"},                      // the signature itself
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.de);
        QByteArray alterado = assinado;
        alterado.replace(c.de, c.para);
        QString erro;
        EXPECT_FALSE(AssinaturaXml::verifica(alterado, QStringLiteral("infNFe"), erro));
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_FALSE(xmlsec1Aceita(alterado, QStringLiteral("infNFe")));
    }
    QString erro;
    Certificado outro;
    outro.carregaArquivoPfx(PkiTeste::instancia().pfxOutraEmpresa, QString::fromLatin1(PkiTeste::kSenha));
    // The document here is the unaltered one, so the refusal comes only from the expected
    // certificate being another company's.
    EXPECT_FALSE(AssinaturaXml::verifica(assinado, QStringLiteral("infNFe"), erro, &outro));
    EXPECT_EQ(erro, QStringLiteral("Documento assinado com outro certificado"));
}

TEST(AssinaturaXml, AssinarDeNovoSubstituiAAssinaturaAnteriorECadaEventoTemASua)
{
    const QByteArray uma = AssinaturaXml::assina(kNFe, QStringLiteral("NFe"), QStringLiteral("infNFe"), certificado());
    const QByteArray duas = AssinaturaXml::assina(uma, QStringLiteral("NFe"), QStringLiteral("infNFe"), certificado());
    // The xmlns in the pattern keeps SignatureValue and SignatureMethod out of the count.
    EXPECT_EQ(duas.count("<Signature xmlns"), 1);
    // Byte equality holds because the old Signature is not part of what is signed again and RSA
    // PKCS#1 v1.5 gives the same value for the same input.
    EXPECT_EQ(uma, duas);

    // A batch whose events are signed one by one verifies as a whole.
    QByteArray lote = "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>";
    for (const char* id : {"ID1101113524011122233300018155001000000001100000001701", "ID1101103524011122233300018155001000000001100000001701"}) {
        // The event declares the same default namespace as envEvento. Inclusive canonicalization
        // takes in the namespaces in scope, so the digest made on the lone event still matches
        // once it sits inside the batch.
        QByteArray ev = QByteArray("<evento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infEvento Id=\"") + id
            + "\"><cOrgao>35</cOrgao></infEvento></evento>";
        ev = AssinaturaXml::assina(ev, QStringLiteral("evento"), QStringLiteral("infEvento"), certificado());
        // An XML declaration is not allowed in the middle of a document, so it is cut from each
        // event. This relies on assina writing one: with no "?>" the index would be -1 and mid(1)
        // would drop the opening "<".
        lote += ev.mid(ev.indexOf("?>") + 2);
    }
    lote += "</envEvento>";
    QString erro;
    EXPECT_TRUE(AssinaturaXml::verifica(lote, QStringLiteral("infEvento"), erro)) << erro.toStdString();
    EXPECT_TRUE(xmlsec1Aceita(lote, QStringLiteral("infEvento")));
}

TEST(AssinaturaXml, RecusaEntradasInvalidas)
{
    EXPECT_THROW(AssinaturaXml::assina("<NFe><infNFe", QStringLiteral("NFe"), QStringLiteral("infNFe"), certificado()), ErroSeguranca);
    // Well formed, but infNFe has no Id for the Reference to point to.
    EXPECT_THROW(AssinaturaXml::assina("<NFe><infNFe/></NFe>", QStringLiteral("NFe"), QStringLiteral("infNFe"), certificado()), ErroSeguranca);
    // The document has no evento element to receive the signature.
    EXPECT_THROW(AssinaturaXml::assina(kNFe, QStringLiteral("evento"), QStringLiteral("infNFe"), certificado()), ErroSeguranca);
    Certificado semChave;
    semChave.carregaX509(QString::fromLatin1(certificado().derBase64()));
    EXPECT_THROW(AssinaturaXml::assina(kNFe, QStringLiteral("NFe"), QStringLiteral("infNFe"), semChave), ErroSemChavePrivada);
    QString erro;
    // An unsigned document counts as a failure with its own message, not as one with nothing to
    // verify.
    EXPECT_FALSE(AssinaturaXml::verifica(kNFe, QStringLiteral("infNFe"), erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Assinatura não encontrada")));
}
