#include "platform/core/Formatacao.h"

#include "platform/core/Texto.h"

#include <algorithm>
#include <optional>

#include <QStringList>
#include <QVarLengthArray>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// A non-negative decimal number: the value is `digitos` × 10^-casas (digits without sign).
struct Decimal {
    bool negativo = false;
    QString digitos;
    int casas = 0;
};

Decimal decimalDe(Currency valor)
{
    int64_t raw = valor.raw();
    Decimal d;
    d.negativo = raw < 0;
    // The magnitude of the smallest int64 does not fit in int64: go through unsigned.
    uint64_t abs = d.negativo ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    d.digitos = QString::number(abs);
    d.casas = 4;
    return d;
}

// A double through its 15 significant digits, so binary noise (1.005 held as 1.00499…) does not
// decide the rounding.
Decimal decimalDe(double valor)
{
    Decimal d;
    d.negativo = std::signbit(valor) && valor != 0.0;
    // A whole number below 10^15 is exact in those digits: its own digits, without printing.
    const double abs = std::fabs(valor);
    if (abs < 1e15 && abs == std::floor(abs)) {
        d.digitos = QString::number(qint64(abs));
        return d;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
    // "d.dddddddddddddde±XX"
    QString texto = QString::fromLatin1(buf);
    int e = texto.indexOf(QLatin1Char('e'));
    QString mantissa = texto.left(e);
    mantissa.remove(QLatin1Char('.'));
    int expoente = texto.mid(e + 1).toInt();
    d.digitos = mantissa;
    d.casas = 14 - expoente;
    if (d.casas < 0) {
        d.digitos += QString(-d.casas, QLatin1Char('0'));
        d.casas = 0;
    }
    return d;
}

bool soZeros(QStringView digitos)
{
    return std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

// Integer part (without leading zeros, "" for zero) and exactly `casas` decimals, rounded half
// away from zero.
struct Arredondado {
    QString inteira;
    QString fracao;
    QStringView digitosInteiros() const { return inteira; }
    QStringView digitosFracao() const { return fracao; }
    bool zero() const { return soZeros(inteira) && soZeros(fracao); }
};

Arredondado arredonda(const Decimal& d, int casas)
{
    QString digitos = d.digitos;
    int atuais = d.casas;
    if (atuais < casas) {
        digitos += QString(casas - atuais, QLatin1Char('0'));
        atuais = casas;
    }
    if (atuais > casas) {
        int corte = atuais - casas;
        // Pad so the cut never runs past the front.
        if (digitos.size() < corte + 1) digitos = digitos.rightJustified(corte + 1, QLatin1Char('0'));
        bool sobe = digitos.at(digitos.size() - corte).digitValue() >= 5;
        digitos.chop(corte);
        if (sobe) {
            int i = digitos.size() - 1;
            while (i >= 0 && digitos.at(i) == QLatin1Char('9')) { digitos[i] = QLatin1Char('0'); --i; }
            if (i >= 0) digitos[i] = QChar(char16_t(digitos.at(i).unicode() + 1));
            else digitos.prepend(QLatin1Char('1'));
        }
    }
    if (digitos.size() < casas + 1) digitos = digitos.rightJustified(casas + 1, QLatin1Char('0'));
    Arredondado r;
    r.inteira = digitos.left(digitos.size() - casas);
    r.fracao = digitos.right(casas);
    int i = 0;
    while (i < r.inteira.size() && r.inteira.at(i) == QLatin1Char('0')) ++i;
    r.inteira = r.inteira.mid(i);
    return r;
}

// A Currency's magnitude rounded the same way by integer arithmetic, its digits written in place:
// no text in between (lists and exports format hundreds of thousands of values).
struct ArredondadoMoeda {
    std::array<char16_t, 20> inteira;   // the digits at the end; an int64's magnitude has at most 19
    qsizetype digitosInteira = 0;
    QVarLengthArray<char16_t, 16> fracao;
    bool nada = false;                  // every digit a zero
    QStringView digitosInteiros() const { return QStringView(inteira.data() + inteira.size() - digitosInteira, digitosInteira); }
    QStringView digitosFracao() const { return QStringView(fracao.constData(), fracao.size()); }
    bool zero() const { return nada; }
};

ArredondadoMoeda arredonda(Currency valor, int casas)
{
    static constexpr uint64_t potencias[] = {1, 10, 100, 1000, 10000};
    constexpr int Atuais = 4;   // Currency::Escala
    const int64_t raw = valor.raw();
    uint64_t abs = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    int atuais = Atuais;
    if (casas < atuais) {
        const uint64_t passo = potencias[atuais - std::max(casas, 0)];
        abs = abs / passo + (abs % passo >= passo / 2 ? 1 : 0);
        atuais = std::max(casas, 0);
    }
    ArredondadoMoeda r;
    r.nada = abs == 0;
    uint64_t inteira = abs / potencias[atuais];
    char16_t* p = r.inteira.data() + r.inteira.size();
    for (; inteira > 0; inteira /= 10) *--p = char16_t(u'0' + inteira % 10);
    r.digitosInteira = r.inteira.data() + r.inteira.size() - p;
    r.fracao.resize(std::max(casas, atuais));
    uint64_t fracao = abs % potencias[atuais];
    for (int i = atuais - 1; i >= 0; --i, fracao /= 10) r.fracao[i] = char16_t(u'0' + fracao % 10);
    std::fill(r.fracao.begin() + atuais, r.fracao.end(), u'0');
    return r;
}

// One section of a picture, read once.
struct Secao {
    QString prefixo, sufixo;
    int inteirosMinimos = 0;    // digits always written before the decimal point
    int casas = 0;              // decimal placeholders
    int casasMinimas = 0;       // up to the last "0" after the point
    bool milhares = false;
    bool temMarcadores = false;
};

Secao leSecao(const QString& texto)
{
    Secao s;
    bool vistoPonto = false, vistoMarcador = false;
    int marcadoresInteiros = 0, primeiroZero = -1;
    QString pendente;   // literal text after the last placeholder seen so far
    for (int i = 0; i < texto.size(); ++i) {
        QChar c = texto.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int fim = texto.indexOf(c, i + 1);
            if (fim < 0) fim = texto.size();
            pendente += texto.mid(i + 1, fim - i - 1);
            i = fim;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!vistoMarcador) s.prefixo += pendente;
            pendente.clear();
            vistoMarcador = true;
            if (vistoPonto) {
                ++s.casas;
                if (c == QLatin1Char('0')) s.casasMinimas = s.casas;
            } else {
                if (c == QLatin1Char('0') && primeiroZero < 0) primeiroZero = marcadoresInteiros;
                ++marcadoresInteiros;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !vistoPonto) {
            vistoPonto = true;
            if (!vistoMarcador) { s.prefixo += pendente; pendente.clear(); vistoMarcador = true; }
            continue;
        }
        if (c == QLatin1Char(',') && !vistoPonto) {
            s.milhares = true;
            continue;
        }
        pendente += c;
    }
    if (vistoMarcador) s.sufixo = pendente;
    else s.prefixo = pendente;
    s.temMarcadores = vistoMarcador;
    s.inteirosMinimos = primeiroZero < 0 ? 0 : marcadoresInteiros - primeiroZero;
    return s;
}

// Splits "pos;neg;zero" at semicolons outside quotes.
QStringList secoes(const QString& mascara)
{
    QStringList lista;
    QString atual;
    QChar aspas;
    for (QChar c : mascara) {
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            lista << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    lista << atual;
    return lista;
}

// `destino` made `tamanho` characters long, its contents left to be written: in its own room when
// it holds it alone and that is large enough; else a text of that exact size, but for a text used
// before and too small, which is given room for any number a list writes, as it is used again.
QChar* prepara(QString& destino, qsizetype tamanho)
{
    constexpr qsizetype LugarDeUmNumero = 24;   // a Currency's 19 digits, its sign and points
    if (destino.isDetached() && destino.capacity() >= tamanho) {
        destino.resize(tamanho);
    } else if (destino.isDetached()) {
        QString t;
        t.reserve(std::max(tamanho, LugarDeUmNumero));
        t.resize(tamanho);
        destino = std::move(t);
    } else {
        destino = QString(tamanho, Qt::Uninitialized);
    }
    return destino.data();
}

template <typename Digitos>
void escreve(QString& t, const Secao& s, const Digitos& r, bool sinal)
{
    if (!s.temMarcadores) {
        t = s.prefixo;
        return;
    }
    // The integer digits padded to the picture's minimum, thousands marked from the right; the
    // decimals without the trailing zeros the picture leaves optional. Written in place, in the
    // room `prepara` gives.
    const QStringView inteira = r.digitosInteiros();
    const QStringView fracao = r.digitosFracao();
    const qsizetype zeros = std::max<qsizetype>(0, s.inteirosMinimos - inteira.size());
    const qsizetype digitos = zeros + inteira.size();
    qsizetype casas = fracao.size();
    while (casas > s.casasMinimas && fracao.at(casas - 1) == QLatin1Char('0')) --casas;
    const qsizetype pontos = s.milhares && digitos > 0 ? (digitos - 1) / 3 : 0;
    QChar* p = prepara(t, qsizetype(sinal) + s.prefixo.size() + digitos + pontos + (casas > 0 ? 1 + casas : 0) + s.sufixo.size());
    if (sinal) *p++ = QLatin1Char('-');
    p = std::copy(s.prefixo.cbegin(), s.prefixo.cend(), p);
    // a "." before each group of three digits from the right
    for (qsizetype i = 0, antesDoPonto = s.milhares ? (digitos - 1) % 3 + 1 : digitos; i < digitos; ++i) {
        if (antesDoPonto-- == 0) {
            *p++ = QLatin1Char('.');
            antesDoPonto = 2;
        }
        *p++ = i < zeros ? QChar(QLatin1Char('0')) : inteira.at(i - zeros);
    }
    if (casas > 0) {
        *p++ = QLatin1Char(',');
        p = std::copy(fracao.begin(), fracao.begin() + casas, p);
    }
    std::copy(s.sufixo.cbegin(), s.sufixo.cend(), p);
}

QString formaGeral(const Decimal& d)
{
    // At most 15 significant digits, no trailing zeros.
    Decimal v = d;
    int significativos = 0;
    for (QChar c : v.digitos) if (c != QLatin1Char('0') || significativos > 0) ++significativos;
    int casas = v.casas;
    if (significativos > 15) casas -= significativos - 15;
    if (casas < 0) casas = 0;
    Arredondado r = arredonda(v, casas);
    QString fracao = r.fracao;
    while (fracao.endsWith(QLatin1Char('0'))) fracao.chop(1);
    QString texto = r.inteira.isEmpty() ? QStringLiteral("0") : r.inteira;
    if (!fracao.isEmpty()) texto += QLatin1Char(',') + fracao;
    if (d.negativo && !r.zero()) texto.prepend(QLatin1Char('-'));
    return texto;
}

// A picture's sections ("pos;neg;zero"), read once: a list or an export formats every row's values
// with the same few pictures, so the last few read are kept.
struct Figura {
    QString mascara;
    Secao positivo;
    std::optional<Secao> negativo, zero;
};

const Figura& figura(const QString& mascara)
{
    thread_local std::array<Figura, 8> lidas;
    thread_local size_t proxima = 0;
    for (const Figura& f : lidas)
        if (MesmoTexto(f.mascara, mascara)) return f;
    Figura& f = lidas[proxima];
    proxima = (proxima + 1) % lidas.size();
    const QStringList partes = secoes(mascara);
    f.mascara = mascara;
    f.positivo = leSecao(partes.at(0));
    f.negativo.reset();
    f.zero.reset();
    if (partes.size() > 1 && !partes.at(1).isEmpty()) f.negativo = leSecao(partes.at(1));
    if (partes.size() > 2 && !partes.at(2).isEmpty()) f.zero = leSecao(partes.at(2));
    return f;
}

// `valor` (a Decimal or a Currency) by a picture that is not empty.
template <typename Valor>
void formata(QString& destino, const QString& mascara, const Valor& valor, bool negativo)
{
    const Figura& f = figura(mascara);
    const Secao* s = &f.positivo;
    bool sinal = negativo;
    if (negativo && f.negativo) {
        s = &*f.negativo;
        sinal = false;
    }
    auto r = arredonda(valor, s->casas);
    if (r.zero()) {
        sinal = false;
        if (f.zero) {
            s = &*f.zero;
            r = arredonda(valor, s->casas);
        }
    }
    escreve(destino, *s, r, sinal);
}

} // namespace

void FormataFloat(QString& destino, const QString& mascara, double valor)
{
    if (std::isnan(valor)) destino = QStringLiteral("NAN");
    else if (std::isinf(valor)) destino = valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // a whole number (a balance, a quantity) gives the same digits as that amount of money, which
    // is rounded by integer arithmetic with no text in between
    else if (!mascara.isEmpty() && std::fabs(valor) < 1e14 && valor == std::floor(valor))
        formata(destino, mascara, Currency::deRaw(qint64(valor) * Currency::Escala), valor < 0);
    else if (mascara.isEmpty()) destino = formaGeral(decimalDe(valor));
    else {
        const Decimal d = decimalDe(valor);
        formata(destino, mascara, d, d.negativo);
    }
}

void FormataFloat(QString& destino, const QString& mascara, Currency valor)
{
    if (mascara.isEmpty()) destino = formaGeral(decimalDe(valor));
    else formata(destino, mascara, valor, valor.raw() < 0);
}

QString FormataFloat(const QString& mascara, double valor)
{
    QString t;
    FormataFloat(t, mascara, valor);
    return t;
}

QString FormataFloat(const QString& mascara, Currency valor)
{
    QString t;
    FormataFloat(t, mascara, valor);
    return t;
}

QString FormataMascara(const QString& mascara, const QString& texto)
{
    // "mask;save-literals;blank": the last two fields are read from the right, so a mask may
    // itself hold a ";" only when escaped.
    QString corpo = mascara;
    bool comLiterais = false;
    QChar branco = QLatin1Char('_');
    int p2 = corpo.lastIndexOf(QLatin1Char(';'));
    if (p2 > 0 && corpo.at(p2 - 1) != QLatin1Char('\\')) {
        int p1 = corpo.lastIndexOf(QLatin1Char(';'), p2 - 1);
        if (p1 > 0 && corpo.at(p1 - 1) != QLatin1Char('\\')) {
            QString b = corpo.mid(p2 + 1);
            if (!b.isEmpty()) branco = b.at(0);
            comLiterais = corpo.mid(p1 + 1, p2 - p1 - 1).trimmed() == QLatin1String("1");
            corpo = corpo.left(p1);
        } else {
            comLiterais = corpo.mid(p2 + 1).trimmed() == QLatin1String("1");
            corpo = corpo.left(p2);
        }
    }

    static const QString posicoes = QStringLiteral("09#LlAaCc");
    QString resultado;
    int k = 0;   // next character of the text
    for (int i = 0; i < corpo.size(); ++i) {
        QChar m = corpo.at(i);
        if (m == QLatin1Char('>') || m == QLatin1Char('<') || m == QLatin1Char('!')) continue;
        if (m == QLatin1Char('\\') && i + 1 < corpo.size()) {
            resultado += corpo.at(++i);
            if (comLiterais && k < texto.size()) ++k;
            continue;
        }
        if (posicoes.contains(m)) {
            resultado += k < texto.size() ? texto.at(k) : branco;
            ++k;
            continue;
        }
        resultado += m;
        if (comLiterais && k < texto.size()) ++k;
    }
    return resultado;
}
