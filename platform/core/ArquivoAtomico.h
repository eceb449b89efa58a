#pragma once
// A file that other programs read (command files, remittances, tax files, exports) is written
// under a temporary name beside its target and renamed into place only when complete.
// If the writer is destroyed without confirma(), the temporary file is removed and the target
// is left as it was: no reader ever sees half a file. The data is synced to disk before the
// rename and the folder after it, so a power cut leaves either the old file or the new one.
//
// Errors are thrown as std::runtime_error with the system's reason in Portuguese
// ("Disco cheio", "Sem permissão", …), never a bare "Unknown error".

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

// The system's reason for an I/O error number, in Portuguese ("Disco cheio", "Sem permissão"…).
QString MotivoErroSistema(int erro);

class ArquivoAtomico {
public:
    enum class Permissao {
        Normal,   // as the user's umask allows, like any other file the program writes
        SoDono    // readable and writable by the owner only, from the first byte (secrets)
    };

    enum class Sincronia {
        Disco,     // data and folder forced to disk: a power cut leaves the old file or the new one
        SoInteiro  // still written under a temporary name and renamed (no reader sees half of it),
                   // but left to the system's cache: a power cut may lose it or leave it empty.
                   // Only for copies kept for reference that nothing reads back as a record.
    };

    explicit ArquivoAtomico(const QString& destino, Permissao permissao = Permissao::Normal, Sincronia sincronia = Sincronia::Disco);
    ~ArquivoAtomico();
    ArquivoAtomico(const ArquivoAtomico&) = delete;
    ArquivoAtomico& operator=(const ArquivoAtomico&) = delete;

    // Opens the temporary file (creating the folder); throws on failure. Temporary files of this
    // target left behind by a writer that no longer runs (a killed process) are removed here.
    void abre();
    // The open temporary file, for writers that take a device (PDF, QTextStream…). Errors met
    // through it are reported by confirma().
    QIODevice& dispositivo();
    void escreve(const QByteArray& bytes);   // throws on I/O error
    // Flushes, syncs, closes and renames over the target in one step. Throws on failure (target
    // untouched, temporary removed).
    void confirma();
    // Like confirma(), but never replaces a file already at the target (another process created
    // it first): returns false then, and the temporary file is dropped.
    bool confirmaSemSubstituir();
    // Drops the temporary file (also done by the destructor when not confirmed).
    void descarta();

    // A set of files that belong together (a remittance's title and payer files): every one is
    // written and synced first, then all are renamed; if one rename fails, the ones already in
    // place are taken back (the files they replaced restored), so the set is never partial.
    static void ConfirmaConjunto(const std::vector<ArquivoAtomico*>& arquivos);

    // For files written by another program or library that takes a file name (gbak, the
    // spreadsheet writer): reservaTemporario() prepares the folder and gives the temporary name
    // to write; confirmaExterno() syncs that file and renames it over the target.
    QString reservaTemporario();
    void confirmaExterno();

    const QString& destino() const { return m_destino; }
    const QString& temporario() const { return m_temporario; }

    // Sets up an artificial "disk full" after `bytes` bytes for the next writers opened in this
    // process (tests of the error paths where no small file system can be mounted); -1 turns it off.
    static void SimulaDiscoCheioApos(qint64 bytes);
    // How many files this process has forced to disk so far (for tests of which files are synced).
    static qint64 ArquivosSincronizados();

    class Dispositivo;

private:
    [[noreturn]] void falhaGravacao(int erro);
    void finaliza();   // flush, sync and close; throws on failure
    void confirmaRenomeando();

    QString m_destino;
    QString m_temporario;
    Permissao m_permissao;
    Sincronia m_sincronia;
    std::unique_ptr<Dispositivo> m_dispositivo;
    bool m_confirmado = false;
};
