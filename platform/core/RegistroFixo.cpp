/*
 * Builds fixed-width text records from tables of named fields. A layout checks its table once and
 * prepares a model line holding the literals and zero fields; a record starts from that model, and
 * each setter finds its field by name, checks that the format accepts the value and overwrites
 * just those columns. Filled fields are flagged, and the finished line is given out only when
 * every flag is set. Mistakes in a table or in its use raise a logic error, while values that
 * cannot be written raise ErroLeiaute.
 */
#include "platform/core/RegistroFixo.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <string>

namespace Fixo {

namespace {

QString nomeDe(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

[[noreturn]] void erroTabela(std::string_view leiaute, const QString& detalhe)
{
    throw std::logic_error(QStringLiteral("Leiaute %1: %2").arg(nomeDe(leiaute), detalhe).toStdString());
}

QString doisDigitos(int n)
{
    // Only the last two digits survive: 7 gives "07" and 2024 gives "24".
    return QString(QChar(u'0' + n / 10 % 10)) + QChar(u'0' + n % 10);
}

// Dates are formatted by hand: the bank files are large and QDate::toString goes through the locale.
QString formataData(const QDate& d, Formato f)
{
    const QString dia = doisDigitos(d.day()), mes = doisDigitos(d.month());
    const QString ano = QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
    switch (f) {
    case Formato::DDMMAA: return dia + mes + ano.right(2);
    case Formato::DDMMAAAA: return dia + mes + ano;
    case Formato::AAAAMMDD: return ano + mes + dia;
    default: return dia + QLatin1Char('/') + mes + QLatin1Char('/') + ano;
    }
}

// The plain capital of every character up to U+024F (Latin-1 and Latin Extended A and B).
const std::array<char16_t, 0x250>& tabelaMaiusculas()
{
    static const std::array<char16_t, 0x250> tabela = [] {
        std::array<char16_t, 0x250> t{};
        for (char16_t c = 0; c < t.size(); ++c) {
            t[c] = c;
            if (c >= u'a' && c <= u'z') { t[c] = char16_t(c - 32); continue; }
            // Characters from U+0080 to U+00BF keep their own value here; the two ordinals are set
            // after the loop.
            if (c < 0xC0) continue;
            // An accented letter decomposes into its base letter and a mark: "ç" starts with "c",
            // so its entry becomes "C". Entries whose first character is not an ASCII letter stay
            // as they are.
            const QString d = QChar(c).decomposition();
            if (!d.isEmpty() && d[0].unicode() < 0x80 && d[0].isLetter()) t[c] = d[0].toUpper().unicode();
        }
        t[0xBA] = t[0xAA] = u'.';                                   // º ª
        // These letters have no decomposition into a base letter, so they are set by hand. Each
        // maps to a single character, even "Œ", "Æ" and "ß", because a replacement of two would
        // shift the columns of a record.
        for (char16_t c : {u'Ø', u'ø', u'Œ', u'œ'}) t[c] = u'O';
        for (char16_t c : {u'Æ', u'æ'}) t[c] = u'A';
        for (char16_t c : {u'Đ', u'đ', u'Ð', u'ð'}) t[c] = u'D';
        for (char16_t c : {u'Ł', u'ł'}) t[c] = u'L';
        t[u'ß'] = u'S';
        t[u'ı'] = u'I';
        return t;
    }();
    return tabela;
}

} // namespace

// One character in, one out, so the length never changes. Characters from U+0250 up are beyond the
// table and pass unchanged.
QString MaiusculasSemAcento(const QString& texto)
{
    const auto& tabela = tabelaMaiusculas();
    QString r = texto;
    for (QChar& c : r)
        if (c.unicode() < tabela.size()) c = QChar(tabela[c.unicode()]);
    return r;
}

QString SemControles(const QString& texto)
{
    // The usual text has no control characters and is returned as it is, sharing its data instead
    // of being copied.
    if (std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return texto;
    QString r = texto;
    for (QChar& c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return r;
}

// Currency counts ten-thousandths, so 100 raw units make a cent. Exact halves go to the even cent:
// 0.1250 (raw 1250) gives q = 12, r = 50 and stays 12, while 0.1350 gives q = 13 and becomes 14.
int64_t centavosPar(Currency valor)
{
    const int64_t raw = valor.raw();
    int64_t q = raw / 100, r = raw % 100;
    // Division truncates toward zero, so a negative remainder is moved to 0..99 and the quotient
    // lowered to match. Raw -1250 becomes q = -13, r = 50; being odd, q then rises to -12. The
    // test below uses "!= 0" because -13 % 2 is -1.
    if (r < 0) { r += 100; --q; }
    if (r > 50 || (r == 50 && (q % 2 != 0))) ++q;
    return q;
}

// The first pass proves that the 1-based columns start at 1 and follow on without gap or overlap.
// The second relies on this: it merely appends each field's piece, and the piece lands at column
// `de`.
Leiaute::Leiaute(std::string_view nome, std::initializer_list<Campo> campos) : m_nome(nome), m_campos(campos)
{
    int proximo = 1;
    for (const Campo& c : m_campos) {
        if (c.de != proximo || c.ate < c.de)
            erroTabela(nome, QStringLiteral("campo %1 em %2-%3, esperado a partir de %4")
                                 .arg(nomeDe(c.nome)).arg(c.de).arg(c.ate).arg(proximo));
        const int largura = c.ate - c.de + 1;
        // The width is compared in decoded characters, not UTF-8 bytes, so an accented letter
        // counts as one position. An empty literal is allowed and means blanks.
        if (c.formato == Formato::Fixo && !c.fixo.empty()
            && QString::fromUtf8(c.fixo.data(), qsizetype(c.fixo.size())).size() != largura)
            erroTabela(nome, QStringLiteral("literal do campo %1 não tem %2 posições").arg(nomeDe(c.nome)).arg(largura));
        proximo = c.ate + 1;
    }
    m_largura = proximo - 1;
    m_modelo.reserve(m_largura);
    m_preenchidos.reserve(m_campos.size());
    for (const Campo& c : m_campos) {
        // Literal and zero fields are complete in the model already; any other format has to be
        // set before the line can be read.
        m_preenchidos.push_back(c.formato == Formato::Fixo || c.formato == Formato::Zeros ? 1 : 0);
        const int largura = c.ate - c.de + 1;
        if (c.formato == Formato::Fixo)
            m_modelo += c.fixo.empty() ? QString(largura, QLatin1Char(' ')) : QString::fromUtf8(c.fixo.data(), qsizetype(c.fixo.size()));
        else if (c.formato == Formato::Zeros)
            m_modelo += QString(largura, QLatin1Char('0'));
        else
            m_modelo += QString(largura, QLatin1Char(' '));
    }
}

// Searches from `inicio` to the end and then wraps round: with 5 fields and a start of 3, the
// order is 3, 4, 0, 1, 2. Setting fields in table order therefore finds each at the first
// comparison, and a start just past the last field is valid.
int Leiaute::indice(std::string_view nome, int inicio) const
{
    const size_t n = m_campos.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (size_t(inicio) + k) % n;
        if (m_campos[i].nome == nome) return int(i);
    }
    erroTabela(m_nome, QStringLiteral("campo desconhecido %1").arg(nomeDe(nome)));
}

Registro::Registro(const Leiaute& leiaute)
    : m_leiaute(leiaute), m_linha(leiaute.modelo()), m_preenchido(leiaute.preenchidosNoModelo())
{
}

int Registro::indiceDe(std::string_view campo, std::initializer_list<Formato> aceitos) const
{
    const int i = m_leiaute.indice(campo, m_cursor);
    // The next search begins after this field, so calls repeating a name that occurs twice in the
    // table reach the two fields in turn.
    m_cursor = i + 1;
    const Formato f = m_leiaute.campos()[size_t(i)].formato;
    for (Formato a : aceitos)
        if (a == f) return i;
    erroTabela(m_leiaute.nome(), QStringLiteral("campo %1 não aceita este tipo de valor").arg(nomeDe(campo)));
}

// The value must already have the field's exact width: a longer or shorter one would shift every
// later column.
void Registro::escreve(int indice, const QString& valorFormatado)
{
    const Campo& c = m_leiaute.campos()[size_t(indice)];
    m_linha.replace(c.de - 1, c.ate - c.de + 1, valorFormatado);
    m_preenchido[size_t(indice)] = true;
}

// A text written straight into its field (a file of 100,000 records would otherwise build a few
// strings per field): control characters as blanks, cut to the width or padded with `enchimento`
// on the left or the right; `maiusculas`: plain capitals.
void Registro::escreveTexto(int indice, QStringView valor, QChar enchimento, bool aEsquerda, bool maiusculas)
{
    const Campo& c = m_leiaute.campos()[size_t(indice)];
    const qsizetype largura = c.ate - c.de + 1;
    const qsizetype n = std::min(valor.size(), largura);
    const auto& tabela = tabelaMaiusculas();
    // The non-const data() detaches the line from any text it shares, so the model is not written
    // to. The pointer stays valid for the loops below, as nothing resizes the line.
    QChar* out = m_linha.data() + (c.de - 1);
    qsizetype k = 0;
    // Left padding comes first and leaves exactly room for the text, so the last loop then adds
    // nothing.
    if (aEsquerda)
        for (; k < largura - n; ++k) out[k] = enchimento;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ch = valor[i].unicode();
        if (ch < 0x20 || ch == 0x7F) ch = u' ';
        else if (maiusculas && ch < tabela.size()) ch = tabela[ch];
        out[k++] = QChar(ch);
    }
    for (; k < largura; ++k) out[k] = enchimento;
    m_preenchido[size_t(indice)] = true;
}

Registro& Registro::texto(std::string_view campo, const QString& valor)
{
    const int i = indiceDe(campo, {Formato::A, Formato::AM, Formato::Z, Formato::A0, Formato::Bruto});
    const Campo& c = m_leiaute.campos()[size_t(i)];
    const int largura = c.ate - c.de + 1;
    switch (c.formato) {
    case Formato::A: escreveTexto(i, valor, QLatin1Char(' '), false, false); break;
    case Formato::AM: escreveTexto(i, valor, QLatin1Char(' '), false, true); break;
    // A short value goes to the right behind zeros: "123" in five positions gives "00123". A
    // longer one keeps its first characters.
    case Formato::Z: escreveTexto(i, valor, QLatin1Char('0'), valor.size() < largura, false); break;
    // Zeros follow the text here: "123" in five positions gives "12300".
    case Formato::A0: escreveTexto(i, valor, QLatin1Char('0'), false, false); break;
    default:
        // The other text formats cut a long value; this one refuses it, so nothing is lost
        // silently. Control characters are blanked in the message.
        if (valor.size() > largura)
            throw ErroLeiaute(QStringLiteral("O valor \"%1\" não cabe nas %2 posições do campo %3 (%4-%5) do leiaute %6.")
                                  .arg(SemControles(valor)).arg(largura).arg(nomeDe(campo)).arg(c.de).arg(c.ate).arg(nomeDe(m_leiaute.nome()))
                                  .toStdString());
        escreveTexto(i, valor, QLatin1Char(' '), false, false);
        break;
    }
    return *this;
}

// The integer is written as given, without scaling, so in a V field it counts cents.
Registro& Registro::numero(std::string_view campo, int64_t valor)
{
    escreveNumero(indiceDe(campo, {Formato::N, Formato::V}), valor);
    return *this;
}

void Registro::escreveNumero(int i, int64_t valor)
{
    const Campo& c = m_leiaute.campos()[size_t(i)];
    const int largura = c.ate - c.de + 1;
    // The digits from the right, written in place; the rest of the field zeros.
    char16_t digitos[20];
    int n = 0;
    // Digits are collected lowest first, and the n == 0 test makes zero produce one digit. A
    // negative value is taken as 0 only to get through the loop; the check below rejects it.
    for (uint64_t v = valor < 0 ? 0 : uint64_t(valor); n == 0 || v != 0; v /= 10) digitos[n++] = char16_t(u'0' + v % 10);
    // A number that is too wide throws instead of losing its leading digits, which would leave a
    // different amount in the record.
    if (valor < 0 || n > largura) {
        const QString t = QString::number(valor);
        throw ErroLeiaute(QStringLiteral("O número %1 não cabe nas %2 posições do campo %3 (%4-%5) do leiaute %6.")
                              .arg(t).arg(largura).arg(nomeDe(c.nome)).arg(c.de).arg(c.ate).arg(nomeDe(m_leiaute.nome()))
                              .toStdString());
    }
    QChar* out = m_linha.data() + (c.de - 1);
    for (int k = 0; k < largura - n; ++k) out[k] = QLatin1Char('0');
    // Reverses the collected digits: 507 is held as 7, 0, 5 and, in five positions, ends as
    // "00507".
    for (int k = 0; k < n; ++k) out[largura - 1 - k] = QChar(digitos[k]);
    m_preenchido[size_t(i)] = true;
}

// Writes whole cents without a decimal mark: 12.34 in eight positions gives "00001234". Rounding
// is that of centavosPar, and a negative amount is refused by escreveNumero.
Registro& Registro::valor(std::string_view campo, Currency v)
{
    escreveNumero(indiceDe(campo, {Formato::V}), centavosPar(v));
    return *this;
}

Registro& Registro::centavos(std::string_view campo, int64_t c)
{
    escreveNumero(indiceDe(campo, {Formato::V}), c);
    return *this;
}

Registro& Registro::data(std::string_view campo, const QDate& d)
{
    const int i = indiceDe(campo, {Formato::DDMMAA, Formato::DDMMAAAA, Formato::AAAAMMDD, Formato::DD_MM_AAAA});
    if (!d.isValid())
        throw ErroLeiaute(QStringLiteral("Data vazia no campo %1 do leiaute %2.")
                              .arg(nomeDe(campo), nomeDe(m_leiaute.nome())).toStdString());
    const Campo& c = m_leiaute.campos()[size_t(i)];
    const int tamanho = c.formato == Formato::DDMMAA ? 6 : c.formato == Formato::DD_MM_AAAA ? 10 : 8;
    // The direct writes below assume a four-digit year and a field exactly as wide as its format;
    // without this test they could run into the next field.
    if (d.year() < 0 || d.year() > 9999 || c.ate - c.de + 1 != tamanho) {   // through the general path
        escreve(i, formataData(d, c.formato));
        return *this;
    }
    // Written digit by digit in place: the bank files hold a few dates in each of many records.
    QChar* out = m_linha.data() + (c.de - 1);
    const auto doisDigitosEm = [](QChar* o, int n) {
        o[0] = QChar(u'0' + n / 10 % 10);
        o[1] = QChar(u'0' + n % 10);
    };
    int ano = 0, mes = 0, dia = 0;
    d.getDate(&ano, &mes, &dia);   // one calendar conversion for the three parts
    switch (c.formato) {
    // For 5 March 2024 the formats give "050324", "05032024", "20240305" and, in the default case,
    // "05/03/2024". The default can only be DD_MM_AAAA, since indiceDe admitted just these four.
    case Formato::DDMMAA: doisDigitosEm(out, dia), doisDigitosEm(out + 2, mes), doisDigitosEm(out + 4, ano % 100); break;
    case Formato::DDMMAAAA:
        doisDigitosEm(out, dia), doisDigitosEm(out + 2, mes), doisDigitosEm(out + 4, ano / 100), doisDigitosEm(out + 6, ano % 100);
        break;
    case Formato::AAAAMMDD:
        doisDigitosEm(out, ano / 100), doisDigitosEm(out + 2, ano % 100), doisDigitosEm(out + 4, mes), doisDigitosEm(out + 6, dia);
        break;
    default:
        doisDigitosEm(out, dia), out[2] = QLatin1Char('/'), doisDigitosEm(out + 3, mes), out[5] = QLatin1Char('/');
        doisDigitosEm(out + 6, ano / 100), doisDigitosEm(out + 8, ano % 100);
        break;
    }
    m_preenchido[size_t(i)] = true;
    return *this;
}

Registro& Registro::hora(std::string_view campo, const QTime& h)
{
    const int i = indiceDe(campo, {Formato::HHMMSS});
    // Hours run on the 24-hour clock: 14:05:09 gives "140509".
    escreve(i, h.toString(QStringLiteral("HHmmss")));
    return *this;
}

// The first field still unset stops the line and is named in the error. Reading does not change
// the record, so fields may be overwritten and the line read again.
QString Registro::linha() const
{
    for (size_t i = 0; i < m_preenchido.size(); ++i)
        if (!m_preenchido[i])
            erroTabela(m_leiaute.nome(), QStringLiteral("campo %1 não preenchido").arg(nomeDe(m_leiaute.campos()[i].nome)));
    return m_linha;
}

} // namespace Fixo
