#pragma once
// Texts kept one after the other in a single string, each closed by a character no text holds,
// so that finding the ones that contain some terms runs through all of them in one pass of the
// string (a few milliseconds for 800,000 names) instead of comparing text by text. The texts keep
// the order they were added in; nothing found ever spans two of them.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

class TextosIndexados {
public:
    void limpa();
    void reserva(qsizetype textos, qsizetype caracteres);
    // Throws std::length_error past 4 G characters (a start is kept in 4 bytes).
    void acrescenta(QStringView texto);
    qsizetype quantidade() const { return m_quantos; }
    qsizetype caracteres() const { return m_texto.size(); }
    QStringView texto(qsizetype i) const;

    // Every text in one string, each closed by the closing character, and where each one starts
    // (4 bytes each, in the machine's order): what `defineConteudo` takes back (a copy kept in a
    // file).
    const QString& conteudo() const { return m_texto; }
    QByteArrayView inicios() const { return {bytesDosInicios(), m_quantos * 4}; }
    // Who checks that each text is closed where the next starts: this (a pass over the string) or
    // the caller, with `fechadoAntes`, on its own pass over the same bytes; whatever is held counts
    // only once it did.
    enum class Fechos { Confere, PeloChamador };
    // Takes back a string and starts given by `conteudo` and `inicios`. False (and nothing held)
    // when the starts do not go up through the string, each text closed where the next starts and
    // the last at its end. (A closing character inside a text is not looked for: the caller took
    // them from where they were kept whole.)
    bool defineConteudo(QString conteudo, std::vector<quint32> inicios);
    // The same, the texts and their starts (4 bytes each, in the machine's order, anywhere in
    // memory) read where they are instead of copied (a file mapped into memory: tens of megabytes
    // not laid out again); `dono` keeps them there for as long as they are held. A text added
    // afterwards copies them first.
    bool defineConteudo(QStringView conteudo, QByteArrayView inicios, std::shared_ptr<const void> dono, Fechos fechos = Fechos::Confere);
    // Whether the text that ends before character `inicio` of `conteudo` (0 < inicio) is closed there.
    static bool fechadoAntes(const char16_t* conteudo, qsizetype inicio) { return conteudo[inicio - 1] == FimDoTexto; }
    // Start i of starts laid out as `inicios` gives them.
    static qsizetype inicioEm(const char* inicios, qsizetype i)
    {
        quint32 v;
        std::memcpy(&v, inicios + 4 * i, 4);
        return qsizetype(v);
    }
    // The first of starts [de, ate) laid out as `inicios` that lies above `posicao` (`ate` when
    // none does); the starts rise.
    static qsizetype primeiroAcima(const char* inicios, qsizetype de, qsizetype ate, qsizetype posicao)
    {
        while (de < ate) {
            const qsizetype meio = de + (ate - de) / 2;
            if (inicioEm(inicios, meio) <= posicao) de = meio + 1;
            else ate = meio;
        }
        return de;
    }

    // The positions, in order, of the texts that hold every one of `termos` (`todos`) or at least
    // one of them, and that `aceita` (given the position) takes; at most `limite` (0 = all). With
    // no terms every text holds all of them and none holds any.
    std::vector<qsizetype> Procura(const QStringList& termos, bool todos, const std::function<bool(qsizetype)>& aceita,
                                   qsizetype limite = 0) const;

    // The same search taken a few texts at a time: each call goes on from where the last one
    // stopped, so a first page costs only the part of the string it runs through. The texts must
    // stay as they are while it is used.
    class Percurso {
    public:
        Percurso(const TextosIndexados& textos, QStringList termos, bool todos);
        // The next positions found that `aceita` takes, at most `n` (fewer only at the end).
        std::vector<qsizetype> proximos(qsizetype n, const std::function<bool(qsizetype)>& aceita);
        bool fim() const { return m_proximo >= m_textos->quantidade(); }

    private:
        // The first text from `desde` on that holds `termo`; the number of texts when none.
        qsizetype seguinte(const QString& termo, qsizetype desde) const;
        const TextosIndexados* m_textos;
        QStringList m_termos;
        bool m_todos;
        qsizetype m_maior = 0;               // every term: the longest, the one the string is run through for
        qsizetype m_proximo = 0;             // the first text not yet given nor passed over
        std::vector<qsizetype> m_seguintes;  // any term: the next text holding each term
    };

private:
    // Closes each text: a Unicode non-character, which no stored text holds.
    static constexpr char16_t FimDoTexto = 0xFFFF;
    static bool fechados(QStringView conteudo, const char* inicios, qsizetype quantos, Fechos fechos);
    const char* bytesDosInicios() const { return m_emprestados ? m_emprestados : reinterpret_cast<const char*>(m_inicios.data()); }
    qsizetype inicio(qsizetype i) const { return inicioEm(bytesDosInicios(), i); }
    qsizetype textoEm(qsizetype posicao, qsizetype desde) const;
    QString m_texto;
    std::shared_ptr<const void> m_dono;   // where m_texto's characters and m_emprestados are, when not its own
    std::vector<quint32> m_inicios;
    const char* m_emprestados = nullptr;   // the starts, when read where m_dono keeps them
    qsizetype m_quantos = 0;
};
