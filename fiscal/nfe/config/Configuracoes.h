#pragma once
// The settings tree of the fiscal engine: general, web services, certificate, files and technical
// responsible, with their INI storage, the service address table and the folder rules for saved files.
// Secrets (certificate data and password, proxy password, CSC, CSRT) are written encrypted through
// CofreSegredos, never in clear text and never merely scrambled.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/Enumeracoes.h"
#include "fiscal/nfe/codes/TextoDataHora.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QSettings;
class TDFeSSL;

namespace nfe {

class TConfiguracoes;

enum class TSSLLib : uint8_t { libNone, libOpenSSL, libCapicom, libCapicomIndy, libWinCrypt, libCustom };
enum class TSSLCryptLib : uint8_t { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib : uint8_t { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib : uint8_t { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum class TSSLType : uint8_t { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
enum class TTagOrdenacaoPath : uint8_t { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

QString ExibicaoTagOrdenacaoPath(TTagOrdenacaoPath v);   // "(nenhum)", "CNPJ", ... ; "" for opIE

// ---- general ----
class TGeralConf {
public:
    explicit TGeralConf(TConfiguracoes* dono);
    virtual ~TGeralConf() = default;

    TSSLLib SSLLib() const { return m_sslLib; }
    void SetSSLLib(TSSLLib v);
    TSSLCryptLib SSLCryptLib() const { return m_crypt; }
    void SetSSLCryptLib(TSSLCryptLib v);
    TSSLHttpLib SSLHttpLib() const { return m_http; }
    void SetSSLHttpLib(TSSLHttpLib v);
    TSSLXmlSignLib SSLXmlSignLib() const { return m_xmlSign; }
    void SetSSLXmlSignLib(TSSLXmlSignLib v);
    TTipoEmissao FormaEmissao() const { return m_formaEmissao; }
    void SetFormaEmissao(TTipoEmissao v) { m_formaEmissao = v; }
    int FormaEmissaoCodigo() const;
    QString FormatoAlerta() const;
    void SetFormatoAlerta(const QString& v) { m_formatoAlerta = v; }

    bool Salvar = true;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    virtual void CopiarDe(const TGeralConf& o);
    virtual void GravarIni(QSettings& ini) const;
    virtual void LerIni(QSettings& ini);

protected:
    TConfiguracoes* m_dono;

private:
    void recalculaLib();
    TSSLLib m_sslLib = TSSLLib::libNone;
    TSSLCryptLib m_crypt = TSSLCryptLib::cryNone;
    TSSLHttpLib m_http = TSSLHttpLib::httpNone;
    TSSLXmlSignLib m_xmlSign = TSSLXmlSignLib::xsNone;
    bool m_recalcula = true;
    TTipoEmissao m_formaEmissao = TTipoEmissao::teNormal;
    QString m_formatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
};

// ---- web services ----
class TWebServicesConf {
public:
    explicit TWebServicesConf(TConfiguracoes* dono);
    virtual ~TWebServicesConf() = default;

    const QString& UF() const { return m_uf; }
    void SetUF(const QString& v);
    int UFCodigo() const { return m_ufCodigo; }
    TTipoAmbiente Ambiente() const { return m_ambiente; }
    void SetAmbiente(TTipoAmbiente v) { m_ambiente = v; }
    int AmbienteCodigo() const { return m_ambiente == TTipoAmbiente::taProducao ? 1 : 2; }
    const QString& ProxyHost() const { return m_proxyHost; }
    void SetProxyHost(const QString& v);
    const QString& ProxyPort() const { return m_proxyPort; }
    void SetProxyPort(const QString& v);
    const QString& ProxyUser() const { return m_proxyUser; }
    void SetProxyUser(const QString& v);
    const QString& ProxyPass() const { return m_proxyPass; }
    void SetProxyPass(const QString& v);
    // The proxy password is sent to a proxy reached in clear (not "https://") only when this is on.
    bool ProxySenhaSemTLS() const { return m_proxySenhaSemTls; }
    void SetProxySenhaSemTLS(bool v);
    int Tentativas() const { return m_tentativas; }
    void SetTentativas(int v) { m_tentativas = v <= 0 ? 5 : v; }
    int IntervaloTentativas() const { return m_intervalo; }
    void SetIntervaloTentativas(int v) { m_intervalo = v < 1000 ? 1000 : v; }
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int v);
    bool TimeOutPorThread() const { return m_timeOutPorThread; }
    void SetTimeOutPorThread(bool v);
    TSSLType SSLType() const { return m_sslType; }
    void SetSSLType(TSSLType v);
    // Folder of the CA certificates that the services' server certificates must chain to
    // (empty: the system's roots). The server certificate is always verified.
    const QString& PastaCertificadosCA() const { return m_pastaCAs; }
    void SetPastaCertificadosCA(const QString& v);

    bool Visualizar = false;
    int AguardarConsultaRet = 0;
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    QStringList Params;
    QString QuebradeLinha = QStringLiteral("|");
    TTimeZoneConf TimeZoneConf;
    QString NomeRecurso = QStringLiteral("FisServicos");

    virtual QString LerParamsArquivo() const;
    virtual QString LerParamsRecurso() const;
    void LerParams();
    virtual void CopiarDe(const TWebServicesConf& o);
    virtual void GravarIni(QSettings& ini) const;
    virtual void LerIni(QSettings& ini);

private:
    TConfiguracoes* m_dono;
    QString m_uf = QStringLiteral("SP");
    int m_ufCodigo = 35;
    TTipoAmbiente m_ambiente = TTipoAmbiente::taHomologacao;
    QString m_proxyHost, m_proxyPort, m_proxyUser, m_proxyPass, m_pastaCAs;
    bool m_proxySenhaSemTls = false;
    int m_tentativas = 5;
    int m_intervalo = 1000;
    int m_timeOut = 5000;
    bool m_timeOutPorThread = false;
    TSSLType m_sslType = TSSLType::LT_all;
};

// ---- certificate ----
class TCertificadosConf {
public:
    explicit TCertificadosConf(TConfiguracoes* dono);
    virtual ~TCertificadosConf() = default;

    const QString& URLPFX() const { return m_url; }
    void SetURLPFX(const QString& v);
    const QString& ArquivoPFX() const { return m_arquivo; }
    void SetArquivoPFX(const QString& v);
    const QByteArray& DadosPFX() const { return m_dados; }
    void SetDadosPFX(const QByteArray& v);
    const QString& NumeroSerie() const { return m_serie; }
    void SetNumeroSerie(const QString& v);
    // Kept scrambled in memory (the key changes with each new value); given to the security object in clear.
    QString Senha() const;
    void SetSenha(const QString& v);
    bool VerificarValidade = true;

    virtual void CopiarDe(const TCertificadosConf& o);
    virtual void GravarIni(QSettings& ini) const;
    virtual void LerIni(QSettings& ini);

private:
    TConfiguracoes* m_dono;
    QString m_url, m_arquivo, m_serie;
    QByteArray m_dados;
    QString m_senhaEmb, m_chaveSenha;
};

// ---- files ----
struct TDownloadConf {
    QString PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf {
public:
    explicit TArquivosConf(TConfiguracoes* dono);
    virtual ~TArquivosConf() = default;

    QString PathSalvar() const;
    void SetPathSalvar(const QString& v) { m_pathSalvar = v; }
    QString PathSchemas() const;
    void SetPathSchemas(const QString& v) { m_pathSchemas = v; }
    QString IniServicos() const;
    void SetIniServicos(const QString& v) { m_iniServicos = v; }
    bool SepararPorMes() const { return m_porMes; }
    void SetSepararPorMes(bool v);
    bool SepararPorDia() const { return m_porDia; }
    void SetSepararPorDia(bool v);

    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    QList<TTagOrdenacaoPath> OrdenacaoPath;
    TDownloadConf DownloadDFe;

    // The folder for a saved file, created when missing (see the folder rules in the settings).
    virtual QString GetPath(const QString& pasta, const QString& literal, const QString& cnpj = QString(),
                            const QString& ie = QString(), TDateTime data = 0, const QString& modelo = QString());
    QString GetPathDownload(const QString& nome, const QString& cnpj, const QString& ie, TDateTime data);
    QString GetPathDownloadEvento(TTipoEvento tipo, const QString& nome, const QString& cnpj, const QString& ie, TDateTime data);

    virtual void CopiarDe(const TArquivosConf& o);
    virtual void GravarIni(QSettings& ini) const;
    virtual void LerIni(QSettings& ini);

protected:
    TConfiguracoes* m_dono;
    QString baseDownload(const QString& nome);

private:
    mutable QString m_pathSalvar, m_pathSchemas, m_iniServicos;
    bool m_porMes = false, m_porDia = false;
};

// ---- technical responsible ----
class TRespTecConf {
public:
    explicit TRespTecConf(TConfiguracoes* dono) : m_dono(dono) {}
    virtual ~TRespTecConf() = default;
    int IdCSRT = 0;
    QString CSRT;
    virtual void CopiarDe(const TRespTecConf& o);
    virtual void GravarIni(QSettings& ini) const;
    virtual void LerIni(QSettings& ini);

private:
    TConfiguracoes* m_dono;
};

// The container. `Dono` answers what the settings need of the engine component (security object,
// model name); it may be null, and then nothing is forwarded.
class TConfiguracoesDono {
public:
    virtual ~TConfiguracoesDono() = default;
    virtual TDFeSSL* SSL() = 0;
    virtual QString PrefixoModelo() const = 0;
};

class TConfiguracoes {
public:
    explicit TConfiguracoes(TConfiguracoesDono* dono = nullptr);
    virtual ~TConfiguracoes();

    TGeralConf& Geral() { return *m_geral; }
    const TGeralConf& Geral() const { return *m_geral; }
    TWebServicesConf& WebServices() { return *m_ws; }
    const TWebServicesConf& WebServices() const { return *m_ws; }
    TCertificadosConf& Certificados() { return *m_cert; }
    const TCertificadosConf& Certificados() const { return *m_cert; }
    TArquivosConf& Arquivos() { return *m_arq; }
    const TArquivosConf& Arquivos() const { return *m_arq; }
    TRespTecConf& RespTec() { return *m_resp; }
    const TRespTecConf& RespTec() const { return *m_resp; }

    QString SessaoIni;
    TConfiguracoesDono* Dono() const { return m_dono; }
    TDFeSSL* SSL() const;

    virtual void CopiarDe(const TConfiguracoes& o);
    void GravarIni(QSettings& ini) const;
    void LerIni(QSettings& ini);

protected:
    TConfiguracoes(TConfiguracoesDono* dono, std::unique_ptr<TGeralConf> geral, std::unique_ptr<TArquivosConf> arquivos);

private:
    TConfiguracoesDono* m_dono;
    std::unique_ptr<TGeralConf> m_geral;
    std::unique_ptr<TWebServicesConf> m_ws;
    std::unique_ptr<TCertificadosConf> m_cert;
    std::unique_ptr<TArquivosConf> m_arq;
    std::unique_ptr<TRespTecConf> m_resp;
};

// Writes and reads a secret in the INI store: encrypted with the key kept outside it. A value that
// is not encrypted was typed in clear by whoever set the file up and is read as it stands (the next
// write stores it encrypted); `atual` when the key is missing.
void GravaSegredo(QSettings& ini, const QString& chave, const QByteArray& valor);
QByteArray LeSegredo(QSettings& ini, const QString& chave, const QByteArray& atual);
// The symmetric text scrambler of the certificate password kept in memory (exclusive-or with the
// repeated key, characters equal to their key character left unchanged).
QString Embaralha(const QString& texto, const QString& chave);

// The service address table: INI text (";" comments, case-insensitive sections and keys).
class TTabelaServicos {
public:
    void Carrega(const QString& texto, const QString& nomeArquivo);
    bool Carregada() const { return m_carregada; }
    bool TemSecao(const QString& secao) const;
    QString Le(const QString& secao, const QString& chave) const;
    // Versioned read: key "chave_V" (V "0.00"), else the largest version b with 0 < b <= versao
    // (versao then becomes b, 0 when none; the bare key's value is used then).
    QString LerParamsIni(const QString& secao, const QString& chave, double& versao) const;
    // The look-up with "Usar" redirections. Throws EFisDFeException with the three messages.
    void LocalizarServico(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico,
                          double& versao, QString& url, QString& servicoWSDL, QString& soapAction) const;

private:
    QHash<QString, QList<QPair<QString, QString>>> m_secoes;   // upper-case section -> (key, value)
    QString m_nomeArquivo;
    bool m_carregada = false;
};

// The text of any exception the engine meets (its own, the security layer's or a standard one).
QString MensagemDe(const std::exception& e);

QString VersaoParaTexto(double versao);   // "0.00" with a point when above 0, else ""
double TextoParaVersao(const QString& texto);   // 0 when not a number

} // namespace nfe
