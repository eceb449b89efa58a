/*
 * Turns typed values into delimited text fields and collects finished lines until they are written
 * to the file. A field is appended with the delimiter before its value, either to a line in
 * progress or to a new string. A finished line goes to AdicionaLinha, which keeps it as bytes in
 * m_pendentes or as text in Linhas, depending on m_direto. GravaArquivo sends both stores to
 * gravaBytes, which uses m_saida when present and otherwise appends to the named file. Text leaves
 * as Latin-1, folded by DobraLatin1 when a character does not fit.
 */
#include "fiscal/files/sped/FisTXTClass.h"

#include "platform/core/ArquivoAtomico.h"

#include <QFile>

#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>

namespace {

// Delphi-style trim: spaces and control characters off both ends.
QString aparaTexto(const QString& s)
{
    qsizetype ini = 0, fim = s.size();
    while (ini < fim && s.at(ini).unicode() <= 32) ++ini;
    while (fim > ini && s.at(fim - 1).unicode() <= 32) --fim;
    if (ini == 0 && fim == s.size()) return s;
    return s.mid(ini, fim - ini);
}

int64_t potencia10(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Raw four-place value rounded half away from zero to `casas` places (0..4), as a scaled integer.
int64_t arredondaRaw(int64_t raw, int casas)
{
    if (casas == 2) return raw >= 0 ? (raw + 50) / 100 : -((-raw + 50) / 100);   // money, the usual case
    // Beyond four places only zeros are added: 1.2345 is raw 12345 and becomes 1234500 at six
    // places.
    if (casas >= 4) return raw * potencia10(casas - 4);
    const int64_t div = potencia10(4 - casas);
    const int64_t meio = div / 2;
    // Integer division truncates toward zero, so the half is added to the magnitude and the sign
    // put back: -1.25 at one place is raw -12500, 13000 / 1000 gives 13, and the result is -13.
    return raw >= 0 ? (raw + meio) / div : -((-raw + meio) / div);
}

// Scaled integer with `casas` implied places as decimal text with a comma, appended to a line.
void anexaEscala(LinhaSped& linha, int64_t v, int casas)
{
    const bool neg = v < 0;
    // Adding 1 before negating keeps the smallest int64_t in range, as its magnitude does not fit
    // a signed value.
    const uint64_t a = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    char buf[48];
    char* q = buf;
    if (neg && a != 0) *q++ = '-';
    if (casas == 2) {
        q = std::to_chars(q, buf + 24, a / 100).ptr;
        const unsigned c = unsigned(a % 100);
        *q++ = ',';
        *q++ = char('0' + c / 10);
        *q++ = char('0' + c % 10);
    } else {
        const uint64_t p = uint64_t(potencia10(casas));
        q = std::to_chars(q, buf + 24, a / p).ptr;
        if (casas > 0) {
            *q++ = ',';
            char frac[24];
            char* f = std::to_chars(frac, frac + sizeof frac, a % p).ptr;
            const int n = int(f - frac);
            // The fraction loses its leading zeros as a number, so they are put back: 1005 at
            // three places splits into 1 and 5 and is written "1,005".
            for (int i = n; i < casas; ++i) *q++ = '0';
            for (int i = 0; i < n; ++i) *q++ = frac[i];
        }
    }
    linha.poeLatin1(buf, qsizetype(q - buf));
}

void anexaEscala(QString& linha, int64_t v, int casas)
{
    LinhaSped l(linha);
    anexaEscala(l, v, casas);
}

// A number with exactly `casas` decimals, a comma and no grouping, appended to a line.
void anexaReal(LinhaSped& linha, double valor, int casas)
{
    // NaN and infinity have no decimal digits to write, so they become zero.
    if (!std::isfinite(valor)) valor = 0;
    // Away from a half (where only the exact decimal expansion can tell), the value scaled to its
    // decimals and rounded to the nearest integer is the correctly rounded text.
    if (casas <= 12 && std::fabs(valor) < 1e15) {
        const double escalado = valor * double(potencia10(casas));
        const double inteiro = std::nearbyint(escalado);
        // 2.675 at two places scales to about 267.5, too close to a half, and goes on to to_chars,
        // which sees the stored value just under 2.675 and gives 2,67. 2.68 scales to about 268
        // and is settled here. Below 9e15 a double still holds each integer exactly.
        if (std::fabs(escalado - inteiro) < 0.4 && std::fabs(inteiro) < 9e15) {
            anexaEscala(linha, int64_t(inteiro), casas);
            return;
        }
    }
    char buf[400];
    auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, casas);
    // Reached when so many decimals are asked for that the text does not fit the buffer.
    if (ec != std::errc()) {
        linha.poe(u'0');
        return;
    }
    char* ini = buf;
    bool zero = true;
    for (char* p = buf; p < fim; ++p) {
        if (*p == '.') *p = ',';
        else if (*p >= '1' && *p <= '9') zero = false;
    }
    if (*ini == '-' && zero) ++ini;   // no "-0,00"
    linha.poeLatin1(ini, qsizetype(fim - ini));
}

void anexaReal(QString& linha, double valor, int casas)
{
    LinhaSped l(linha);
    anexaReal(l, valor, casas);
}

// Narrows UTF-16 text whose characters are all in Latin-1 outside 0x80-0x9F (the same bytes in
// Windows-1252); false when any other character is present (`saida` then holds garbage).
bool estreita(const char16_t* p, qsizetype n, char* saida)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c80 = _mm_set1_epi16(0x80);
    const __m128i c1f = _mm_set1_epi16(0x1F);
    // Gathers the offending bits of the blocks and is tested once after the loop, so text that
    // fits runs without a branch per block.
    __m128i fora = zero;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Above 0xFF: a high byte; 0x80-0x9F: v - 0x80 at most 0x1F.
        fora = _mm_or_si128(fora, _mm_srli_epi16(v, 8));
        // The saturating subtraction gives zero just for the excluded range: 0x9F becomes 0x1F and
        // then 0, 0xA0 becomes 0x20 and then 1, and 0x41 wraps to 0xFFC1 and stays above zero.
        const __m128i c1 = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, c80), c1f), zero);
        fora = _mm_or_si128(fora, c1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(saida + i), _mm_packus_epi16(v, v));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(fora, zero)) != 0xFFFF) return false;
#endif
    // Handles the last characters, fewer than eight, after the SSE2 loop, or the whole text where
    // SSE2 is not available.
    for (; i < n; ++i) {
        const char16_t u = p[i];
        if (u > 0xFF || (u >= 0x80 && u < 0xA0)) return false;
        saida[i] = char(u);
    }
    return true;
}

// Decimals of the usual pictures "#0" and "#0.00..." (fixed decimals, no grouping), else -1.
int casasFixas(const QString& mascara)
{
    // The limit of 12 characters leaves room for at most nine decimals. "#0.00" gives 2, and a
    // picture refused here takes the general route in aplicaMascara.
    if (!mascara.startsWith(QLatin1String("#0")) || mascara.size() > 12) return -1;
    const QStringView resto = QStringView(mascara).mid(2);
    if (resto.isEmpty()) return 0;
    if (resto.at(0) != u'.') return -1;
    for (qsizetype i = 1; i < resto.size(); ++i)
        if (resto.at(i) != u'0') return -1;
    return int(resto.size()) - 1;
}

} // namespace

// Encodes the line straight into m_pendentes, without a QString in between unless folding is
// needed. The two overloads hand over to each other by opposite tests of m_direto, so a line is
// stored once. The result is the position among the waiting lines, or -1 for an empty line, which
// is not added.
int TFisTXTClass::adicionaLinha(QStringView linha, bool delimitadorFinal)
{
    if (!m_direto) return AdicionaLinha(linha.toString(), delimitadorFinal);
    if (TrimString) {
        // Spaces and control characters off both ends, as aparaTexto does.
        while (!linha.isEmpty() && linha.front().unicode() <= 32) linha = linha.sliced(1);
        while (!linha.isEmpty() && linha.back().unicode() <= 32) linha.chop(1);
    }
    if (linha.isEmpty()) return -1;
    const qsizetype precisa = linha.size() + Delimitador.size() + 2;
    // The room at least doubles when it runs out, so many short lines cost few reallocations.
    if (m_pendentes.size() + size_t(precisa) > m_pendentes.capacity())
        m_pendentes.reserve(std::max(m_pendentes.capacity() * 2, m_pendentes.size() + size_t(precisa) + 64 * 1024));
    const size_t inicio = m_pendentes.size();
    m_pendentes.resize(inicio + size_t(precisa));   // within the room reserved: no allocation
    char* saida = m_pendentes.data() + inicio;
    if (estreita(reinterpret_cast<const char16_t*>(linha.utf16()), linha.size(), saida)) {
        saida += linha.size();
        if (delimitadorFinal)
            for (QChar c : Delimitador) *saida++ = char(c.unicode());
        *saida++ = '\r';
        *saida++ = '\n';
        m_pendentes.resize(size_t(saida - m_pendentes.data()));
    } else {
        // Characters outside Latin-1 are folded (see DobraLatin1).
        m_pendentes.resize(inicio);
        // The bytes already written were dropped first because folding can change the length: "€"
        // takes three bytes as EUR. The append makes whatever extra room it needs.
        const QByteArray b = DobraLatin1(linha.toString() + (delimitadorFinal ? Delimitador : QString()) + QLatin1String("\r\n")).toLatin1();
        m_pendentes.append(b.constData(), size_t(b.size()));
    }
    // The position is taken before a possible flush. With a limit of 100, the line that fills the
    // buffer returns 99 and the next one returns 0.
    const int indice = m_qtdPendentes++;
    if (m_linhasBuffer > 0 && m_qtdPendentes >= m_linhasBuffer) GravaArquivo();
    return indice;
}

int TFisTXTClass::AdicionaLinha(QString linha, bool delimitadorFinal)
{
    if (m_direto) return adicionaLinha(QStringView(linha), delimitadorFinal);
    if (TrimString && !linha.isEmpty() && (linha.front().unicode() <= 32 || linha.back().unicode() <= 32)) linha = aparaTexto(linha);
    // Tested after trimming and before the delimiter is added, so a line of blanks adds nothing
    // instead of a lone delimiter.
    if (linha.isEmpty()) return -1;
    if (delimitadorFinal) linha += Delimitador;
    Linhas.append(std::move(linha));
    const int indice = int(Linhas.size()) - 1;
    if (m_linhasBuffer > 0 && Linhas.size() >= m_linhasBuffer) GravaArquivo();
    return indice;
}

void TFisTXTClass::GravaArquivo()
{
    // The name is required even when no line is waiting, and the check comes before anything is
    // written or cleared.
    if (m_nomeArquivo.isEmpty()) throw EFisTXTClassErro(QStringLiteral("\"NomeArquivo\" não especificado"));
    if (!m_pendentes.empty()) {
        // fromRawData wraps m_pendentes without copying it, so the buffer must stay unchanged
        // until gravaBytes returns. If that throws, the clear is not reached and the bytes keep
        // waiting.
        gravaBytes(QByteArray::fromRawData(m_pendentes.data(), qsizetype(m_pendentes.size())));
        m_pendentes.clear();   // the room stays for the next lines
        m_qtdPendentes = 0;
    }
    if (!Linhas.isEmpty()) {
        // Text within Latin-1 outside 0x80-0x9F has the same bytes in Windows-1252; anything else
        // goes through the code-page conversion.
        QByteArray bytes;
        qsizetype total = 0;
        // The extra two are for CR and LF. A narrowed character takes one byte, so the fast route
        // fills the array exactly.
        for (const QString& l : std::as_const(Linhas)) total += l.size() + 2;
        bytes.resize(total);
        char* saida = bytes.data();
        bool latin1 = true;
        for (const QString& l : std::as_const(Linhas)) {
            // Branch-free loops (the compiler vectorises them): narrow, and note any character outside.
            const char16_t* p = reinterpret_cast<const char16_t*>(l.constData());
            const qsizetype n = l.size();
            // One character that does not fit, in whichever line, ends the fast route, and the
            // lines are then converted again together.
            if (!estreita(p, n, saida)) { latin1 = false; break; }
            saida += n;
            *saida++ = '\r';
            *saida++ = '\n';
        }
        if (!latin1) bytes = DobraLatin1(Linhas.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toLatin1();
        gravaBytes(bytes);
    }
    // Without a line limit the text stays in Linhas after it is written.
    if (m_linhasBuffer > 0) Linhas.clear();
}

void TFisTXTClass::gravaBytes(const QByteArray& bytes)
{
    // When an output object is set, it takes the bytes and the file is not opened by name.
    if (m_saida) {
        m_saida->escreve(bytes);
        return;
    }
    QFile f(m_nomeArquivo);
    // Append mode keeps what earlier flushes wrote, since the file is opened again on each call.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFisTXTClassErro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_nomeArquivo, f.errorString()));
    if (f.write(bytes) != bytes.size())
        throw EFisTXTClassErro(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(m_nomeArquivo, f.errorString()));
}

// Replaces what Latin-1 or Windows-1252 would not hold the same way, so that toLatin1 loses
// nothing afterwards. The result can be longer than the input. Characters below 0x80 pass
// unchanged, which keeps the CR and LF that callers have already added.
QString TFisTXTClass::DobraLatin1(const QString& texto)
{
    QString r;
    r.reserve(texto.size() + 8);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c < 0x80 || c >= 0xA0) {
            if (c <= 0xFF) {
                r += QChar(c);
                continue;
            }
        } else {
            r += u' ';   // a control character of the C1 range (what Windows-1252 uses for "€", "–"...)
            continue;
        }
        // Curly quotes and long dashes do not decompose into Latin-1 characters and would end as
        // spaces below, so they get plain equivalents here.
        switch (c) {
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: r += u'\''; continue;
        case 0x201C: case 0x201D: case 0x201E: case 0x2033: r += u'"'; continue;
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: case 0x2022: r += u'-'; continue;
        case 0x2026: r += QLatin1String("..."); continue;
        case 0x20AC: r += QLatin1String("EUR"); continue;
        case 0x2122: r += QLatin1String("TM"); continue;
        default: break;
        }
        // Letters with marks and compatibility forms ("ŝ", "ﬁ", "²") lose what Latin-1 lacks; anything
        // else (another script, a symbol, an emoji) becomes one space.
        const bool par = QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate();
        // "ŝ" splits into an s and a combining circumflex, and just the s passes the filter that
        // follows.
        const QString decomposto = QStringView(texto).mid(i, par ? 2 : 1).toString().normalized(QString::NormalizationForm_KD);
        QString resto;
        for (QChar d : decomposto)
            if (d.unicode() <= 0xFF && !(d.unicode() >= 0x80 && d.unicode() < 0xA0)) resto += d;
        r += resto.isEmpty() ? QStringLiteral(" ") : resto;
        if (par) ++i;
    }
    return r;
}

void TFisTXTClass::ApagaArquivo()
{
    // Waiting lines go too, or the next GravaArquivo would write them into a new file.
    DescartaLinhas();
    if (!m_nomeArquivo.isEmpty() && QFile::exists(m_nomeArquivo)) QFile::remove(m_nomeArquivo);
}

// A failed check is reported and the method returns normally, so the caller carries on with the
// record.
void TFisTXTClass::Verifica(bool condicao, const QString& mensagem)
{
    if (!condicao) ReportaErro(mensagem);
}

void TFisTXTClass::ReportaErro(const QString& mensagem)
{
    // Without a handler the message is dropped, and no exception is raised here.
    if (OnError) OnError(mensagem);
}

// Puts the arguments in place of "%s" in a single pass, so a "%s" inside an inserted value is not
// expanded again. A missing argument leaves nothing and extra ones are ignored: "%s-%s" with just
// "A" gives "A-".
QString TFisTXTClass::formata(const QString& padrao, std::initializer_list<QString> args)
{
    QString r;
    r.reserve(padrao.size() + 32);
    auto it = args.begin();
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        if (padrao.at(i) == u'%' && i + 1 < padrao.size() && padrao.at(i + 1) == u's') {
            if (it != args.end()) r += *it++;
            ++i;
        } else {
            r += padrao.at(i);
        }
    }
    return r;
}

// A delimiter or line break inside a value would shift the fields or split the record for whoever
// reads the file. With "|" as delimiter, "A|B", a tab and "C" become "AB C".
QString TFisTXTClass::limpaTexto(const QString& valor) const
{
    bool precisa = false;
    for (QChar c : valor)
        if (c.unicode() < 32 || c.unicode() == 127 || (!Delimitador.isEmpty() && c == Delimitador.at(0))) { precisa = true; break; }
    if (!precisa) return valor;
    QString r = valor;
    if (!Delimitador.isEmpty()) r.remove(Delimitador);
    for (QChar& c : r)
        if (c.unicode() < 32 || c.unicode() == 127) c = u' ';
    return r;
}

// The delimiter is written even when the value is empty, so the following fields keep their
// positions in the record.
void TFisTXTClass::anexaTexto(LinhaSped& linha, QStringView valor, int largura, bool nulo, QChar preenche) const
{
    anexaDelimitador(linha);
    if (nulo && valor.isEmpty()) return;
    // The usual case: nothing to clean, trim, cut or fill.
    const qsizetype n = valor.size();
    if (largura == 0 || largura == n) {
        const char16_t* c = valor.utf16();
        // The line's own delimiter comes before Delimitador. A 0 for none changes nothing in the
        // test, as character 0 already counts as a control character.
        const char16_t delim = linha.delimitador() ? linha.delimitador() : (Delimitador.isEmpty() ? 0 : Delimitador.at(0).unicode());
        // The length is tested first because an empty value has no first or last character to
        // read.
        bool limpo = n == 0 || !TrimString || (c[0] > 32 && c[n - 1] > 32);
        unsigned sujo = 0;
        // The plain | gathers the tests without branching, and one hit sends the value to
        // anexaTextoLimpo.
        for (qsizetype i = 0; i < n; ++i) sujo |= unsigned(c[i] < 32) | unsigned(c[i] == 127) | unsigned(c[i] == delim);
        if (limpo && !sujo) {
            linha.poe(valor);
            return;
        }
    }
    anexaTextoLimpo(linha, valor, largura, preenche);
}

void TFisTXTClass::anexaTextoLimpo(LinhaSped& linha, QStringView valor, int largura, QChar preenche) const
{
    QString t = limpaTexto(valor.toString());
    // Trimming follows the replacement because removing a delimiter can leave a blank at the end:
    // with "|" as delimiter, "AB |" becomes "AB " and then "AB".
    if (TrimString) t = aparaTexto(t);
    // The width is compared with the trimmed text, so dropped characters take up no room. A width
    // of 0 sets no limit.
    if (largura > 0 && t.size() > largura) {
        linha.poe(QStringView(t).left(largura));
        return;
    }
    // The fill goes on the left: "AB" at width 5 with '0' gives "000AB".
    if (largura > t.size()) linha.repete(preenche.unicode(), largura - t.size());
    linha.poe(t);
}

void TFisTXTClass::anexaInteiro(LinhaSped& linha, int64_t valor, int largura, bool nulo, QChar preenche) const
{
    // Zero counts as empty just when nulo asks for it; otherwise it is written as a digit and
    // filled to the width.
    if (nulo && valor == 0) {
        anexaDelimitador(linha);
        return;
    }
    // The longest int64_t takes 20 characters with its sign, so to_chars has room for each value.
    char buf[24];
    auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, valor);
    const qsizetype n = qsizetype(fim - buf);
    anexaDelimitador(linha);
    if (largura > 0 && n > largura) {
        linha.poeLatin1(buf, largura);
        return;
    }
    // 42 at width 5 with '0' gives "00042", and at width 0 it stays "42".
    if (largura > n) linha.repete(preenche.unicode(), largura - n);
    linha.poeLatin1(buf, n);
}

void TFisTXTClass::anexaData(LinhaSped& linha, const QDate& data) const
{
    anexaDelimitador(linha);
    // A date that is not set is always written empty (never as the zero date of the calendar).
    if (!data.isValid()) return;
    // The field has eight digits, day first: 5 March 2024 gives "05032024". The year is written
    // with its last four digits.
    char b[8];
    const int d = data.day(), m = data.month(), a = data.year();
    b[0] = char('0' + d / 10); b[1] = char('0' + d % 10);
    b[2] = char('0' + m / 10); b[3] = char('0' + m % 10);
    b[4] = char('0' + a / 1000 % 10); b[5] = char('0' + a / 100 % 10);
    b[6] = char('0' + a / 10 % 10); b[7] = char('0' + a % 10);
    linha.poeLatin1(b, 8);
}

void TFisTXTClass::anexaDecimal(LinhaSped& linha, Currency valor, int decimais, bool nulo) const
{
    anexaDelimitador(linha);
    // The test looks at the value before rounding: 0.0010 at two places is not zero, so it is
    // written as "0,00" and not left empty.
    if (nulo && valor.isZero()) return;
    if (decimais < 0) decimais = 0;
    // 1.2350 is raw 12350; at two places (12350 + 50) / 100 gives 124, written "1,24".
    anexaEscala(linha, arredondaRaw(valor.raw(), decimais), decimais);
}

void TFisTXTClass::anexaDecimal(LinhaSped& linha, double valor, int decimais, bool nulo) const
{
    anexaDelimitador(linha);
    if (nulo && valor == 0) return;
    // Rounding works on the stored binary value, so the two overloads can differ: 2.675 at two
    // places gives "2,67" as a double and "2,68" as Currency.
    anexaReal(linha, valor, decimais < 0 ? 0 : decimais);
}

void TFisTXTClass::anexaTexto(QString& linha, const QString& valor, int largura, bool nulo, QChar preenche) const
{
    LinhaSped l(linha);
    anexaTexto(l, QStringView(valor), largura, nulo, preenche);
}

void TFisTXTClass::anexaInteiro(QString& linha, int64_t valor, int largura, bool nulo, QChar preenche) const
{
    LinhaSped l(linha);
    anexaInteiro(l, valor, largura, nulo, preenche);
}

void TFisTXTClass::anexaData(QString& linha, const QDate& data) const
{
    LinhaSped l(linha);
    anexaData(l, data);
}

void TFisTXTClass::anexaDecimal(QString& linha, Currency valor, int decimais, bool nulo) const
{
    LinhaSped l(linha);
    anexaDecimal(l, valor, decimais, nulo);
}

void TFisTXTClass::anexaDecimal(QString& linha, double valor, int decimais, bool nulo) const
{
    LinhaSped l(linha);
    anexaDecimal(l, valor, decimais, nulo);
}

// Writes the number in one of two forms. With a mask, taken from the call or else from CurMascara,
// it is formatted text, and largura and preenche have no effect. With no mask, or with "#", it is
// a run of digits with implied decimals that follows the width and the fill.
void TFisTXTClass::anexaValor(QString& linha, Currency valor, int largura, int decimais, bool nulo, QChar preenche,
                              const QString& mascara) const
{
    const QString& m = mascara.isEmpty() ? CurMascara : mascara;
    if (nulo && valor.isZero()) {
        linha += Delimitador;
        return;
    }
    if (!m.isEmpty() && m != QLatin1String("#")) {
        linha += Delimitador;
        const int fixas = casasFixas(m);
        if (fixas >= 0) anexaEscala(linha, arredondaRaw(valor.raw(), fixas), fixas);
        else linha += aplicaMascara(valor, m);
        return;
    }
    // Implied decimals: the comma is dropped.
    QString digitos = decimalTexto(valor, decimais);
    digitos.remove(u',');
    // 12.34 at two places arrives as "1234", and 0.05 as "005". With nulo the text becomes the
    // integer 5, and a value that rounds to zero, such as 0.001, leaves the field empty. Without
    // nulo the text "005" is kept.
    if (nulo) anexaInteiro(linha, digitos.toLongLong(), largura, true, preenche);
    else anexaTexto(linha, digitos, largura, false, preenche);
}

QString TFisTXTClass::FormataTexto(const QString& valor, int largura, bool nulo, QChar preenche) const
{
    QString r;
    anexaTexto(r, valor, largura, nulo, preenche);
    return r;
}

QString TFisTXTClass::FormataInteiro(int64_t valor, int largura, bool nulo, QChar preenche) const
{
    QString r;
    anexaInteiro(r, valor, largura, nulo, preenche);
    return r;
}

QString TFisTXTClass::FormataData(const QDate& data, const QString& padrao, bool nulo) const
{
    Q_UNUSED(nulo);
    QString r;
    // A date that is not valid takes this route whatever the pattern, because anexaData then
    // writes just the delimiter.
    if (padrao.compare(QLatin1String("ddmmyyyy"), Qt::CaseInsensitive) == 0 || !data.isValid()) {
        anexaData(r, data);
        return r;
    }
    QString p = padrao;
    // Qt reads "mm" as minutes and "MM" as the month.
    p.replace(QLatin1String("mm"), QLatin1String("MM"));
    return Delimitador + data.toString(p);
}

// Gives the number without a delimiter, for callers such as anexaValor that place the delimiter
// themselves.
QString TFisTXTClass::decimalTexto(Currency valor, int decimais)
{
    if (decimais < 0) decimais = 0;
    QString r;
    anexaEscala(r, arredondaRaw(valor.raw(), decimais), decimais);
    return r;
}

QString TFisTXTClass::decimalTexto(double valor, int decimais)
{
    QString r;
    anexaReal(r, valor, decimais < 0 ? 0 : decimais);
    return r;
}

QString TFisTXTClass::FormataDecimal(double valor, int decimais, bool nulo) const
{
    QString r;
    anexaDecimal(r, valor, decimais, nulo);
    return r;
}

QString TFisTXTClass::FormataDecimal(Currency valor, int decimais, bool nulo) const
{
    QString r;
    anexaDecimal(r, valor, decimais, nulo);
    return r;
}

QString TFisTXTClass::FormataDecimalVariant(const ValorVariante& valor, int decimais) const
{
    // No value and zero are different here: the first leaves the field empty, while zero is
    // written out because nulo is passed as false.
    if (!valor) return Delimitador;
    return FormataDecimal(*valor, decimais, false);
}

// In the mask a point marks the decimals and a comma asks for grouping, and the output swaps the
// two. 1234.5 with "#,##0.00" is raw 12345000, scales to 123450, splits into 1234 and 50, and
// gives "1.234,50".
QString TFisTXTClass::aplicaMascara(Currency valor, const QString& mascaraCompleta)
{
    const int fixas = casasFixas(mascaraCompleta);
    if (fixas >= 0) return decimalTexto(valor, fixas);
    // Sections: positive;negative;zero.
    const QStringList secoes = mascaraCompleta.split(u';');
    QString mascara = secoes.value(0);
    bool semSinal = false;
    // A section that is missing or empty falls back to the first one.
    if (valor.isZero() && secoes.size() > 2 && !secoes.at(2).isEmpty()) {
        mascara = secoes.at(2);
    } else if (valor.raw() < 0 && secoes.size() > 1 && !secoes.at(1).isEmpty()) {
        mascara = secoes.at(1);
        // The negative section brings its own mark, so no minus is added: -12.5 with "0.00;(0.00)"
        // gives "(12,50)".
        semSinal = true;
    }
    qsizetype primeiro = -1, ultimo = -1;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (primeiro < 0) primeiro = i;
            ultimo = i;
        }
    }
    // A section without number characters is plain text and is returned as it stands, whatever the
    // value.
    if (primeiro < 0) return mascara;
    const QString prefixo = mascara.left(primeiro), sufixo = mascara.mid(ultimo + 1);
    const QString corpo = mascara.mid(primeiro, ultimo - primeiro + 1);
    const qsizetype ponto = corpo.indexOf(u'.');
    const QString parteInt = ponto < 0 ? corpo : corpo.left(ponto);
    const QString parteDec = ponto < 0 ? QString() : corpo.mid(ponto + 1);
    const bool agrupa = parteInt.contains(u',');
    const int minInt = int(parteInt.count(u'0'));
    const int maxDec = int(parteDec.count(u'0') + parteDec.count(u'#'));
    int minDec = 0;
    // Zeros up to the first # are places that must appear, and the rest are optional: ".0#" gives
    // minDec 1 and maxDec 2, so 1.50 ends as "1,5".
    for (QChar c : parteDec) { if (c == u'0') ++minDec; else if (c == u'#') break; }

    const int64_t escalado = arredondaRaw(valor.raw(), maxDec);
    // The sign is read after rounding, so -0.001 at two places carries no minus.
    const bool negativo = escalado < 0;
    uint64_t abs = negativo ? uint64_t(-(escalado + 1)) + 1 : uint64_t(escalado);
    const uint64_t p = uint64_t(potencia10(maxDec));
    uint64_t inteiro = abs / p, fracao = abs % p;
    QString dec = maxDec > 0 ? QString::number(fracao).rightJustified(maxDec, u'0') : QString();
    while (dec.size() > minDec && dec.endsWith(u'0')) dec.chop(1);
    // A zero integer part starts empty and appears just where the mask has a 0: 0.5 gives "0,50"
    // with "0.00" and ",50" with "#.00".
    QString ints = inteiro == 0 ? QString() : QString::number(inteiro);
    if (ints.size() < minInt) ints.prepend(QString(minInt - ints.size(), u'0'));
    if (agrupa && ints.size() > 3) {
        // Working from the right keeps the remaining positions valid: 1234567 gets points at 4 and
        // then at 1, giving "1.234.567".
        for (qsizetype i = ints.size() - 3; i > 0; i -= 3) ints.insert(i, u'.');
    }
    QString r = ints;
    if (!dec.isEmpty()) r += u',' + dec;
    // Zero with a mask such as "#" leaves both parts empty, and a digit is still needed.
    if (r.isEmpty()) r = QStringLiteral("0");
    if (negativo && !semSinal) r.prepend(u'-');
    return prefixo + r + sufixo;
}

QString TFisTXTClass::FormataValor(Currency valor, int largura, int decimais, bool nulo, QChar preenche,
                                   const QString& mascara) const
{
    QString r;
    anexaValor(r, valor, largura, decimais, nulo, preenche, mascara);
    return r;
}

QString TFisTXTClass::FormataValorVariant(const std::optional<Currency>& valor, int largura, int decimais,
                                          QChar preenche, const QString& mascara) const
{
    // As in FormataDecimalVariant, a missing value gives an empty field whatever the mask or
    // width, while a zero is formatted.
    if (!valor) return Delimitador;
    return FormataValor(*valor, largura, decimais, false, preenche, mascara);
}
