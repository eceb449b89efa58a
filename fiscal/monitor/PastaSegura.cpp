/*
 * Works on files beneath one folder through a descriptor held in m_fd, so later calls start from
 * the opened folder itself and not from its path text. A relative path is split by partesDe,
 * abrePai walks down to the folder holding the last name, and the caller then acts on that name
 * with an *at system call. Writing goes through preparaGravacao and then confirmaGravacao, which
 * grava runs in turn. Reading goes through abreArquivo, whose descriptor le drains. Inner failures
 * are thrown by falha; tipo, modificado, remove and nomes turn them into a plain "nothing there"
 * result.
 */
#include "fiscal/monitor/PastaSegura.h"

#include "platform/core/ArquivoAtomico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace monitor {

namespace {

[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

QByteArray nativo(const QString& nome) { return QFile::encodeName(nome); }

// Owns one descriptor and closes it on leaving the scope, also when falha throws halfway through a
// walk or a write. Copying is deleted because two owners would close the same number twice, and
// the second close could hit an unrelated file opened in between.
struct Descritor {
    int fd = -1;
    explicit Descritor(int f = -1) : fd(f) {}
    ~Descritor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    // Gives the descriptor up to the caller: fd becomes -1, so the destructor has nothing left to
    // close.
    int solta()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// The final "/" makes a prefix test stop at a whole name: "/dados/notas/" is no prefix of
// "/dados/notas2/a.xml". The root "/" already ends in one and stays as it is.
QString comBarra(QString p)
{
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

} // namespace

PastaSegura::PastaSegura(const QString& caminhoLocal)
{
    const QString limpo = QDir::cleanPath(caminhoLocal);
    // The result is not looked at here, because a folder that could not be created makes the open
    // below fail with the system's reason.
    QDir().mkpath(limpo);
    // There is no O_NOFOLLOW here, unlike in abrePai, since the configured folder may itself be a
    // link.
    m_fd = ::open(nativo(limpo).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        falha(QStringLiteral("Não foi possível abrir a pasta %1: %2.").arg(limpo, MotivoErroSistema(errno)));
    m_configurado = comBarra(limpo);
    const QString real = QFileInfo(limpo).canonicalFilePath();
    // Falls back to the configured name when the real one cannot be resolved, so m_raiz is not
    // left empty.
    m_raiz = comBarra(real.isEmpty() ? limpo : real);
}

PastaSegura::~PastaSegura()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source must lose its descriptor, or both destructors would close it. Its texts stay, but
// aberta() turns false.
PastaSegura::PastaSegura(PastaSegura&& o) noexcept : m_fd(o.m_fd), m_configurado(o.m_configurado), m_raiz(o.m_raiz) { o.m_fd = -1; }

PastaSegura& PastaSegura::operator=(PastaSegura&& o) noexcept
{
    // Without this test, a self-move would close the descriptor and then keep its dead number.
    if (this != &o) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = o.m_fd;
        m_configurado = o.m_configurado;
        m_raiz = o.m_raiz;
        o.m_fd = -1;
    }
    return *this;
}

// Tries the configured name first and then the real one. With base "/dados/notas/", the path
// "/dados/notas/xml/a.xml" gives "xml/a.xml". The folder itself also passes the prefix test,
// thanks to the added "/", but gives empty text, the same answer as a path outside.
QString PastaSegura::relativo(const QString& caminhoLocal) const
{
    const QString c = QDir::cleanPath(caminhoLocal);
    for (const QString& base : {m_configurado, m_raiz})
        if (!base.isEmpty() && (c + QLatin1Char('/')).startsWith(base))
            return c.mid(base.size());
    return {};
}

// Splits on both separators and drops empty names, so "xml\2024//a.xml" becomes xml, 2024, a.xml,
// and a leading "/" does not make the path absolute. The dots are refused as whole names, so a
// name such as ".a.tmp" passes.
QStringList PastaSegura::partesDe(const QString& relativo)
{
    QString r = relativo;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList partes = r.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (partes.isEmpty())
        falha(QStringLiteral("Nome de arquivo vazio"));
    for (const QString& p : partes)
        if (p == QLatin1String(".") || p == QLatin1String(".."))
            falha(QStringLiteral("Caminho fora da pasta do monitor: %1").arg(relativo));
    return partes;
}

int PastaSegura::abrePai(const QStringList& partes, bool criar) const
{
    if (m_fd < 0)
        falha(QStringLiteral("Pasta do monitor não aberta"));
    // The walk works on a duplicate because each step closes the folder it leaves, and m_fd has to
    // stay open. With a single name in partes the loop does not run and this duplicate is the
    // result.
    Descritor atual(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
    for (int i = 0; i + 1 < partes.size(); ++i) {
        const QByteArray nome = nativo(partes[i]);
        int prox = ::openat(atual.fd, nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (prox < 0 && errno == ENOENT && criar) {
            // EEXIST is accepted because another process may have created the folder since the
            // failed open. The second openat applies the same no-link rule to whatever is there
            // now.
            if (::mkdirat(atual.fd, nome.constData(), 0777) != 0 && errno != EEXIST)
                falha(QStringLiteral("Não foi possível criar a pasta %1: %2.").arg(partes.mid(0, i + 1).join(QLatin1Char('/')), MotivoErroSistema(errno)));
            prox = ::openat(atual.fd, nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (prox < 0) {
            // Saved at once, since the calls that follow may overwrite errno.
            const int erro = errno;
            const QString caminho = partes.mid(0, i + 1).join(QLatin1Char('/'));
            // A link refused by O_NOFOLLOW together with O_DIRECTORY can be reported under either
            // code, so fstatat is asked which case it is, for the message alone.
            if (erro == ELOOP || erro == ENOTDIR) {
                struct stat st;
                if (::fstatat(atual.fd, nome.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                    falha(QStringLiteral("%1 é uma ligação simbólica: recusado").arg(caminho));
                falha(QStringLiteral("%1 não é uma pasta").arg(caminho));
            }
            falha(QStringLiteral("Não foi possível abrir a pasta %1: %2.").arg(caminho, MotivoErroSistema(erro)));
        }
        ::close(atual.fd);
        atual.fd = prox;
    }
    return atual.solta();
}

QString PastaSegura::motivoRecusa(mode_t modo, nlink_t ligacoes)
{
    if (S_ISLNK(modo))
        return QStringLiteral("é uma ligação simbólica");
    if (S_ISDIR(modo))
        return QStringLiteral("é uma pasta");
    if (S_ISFIFO(modo))
        return QStringLiteral("é um pipe");
    if (S_ISCHR(modo) || S_ISBLK(modo))
        return QStringLiteral("é um dispositivo");
    if (S_ISSOCK(modo))
        return QStringLiteral("é um socket");
    if (!S_ISREG(modo))
        return QStringLiteral("não é um arquivo comum");
    // A second hard link could belong to a file kept elsewhere, which O_NOFOLLOW does not notice.
    // A count of 0, a file whose last name was removed after it was opened, is refused as well.
    if (ligacoes != 1)
        return QStringLiteral("tem mais de um nome (ligação física)");
    return {};
}

// A refused path such as "../a" or a missing folder on the way also ends as Nenhum, through the
// catch.
PastaSegura::Tipo PastaSegura::tipo(const QString& relativo) const
{
    try {
        const QStringList partes = partesDe(relativo);
        Descritor pai(abrePai(partes, false));
        struct stat st;
        if (::fstatat(pai.fd, nativo(partes.last()).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Tipo::Nenhum;
        if (S_ISLNK(st.st_mode))
            return Tipo::Ligacao;
        if (S_ISDIR(st.st_mode))
            return Tipo::Pasta;
        return S_ISREG(st.st_mode) ? Tipo::Arquivo : Tipo::Outro;
    } catch (const std::runtime_error&) {
        return Tipo::Nenhum;
    }
}

qint64 PastaSegura::modificado(const QString& relativo) const
{
    try {
        const QStringList partes = partesDe(relativo);
        Descritor pai(abrePai(partes, false));
        struct stat st;
        if (::fstatat(pai.fd, nativo(partes.last()).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return 0;
        // Seconds and nanoseconds are joined into milliseconds, dropping the rest: 5 s and
        // 250999999 ns give 5250.
        return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    } catch (const std::runtime_error&) {
        return 0;
    }
}

// Looks at the name, judges it, opens it and then checks the opened file again. Refusals of the
// file itself return -1 with the reason in motivo, which must not be null; a bad path or an
// unreachable folder throws instead. On success motivo is left empty.
int PastaSegura::abreArquivo(const QString& relativo, qint64 limite, QString* motivo) const
{
    const QStringList partes = partesDe(relativo);
    Descritor pai(abrePai(partes, false));
    const QByteArray nome = nativo(partes.last());
    struct stat antes;
    if (::fstatat(pai.fd, nome.constData(), &antes, AT_SYMLINK_NOFOLLOW) != 0) {
        *motivo = QStringLiteral("não encontrado");
        return -1;
    }
    // Judged before opening: a device or a pipe is never opened at all.
    *motivo = motivoRecusa(antes.st_mode, antes.st_nlink);
    if (!motivo->isEmpty())
        return -1;
    if (antes.st_size > limite) {
        *motivo = QStringLiteral("tem %1 bytes, acima do limite de %2").arg(antes.st_size).arg(limite);
        return -1;
    }
    // O_NONBLOCK keeps the open from hanging if a pipe took the name after the check above, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    Descritor fd(::openat(pai.fd, nome.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0) {
        *motivo = errno == ELOOP ? QStringLiteral("é uma ligação simbólica") : MotivoErroSistema(errno);
        return -1;
    }
    // The same file after opening: nothing swapped in between.
    struct stat depois;
    // Device and inode together identify a file, so a different pair means the name now leads to
    // another one. The kind and link count are then judged again, as a link may have been added
    // meanwhile.
    if (::fstat(fd.fd, &depois) != 0 || depois.st_dev != antes.st_dev || depois.st_ino != antes.st_ino) {
        *motivo = QStringLiteral("foi trocado durante a leitura");
        return -1;
    }
    *motivo = motivoRecusa(depois.st_mode, depois.st_nlink);
    if (!motivo->isEmpty())
        return -1;
    return fd.solta();
}

QByteArray PastaSegura::le(const QString& relativo, qint64 limite) const
{
    QString motivo;
    Descritor fd(abreArquivo(relativo, limite, &motivo));
    if (fd.fd < 0)
        falha(QStringLiteral("Arquivo %1 recusado: %2").arg(relativo, motivo));
    QByteArray dados;
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(fd.fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            falha(QStringLiteral("Não foi possível ler %1: %2.").arg(relativo, MotivoErroSistema(errno)));
        if (n == 0)
            break;
        dados.append(bloco, n);
        // The size checked on opening may be outdated, so the total is compared after each block.
        // Exactly limite bytes are accepted, and memory use exceeds the limit by at most one
        // block.
        if (dados.size() > limite)   // grew while being read
            falha(QStringLiteral("Arquivo %1 recusado: passou do limite de %2 bytes").arg(relativo).arg(limite));
    }
    return dados;
}

void PastaSegura::grava(const QString& relativo, const QByteArray& bytes) const
{
    const QString temporario = preparaGravacao(relativo, bytes);
    try {
        confirmaGravacao(relativo, temporario);
    } catch (const std::runtime_error&) {
        // The temporary file lies beside the target, so its path is that of the target with the
        // last name replaced. remove reports failure by its result, so the first error is the one
        // rethrown.
        QStringList partes = partesDe(relativo);
        partes.last() = temporario;
        remove(partes.join(QLatin1Char('/')));
        throw;
    }
}

// The temporary name looks like ".a.xml.1234.0a1b2c3d4e5f.tmp", with process number and random
// part keeping writers apart. O_EXCL refuses a name that already exists, links included. Empty
// bytes skip the loop and give an empty file.
QString PastaSegura::preparaGravacao(const QString& relativo, const QByteArray& bytes) const
{
    const QStringList partes = partesDe(relativo);
    Descritor pai(abrePai(partes, true));
    const QString nomeTemporario = QLatin1Char('.') + partes.last() + QLatin1Char('.') + QString::number(::getpid()) + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
    const QByteArray temporario = nativo(nomeTemporario);
    Descritor fd(::openat(pai.fd, temporario.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.fd < 0)
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(relativo, MotivoErroSistema(errno)));
    // Takes the error by value, because close and unlinkat may change errno before the message is
    // built. It ends by throwing, so the code after a call to it does not run.
    auto desiste = [&](int erro) {
        ::close(fd.solta());
        ::unlinkat(pai.fd, temporario.constData(), 0);
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(relativo, MotivoErroSistema(erro)));
    };
    const char* p = bytes.constData();
    qint64 resta = bytes.size();
    while (resta > 0) {
        // A write may take fewer bytes than asked, so the pointer and the remainder advance by
        // what was accepted.
        const ssize_t n = ::write(fd.fd, p, size_t(resta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            desiste(n < 0 ? errno : EIO);
        p += n;
        resta -= n;
    }
    // The contents go to disk before confirmaGravacao gives them the final name, so a crash should
    // not leave that name on a half-stored file.
    if (::fsync(fd.fd) != 0)
        desiste(errno);
    // Closing can still report a write error. The descriptor is already given up by then, so the
    // close inside desiste receives -1 and does nothing.
    if (::close(fd.solta()) != 0)
        desiste(errno);
    return nomeTemporario;
}

// Expects the same relativo as in preparaGravacao and the bare name it returned, since temporario
// is not split or checked here.
void PastaSegura::confirmaGravacao(const QString& relativo, const QString& temporario) const
{
    const QStringList partes = partesDe(relativo);
    Descritor pai(abrePai(partes, true));
    const QByteArray nome = nativo(partes.last());
    const QByteArray temp = nativo(temporario);
    // A name taken by a folder is not replaced (renameat refuses it); a link at the name is
    // replaced by the file, its target untouched.
    struct stat st;
    if (::fstatat(pai.fd, nome.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: o nome é de uma pasta.").arg(relativo));
    // Both names are resolved from one folder descriptor, and the rename replaces the target in a
    // single step: readers find the old file or the new one. The fsync after it asks for the
    // folder entry to be stored too.
    if (::renameat(pai.fd, temp.constData(), pai.fd, nome.constData()) != 0)
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(relativo, MotivoErroSistema(errno)));
    ::fsync(pai.fd);
}

bool PastaSegura::remove(const QString& relativo) const
{
    try {
        const QStringList partes = partesDe(relativo);
        Descritor pai(abrePai(partes, false));
        // With flags 0 a folder is not removed, so the answer for one is false.
        return ::unlinkat(pai.fd, nativo(partes.last()).constData(), 0) == 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Returns names in the order the system lists them, unsorted, and leaves out just "." and "..".
// Temporary files of a write in progress can therefore appear.
QStringList PastaSegura::nomes(const QString& subpasta) const
{
    int fd = -1;
    if (subpasta.isEmpty()) {
        // The duplicate shares its reading position with m_fd, so without the rewinddir below a
        // second listing would start where the first ended and come back empty.
        fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    } else {
        try {
            QStringList partes = partesDe(subpasta);
            // abrePai opens every name but the last, so a filler is added to make it open subpasta
            // itself. The filler is not looked up.
            partes.append(QStringLiteral("x"));
            fd = abrePai(partes, false);
        } catch (const std::runtime_error&) {
            return {};
        }
    }
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        // fdopendir takes over the descriptor when it succeeds and closedir closes it; after a
        // failure it is still ours to close.
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    ::rewinddir(d);
    QStringList r;
    while (const dirent* e = ::readdir(d)) {
        const QString n = QFile::decodeName(e->d_name);
        if (n != QLatin1String(".") && n != QLatin1String(".."))
            r.append(n);
    }
    ::closedir(d);
    return r;
}

} // namespace monitor
