/*
 * Turns Windows-1252 bytes into UTF-16 for reading and UTF-16 into printable ASCII for writing,
 * through lookup tables built on first use. Both directions give one unit of output for one of
 * input, which lets them address both sides by the same index and keeps fixed columns in place.
 * Each has a short path for plain ASCII, so the tables are read only for the other characters.
 */
#include "finance/cobranca/Cp1252.h"

#include "platform/core/Codificacao.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Cobranca {

namespace {

// The ASCII character of every character up to U+024F, and of the typographic signs above it.
char asciiDe(char16_t c)
{
    static const std::array<char, 0x250> tabela = [] {
        std::array<char, 0x250> t{};
        for (char16_t c = 0; c < t.size(); ++c) {
            t[c] = ' ';
            if (c >= 0x20 && c < 0x7F) {
                t[c] = char(c);
                continue;
            }
            // Signs and controls below U+00C0 stay blank here; those with an ASCII cousin are set
            // after the loop.
            if (c < 0xC0) continue;
            const QString d = QChar(c).decomposition();
            // "ã" decomposes into "a" and a tilde, and the first character alone is kept; a letter
            // that does not begin with an ASCII one stays blank.
            if (!d.isEmpty() && d[0].unicode() >= 0x20 && d[0].unicode() < 0x7F && d[0].isLetter()) t[c] = char(d[0].unicode());
        }
        for (char16_t c : {u'º', u'ª', u'°', u'·'}) t[c] = '.';
        for (char16_t c : {u'«', u'»'}) t[c] = '"';
        for (char16_t c : {u'´', u'`'}) t[c] = '\'';
        for (char16_t c : {u'Ø', u'Œ'}) t[c] = 'O';
        for (char16_t c : {u'ø', u'œ'}) t[c] = 'o';
        t[u'Æ'] = 'A';
        t[u'æ'] = 'a';
        for (char16_t c : {u'Đ', u'Ð'}) t[c] = 'D';
        for (char16_t c : {u'đ', u'ð'}) t[c] = 'd';
        t[u'Ł'] = 'L';
        t[u'ł'] = 'l';
        t[u'ß'] = 's';
        t[u'ı'] = 'i';
        t[u'§'] = 'S';
        t[u'¢'] = 'C';
        t[u'£'] = 'L';
        t[u'¥'] = 'Y';
        t[u'©'] = 'C';
        t[u'®'] = 'R';
        t[u'¹'] = '1';
        t[u'²'] = '2';
        t[u'³'] = '3';
        for (char16_t c : {u'¼', u'½', u'¾', u'÷'}) t[c] = '/';
        t[u'×'] = 'X';
        t[u'¡'] = '!';
        t[u'¿'] = '?';
        t[u'¦'] = '|';
        t[u'¬'] = '-';
        t[u'±'] = '+';
        return t;
    }();
    if (c < tabela.size()) return tabela[c];
    if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212) return '-';
    if ((c >= 0x2018 && c <= 0x201B) || c == 0x2032) return '\'';
    if ((c >= 0x201C && c <= 0x201F) || c == 0x2033) return '"';
    if (c == 0x2026 || c == 0x2022 || c == 0x2219) return '.';
    if (c == 0x20AC) return 'E';
    if (c == 0x2122) return 'T';
    // Half of a surrogate pair ends here too, so a character outside the basic plane becomes two
    // blanks.
    return ' ';
}

} // namespace

void deCp1252(QByteArrayView bytes, QString& saida)
{
    static const std::array<char16_t, 128> altos = [] {
        std::array<char16_t, 128> t{};
        for (int b = 0x80; b < 0x100; ++b) {
            const QString s = Codificacao::deWindows1252(QByteArray(1, char(b)));
            t[size_t(b - 0x80)] = s.size() == 1 ? s[0].unicode() : u'\uFFFD';
        }
        return t;
    }();
    // Widened as Latin-1 by the library's vectorised conversion, into the buffer kept from line to
    // line; then the bytes above 0x7F (none in most lines, found eight at a time) are put right.
    saida.resize(0);
    saida.append(QLatin1StringView(bytes.data(), bytes.size()));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    char16_t* out = nullptr;
    for (qsizetype i = 0; i < n;) {
        if (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, in + i, 8);
            // Tests the top bit of eight bytes at once, whatever the byte order; a block with none
            // set needs no repair.
            if (!(w & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        // This loop moves i itself: 20 bytes are taken from 0, 8 and 16, the last step covering
        // four.
        for (const qsizetype ate = std::min(n, i + 8); i < ate; ++i)
            if (in[i] >= 0x80) {
                // data() may detach the string, so it is called once and only when a high byte
                // turns up; nothing resizes the text afterwards, which keeps the pointer good.
                if (!out) out = reinterpret_cast<char16_t*>(saida.data());
                out[i] = altos[in[i] - 0x80];
            }
    }
}

void paraAscii(QStringView texto, QByteArray& saida, QByteArrayView fim)
{
    const qsizetype inicio = saida.size(), n = texto.size();
    // Grows by doubling: a file of lines appended one by one is copied a few times at most.
    if (saida.capacity() < inicio + n + fim.size()) saida.reserve(std::max<qsizetype>(2 * saida.capacity(), inicio + n + fim.size()));
    saida.resize(inicio + n + fim.size());
    char* out = saida.data() + inicio;
    const char16_t* in = reinterpret_cast<const char16_t*>(texto.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        out[i] = c >= 0x20 && c < 0x7F ? char(c) : asciiDe(c);
    }
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!fim.isEmpty()) std::memcpy(out + n, fim.data(), size_t(fim.size()));
}

} // namespace Cobranca
