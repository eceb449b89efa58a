#pragma once
// The command monitor's answer ("sai.txt" in the monitor folder) to an issuing window's command and
// the rules the issuing windows (the NF-e window and the sale print form) follow on it: what is
// stored on the note, which command goes back to the monitor, what the window shows. A rule returns
// true when it settled the answer; the window then takes its own closing steps. Every rule looks
// at the answer file itself, so once an answer is put away no later rule of the tick acts on it.

#include "platform/windows/IniTexto.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTimer;
class QWidget;

// The answer label of an issuing window: the text in bold, in the colour named.
void MostraSituacaoNFe(QLabel* rotulo, const QString& texto, const char* cor);

// Before a send: an answer still telling "Lote em processamento" stops it (label, answer put away).
bool LoteAindaEmProcessamento(QLabel* rotulo, const QString& pasta);

// The city look-up a composer asks for when the recipient has no IBGE code: the answer timer off,
// the user told, the monitor asked.
std::function<QString(const QString&)> BuscaIbgeDoDestinatario(QTimer* timer);

class RespostaNFe {
public:
    static inline const QString Nome = QStringLiteral("sai.txt");
    static inline const QString NomeApaga = QStringLiteral("SAI.TXT");

    // What the rules need of the window that follows the answer.
    struct Janela {
        QWidget* janela = nullptr;
        QLabel* situacao = nullptr;         // the answer label
        QTimer* timer = nullptr;            // the answer timer
        QPlainTextEdit* memo = nullptr;     // the answer as shown, stored with a rejection
        QString pasta;                      // the monitor folder
        int nota = 0;                       // the note's movement
        int pausa = 1000;                   // after an answer is put away (ms)
        std::function<void()> releNota;     // the note's view read again
    };

    // `numeroDigitado`: the note's number as the window shows it (leading zeros allowed).
    // The answer is read when present.
    RespostaNFe(Janela janela, const QString& numeroDigitado);

    void le();
    bool presente() const;
    const QStringList& linhas() const { return m_linhas; }
    QString valor(const QString& secao, const QString& chave) const { return m_ini.valor(secao, chave); }
    bool temSecao(const QString& secao) const { return m_ini.temSecao(secao); }
    QString numero() const { return m_numero; }
    QString secaoNota() const { return QStringLiteral("NFe") + m_numero; }
    QString cStatNota() const;        // the note's status code
    QString motivoRetorno() const;    // the batch's reason

    void situacao(const QString& texto, const char* cor) const { MostraSituacaoNFe(m_janela.situacao, texto, cor); }
    // Timer off, answer deleted, the window's pause.
    void fecha() const;

    // A note status code above 200 is stored on the note, with the catalogue's text or else the
    // authority's own reason.
    void gravaRejeicaoDaNota() const;

    // "OK: <XML file>" of a note the monitor created (an NFC-e generated offline): the key is the
    // file's name; the file stored is the one an "Arquivo=" line names, else the status line's.
    struct NotaCriada {
        QString chave, arquivo, arquivoStatus;
    };
    std::optional<NotaCriada> notaCriada() const;
    // Its DANFC-e asked of the monitor.
    void imprimeNotaCriada(const NotaCriada& n) const;

    // The key and the XML file of an authorised note.
    QString chaveAutorizada() const;
    QString arquivoAutorizado() const;
    // The XML kept in the database and, with key and file, both stored and the timer off; the
    // title tells whether they were ("*") or not ("***").
    bool registra(const QString& chave, const QString& arquivo, const QString& contingencia) const;

    // Rejections and the batch.
    bool semCest() const;
    bool rejeicaoPreco() const;
    bool falhaNaoTratada(const QString& numeroNota) const;
    bool duplicidade() const;
    bool rejeicaoRetorno() const;
    bool loteEmProcessamento(const QString& numeroNota) const;

    // Events: cancellation registered (with `chaveNota` the note's own key), already cancelled
    // (with the note's cancellation file), correction letter registered (with its text).
    bool cancelamentoRegistrado(const QString& chaveNota) const;
    bool jaCancelada(const QString& arquivoCancelado) const;
    bool cartaCorrecao(const QString& texto) const;

private:
    void recarregaLote(const QString& numeroNota, const QString& texto) const;
    QString caminhoEvento(const QString& pasta, const QString& chave, const QString& sequencia) const;

    Janela m_janela;
    QString m_numero;
    QStringList m_linhas;
    IniTexto m_ini;
};
