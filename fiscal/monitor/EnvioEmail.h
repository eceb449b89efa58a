#pragma once
// Sends one e-mail with attachments over SMTP (libcurl): STARTTLS or direct TLS with the server's
// certificate always verified, or plain for a local relay when so configured.

#include "fiscal/monitor/MonitorFiscal.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace monitor {

struct Anexo {
    QString nome;
    QByteArray conteudo;
    QString tipo;   // MIME type
};

// Throws std::runtime_error with the reason in Portuguese.
void EnviaEmail(const ContaEmail& conta, const QString& para, const QString& assunto, const QString& corpo,
                const QList<Anexo>& anexos);

// The message text as sent (headers, text part, attachments in Base64), CR LF line ends.
QByteArray MontaMensagem(const ContaEmail& conta, const QString& para, const QString& assunto, const QString& corpo,
                         const QList<Anexo>& anexos);

} // namespace monitor
