/*
 * Each service here fills in the steps of one shared run: Executar prepares the address and
 * action, asks the subclass for the message, sends it and hands the answer back to the subclass.
 * Callers put the request in public fields, run the service and then read the answer from public
 * fields of the same object, so a new run replaces the earlier result. The batch and consultation
 * services also share a list of documents that they hold by reference. TWebServices owns one
 * object of each service and adds calls that go through more than one step or argument.
 */
#pragma once
// The eleven NF-e web services and their holder.

#include "fiscal/nfe/ws/Eventos.h"
#include "fiscal/nfe/ws/Mensagens.h"
#include "fiscal/nfe/ws/WebService.h"

#include <QStringList>
#include <memory>

namespace nfe {

class TNotasFiscais;

class TNFeStatusServico : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    QString NomeClasse() const override { return QStringLiteral("TNFeStatusServico"); }
    // Inicializar calls this virtual method at the start of a run, before DefinirDadosMsg, so a
    // request field reset here would be lost before the message is built.
    void Limpar() override;
    QString versao, verAplic, xMotivo, xObs;
    // Starts as the test environment, so an object that has not run yet does not read as
    // production.
    TTipoAmbiente TpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0, TMed = 0;
    TDateTime dhRecbto = 0, dhRetorno = 0;

protected:
    // Runs after DefinirURL, which this class leaves to the base lookup, so Servico and SoapAction
    // may already hold values from that lookup.
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    QString MontarMsgErro(const std::exception&) override;
};

// Base of the three services that take model, state and environment from the first document.
class TNFeServicoLote : public TNFeWebService {
public:
    // The list is kept as a reference, not copied: it must outlive the service, and changes made
    // to it by either side are seen by the other.
    TNFeServicoLote(TFisNFe* dono, TNotasFiscais& notas) : TNFeWebService(dono), m_notas(notas) {}

protected:
    void Inicializar() override;
    void DefinirURL() override;
    virtual TServicoNFe LayoutAutorizacao() const = 0;
    virtual TServicoNFe LayoutAntigo() const = 0;
    // Decides by the version of the batch instead of the configured one, and DefineServico follows
    // this answer. The small margin absorbs rounding in the double: 4.0 passes, while 3.1 gives
    // false and selects the old service names.
    bool Layout400() const override { return m_versaoLote >= 4.0 - 1e-9; }
    TNotasFiscais& m_notas;
    // Until another version is stored, the 4.0 default makes Layout400 true.
    double m_versaoLote = 4.0;
};

class TNFeRecepcao : public TNFeServicoLote {
public:
    using TNFeServicoLote::TNFeServicoLote;
    QString NomeClasse() const override { return QStringLiteral("TNFeRecepcao"); }
    void Limpar() override;
    QString Lote;
    bool Sincrono = false;
    bool Zipado = false;
    QString versao, verAplic, xMotivo, Recibo, Protocolo, ChaveNFe;
    TTipoAmbiente TpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0, TMed = 0;
    TDateTime dhRecbto = 0;

protected:
    TServicoNFe LayoutAutorizacao() const override { return TServicoNFe::srvNfeAutorizacao; }
    TServicoNFe LayoutAntigo() const override { return TServicoNFe::srvNfeRecepcao; }
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    QString PrefixoArquivo() override;
    bool sincronoDeFato() const;
    // Both answer holders start null, unlike the result objects that other services create at
    // construction, so test them before use.
    std::unique_ptr<TretEnvNFe> m_retAssinc;
    std::unique_ptr<TRetConsSitNFe> m_retSinc;
};

// The receipt consultation both services below send: same address, action and message.
class TNFeConsultaRecibo : public TNFeServicoLote {
public:
    using TNFeServicoLote::TNFeServicoLote;
    // Input of the consultation; TNFeRetRecepcao also uses it, trimmed, as the start of its file
    // names.
    QString Recibo;
    QString versao, verAplic, xMotivo, xMsg;
    TTipoAmbiente TpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0, cMsg = 0;
    // Created together with the service, so callers can read it before the first run without a
    // null test.
    std::unique_ptr<TRetConsReciDFe> NFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));

protected:
    // What both services clear, with the service's own status code.
    void LimparConsulta(int status);
    TServicoNFe LayoutAutorizacao() const override { return TServicoNFe::srvNfeRetAutorizacao; }
    TServicoNFe LayoutAntigo() const override { return TServicoNFe::srvNfeRetRecepcao; }
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
};

class TNFeRetRecepcao : public TNFeConsultaRecibo {
public:
    using TNFeConsultaRecibo::TNFeConsultaRecibo;
    QString NomeClasse() const override { return QStringLiteral("TNFeRetRecepcao"); }
    void Limpar() override;
    // Replaces the single exchange of the base, so a call through a base pointer also gets this
    // version.
    bool Executar() override;
    QString Protocolo, ChaveNFe;

protected:
    bool TratarResposta() override;
    bool TratarRespostaFinal();
    // The base version restores the header element and sets the owner's status back to 0, so this
    // override has to keep reaching it. It is called from a destructor in Executar, where an
    // escaping exception would end the program.
    void Finalizar() override;
    QString MontarResumo() override;
    // The request and the answer get the same file name base, because the receipt does not change
    // with the clock as the default prefix does.
    QString PrefixoArquivo() override { return Recibo.trimmed(); }
};

class TNFeRecibo : public TNFeConsultaRecibo {
public:
    using TNFeConsultaRecibo::TNFeConsultaRecibo;
    QString NomeClasse() const override { return QStringLiteral("TNFeRecibo"); }
    void Limpar() override;

protected:
    bool TratarResposta() override;
    QString MontarResumo() override;
};

class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TFisNFe* dono, TNotasFiscais& notas) : TNFeWebService(dono), m_notas(notas) {}
    QString NomeClasse() const override { return QStringLiteral("TNFeConsulta"); }
    void Limpar() override;
    // Outside code reads the key here and changes it through SetNFeChave, since m_chave itself is
    // protected.
    const QString& NFeChave() const { return m_chave; }
    void SetNFeChave(const QString& chave);
    bool ExtrairEventos = false;
    QString versao, verAplic, xMotivo, Protocolo, XML_NFeDFe;
    TTipoAmbiente TpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0;
    TDateTime DhRecbto = 0;
    TProcNFe protNFe;
    TRetCancNFe retCancNFe;
    std::unique_ptr<TRetEventoNFeCollection> procEventoNFe = std::make_unique<TRetEventoNFeCollection>();

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    // Replaces the configured state code that the base puts in the SOAP header. It matters only
    // when a header is written, that is, when ElementoCabecalho is not empty.
    QString GerarUFSoap() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    QString PrefixoArquivo() override { return m_chave.trimmed(); }
    void salvarEventos(const QString& eventos);
    TNotasFiscais& m_notas;
    QString m_chave;
};

class TNFeInutilizacao : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    QString NomeClasse() const override { return QStringLiteral("TNFeInutilizacao"); }
    void Limpar() override;
    QString CNPJ, Justificativa, ID;
    // Model 55 is the NF-e and 65 the NFC-e. The year and both ends of the number range start at 0
    // and need real values before a run.
    int Modelo = 55, Serie = 0, Ano = 0, NumeroInicial = 0, NumeroFinal = 0;
    QString versao, verAplic, xMotivo, Protocolo, XML_ProcInutNFe, NomeArquivo;
    TTipoAmbiente TpAmb = TTipoAmbiente::taHomologacao;
    int cStat = 0, cUF = 0;
    TDateTime dhRecbto = 0;
    // Trims the reason; empty or shorter than 15 characters is refused through the engine's error routine.
    void DefineJustificativa(const QString& texto);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    QString PrefixoArquivo() override;
};

class TNFeConsultaCadastro : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    QString NomeClasse() const override { return QStringLiteral("TNFeConsultaCadastro"); }
    void Limpar() override;
    QString UF, IE, CNPJ, CPF;
    QString versao, verAplic, xMotivo;
    int cStat = 0, cUF = 0;
    TDateTime DhCons = 0;
    std::unique_ptr<TRetConsCad> RetConsCad = std::make_unique<TRetConsCad>();
    void DefineCNPJ(const QString& v);
    void DefineCPF(const QString& v);

protected:
    void Inicializar() override;
    // Executar calls this after each successful Inicializar, also when the message, the sending or
    // the reading fails, so temporary changes made there can be undone here. It does not run if
    // Inicializar itself throws.
    void Finalizar() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    QString GerarUFSoap() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    QString m_corpoSalvo;
};

class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TFisNFe* dono, TEventoNFe& eventos) : TNFeWebService(dono), EventoNFe(eventos) {}
    QString NomeClasse() const override { return QStringLiteral("TNFeEnvEvento"); }
    void Limpar() override;
    int idLote = 0;
    // Refers to the caller's events, which must stay alive as long as this service.
    TEventoNFe& EventoNFe;
    int cStat = 0;
    QString xMotivo, CNPJ;
    TTipoAmbiente TpAmb = TTipoAmbiente::taHomologacao;
    std::unique_ptr<TRetEventoNFe> EventoRetorno = std::make_unique<TRetEventoNFe>();

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    // Lot 7 gives files starting with "7-"; reusing a lot number repeats the file names.
    QString PrefixoArquivo() override { return QString::number(idLote); }
};

class TAdministrarCSCNFCe : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    QString NomeClasse() const override { return QStringLiteral("TAdministrarCSCNFCe"); }
    void Limpar() override;
    QString RaizCNPJ, codigoCsc;
    TIndicadorOperacaoCSC indOp = TIndicadorOperacaoCSC::ioConsultaCSC;
    int idCsc = 0;
    std::unique_ptr<TRetAdmCSCNFCe> retAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    // Receives the exception from sending or reading; the text returned is what Executar passes to
    // LevantarErro.
    QString MontarMsgErro(const std::exception&) override;
};

class TDistribuicaoDFe : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }
    void Limpar() override;
    int cUFAutor = 0;
    QString CNPJCPF, ultNSU, NSU, chNFe;
    QString NomeArq;
    QStringList ListaArqs;
    std::unique_ptr<TRetDistDFeInt> retDistDFeInt = std::make_unique<TRetDistDFeInt>();

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString MontarResumo() override;
    QString MontarMsgErro(const std::exception&) override;
};

// Sends caller-supplied XML to a caller-supplied address, without a lookup in the service table.
class TNFeEnvioWebService : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    QString NomeClasse() const override { return QStringLiteral("TNFeEnvioWebService"); }
    void Limpar() override;
    QString XMLEnvio, URLEnvio, SoapActionEnvio, versao;

protected:
    // An empty URLEnvio makes Inicializar raise an error before anything is sent.
    void DefinirURL() override { URL = URLEnvio; }
    // The action also fills Servico, because Inicializar refuses either one when empty and Servico
    // becomes the namespace in the envelope. With "*", SoapAction is emptied afterwards while
    // Servico keeps the "*".
    void DefinirServicoEAction() override { Servico = SoapActionEnvio; SoapAction = SoapActionEnvio; }
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override { return QStringLiteral("<versaoDados>") + versao + QStringLiteral("</versaoDados>"); }
    bool TratarResposta() override;
    QString MontarMsgErro(const std::exception&) override;
};

class TWebServices {
public:
    // The document list and the events are handed on to services that keep references, so both
    // must outlive this holder.
    TWebServices(TFisNFe* dono, TNotasFiscais& notas, TEventoNFe& eventos);
    TNFeStatusServico StatusServico;
    TNFeRecepcao Enviar;
    TNFeRetRecepcao Retorno;
    TNFeRecibo Recibo;
    TNFeConsulta Consulta;
    TNFeInutilizacao Inutilizacao;
    TNFeConsultaCadastro ConsultaCadastro;
    TNFeEnvEvento EnvEvento;
    TAdministrarCSCNFCe AdministrarCSCNFCe;
    TDistribuicaoDFe DistribuicaoDFe;
    TNFeEnvioWebService EnvioWebService;

    // Sends the batch and, when the answer is a receipt, consults it. Raises with the service's message.
    bool Envia(const QString& lote, bool sincrono = false, bool zipado = false);
    void Inutiliza(const QString& cnpj, const QString& justificativa, int ano, int modelo, int serie, int numeroInicial, int numeroFinal);

private:
    // Declared last and therefore initialised after the services: their constructors must be given
    // the dono parameter, not this member.
    TFisNFe* m_dono;
};

} // namespace nfe
