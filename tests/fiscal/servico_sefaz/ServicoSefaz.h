#pragma once
// A local stand-in for the tax authorities' NF-e web services, for tests: HTTPS on 127.0.0.1 with a
// random port, mutual TLS (client certificates of the test CA only). Each request is checked as the
// real services check it: SOAP 1.2 envelope, no header in layout 4.00, body namespace of the service,
// the message against the official schema, every signature, and the CNPJ root of the emitter against
// the client certificate. The answers carry the real services' codes and reasons.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class ServicoSefaz {
public:
    // DigestDiferente: authorises, but the protocol carries another digest than the document's.
    enum class Falha { Nenhuma, TempoEsgotado, Http500, SoapFault, DigestDiferente };

    // The taxpayer's NFC-e security code the service knows (identifier 1): QR-code hashes are checked with it.
    static constexpr const char* kCsc = "0123456789ABCDEF0123456789ABCDEF";

    explicit ServicoSefaz(int atrasoTempoEsgotadoMs = 1500);
    ~ServicoSefaz();
    ServicoSefaz(const ServicoSefaz&) = delete;
    ServicoSefaz& operator=(const ServicoSefaz&) = delete;

    int porta() const;
    QString url(const QString& servico) const;    // https://127.0.0.1:<porta>/ws/<servico>

    // The service address table (INI form) pointing every NF-e and NFC-e service of SP, the national
    // environment and the SVC authorities at this server, homologation and production.
    QString tabelaServicos() const;

    void defineFalha(Falha f);
    // The service out of the air (connections refused) and back, on the same address.
    void para();
    void retoma();
    // The status the service-status request answers (107 "in operation" by default; 108 and 109
    // say the service is stopped).
    void defineStatusServico(int cStat);
    // How many receipt queries answer 105 (batch in processing) before the batch is processed.
    void defineConsultasEmProcessamento(int n);
    // Documents of the distribution service (each a complete XML text); empty = answer 137.
    void defineDocumentosDistribuicao(const QList<QPair<QString, QByteArray>>& schemaEDocumento);

    // Every message received (the content of the SOAP body), in order, and the rejections given.
    QStringList mensagensRecebidas() const;
    QStringList rejeicoes() const;
    // The client's port of every request, in order: two requests on one connection share it.
    QList<int> portasClientes() const;
    QString ultimoServico() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
