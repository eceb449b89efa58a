#pragma once
// A file that other programs read (command files, remittances, tax files, exports) is written
// under a temporary name beside its target and renamed into place only when complete.
// If the writer is destroyed without confirma(), the temporary file is removed and the target
// is left as it was: no reader ever sees half a file.

#include <QFile>
#include <QString>

class ArquivoAtomico {
public:
    explicit ArquivoAtomico(const QString& destino);
    ~ArquivoAtomico();
    ArquivoAtomico(const ArquivoAtomico&) = delete;
    ArquivoAtomico& operator=(const ArquivoAtomico&) = delete;

    // Opens the temporary file; throws std::runtime_error with a Portuguese message on failure.
    void abre();
    QIODevice& dispositivo() { return m_arquivo; }
    void escreve(const QByteArray& bytes);   // throws on I/O error
    // Flushes, closes and renames over the target. Throws on failure (target untouched).
    void confirma();
    // Drops the temporary file (also done by the destructor when not confirmed).
    void descarta();

    const QString& destino() const { return m_destino; }

private:
    QString m_destino;
    QFile m_arquivo;
    bool m_confirmado = false;
};
