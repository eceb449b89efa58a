/*
 * Loads a certificate from PKCS#12, PEM or Base64 DER through OpenSSL and answers questions about
 * its holder, issuer, dates and key. Each load first empties the shared Dados, so a load that
 * fails while reading leaves the object unloaded. The text getters return empty values when
 * nothing is loaded, while signing throws. Failures become ErroSeguranca, with the cause taken
 * from OpenSSL's per-thread error queue; that queue is therefore cleared before the operations
 * whose cause is reported.
 */
#include "platform/security/Certificado.h"

#include "platform/security/ErroSeguranca.h"
#include "platform/security/Hash.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <mutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

// Owns the three OpenSSL objects. It has no destructor of its own, so whoever drops or overwrites
// the pointers must call limpa first.
struct Certificado::Dados {
    X509* cert = nullptr;
    EVP_PKEY* chave = nullptr;
    STACK_OF(X509)* cadeia = nullptr;

    // OpenSSL's free functions accept null, so this works on an empty or half-filled object.
    // Resetting the pointers makes a second call harmless and makes carregado and temChavePrivada
    // answer false.
    void limpa()
    {
        X509_free(cert);
        EVP_PKEY_free(chave);
        sk_X509_pop_free(cadeia, X509_free);
        cert = nullptr;
        chave = nullptr;
        cadeia = nullptr;
    }
};

namespace {

// Takes the oldest error of this thread's queue and discards the rest. A stale entry would be
// reported as the cause, hence the ERR_clear_error calls before the operations that use this.
// Empty when the queue is empty.
QString erroOpenSsl()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return {};
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

QString nomeEmLinha(X509_NAME* nome)
{
    if (!nome)
        return {};
    BIO* bio = BIO_new(BIO_s_mem());
    // XN_FLAG_ONELINE would escape every byte above 127; removing ESC_MSB keeps accented letters
    // as UTF-8, which is how the buffer is decoded below.
    X509_NAME_print_ex(bio, nome, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* p = nullptr;
    // p points into the BIO's own memory, so the text must be copied before BIO_free.
    const long n = BIO_get_mem_data(bio, &p);
    QString r = QString::fromUtf8(p, int(n));
    BIO_free(bio);
    return r;
}

QString campoNome(X509_NAME* nome, int nid)
{
    if (!nome)
        return {};
    // Starting at -1 searches from the first entry; when the field is repeated, only the first
    // occurrence is used.
    const int i = X509_NAME_get_index_by_NID(nome, nid, -1);
    if (i < 0)
        return {};
    ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i));
    unsigned char* utf8 = nullptr;
    // Converts whatever string type the entry has to UTF-8 in a newly allocated buffer, which must
    // be released with OPENSSL_free. A negative length means failure, with nothing to release.
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0)
        return {};
    QString r = QString::fromUtf8(reinterpret_cast<char*>(utf8), n);
    OPENSSL_free(utf8);
    return r;
}

QDateTime deAsn1(const ASN1_TIME* t)
{
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    // struct tm counts years from 1900 and months from 0: tm_year 125 and tm_mon 2 are March 2025.
    // A null or unreadable time gave an invalid QDateTime above.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

// Drops punctuation and blanks, so "12.345/67" becomes "1234567".
QString soDigitos(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

// Value of the otherName with the given OID in the subject alternative name, as raw text.
QString outroNome(X509* cert, const char* oid)
{
    if (!cert)
        return {};
    // Returns a decoded copy that this function owns; the strings read in the loop belong to it,
    // so they are copied into r before GENERAL_NAMES_free.
    auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!nomes)
        return {};
    ASN1_OBJECT* procurado = OBJ_txt2obj(oid, 1);
    QString r;
    // Stops at the first matching entry with non-empty text; a match with an empty value or an
    // unlisted string type lets the search go on.
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes) && r.isEmpty(); ++i) {
        GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type != GEN_OTHERNAME || OBJ_cmp(g->d.otherName->type_id, procurado) != 0)
            continue;
        ASN1_TYPE* v = g->d.otherName->value;
        if (!v)
            continue;
        const ASN1_STRING* s = nullptr;
        switch (v->type) {
        case V_ASN1_OCTET_STRING: s = v->value.octet_string; break;
        case V_ASN1_PRINTABLESTRING: s = v->value.printablestring; break;
        case V_ASN1_UTF8STRING: s = v->value.utf8string; break;
        case V_ASN1_IA5STRING: s = v->value.ia5string; break;
        case V_ASN1_T61STRING: s = v->value.t61string; break;
        default: break;
        }
        // Latin-1 gives one character per byte, so positions in the result equal byte offsets in
        // the value; cpf depends on this for its fixed columns.
        if (s)
            r = QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
    }
    ASN1_OBJECT_free(procurado);
    GENERAL_NAMES_free(nomes);
    return r;
}

} // namespace

void Certificado::iniciaOpenSsl()
{
    // Provider loading affects the whole process, so it runs once even when several threads
    // construct certificates together.
    static std::once_flag uma;
    std::call_once(uma, [] {
        OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS
                                | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
        // Loading "legacy" alone would hide the default algorithms: load both.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        // The load results are not checked; a provider that could not be loaded must not leave an
        // error that a later operation would report as its own cause.
        ERR_clear_error();
    });
}

// Creates d here, and copying is disabled, so the other methods use d without a null check.
// OpenSSL is ready before any load can run.
Certificado::Certificado() : d(std::make_unique<Dados>()) { iniciaOpenSsl(); }
Certificado::~Certificado() { d->limpa(); }

void Certificado::carregaPfx(const QByteArray& pfx, const QString& senha)
{
    // The previous certificate is released before the new data is examined, so every exception
    // below leaves the object empty.
    d->limpa();
    if (pfx.isEmpty())
        throw ErroSeguranca(QStringLiteral("Certificado digital não informado."));
    // d2i_PKCS12 advances the pointer it receives, so it gets a separate variable.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pfx.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(pfx.size()));
    if (!p12)
        throw ErroSeguranca(QStringLiteral("Arquivo de certificado inválido (PKCS#12 ilegível)."));
    const QByteArray s = senha.toUtf8();
    X509* cert = nullptr;
    EVP_PKEY* chave = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    ERR_clear_error();   // the cause read below is this reading's, not an earlier failure's
    const int ok = PKCS12_parse(p12, s.constData(), &chave, &cert, &cadeia);
    PKCS12_free(p12);
    // A file that parses but holds no certificate is refused too. A missing key is accepted here;
    // temChavePrivada then answers false and assinaSha256 throws.
    if (ok != 1 || !cert) {
        // The cause is read before the frees, and the local objects are released here because d
        // has not taken ownership yet.
        const QString causa = erroOpenSsl();
        X509_free(cert);
        EVP_PKEY_free(chave);
        sk_X509_pop_free(cadeia, X509_free);
        // A wrong password is recognised by the text of OpenSSL's reason, so this depends on the
        // wording of its error strings.
        if (causa.contains(QLatin1String("mac verify failure")) || causa.contains(QLatin1String("invalid password")))
            throw ErroSeguranca(QStringLiteral("Senha do certificado digital inválida."));
        throw ErroSeguranca(QStringLiteral("Erro ao ler o certificado digital: ") + causa);
    }
    d->cert = cert;
    d->chave = chave;
    d->cadeia = cadeia;
}

void Certificado::carregaArquivoPfx(const QString& caminho, const QString& senha)
{
    QFile f(caminho);
    // This throws before carregaPfx runs, so a file that cannot be opened leaves the previously
    // loaded certificate in place.
    if (!f.open(QIODevice::ReadOnly))
        throw ErroSeguranca(QStringLiteral("Arquivo de certificado não encontrado: ") + caminho);
    carregaPfx(f.readAll(), senha);
}

void Certificado::carregaX509(const QString& texto)
{
    // Also drops any private key and chain of an earlier PFX, so the new certificate is never
    // paired with an old key.
    d->limpa();
    QByteArray der;
    const QString t = texto.trimmed();
    if (t.contains(QLatin1String("-----BEGIN"))) {
        const QByteArray pem = t.toLatin1();
        // The BIO reads pem in place without copying it, so pem must outlive the BIO. Only the
        // first certificate of the text is read.
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        d->cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    } else {
        // All white space is removed first, so Base64 broken into lines is accepted.
        der = QByteArray::fromBase64(QString(t).remove(QRegularExpression(QStringLiteral("\\s"))).toLatin1());
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
        d->cert = d2i_X509(nullptr, &p, long(der.size()));
    }
    if (!d->cert) {
        ERR_clear_error();
        throw ErroSeguranca(QStringLiteral("Certificado X.509 inválido."));
    }
}

void Certificado::descarrega() { d->limpa(); }
bool Certificado::carregado() const { return d->cert != nullptr; }
bool Certificado::temChavePrivada() const { return d->chave != nullptr; }

QString Certificado::cnpj() const
{
    if (!d->cert)
        return {};
    // The otherName wins over the common name; of 14 or more digits the first 14 are kept.
    QString v = soDigitos(outroNome(d->cert, "2.16.76.1.3.3"));
    if (v.size() >= 14)
        return v.left(14);
    const QString cn = campoNome(X509_get_subject_name(d->cert), NID_commonName);
    const int i = cn.lastIndexOf(QLatin1Char(':'));
    if (i >= 0) {
        v = soDigitos(cn.mid(i + 1));
        // Exactly 14 digits are required here: "NOME:12345678901234" gives the number, while an
        // 11-digit suffix falls through to the empty result.
        if (v.size() == 14)
            return v;
    }
    return {};
}

QString Certificado::cpf() const
{
    // otherName 2.16.76.1.3.1: birth date (8), CPF (11), ...
    const QString v = outroNome(d->cert, "2.16.76.1.3.1");
    // Counted from 0, the number fills positions 8 to 18, so at least 19 characters are needed.
    // The slice is cut before digits are filtered, since filtering first could shift the columns.
    return v.size() >= 19 ? soDigitos(v.mid(8, 11)) : QString();
}

QDateTime Certificado::validade() const { return d->cert ? deAsn1(X509_get0_notAfter(d->cert)) : QDateTime(); }
QDateTime Certificado::inicioValidade() const { return d->cert ? deAsn1(X509_get0_notBefore(d->cert)) : QDateTime(); }

QString Certificado::numeroSerie() const
{
    if (!d->cert)
        return {};
    // The serial can exceed any built-in integer, so it goes through a BIGNUM. BN_bn2hex writes
    // whole bytes: serial 10 becomes "0A".
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(d->cert), nullptr);
    char* hex = BN_bn2hex(bn);
    QString r = QString::fromLatin1(hex).toUpper();
    OPENSSL_free(hex);
    BN_free(bn);
    return r;
}

QString Certificado::nomeSujeito() const { return d->cert ? nomeEmLinha(X509_get_subject_name(d->cert)) : QString(); }
QString Certificado::emissor() const { return d->cert ? nomeEmLinha(X509_get_issuer_name(d->cert)) : QString(); }
QString Certificado::nomeEmissor() const { return d->cert ? campoNome(X509_get_issuer_name(d->cert), NID_commonName) : QString(); }

QString Certificado::razaoSocial() const
{
    const QString cn = d->cert ? campoNome(X509_get_subject_name(d->cert), NID_commonName) : QString();
    // Cuts at the last colon, so "A:B:123" gives "A:B"; without a colon the whole common name is
    // returned.
    const int i = cn.lastIndexOf(QLatin1Char(':'));
    return i >= 0 ? cn.left(i) : cn;
}

QByteArray Certificado::derBase64() const
{
    if (!d->cert)
        return {};
    unsigned char* buf = nullptr;
    // With a null buf, i2d_X509 allocates the output itself; it is copied into r and then released
    // with OPENSSL_free.
    const int n = i2d_X509(d->cert, &buf);
    QByteArray r(reinterpret_cast<char*>(buf), n);
    OPENSSL_free(buf);
    return r.toBase64();
}

QByteArray Certificado::assinaSha256(const QByteArray& dados) const
{
    if (!d->chave)
        throw ErroSemChavePrivada(QStringLiteral("Certificado sem chave privada: não é possível assinar."));
    ERR_clear_error();
    // An empty result is treated as failure, and the queue cleared just above ensures that the
    // reported cause belongs to this signature.
    const QByteArray r = Hash::assinaRsa(d->chave, EVP_sha256(), dados);
    if (r.isEmpty())
        throw ErroSeguranca(QStringLiteral("Falha ao assinar com o certificado: ") + erroOpenSsl());
    return r;
}

// This and the next two getters lend pointers still owned by this object. They stop being valid at
// the next load, at descarrega or on destruction; a user that keeps one longer needs its own
// reference.
X509* Certificado::x509() const { return d->cert; }
EVP_PKEY* Certificado::chavePrivada() const { return d->chave; }
STACK_OF_X509* Certificado::cadeia() const { return reinterpret_cast<STACK_OF_X509*>(d->cadeia); }
