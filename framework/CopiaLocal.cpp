#include "framework/CopiaLocal.h"

#include "framework/ExecutaSql.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/data/CursorFirebird.h"
#include "platform/windows/Caminhos.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <cstring>
#include <future>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Closes every copy: the file ends with the stamp, the sizes, the check and this mark.
constexpr char MarcaCopiaLocal[8] = {'B', 'L', 'C', 'C', 'O', 'P', '0', '2'};
constexpr qsizetype TamanhoFecho = 4 + 8 + 8 + qsizetype(sizeof(MarcaCopiaLocal));

// A check of the bytes that any damage changes (not a secret: a file of the workstation's own).
// The bytes go in blocks of 64, eight words of 8 bytes, each word added to a sum of its own and to
// the neighbour's a product of its halves mixed with a constant and with the block's place. Every
// word changed alone changes a sum for sure; a block moved or several words changed together, all
// but surely. Sums of parts add up to the sums of the whole, so parts of a large copy are summed
// at the same time in two threads (tens of megabytes: the check took as long as the rest of the read).
constexpr quint64 KResumo = 0x9E3779B97F4A7C15ull;
constexpr quint64 ConstantesDoResumo[8] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull,
                                           0x452821E638D01377ull, 0xBE5466CF34E90C6Cull, 0xC0AC29B7C97C50DDull, 0x3F84D5B5B5470917ull};
constexpr qsizetype BlocoDoResumo = 64;

struct SomasDoResumo {
    quint64 s[8] = {};
    SomasDoResumo& operator+=(const SomasDoResumo& o)
    {
        for (int i = 0; i < 8; ++i) s[i] += o.s[i];
        return *this;
    }
};

// The sums of the whole blocks of p[0, n), p being at `lugar` of the bytes checked.
SomasDoResumo somaBlocosDoResumo(const char* p, qsizetype n, quint64 lugar)
{
    SomasDoResumo r;
#if defined(__SSE2__)
    __m128i soma[4], constante[4];
    for (int i = 0; i < 4; ++i) {
        soma[i] = _mm_setzero_si128();
        constante[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ConstantesDoResumo + 2 * i));
    }
    __m128i mistura = _mm_set1_epi64x(qint64(lugar * KResumo));
    const __m128i passo = _mm_set1_epi64x(qint64(quint64(BlocoDoResumo) * KResumo));
    for (qsizetype b = 0; b + BlocoDoResumo <= n; b += BlocoDoResumo) {
        for (int i = 0; i < 4; ++i) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b + 16 * i));
            const __m128i m = _mm_xor_si128(_mm_xor_si128(d, constante[i]), mistura);
            const __m128i produto = _mm_mul_epu32(m, _mm_srli_epi64(m, 32));
            const __m128i trocado = _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2));
            soma[i] = _mm_add_epi64(soma[i], _mm_add_epi64(produto, trocado));
        }
        mistura = _mm_add_epi64(mistura, passo);
    }
    for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(r.s + 2 * i), soma[i]);
#else
    for (qsizetype b = 0; b + BlocoDoResumo <= n; b += BlocoDoResumo) {
        const quint64 mistura = (lugar + quint64(b)) * KResumo;
        for (int l = 0; l < 8; ++l) {
            quint64 d;
            std::memcpy(&d, p + b + 8 * l, 8);
            const quint64 m = d ^ ConstantesDoResumo[l] ^ mistura;
            r.s[l ^ 1] += d;
            r.s[l] += (m & 0xFFFFFFFFu) * (m >> 32);
        }
    }
#endif
    return r;
}

// The whole blocks of a part are summed a piece at a time, each piece checked by `confere` while
// its bytes are still in the processor's cache.
constexpr qsizetype PedacoDoResumo = 16 * 1024;

struct ParteDoResumo {
    SomasDoResumo somas;
    bool aceita = true;
};

// The sums of the whole blocks of p[de, ate).
ParteDoResumo somaParteDoResumo(const char* p, qsizetype de, qsizetype ate, const CopiaLocal::Copia::Confere& confere)
{
    ParteDoResumo r;
    for (qsizetype q = de; q < ate; q += PedacoDoResumo) {
        const qsizetype fim = std::min(q + PedacoDoResumo, ate);
        r.somas += somaBlocosDoResumo(p + q, fim - q, quint64(q));
        if (confere && !confere(q, fim)) {
            r.aceita = false;
            break;
        }
    }
    return r;
}

// The sums of p[0, n): the whole blocks (a large part in another thread), the last bytes as a block
// filled with zeros; `aceita` false when `confere` refused a piece.
ParteDoResumo somasDoResumo(const char* p, qsizetype n, const CopiaLocal::Copia::Confere& confere)
{
    const qsizetype inteiros = n / BlocoDoResumo * BlocoDoResumo;
    ParteDoResumo r;
    if (inteiros >= 8 * 1024 * 1024) {
        const qsizetype metade = inteiros / 2 / PedacoDoResumo * PedacoDoResumo;
        std::future<ParteDoResumo> outra =
            std::async(std::launch::async, [=, &confere] { return somaParteDoResumo(p, metade, inteiros, confere); });
        r = somaParteDoResumo(p, 0, metade, confere);
        const ParteDoResumo segunda = outra.get();
        r.somas += segunda.somas;
        r.aceita = r.aceita && segunda.aceita;
    } else {
        r = somaParteDoResumo(p, 0, inteiros, confere);
    }
    if (inteiros < n) {
        char ultimo[BlocoDoResumo] = {};
        std::memcpy(ultimo, p + inteiros, size_t(n - inteiros));
        r.somas += somaBlocosDoResumo(ultimo, BlocoDoResumo, quint64(inteiros));
        r.aceita = r.aceita && (!confere || confere(inteiros, n));
    }
    return r;
}

// The check of `conteudo` and `carimbo`; nothing when `confere` refused a piece of the content.
std::optional<quint64> resumo(QByteArrayView conteudo, QByteArrayView carimbo, const CopiaLocal::Copia::Confere& confere = {})
{
    auto mistura = [](quint64& x, quint64 w) {
        x = (x ^ w) * KResumo;
        x ^= x >> 29;
    };
    quint64 r = quint64(conteudo.size()) * KResumo;
    for (const QByteArrayView* parte : {&conteudo, &carimbo}) {
        const ParteDoResumo s = somasDoResumo(parte->data(), parte->size(), parte == &conteudo ? confere : CopiaLocal::Copia::Confere());
        if (!s.aceita) return std::nullopt;
        for (quint64 x : s.somas.s) mistura(r, x);
        mistura(r, quint64(parte->size()));
    }
    return r;
}

template <class T>
void poe(QByteArray& destino, T valor)
{
    destino.append(reinterpret_cast<const char*>(&valor), sizeof(T));
}

template <class T>
T tira(const char* origem)
{
    T valor;
    std::memcpy(&valor, origem, sizeof(T));
    return valor;
}

} // namespace

namespace CopiaLocal {

QString Arquivo(const QString& nome, const QSqlDatabase& banco)
{
    const QByteArray onde = (banco.hostName() + QLatin1Char('|') + QString::number(banco.port()) + QLatin1Char('|') + banco.databaseName()).toUtf8();
    return Caminhos::raizDados() + QStringLiteral("/indices/") + nome + QLatin1Char('-') +
           QString::fromLatin1(QCryptographicHash::hash(onde, QCryptographicHash::Sha256).toHex().left(16)) + QStringLiteral(".dat");
}

QByteArray Identidade(const QSqlDatabase& banco)
{
    // Asked of the client library where it can: the monitoring tables take a snapshot of every
    // connection to the database first (tens of milliseconds with a busy one), on the way of the
    // first search after a start.
    if (const QByteArray id = CursorFirebird::identidade(banco); !id.isEmpty()) return banco.hostName().toUtf8() + '|' + id;
    QSqlQuery q = ExecutaSql(banco, QStringLiteral("SELECT MON$DATABASE_NAME, MON$CREATION_DATE FROM MON$DATABASE"));
    if (!q.next()) return {};
    return (banco.hostName() + QLatin1Char('|') + q.value(0).toString().trimmed() + QLatin1Char('|') +
            q.value(1).toDateTime().toString(Qt::ISODateWithMs))
        .toUtf8();
}

void Grava(const QString& arquivo, const QByteArray& carimbo, const QByteArray& conteudo)
{
    QByteArray fecho = carimbo;
    poe(fecho, quint32(carimbo.size()));
    poe(fecho, quint64(conteudo.size()));
    poe(fecho, *resumo(conteudo, carimbo));
    fecho.append(MarcaCopiaLocal, sizeof(MarcaCopiaLocal));
    ArquivoAtomico a(arquivo, ArquivoAtomico::Permissao::SoDono, ArquivoAtomico::Sincronia::SoInteiro);
    a.abre();
    a.escreve(conteudo);
    a.escreve(fecho);
    a.confirma();
}

std::optional<Copia> Abre(const QString& arquivo)
{
    Copia c;
    c.m_arquivo = std::make_unique<QFile>(arquivo);
    if (!c.m_arquivo->open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 tamanho = c.m_arquivo->size();
    if (tamanho < TamanhoFecho) return std::nullopt;
    const char* inicio = reinterpret_cast<const char*>(c.m_arquivo->map(0, tamanho));
    if (!inicio) {
        c.m_lido.resize(qsizetype(tamanho));
        if (c.m_arquivo->read(c.m_lido.data(), tamanho) != tamanho) return std::nullopt;
        inicio = c.m_lido.constData();
    }
    const char* fim = inicio + tamanho;
    if (std::memcmp(fim - sizeof(MarcaCopiaLocal), MarcaCopiaLocal, sizeof(MarcaCopiaLocal)) != 0) return std::nullopt;
    const char* numeros = fim - TamanhoFecho;
    const quint32 tamanhoCarimbo = tira<quint32>(numeros);
    const quint64 tamanhoConteudo = tira<quint64>(numeros + 4);
    if (quint64(tamanhoCarimbo) > quint64(tamanho - TamanhoFecho) || tamanhoConteudo != quint64(tamanho - TamanhoFecho - tamanhoCarimbo))
        return std::nullopt;
    c.m_conteudo = QByteArrayView(inicio, qsizetype(tamanhoConteudo));
    c.m_carimbo = QByteArray(numeros - tamanhoCarimbo, qsizetype(tamanhoCarimbo));
    c.m_resumo = tira<quint64>(numeros + 12);
    return c;
}

bool Copia::inteira(const Confere& confere) const { return resumo(m_conteudo, m_carimbo, confere) == m_resumo; }

std::optional<Copia> Le(const QString& arquivo)
{
    std::optional<Copia> c = Abre(arquivo);
    if (!c || !c->inteira()) return std::nullopt;
    return c;
}

} // namespace CopiaLocal
