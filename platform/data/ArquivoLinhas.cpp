#include "platform/data/ArquivoLinhas.h"

#include "platform/data/ErroDados.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString textoFalhaLeitura()
{
    return QStringLiteral("Não foi possível ler as linhas da lista guardadas no arquivo temporário.");
}

} // namespace

ArquivoLinhas::~ArquivoLinhas()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool ArquivoLinhas::abre()
{
    // The user's cache folder first: the temporary folder may live in memory (tmpfs), which is
    // what the file is there to spare.
    QStringList pastas;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir(cache).exists()) pastas << cache;
    pastas << QDir::tempPath();   // empty when TMPDIR names no folder
    for (const QString& p : pastas) {
        if (p.isEmpty()) continue;
        const QByteArray pasta = QFile::encodeName(p);
#ifdef O_TMPFILE
        // A file with no name: nothing is left behind whatever happens to the program.
        m_fd = ::open(pasta.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
        if (m_fd < 0) {
            QByteArray modelo = pasta + "/balcora-linhas-XXXXXX";
            m_fd = ::mkostemp(modelo.data(), O_CLOEXEC);   // readable by its user only
            if (m_fd >= 0) ::unlink(modelo.constData());
        }
        if (m_fd >= 0) return true;
    }
    return false;
}

bool ArquivoLinhas::descarrega()
{
    const char* p = m_escrita.constData();
    std::size_t falta = std::size_t(m_escrita.size());
    uint64_t onde = m_gravado;
    while (falta > 0) {
        const ssize_t n = ::pwrite(m_fd, p, falta, off_t(onde));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;   // the rows stay in the buffer, readable from there
        p += n;
        falta -= std::size_t(n);
        onde += uint64_t(n);
    }
    m_gravado += uint64_t(m_escrita.size());
    m_escrita.clear();
    return true;
}

int64_t ArquivoLinhas::acrescenta(const char* dados, uint32_t bytes)
{
    if (m_falhou) return -1;
    if (m_fd < 0 && !abre()) {
        m_falhou = true;
        return -1;
    }
    const uint64_t noBloco = m_fim % TamanhoBloco;
    if (noBloco != 0 && noBloco + bytes > TamanhoBloco) {
        // The row goes to the next block: this one is complete.
        m_escrita.append(qsizetype(TamanhoBloco - noBloco), '\0');
        m_fim += TamanhoBloco - noBloco;
        if (!descarrega()) {
            m_falhou = true;
            return -1;
        }
    }
    const uint64_t posicao = m_fim;
    m_escrita.append(dados, qsizetype(bytes));
    m_fim += bytes;
    if (bytes > TamanhoBloco && m_fim % TamanhoBloco != 0) {
        // A row larger than a block: the next row starts on a block of its own.
        m_escrita.append(qsizetype(TamanhoBloco - m_fim % TamanhoBloco), '\0');
        m_fim += TamanhoBloco - m_fim % TamanhoBloco;
    }
    if (std::size_t(m_escrita.size()) >= TamanhoBloco && !descarrega()) m_falhou = true;   // what was written stays readable
    return int64_t(posicao);
}

void ArquivoLinhas::leDoDisco(uint64_t posicao, char* destino, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::pread(m_fd, destino, bytes, off_t(posicao));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ErroDados(textoFalhaLeitura());
        destino += n;
        bytes -= std::size_t(n);
        posicao += uint64_t(n);
    }
}

const char* ArquivoLinhas::le(uint64_t posicao)
{
    if (posicao >= m_fim) throw ErroDados(textoFalhaLeitura());
    if (posicao >= m_gravado) return m_escrita.constData() + (posicao - m_gravado);
    const uint64_t indice = posicao / TamanhoBloco;
    Bloco* b = nullptr;
    for (Bloco& x : m_blocos)
        if (x.indice == indice) b = &x;
    if (!b) {
        b = &m_blocos[0];
        for (Bloco& x : m_blocos)
            if (x.uso < b->uso) b = &x;
        b->indice = UINT64_MAX;
        b->dados.resize(TamanhoBloco);
        leDoDisco(indice * TamanhoBloco, b->dados.data(), TamanhoBloco);
        b->indice = indice;
    }
    b->uso = ++m_usos;
    const std::size_t noBloco = std::size_t(posicao % TamanhoBloco);
    const char* linha = b->dados.data() + noBloco;
    uint32_t bytes;
    std::memcpy(&bytes, linha, sizeof bytes);
    if (noBloco + bytes <= TamanhoBloco) return linha;
    // Larger than a block: read on its own.
    if (posicao + bytes > m_gravado) throw ErroDados(textoFalhaLeitura());
    m_grande.resize(bytes);
    leDoDisco(posicao, m_grande.data(), bytes);
    return m_grande.data();
}
