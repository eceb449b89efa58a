/*
 * Turns dates and numbers into Brazilian text, reads dates back, and runs the edit masks. The date
 * and number functions keep no state. A mask starts in interpreta, which splits the declaration.
 * From there mascaraQt translates the pattern for the input widget, while aplica and valorGuardado
 * walk the same list of positions, so text and pattern are matched one character at a time.
 */
#include "platform/data/Formatos.h"

#include "platform/core/Formatacao.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

bool ehMarcadorJanela(QChar c)
{
    switch (c.unicode()) {
    case '0': case '9': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '#': return true;
    default: return false;
    }
}

// The two syntaxes give 0 and 9 opposite meanings: a required digit is 0 here and 9 in Qt, an
// optional one 9 here and 0 in Qt. Hence the swap; '#' is the same in both and falls to the
// default.
QChar marcadorQt(QChar c)
{
    switch (c.unicode()) {
    case '0': return QLatin1Char('9');
    case '9': return QLatin1Char('0');
    case 'L': return QLatin1Char('A');
    case 'l': return QLatin1Char('a');
    case 'A': return QLatin1Char('N');
    case 'a': return QLatin1Char('n');
    case 'C': return QLatin1Char('X');
    case 'c': return QLatin1Char('x');
    default: return c;
    }
}

// One position of a mask: a placeholder or a literal character.
struct Posicao {
    bool marcador;
    QChar c;
};

// Expands a pattern into one entry per character of the shown text. The case switches >, < and !
// take no place in the text and are dropped. An escaped character is a literal even when it looks
// like a placeholder, so "\99" gives a literal 9 and one placeholder.
QList<Posicao> posicoes(const QString& padrao)
{
    QList<Posicao> r;
    for (int i = 0; i < padrao.size(); ++i) {
        QChar c = padrao[i];
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) continue;
        if (c == QLatin1Char('\\') && i + 1 < padrao.size()) {
            r.append({false, padrao[++i]});
            continue;
        }
        r.append({ehMarcadorJanela(c), c});
    }
    return r;
}

// Expects bare digits, without sign or decimals. A dot follows a digit when the count of digits
// still to come is a multiple of three: in "1234567" that is 6 after the 1 and 3 after the 4,
// giving "1.234.567".
QString agrupaMilhares(const QString& inteira)
{
    QString r;
    int n = inteira.size();
    for (int i = 0; i < n; ++i) {
        r += inteira[i];
        int resto = n - 1 - i;
        if (resto > 0 && resto % 3 == 0) r += QLatin1Char('.');
    }
    return r;
}

} // namespace

namespace Formatos {

QString data(const QDate& d)
{
    if (!d.isValid()) return QString();
    int ano = 0, mes = 0, dia = 0;
    d.getDate(&ano, &mes, &dia);
    // The digit arithmetic below fills exactly four year places, so other years take the general
    // route.
    if (ano < 1000 || ano > 9999) return d.toString(QStringLiteral("dd/MM/yyyy"));
    // Digit by digit: lists and exports write hundreds of thousands of dates.
    const auto digito = [](int n) { return char16_t(u'0' + n); };
    const char16_t t[10] = {digito(dia / 10), digito(dia % 10), u'/', digito(mes / 10), digito(mes % 10), u'/',
                            digito(ano / 1000), digito(ano / 100 % 10), digito(ano / 10 % 10), digito(ano % 10)};
    // The array has no terminator, so the length must be passed.
    return QString(reinterpret_cast<const QChar*>(t), 10);
}

QString dataHora(const QDateTime& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

std::optional<QDate> leData(const QString& textoOriginal)
{
    QString t = textoOriginal.trimmed();
    QString digitos;
    for (QChar c : t) if (c.isDigit()) digitos += c;
    QStringList partes = t.split(QLatin1Char('/'));
    int dia = 0, mes = 0, ano = 0;
    if (partes.size() == 3) {
        bool a = false, b = false, c = false;
        dia = partes[0].trimmed().toInt(&a);
        mes = partes[1].trimmed().toInt(&b);
        ano = partes[2].trimmed().toInt(&c);
        if (!a || !b || !c) return std::nullopt;
        // The length of the text decides, not its value: "49" becomes 2049 and "50" becomes 1950,
        // while "0049" stays year 49.
        if (partes[2].trimmed().size() <= 2) ano += ano < 50 ? 2000 : 1900;
    } else if (digitos.size() == 8 && digitos == t) {
        dia = digitos.left(2).toInt();
        mes = digitos.mid(2, 2).toInt();
        ano = digitos.mid(4).toInt();
    } else if (digitos.size() == 6 && digitos == t) {
        dia = digitos.left(2).toInt();
        mes = digitos.mid(2, 2).toInt();
        ano = digitos.mid(4).toInt();
        ano += ano < 50 ? 2000 : 1900;
    } else {
        return std::nullopt;
    }
    QDate d(ano, mes, dia);
    // Impossible days such as 31/02 pass the parsing above and are refused here.
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString numero(Currency v, int casas, bool milhares) { return v.formatado(casas, milhares); }

QString numero(double v, int casas, bool milhares)
{
    // Formatting the absolute value keeps the sign out of the digit grouping; it is put back at
    // the end.
    QString t = QString::number(std::fabs(v), 'f', casas);
    // The sign is decided on the rounded text: -0.001 with two places is "0.00", which must not
    // come out as "-0,00".
    bool negativo = v < 0 && t.contains(QRegularExpression(QStringLiteral("[1-9]")));
    int ponto = t.indexOf(QLatin1Char('.'));
    QString inteira = ponto < 0 ? t : t.left(ponto);
    QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    if (milhares) inteira = agrupaMilhares(inteira);
    QString r = fracao.isEmpty() ? inteira : inteira + QLatin1Char(',') + fracao;
    return negativo ? QLatin1Char('-') + r : r;
}

QString numeroFormatado(double v, const QString& formato)
{
    return formato.isEmpty() ? numero(v, 2, true) : FormataFloat(formato, v);
}

QString numeroFormatado(Currency v, const QString& formato)
{
    return formato.isEmpty() ? numero(v, 2, true) : FormataFloat(formato, v);
}

// Missing parts keep the defaults of the struct: literals stored, "_" as blank. "99999-999;0;_"
// gives the pattern "99999-999", literals not stored and "_" as blank.
Mascara Mascara::interpreta(const QString& mascaraJanela)
{
    Mascara m;
    QStringList partes = mascaraJanela.split(QLatin1Char(';'));
    m.padrao = partes.value(0);
    if (partes.size() > 1) m.guardaLiterais = partes[1].trimmed() != QLatin1String("0");
    if (partes.size() > 2 && !partes[2].isEmpty()) m.branco = partes[2][0];
    return m;
}

// Literals that Qt would read as mask characters get a backslash. The CPF mask
// "999.999.999-99;0;_" becomes "000.000.000-00;_".
QString Mascara::mascaraQt() const
{
    static const QString especiaisQt = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    QString r;
    for (int i = 0; i < padrao.size(); ++i) {
        QChar c = padrao[i];
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) { r += c; continue; }
        if (c == QLatin1Char('\\') && i + 1 < padrao.size()) {
            QChar lit = padrao[++i];
            if (especiaisQt.contains(lit)) r += QLatin1Char('\\');
            r += lit;
            continue;
        }
        // Must come before the escaping test, because most placeholders are also special to Qt and
        // would turn into literals.
        if (ehMarcadorJanela(c)) { r += marcadorQt(c); continue; }
        if (especiaisQt.contains(c)) r += QLatin1Char('\\');
        r += c;
    }
    return r + QLatin1Char(';') + branco;
}

// Spreads the stored characters over the placeholders: "12345678901" in the CPF mask gives
// "123.456.789-01". A short value is padded with spaces, which valorGuardado takes as blanks, and
// characters beyond the last placeholder are left out. A value stored with its literals is already
// complete.
QString Mascara::aplica(const QString& valor) const
{
    if (guardaLiterais || valor.isEmpty()) return valor;
    QString r;
    int k = 0;
    for (const Posicao& p : posicoes(padrao)) {
        if (!p.marcador) { r += p.c; continue; }
        r += k < valor.size() ? valor[k++] : QChar(QLatin1Char(' '));
    }
    return r;
}

// Reads text and pattern by the same index, so the text must still hold its literals and blanks.
QString Mascara::valorGuardado(const QString& texto) const
{
    const QList<Posicao> ps = posicoes(padrao);
    QString r;
    bool algumDigitado = false;
    for (int i = 0; i < ps.size() && i < texto.size(); ++i) {
        QChar c = texto[i];
        bool vazio = c == branco || c == QLatin1Char(' ');
        if (ps[i].marcador) {
            if (!vazio) { r += c; algumDigitado = true; }
        } else if (guardaLiterais) {
            r += c;
        }
    }
    // With literals stored, an untouched field would otherwise give its bare punctuation, such as
    // "..-", instead of an empty value.
    return algumDigitado ? r : QString();
}

} // namespace Formatos
