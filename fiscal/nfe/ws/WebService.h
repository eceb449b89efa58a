#pragma once
// The frame of one call to a tax authority's SOAP 1.2 service (TDFeWebService) and its NF-e
// specialisation (TNFeWebService): the order in which a call is prepared, sent, answered, logged and
// saved; the envelope; the transport; the failures turned into the engine's exception.

#include "fiscal/nfe/codes/Enumeracoes.h"

#include <QString>

namespace nfe {

class TFisNFe;
class TConfiguracoesNFe;

// Raised inside a call after a log handler dealt with an error: the call ends returning false.
struct ErroTratado {};

class TDFeWebService {
public:
    explicit TDFeWebService(TFisNFe* dono);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    // One call; the result is what TratarResposta returned (false after a failure a log handler dealt with).
    virtual bool Executar();
    virtual void Limpar();

    QString PrefixoSoap = QStringLiteral("soap12");
    QString AtributosEnvelope;
    QString ElementoCabecalho = QStringLiteral("nfeCabecMsg");
    QString ElementoCorpo = QStringLiteral("nfeDadosMsg");
    QString DadosMsg, Envelope, RetornoWS, RetWS, Msg, URL, VersaoDados;
    QString PrefixoEnvio, PrefixoResposta, Servico, SoapAction, MimeType;
    // How many attempts a transmit-error handler may ask for in one call (it decides within that bound).
    int MaximoTentativasEnvio = 10;

    TFisNFe* Dono() const { return m_dono; }
    TConfiguracoesNFe& Configuracoes() const;
    virtual QString NomeClasse() const = 0;

protected:
    virtual void RegistrarLog(const QString& msg, bool exibir = false);
    [[noreturn]] void LevantarErro(const QString& msg, const std::exception* causa = nullptr);
    virtual void Inicializar();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void MontarEnvelope();
    virtual void SalvarEnvio();
    virtual void EnviarDados();
    virtual bool TratarResposta();
    virtual void SalvarResposta();
    virtual void Finalizar() {}
    void VerificarRetorno();
    QString BaseServico() const;
    void AssinarMensagem(const QString& xml, const QString& elementoDoc, const QString& elementoInf, const QString& msgErro);
    virtual QString MontarResumo() { return {}; }
    virtual QString MontarMsgErro(const std::exception&) { return {}; }
    virtual QString MontarCabecalho();
    virtual QString GerarVersaoDadosSoap();
    virtual QString GerarUFSoap();
    virtual QString PrefixoArquivo();
    // Copies the alert template, accents, blanks, indentation and line-break options into a request generator.
    void AplicarOpcoesGerador(class TGerador& g);
    // The content of the first of `elementos` found in RetornoWS (any prefix, any letter case), without its own tags.
    QString ExtrairResposta(const QStringList& elementos) const;

    TFisNFe* m_dono;
};

class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TFisNFe* dono) : TDFeWebService(dono) {}
    int Status = 0;
    TServicoNFe Layout = TServicoNFe::srvNfeStatusServico;
    void Limpar() override;

protected:
    void Inicializar() override;
    void DefinirURL() override;
    QString GerarVersaoDadosSoap() override;
    void Finalizar() override;
    // Fills Servico and SoapAction: before 4.00 both from the name (action = namespace unless given);
    // in 4.00 they keep what the table gave, else namespace + "/" + operation.
    void DefineServico(const QString& nomeAntigo, const QString& acaoAntiga, const QString& nome4, const QString& operacao4);
    TModeloDF ModeloDaChave(const QString& chave) const;
    // Whether the call follows layout 4.00 (the configured layout; the batch services use the batch's).
    virtual bool Layout400() const;
    QString AutoridadeDe(const QString& ufPadrao) const;   // "SVC-AN"/"SVC-RS" in those forms of issue
    void LocalizarComModelo(TModeloDF modelo, const QString& autoridade, TTipoAmbiente ambiente, double versao);

    QString m_cabecalhoSalvo;
};

} // namespace nfe
