#pragma once
// One command of a monitor entry file: its name ("NFe.CriarEnviarNFe", compared without letter case)
// and the text after the opening parenthesis, read as a plain list, a quoted list or a document.
// Lines holding only blanks (the framing some writers put around the command) are dropped.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace monitor {

class ErroComando : public std::runtime_error {
public:
    explicit ErroComando(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

class Comando {
public:
    // Throws ErroComando for an empty entry or a first line without "Grupo.Comando(".
    static Comando interpreta(const QString& texto);

    const QString& nome() const { return m_nome; }
    bool e(const char* nome) const { return m_nome.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0; }
    QString grupo() const { return m_nome.section(QLatin1Char('.'), 0, 0); }

    // The arguments of a list ("a, b" or "\"a\",\"b\""), quotes removed; the closing ")" is required
    // unless `fechoOpcional` (commands some writers leave open).
    QStringList argumentos(bool fechoOpcional = false) const;
    // The text between the parentheses as it stands (lines joined by CR LF), the closing ")" required
    // unless `fechoOpcional`.
    QString argumentoUnico(bool fechoOpcional = false) const;
    // The document after "(": an optional double quote before it and after it, and an optional
    // closing ")", are dropped.
    QString documento() const;

private:
    QString m_nome;
    QString m_resto;
};

} // namespace monitor
