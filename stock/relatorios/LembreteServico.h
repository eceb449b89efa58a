#pragma once
// The service reminder: the message for a customer whose scheduled service is due, and the
// messaging service's send link that carries it to the customer's mobile phone.

#include <QDate>
#include <QString>
#include <QUrl>

namespace LembreteServico {

struct Agendamento {
    QString cliente, servico, marca, modelo, placa, celular;
    QDate dataServico;
};

QString Mensagem(const Agendamento& a);
// The send address (UT_WHATSAPP_ENVIO) with the phone (country code 55, then the stored area
// code and number, digits only) and the message, every value percent-encoded. An address that
// is not https gives an invalid link.
QUrl Link(const QString& endereco, const Agendamento& a);

} // namespace LembreteServico
