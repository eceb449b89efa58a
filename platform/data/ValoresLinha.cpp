/*
 * Stores a row of QVariants as one self-describing byte buffer and rebuilds the values on demand.
 * compacta() packs the values one after another behind a small header; the readers get the buffer
 * through empacotada(), from memory or from the list's file, and walk it from the first value,
 * since no column offsets are stored. empacota, desempacota and pula must agree on the payload
 * size of each type. The two pointers of the object tell its form, so m_dados has to be tested
 * before the union is read.
 */
#include "platform/data/ValoresLinha.h"

#include "platform/core/Currency.h"
#include "platform/data/ArquivoLinhas.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The position in this list is the byte stored before a value. A new type needs a case in empacota
// and desempacota, and in pula if it has a payload: pula takes an unlisted type as having none,
// and the values after it would be misread.
enum Tipo : uint8_t {
    Invalido,
    TextoNulo,
    TextoCurto,     // uint8 length, one byte per character (Latin-1)
    TextoLatin1,    // uint32 length, one byte per character
    TextoUtf16,     // uint32 length, two bytes per character
    Inteiro64,      // qlonglong, 8 bytes
    Inteiro64Em32,  // qlonglong that fits in 4 bytes
    Inteiro32,      // int, 4 bytes
    Real,           // double, 8 bytes
    Falso,
    Verdadeiro,
    Data,           // int64 Julian day (a null date keeps its own)
    Hora,           // int32 milliseconds since midnight
    HoraInvalida,
    DataHora,       // int64 Julian day, int32 milliseconds (local time)
    DataHoraInvalida,
    Moeda,          // int64 raw
    BytesNulos,
    Bytes,          // uint32 length, the bytes
};

// 4 + 2 = 6 bytes, so the type byte of the first value is at offset 6.
constexpr std::size_t Cabecalho = sizeof(uint32_t) + sizeof(uint16_t);

// Payloads follow a single type byte and are therefore seldom aligned; memcpy reads them without
// the aligned access that a pointer cast would require.
template <class T>
T le(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Writes in the machine's own byte order, which le() reads back.
template <class T>
void poe(QByteArray& b, T v)
{
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Appends the packed value; false when its type is not packed.
bool empacota(QByteArray& b, const QVariant& v)
{
    if (!v.isValid()) {
        b.append(char(Invalido));
        return true;
    }
    // A null of a given type (as the driver hands a NULL column) is not packed: unpacked, it would
    // come back as a value of that type that is no longer null.
    if (v.isNull()) return false;
    // The id of a type outside Qt is known at run time, so it can't be a case of the switch below.
    static const int idMoeda = QMetaType::fromType<Currency>().id();
    const int tipo = v.typeId();
    if (tipo == idMoeda) {
        b.append(char(Moeda));
        poe<int64_t>(b, v.value<Currency>().raw());
        return true;
    }
    switch (tipo) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        // A valid variant can hold a null string; a type byte of its own keeps it apart from an
        // empty text.
        if (t.isNull()) {
            b.append(char(TextoNulo));
            return true;
        }
        const qsizetype n = t.size();
        // Half the uint32 range, so that twice the length, the byte count in UTF-16, also fits in
        // 32 bits.
        if (n > qsizetype(std::numeric_limits<uint32_t>::max() / 2)) return false;
        bool latin1 = true;
        for (QChar c : t)
            if (c.unicode() > 0xFF) { latin1 = false; break; }
        // "ação" fits in one byte per character and takes 1 + 1 + 4 = 6 bytes; a euro sign is
        // above 0xFF, so "€5" goes as UTF-16 in 1 + 4 + 4 = 9 bytes.
        if (latin1) {
            if (n < 256) {
                b.append(char(TextoCurto));
                b.append(char(uint8_t(n)));
            } else {
                b.append(char(TextoLatin1));
                poe<uint32_t>(b, uint32_t(n));
            }
            // Kept as an offset because resize() may move the buffer; the pointer is taken after
            // it.
            const qsizetype inicio = b.size();
            b.resize(inicio + n);
            char* d = b.data() + inicio;
            for (qsizetype i = 0; i < n; ++i) d[i] = char(t[i].unicode());
        } else {
            b.append(char(TextoUtf16));
            poe<uint32_t>(b, uint32_t(n));
            b.append(reinterpret_cast<const char*>(t.constData()), n * 2);
        }
        return true;
    }
    case QMetaType::LongLong: {
        const qlonglong x = v.toLongLong();
        // The short form has its own type byte, so the value still comes back as qlonglong and not
        // int: 5 takes 5 bytes here instead of 9.
        if (x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max()) {
            b.append(char(Inteiro64Em32));
            poe<int32_t>(b, int32_t(x));
        } else {
            b.append(char(Inteiro64));
            poe<int64_t>(b, x);
        }
        return true;
    }
    case QMetaType::Int:
        b.append(char(Inteiro32));
        poe<int32_t>(b, v.toInt());
        return true;
    case QMetaType::Double:
        b.append(char(Real));
        poe<double>(b, v.toDouble());
        return true;
    case QMetaType::Bool:
        b.append(char(v.toBool() ? Verdadeiro : Falso));
        return true;
    case QMetaType::QDate:
        b.append(char(Data));
        // An invalid date needs no type of its own: its Julian day lies outside the range
        // fromJulianDay accepts, which gives a null date again.
        poe<int64_t>(b, v.toDate().toJulianDay());
        return true;
    case QMetaType::QTime: {
        const QTime h = v.toTime();
        // An invalid time counts 0 milliseconds and would come back as midnight without its own
        // type byte.
        if (!h.isValid()) {
            b.append(char(HoraInvalida));
            return true;
        }
        b.append(char(Hora));
        poe<int32_t>(b, h.msecsSinceStartOfDay());
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        if (!d.isValid()) {
            b.append(char(DataHoraInvalida));
            return true;
        }
        // The packed form has no room for a UTC mark, offset or time zone, so such a value makes
        // the row stay unpacked.
        if (d.timeSpec() != Qt::LocalTime) return false;
        b.append(char(DataHora));
        poe<int64_t>(b, d.date().toJulianDay());
        poe<int32_t>(b, d.time().msecsSinceStartOfDay());
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray& x = *static_cast<const QByteArray*>(v.constData());
        if (x.isNull()) {
            b.append(char(BytesNulos));
            return true;
        }
        if (x.size() > qsizetype(std::numeric_limits<uint32_t>::max())) return false;
        b.append(char(Bytes));
        poe<uint32_t>(b, uint32_t(x.size()));
        b.append(x);
        return true;
    }
    default: return false;
    }
}

// The value at `p`; `p` moves past it.
QVariant desempacota(const char*& p)
{
    // `p` must stand on a type byte. The callers stay inside the buffer by counting values against
    // the header.
    const auto tipo = Tipo(uint8_t(*p++));
    switch (tipo) {
    case Invalido: return QVariant();
    case TextoNulo: return QVariant(QString());
    case TextoCurto:
    case TextoLatin1: {
        std::size_t n;
        if (tipo == TextoCurto) {
            n = uint8_t(*p++);
        } else {
            n = le<uint32_t>(p);
            p += sizeof(uint32_t);
        }
        QString t = QString(QLatin1StringView(p, qsizetype(n)));
        if (t.isNull()) t = QString(QLatin1StringView(""));   // an empty text stays empty, not null
        p += n;
        return t;
    }
    case TextoUtf16: {
        const std::size_t n = le<uint32_t>(p);
        p += sizeof(uint32_t);
        // The length counts UTF-16 units of two bytes, hence n * 2 in the copy and in the step.
        QString t(qsizetype(n), Qt::Uninitialized);
        std::memcpy(t.data(), p, n * 2);
        p += n * 2;
        return t;
    }
    case Inteiro64: {
        const auto x = le<int64_t>(p);
        p += 8;
        return QVariant(qlonglong(x));
    }
    case Inteiro64Em32: {
        const auto x = le<int32_t>(p);
        p += 4;
        return QVariant(qlonglong(x));
    }
    case Inteiro32: {
        const auto x = le<int32_t>(p);
        p += 4;
        return QVariant(int(x));
    }
    case Real: {
        const auto x = le<double>(p);
        p += 8;
        return QVariant(x);
    }
    case Falso: return QVariant(false);
    case Verdadeiro: return QVariant(true);
    case Data: {
        const auto x = le<int64_t>(p);
        p += 8;
        return QVariant(QDate::fromJulianDay(x));
    }
    case Hora: {
        const auto x = le<int32_t>(p);
        p += 4;
        return QVariant(QTime::fromMSecsSinceStartOfDay(x));
    }
    case HoraInvalida: return QVariant(QTime());
    case DataHora: {
        const auto dia = le<int64_t>(p);
        // The day takes the first 8 bytes and the milliseconds the next 4, in the order empacota
        // wrote them.
        const auto ms = le<int32_t>(p + 8);
        p += 12;
        return QVariant(QDateTime(QDate::fromJulianDay(dia), QTime::fromMSecsSinceStartOfDay(ms)));
    }
    case DataHoraInvalida: return QVariant(QDateTime());
    case Moeda: {
        const auto x = le<int64_t>(p);
        p += 8;
        return QVariant::fromValue(Currency::deRaw(x));
    }
    case BytesNulos: return QVariant(QByteArray());
    case Bytes: {
        const std::size_t n = le<uint32_t>(p);
        p += sizeof(uint32_t);
        QByteArray x(p, qsizetype(n));
        p += n;
        return x;
    }
    }
    return QVariant();
}

// Moves `p` past one value without unpacking it.
void pula(const char*& p)
{
    const auto tipo = Tipo(uint8_t(*p++));
    switch (tipo) {
    // `p` is on the length byte here: for "abc" it moves 1 + 3 = 4 bytes, to the next type byte.
    case TextoCurto: p += 1 + uint8_t(*p); return;
    case TextoLatin1: p += sizeof(uint32_t) + le<uint32_t>(p); return;
    case TextoUtf16: p += sizeof(uint32_t) + std::size_t(le<uint32_t>(p)) * 2; return;
    case Bytes: p += sizeof(uint32_t) + le<uint32_t>(p); return;
    case Inteiro64: case Real: case Data: case Moeda: p += 8; return;
    case Inteiro64Em32: case Inteiro32: case Hora: p += 4; return;
    case DataHora: p += 12; return;
    // What is left has no payload: nulls, invalid values and the two booleans, whose value is the
    // type byte itself.
    default: return;
    }
}

// The first four bytes hold the size of the whole buffer, header included, so no length is passed.
// The copy comes from malloc because libera() gives it back with free.
char* copia(const char* d)
{
    if (!d) return nullptr;
    const uint32_t n = le<uint32_t>(d);
    char* c = static_cast<char*>(std::malloc(n));
    if (!c) throw std::bad_alloc();
    std::memcpy(c, d, n);
    return c;
}

} // namespace

// A row kept in a file is copied as a packed row in memory, independent of that file. Testing
// o.m_dados first matters: for such a row the union holds the file, and reading it as m_vetor
// would take the file for a vector.
ValoresLinha::ValoresLinha(const ValoresLinha& o)
    : m_dados(copia(o.empacotada())), m_vetor(o.m_dados || !o.m_vetor ? nullptr : new QVector<QVariant>(*o.m_vetor))
{
}

ValoresLinha& ValoresLinha::operator=(const ValoresLinha& o)
{
    // The copy is complete before the old values are released, so a failed allocation leaves this
    // row as it was.
    if (this != &o) {
        ValoresLinha c(o);
        *this = std::move(c);
    }
    return *this;
}

ValoresLinha& ValoresLinha::operator=(ValoresLinha&& o) noexcept
{
    if (this != &o) {
        libera();
        m_dados = o.m_dados;
        // This carries whichever pointer the union holds, the vector or the file. Clearing the
        // source then leaves one owner for the buffer or vector.
        m_vetor = o.m_vetor;
        o.m_dados = nullptr;
        o.m_vetor = nullptr;
    }
    return *this;
}

ValoresLinha::~ValoresLinha() { libera(); }

void ValoresLinha::libera()
{
    // The file form is tested first because its m_dados is a tagged position and not an address
    // from malloc, so it must not reach free.
    if (guardada()) m_arquivo = nullptr;   // the file's bytes go with the file
    else if (m_dados) std::free(m_dados);
    else delete m_vetor;
    m_dados = nullptr;
    m_vetor = nullptr;
}

const char* ValoresLinha::empacotada() const
{
    if (guardada()) return m_arquivo->le(posicao());
    return m_dados;
}

ValoresLinha ValoresLinha::compacta(const QVector<QVariant>& v)
{
    // The header counts values in 16 bits: a row of more than 65535 stays as given.
    if (v.size() > std::numeric_limits<uint16_t>::max()) return ValoresLinha(v);
    QByteArray b;
    b.reserve(Cabecalho + 16 * v.size());
    // Leaves room for the header, which is filled in below once the final size is known.
    b.resize(Cabecalho);
    for (const QVariant& x : v)
        if (!empacota(b, x)) return ValoresLinha(v);
    if (std::size_t(b.size()) > std::numeric_limits<uint32_t>::max()) return ValoresLinha(v);
    // The size includes the header: a row of the qlonglong 5 and the text "abc" takes 6 + 5 + 5 =
    // 16 bytes, with a count of 2.
    const uint32_t n = uint32_t(b.size());
    const uint16_t k = uint16_t(v.size());
    std::memcpy(b.data(), &n, sizeof n);
    std::memcpy(b.data() + sizeof n, &k, sizeof k);
    ValoresLinha r;
    // A block of the exact size, without the spare capacity the QByteArray may have gathered while
    // growing.
    r.m_dados = static_cast<char*>(std::malloc(n));
    if (!r.m_dados) throw std::bad_alloc();
    std::memcpy(r.m_dados, b.constData(), n);
    return r;
}

uint32_t ValoresLinha::bytes() const
{
    const char* d = empacotada();
    return d ? le<uint32_t>(d) : 0;
}

bool ValoresLinha::guardaEm(ArquivoLinhas& arquivo)
{
    if (!compactada()) return false;
    const int64_t p = arquivo.acrescenta(m_dados, le<uint32_t>(m_dados));
    // The position loses its top bit in the shift below, so one that needs that bit is refused and
    // the row stays in memory.
    if (p < 0 || uint64_t(p) > (std::numeric_limits<std::uintptr_t>::max() >> 1)) return false;
    std::free(m_dados);
    // Position 100 becomes 201, and posicao() gets 100 back by shifting right. Position 0 becomes
    // 1, so m_dados is not null and the row still counts as packed.
    m_dados = reinterpret_cast<char*>((std::uintptr_t(p) << 1) | 1u);
    m_arquivo = &arquivo;
    return true;
}

void ValoresLinha::trazParaMemoria()
{
    if (!guardada()) return;
    // Copied before m_arquivo is cleared, as empacotada() needs the file; if the allocation fails,
    // the row is still in the file.
    char* d = copia(empacotada());
    m_arquivo = nullptr;
    m_dados = d;
}

int ValoresLinha::size() const
{
    if (const char* d = empacotada()) return int(le<uint16_t>(d + sizeof(uint32_t)));
    return m_vetor ? int(m_vetor->size()) : 0;
}

QVariant ValoresLinha::value(int k) const
{
    const char* d = empacotada();
    if (!d) return m_vetor ? m_vetor->value(k) : QVariant();
    if (k < 0 || k >= int(le<uint16_t>(d + sizeof(uint32_t)))) return QVariant();
    const char* p = d + Cabecalho;
    // The cost grows with k. In the 16-byte row above, value(1) starts at 6, skips 5 bytes and
    // unpacks the text at 11; to read a whole row, vetor() does it in one pass.
    for (int i = 0; i < k; ++i) pula(p);
    return desempacota(p);
}

QVector<QVariant> ValoresLinha::vetor() const
{
    const char* d = empacotada();
    if (!d) return m_vetor ? *m_vetor : QVector<QVariant>();
    const int n = int(le<uint16_t>(d + sizeof(uint32_t)));
    QVector<QVariant> v;
    v.reserve(n);
    const char* p = d + Cabecalho;
    // desempacota leaves `p` on the next type byte, so the loop needs no offsets.
    for (int i = 0; i < n; ++i) v.append(desempacota(p));
    return v;
}

QVector<QVariant>& ValoresLinha::edita()
{
    if (m_dados) {
        // Unpacked before libera(), which drops the bytes being read and sets m_vetor to null. The
        // row then stays a vector; packing it again takes a new compacta().
        auto* v = new QVector<QVariant>(vetor());
        libera();
        m_vetor = v;
    } else if (!m_vetor) {
        m_vetor = new QVector<QVariant>();
    }
    return *m_vetor;
}

void ValoresLinha::clear() { libera(); }
