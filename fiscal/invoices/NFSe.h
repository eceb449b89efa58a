#pragma once
// Municipal service invoice (NFS-e) of the SIGISS interface: the provisional receipt (RPS) of a
// note sent to the municipality's SOAP service (operation GerarNota, RPC style over HTTPS, the
// server's certificate verified), the upload file "NFS-e.XML" for the municipality's portal, and
// the batch that makes one service note per row of a bank return and sends each.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <stdexcept>

class QWidget;
class TformContaRetCob;

namespace NFSe {

// The municipality the interface serves: its recipients are "in town".
inline constexpr const char* Municipio = "VUZAZURIDI DEZUVEDAV";

// A request that cannot be sent: one message per missing item.
class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QStringList& mensagens)
        : std::runtime_error(mensagens.join(QLatin1Char('\n')).toStdString()), m_mensagens(mensagens) {}
    const QStringList& mensagens() const { return m_mensagens; }

private:
    QStringList m_mensagens;
};

// "Situação da tributação" text (any case) → situacao code; empty outside the list.
QString Situacao(const QString& texto);
// tomador_tipo: 2 natural person, 3 company in town, 4 company elsewhere, 0 otherwise.
int TipoTomador(const QString& pessoa, const QString& cidade);
// The print link as it is opened and stored: from the first "https" on, less its last 3 characters.
QString LinkImpressao(const QString& recebido);

// tcDescricaoRps: the fields in the service's order, each with its value as sent.
struct Rps {
    QList<QPair<QString, QString>> campos;
    QString valor(const QString& campo) const;
};

// The first service line of a movement with its recipient, note and company data (the service
// query of both windows).
struct DadosServico {
    int idMovimento = 0;
    QString ccm, cnpj, senha;                     // company and password
    QString aliquotaServico;                      // the service register's ISS rate
    QString codPrefeitura;                        // municipal service code
    QString valorNota;
    QString pessoa, cpfCnpj, email, nome, endereco, numero, bairro, cep, cidade;
    int ibgeTomador = 0;                          // the recipient's city
    QString servico;                              // the service's name
    QString observacao;                           // the movement's observation
};
// Reads the movement's service data; Recusa when the note has no service line.
DadosServico LeDados(int idMovimento);
// Fills the request. Recusa (nothing sent) when a field the service needs is missing.
Rps MontaRps(const DadosServico& d, const QString& descricao, const QString& situacao, const QDate& hoje);

// The SOAP 1.1 RPC envelope of GerarNota.
QByteArray Envelope(const Rps& rps);

struct Retorno {
    int resultado = 0;
    int nota = 0;
    QString link, autenticidade;
    QString processo, erro;                       // first error of DescricaoErros
};
// Reads the service's answer; std::runtime_error on a SOAP fault or an answer without RetornoNota.
Retorno LeRetorno(const QByteArray& resposta);

// The service address by ES_AMBIENTE_ISS ("H" test, "P" production); Recusa for any other value.
QString Endereco();
// Sends the request and reads the answer (transport failures throw ErroTransporte).
Retorno GerarNota(const Rps& rps);

// "NFSe SigCorp": the note's NFS-e through the service; on success the link is shown, opened and
// stored; on a rejection the service's texts are shown and nothing changes. Returns the link.
QString EmiteDaNota(int idMovimento, const QString& situacaoTexto);

// "&NFS-e (serviço)": writes ES_PASTA_NFSE + "/NFS-e.XML" for the note, drawing its RPS number
// first when it has none. Returns the file written.
QString GeraArquivo(int idMovimento);
// The upload document of one note (the RPS number already given).
QByteArray DocumentoArquivo(int idMovimento);

// "Gerar NFSe" of the bank-return window: from the current row of the return list to the last,
// one service note per row written in its own transaction and sent; each row's answer is told.
struct ResultadoLinha {
    QString conta;                                // the row's account number
    int idMovimento = 0;
    bool autorizada = false;
    QString texto;                                // the link, or why it failed
};
QList<ResultadoLinha> GeraDoRetorno(TformContaRetCob& janela, const std::function<void(int feitas, int total)>& progresso = {});

// How a link is opened (the system's browser); tests record it instead.
std::function<void(const QUrl&)>& AbreLink();

} // namespace NFSe
