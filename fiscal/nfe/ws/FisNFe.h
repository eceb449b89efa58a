#pragma once
// TFisNFe: the NF-e / NFC-e engine component the programs use. It owns the NF-e settings, the
// document list, the event batch, a voiding message and the eleven web services.

#include "fiscal/nfe/config/ConfiguracoesNFe.h"
#include "fiscal/nfe/lista/NotasFiscais.h"
#include "fiscal/nfe/ws/DANFE.h"
#include "fiscal/nfe/ws/FisDFe.h"
#include "fiscal/nfe/ws/Servicos.h"

#include <memory>

namespace nfe {

class TFisNFe : public TFisDFe {
public:
    TFisNFe();
    ~TFisNFe() override;

    TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TFisDFe::Configuracoes()); }
    TConfiguracoesNFe& GetConfiguracoes() { return Configuracoes(); }

    TNotasFiscais NotasFiscais;
    TEventoNFe EventoNFe;
    TinutNFe InutNFe;
    TEventoNFe CartaCorrecao;
    TWebServices& WebServices() { return *m_ws; }

    // The linked printing component (both ways); null to unlink.
    TFisDFeDANFeReport* DANFE() const { return m_danfe; }
    void SetDANFE(TFisDFeDANFeReport* danfe);
    // Raise "Componente DANFE não associado." through GerarErro when no component is linked.
    void ImprimeEvento();
    void ImprimeInutilizacao();

    int Status() const { return m_status; }
    void SetStatus(int codigo);

    QString PrefixoModelo() const override;
    QString NameSpaceURI() const override;
    QString NomeSchemaServico(const QString& servico) const override;
    void LerServicoDeParams(TServicoNFe layout, double& versao, QString& soapAction, QString& servico, QString& url);
    QString LerVersaoDeParams(TServicoNFe layout);
    bool UsaAutorizacao(double versao, TModeloDF modelo, int cUF) const;
    static bool CstatProcessado(int cStat);
    static bool CstatConfirmada(int cStat) { return CstatProcessado(cStat); }
    static bool CstatCancelada(int cStat);
    QString GerarNomeArqSchema(TServicoNFe layout, double versao);
    QString GerarNomeArqSchemaEvento(TSchemaNFe schema, double versao);
    QString PegaURLConsultaNFCe(int cUF, TTipoAmbiente tpAmb, double versao);
    // Raises an error naming the state when the table has no QR-code or (layout 4.00) consultation
    // address for it: no NFC-e is signed without them.
    void ConfereEnderecosNFCe(int cUF, TTipoAmbiente tpAmb, double versao);
    QString MontaURLQRCode(int cUF, TTipoAmbiente tpAmb, double versao, const QString& digVal, Currency vICMS, Currency vNF,
                           TDateTime dhEmi, const QString& cDest, const QString& chave);

    // The 36 digits and check digit of the contingency bar code of a DANFE.
    QString MontaDadosContingencia(const TNFe& nfe) const;

    // Sends EventoNFe (1 to 20 events); problems go through GerarErro.
    bool TransmiteLoteEventos(int idLote);
    // The point-of-sale operations: batch of 1 to 50 documents signed, validated and sent.
    bool Envia(const QString& lote, bool imprimir = false, bool sincrono = false, bool zipado = false);
    bool EnviaNumero(int lote, bool imprimir = false, bool sincrono = false, bool zipado = false);
    bool Consulta(const QString& chave = QString(), bool extrairEventos = false);
    // The base's e-mail, the status "sending e-mail" (9) while it runs.
    void EnviarEmail(const QString& para, const QString& assunto, const QStringList& mensagem, const QStringList& copias,
                     const QStringList& anexos, const QByteArray& anexoStream, const QString& nomeAnexo,
                     const QStringList& responderPara) override;
    bool DistribuicaoDFe(int cUFAutor, const QString& cnpjCpf, const QString& ultNSU, const QString& nsu, const QString& chNFe);

private:
    std::unique_ptr<TWebServices> m_ws;
    TFisDFeDANFeReport* m_danfe = nullptr;
    int m_status = 0;
};

} // namespace nfe
