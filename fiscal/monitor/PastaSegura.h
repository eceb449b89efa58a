#pragma once
// A folder that other users and programs may write into (the monitor folder, its XML and PDF
// folders). Every file is reached from the folder's own descriptor one name at a time, and no name
// on the way may be a symbolic link: a link planted in the folder can neither make the monitor read
// a file outside it nor carry a write outside it. Files are read only when they are plain files
// (no link, device, pipe or socket, one name only) under a size cap, and without ever blocking;
// files are written whole (temporary name beside the target, renamed into place).
//
// Paths given are relative to the folder, with "/" or "\" between names; "." and ".." are refused.
// Errors are std::runtime_error with a Portuguese message.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace monitor {

class PastaSegura {
public:
    PastaSegura() = default;
    // Opens the folder (creating it when missing). The folder itself is taken as configured, even
    // when its own name is a link (the installer's choice); what lies inside it never is.
    explicit PastaSegura(const QString& caminhoLocal);
    ~PastaSegura();
    PastaSegura(PastaSegura&& o) noexcept;
    PastaSegura& operator=(PastaSegura&& o) noexcept;
    PastaSegura(const PastaSegura&) = delete;
    PastaSegura& operator=(const PastaSegura&) = delete;

    bool aberta() const { return m_fd >= 0; }
    // The folder's real place (links resolved), with a final "/".
    const QString& raiz() const { return m_raiz; }
    // The path relative to this folder of a local path inside it (compared lexically after
    // cleaning, against the configured and the real name); empty when it lies outside.
    QString relativo(const QString& caminhoLocal) const;

    enum class Tipo { Nenhum, Arquivo, Pasta, Ligacao, Outro };
    // What the name is, without following a link (Nenhum: absent or unreachable).
    Tipo tipo(const QString& relativo) const;
    // The modification time in ms since the epoch (0 when absent), without following a link.
    qint64 modificado(const QString& relativo) const;

    // A plain file of at most `limite` bytes; anything else is refused with the reason.
    QByteArray le(const QString& relativo, qint64 limite) const;
    // Writes the file whole, creating the folders on the way.
    void grava(const QString& relativo, const QByteArray& bytes) const;
    // The two steps of grava(), for a caller that records in between which file is about to be
    // put in place: the temporary file written whole beside the target (its name, in the same
    // folder, returned), then renamed over the target.
    QString preparaGravacao(const QString& relativo, const QByteArray& bytes) const;
    void confirmaGravacao(const QString& relativo, const QString& temporario) const;
    // Removes a name (a link is removed, never its target); false when it was not there.
    bool remove(const QString& relativo) const;
    // The names directly inside a sub-folder (empty: the folder itself); none when it is missing.
    QStringList nomes(const QString& subpasta = QString()) const;
    // An open descriptor of a plain file (same checks as le()), for callers that must keep it (the
    // caller closes it); -1 with `motivo` set when refused.
    int abreArquivo(const QString& relativo, qint64 limite, QString* motivo) const;

    // Why a file of this kind is refused ("é uma ligação simbólica" ...), empty for a plain file.
    static QString motivoRecusa(mode_t modo, nlink_t ligacoes);

private:
    // The descriptor of the folder holding the last name of `partes` (the caller closes it).
    int abrePai(const QStringList& partes, bool criar) const;
    static QStringList partesDe(const QString& relativo);

    int m_fd = -1;
    QString m_configurado;   // cleaned, with a final "/"
    QString m_raiz;
};

} // namespace monitor
