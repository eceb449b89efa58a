#pragma once
// A copy, kept in a file of the workstation, of what the program would otherwise read whole from
// the database at each start (the names and descriptions the searches keep in memory). It is
// written with a stamp of what it was made from and read back only when the stamp is the same and
// the file is whole: any doubt (another database, another layout of the copy, a damaged or cut file) gives
// nothing, and the caller reads from the database as if there were no copy.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace CopiaLocal {

// The file of the copy `nome` of the database `banco` is connected to (its server and path), in
// the folder "indices" of the data root (the user's ~/.balcora by default).
QString Arquivo(const QString& nome, const QSqlDatabase& banco);
// What tells the database of `banco` apart from another at the same place: its file on the server
// and when it was created (a database restored from a backup is created anew).
QByteArray Identidade(const QSqlDatabase& banco);

// Writes `conteudo` with its stamp; the file is replaced whole or not at all, readable by its
// owner only (it holds the register's names). Throws when it cannot be written.
void Grava(const QString& arquivo, const QByteArray& carimbo, const QByteArray& conteudo);

// A copy as `Grava` wrote it, its bytes as the system maps the file (nothing copied: tens of
// megabytes are read through at once), valid while this object lives.
class Copia {
public:
    const QByteArray& carimbo() const { return m_carimbo; }
    QByteArrayView conteudo() const { return m_conteudo; }
    // What else is checked in the content while it is summed, so that its bytes are read once:
    // called for each piece [de, ate) of it (tens of kilobytes) right after the piece is summed,
    // each byte in one piece; pieces of different parts at the same time, in other threads.
    using Confere = std::function<bool(qsizetype de, qsizetype ate)>;
    // Whether the bytes and the stamp are as written (they are summed: a few milliseconds for tens
    // of megabytes, in two threads) and `confere` took every piece.
    bool inteira(const Confere& confere = {}) const;

private:
    friend std::optional<Copia> Abre(const QString& arquivo);
    Copia() = default;
    std::unique_ptr<QFile> m_arquivo;
    QByteArray m_lido;   // where the file could not be mapped: read here
    QByteArray m_carimbo;
    QByteArrayView m_conteudo;
    quint64 m_resumo = 0;
};
// What `Grava` wrote, when the file is there and whole; its stamp is then for the caller to
// compare with what it expects (so the file can be read before the database is asked).
std::optional<Copia> Le(const QString& arquivo);
// The same, its bytes not yet checked: nothing taken from them may be used before `inteira` said
// so (the caller lays out what it reads while they are checked, each bound of it checked too).
std::optional<Copia> Abre(const QString& arquivo);

} // namespace CopiaLocal
