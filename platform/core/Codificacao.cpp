#include "platform/core/Codificacao.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

class Conversor {
public:
    Conversor(const char* para, const char* de) : m_cd(iconv_open(para, de))
    {
        if (m_cd == (iconv_t)-1)
            throw std::runtime_error(std::string("Codificação desconhecida: ") + para + " / " + de);
    }
    ~Conversor() { iconv_close(m_cd); }
    Conversor(const Conversor&) = delete;
    Conversor& operator=(const Conversor&) = delete;

    // Converts one character at a time when a character cannot be represented.
    QByteArray converte(const QByteArray& entrada, const QByteArray& substituto, int larguraEntrada)
    {
        QByteArray saida;
        saida.reserve(entrada.size() + 16);
        char* in = const_cast<char*>(entrada.constData());
        size_t inLeft = size_t(entrada.size());
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            size_t r = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            saida.append(buffer, int(out - buffer));
            if (r == (size_t)-1) {
                if (errno == E2BIG) continue;
                // Unrepresentable or invalid: write the substitute and skip one source unit.
                saida.append(substituto);
                size_t pulo = std::min<size_t>(inLeft, size_t(larguraEntrada));
                if (larguraEntrada == 2 && inLeft >= 4) {
                    // Surrogate pair in UTF-16: skip both halves.
                    ushort u = *reinterpret_cast<const ushort*>(in);
                    if (u >= 0xD800 && u <= 0xDBFF) pulo = 4;
                }
                in += pulo;
                inLeft -= pulo;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return saida;
    }

private:
    iconv_t m_cd;
};

} // namespace

namespace Codificacao {

QByteArray paraCodificacao(const QString& texto, const char* codificacao, char substituto)
{
    Conversor c(codificacao, "UTF-16LE");
    QByteArray entrada(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    return c.converte(entrada, QByteArray(1, substituto), 2);
}

QString deCodificacao(const QByteArray& bytes, const char* codificacao)
{
    Conversor c("UTF-16LE", codificacao);
    QByteArray saida = c.converte(bytes, QByteArray("\xFD\xFF", 2), 1);
    return QString(reinterpret_cast<const QChar*>(saida.constData()), saida.size() / 2);
}

namespace {

// Whether Latin-1 bytes hold a C1 control (0x80-0x9F), a code Windows-1252 gives to other
// characters. Eight bytes at a time: a register export converts megabytes.
bool temControleC1(const QByteArray& bytes)
{
    constexpr quint64 altos = 0xE0E0E0E0E0E0E0E0ULL, c1 = 0x8080808080808080ULL, uns = 0x0101010101010101ULL;
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x;
        std::memcpy(&x, p + i, 8);
        const quint64 y = (x & altos) ^ c1;   // a zero byte where the byte is 100xxxxx
        if ((y - uns) & ~y & c1) return true;
    }
    for (; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xE0) == 0x80) return true;
    return false;
}

} // namespace

QByteArray paraWindows1252(const QString& texto, char substituto)
{
    // Windows-1252 keeps the code of every character below U+0080 and from U+00A0 to U+00FF (the
    // accented letters): such a text, the usual one, needs no converter.
    if (QtPrivate::isLatin1(QStringView(texto))) {
        QByteArray bytes = texto.toLatin1();
        if (!temControleC1(bytes)) return bytes;
    }
    return paraCodificacao(texto, "WINDOWS-1252", substituto);
}

QString deWindows1252(const QByteArray& bytes)
{
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0) return deCodificacao(bytes, "WINDOWS-1252");
    }
    return QString::fromLatin1(bytes);
}

} // namespace Codificacao
