#pragma once
// The program's one e-mail sender: one message with copies, reply-to addresses and attachments
// over SMTP (libcurl), STARTTLS or direct TLS with the server's certificate always verified, or
// plain for a local relay when so configured.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Email {

struct Conta {
    QString servidor;          // host name
    int porta = 587;
    QString usuario, senha;
    QString remetente, nomeRemetente;
    enum class Seguranca { StartTls, TlsDireto, Nenhuma } seguranca = Seguranca::StartTls;
    QString pastaCertificadosCA;   // a PEM file or a folder of them; empty: the system's roots
};

struct Anexo {
    QString nome;
    QByteArray conteudo;
    QString tipo;   // MIME type
};

struct Mensagem {
    QString para;
    QString assunto;
    QString corpo;        // plain text
    QString corpoHtml;    // when given, sent beside `corpo` as its alternative
    QStringList copias;
    QStringList responderPara;
    QList<Anexo> anexos;
};

// A file read as an attachment (its MIME type from the extension); throws std::runtime_error
// when it cannot be read.
Anexo AnexoDeArquivo(const QString& arquivo);

// The plain text of an HTML message: tags dropped, line breaks and the common entities kept.
QString TextoSemMarcacao(const QString& html);

// Throws std::runtime_error with the reason in Portuguese; nothing is sent when an address is
// not a plain address (one that could add headers or recipients is refused).
void Envia(const Conta& conta, const Mensagem& mensagem);

// The message text as sent (headers, text parts, attachments in Base64), CR LF line ends.
QByteArray Monta(const Conta& conta, const Mensagem& mensagem);

} // namespace Email
