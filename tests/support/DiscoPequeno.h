#pragma once
// A small file system of its own for tests of full and read-only disks: a tmpfs of a few hundred
// KB mounted on a temporary folder (needs root; disponivel() says whether it could be mounted).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

class DiscoPequeno {
public:
    explicit DiscoPequeno(int kilobytes)
    {
        const QByteArray alvo = QFile::encodeName(m_pasta.path());
        const QByteArray opcoes = "size=" + QByteArray::number(kilobytes) + "k";
        m_montado = ::geteuid() == 0 && ::mount("tmpfs", alvo.constData(), "tmpfs", 0, opcoes.constData()) == 0;
    }
    ~DiscoPequeno()
    {
        if (m_montado) ::umount2(QFile::encodeName(m_pasta.path()).constData(), MNT_DETACH);
    }
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool disponivel() const { return m_montado; }
    QString caminho(const QString& nome) const { return m_pasta.filePath(nome); }
    QString pasta() const { return m_pasta.path(); }

    // Makes the whole file system read-only (what it holds stays readable).
    bool somenteLeitura()
    {
        return m_montado
            && ::mount("tmpfs", QFile::encodeName(m_pasta.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Names of the folder's entries, hidden ones included (to see that no temporary file is left).
    QStringList arquivos() const
    {
        return QDir(m_pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_pasta;
    bool m_montado = false;
};
