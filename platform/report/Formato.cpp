#include "platform/report/Formato.h"

#include <QStringList>
#include <cmath>

namespace Formato {
namespace {

bool ehDigitoMascara(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// One section of a number mask, taken apart.
struct Secao {
    QString prefixo, sufixo;
    int inteirosObrigatorios = 0;   // "0" places before the decimal point
    bool milhares = false;          // "," in the integer part
    int decimaisObrigatorios = 0;   // "0" places after the point
    int decimaisOpcionais = 0;      // "#" places after the point
    bool valida = false;
};

// Text between quotes is literal: the quotes go, the text stays.
QString literal(const QString& t)
{
    QString r = t;
    r.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    return r;
}

Secao analisa(const QString& mascara)
{
    Secao s;
    int primeiro = -1, ultimo = -1;
    QChar aspas;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            aspas = c;
            continue;
        }
        if (ehDigitoMascara(c)) {
            if (primeiro < 0) primeiro = i;
            ultimo = i;
        }
    }
    if (primeiro < 0) return s;
    s.valida = true;
    s.prefixo = literal(mascara.left(primeiro));
    s.sufixo = literal(mascara.mid(ultimo + 1));
    // a point right after the last digit place still belongs to the number ("0." has no decimals)
    const QString nucleo = mascara.mid(primeiro, ultimo - primeiro + 1);
    const int ponto = nucleo.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? nucleo : nucleo.left(ponto);
    const QString decimal = ponto < 0 ? QString() : nucleo.mid(ponto + 1);
    s.milhares = inteira.contains(QLatin1Char(','));
    s.inteirosObrigatorios = int(inteira.count(QLatin1Char('0')));
    for (QChar c : decimal) {
        if (c == QLatin1Char('0')) s.decimaisObrigatorios = s.decimaisOpcionais + s.decimaisObrigatorios + 1, s.decimaisOpcionais = 0;
        else if (c == QLatin1Char('#')) ++s.decimaisOpcionais;
    }
    return s;
}

// |valor| laid out by one section (the sign is handled by the caller).
QString aplica(const Secao& s, Currency absoluto, const QString& textoExato)
{
    const int casas = s.decimaisObrigatorios + s.decimaisOpcionais;
    QString digitos = textoExato.isEmpty() ? absoluto.paraTextoSql(qMin(casas, 4)) : textoExato;
    if (casas > 4 && textoExato.isEmpty()) digitos += QString(casas - 4, QLatin1Char('0'));
    QString inteira = digitos.section(QLatin1Char('.'), 0, 0);
    QString fracao = digitos.section(QLatin1Char('.'), 1, 1);
    while (inteira.size() > 1 && inteira.startsWith(QLatin1Char('0'))) inteira.remove(0, 1);
    if (inteira == QLatin1String("0")) inteira.clear();
    if (inteira.size() < s.inteirosObrigatorios)
        inteira = inteira.rightJustified(s.inteirosObrigatorios, QLatin1Char('0'));
    if (s.milhares)
        for (int i = int(inteira.size()) - 3; i > 0; i -= 3) inteira.insert(i, QLatin1Char('.'));
    while (fracao.size() > s.decimaisObrigatorios && fracao.endsWith(QLatin1Char('0'))) fracao.chop(1);
    QString texto = inteira;
    if (!fracao.isEmpty()) texto += QLatin1Char(',') + fracao;
    return s.prefixo + texto + s.sufixo;
}

QString formataNumero(Currency valor, const QString& mascara, const QString& exatoAbsoluto)
{
    const QStringList secoes = mascara.split(QLatin1Char(';'));
    Secao principal = analisa(secoes.value(0));
    if (!principal.valida) return mascara;
    const int casas = principal.decimaisObrigatorios + principal.decimaisOpcionais;
    const Currency arredondado = valor.arredondado(qMin(casas, 4));
    const bool negativo = arredondado < Currency();
    const Currency absoluto = negativo ? -arredondado : arredondado;
    if (arredondado.isZero() && secoes.size() >= 3 && !secoes[2].isEmpty()) {
        Secao zero = analisa(secoes[2]);
        return zero.valida ? aplica(zero, absoluto, {}) : secoes[2];
    }
    if (negativo && secoes.size() >= 2 && !secoes[1].isEmpty()) {
        Secao neg = analisa(secoes[1]);
        return neg.valida ? aplica(neg, absoluto, {}) : secoes[1];
    }
    const QString texto = aplica(principal, absoluto, exatoAbsoluto);
    return negativo ? QLatin1Char('-') + texto : texto;
}

// Delphi date mask to Qt's: "mm" after "hh" is minutes, "nn" is minutes, otherwise months.
QString mascaraQt(const QString& mascara)
{
    QString m = mascara.toLower();
    QString r;
    bool depoisDeHora = false;
    for (int i = 0; i < m.size();) {
        const QChar c = m[i];
        int n = 1;
        while (i + n < m.size() && m[i + n] == c) ++n;
        const QString bloco = m.mid(i, n);
        if (c == QLatin1Char('d')) r += bloco, depoisDeHora = false;
        else if (c == QLatin1Char('y')) r += bloco, depoisDeHora = false;
        else if (c == QLatin1Char('h')) r += QString(n, QLatin1Char('H')), depoisDeHora = true;
        else if (c == QLatin1Char('n')) r += QString(n, QLatin1Char('m'));
        else if (c == QLatin1Char('s')) r += bloco;
        else if (c == QLatin1Char('m')) r += depoisDeHora ? bloco : QString(n, QLatin1Char('M'));
        else if (c.isLetter()) r += QLatin1Char('\'') + bloco + QLatin1Char('\'');
        else r += bloco;
        i += n;
    }
    return r;
}

} // namespace

bool ehMascaraNumero(const QString& mascara)
{
    const QString m = mascara.trimmed();
    if (m.isEmpty()) return false;
    if (ehDigitoMascara(m[0])) return true;
    // a literal prefix in front of the digit places: quoted text, "R$ ", signs and brackets
    QChar aspas;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) aspas = c;
        else if (ehDigitoMascara(c)) return true;
        else if (c.isLetter() && !(c == QLatin1Char('R') && m.mid(i, 2) == QLatin1String("R$"))) return false;
    }
    return false;
}

bool ehMascaraData(const QString& mascara)
{
    const QString m = mascara.trimmed().toUpper();
    return m.startsWith(QLatin1String("DD/MM/YY")) || m.startsWith(QLatin1String("DD/MM")) ||
           m.startsWith(QLatin1String("HH:")) || m.startsWith(QLatin1String("MM/YY"));
}

QString numero(Currency valor, const QString& mascara)
{
    return formataNumero(valor, mascara, {});
}

QString numero(double valor, const QString& mascara)
{
    if (!std::isfinite(valor)) return QString();
    if (std::fabs(valor) < 9.0e14) return formataNumero(Currency::deDouble(valor), mascara, {});
    // beyond the fixed-point range: round with the double itself
    const Secao s = analisa(mascara.section(QLatin1Char(';'), 0, 0));
    const int casas = s.decimaisObrigatorios + s.decimaisOpcionais;
    const QString exato = QString::number(std::fabs(valor), 'f', casas);
    return formataNumero(Currency::deDouble(valor < 0 ? -1 : 1), mascara, exato);
}

QString dataHora(const QDateTime& valor, const QString& mascara)
{
    if (!valor.isValid()) return QString();
    return valor.toString(mascaraQt(mascara));
}

QString data(const QDate& valor, const QString& mascara)
{
    if (!valor.isValid()) return QString();
    return valor.toString(mascaraQt(mascara));
}

Currency comoCurrency(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
        return Currency::deRaw(v.toLongLong() * Currency::Escala);
    case QMetaType::Double: case QMetaType::Float:
        return Currency::deDouble(v.toDouble());
    case QMetaType::QString: case QMetaType::QByteArray:
        return Currency::deTextoOuZero(v.toString().trimmed());
    default:
        return Currency::deDouble(v.toDouble());
    }
}

QString valor(const QVariant& v, const QString& mascara)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (mascara.isEmpty()) return texto(v);
    const int tipo = v.metaType().id();
    if (ehMascaraData(mascara)) {
        if (tipo == QMetaType::QDate) return data(v.toDate(), mascara);
        if (tipo == QMetaType::QDateTime) return dataHora(v.toDateTime(), mascara);
        if (tipo == QMetaType::QTime) return dataHora(QDateTime(QDate(1899, 12, 30), v.toTime()), mascara);
        return texto(v);
    }
    if (ehMascaraNumero(mascara)) {
        if (v.metaType() == QMetaType::fromType<Currency>()) return numero(v.value<Currency>(), mascara);
        if (tipo == QMetaType::Double || tipo == QMetaType::Float) return numero(v.toDouble(), mascara);
        if (tipo == QMetaType::QString) {
            auto c = Currency::deTexto(v.toString().trimmed());
            return c ? numero(*c, mascara) : v.toString();
        }
        bool ok = false;
        const qlonglong inteiro = v.toLongLong(&ok);
        if (ok) return numero(Currency::deRaw(inteiro * Currency::Escala), mascara);
        return texto(v);
    }
    return texto(v);
}

QString texto(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType() == QMetaType::fromType<Currency>()) return numero(v.value<Currency>(), QStringLiteral("0.####"));
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                       : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double: case QMetaType::Float: {
        QString t = QString::number(v.toDouble(), 'g', 15);
        return t.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    default: return v.toString();
    }
}

} // namespace Formato
