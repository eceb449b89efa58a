#include "fiscal/nfe/danfe/Formatacao.h"

#include <QDateTime>
#include <cmath>

namespace nfe::danfe {
namespace {

struct Mascara {
    QString prefixo, sufixo;
    bool milhar = false;
    int inteirosFixos = 0;
    int decimais = 0;
};

Mascara leMascara(const QString& m)
{
    Mascara r;
    int i = 0;
    while (i < m.size() && !QStringLiteral("0#,.").contains(m[i])) r.prefixo += m[i++];
    bool depois = false;
    for (; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == QLatin1Char('.')) depois = true;
        else if (c == QLatin1Char(',') && !depois) r.milhar = true;
        else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (depois) ++r.decimais;
            else if (c == QLatin1Char('0')) ++r.inteirosFixos;
        } else {
            r.sufixo = m.mid(i);
            break;
        }
    }
    return r;
}

QString formata(bool negativo, QString inteiros, const QString& decimais, const Mascara& m)
{
    while (inteiros.size() < m.inteirosFixos) inteiros.prepend(QLatin1Char('0'));
    if (inteiros == QLatin1String("0") && m.inteirosFixos == 0 && !decimais.isEmpty()) inteiros = QStringLiteral("0");
    if (m.milhar)
        for (int p = int(inteiros.size()) - 3; p > 0; p -= 3) inteiros.insert(p, QLatin1Char('.'));
    QString r = m.prefixo + (negativo ? QStringLiteral("-") : QString()) + inteiros;
    if (!decimais.isEmpty()) r += QLatin1Char(',') + decimais;
    return r + m.sufixo;
}

} // namespace

QString FormatarMascara(Currency valor, const QString& mascara)
{
    const Mascara m = leMascara(mascara);
    // the raw value carries 4 decimals; round half away from zero to the mask's
    int64_t raw = valor.raw();
    const bool negativo = raw < 0;
    if (negativo) raw = -raw;
    const int casas = qMin(m.decimais, 4);
    int64_t div = 1;
    for (int i = casas; i < 4; ++i) div *= 10;
    const int64_t arredondado = (raw + div / 2) / div;
    int64_t potencia = 1;
    for (int i = 0; i < casas; ++i) potencia *= 10;
    QString inteiros = QString::number(arredondado / potencia);
    QString decimais = casas > 0 ? QStringLiteral("%1").arg(arredondado % potencia, casas, 10, QLatin1Char('0')) : QString();
    while (decimais.size() < m.decimais) decimais += QLatin1Char('0');
    return formata(negativo && arredondado != 0, inteiros, decimais, m);
}

QString FormatarMascara(double valor, const QString& mascara)
{
    const Mascara m = leMascara(mascara);
    if (m.decimais <= 4) return FormatarMascara(Currency::deDouble(valor), mascara);
    const double fator = std::pow(10.0, m.decimais);
    const double a = std::round(std::fabs(valor) * fator);   // half away from zero
    const QString todos = QString::number(a, 'f', 0).rightJustified(m.decimais + 1, QLatin1Char('0'));
    return formata(valor < 0 && a != 0, todos.left(todos.size() - m.decimais), todos.right(m.decimais), m);
}

QString MascaraCasas(int casas)
{
    return casas <= 0 ? QStringLiteral("0") : QStringLiteral(",0.") + QString(casas, QLatin1Char('0'));
}

QString FormatarValor(Currency valor) { return FormatarMascara(valor, QStringLiteral(",0.00")); }
QString FormatarValor(double valor) { return FormatarMascara(valor, QStringLiteral(",0.00")); }

QString SoDigitos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c.isDigit()) r += c;
    return r;
}

QString FormatarCNPJ(const QString& numero)
{
    const QString d = SoDigitos(numero).rightJustified(14, QLatin1Char('0'));
    return d.left(2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') + d.mid(8, 4)
           + QLatin1Char('-') + d.mid(12, 2);
}

QString FormatarCPF(const QString& numero)
{
    const QString d = SoDigitos(numero).rightJustified(11, QLatin1Char('0'));
    return d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') + d.mid(9, 2);
}

QString FormatarCNPJouCPF(const QString& numero)
{
    const QString d = SoDigitos(numero);
    if (d.isEmpty()) return {};
    return d.size() == 14 ? FormatarCNPJ(d) : FormatarCPF(d);
}

QString FormatarCEP(const QString& cep)
{
    QString d = SoDigitos(cep);
    if (d.isEmpty()) return {};
    if (d.size() < 5) d = d.rightJustified(5, QLatin1Char('0'));
    if (d.size() == 5) d = d.leftJustified(8, QLatin1Char('0'));
    else d = d.rightJustified(8, QLatin1Char('0'));
    return d.left(5) + QLatin1Char('-') + d.mid(5, 3);
}

QString FormatarCEP(int cep) { return cep > 0 ? FormatarCEP(QString::number(cep)) : QString(); }

QString FormatarFone(const QString& fone)
{
    const QString d = SoDigitos(fone);
    switch (d.size()) {
    case 8: return d.left(4) + QLatin1Char('-') + d.mid(4);
    case 9: return d.left(5) + QLatin1Char('-') + d.mid(5);
    case 10: return QLatin1Char('(') + d.left(2) + QLatin1Char(')') + d.mid(2, 4) + QLatin1Char('-') + d.mid(6);
    case 11:
        if (d.startsWith(QLatin1String("0800")) || d.startsWith(QLatin1String("0300")))
            return d.left(4) + QLatin1Char('-') + d.mid(4, 3) + QLatin1Char('-') + d.mid(7);
        return QLatin1Char('(') + d.left(2) + QLatin1Char(')') + d.mid(2, 5) + QLatin1Char('-') + d.mid(7);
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
            if (linha.isEmpty()) linha = p;
            else if (linha.size() + 1 + p.size() <= largura) linha += QLatin1Char(' ') + p;
            else { r << linha; linha = p; }
            while (linha.size() > largura) { r << linha.left(largura); linha = linha.mid(largura); }
        }
        r << linha;
    }
    return r;
}

QString QuebrarTexto(const QString& texto, int largura) { return Quebrar(texto, largura).join(QStringLiteral("\r\n")); }

QString PadRight(const QString& texto, int n, QChar c) { return texto.left(n).leftJustified(n, c); }
QString PadLeft(const QString& texto, int n, QChar c) { return texto.right(n).rightJustified(n, c); }

QString PadCenter(const QString& texto, int n, QChar c)
{
    const QString t = texto.left(n);
    const int falta = n - int(t.size());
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
        const int extra = (i > separadores - resto) ? 1 : 0;
        r += QString(cada + extra, QLatin1Char(' ')) + partes[i];
    }
    return r;
}

} // namespace nfe::danfe
