/*
 * Creates keys and X.509 certificates in memory with OpenSSL and writes them as PEM and PKCS#12
 * files for the local test services and their clients. constroi issues a root first, signs the
 * server and client certificates with the root's key, and frees the OpenSSL objects once the files
 * are written, so what survives is the struct of paths. instancia runs this once per process and
 * returns the same struct afterwards. Xmlsec1Aceita takes the root's path from that struct and
 * lets an external tool judge a signed file.
 */
#include "tests/fiscal/servico_sefaz/PkiTeste.h"

#include "platform/security/Certificado.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

EVP_PKEY* novaChave() { return EVP_RSA_gen(2048); }

// The context names subject and issuer because some values are computed from them: "hash" digests
// the subject's public key, so the key must already be set in cert.
void adicionaExt(X509* cert, X509* emissor, int nid, const char* valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!e)
        throw std::runtime_error("extensão inválida");
    // X509_add_ext stores a copy and -1 appends it, so the local extension is still owned here and
    // must be freed.
    X509_add_ext(cert, e, -1);
    X509_EXTENSION_free(e);
}

// ICP-Brasil style subject alternative name: otherName 2.16.76.1.3.3 holding the CNPJ.
void adicionaCnpj(X509* cert, const char* cnpj)
{
    GENERAL_NAMES* nomes = GENERAL_NAMES_new();
    GENERAL_NAME* g = GENERAL_NAME_new();
    ASN1_OCTET_STRING* os = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(os, reinterpret_cast<const unsigned char*>(cnpj), int(strlen(cnpj)));
    ASN1_TYPE* v = ASN1_TYPE_new();
    ASN1_TYPE_set(v, V_ASN1_OCTET_STRING, os);
    // Ownership moves inward to outward: os belongs to v, v and the OID to g, and g to nomes after
    // the push. Freeing nomes at the end therefore releases them all.
    GENERAL_NAME_set0_othername(g, OBJ_txt2obj("2.16.76.1.3.3", 1), v);
    sk_GENERAL_NAME_push(nomes, g);
    X509_add1_ext_i2d(cert, NID_subject_alt_name, nomes, 0, X509V3_ADD_DEFAULT);
    GENERAL_NAMES_free(nomes);
}

// Returns an unsigned certificate, so that extensions can be added before assinaCert; changing it
// after signing would invalidate the signature. inicio and fim are offsets in seconds from now,
// and a null emissor makes the certificate its own issuer.
X509* emite(EVP_PKEY* chave, const QString& cn, X509* emissor, long inicio, long fim, long serie)
{
    X509* c = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serie);
    X509_gmtime_adj(X509_getm_notBefore(c), inicio);
    X509_gmtime_adj(X509_getm_notAfter(c), fim);
    X509_set_pubkey(c, chave);
    X509_NAME* n = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(n, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    const QByteArray cnu = cn.toUtf8();
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cnu.constData()), -1, -1, 0);
    X509_set_issuer_name(c, emissor ? X509_get_subject_name(emissor) : n);
    return c;
}

void assinaCert(X509* c, EVP_PKEY* chave) { X509_sign(c, chave, EVP_sha256()); }

// Writes whichever of certificate and key is not null, and returns the path so that the caller can
// store it in the same statement.
QString gravaPem(const QString& caminho, X509* c, EVP_PKEY* k = nullptr)
{
    BIO* b = BIO_new_file(QFile::encodeName(caminho).constData(), "w");
    if (c)
        PEM_write_bio_X509(b, c);
    if (k)
        PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    BIO_free(b);
    return caminho;
}

// The legacy variant encrypts the key with 3DES and the certificate with 40-bit RC2. OpenSSL 3
// keeps RC2 in its legacy provider, so that provider must be loaded or the creation fails and
// throws.
QString gravaPfx(const QString& caminho, EVP_PKEY* k, X509* c, bool legado)
{
    PKCS12* p = legado
        ? PKCS12_create(PkiTeste::kSenha, "teste", k, c, nullptr, NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                        NID_pbe_WithSHA1And40BitRC2_CBC, 2048, 1, 0)
        : PKCS12_create(PkiTeste::kSenha, "teste", k, c, nullptr, NID_aes_256_cbc, NID_aes_256_cbc, 2048, 1, 0);
    if (!p)
        throw std::runtime_error("PKCS12_create falhou");
    BIO* b = BIO_new_file(QFile::encodeName(caminho).constData(), "wb");
    i2d_PKCS12_bio(b, p);
    BIO_free(b);
    PKCS12_free(p);
    return caminho;
}

PkiTeste constroi()
{
    Certificado::iniciaOpenSsl();
    // Being static, the folder lasts until the program ends; the paths in the returned struct
    // would dangle if it were a plain local.
    static QTemporaryDir tmp;
    PkiTeste p;
    p.pasta = tmp.path();
    p.pastaCA = p.pasta + QStringLiteral("/ca");
    QDir().mkpath(p.pastaCA);
    const long dia = 86400;

    EVP_PKEY* kCa = novaChave();
    X509* ca = emite(kCa, QStringLiteral("AC TESTE BALCORA"), nullptr, -dia, 3650 * dia, 1);
    adicionaExt(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    adicionaExt(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    adicionaExt(ca, ca, NID_subject_key_identifier, "hash");
    assinaCert(ca, kCa);
    p.caPem = gravaPem(p.pastaCA + QStringLiteral("/ca.pem"), ca);

    EVP_PKEY* kSrv = novaChave();
    X509* srv = emite(kSrv, QStringLiteral("127.0.0.1"), ca, -dia, 365 * dia, 2);
    adicionaExt(srv, ca, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    adicionaExt(srv, ca, NID_ext_key_usage, "serverAuth");
    assinaCert(srv, kCa);
    p.servidorPem = gravaPem(p.pasta + QStringLiteral("/servidor.pem"), srv);
    p.servidorChavePem = gravaPem(p.pasta + QStringLiteral("/servidor-chave.pem"), nullptr, kSrv);

    // Issues one client certificate and hands its new key out through chave; the caller owns both
    // and frees them at the end of constroi.
    auto cliente = [&](const char* cnpj, long inicio, long fim, long serie, X509* emissor, EVP_PKEY* kEmissor, EVP_PKEY** chave) {
        *chave = novaChave();
        X509* c = emite(*chave, QStringLiteral("EMPRESA TESTE LTDA:") + QLatin1String(cnpj), emissor, inicio, fim, serie);
        adicionaCnpj(c, cnpj);
        adicionaExt(c, emissor, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
        adicionaExt(c, emissor, NID_ext_key_usage, "clientAuth,emailProtection");
        assinaCert(c, kEmissor);
        return c;
    };

    EVP_PKEY* kCli = nullptr;
    X509* cli = cliente(PkiTeste::kCnpjEmpresa, -dia, 365 * dia, 10, ca, kCa, &kCli);
    p.pfxEmpresa = gravaPfx(p.pasta + QStringLiteral("/empresa.pfx"), kCli, cli, false);
    p.pfxLegado = gravaPfx(p.pasta + QStringLiteral("/empresa-legado.pfx"), kCli, cli, true);

    EVP_PKEY* kOutra = nullptr;
    X509* outra = cliente(PkiTeste::kCnpjOutra, -dia, 365 * dia, 11, ca, kCa, &kOutra);
    p.pfxOutraEmpresa = gravaPfx(p.pasta + QStringLiteral("/outra.pfx"), kOutra, outra, false);

    EVP_PKEY* kVenc = nullptr;
    // Valid from 30 days ago until one day ago, so it is correctly signed by the trusted root and
    // fails on its dates alone.
    X509* venc = cliente(PkiTeste::kCnpjEmpresa, -30 * dia, -dia, 12, ca, kCa, &kVenc);
    p.pfxVencido = gravaPfx(p.pasta + QStringLiteral("/vencido.pfx"), kVenc, venc, false);

    EVP_PKEY* kCa2 = novaChave();
    // This second root is not written to any file, so nothing in the trusted folder can vouch for
    // the certificate it signs.
    X509* ca2 = emite(kCa2, QStringLiteral("AC ESTRANHA"), nullptr, -dia, 3650 * dia, 3);
    adicionaExt(ca2, ca2, NID_basic_constraints, "critical,CA:TRUE");
    assinaCert(ca2, kCa2);
    EVP_PKEY* kEstr = nullptr;
    X509* estr = cliente(PkiTeste::kCnpjEmpresa, -dia, 365 * dia, 13, ca2, kCa2, &kEstr);
    p.pfxOutraCA = gravaPfx(p.pasta + QStringLiteral("/outra-ca.pfx"), kEstr, estr, false);

    for (X509* c : {ca, srv, cli, outra, venc, ca2, estr})
        X509_free(c);
    for (EVP_PKEY* k : {kCa, kSrv, kCli, kOutra, kVenc, kCa2, kEstr})
        EVP_PKEY_free(k);
    return p;
}

} // namespace

const PkiTeste& PkiTeste::instancia()
{
    // Initialisation of a local static is thread-safe in C++, so concurrent first calls still
    // build a single set of files.
    static const PkiTeste p = constroi();
    return p;
}

bool Xmlsec1Aceita(const QString& arquivo, const QString& elemento, QString* saida)
{
    QProcess p;
    // Without a DTD the tool does not know which attribute is an ID; --id-attr names it for
    // elemento, so the signature's "#..." reference can be resolved.
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), PkiTeste::instancia().caPem,
                                        QStringLiteral("--id-attr:Id"), elemento, arquivo});
    p.waitForFinished(20000);
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
