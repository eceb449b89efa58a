#include "platform/core/TextosIndexados.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TEXTOS_INDEXADOS_SIMD 1
#endif

namespace {

// Where `termo` (two characters or more) first starts in h[de, n), or -1. The places where both its
// first and its last character stand are found many characters at once; only those are compared
// whole (the register's names are read through several times faster than one character at a time).
#ifdef TEXTOS_INDEXADOS_SIMD
// The first of the places in `bits` (two bits a character, from h[i]) where the whole term stands.
inline qsizetype confere(const char16_t* h, qsizetype i, unsigned bits, const char16_t* t, qsizetype m)
{
    for (; bits; bits &= bits - 1, bits &= bits - 1) {
        const qsizetype j = i + __builtin_ctz(bits) / 2;
        if (std::memcmp(h + j + 1, t + 1, size_t(m - 2) * sizeof(char16_t)) == 0) return j;
    }
    return -1;
}

// What is left after the last whole block, one character at a time.
inline qsizetype achaNoResto(const char16_t* h, qsizetype i, qsizetype fim, const char16_t* t, qsizetype m)
{
    for (; i < fim; ++i)
        if (h[i] == t[0] && std::memcmp(h + i, t, size_t(m) * sizeof(char16_t)) == 0) return i;
    return -1;
}

__attribute__((target("avx2"))) qsizetype achaAvx2(const char16_t* h, qsizetype n, qsizetype de, const char16_t* t, qsizetype m)
{
    const __m256i primeiro = _mm256_set1_epi16(short(t[0])), ultimo = _mm256_set1_epi16(short(t[m - 1]));
    const qsizetype fim = n - m + 1;   // the last place a term can start, plus one
    qsizetype i = de;
    for (; i + 16 <= fim; i += 16) {
        const __m256i a = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i)), primeiro);
        const __m256i b = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + m - 1)), ultimo);
        if (const unsigned bits = unsigned(_mm256_movemask_epi8(_mm256_and_si256(a, b))))
            if (const qsizetype j = confere(h, i, bits, t, m); j >= 0) return j;
    }
    return achaNoResto(h, i, fim, t, m);
}

qsizetype achaSse2(const char16_t* h, qsizetype n, qsizetype de, const char16_t* t, qsizetype m)
{
    const __m128i primeiro = _mm_set1_epi16(short(t[0])), ultimo = _mm_set1_epi16(short(t[m - 1]));
    const qsizetype fim = n - m + 1;
    qsizetype i = de;
    for (; i + 8 <= fim; i += 8) {
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), primeiro);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1)), ultimo);
        if (const unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(a, b))))
            if (const qsizetype j = confere(h, i, bits, t, m); j >= 0) return j;
    }
    return achaNoResto(h, i, fim, t, m);
}
#endif

// Where `termo` first starts in `texto` from `de` on, or -1.
qsizetype acha(QStringView texto, qsizetype de, QStringView termo)
{
    const qsizetype n = texto.size(), m = termo.size();
    if (m > n - de) return -1;
    if (m < 2) return m == 0 ? de : texto.indexOf(termo.front(), de);
#ifdef TEXTOS_INDEXADOS_SIMD
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const auto* h = reinterpret_cast<const char16_t*>(texto.data());
    const auto* t = reinterpret_cast<const char16_t*>(termo.data());
    return avx2 ? achaAvx2(h, n, de, t, m) : achaSse2(h, n, de, t, m);
#else
    return texto.indexOf(termo, de);
#endif
}

} // namespace

void TextosIndexados::limpa()
{
    m_texto.clear();
    m_dono.reset();
    m_inicios.clear();
    m_emprestados = nullptr;
    m_quantos = 0;
}

void TextosIndexados::reserva(qsizetype textos, qsizetype caracteres)
{
    m_inicios.reserve(size_t(textos));
    m_texto.reserve(caracteres + textos);
}

void TextosIndexados::acrescenta(QStringView texto)
{
    if (m_dono) {
        // Texts read where another holds them: copied here before one is added.
        m_texto = QString(m_texto.constData(), m_texto.size());
        const char* inicios = m_emprestados;
        m_inicios.resize(size_t(m_quantos));
        if (m_quantos > 0) std::memcpy(m_inicios.data(), inicios, size_t(m_quantos) * 4);
        m_emprestados = nullptr;
        m_dono.reset();
    }
    if (m_texto.size() > qsizetype(std::numeric_limits<quint32>::max())) throw std::length_error("textos longos demais para o índice");
    m_inicios.push_back(quint32(m_texto.size()));
    ++m_quantos;
    m_texto += texto;
    m_texto += QChar(FimDoTexto);
}

// Whether `quantos` starts laid out as `inicios` are the starts of texts that fill `conteudo`, the
// last closed at its end and, unless the caller checks them (`fechos`), each other closed where the
// next starts.
bool TextosIndexados::fechados(QStringView conteudo, const char* inicios, qsizetype quantos, Fechos fechos)
{
    if (quantos == 0) return conteudo.isEmpty();
    const qsizetype tamanho = conteudo.size();
    if (inicioEm(inicios, 0) != 0 || tamanho == 0 || conteudo.back() != QChar(FimDoTexto)) return false;
    const char16_t* c = conteudo.utf16();
    const bool confere = fechos == Fechos::Confere;
    qsizetype anterior = 0;
    for (qsizetype i = 1; i < quantos; ++i) {
        const qsizetype s = inicioEm(inicios, i);
        if (s <= anterior || s >= tamanho || (confere && !fechadoAntes(c, s))) return false;
        anterior = s;
    }
    return true;
}

bool TextosIndexados::defineConteudo(QString conteudo, std::vector<quint32> inicios)
{
    limpa();
    const qsizetype quantos = qsizetype(inicios.size());
    if (!fechados(conteudo, reinterpret_cast<const char*>(inicios.data()), quantos, Fechos::Confere)) return false;
    m_texto = std::move(conteudo);
    m_inicios = std::move(inicios);
    m_quantos = quantos;
    return true;
}

bool TextosIndexados::defineConteudo(QStringView conteudo, QByteArrayView inicios, std::shared_ptr<const void> dono, Fechos fechos)
{
    limpa();
    const qsizetype quantos = inicios.size() / 4;
    if (inicios.size() % 4 != 0 || !fechados(conteudo, inicios.data(), quantos, fechos)) return false;
    m_texto = QString::fromRawData(reinterpret_cast<const QChar*>(conteudo.utf16()), conteudo.size());
    m_dono = std::move(dono);
    m_emprestados = inicios.data();
    m_quantos = quantos;
    return true;
}

QStringView TextosIndexados::texto(qsizetype i) const
{
    const char* inicios = bytesDosInicios();
    const qsizetype inicio = inicioEm(inicios, i);
    const qsizetype fim = i + 1 < m_quantos ? inicioEm(inicios, i + 1) : m_texto.size();
    return QStringView(m_texto).mid(inicio, fim - inicio - 1);
}

// The text holding a position of the string, looked for from text `desde` on. A text found is
// mostly a few texts past the one before: the range is widened from `desde` in growing steps, then
// halved, so a common term costs a few steps a text found instead of a search of every start.
qsizetype TextosIndexados::textoEm(qsizetype posicao, qsizetype desde) const
{
    const char* inicios = bytesDosInicios();
    qsizetype de = desde, ate = desde;
    for (qsizetype passo = 1; ate != m_quantos && inicioEm(inicios, ate) <= posicao; passo *= 2) {
        de = ate;
        ate = m_quantos - ate > passo ? ate + passo : m_quantos;
    }
    // The text before the first start above `posicao` in [de, ate).
    return primeiroAcima(inicios, de, ate, posicao) - 1;
}

std::vector<qsizetype> TextosIndexados::Procura(const QStringList& termos, bool todos, const std::function<bool(qsizetype)>& aceita,
                                                qsizetype limite) const
{
    return Percurso(*this, termos, todos).proximos(limite > 0 ? limite : quantidade(), aceita);
}

TextosIndexados::Percurso::Percurso(const TextosIndexados& textos, QStringList termos, bool todos)
    : m_textos(&textos), m_termos(std::move(termos)), m_todos(todos)
{
    const qsizetype n = m_textos->quantidade();
    if (m_termos.isEmpty()) {
        // With no terms every text holds all of them and none holds any.
        if (!m_todos) m_proximo = n;
        return;
    }
    if (m_todos) {
        // The string is run through for the longest term (the fewest places to check); each text
        // found is then checked for the other terms.
        for (qsizetype i = 1; i < m_termos.size(); ++i)
            if (m_termos[i].size() > m_termos[m_maior].size()) m_maior = i;
        return;
    }
    // Any term: the next text holding each, the first of them taken each time.
    m_seguintes.reserve(size_t(m_termos.size()));
    for (const QString& termo : m_termos) m_seguintes.push_back(seguinte(termo, 0));
}

qsizetype TextosIndexados::Percurso::seguinte(const QString& termo, qsizetype desde) const
{
    const qsizetype n = m_textos->quantidade();
    if (desde >= n) return n;
    const qsizetype pos = acha(QStringView(m_textos->m_texto), m_textos->inicio(desde), termo);
    return pos < 0 ? n : m_textos->textoEm(pos, desde);
}

std::vector<qsizetype> TextosIndexados::Percurso::proximos(qsizetype n, const std::function<bool(qsizetype)>& aceita)
{
    std::vector<qsizetype> achados;
    const qsizetype total = m_textos->quantidade();
    while (qsizetype(achados.size()) < n && m_proximo < total) {
        qsizetype i;
        if (m_termos.isEmpty()) {
            i = m_proximo;
        } else if (m_todos) {
            i = seguinte(m_termos[m_maior], m_proximo);
            if (i >= total) {
                m_proximo = total;
                break;
            }
            bool casa = true;
            for (qsizetype k = 0; casa && k < m_termos.size(); ++k)
                if (k != m_maior) casa = acha(m_textos->texto(i), 0, m_termos[k]) >= 0;
            if (!casa) {
                m_proximo = i + 1;
                continue;
            }
        } else {
            i = *std::min_element(m_seguintes.begin(), m_seguintes.end());
            if (i >= total) {
                m_proximo = total;
                break;
            }
            // Every term found in this text looks on from the next one.
            for (qsizetype k = 0; k < m_termos.size(); ++k)
                if (m_seguintes[size_t(k)] == i) m_seguintes[size_t(k)] = seguinte(m_termos[k], i + 1);
        }
        m_proximo = i + 1;
        if (aceita(i)) achados.push_back(i);
    }
    return achados;
}
