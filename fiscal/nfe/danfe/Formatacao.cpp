/*
 * Turns numbers, identification numbers, dates and free text into the strings the layouts print.
 * The identification formatters reduce their input to digits first and choose the grouping by how
 * many remain, while the date formatters answer an unset value with empty text. The text tools
 * count characters, not drawn width, so their columns line up only in a fixed-width font.
 */
#include "fiscal/nfe/danfe/Formatacao.h"

#include "platform/core/Formatacao.h"

#include <QDateTime>

namespace nfe::danfe {
QString FormatarMascara(Currency valor, const QString& mascara) { return FormataFloat(mascara, valor); }
QString FormatarMascara(double valor, const QString& mascara) { return FormataFloat(mascara, valor); }

QString MascaraCasas(int casas)
{
    // Zero or a negative count gives a mask without the thousands comma; 3 gives ",0.000".
    return casas <= 0 ? QStringLiteral("0") : QStringLiteral(",0.") + QString(casas, QLatin1Char('0'));
}

QString FormatarValor(Currency valor) { return FormatarMascara(valor, QStringLiteral(",0.00")); }
QString FormatarValor(double valor) { return FormatarMascara(valor, QStringLiteral(",0.00")); }

QString FormatarCNPJ(const QString& numero)
{
    // rightJustified pads but does not cut, so more than 14 digits would reach the mask whole;
    // FormatarCNPJouCPF checks the length before calling.
    return FormataMascara(QStringLiteral("99.999.999/9999-99;0;_"), SoNumeros(numero).rightJustified(14, QLatin1Char('0')));
}

QString FormatarCPF(const QString& numero)
{
    return FormataMascara(QStringLiteral("999.999.999-99;0;_"), SoNumeros(numero).rightJustified(11, QLatin1Char('0')));
}

QString FormatarCNPJouCPF(const QString& numero)
{
    const QString d = SoNumeros(numero);
    if (d.isEmpty()) return {};
    // Only exactly 14 digits count as a CNPJ; one that lost a leading zero has 13 and leaves
    // through the unmasked return.
    if (d.size() == 14) return FormatarCNPJ(d);
    if (d.size() <= 11) return FormatarCPF(d);
    // Neither a CNPJ nor a CPF: printed as the document holds it, never cut to a mask.
    return numero.trimmed();
}

QString FormatarCEP(const QString& cep)
{
    QString d = SoNumeros(cep);
    if (d.isEmpty()) return {};
    // This padding must come before the test for five digits: 1310 becomes 01310 and then
    // 01310-000. Six or seven digits are taken to lack leading zeros, so 1310100 gives 01310-100.
    if (d.size() < 5) d = d.rightJustified(5, QLatin1Char('0'));
    if (d.size() == 5) d = d.leftJustified(8, QLatin1Char('0'));
    else d = d.rightJustified(8, QLatin1Char('0'));
    return d.left(5) + QLatin1Char('-') + d.mid(5, 3);
}

QString FormatarCEP(int cep) { return cep > 0 ? FormatarCEP(QString::number(cep)) : QString(); }

QString FormatarFone(const QString& fone)
{
    const QString d = SoNumeros(fone);
    switch (d.size()) {
    case 8: return d.left(4) + QLatin1Char('-') + d.mid(4);
    case 9: return d.left(5) + QLatin1Char('-') + d.mid(5);
    case 10: return QLatin1Char('(') + d.left(2) + QLatin1Char(')') + d.mid(2, 4) + QLatin1Char('-') + d.mid(6);
    case 11:
        // Tested before the two-digit area code, otherwise 08001234567 would print as
        // (08)00123-4567 and not as 0800-123-4567.
        if (d.startsWith(QLatin1String("0800")) || d.startsWith(QLatin1String("0300")))
            return d.left(4) + QLatin1Char('-') + d.mid(4, 3) + QLatin1Char('-') + d.mid(7);
        return QLatin1Char('(') + d.left(2) + QLatin1Char(')') + d.mid(2, 5) + QLatin1Char('-') + d.mid(7);
    // Twelve digits carry a three-digit area code: 011987654321 gives (011)98765-4321.
    case 12: return QLatin1Char('(') + d.left(3) + QLatin1Char(')') + d.mid(3, 5) + QLatin1Char('-') + d.mid(8);
    default: return fone.trimmed();
    }
}

QString FormatarData(TDateTime valor)
{
    return valor == 0 ? QString() : DataDe(valor).toString(QStringLiteral("dd/MM/yyyy"));
}

QString FormatarDataHora(TDateTime valor)
{
    return valor == 0 ? QString() : QDateTimeDe(valor).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString FormatarHora(TDateTime valor)
{
    const QTime t = HoraDe(valor);
    return (!t.isValid() || t == QTime(0, 0)) ? QString() : t.toString(QStringLiteral("HH:mm:ss"));
}

QStringList Quebrar(const QString& texto, int largura)
{
    QStringList r;
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& paragrafo : t.split(QLatin1Char('\n'))) {
        if (largura <= 0) { r << paragrafo; continue; }
        QString linha;
        for (const QString& palavra : paragrafo.split(QLatin1Char(' '))) {
            QString p = palavra;
            // An empty line takes the word without a joining blank, so blanks at the start of a
            // paragraph disappear while double blanks inside it are kept.
            if (linha.isEmpty()) linha = p;
            else if (linha.size() + 1 + p.size() <= largura) linha += QLatin1Char(' ') + p;
            else { r << linha; linha = p; }
            // A word wider than the line is cut into full pieces and its rest stays open for the
            // next word: at width 4, "abcdefghij k" gives "abcd", "efgh", "ij k".
            while (linha.size() > largura) { r << linha.left(largura); linha = linha.mid(largura); }
        }
        // Runs for empty paragraphs too, which keeps blank lines and makes an empty text yield one
        // empty line.
        r << linha;
    }
    return r;
}

QString QuebrarTexto(const QString& texto, int largura) { return Quebrar(texto, largura).join(QStringLiteral("\r\n")); }

QString PadRight(const QString& texto, int n, QChar c) { return texto.left(n).leftJustified(n, c); }
// Cuts at the left, so "12345" at width 3 gives "345", whereas PadRight keeps the beginning.
QString PadLeft(const QString& texto, int n, QChar c) { return texto.right(n).rightJustified(n, c); }

QString PadCenter(const QString& texto, int n, QChar c)
{
    const QString t = texto.left(n);
    const int falta = n - int(t.size());
    // An odd blank goes to the right: "ab" in 5 gets one before and two after.
    return QString(falta / 2, c) + t + QString(falta - falta / 2, c);
}

QString Espalhar(const QString& texto, int n)
{
    QStringList partes = texto.split(QLatin1Char('|'));
    if (partes.size() == 1) return PadRight(texto, n);
    int tamanho = 0;
    for (const QString& p : partes) tamanho += int(p.size());
    if (tamanho >= n) return partes.join(QString()).left(n);
    const int separadores = int(partes.size()) - 1;
    const int brancos = n - tamanho;
    const int cada = brancos / separadores;
    const int resto = brancos % separadores;
    QString r = partes[0];
    for (int i = 1; i < partes.size(); ++i) {
        // With "a|b|c" in 8 there are 5 blanks for 2 separators: two each, and the one left over
        // goes to the last, giving "a  b   c".
        const int extra = (i > separadores - resto) ? 1 : 0;
        r += QString(cada + extra, QLatin1Char(' ')) + partes[i];
    }
    return r;
}

} // namespace nfe::danfe
