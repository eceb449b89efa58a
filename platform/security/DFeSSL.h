#pragma once
// The fiscal engine's security object: holds the certificate settings, loads the A1 certificate on
// first use, signs XML, validates schemas and posts SOAP envelopes over HTTPS with the client certificate.

#include "platform/security/Certificado.h"
#include "platform/security/RepositorioCertificados.h"

#include <QDateTime>
#include <QString>
#include <functional>

class TDFeSSL {
public:
    TDFeSSL();

    // Certificate settings (any change unloads the certificate; it is loaded again on next use).
    void SetURLPFX(const QString& v);
    void SetArquivoPFX(const QString& v);
    void SetDadosPFX(const QByteArray& v);
    void SetNumeroSerie(const QString& v);
    void SetSenha(const QString& v);
    const QString& ArquivoPFX() const { return m_arquivoPFX; }
    const QByteArray& DadosPFX() const { return m_dadosPFX; }
    const QString& NumeroSerie() const { return m_numeroSerie; }
    const QString& URLPFX() const { return m_urlPFX; }

    // Transport settings.
    QString NameSpaceURI;
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    bool ProxySenhaSemTLS = false;   // send the proxy password to a proxy reached in clear
    int TimeOut = 5000;
    bool TimeOutPorThread = false;
    int SSLType = 0;                // 6 (TLS 1.3) asks for TLS 1.3; every other choice gives TLS 1.2 or later
    int SSLCryptLib = 0, SSLHttpLib = 0, SSLXmlSignLib = 0;
    bool UseCertificateHTTP = true; // send the client certificate on HTTPS
    QString PastaCertificadosCA;    // trusted roots of the services (empty: the system's)
    // The workstation's certificate store (a folder of PKCS#12 files): a certificate chosen by
    // its serial number is loaded from there with the password of the settings.
    QString PastaRepositorio;

    // Called before signing; when set, the engine skips its own CNPJ comparison.
    std::function<void(QString& xml)> AntesDeAssinar;

    void CarregarCertificado();     // throws ErroSeguranca
    void DescarregarCertificado();
    bool CertificadoCarregado() const { return m_cert.carregado(); }
    const Certificado& Cert();      // loads when needed
    // The certificates of the store that open with the password of the settings (or have none).
    QList<CertificadoDoRepositorio> ListaCertificados() const;

    QString CertCNPJ();
    QDateTime CertDataVenc();
    QString CertNumeroSerie();
    QString CertRazaoSocial();
    QString CertIssuerName();
    QString CertSubjectName();

    // Enveloped signature of `elementoInf` inside `elementoDoc`; the result keeps the XML declaration.
    QString Assinar(const QString& xml, const QString& elementoDoc, const QString& elementoInf);
    bool VerificarAssinatura(const QString& xml, QString& msg, const QString& elementoInf);
    bool Validar(const QString& xml, const QString& arquivoSchema, QString& msg);

    // POSTs the envelope and returns the answer text. HTTPResultCode and InternalErrorCode are kept
    // also when it throws (ErroTransporte).
    QString Enviar(const QString& conteudo, const QString& url, const QString& soapAction,
                   const QString& mimeType = QString());
    long HTTPResultCode() const { return m_codigoHttp; }
    int InternalErrorCode() const { return m_codigoInterno; }

    QString CalcHashSHA256(const QString& texto, bool assinar = false);

private:
    Certificado m_cert;
    QString m_urlPFX, m_arquivoPFX, m_numeroSerie, m_senha;
    QByteArray m_dadosPFX;
    long m_codigoHttp = 0;
    int m_codigoInterno = 0;
};
