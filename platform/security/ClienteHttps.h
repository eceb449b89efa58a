#pragma once
// HTTPS POST over libcurl: TLS 1.2 or later, the server's certificate always verified (against
// the system's roots or a folder of CA certificates), an optional client certificate, proxy and time-out.

#include <QByteArray>
#include <QString>

class Certificado;

struct RequisicaoHttps {
    QString url;
    QByteArray corpo;
    QString mimeType;               // empty: "application/soap+xml; charset=utf-8"
    QString soapAction;             // SOAP 1.2 action parameter of the content type; empty = none
    QString soapAction11;           // SOAP 1.1 "SOAPAction" header; empty = none
    const Certificado* certificado = nullptr;  // client certificate (with its private key), or none
    QString pastaCertificadosCA;    // folder of trusted CA certificates (PEM or DER); empty = system roots
    int tempoLimiteMs = 5000;
    bool tls13Minimo = false;       // TLS 1.3 only; otherwise 1.2 or later
    QString proxyHost, proxyPorta, proxyUsuario, proxySenha;
    // The proxy's user and password go only to a proxy reached over TLS ("https://host"); to one
    // reached in clear only when the settings say so explicitly.
    bool proxySenhaSemTls = false;
    // A service's answer is never this large: a longer one is cut off and refused.
    qint64 limiteResposta = 32 * 1024 * 1024;
};

struct RespostaHttps {
    QByteArray corpo;
    long codigoHttp = 0;
    int codigoInterno = 0;          // libcurl's code, 0 on success
};

namespace ClienteHttps {

// Throws ErroTransporte (with the HTTP and internal codes) when the exchange fails; an HTTP error
// status with a body that is not a SOAP envelope also fails ("Erro HTTP <código>...").
RespostaHttps envia(const RequisicaoHttps& req);

// Calls made the same way (same trusted roots, client certificate, TLS floor and proxy) reuse the
// connection the calling thread kept open. This closes the calling thread's kept connections.
void encerraConexoes();

} // namespace ClienteHttps
