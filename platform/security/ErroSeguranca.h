#pragma once
// Failure of the security layer (certificate, signature, schema, HTTPS): message text in Portuguese.

#include <QString>
#include <stdexcept>

class ErroSeguranca : public std::runtime_error {
public:
    explicit ErroSeguranca(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The certificate was loaded but carries no private key, so it cannot sign.
class ErroSemChavePrivada : public ErroSeguranca {
public:
    using ErroSeguranca::ErroSeguranca;
};

// The HTTPS transport failed; codigoInterno is the transport's own error code, codigoHttp the status (0 when none).
class ErroTransporte : public ErroSeguranca {
public:
    ErroTransporte(const QString& mensagem, int codigoInterno, long codigoHttp)
        : ErroSeguranca(mensagem), m_codigoInterno(codigoInterno), m_codigoHttp(codigoHttp) {}
    int codigoInterno() const { return m_codigoInterno; }
    long codigoHttp() const { return m_codigoHttp; }
    bool tempoEsgotado() const;

private:
    int m_codigoInterno;
    long m_codigoHttp;
};
