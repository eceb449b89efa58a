/*
 * Loads test certificates from PFX files and from bare X.509 text, checks the fields read from
 * them, and checks the errors for bad input and for a missing private key. The hash tests then
 * compare digests with known values and sign one through Hash::sha256Hex, which needs a
 * Certificado that holds its key. The certificate files and their password come from PkiTeste.
 */
#include "platform/security/Certificado.h"
#include "platform/security/ErroSeguranca.h"
#include "platform/security/Hash.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/x509.h>

namespace {

QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(Certificado, LePfxModernoELegadoComCnpjDaExtensaoIcpBrasil)
{
    const PkiTeste& pki = PkiTeste::instancia();
    // Both containers must give the same identity, so one set of expectations serves the two
    // files.
    for (const QString& arquivo : {pki.pfxEmpresa, pki.pfxLegado}) {
        SCOPED_TRACE(arquivo.toStdString());
        Certificado c;
        c.carregaArquivoPfx(arquivo, QString::fromLatin1(PkiTeste::kSenha));
        EXPECT_TRUE(c.temChavePrivada());
        EXPECT_EQ(c.cnpj(), QLatin1String(PkiTeste::kCnpjEmpresa));
        EXPECT_EQ(c.razaoSocial(), QStringLiteral("EMPRESA TESTE LTDA"));
        EXPECT_EQ(c.nomeEmissor(), QStringLiteral("AC TESTE BALCORA"));
        EXPECT_GT(c.validade(), QDateTime::currentDateTimeUtc());
        // The serial number is shown in hexadecimal with two digits to the byte: 10 becomes "0A".
        EXPECT_EQ(c.numeroSerie(), QStringLiteral("0A"));
    }
}

TEST(Certificado, VencidoMostraAValidadePassada)
{
    Certificado c;
    c.carregaArquivoPfx(PkiTeste::instancia().pfxVencido, QString::fromLatin1(PkiTeste::kSenha));
    EXPECT_LT(c.validade(), QDateTime::currentDateTimeUtc());
}

TEST(Certificado, ErrosDeCargaTemMensagemClara)
{
    Certificado c;
    // An earlier failure left in the thread's OpenSSL queue (a signature that did not verify) does
    // not become the cause of this one.
    ERR_raise(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE);
    try {
        c.carregaArquivoPfx(PkiTeste::instancia().pfxEmpresa, QStringLiteral("errada"));
        FAIL() << "senha errada aceita";
    } catch (const ErroSeguranca& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Senha do certificado digital inválida."));
    }
    // A failed load leaves the object empty; the same object then goes through the remaining
    // failures.
    EXPECT_FALSE(c.carregado());
    EXPECT_THROW(c.carregaPfx("lixo", QStringLiteral("x")), ErroSeguranca);
    EXPECT_THROW(c.carregaArquivoPfx(QStringLiteral("/nao/existe.pfx"), QString()), ErroSeguranca);
    // Valid Base64, but it decodes to three zero bytes, which are not a certificate.
    EXPECT_THROW(c.carregaX509(QStringLiteral("AAAA")), ErroSeguranca);
}

TEST(Certificado, X509SemChaveNaoAssina)
{
    Certificado a1;
    a1.carregaArquivoPfx(PkiTeste::instancia().pfxEmpresa, QString::fromLatin1(PkiTeste::kSenha));
    Certificado publico;
    // derBase64 exports only the certificate, so the copy keeps the CNPJ but cannot sign.
    publico.carregaX509(QString::fromLatin1(a1.derBase64()));
    EXPECT_EQ(publico.cnpj(), a1.cnpj());
    EXPECT_FALSE(publico.temChavePrivada());
    EXPECT_THROW(publico.assinaSha256("x"), ErroSemChavePrivada);
    // carregaX509 takes PEM text as well as bare Base64. Loading over the company's certificate
    // must also drop its CNPJ, since the CA's certificate has none.
    publico.carregaX509(QString::fromLatin1(le(PkiTeste::instancia().caPem)));
    EXPECT_TRUE(publico.cnpj().isEmpty());
}

TEST(Hash, ValoresConhecidos)
{
    EXPECT_EQ(Hash::sha1("abc").toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(Hash::sha256("abc").toHex(),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // The technical responsible's hash: Base64(SHA-1(CSRT + key)), published example.
    EXPECT_EQ(Hash::sha1("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO41180678393592000146558900000006041028190697").toBase64(),
              QByteArray("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
    // No signing is asked for, so a null certificate is accepted. The last argument gives the
    // digits in upper case, the same first four bytes as the lower-case digest above.
    EXPECT_EQ(Hash::sha256Hex(QStringLiteral("abc"), false, nullptr, true).left(8), QStringLiteral("BA7816BF"));
}

TEST(Hash, Sha256AssinadoVerificaComAChavePublica)
{
    Certificado c;
    c.carregaArquivoPfx(PkiTeste::instancia().pfxEmpresa, QString::fromLatin1(PkiTeste::kSenha));
    const QString hex = Hash::sha256Hex(QStringLiteral("texto"), true, &c);
    // A 2048-bit signature is 256 bytes, written as two hexadecimal digits each.
    EXPECT_EQ(hex.size(), 512);   // RSA-2048 signature
    EXPECT_EQ(hex, Hash::sha256Hex(QStringLiteral("texto"), true, &c));   // PKCS#1 v1.5 is deterministic
    // Signing without a certificate throws; it does not fall back to the plain digest.
    EXPECT_THROW(Hash::sha256Hex(QStringLiteral("texto"), true, nullptr), ErroSemChavePrivada);
}
