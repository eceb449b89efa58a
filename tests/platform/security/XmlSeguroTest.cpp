/*
 * Checks that XML is validated against a schema with a usable error text, that parsing does not
 * pull in outside files, and that CofreSegredos encrypts secrets with a key kept in a separate
 * file. The key file path is state shared by the whole process, so the last test sets it before
 * encrypting and resets it at the end.
 */
#include "platform/security/CofreSegredos.h"
#include "platform/security/ErroSeguranca.h"
#include "platform/security/XmlSeguro.h"

#include <libxml/tree.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// BALCORA_SCHEMAS must be defined by the build as a string literal, because it is joined to the
// file name at compile time.
const QString kSchema = QStringLiteral(BALCORA_SCHEMAS "/consStatServ_v4.00.xsd");
}

TEST(XmlSeguro, ValidaContraOSchemaEDizOMotivo)
{
    QString erro;
    EXPECT_TRUE(XmlSeguro::validaSchema("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                        "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>", kSchema, erro))
        << erro.toStdString();
    // Only tpAmb differs from the accepted document, 3 instead of 2, so the error has to name that
    // element.
    EXPECT_FALSE(XmlSeguro::validaSchema("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                         "<tpAmb>3</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>", kSchema, erro));
    EXPECT_TRUE(erro.contains(QLatin1String("tpAmb"))) << erro.toStdString();

    EXPECT_FALSE(XmlSeguro::validaSchema("<a/>", QString(), erro));
    EXPECT_EQ(erro, QStringLiteral("Arquivo de Schema não especificado"));
    EXPECT_FALSE(XmlSeguro::validaSchema("<a/>", QStringLiteral("/nao/ha.xsd"), erro));
    EXPECT_EQ(erro, QStringLiteral("Arquivo \r\n/nao/ha.xsd\r\nNão encontrado"));
    EXPECT_FALSE(XmlSeguro::validaSchema("<consStatServ", kSchema, erro));
}

TEST(XmlSeguro, EntidadesExternasNaoSaoLidas)
{
    QTemporaryDir dir;
    QFile segredo(dir.filePath(QStringLiteral("segredo.txt")));
    segredo.open(QIODevice::WriteOnly);
    segredo.write("CONTEUDO-SECRETO");
    segredo.close();
    // The entity points to a file that exists and can be read, so its text is missing from the
    // output only if the parser did not load it. The file name is in lower case and cannot match
    // the upper-case content.
    const QByteArray xxe = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + segredo.fileName().toUtf8()
        + "\">]><a>&e;</a>";
    xmlDoc* doc = XmlSeguro::le(xxe);
    ASSERT_NE(doc, nullptr);
    xmlChar* buf = nullptr;
    int n = 0;
    // The dump allocates the buffer and the caller owns it, hence the xmlFree below.
    xmlDocDumpMemory(doc, &buf, &n);
    EXPECT_FALSE(QByteArray(reinterpret_cast<char*>(buf), n).contains("CONTEUDO-SECRETO"));
    xmlFree(buf);
    xmlFreeDoc(doc);
}

TEST(CofreSegredos, CifraComChaveForaDoArquivoDeConfiguracao)
{
    QTemporaryDir dir;
    CofreSegredos::defineArquivoChave(dir.filePath(QStringLiteral("chave")));
    const QString a = CofreSegredos::cifra("senha do certificado");
    const QString b = CofreSegredos::cifra("senha do certificado");
    EXPECT_TRUE(CofreSegredos::cifrado(a));
    EXPECT_NE(a, b);   // a new nonce each time
    EXPECT_FALSE(a.contains(QLatin1String("senha")));
    EXPECT_EQ(CofreSegredos::decifra(a), QByteArray("senha do certificado"));
    // An empty secret stays empty and is not turned into cipher text.
    EXPECT_TRUE(CofreSegredos::cifra({}).isEmpty());
    EXPECT_EQ(QFile(dir.filePath(QStringLiteral("chave"))).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    QString alterado = a;
    // Swaps one character for one sure to differ: A becomes B, anything else becomes A. The third
    // from the end lies before the one or two "=" that Base64 may end with.
    alterado[alterado.size() - 3] = alterado[alterado.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW(CofreSegredos::decifra(alterado), ErroSeguranca);

    // Another key (another machine or user) cannot read it.
    CofreSegredos::defineArquivoChave(dir.filePath(QStringLiteral("outra-chave")));
    EXPECT_THROW(CofreSegredos::decifra(a), ErroSeguranca);
    // Clears the path, since the temporary folder holding the keys is deleted when the test ends.
    CofreSegredos::defineArquivoChave(QString());
}
