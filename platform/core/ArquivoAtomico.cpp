/*
 * Writes a file under a temporary name in the target's folder and gives it the final name only
 * once it is complete, so a failed write leaves the old file as it was. Bytes go through
 * dispositivo or escreve into a buffering Dispositivo, which is opened on first use; finaliza
 * flushes and closes it, and one of the confirming methods then publishes the result. Code that
 * must write the file itself takes the path from reservaTemporario and ends with confirmaExterno.
 * An object destroyed without being confirmed removes its temporary file, and failures are thrown
 * as std::runtime_error with a readable reason.
 */
#include "platform/core/ArquivoAtomico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Negative means no limit. Each Dispositivo reads it when created, so a change affects only files
// opened afterwards.
std::atomic<qint64> g_discoCheioApos{-1};
std::atomic<qint64> g_sincronizados{0};

[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// ".<name>.<pid>.<random>.tmp": the writer's process id tells a live writer's file from one left
// behind by a killed run.
QString prefixoTemporario(const QFileInfo& destino) { return QLatin1Char('.') + destino.fileName() + QLatin1Char('.'); }

void removeTemporariosOrfaos(const QFileInfo& destino)
{
    const QString prefixo = prefixoTemporario(destino);
    const QDir pasta = destino.absoluteDir();
    // The ".anterior" copies made by ConfirmaConjunto do not end in ".tmp", so this search does
    // not pick them up.
    const QStringList nomes = pasta.entryList({prefixo + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& nome : nomes) {
        const QStringList partes = nome.mid(prefixo.size()).split(QLatin1Char('.'));
        // For target "dados", the name ".dados.4711.ab12.tmp" leaves "4711.ab12.tmp", three parts.
        // A temporary of "dados.txt" also matches the prefix but leaves four, so it is left alone.
        if (partes.size() != 3) continue;
        bool ok = false;
        const qint64 pid = partes[0].toLongLong(&ok);
        // Zero and negative numbers must not reach kill, where they stand for groups of processes.
        if (!ok || pid <= 0) continue;
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does,
        // under another user. Files with this process's own id are kept because another object
        // here may be writing them.
        if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;   // still running
        QFile::remove(pasta.filePath(nome));
    }
}

void sincronizaPasta(const QString& pasta)
{
    // Syncing the folder makes the new name itself durable; syncing the file covers only its
    // contents.
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);   // the rename is done; a folder that cannot be synced (some network shares) is no error
    ::close(fd);
}

} // namespace

QString MotivoErroSistema(int erro)
{
    switch (erro) {
    case ENOSPC: return QStringLiteral("Disco cheio");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("Cota de disco do usuário esgotada");
#endif
    case EFBIG: return QStringLiteral("Arquivo maior do que o permitido");
    case EACCES:
    case EPERM: return QStringLiteral("Sem permissão");
    case EROFS: return QStringLiteral("Disco somente para leitura");
    case ENOENT: return QStringLiteral("Pasta ou arquivo inexistente");
    case ENOTDIR: return QStringLiteral("Uma parte do caminho não é uma pasta");
    case EISDIR: return QStringLiteral("O destino é uma pasta");
    case EIO: return QStringLiteral("Erro de leitura ou gravação no disco");
    case EMFILE:
    case ENFILE: return QStringLiteral("Arquivos abertos demais");
    case ENAMETOOLONG: return QStringLiteral("Nome de arquivo longo demais");
    case EBUSY: return QStringLiteral("Arquivo em uso");
    case EXDEV: return QStringLiteral("Destino em outro disco");
    // Zero means that a step failed without leaving an error number.
    case 0: return QStringLiteral("Erro desconhecido");
    default: return QStringLiteral("Erro do sistema %1 (%2)").arg(erro).arg(QString::fromLocal8Bit(std::strerror(erro)));
    }
}

// The temporary file as a device, buffered here so that the error number of a failed write is
// known exactly (a full disk must say so, not "Unknown error").
class ArquivoAtomico::Dispositivo : public QIODevice {
public:
    // Takes over the descriptor and closes it in fecha.
    explicit Dispositivo(int fd) : m_fd(fd), m_limite(g_discoCheioApos.load()) { m_buffer.reserve(Tamanho); }
    // Closing does not flush, so bytes still in the buffer are dropped unless sincroniza or
    // descarrega ran first.
    ~Dispositivo() override { fecha(); }

    bool isSequential() const override { return true; }
    int erro() const { return m_erro; }

    // Writes out the buffer; false (with erro()) on failure.
    bool descarrega()
    {
        if (!grava(m_buffer.constData(), m_buffer.size())) return false;
        m_buffer.clear();
        return true;
    }

    // Writes `resta` bytes from `p` straight to the file; false (with erro()) on failure.
    bool grava(const char* p, qint64 resta)
    {
        // The first error sticks and later writes fail at once. A caller that ignored a failed
        // write on the device therefore still gets the error from finaliza.
        if (m_erro) return false;
        while (resta > 0) {
            qint64 pedaco = resta;
            // Acts like a disk that fills up midway: with a limit of 100, 90 bytes written and 30
            // to go, 10 more are written and the next turn fails with ENOSPC.
            if (m_limite >= 0 && m_gravados + pedaco > m_limite) {
                pedaco = m_limite - m_gravados;
                if (pedaco <= 0) {
                    m_erro = ENOSPC;
                    return false;
                }
            }
            const ssize_t n = ::write(m_fd, p, size_t(pedaco));
            if (n < 0) {
                // A signal interrupted the call before anything was written, so the same piece is
                // tried again.
                if (errno == EINTR) continue;
                m_erro = errno ? errno : EIO;
                return false;
            }
            // The system may accept fewer bytes than asked; the loop goes on from where it
            // stopped.
            p += n;
            resta -= n;
            m_gravados += n;
        }
        return true;
    }

    bool sincroniza(bool disco)
    {
        // The buffer has to reach the system first, since fsync knows nothing of bytes still held
        // here.
        if (!descarrega()) return false;
        if (!disco) return true;
        if (::fsync(m_fd) != 0) {
            m_erro = errno ? errno : EIO;
            return false;
        }
        ++g_sincronizados;
        return true;
    }

    bool fecha()
    {
        // Closing again does nothing, so finaliza, descarta and the destructor can all call it.
        if (m_fd < 0) return true;
        // Some file systems report a failed write only on close, so the result counts as part of
        // writing.
        const bool ok = ::close(m_fd) == 0;
        if (!ok && !m_erro) m_erro = errno ? errno : EIO;
        m_fd = -1;
        if (isOpen()) QIODevice::close();
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dados, qint64 tamanho) override
    {
        if (m_erro) return -1;
        // A large block (a whole file written at once) goes straight to the file, not through
        // the buffer.
        if (tamanho >= Tamanho) {
            // What is already buffered goes out first, or the large block would land ahead of
            // earlier bytes.
            if (!descarrega() || !grava(dados, tamanho)) return -1;
            return tamanho;
        }
        m_buffer.append(dados, tamanho);
        // Writes of 40000 and 30000 bytes make 70000, above the 65536 mark, so the second one
        // empties the buffer.
        if (m_buffer.size() >= Tamanho && !descarrega()) return -1;
        return tamanho;
    }

private:
    static constexpr qsizetype Tamanho = 1 << 16;
    int m_fd;
    qint64 m_limite;
    qint64 m_gravados = 0;
    int m_erro = 0;
    QByteArray m_buffer;
};

void ArquivoAtomico::SimulaDiscoCheioApos(qint64 bytes) { g_discoCheioApos.store(bytes); }

qint64 ArquivoAtomico::ArquivosSincronizados() { return g_sincronizados.load(); }

ArquivoAtomico::ArquivoAtomico(const QString& destino, Permissao permissao, Sincronia sincronia)
    : m_destino(destino), m_permissao(permissao), m_sincronia(sincronia)
{
    // Only works out the name; the disk is not touched until reservaTemporario or the first write.
    // The file sits beside the target because a rename cannot cross file systems.
    const QFileInfo info(destino);
    m_temporario = info.absolutePath() + QLatin1Char('/') + prefixoTemporario(info) + QString::number(::getpid()) + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
}

ArquivoAtomico::~ArquivoAtomico()
{
    if (!m_confirmado) descarta();
}

// Makes the folder and clears leftovers, but does not create the file; whoever receives the path
// does that.
QString ArquivoAtomico::reservaTemporario()
{
    const QFileInfo info(m_destino);
    if (!QDir().mkpath(info.absolutePath()))
        falha(QStringLiteral("Não foi possível criar a pasta %1.").arg(info.absolutePath()));
    removeTemporariosOrfaos(info);
    return m_temporario;
}

void ArquivoAtomico::confirmaExterno()
{
    // The other writer must have finished by now. Opening the file shows that it exists and gives
    // a descriptor for the permission change and the sync.
    const int fd = ::open(QFile::encodeName(m_temporario).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the clean-up below makes system calls that can overwrite errno.
        const int erro = errno;
        descarta();
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(m_destino, MotivoErroSistema(erro)));
    }
    if (m_permissao == Permissao::SoDono) ::fchmod(fd, 0600);
    const bool sincronizado = m_sincronia != Sincronia::Disco || ::fsync(fd) == 0;
    const int erro = errno;
    ::close(fd);
    if (!sincronizado) falhaGravacao(erro);
    if (m_sincronia == Sincronia::Disco) ++g_sincronizados;
    m_dispositivo.reset();
    confirmaRenomeando();
}

void ArquivoAtomico::confirmaRenomeando()
{
    // A file replaced keeps the permissions it had (a target made read-only stays read-only).
    struct stat anterior;
    // The rename carries the temporary file's mode along, so the old mode is copied before it. The
    // mask drops the file-type bits that stat returns with the permissions.
    if (m_permissao != Permissao::SoDono && ::stat(QFile::encodeName(m_destino).constData(), &anterior) == 0)
        ::chmod(QFile::encodeName(m_temporario).constData(), anterior.st_mode & 07777);
    if (std::rename(QFile::encodeName(m_temporario).constData(), QFile::encodeName(m_destino).constData()) != 0) {
        const int erro = errno;
        descarta();
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(m_destino, MotivoErroSistema(erro)));
    }
    // Set only after the rename has worked; until then the destructor still discards the temporary
    // file.
    m_confirmado = true;
    if (m_sincronia == Sincronia::Disco) sincronizaPasta(QFileInfo(m_destino).absolutePath());
}

void ArquivoAtomico::abre()
{
    reservaTemporario();
    const mode_t modo = m_permissao == Permissao::SoDono ? 0600 : 0666;
    // O_EXCL refuses a name that already exists, so another writer's file is never opened or
    // emptied.
    const int fd = ::open(QFile::encodeName(m_temporario).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd < 0) {
        const int erro = errno;
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(m_destino, MotivoErroSistema(erro)));
    }
    if (m_permissao == Permissao::SoDono) ::fchmod(fd, 0600);   // whatever the umask said
    m_dispositivo = std::make_unique<Dispositivo>(fd);
    m_dispositivo->open(QIODevice::WriteOnly);
}

// The reference stays valid only while this object holds the device; confirmaExterno destroys it.
QIODevice& ArquivoAtomico::dispositivo()
{
    if (!m_dispositivo) abre();
    return *m_dispositivo;
}

void ArquivoAtomico::falhaGravacao(int erro)
{
    descarta();
    falha(QStringLiteral("Erro ao gravar o arquivo %1: %2.").arg(m_destino, MotivoErroSistema(erro)));
}

void ArquivoAtomico::escreve(const QByteArray& bytes)
{
    if (!m_dispositivo) abre();
    // Success may only mean that the bytes reached the buffer; a full disk can show up as late as
    // finaliza.
    if (m_dispositivo->write(bytes) != bytes.size()) falhaGravacao(m_dispositivo->erro());
}

void ArquivoAtomico::finaliza()
{
    // With nothing written, the file is still created, so confirming gives an empty target.
    if (!m_dispositivo) abre();
    if (!m_dispositivo->sincroniza(m_sincronia == Sincronia::Disco) || !m_dispositivo->fecha()) falhaGravacao(m_dispositivo->erro());
}

void ArquivoAtomico::confirma()
{
    finaliza();
    confirmaRenomeando();
}

bool ArquivoAtomico::confirmaSemSubstituir()
{
    finaliza();
    // link() never replaces an existing name: the first process to get there wins.
    if (::link(QFile::encodeName(m_temporario).constData(), QFile::encodeName(m_destino).constData()) != 0) {
        const int erro = errno;
        descarta();
        // Losing the race is an answer, not an error: the other file stays and this one's
        // temporary is already gone.
        if (erro == EEXIST) return false;
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(m_destino, MotivoErroSistema(erro)));
    }
    // Removes only the temporary name; the contents live on under the target's name, which link
    // has just added.
    descarta();
    m_confirmado = true;
    if (m_sincronia == Sincronia::Disco) sincronizaPasta(QFileInfo(m_destino).absolutePath());
    return true;
}

void ArquivoAtomico::descarta()
{
    if (m_dispositivo) m_dispositivo->fecha();
    QFile::remove(m_temporario);
}

void ArquivoAtomico::ConfirmaConjunto(const std::vector<ArquivoAtomico*>& arquivos)
{
    // Every file is flushed and closed before any target is touched, so a full disk is found while
    // all the old files are still in place.
    for (ArquivoAtomico* a : arquivos) {
        try {
            a->finaliza();
        } catch (...) {
            for (ArquivoAtomico* b : arquivos) b->descarta();
            throw;
        }
    }
    // Files about to be replaced are kept under a second name until the whole set is in place.
    struct Anterior {
        QString destino, guardado;
    };
    std::vector<Anterior> anteriores;
    std::vector<ArquivoAtomico*> colocados;
    // Targets already replaced are removed and get their old file back; those that did not exist
    // before are simply gone again.
    auto desfaz = [&]() {
        for (ArquivoAtomico* b : colocados) QFile::remove(b->m_destino);
        for (const Anterior& x : anteriores)
            std::rename(QFile::encodeName(x.guardado).constData(), QFile::encodeName(x.destino).constData());
        for (ArquivoAtomico* b : arquivos) b->descarta();
    };
    for (ArquivoAtomico* a : arquivos) {
        if (!QFileInfo::exists(a->m_destino)) continue;
        const QString guardado = a->m_temporario + QStringLiteral(".anterior");
        // A second link, unlike a move, leaves the old file reachable under its own name until the
        // new one replaces it.
        if (::link(QFile::encodeName(a->m_destino).constData(), QFile::encodeName(guardado).constData()) != 0) {
            const int erro = errno;
            for (const Anterior& x : anteriores) QFile::remove(x.guardado);
            for (ArquivoAtomico* b : arquivos) b->descarta();
            falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(a->m_destino, MotivoErroSistema(erro)));
        }
        anteriores.push_back({a->m_destino, guardado});
    }
    // Each rename is a single step but the set is not: a reader may briefly see new files beside
    // old ones. If the third of three fails, the first two are undone.
    for (ArquivoAtomico* a : arquivos) {
        if (std::rename(QFile::encodeName(a->m_temporario).constData(), QFile::encodeName(a->m_destino).constData()) != 0) {
            const int erro = errno;
            desfaz();
            falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(a->m_destino, MotivoErroSistema(erro)));
        }
        // Added only after its rename worked, so desfaz never deletes a target that still holds
        // the old file.
        colocados.push_back(a);
    }
    // From here on there is no way back, which is why the old copies go only once every new file
    // is in place.
    for (const Anterior& x : anteriores) QFile::remove(x.guardado);
    for (ArquivoAtomico* a : arquivos) {
        a->m_confirmado = true;
        if (a->m_sincronia == Sincronia::Disco) sincronizaPasta(QFileInfo(a->m_destino).absolutePath());
    }
}
