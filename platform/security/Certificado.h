#pragma once
// An A1 certificate (PKCS#12 file or bytes with its password) or a bare X.509 certificate.
// Old PFX files (RC2/3DES) load through OpenSSL's legacy provider, which is started once.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct stack_st_X509 STACK_OF_X509;

class Certificado {
public:
    Certificado();
    ~Certificado();
    Certificado(const Certificado&) = delete;
    Certificado& operator=(const Certificado&) = delete;

    // Throws ErroSeguranca with a Portuguese message when the data or the password is wrong.
    void carregaPfx(const QByteArray& pfx, const QString& senha);
    void carregaArquivoPfx(const QString& caminho, const QString& senha);
    // PEM text, or the Base64 of the DER bytes (as in an X509Certificate element). No private key.
    void carregaX509(const QString& texto);
    void descarrega();

    bool carregado() const;
    bool temChavePrivada() const;

    // CNPJ of the holder: the ICP-Brasil otherName 2.16.76.1.3.3 of the subject alternative name,
    // else the 14 digits after the last ':' of the common name. Empty when neither exists.
    QString cnpj() const;
    // CPF of a natural-person certificate (otherName 2.16.76.1.3.1, digits 9 to 19), empty otherwise.
    QString cpf() const;
    QDateTime validade() const;        // notAfter, UTC
    QDateTime inicioValidade() const;  // notBefore, UTC
    QString numeroSerie() const;       // upper-case hexadecimal
    QString nomeSujeito() const;       // the whole subject, one line
    QString razaoSocial() const;       // common name without the ":CNPJ" part
    QString nomeEmissor() const;       // common name of the issuer
    QString emissor() const;           // the whole issuer, one line
    QByteArray derBase64() const;      // the certificate as in an X509Certificate element

    // RSA PKCS#1 v1.5 signature over SHA-256 of `dados`. Throws without a private key.
    QByteArray assinaSha256(const QByteArray& dados) const;

    X509* x509() const;
    EVP_PKEY* chavePrivada() const;
    STACK_OF_X509* cadeia() const;     // further certificates of the PFX (may be null)

    // OpenSSL with the default and legacy providers; safe to call many times.
    static void iniciaOpenSsl();

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
