/*
 * Defines one base exception and two derived ones that differ only in type, so a handler can
 * single one out or catch the base for both.
 */
#pragma once
// The engine's exceptions: message text only (UTF-8 through what(), QString through Mensagem()).

#include <QString>
#include <stdexcept>

namespace nfe {

class EFisDFeException : public std::runtime_error {
public:
    explicit EFisDFeException(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    // Returns the object without throwing it, so the caller writes throw in front.
    static EFisDFeException Create(const QString& mensagem) { return EFisDFeException(mensagem); }
    static EFisDFeException CreateSimples(const QString& mensagem) { return EFisDFeException(mensagem); }
    const QString& Mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

class EFisDFeExceptionNoPrivateKey : public EFisDFeException {
public:
    using EFisDFeException::EFisDFeException;
};

class EFisNFeException : public EFisDFeException {
public:
    using EFisDFeException::EFisDFeException;
};

} // namespace nfe
