/*
 * Builds the reminder text from one scheduled service and wraps it, with the customer's phone, in
 * the query of an https send link.
 */
#include "stock/relatorios/LembreteServico.h"

namespace LembreteServico {

QString Mensagem(const Agendamento& a)
{
    return QStringLiteral("Olá Sr(a)") + a.cliente + QStringLiteral(", no dia ") + a.dataServico.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" você realizou um serviço de ") + a.servico + QStringLiteral(", no seu veículo ") + a.marca + QLatin1Char(' ') +
           a.modelo + QStringLiteral(" Placa:") + a.placa + QStringLiteral(" esta na hora de realizar esta manutenção, deseja agendar agora?");
}

QUrl Link(const QString& endereco, const Agendamento& a)
{
    QUrl base(endereco.trimmed(), QUrl::StrictMode);
    // An empty QUrl, which is not valid, is the only failure signal.
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty()) return QUrl();
    QString telefone;
    // "(11) 98765-4321" becomes "11987654321", sent as 5511987654321.
    for (QChar c : a.celular)
        if (c.isDigit()) telefone += c;
    // Encoding turns an "&" in a name into %26, so it cannot end the text value early.
    const QByteArray consulta = "phone=55" + QUrl::toPercentEncoding(telefone) + "&text=" + QUrl::toPercentEncoding(Mensagem(a)) +
                                "&source=&data=";
    // Replaces any query the configured address already had.
    base.setQuery(QString::fromLatin1(consulta), QUrl::StrictMode);
    return base;
}

} // namespace LembreteServico
