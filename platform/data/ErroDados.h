#pragma once
// Errors of the dataset layer. Messages for the user are in Portuguese; a database refusal keeps
// the engine's own text, which the framework's translator turns into the message shown.

#include <QString>
#include <stdexcept>

// A wrong use of a dataset or a bad value typed into a field.
class ErroDados : public std::runtime_error {
public:
    explicit ErroDados(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The database refused a statement (or an update found its row changed by someone else).
class ErroBanco : public ErroDados {
public:
    explicit ErroBanco(const QString& textoBanco) : ErroDados(textoBanco) {}
};

// Text of the refusal of an update whose row was changed or deleted by another workstation.
inline QString textoRegistroAlterado()
{
    return QStringLiteral("Record not found or changed by another user");
}
