/*
 * Holds the settings of the fiscal document engine in sections under one container, saves and
 * loads them through QSettings, and finds service addresses in an INI-style text. Setters that
 * concern the SSL engine store the value and forward it through the container's owner; with no
 * engine the value is just stored. Loading passes the current value as the default, so an absent
 * key keeps it. The groups DFe and Proxy are shared, while SessaoIni names the group for the other
 * settings, which are skipped when it is empty. Passwords and certificate data are written through
 * CofreSegredos.
 */
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/config/Configuracoes.h"

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/Excecao.h"
#include "platform/security/CofreSegredos.h"
#include "platform/security/DFeSSL.h"
#include "platform/security/ErroSeguranca.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTime>

namespace nfe {

// Picks the message by dynamic type: the two classes tested carry a QString of their own, while
// anything else gives the bytes of what(), read as UTF-8.
QString MensagemDe(const std::exception& e)
{
    if (auto* f = dynamic_cast<const EFisDFeException*>(&e))
        return f->Mensagem();
    if (auto* s = dynamic_cast<const ErroSeguranca*>(&e))
        return s->mensagem();
    return QString::fromUtf8(e.what());
}

namespace {

// applicationDirPath needs a QCoreApplication instance; without one the working directory stands
// in. The result ends in a slash, so callers append names directly.
QString pastaPrograma()
{
    const QString p = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
}

// Paths may come in Windows form from older settings: one separator everywhere.
QString normaliza(const QString& p) { return QString(p).replace(QLatin1Char('\\'), QLatin1Char('/')); }

// An empty path stays empty, since a lone slash would turn it into the root folder.
QString comBarra(const QString& p)
{
    if (p.isEmpty() || p.endsWith(QLatin1Char('/')))
        return p;
    return p + QLatin1Char('/');
}

QString semBarra(const QString& p)
{
    QString r = p;
    // Stopping at one character keeps the root path "/" intact.
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

// These three tables are parallel and indexed by int(TSSLLib): one row gives the cryptography,
// HTTP and signature libraries of a preset. libCustom has no row, so it must not be used as an
// index.
const TSSLCryptLib kCrypt[] = {TSSLCryptLib::cryNone, TSSLCryptLib::cryOpenSSL, TSSLCryptLib::cryCapicom,
                               TSSLCryptLib::cryCapicom, TSSLCryptLib::cryWinCrypt};
const TSSLHttpLib kHttp[] = {TSSLHttpLib::httpNone, TSSLHttpLib::httpOpenSSL, TSSLHttpLib::httpWinINet,
                             TSSLHttpLib::httpIndy, TSSLHttpLib::httpWinHttp};
const TSSLXmlSignLib kSign[] = {TSSLXmlSignLib::xsNone, TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsMsXmlCapicom,
                                TSSLXmlSignLib::xsMsXmlCapicom, TSSLXmlSignLib::xsLibXml2};

} // namespace

QString ExibicaoTagOrdenacaoPath(TTagOrdenacaoPath v)
{
    switch (v) {
    case TTagOrdenacaoPath::opNenhum: return QStringLiteral("(nenhum)");
    case TTagOrdenacaoPath::opCNPJ: return QStringLiteral("CNPJ");
    case TTagOrdenacaoPath::opModelo: return QStringLiteral("Modelo");
    case TTagOrdenacaoPath::opData: return QStringLiteral("Data");
    case TTagOrdenacaoPath::opLiteral: return QStringLiteral("Literal");
    default: return {};
    }
}

// Two fixed decimals, so 3.1 becomes "3.10"; zero or less means no version and gives an empty
// text.
QString VersaoParaTexto(double versao) { return versao > 0 ? QString::number(versao, 'f', 2) : QString(); }

// Accepts a decimal comma, so "3,10" gives 3.1. Unreadable text gives 0, which LerParamsIni treats
// as no version.
double TextoParaVersao(const QString& texto)
{
    bool ok = false;
    const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// XOR is its own inverse, so the same call masks and unmasks: 'a' (0x61) with key character '1'
// (0x31) gives 'P' (0x50), and 'P' with '1' gives 'a' again. A key shorter than the text repeats.
QString Embaralha(const QString& texto, const QString& chave)
{
    if (chave.isEmpty())
        return texto;
    QString r = texto;
    for (int i = 0; i < r.size(); ++i) {
        const QChar k = chave.at(i % chave.size());
        // Equal characters would XOR to a null character, so they stay as they are; the second
        // pass meets the same equality and leaves them alone again.
        if (r.at(i) != k)
            r[i] = QChar(r.at(i).unicode() ^ k.unicode());
    }
    return r;
}

// The key is resolved inside the group now open in ini, so the caller must open the right group
// first; the same holds for LeSegredo.
void GravaSegredo(QSettings& ini, const QString& chave, const QByteArray& valor)
{
    ini.setValue(chave, CofreSegredos::cifra(valor));
}

QByteArray LeSegredo(QSettings& ini, const QString& chave, const QByteArray& atual)
{
    // An absent key returns the caller's current value, like the default argument of the plain
    // settings.
    if (!ini.contains(chave))
        return atual;
    const QString v = ini.value(chave).toString();
    // A value that is not in the vault's form is taken as plain text, so one typed into the file
    // by hand still loads; the next GravaSegredo encrypts it.
    if (!CofreSegredos::cifrado(v))
        return v.toUtf8();
    try {
        return CofreSegredos::decifra(v);
    } catch (const ErroSeguranca& e) {
        // Rethrown with the key in the message, so the user learns which setting could not be
        // read.
        throw EFisDFeException(QStringLiteral("Não foi possível ler a configuração \"") + chave + QStringLiteral("\": ") + e.mensagem());
    }
}

// ---------------------------------------------------------------- general
TGeralConf::TGeralConf(TConfiguracoes* dono) : m_dono(dono) {}

// Applies a preset by setting its three libraries. Each of those setters calls recalculaLib, so
// m_recalcula holds it off until all three are in place; otherwise the half-applied mixes would
// pass through libCustom. Choosing libCustom leaves the three libraries as they are.
void TGeralConf::SetSSLLib(TSSLLib v)
{
    m_recalcula = false;
    const int i = int(v);
    if (v != TSSLLib::libCustom) {
        SetSSLCryptLib(kCrypt[i]);
        SetSSLHttpLib(kHttp[i]);
        SetSSLXmlSignLib(kSign[i]);
    }
    m_recalcula = true;
    m_sslLib = v;
}

// Derives the preset name from the three libraries in use. It starts from libCustom, which remains
// when no row matches. All rows of the tables differ, so the search order does not affect the
// result; a new preset must be added to this list as well as to the tables.
void TGeralConf::recalculaLib()
{
    if (!m_recalcula)
        return;
    m_sslLib = TSSLLib::libCustom;
    for (TSSLLib l : {TSSLLib::libOpenSSL, TSSLLib::libNone, TSSLLib::libCapicom, TSSLLib::libCapicomIndy, TSSLLib::libWinCrypt}) {
        const int i = int(l);
        if (kCrypt[i] == m_crypt && kHttp[i] == m_http && kSign[i] == m_xmlSign) {
            m_sslLib = l;
            return;
        }
    }
}

// The engine receives the choice as an integer, and the preset is derived again because one
// changed library can break a preset or complete another. The two setters below work the same way.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib v)
{
    if (TDFeSSL* s = m_dono ? m_dono->SSL() : nullptr)
        s->SSLCryptLib = int(v);
    m_crypt = v;
    recalculaLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib v)
{
    if (TDFeSSL* s = m_dono ? m_dono->SSL() : nullptr)
        s->SSLHttpLib = int(v);
    m_http = v;
    recalculaLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib v)
{
    if (TDFeSSL* s = m_dono ? m_dono->SSL() : nullptr)
        s->SSLXmlSignLib = int(v);
    m_xmlSign = v;
    recalculaLib();
}

// The number comes from the conversion text and not from the enum's ordinal, whereas GravarIni
// stores the ordinal.
int TGeralConf::FormaEmissaoCodigo() const { return TipoEmissaoParaTexto(m_formaEmissao).toInt(); }

// A format without one of these markers would say the same for every alert, so the default
// replaces it. GravarIni saves this effective text, while CopiarDe copies the raw field.
QString TGeralConf::FormatoAlerta() const
{
    static const char* const marcas[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};
    for (const char* m : marcas)
        if (m_formatoAlerta.contains(QLatin1String(m)))
            return m_formatoAlerta;
    return QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
}

void TGeralConf::CopiarDe(const TGeralConf& o)
{
    // The preset goes first and the three libraries after it: libCustom sets no library by itself,
    // and the single setters end by deriving the preset again.
    SetSSLLib(o.SSLLib());
    SetSSLCryptLib(o.SSLCryptLib());
    SetSSLHttpLib(o.SSLHttpLib());
    SetSSLXmlSignLib(o.SSLXmlSignLib());
    m_formaEmissao = o.m_formaEmissao;
    Salvar = o.Salvar;
    ExibirErroSchema = o.ExibirErroSchema;
    m_formatoAlerta = o.m_formatoAlerta;
    RetirarAcentos = o.RetirarAcentos;
    RetirarEspacos = o.RetirarEspacos;
    IdentarXML = o.IdentarXML;
    ValidarDigest = o.ValidarDigest;
}

void TGeralConf::GravarIni(QSettings& ini) const
{
    ini.beginGroup(QStringLiteral("DFe"));
    ini.setValue(QStringLiteral("SSLCryptLib"), int(m_crypt));
    ini.setValue(QStringLiteral("SSLHttpLib"), int(m_http));
    ini.setValue(QStringLiteral("SSLXmlSignLib"), int(m_xmlSign));
    ini.endGroup();
    // The libraries above belong to the shared group and are saved even without a session; the
    // rest needs one.
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    ini.setValue(QStringLiteral("FormaEmissao"), int(m_formaEmissao));
    // Several sections write into this same group, so their Salvar flags need distinct keys:
    // SalvarGer, SalvarWS and SalvarArq.
    ini.setValue(QStringLiteral("SalvarGer"), Salvar ? 1 : 0);
    ini.setValue(QStringLiteral("ExibirErroSchema"), ExibirErroSchema ? 1 : 0);
    ini.setValue(QStringLiteral("FormatoAlerta"), FormatoAlerta());
    ini.setValue(QStringLiteral("RetirarAcentos"), RetirarAcentos ? 1 : 0);
    ini.setValue(QStringLiteral("RetirarEspacos"), RetirarEspacos ? 1 : 0);
    ini.setValue(QStringLiteral("IdentarXML"), IdentarXML ? 1 : 0);
    ini.setValue(QStringLiteral("ValidarDigest"), ValidarDigest ? 1 : 0);
    ini.endGroup();
}

void TGeralConf::LerIni(QSettings& ini)
{
    ini.beginGroup(QStringLiteral("DFe"));
    // The setters are used instead of the fields, so the SSL engine receives the libraries and the
    // preset name follows them.
    SetSSLCryptLib(TSSLCryptLib(ini.value(QStringLiteral("SSLCryptLib"), int(m_crypt)).toInt()));
    SetSSLHttpLib(TSSLHttpLib(ini.value(QStringLiteral("SSLHttpLib"), int(m_http)).toInt()));
    SetSSLXmlSignLib(TSSLXmlSignLib(ini.value(QStringLiteral("SSLXmlSignLib"), int(m_xmlSign)).toInt()));
    ini.endGroup();
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    m_formaEmissao = TTipoEmissao(ini.value(QStringLiteral("FormaEmissao"), int(m_formaEmissao)).toInt());
    // Flags are saved as 0 or 1; toBool also reads the words true and false if someone typed them
    // into the file.
    Salvar = ini.value(QStringLiteral("SalvarGer"), Salvar).toBool();
    ExibirErroSchema = ini.value(QStringLiteral("ExibirErroSchema"), ExibirErroSchema).toBool();
    m_formatoAlerta = ini.value(QStringLiteral("FormatoAlerta"), m_formatoAlerta).toString();
    RetirarAcentos = ini.value(QStringLiteral("RetirarAcentos"), RetirarAcentos).toBool();
    RetirarEspacos = ini.value(QStringLiteral("RetirarEspacos"), RetirarEspacos).toBool();
    IdentarXML = ini.value(QStringLiteral("IdentarXML"), IdentarXML).toBool();
    ValidarDigest = ini.value(QStringLiteral("ValidarDigest"), ValidarDigest).toBool();
    ini.endGroup();
}

// ---------------------------------------------------------------- web services
TWebServicesConf::TWebServicesConf(TConfiguracoes* dono) : m_dono(dono) {}

// Abbreviation and code change together or not at all. SiglaParaCodigoUF gives -1 for lower case,
// for "EX" and for unknown text, and both fields then keep their values.
void TWebServicesConf::SetUF(const QString& v)
{
    const int c = SiglaParaCodigoUF(v);
    if (c <= 0)
        return;
    m_uf = v;
    m_ufCodigo = c;
}

// Expands to an if without braces that brings its own semicolon, so it has to be the last
// statement of a setter. It relies on a member called m_dono and does nothing when there is no
// container or no engine.
#define BALCORA_ENCAMINHA(campo, valor) \
    if (TDFeSSL* s = m_dono ? m_dono->SSL() : nullptr) \
        s->campo = valor;

void TWebServicesConf::SetProxyHost(const QString& v) { m_proxyHost = v; BALCORA_ENCAMINHA(ProxyHost, v) }
void TWebServicesConf::SetProxyPort(const QString& v) { m_proxyPort = v; BALCORA_ENCAMINHA(ProxyPort, v) }
void TWebServicesConf::SetProxyUser(const QString& v) { m_proxyUser = v; BALCORA_ENCAMINHA(ProxyUser, v) }
void TWebServicesConf::SetProxyPass(const QString& v) { m_proxyPass = v; BALCORA_ENCAMINHA(ProxyPass, v) }
void TWebServicesConf::SetProxySenhaSemTLS(bool v) { m_proxySenhaSemTls = v; BALCORA_ENCAMINHA(ProxySenhaSemTLS, v) }
void TWebServicesConf::SetTimeOut(int v) { m_timeOut = v; BALCORA_ENCAMINHA(TimeOut, v) }
void TWebServicesConf::SetTimeOutPorThread(bool v) { m_timeOutPorThread = v; BALCORA_ENCAMINHA(TimeOutPorThread, v) }
void TWebServicesConf::SetSSLType(TSSLType v) { m_sslType = v; BALCORA_ENCAMINHA(SSLType, int(v)) }
// The engine gets the normalized path from the field, not the text as it came in.
void TWebServicesConf::SetPastaCertificadosCA(const QString& v) { m_pastaCAs = normaliza(v); BALCORA_ENCAMINHA(PastaCertificadosCA, m_pastaCAs) }

// No container, no path and a file that cannot be opened all give an empty text, which LerParams
// takes as the signal to use the embedded table.
QString TWebServicesConf::LerParamsArquivo() const
{
    if (!m_dono)
        return {};
    const QString arq = m_dono->Arquivos().IniServicos();
    QFile f(arq);
    if (arq.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString TabelaServicosEmbutida(const QString& nomeRecurso);   // TabelaServicos.cpp

QString TWebServicesConf::LerParamsRecurso() const { return TabelaServicosEmbutida(NomeRecurso); }

void TWebServicesConf::LerParams()
{
    // A services file beside the program overrides the embedded table as a whole; the two are not
    // merged.
    QString t = LerParamsArquivo();
    if (t.isEmpty())
        t = LerParamsRecurso();
    Params = t.split(QLatin1Char('\n'));
}

void TWebServicesConf::CopiarDe(const TWebServicesConf& o)
{
    Visualizar = o.Visualizar;
    // The setters here forward each value to this object's own engine, which assigning the fields
    // would leave with its old settings.
    SetUF(o.m_uf);
    m_ambiente = o.m_ambiente;
    SetProxyHost(o.m_proxyHost);
    SetProxyPort(o.m_proxyPort);
    SetProxyUser(o.m_proxyUser);
    SetProxyPass(o.m_proxyPass);
    SetProxySenhaSemTLS(o.m_proxySenhaSemTls);
    AguardarConsultaRet = o.AguardarConsultaRet;
    SetTentativas(o.m_tentativas);
    SetIntervaloTentativas(o.m_intervalo);
    AjustaAguardaConsultaRet = o.AjustaAguardaConsultaRet;
    Salvar = o.Salvar;
    SetTimeOut(o.m_timeOut);
    SetTimeOutPorThread(o.m_timeOutPorThread);
    QuebradeLinha = o.QuebradeLinha;
    SetSSLType(o.m_sslType);
    SetPastaCertificadosCA(o.m_pastaCAs);
    NomeRecurso = o.NomeRecurso;
    Params = o.Params;
    TimeZoneConf.Assign(o.TimeZoneConf);
}

void TWebServicesConf::GravarIni(QSettings& ini) const
{
    ini.beginGroup(QStringLiteral("DFe"));
    ini.setValue(QStringLiteral("UF"), m_uf);
    ini.setValue(QStringLiteral("TimeZone.Modo"), int(TimeZoneConf.ModoDeteccao()));
    ini.setValue(QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr());
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Proxy"));
    ini.setValue(QStringLiteral("Servidor"), m_proxyHost);
    ini.setValue(QStringLiteral("Porta"), m_proxyPort);
    ini.setValue(QStringLiteral("Usuario"), m_proxyUser);
    // The key Senha also exists in the group DFe, for the certificate; the open group is what
    // keeps the two passwords apart.
    GravaSegredo(ini, QStringLiteral("Senha"), m_proxyPass.toUtf8());
    ini.setValue(QStringLiteral("SenhaSemCriptografia"), m_proxySenhaSemTls);
    ini.endGroup();
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    ini.setValue(QStringLiteral("Ambiente"), int(m_ambiente));
    ini.setValue(QStringLiteral("SalvarWS"), Salvar ? 1 : 0);
    ini.setValue(QStringLiteral("Timeout"), m_timeOut);
    ini.setValue(QStringLiteral("TimeoutPorThread"), m_timeOutPorThread ? 1 : 0);
    ini.setValue(QStringLiteral("Visualizar"), Visualizar ? 1 : 0);
    ini.setValue(QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet ? 1 : 0);
    ini.setValue(QStringLiteral("AguardarConsultaRet"), AguardarConsultaRet);
    ini.setValue(QStringLiteral("IntervaloTentativas"), m_intervalo);
    ini.setValue(QStringLiteral("Tentativas"), m_tentativas);
    ini.setValue(QStringLiteral("SSLType"), int(m_sslType));
    ini.setValue(QStringLiteral("QuebradeLinha"), QuebradeLinha);
    ini.setValue(QStringLiteral("PastaCertificadosCA"), m_pastaCAs);
    ini.endGroup();
}

void TWebServicesConf::LerIni(QSettings& ini)
{
    ini.beginGroup(QStringLiteral("DFe"));
    SetUF(ini.value(QStringLiteral("UF"), m_uf).toString());
    TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao(ini.value(QStringLiteral("TimeZone.Modo"), int(TimeZoneConf.ModoDeteccao())).toInt()));
    // Caught here so that the proxy and session settings below still load.
    try {
        TimeZoneConf.SetTimeZoneStr(ini.value(QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr()).toString());
    } catch (const std::runtime_error&) {
        // an unusable text in the file leaves the current one
    }
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Proxy"));
    SetProxyHost(ini.value(QStringLiteral("Servidor"), m_proxyHost).toString());
    SetProxyPort(ini.value(QStringLiteral("Porta"), m_proxyPort).toString());
    SetProxyUser(ini.value(QStringLiteral("Usuario"), m_proxyUser).toString());
    // The current password is passed as UTF-8 bytes and converted back, because LeSegredo works on
    // bytes to serve the certificate as well.
    SetProxyPass(QString::fromUtf8(LeSegredo(ini, QStringLiteral("Senha"), m_proxyPass.toUtf8())));
    SetProxySenhaSemTLS(ini.value(QStringLiteral("SenhaSemCriptografia"), m_proxySenhaSemTls).toBool());
    ini.endGroup();
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    m_ambiente = TTipoAmbiente(ini.value(QStringLiteral("Ambiente"), int(m_ambiente)).toInt());
    Salvar = ini.value(QStringLiteral("SalvarWS"), Salvar).toBool();
    SetTimeOut(ini.value(QStringLiteral("Timeout"), m_timeOut).toInt());
    SetTimeOutPorThread(ini.value(QStringLiteral("TimeoutPorThread"), m_timeOutPorThread).toBool());
    Visualizar = ini.value(QStringLiteral("Visualizar"), Visualizar).toBool();
    AjustaAguardaConsultaRet = ini.value(QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet).toBool();
    AguardarConsultaRet = ini.value(QStringLiteral("AguardarConsultaRet"), AguardarConsultaRet).toInt();
    SetIntervaloTentativas(ini.value(QStringLiteral("IntervaloTentativas"), m_intervalo).toInt());
    SetTentativas(ini.value(QStringLiteral("Tentativas"), m_tentativas).toInt());
    SetSSLType(TSSLType(ini.value(QStringLiteral("SSLType"), int(m_sslType)).toInt()));
    QuebradeLinha = ini.value(QStringLiteral("QuebradeLinha"), QuebradeLinha).toString();
    SetPastaCertificadosCA(ini.value(QStringLiteral("PastaCertificadosCA"), m_pastaCAs).toString());
    ini.endGroup();
}

// ---------------------------------------------------------------- certificate
TCertificadosConf::TCertificadosConf(TConfiguracoes* dono) : m_dono(dono) {}

namespace {
// Gives null both for a missing container and for a container without an engine, so one test
// covers the two cases.
TDFeSSL* sslDe(TConfiguracoes* c) { return c ? c->SSL() : nullptr; }
} // namespace

void TCertificadosConf::SetURLPFX(const QString& v)
{
    m_url = v;
    if (TDFeSSL* s = sslDe(m_dono))
        s->SetURLPFX(v);
}

void TCertificadosConf::SetArquivoPFX(const QString& v)
{
    m_arquivo = normaliza(v);
    if (TDFeSSL* s = sslDe(m_dono))
        s->SetArquivoPFX(m_arquivo);
}

void TCertificadosConf::SetDadosPFX(const QByteArray& v)
{
    m_dados = v;
    if (TDFeSSL* s = sslDe(m_dono))
        s->SetDadosPFX(v);
}

void TCertificadosConf::SetNumeroSerie(const QString& v)
{
    // Brings the number to one form however it was pasted: "1a 2b" becomes "1A2B".
    m_serie = QString(v).remove(QLatin1Char(' ')).toUpper().trimmed();
    if (TDFeSSL* s = sslDe(m_dono))
        s->SetNumeroSerie(m_serie);
}

// Unmasks on every call; the field itself holds the masked text, which is meaningless without the
// key it was made with.
QString TCertificadosConf::Senha() const { return Embaralha(m_senhaEmb, m_chaveSenha); }

void TCertificadosConf::SetSenha(const QString& v)
{
    // Masking the new value with the old key and comparing is the same as comparing the passwords.
    // An unchanged password returns here, so the engine is not given it again.
    if (!m_chaveSenha.isEmpty() && Embaralha(v, m_chaveSenha) == m_senhaEmb)
        return;
    // The key is the time of day as nine digits, renewed with each change of password. Key and
    // masked text must change together, or Senha would return garbage.
    m_chaveSenha = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    m_senhaEmb = Embaralha(v, m_chaveSenha);
    if (TDFeSSL* s = sslDe(m_dono))
        s->SetSenha(v);
}

void TCertificadosConf::CopiarDe(const TCertificadosConf& o)
{
    SetURLPFX(o.m_url);
    SetArquivoPFX(o.m_arquivo);
    SetDadosPFX(o.m_dados);
    SetNumeroSerie(o.m_serie);
    // The password is unmasked and masked again under a key of this object, since the source's key
    // is not copied.
    SetSenha(o.Senha());
    VerificarValidade = o.VerificarValidade;
}

void TCertificadosConf::GravarIni(QSettings& ini) const
{
    ini.beginGroup(QStringLiteral("DFe"));
    ini.setValue(QStringLiteral("URLPFX"), m_url);
    ini.setValue(QStringLiteral("ArquivoPFX"), m_arquivo);
    GravaSegredo(ini, QStringLiteral("DadosPFX"), m_dados);
    // Saved unmasked into the vault: the key of the mask is not stored, so the masked text could
    // not be read back later.
    GravaSegredo(ini, QStringLiteral("Senha"), Senha().toUtf8());
    ini.setValue(QStringLiteral("NumeroSerie"), m_serie);
    ini.setValue(QStringLiteral("VerificarValidade"), VerificarValidade ? 1 : 0);
    ini.endGroup();
}

void TCertificadosConf::LerIni(QSettings& ini)
{
    ini.beginGroup(QStringLiteral("DFe"));
    SetURLPFX(ini.value(QStringLiteral("URLPFX"), m_url).toString());
    SetArquivoPFX(ini.value(QStringLiteral("ArquivoPFX"), m_arquivo).toString());
    // The certificate itself is binary: outside the vault it can only stand as Base64.
    const QString dados = ini.value(QStringLiteral("DadosPFX")).toString();
    // LeSegredo handles the encrypted form, and the absent key by keeping the current data. Other
    // text must not go through it, as it would return the Base64 characters themselves instead of
    // the bytes they encode.
    SetDadosPFX(dados.isEmpty() || CofreSegredos::cifrado(dados) ? LeSegredo(ini, QStringLiteral("DadosPFX"), m_dados)
                                                                  : QByteArray::fromBase64(dados.toLatin1()));
    SetSenha(QString::fromUtf8(LeSegredo(ini, QStringLiteral("Senha"), Senha().toUtf8())));
    SetNumeroSerie(ini.value(QStringLiteral("NumeroSerie"), m_serie).toString());
    VerificarValidade = ini.value(QStringLiteral("VerificarValidade"), VerificarValidade).toBool();
    ini.endGroup();
}

// ---------------------------------------------------------------- files
TArquivosConf::TArquivosConf(TConfiguracoes* dono) : m_dono(dono) {}

// The default folder is filled in at the first read and then kept in the field. Without an owner
// no default is set, and an empty path stays empty because comBarra adds nothing to it.
QString TArquivosConf::PathSalvar() const
{
    if (m_pathSalvar.isEmpty() && m_dono && m_dono->Dono())
        m_pathSalvar = pastaPrograma() + QStringLiteral("Docs");
    m_pathSalvar = comBarra(normaliza(m_pathSalvar.trimmed()));
    return m_pathSalvar;
}

QString TArquivosConf::PathSchemas() const
{
    if (m_pathSchemas.isEmpty() && m_dono && m_dono->Dono())
        m_pathSchemas = pastaPrograma() + QStringLiteral("Schemas");
    m_pathSchemas = comBarra(normaliza(m_pathSchemas.trimmed()));
    return m_pathSchemas;
}

// The default takes its name from NomeRecurso at the first read and is kept from then on, so
// NomeRecurso has to be set before this is called. It names a file, hence no final slash.
QString TArquivosConf::IniServicos() const
{
    if (m_iniServicos.isEmpty() && m_dono && m_dono->Dono())
        m_iniServicos = pastaPrograma() + m_dono->WebServices().NomeRecurso + QStringLiteral(".ini");
    return normaliza(m_iniServicos);
}

// Together with SetSepararPorDia this keeps one rule: splitting by day implies splitting by month.
// Turning months off turns days off.
void TArquivosConf::SetSepararPorMes(bool v)
{
    m_porMes = v;
    if (!v)
        m_porDia = false;
}

// Turning days on turns months on; turning days off leaves months as they were.
void TArquivosConf::SetSepararPorDia(bool v)
{
    m_porDia = v;
    if (v)
        m_porMes = true;
}

// Builds the folder for a document, creates it and returns it without a final slash. It starts
// from the given folder, or from PathSalvar when that is empty, and appends one level per item of
// OrdenacaoPath. A level whose text comes out empty is left out.
QString TArquivosConf::GetPath(const QString& pasta, const QString& literal, const QString& cnpj, const QString& ie,
                               TDateTime data, const QString& modelo)
{
    QString dir = pasta.isEmpty() ? PathSalvar() : normaliza(pasta);
    // The order is derived from the flags just while the list is empty and is then kept.
    // Afterwards the list decides which levels appear, so a caller may fill it beforehand to
    // choose another order.
    if (OrdenacaoPath.isEmpty()) {
        if (SepararPorCNPJ)
            OrdenacaoPath.append(TTagOrdenacaoPath::opCNPJ);
        if (SepararPorIE)
            OrdenacaoPath.append(TTagOrdenacaoPath::opIE);
        if (SepararPorModelo)
            OrdenacaoPath.append(TTagOrdenacaoPath::opModelo);
        if (SepararPorAno || m_porMes || m_porDia)
            OrdenacaoPath.append(TTagOrdenacaoPath::opData);
        if (AdicionarLiteral)
            OrdenacaoPath.append(TTagOrdenacaoPath::opLiteral);
    }
    dir = semBarra(dir);
    // Skipping empty parts avoids double slashes and levels without a name.
    auto anexa = [&dir](const QString& sub) {
        if (!sub.isEmpty())
            dir = comBarra(dir) + sub;
    };
    for (TTagOrdenacaoPath item : OrdenacaoPath) {
        switch (item) {
        case TTagOrdenacaoPath::opCNPJ: {
            QString d = SoNumeros(cnpj);
            // Without a taxpayer number from the caller, the one in the certificate is tried. If
            // the certificate cannot be read, the level is omitted and the path is still built.
            if (d.isEmpty() && m_dono && m_dono->SSL()) {
                try {
                    d = SoNumeros(m_dono->SSL()->CertCNPJ());
                } catch (const std::exception&) {
                }
            }
            anexa(d);
            break;
        }
        case TTagOrdenacaoPath::opModelo:
            anexa(!modelo.isEmpty() ? modelo : (m_dono && m_dono->Dono() ? m_dono->Dono()->PrefixoModelo() : QString()));
            break;
        case TTagOrdenacaoPath::opData: {
            // A zero date means today.
            const QDate d = data == 0 ? QDate::currentDate() : DataDe(data);
            if (SepararPorAno)
                anexa(d.toString(QStringLiteral("yyyy")));
            // With the year as its own level the path continues as yyyy/MM/dd; without it the
            // month carries the year, as in yyyyMM/dd, so equal months of different years stay
            // apart.
            if (m_porMes)
                anexa(SepararPorAno ? d.toString(QStringLiteral("MM")) : d.toString(QStringLiteral("yyyyMM")));
            if (m_porMes && m_porDia)
                anexa(d.toString(QStringLiteral("dd")));
            break;
        }
        case TTagOrdenacaoPath::opLiteral:
            // Leaves the literal out when the path already ends with it in any letter case: a base
            // of /docs/NFe with the literal "nfe" stays as it is.
            if (!literal.isEmpty() && !semBarra(dir).endsWith(literal, Qt::CaseInsensitive))
                anexa(literal);
            break;
        case TTagOrdenacaoPath::opIE:
            anexa(SoNumeros(ie));
            break;
        case TTagOrdenacaoPath::opNenhum:
            break;
        }
    }
    // mkpath also succeeds when the folder already exists, so the exception means that it really
    // could not be made.
    if (!dir.isEmpty() && !QDir().mkpath(dir))
        throw EFisDFeException(QStringLiteral("Não foi possível criar a pasta: ") + dir);
    return dir;
}

// An empty download folder is set to PathSalvar and kept in DownloadDFe, so later saves write it
// out explicitly.
QString TArquivosConf::baseDownload(const QString& nome)
{
    if (DownloadDFe.PathDownload.isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString base = normaliza(DownloadDFe.PathDownload);
    if (DownloadDFe.SepararPorNome && !nome.isEmpty()) {
        // Keeping just letters and digits stops a name from adding path levels: "Loja 1/SP"
        // becomes "Loja1SP".
        QString limpo;
        for (QChar c : nome)
            if (c.isLetterOrNumber())
                limpo += c;
        base = comBarra(base) + limpo;
    }
    return base;
}

QString TArquivosConf::GetPathDownload(const QString& nome, const QString& cnpj, const QString& ie, TDateTime data)
{
    // The model is passed empty, so a model level takes its name from the owner's PrefixoModelo.
    return GetPath(baseDownload(nome), QStringLiteral("Down"), cnpj, ie, data, QString());
}

QString TArquivosConf::GetPathDownloadEvento(TTipoEvento tipo, const QString& nome, const QString& cnpj, const QString& ie, TDateTime data)
{
    // GetPath creates the folder up to "Evento"; the level for the event type is added below and
    // needs a mkpath of its own.
    QString dir = GetPath(baseDownload(nome), QStringLiteral("Evento"), cnpj, ie, data, QString());
    if (AdicionarLiteral) {
        const QString lit = TipoEventoParaLiteral(tipo);
        if (!lit.isEmpty())
            dir = comBarra(dir) + lit;
        QDir().mkpath(dir);
    }
    return dir;
}

void TArquivosConf::CopiarDe(const TArquivosConf& o)
{
    // The getters are used so that the source's defaults are resolved and its effective paths are
    // copied, even when this object has no owner to derive them from.
    m_pathSalvar = o.PathSalvar();
    m_pathSchemas = o.PathSchemas();
    m_iniServicos = o.IniServicos();
    Salvar = o.Salvar;
    AdicionarLiteral = o.AdicionarLiteral;
    SepararPorCNPJ = o.SepararPorCNPJ;
    SepararPorIE = o.SepararPorIE;
    SepararPorModelo = o.SepararPorModelo;
    SepararPorAno = o.SepararPorAno;
    // Month before day: SetSepararPorMes(false) also clears the day, and the day setter then has
    // the last word.
    SetSepararPorMes(o.m_porMes);
    SetSepararPorDia(o.m_porDia);
    DownloadDFe = o.DownloadDFe;
    OrdenacaoPath = o.OrdenacaoPath;
}

void TArquivosConf::GravarIni(QSettings& ini) const
{
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    // Writes the effective paths, so a default taken from the program folder becomes an explicit
    // setting in the file. OrdenacaoPath is not stored.
    ini.setValue(QStringLiteral("PathSalvar"), PathSalvar());
    ini.setValue(QStringLiteral("PathSchemas"), PathSchemas());
    ini.setValue(QStringLiteral("IniServicos"), IniServicos());
    ini.setValue(QStringLiteral("SalvarArq"), Salvar ? 1 : 0);
    ini.setValue(QStringLiteral("AdicionarLiteral"), AdicionarLiteral ? 1 : 0);
    ini.setValue(QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ ? 1 : 0);
    ini.setValue(QStringLiteral("SepararPorIE"), SepararPorIE ? 1 : 0);
    ini.setValue(QStringLiteral("SepararPorModelo"), SepararPorModelo ? 1 : 0);
    ini.setValue(QStringLiteral("SepararPorAno"), SepararPorAno ? 1 : 0);
    ini.setValue(QStringLiteral("SepararPorMes"), m_porMes ? 1 : 0);
    ini.setValue(QStringLiteral("SepararPorDia"), m_porDia ? 1 : 0);
    ini.setValue(QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    ini.setValue(QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome ? 1 : 0);
    ini.endGroup();
}

void TArquivosConf::LerIni(QSettings& ini)
{
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    // Read as written in the file; the getters normalize separators and final slashes later.
    m_pathSalvar = ini.value(QStringLiteral("PathSalvar"), m_pathSalvar).toString();
    m_pathSchemas = ini.value(QStringLiteral("PathSchemas"), m_pathSchemas).toString();
    m_iniServicos = ini.value(QStringLiteral("IniServicos"), m_iniServicos).toString();
    Salvar = ini.value(QStringLiteral("SalvarArq"), Salvar).toBool();
    AdicionarLiteral = ini.value(QStringLiteral("AdicionarLiteral"), AdicionarLiteral).toBool();
    SepararPorCNPJ = ini.value(QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ).toBool();
    SepararPorIE = ini.value(QStringLiteral("SepararPorIE"), SepararPorIE).toBool();
    SepararPorModelo = ini.value(QStringLiteral("SepararPorModelo"), SepararPorModelo).toBool();
    SepararPorAno = ini.value(QStringLiteral("SepararPorAno"), SepararPorAno).toBool();
    // The order settles a file that has months off and days on: the day setter runs last and turns
    // both on. In the reverse order both would end up off.
    SetSepararPorMes(ini.value(QStringLiteral("SepararPorMes"), m_porMes).toBool());
    SetSepararPorDia(ini.value(QStringLiteral("SepararPorDia"), m_porDia).toBool());
    DownloadDFe.PathDownload = ini.value(QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload).toString();
    DownloadDFe.SepararPorNome = ini.value(QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome).toBool();
    ini.endGroup();
}

// ---------------------------------------------------------------- technical responsible
void TRespTecConf::CopiarDe(const TRespTecConf& o)
{
    IdCSRT = o.IdCSRT;
    CSRT = o.CSRT;
}

void TRespTecConf::GravarIni(QSettings& ini) const
{
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    ini.setValue(QStringLiteral("IdCSRT"), IdCSRT);
    // The identifier above is stored in clear, the CSRT itself encrypted.
    GravaSegredo(ini, QStringLiteral("CSRT"), CSRT.toUtf8());
    ini.endGroup();
}

void TRespTecConf::LerIni(QSettings& ini)
{
    if (m_dono->SessaoIni.isEmpty())
        return;
    ini.beginGroup(m_dono->SessaoIni);
    IdCSRT = ini.value(QStringLiteral("IdCSRT"), IdCSRT).toInt();
    CSRT = QString::fromUtf8(LeSegredo(ini, QStringLiteral("CSRT"), CSRT.toUtf8()));
    ini.endGroup();
}

// ---------------------------------------------------------------- container
TConfiguracoes::TConfiguracoes(TConfiguracoesDono* dono)
    : TConfiguracoes(dono, nullptr, nullptr)
{
}

// Takes ownership of the sections passed in, which lets a document type supply its own general and
// file settings; a null one is replaced by the standard class.
TConfiguracoes::TConfiguracoes(TConfiguracoesDono* dono, std::unique_ptr<TGeralConf> geral, std::unique_ptr<TArquivosConf> arquivos)
    : m_dono(dono)
{
    m_geral = geral ? std::move(geral) : std::make_unique<TGeralConf>(this);
    // The sections receive this while the container is still being built, so their constructors
    // should just store the pointer: here, for example, m_arq is still null.
    m_ws = std::make_unique<TWebServicesConf>(this);
    m_cert = std::make_unique<TCertificadosConf>(this);
    m_arq = arquivos ? std::move(arquivos) : std::make_unique<TArquivosConf>(this);
    m_resp = std::make_unique<TRespTecConf>(this);
}

TConfiguracoes::~TConfiguracoes() = default;

// Null without an owner; the setters of the sections depend on that to work as plain storage.
TDFeSSL* TConfiguracoes::SSL() const { return m_dono ? m_dono->SSL() : nullptr; }

// Copies the values section by section; the owner stays, so the setters reach the engine of this
// container and not that of the source.
void TConfiguracoes::CopiarDe(const TConfiguracoes& o)
{
    m_geral->CopiarDe(*o.m_geral);
    m_ws->CopiarDe(*o.m_ws);
    m_cert->CopiarDe(*o.m_cert);
    m_arq->CopiarDe(*o.m_arq);
    m_resp->CopiarDe(*o.m_resp);
}

void TConfiguracoes::GravarIni(QSettings& ini) const
{
    m_geral->GravarIni(ini);
    m_ws->GravarIni(ini);
    m_cert->GravarIni(ini);
    m_arq->GravarIni(ini);
    m_resp->GravarIni(ini);
    // Writes to the file now instead of when QSettings next flushes by itself.
    ini.sync();
}

void TConfiguracoes::LerIni(QSettings& ini)
{
    m_geral->LerIni(ini);
    m_ws->LerIni(ini);
    m_cert->LerIni(ini);
    m_arq->LerIni(ini);
    m_resp->LerIni(ini);
}

// ---------------------------------------------------------------- service address table
void TTabelaServicos::Carrega(const QString& texto, const QString& nomeArquivo)
{
    // Clearing first makes a second load replace the table instead of adding to it.
    m_secoes.clear();
    m_nomeArquivo = nomeArquivo;
    QString secao;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return left by files with Windows line ends.
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')))
            continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            secao = linha.mid(1, linha.size() - 2).trimmed().toUpper();
            // Indexing alone creates the entry, so a section without keys still counts as existing
            // in TemSecao. A heading that appears twice continues the same section.
            m_secoes[secao];
            continue;
        }
        const int i = linha.indexOf(QLatin1Char('='));
        // Splits at the first equals sign, so an address may contain others. Lines without a key,
        // or before the first heading, are dropped.
        if (i > 0 && !secao.isEmpty())
            m_secoes[secao].append({linha.left(i).trimmed(), linha.mid(i + 1).trimmed()});
    }
    m_carregada = true;
}

bool TTabelaServicos::TemSecao(const QString& secao) const { return m_secoes.contains(secao.toUpper()); }

// Ignores letter case in both names. For a repeated key the first one in the text wins.
QString TTabelaServicos::Le(const QString& secao, const QString& chave) const
{
    const auto it = m_secoes.constFind(secao.toUpper());
    if (it == m_secoes.cend())
        return {};
    for (const auto& [k, v] : *it)
        if (k.compare(chave, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Finds the value of a key for a version, trying in turn the exact key, the highest version not
// above the requested one, and the key without a version. With the keys X_3.10 and X_4.00, asking
// X for 3.50 returns the value of 3.10 and sets versao to 3.10; asking for 2.00 falls to plain X
// and sets it to 0.
QString TTabelaServicos::LerParamsIni(const QString& secao, const QString& chave, double& versao) const
{
    const auto it = m_secoes.constFind(secao.toUpper());
    if (it == m_secoes.cend())
        return {};
    // An exact hit leaves versao as requested.
    const QString exata = Le(secao, chave + QLatin1Char('_') + QString::number(versao, 'f', 2));
    if (!exata.isEmpty())
        return exata;
    const QString prefixo = (chave + QLatin1Char('_')).toUpper();
    double melhor = 0;
    QString valor;
    for (const auto& [k, v] : *it) {
        if (!k.toUpper().startsWith(prefixo))
            continue;
        // A longer key that shares the prefix leaves a rest that is not a number, reads as 0 and
        // is skipped.
        const double b = TextoParaVersao(k.mid(prefixo.size()));
        if (b > 0 && b <= versao && b > melhor) {
            melhor = b;
            valor = v;
        }
    }
    versao = melhor;
    return melhor > 0 ? valor : Le(secao, chave);
}

// Finds the address, WSDL name and SOAP action of a service. versao enters as the requested
// version and leaves as the one matched for the address. Throws when the model or state is empty,
// and when the search ends without an address.
void TTabelaServicos::LocalizarServico(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico,
                                       double& versao, QString& url, QString& servicoWSDL, QString& soapAction) const
{
    if (modelo.isEmpty())
        throw EFisDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (uf.isEmpty())
        throw EFisDFeException(QStringLiteral("UF não pode ser vazia"));
    const double pedida = versao;
    // Builds names such as NFe_SP_P for production and NFe_SP_H for any other environment.
    QString secao = modelo + QLatin1Char('_') + uf + (ambiente == TTipoAmbiente::taProducao ? QStringLiteral("_P") : QStringLiteral("_H"));
    QStringList visitadas;
    auto le = [&] {
        // LerParamsIni overwrites versao, even when it finds nothing, so each redirect has to
        // start again from the requested version.
        versao = pedida;
        url = LerParamsIni(secao, servico, versao);
        // The WSDL and SoapAction keys name other sections, searched with the version the address
        // matched. They work on a copy so that their own fallback does not alter the version
        // returned to the caller.
        double v = versao;
        const QString wsdl = Le(secao, QStringLiteral("WSDL"));
        servicoWSDL = wsdl.isEmpty() ? QString() : LerParamsIni(wsdl, servico, v);
        v = versao;
        const QString acao = Le(secao, QStringLiteral("SoapAction"));
        soapAction = acao.isEmpty() ? QString() : LerParamsIni(acao, servico, v);
    };
    le();
    while (url.isEmpty()) {
        // Tested before the section is added to the list, otherwise each section would seem
        // already visited. With A using B and B using A, the second arrival at A throws instead of
        // looping forever.
        if (visitadas.contains(secao, Qt::CaseInsensitive))
            throw EFisDFeException(QStringLiteral("Redirecionamento circular detectado: Sessão \"%1\" no arquivo \"%2\"").arg(secao, m_nomeArquivo));
        visitadas.append(secao);
        if (!TemSecao(secao))
            throw EFisDFeException(QStringLiteral("Sessão \"%1\", não encontrada no arquivo \"%2\"").arg(secao, m_nomeArquivo));
        // Usar names the section to try next, which lets one state point to the servers of
        // another; without it the search ends here with an error.
        const QString usar = Le(secao, QStringLiteral("Usar"));
        if (usar.isEmpty())
            throw EFisDFeException(QStringLiteral("URL para o serviço \"%1\" não encontrada na sessão \"%2\" no arquivo \"%3\"")
                                       .arg(servico, secao, m_nomeArquivo));
        secao = usar;
        le();
    }
}

} // namespace nfe
