#pragma once
// TFisDFe: the base of the fiscal engine component. It owns the settings and the security object,
// loads the service address table once, finds schema files by version, and gives the services one
// log and error channel and one file saver.

#include "fiscal/nfe/config/Configuracoes.h"
#include "platform/security/DFeSSL.h"
#include "platform/security/EnvioEmail.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace nfe {

// What a transport hook reports back (the host performs the exchange itself).
struct TRetornoTransmissao {
    QString resposta;
    long codigoHttp = 0;
    int codigoInterno = 0;
};

class TFisDFe : public TConfiguracoesDono {
public:
    TFisDFe();
    ~TFisDFe() override;
    TFisDFe(const TFisDFe&) = delete;
    TFisDFe& operator=(const TFisDFe&) = delete;

    TConfiguracoes& Configuracoes() { return *m_config; }
    TDFeSSL* SSL() override { return &m_ssl; }
    QString PrefixoModelo() const override { return {}; }
    virtual QString NameSpaceURI() const { return {}; }
    virtual QString NomeSchemaServico(const QString& servico) const;

    // Events. OnGerarLog may set `tratado` to mark a message dealt with (an error is then not raised).
    std::function<void(const QString& mensagem, bool& tratado)> OnGerarLog;
    std::function<TRetornoTransmissao(const QString& envelope, const QString& url, const QString& soapAction, const QString& mimeType)> OnTransmit;
    std::function<void(long codigoHttp, int codigoInterno, const QString& url, const QString& envelope, const QString& soapAction,
                       bool& repetir, bool& tratado)> OnTransmitError;
    std::function<void()> OnStatusChange;
    std::function<void(QString& xml)>& OnAntesDeAssinar() { return m_ssl.AntesDeAssinar; }

    void RegistrarLog(const QString& mensagem, bool& tratado);
    // Logs "ERRO: " + text (text = msg, plus CR LF and the cause when given) and raises EFisDFeException
    // unless a log handler marked it dealt with.
    void GerarErro(const QString& mensagem, const std::exception* causa = nullptr);
    // What a saved file is to the program. Every file is written whole (temporary name, renamed);
    // only a document of record is also forced to disk before the call returns.
    enum class TipoArquivo {
        Documento,  // the signed or authorised document, its events and every file read back later
        CopiaTroca  // the copy of a message sent or received (request, answer and their envelopes)
    };
    // Writes a text file (folder from `nome`, else `pasta`, else PathSalvar), UTF-8 with its declaration.
    bool SalvarArquivo(const QString& nome, const QString& conteudo, bool jaUTF8 = false, const QString& pasta = QString(),
                       TipoArquivo tipo = TipoArquivo::Documento);

    void LerServicos(bool somenteSeNaoLido);
    void LocalizarServico(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico,
                          double& versao, QString& url, QString& servicoWSDL, QString& soapAction);
    double LerVersaoDeParams(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico, double versao);
    QString LerURLDeParams(const QString& modelo, const QString& uf, TTipoAmbiente ambiente, const QString& servico, double versao);
    // Schema file search: the exact "nome_vX.XX.xsd", else the highest version not above `versao`.
    void LocalizarSchema(const QString& nome, double& versao, QString& arquivo);
    static QString VersaoDoNomeSchema(const QString& arquivo);

    // The mail component: the account the engine sends e-mail through (not owned; null = none).
    void SetMAIL(const Email::Conta* conta) { m_mail = conta; }
    const Email::Conta* MAIL() const { return m_mail; }
    // Sends one e-mail through MAIL ("Componente FisMail não associado" when none is linked): the
    // message lines are the HTML body, the same text without its tags the plain one; the stream,
    // when not empty, goes first as an attachment of that name, then each file of `anexos`.
    virtual void EnviarEmail(const QString& para, const QString& assunto, const QStringList& mensagem, const QStringList& copias,
                             const QStringList& anexos, const QByteArray& anexoStream, const QString& nomeAnexo,
                             const QStringList& responderPara);

protected:
    using FabricaConfiguracoes = std::function<std::unique_ptr<TConfiguracoes>(TConfiguracoesDono*)>;
    explicit TFisDFe(const FabricaConfiguracoes& fabrica);
    void ligaSeguranca();

private:
    TDFeSSL m_ssl;
    std::unique_ptr<TConfiguracoes> m_config;
    TTabelaServicos m_tabela;
    QStringList m_schemas;
    QString m_pastaSchemasLida;
    const Email::Conta* m_mail = nullptr;
};

} // namespace nfe
