/*
 * Keeps one certificate and the transport settings, and passes the work to the signature, schema,
 * HTTPS and hash modules. The setters drop the loaded certificate, and Cert() loads it again when
 * a method next needs it, so settings may be given in any order before that use. Errors in the
 * settings therefore surface at the first signature, query or post and not in the setter. Enviar
 * also leaves its result codes in the object for the caller to read afterwards.
 */
#include "platform/security/DFeSSL.h"

#include "platform/security/AssinaturaXml.h"
#include "platform/security/ClienteHttps.h"
#include "platform/security/ErroSeguranca.h"
#include "platform/security/Hash.h"
#include "platform/security/XmlSeguro.h"

TDFeSSL::TDFeSSL() = default;

// Setting the same value again keeps the loaded certificate, so repeating the whole configuration
// does not cost a new load. The other setters follow the same rule.
void TDFeSSL::SetURLPFX(const QString& v) { if (v != m_urlPFX) { m_urlPFX = v; m_cert.descarrega(); } }
void TDFeSSL::SetArquivoPFX(const QString& v) { if (v != m_arquivoPFX) { m_arquivoPFX = v; m_cert.descarrega(); } }
void TDFeSSL::SetDadosPFX(const QByteArray& v) { if (v != m_dadosPFX) { m_dadosPFX = v; m_cert.descarrega(); } }
void TDFeSSL::SetNumeroSerie(const QString& v) { if (v != m_numeroSerie) { m_numeroSerie = v; m_cert.descarrega(); } }
void TDFeSSL::SetSenha(const QString& v) { if (v != m_senha) { m_senha = v; m_cert.descarrega(); } }

void TDFeSSL::CarregarCertificado()
{
    // The first source filled in wins: data, file, URL, then serial number. With both data and a
    // file set, the file is not read; a URL with no data or file ends in an error even when a
    // serial number is present.
    if (!m_dadosPFX.isEmpty())
        m_cert.carregaPfx(m_dadosPFX, m_senha);
    else if (!m_arquivoPFX.isEmpty())
        m_cert.carregaArquivoPfx(m_arquivoPFX, m_senha);
    else if (!m_urlPFX.isEmpty())
        // Fetching a private key over the network is not offered: the PFX must be a local file or data.
        throw ErroSeguranca(QStringLiteral("Certificado por URL não suportado: informe o arquivo PFX."));
    else if (!m_numeroSerie.isEmpty())
        RepositorioCertificados::carrega(m_cert, PastaRepositorio, m_numeroSerie, m_senha);
    else
        throw ErroSeguranca(QStringLiteral("Certificado digital não informado."));
}

QList<CertificadoDoRepositorio> TDFeSSL::ListaCertificados() const
{
    // Reads the store anew and leaves m_cert untouched, so listing does not change the certificate
    // in use.
    return RepositorioCertificados::lista(PastaRepositorio, m_senha);
}

void TDFeSSL::DescarregarCertificado() { m_cert.descarrega(); }

const Certificado& TDFeSSL::Cert()
{
    if (!m_cert.carregado())
        CarregarCertificado();
    // The reference is to the member itself: a setter or DescarregarCertificado changes what an
    // earlier caller still holds.
    return m_cert;
}

QString TDFeSSL::CertCNPJ() { return Cert().cnpj(); }
QDateTime TDFeSSL::CertDataVenc() { return Cert().validade(); }
QString TDFeSSL::CertNumeroSerie() { return Cert().numeroSerie(); }
QString TDFeSSL::CertRazaoSocial() { return Cert().razaoSocial(); }
QString TDFeSSL::CertIssuerName() { return Cert().nomeEmissor(); }
QString TDFeSSL::CertSubjectName() { return Cert().nomeSujeito(); }

QString TDFeSSL::Assinar(const QString& xml, const QString& elementoDoc, const QString& elementoInf)
{
    return QString::fromUtf8(AssinaturaXml::assina(xml.toUtf8(), elementoDoc, elementoInf, Cert()));
}

bool TDFeSSL::VerificarAssinatura(const QString& xml, QString& msg, const QString& elementoInf)
{
    return AssinaturaXml::verifica(xml.toUtf8(), elementoInf, msg);
}

bool TDFeSSL::Validar(const QString& xml, const QString& arquivoSchema, QString& msg)
{
    return XmlSeguro::validaSchema(xml.toUtf8(), arquivoSchema, msg);
}

QString TDFeSSL::Enviar(const QString& conteudo, const QString& url, const QString& soapAction, const QString& mimeType)
{
    // Cleared first, so a failure before the transport answers, such as a certificate that does
    // not load, does not leave the codes of the previous post.
    m_codigoHttp = 0;
    m_codigoInterno = 0;
    RequisicaoHttps r;
    r.url = url;
    r.corpo = conteudo.toUtf8();
    r.soapAction = soapAction;
    r.mimeType = mimeType;
    // Cert() may load the certificate here and throw, outside the try below. The pointer refers to
    // m_cert, which outlives the call.
    r.certificado = UseCertificateHTTP ? &Cert() : nullptr;
    r.pastaCertificadosCA = PastaCertificadosCA;
    r.tempoLimiteMs = TimeOut;
    r.tls13Minimo = SSLType == 6;
    r.proxyHost = ProxyHost;
    r.proxyPorta = ProxyPort;
    r.proxyUsuario = ProxyUser;
    r.proxySenha = ProxyPass;
    r.proxySenhaSemTls = ProxySenhaSemTLS;
    try {
        const RespostaHttps resp = ClienteHttps::envia(r);
        m_codigoHttp = resp.codigoHttp;
        return QString::fromUtf8(resp.corpo);
    } catch (const ErroTransporte& e) {
        // The codes are copied before rethrowing, so they can be read from this object as well as
        // from the exception.
        m_codigoHttp = e.codigoHttp();
        m_codigoInterno = e.codigoInterno();
        throw;
    }
}

QString TDFeSSL::CalcHashSHA256(const QString& texto, bool assinar)
{
    // The certificate is touched only when signing; a plain hash works with none configured.
    return Hash::sha256Hex(texto, assinar, assinar ? &Cert() : nullptr);
}
