/*
 * Runs a SOAP exchange from start to end, with the parts that differ left to virtual methods.
 * Executar prepares the address and action, has the message built, wraps it in an envelope, saves
 * and sends it, then has the answer read, logged and saved. DadosMsg, Envelope, RetornoWS and
 * RetWS carry the data between these steps, so their order matters. Errors go through LevantarErro
 * to the owner, which either throws or lets the run end with false. The NF-e layer adds the table
 * lookup, version-dependent service names and the owner's status.
 */
#include "fiscal/nfe/ws/WebService.h"

#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/document/Gerador.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Espera.h"
#include "platform/security/ErroSeguranca.h"

#include <QRegularExpression>

namespace nfe {

TDFeWebService::TDFeWebService(TFisNFe* dono) : m_dono(dono)
{
    // The soap12 prefix is bound here, so an envelope written with another PrefixoSoap needs a
    // matching declaration in this text.
    AtributosEnvelope = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");
}

TConfiguracoesNFe& TDFeWebService::Configuracoes() const { return m_dono->Configuracoes(); }

// Clears only the texts of the last exchange; URL, Servico, SoapAction and Envelope keep their
// values until their own steps replace them.
void TDFeWebService::Limpar()
{
    DadosMsg.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
}

void TDFeWebService::RegistrarLog(const QString& msg, bool)
{
    // A service whose MontarResumo returns an empty text therefore leaves no log entry after the
    // answer.
    if (msg.isEmpty())
        return;
    bool tratado = false;
    m_dono->RegistrarLog(msg, tratado);
}

// Never returns: GerarErro throws, or ErroTratado is thrown after it. This is why methods below
// that have a return type can end with this call and no return statement.
void TDFeWebService::LevantarErro(const QString& msg, const std::exception* causa)
{
    m_dono->GerarErro(msg, causa);
    // A handler dealt with it: the call ends without a result.
    throw ErroTratado();
}

void TDFeWebService::Inicializar()
{
    // The order matters: clearing comes first, then the address lookup, then the names, because
    // DefineServico may keep names that the lookup found. Each empty value stops the run before a
    // message is built.
    Limpar();
    DefinirURL();
    if (URL.isEmpty())
        LevantarErro(QStringLiteral("URL não definida para: ") + NomeClasse());
    DefinirServicoEAction();
    if (Servico.isEmpty())
        LevantarErro(QStringLiteral("Servico não definido para: ") + NomeClasse());
    if (SoapAction.isEmpty())
        LevantarErro(QStringLiteral("SoapAction não definido para: ") + NomeClasse());
    // "*" stands for an intentionally empty action. It is replaced only after the empty test,
    // which would otherwise refuse it.
    if (SoapAction == QLatin1String("*"))
        SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction()
{
    Servico.clear();
    SoapAction.clear();
    LevantarErro(QStringLiteral("DefinirServicoEAction não implementado para: ") + NomeClasse());
}

void TDFeWebService::DefinirURL() { LevantarErro(QStringLiteral("DefinirURL não implementado para: ") + NomeClasse()); }

void TDFeWebService::DefinirDadosMsg()
{
    DadosMsg.clear();
    LevantarErro(QStringLiteral("DefinirDadosMsg não implementado para: ") + NomeClasse());
}

QString TDFeWebService::GerarVersaoDadosSoap()
{
    LevantarErro(QStringLiteral("GerarVersaoDadosSoap não implementado para: ") + NomeClasse());
}

bool TDFeWebService::TratarResposta()
{
    LevantarErro(QStringLiteral("TratarResposta não implementado para: ") + NomeClasse());
}

QString TDFeWebService::GerarUFSoap()
{
    return QStringLiteral("<cUF>%1</cUF>").arg(Configuracoes().WebServices().UFCodigo());
}

QString TDFeWebService::MontarCabecalho() { return GerarUFSoap() + GerarVersaoDadosSoap(); }

QString TDFeWebService::BaseServico() const { return m_dono->NameSpaceURI() + QStringLiteral("/wsdl/"); }

// Computed anew on each call, so a request and its answer can get different names when the second
// changes between them. Two runs in the same second share a name.
QString TDFeWebService::PrefixoArquivo() { return Espera::agora().toString(QStringLiteral("yyyyMMddHHmmss")); }

void TDFeWebService::MontarEnvelope()
{
    // DadosMsg is inserted as raw XML, without escaping, so it must be well formed and carry no
    // XML declaration. With prefix soap12 the result is soap12:Envelope holding an optional
    // soap12:Header and a soap12:Body; an empty ElementoCabecalho drops the header altogether.
    const QString p = PrefixoSoap;
    QString e = QLatin1Char('<') + p + QStringLiteral(":Envelope ") + AtributosEnvelope + QLatin1Char('>');
    if (!ElementoCabecalho.isEmpty())
        e += QLatin1Char('<') + p + QStringLiteral(":Header>") + QStringLiteral("<%1 xmlns=\"%2\">").arg(ElementoCabecalho, Servico)
            + MontarCabecalho() + QStringLiteral("</%1>").arg(ElementoCabecalho) + QStringLiteral("</") + p + QStringLiteral(":Header>");
    e += QLatin1Char('<') + p + QStringLiteral(":Body>") + QStringLiteral("<%1 xmlns=\"%2\">").arg(ElementoCorpo, Servico) + DadosMsg
        + QStringLiteral("</%1>").arg(ElementoCorpo) + QStringLiteral("</") + p + QStringLiteral(":Body>");
    e += QStringLiteral("</") + p + QStringLiteral(":Envelope>");
    Envelope = e;
}

namespace {
constexpr auto Copia = TFisDFe::TipoArquivo::CopiaTroca;
}

void TDFeWebService::SalvarEnvio()
{
    // An empty prefix turns saving off for this service, whatever the settings say.
    if (PrefixoEnvio.isEmpty())
        return;
    const QString base = PrefixoArquivo();
    const bool assinado = DadosMsg.contains(QLatin1String("<signature"), Qt::CaseInsensitive);
    // Two independent settings: this one saves the bare message, the next the whole envelope. Base
    // 42 and prefix abc give 42-abc.xml and 42-abc-soap.xml.
    if (Configuracoes().Geral().Salvar)
        m_dono->SalvarArquivo(base + QLatin1Char('-') + PrefixoEnvio + QStringLiteral(".xml"), DadosMsg, assinado, QString(), Copia);
    if (Configuracoes().WebServices().Salvar)
        m_dono->SalvarArquivo(base + QLatin1Char('-') + PrefixoEnvio + QStringLiteral("-soap.xml"), Envelope, assinado, QString(), Copia);
}

void TDFeWebService::SalvarResposta()
{
    if (PrefixoResposta.isEmpty())
        return;
    const QString base = PrefixoArquivo();
    // RetWS is the part taken from the answer and RetornoWS the raw reply, so this must run after
    // TratarResposta has had its chance to fill RetWS.
    if (Configuracoes().Geral().Salvar)
        m_dono->SalvarArquivo(base + QLatin1Char('-') + PrefixoResposta + QStringLiteral(".xml"), RetWS, true, QString(), Copia);
    if (Configuracoes().WebServices().Salvar)
        m_dono->SalvarArquivo(base + QLatin1Char('-') + PrefixoResposta + QStringLiteral("-soap.xml"), RetornoWS, true, QString(), Copia);
}

void TDFeWebService::EnviarDados()
{
    RetWS.clear();
    RetornoWS.clear();
    TDFeSSL& ssl = *m_dono->SSL();
    const auto& cert = Configuracoes().Certificados();
    // The expiry date is checked only when a serial number, PFX data or a PFX file is configured
    // and VerificarValidade is on. The comparison uses UTC; only the message shows local time.
    if ((!cert.NumeroSerie().isEmpty() || !cert.DadosPFX().isEmpty() || !cert.ArquivoPFX().isEmpty()) && cert.VerificarValidade) {
        const QDateTime venc = ssl.CertDataVenc();
        if (QDateTime::currentDateTimeUtc() > venc)
            throw EFisDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ") + venc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    }
    // The declaration is added to this copy, so Envelope, and the file saved from it, stay without
    // it. An envelope containing a signature, a non-XML MimeType or a UTF-8 declaration within the
    // first 50 characters leaves the text unchanged.
    QString envio = Envelope;
    if ((MimeType.isEmpty() || MimeType.toLower().contains(QLatin1String("xml")))
        && !envio.toLower().contains(QLatin1String("<signature"))
        && !envio.left(50).contains(QLatin1String("encoding=\"UTF-8\""), Qt::CaseInsensitive))
        envio = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + envio;

    bool repetir = true;
    int tentativas = 0;
    // Each pass is one attempt, and both flags and answers are reset so that nothing from a failed
    // attempt remains. The loop ends after a success unless the error handler asked for another
    // try.
    while (repetir) {
        repetir = false;
        bool tratado = false;
        RetWS.clear();
        RetornoWS.clear();
        ++tentativas;
        try {
            if (m_dono->OnTransmit) {
                const TRetornoTransmissao r = m_dono->OnTransmit(envio, URL, SoapAction, MimeType);
                RetornoWS = r.resposta;
                // The reply is stored before this test, and the exception lands in the catch
                // below, so a failure from OnTransmit reaches the same error handler as one from
                // the SSL object.
                if (r.codigoInterno != 0)
                    throw EFisDFeException(QStringLiteral("Erro ao Transmitir"));
            } else {
                RetornoWS = ssl.Enviar(envio, URL, SoapAction, MimeType);
            }
        } catch (const std::exception&) {
            if (m_dono->OnTransmitError)
                m_dono->OnTransmitError(ssl.HTTPResultCode(), ssl.InternalErrorCode(), URL, envio, SoapAction, repetir, tratado);
            // A handler may ask for new attempts, but never without end.
            if (repetir && tentativas < MaximoTentativasEnvio)
                continue;
            // With a limit of 3, a handler that keeps asking for repeats gets two more attempts,
            // and the third failure is thrown on. A handler that marks the error as handled
            // without asking for a repeat makes this method return normally, and Executar goes on
            // to TratarResposta.
            if (tratado && !repetir)
                return;
            throw;
        }
    }
}

void TDFeWebService::VerificarRetorno()
{
    // Tests the extracted part, not the raw reply, so RetWS must be filled first. If a reply came
    // but nothing was extracted, its text is added to the message.
    if (RetWS.isEmpty()) {
        QString m = QStringLiteral("Erro ao obter resposta do webservice.");
        if (!RetornoWS.isEmpty())
            m += QStringLiteral("\r\n") + RetornoWS;
        throw EFisDFeException(m);
    }
}

QString TDFeWebService::ExtrairResposta(const QStringList& elementos) const
{
    // The order of the list is the priority, not the position in the reply: a later name is tried
    // only if the earlier ones lack an opening or closing tag. Any namespace prefix and letter
    // case match, and with the name ret the text <a:ret x="1"> <b/> </a:ret> yields <b/>.
    for (const QString& nome : elementos) {
        const QRegularExpression abre(QStringLiteral("<(?:[A-Za-z0-9_]+:)?%1(?:\\s[^>]*)?>").arg(QRegularExpression::escape(nome)),
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = abre.match(RetornoWS);
        if (!m.hasMatch())
            continue;
        const QRegularExpression fecha(QStringLiteral("</(?:[A-Za-z0-9_]+:)?%1\\s*>").arg(QRegularExpression::escape(nome)),
                                       QRegularExpression::CaseInsensitiveOption);
        // The first closing tag after the opening one ends the result, so an element nested inside
        // another of the same name would cut it short.
        const QRegularExpressionMatch f = fecha.match(RetornoWS, m.capturedEnd());
        if (!f.hasMatch())
            continue;
        return RetornoWS.mid(m.capturedEnd(), f.capturedStart() - m.capturedEnd()).trimmed();
    }
    // An empty result can mean that no name matched or that the matching element was empty.
    return {};
}

void TDFeWebService::AplicarOpcoesGerador(TGerador& g)
{
    const auto& geral = Configuracoes().Geral();
    g.Opcoes.FormatoAlerta = geral.FormatoAlerta();
    g.Opcoes.RetirarAcentos = geral.RetirarAcentos;
    g.Opcoes.RetirarEspacos = geral.RetirarEspacos;
    g.Opcoes.IdentarXML = geral.IdentarXML;
    g.Opcoes.QuebraLinha = Configuracoes().WebServices().QuebradeLinha;
    // Writes to the global time zone settings, not to g, so the change reaches beyond this
    // generator.
    TimeZoneConfGlobal().Assign(Configuracoes().WebServices().TimeZoneConf);
}

void TDFeWebService::AssinarMensagem(const QString& xml, const QString& elementoDoc, const QString& elementoInf, const QString& msgErro)
{
    try {
        DadosMsg = m_dono->SSL()->Assinar(xml, elementoDoc, elementoInf);
        // The message goes inside the envelope: no declaration of its own.
        if (DadosMsg.startsWith(QLatin1String("<?xml")))
            DadosMsg = DadosMsg.mid(DadosMsg.indexOf(QLatin1String("?>")) + 2);
    } catch (const std::exception& e) {
        LevantarErro(msgErro.isEmpty() ? MensagemDe(e) : msgErro + QStringLiteral("\r\n") + MensagemDe(e));
    }
}

// False means that the answer was not accepted or that a handler took care of the error; an error
// nobody handled leaves as an exception.
bool TDFeWebService::Executar()
{
    RegistrarLog(QStringLiteral("Inicio ") + NomeClasse());
    try {
        Inicializar();
    } catch (const ErroTratado&) {
        return false;
    }
    bool resultado = false;
    // Declared only after Inicializar succeeded, so its destructor calls Finalizar on each later
    // way out, including returns and exceptions.
    struct Fim {
        TDFeWebService* s;
        ~Fim() { s->Finalizar(); }
    } fim{this};
    try {
        DefinirDadosMsg();
        MontarEnvelope();
        SalvarEnvio();
    } catch (const ErroTratado&) {
        return false;
    }
    try {
        EnviarDados();
        // The inner try makes sure a reply that could not be processed is still logged and saved
        // before the error moves on. A failed transmission skips both, since EnviarDados throws
        // before this point.
        try {
            resultado = TratarResposta();
        } catch (...) {
            RegistrarLog(MontarResumo(), true);
            SalvarResposta();
            throw;
        }
        RegistrarLog(MontarResumo(), true);
        SalvarResposta();
    } catch (const ErroTratado&) {
        // An error that was already handled ends the run here without being reported through
        // LevantarErro again.
        return false;
    } catch (const std::exception& e) {
        try {
            LevantarErro(MontarMsgErro(e), &e);
        } catch (const ErroTratado&) {
            return false;
        }
    }
    return resultado;
}

// ---------------------------------------------------------------- NF-e base
void TNFeWebService::Limpar()
{
    TDFeWebService::Limpar();
    Status = 0;
    // The SSL object belongs to the owner, so this undoes a value left by an earlier service; a
    // service that needs false must set it after this call.
    m_dono->SSL()->UseCertificateHTTP = true;
}

void TNFeWebService::Inicializar()
{
    TDFeWebService::Inicializar();
    // Saved after the base step, so an element name chosen there is included. Version 4.00 then
    // sends no SOAP header, and Finalizar puts the name back for the next run.
    m_cabecalhoSalvo = ElementoCabecalho;
    if (Configuracoes().Geral().VersaoDF == TVersaoDF::ve400)
        ElementoCabecalho.clear();
    // Limpar has set Status to 0 during the base step, so a service's own value must be set after
    // that reset to reach the owner.
    m_dono->SetStatus(Status);
}

void TNFeWebService::Finalizar()
{
    ElementoCabecalho = m_cabecalhoSalvo;
    m_dono->SetStatus(0);
}

// Old values are cleared first, so a lookup that finds no address leaves URL empty and Inicializar
// stops instead of using the previous service's address.
void TNFeWebService::DefinirURL()
{
    VersaoDados.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = 0;
    m_dono->LerServicoDeParams(Layout, versao, SoapAction, Servico, URL);
    VersaoDados = VersaoParaTexto(versao);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    // Looks the version up only when the address step left none.
    if (VersaoDados.isEmpty())
        VersaoDados = m_dono->LerVersaoDeParams(Layout);
    return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
}

void TNFeWebService::DefineServico(const QString& nomeAntigo, const QString& acaoAntiga, const QString& nome4, const QString& operacao4)
{
    // In layout 4.00 names already found by the lookup win and only gaps are filled: name A and
    // operation op give a base ending in /wsdl/A and an action ending in /wsdl/A/op. The older
    // layout overwrites both, and an empty old action makes the action equal to the service.
    if (Layout400()) {
        if (Servico.isEmpty())
            Servico = BaseServico() + nome4;
        if (SoapAction.isEmpty())
            SoapAction = Servico + QLatin1Char('/') + operacao4;
    } else {
        Servico = BaseServico() + nomeAntigo;
        SoapAction = acaoAntiga.isEmpty() ? Servico : Servico + QLatin1Char('/') + acaoAntiga;
    }
}

bool TNFeWebService::Layout400() const { return Configuracoes().Geral().VersaoDF == TVersaoDF::ve400; }

TModeloDF TNFeWebService::ModeloDaChave(const QString& chave) const
{
    const QString d = SoNumeros(chave.trimmed());
    // In an access key the model follows the state (2 digits), year and month (4) and issuer
    // number (14), hence index 20. Shorter keys and other models fall back to the configured
    // model.
    if (d.size() >= 22) {
        const QString m = d.mid(20, 2);
        if (m == QLatin1String("55"))
            return TModeloDF::moNFe;
        if (m == QLatin1String("65"))
            return TModeloDF::moNFCe;
    }
    return Configuracoes().Geral().ModeloDF();
}

QString TNFeWebService::AutoridadeDe(const QString& ufPadrao) const
{
    // The two SVC contingency modes go to their own authority whatever the state; any other mode
    // keeps the state passed in.
    switch (Configuracoes().Geral().FormaEmissao()) {
    case TTipoEmissao::teSVCAN: return QStringLiteral("SVC-AN");
    case TTipoEmissao::teSVCRS: return QStringLiteral("SVC-RS");
    default: return ufPadrao;
    }
}

// Does the work of DefinirURL for a model, authority and environment chosen by the caller; Layout
// must already name the service, since it is part of the search.
void TNFeWebService::LocalizarComModelo(TModeloDF modelo, const QString& autoridade, TTipoAmbiente ambiente, double versao)
{
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    m_dono->LocalizarServico(ModeloDFParaPrefixo(modelo), autoridade, ambiente, ServicoNFeParaTexto(Layout), versao, URL, Servico, SoapAction);
    VersaoDados = VersaoParaTexto(versao);
}

} // namespace nfe
