#pragma once
// A local stand-in for the municipal NFS-e service (SIGISS interface), for tests and benchmarks:
// HTTPS on 127.0.0.1 with a random port and the test CA's server certificate. It checks what the
// real service receives: the path, the SOAP 1.1 action, the RPC envelope (operation and part in
// "urn:sigiss_ws", the part's type, every field of tcDescricaoRps in its order with its type) and
// the RPS itself (password, company, service code, situation, recipient document, value, dates).
// A malformed call gets a SOAP fault; a refused RPS gets Resultado 0 with DescricaoErros.

#include <QHash>
#include <QString>
#include <memory>

class ServicoNFSe {
public:
    explicit ServicoNFSe(const QString& senha);
    ~ServicoNFSe();
    ServicoNFSe(const ServicoNFSe&) = delete;
    ServicoNFSe& operator=(const ServicoNFSe&) = delete;

    int porta() const;
    QString host() const;                      // "127.0.0.1:<porta>", the value of the host setting

    // The last request's fields, and how many notes were authorised.
    QHash<QString, QString> ultimoRps() const;
    int autorizadas() const;
    int chamadas() const;
    // The link the service answers for note n (before the client cuts it).
    static QString linkRecebido(int nota);

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
