#pragma once
// INI text read and written as Windows reads it (and as the command monitor's files are made):
// sections and keys compare without letter case, the first occurrence of a key wins, a section
// that appears twice is searched in the order written, values are taken as they stand (no escapes,
// blanks around them dropped). Lines without "=" are kept in their section. Files are Windows-1252
// with CR LF.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class IniTexto {
public:
    struct Linha {
        QString chave;   // empty for a line without "="
        QString valor;   // the value, or the whole line when it has no "="
        bool temIgual = false;
    };
    struct Secao {
        QString nome;
        QList<Linha> linhas;
    };

    IniTexto() = default;
    // Lines before the first section fall into a section with an empty name.
    static IniTexto deTexto(const QString& texto);
    // A missing or unreadable file gives an empty text.
    static IniTexto deArquivo(const QString& caminho);

    bool temSecao(const QString& secao) const;
    bool temChave(const QString& secao, const QString& chave) const;
    QString valor(const QString& secao, const QString& chave, const QString& padrao = QString()) const;
    // The first value that is not empty among the occurrences of the key.
    QString primeiroPreenchido(const QString& secao, const QString& chave) const;
    // The lines without "=" of a section (every occurrence), in order.
    QStringList linhasSoltas(const QString& secao) const;
    // Section names in the order they first appear.
    QStringList nomesSecoes() const;
    const QList<Secao>& secoes() const { return m_secoes; }

    // Writing: sets the key in the first occurrence of the section (adding section or key at the end).
    void define(const QString& secao, const QString& chave, const QString& valor);
    // Appends a new section (even when one of that name exists) and returns it for filling.
    Secao& novaSecao(const QString& nome);
    static void acrescenta(Secao& secao, const QString& chave, const QString& valor);

    // "[secao]" and "chave=valor" lines joined by CR LF, with a final CR LF.
    QString texto() const;
    // Written whole (temporary file, then rename), Windows-1252 with CR LF. Throws std::runtime_error.
    void grava(const QString& caminho) const;

private:
    // The positions of each section's occurrences, by name without letter case: a look-up costs
    // the same in a document of ten sections as in one of ten thousand.
    QList<qsizetype> ocorrencias(const QString& secao) const;

    QList<Secao> m_secoes;
    QHash<QString, QList<qsizetype>> m_indice;
};
