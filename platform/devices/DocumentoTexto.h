#pragma once
// A text document for a dot-matrix or receipt printer: lines and ESC/P control bytes gathered in
// memory and sent as one job when closed, in the printer's encoding, lines ending in CR LF.
// Written to a port ("LPT1", the receipt printer's port) or a file ("C:\REL.TXT"); for a file no
// control bytes are written, so the text can be shown on screen.
//
//   DocumentoTexto doc(QStringLiteral("LPT1"));
//   doc.controle(EscP::Condensado);
//   doc.linha(QStringLiteral("RELATÓRIO"));
//   doc.fecha();    // the job goes to the printer here
#include <QByteArray>
#include <QString>

namespace EscP {
inline const QByteArray Condensado("\x0F", 1);        // SI
inline const QByteArray FimCondensado("\x12", 1);     // DC2
inline const QByteArray Expandido("\x0E", 1);         // SO, double width for the line
inline const QByteArray FimExpandido("\x14", 1);      // DC4
inline const QByteArray SaltoPagina("\x0C", 1);       // FF
inline const QByteArray Esc("\x1B", 1);
} // namespace EscP

class DocumentoTexto {
public:
    // `destino` is a port or a file name as the program writes it. `codificacao` overrides the
    // port's configured encoding (files default to Windows-1252).
    explicit DocumentoTexto(QString destino, QByteArray codificacao = {});
    ~DocumentoTexto();   // an unclosed document is dropped: nothing half-printed
    DocumentoTexto(const DocumentoTexto&) = delete;
    DocumentoTexto& operator=(const DocumentoTexto&) = delete;

    bool ehPorta() const { return m_porta; }
    void escreve(const QString& texto);           // without a line end
    void linha(const QString& texto = QString()); // text + CR LF
    // Control bytes; dropped when the destination is a file (the text preview shows plain text).
    void controle(const QByteArray& bytes);
    // Control bytes written whatever the destination (when a layout needs them in files too).
    void bruto(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }
    // Sends the job. Throws std::runtime_error (Portuguese message) when it cannot be written.
    void fecha();

private:
    QString m_destino;
    QByteArray m_codificacao;
    QByteArray m_bytes;
    bool m_porta = false;
    bool m_fechado = false;
};
