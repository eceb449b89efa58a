#pragma once
// A refusal of the school rules, with the message the user reads and the field to focus.

#include <QString>

#include <stdexcept>

namespace Escola {

class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& mensagem, const QString& campo = QString())
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem), m_campo(campo)
    {
    }
    const QString& mensagem() const { return m_mensagem; }
    const QString& campo() const { return m_campo; }

private:
    QString m_mensagem, m_campo;
};

} // namespace Escola
