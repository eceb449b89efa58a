#pragma once
// A small SMTP server for tests on 127.0.0.1 (random port): STARTTLS with the test PKI's server
// certificate, AUTH PLAIN / LOGIN, one message per connection recorded. It refuses AUTH and MAIL
// before the connection is encrypted, as a real submission server does.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class ServidorSmtp {
public:
    struct Mensagem {
        QString de;
        QStringList para;
        QByteArray dados;
        QString usuario, senha;
        bool cifrada = false;
    };
    ServidorSmtp();
    ~ServidorSmtp();
    int porta() const;
    QList<Mensagem> mensagens() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};
