#include "fiscal/nfe/leitura/Leitor.h"

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/TextoDataHora.h"

#include <QFile>
#include <QTextStream>
#include <stdexcept>

namespace nfe {

namespace {

// Only a-z are raised, so positions stay the same.
QString maiusculas(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

int pos(const QString& sub, const QString& texto, int de = 0) { return texto.indexOf(sub, de); }

int digitos(const QString& s, int inicio, int n, bool& ok)
{
    const QString p = s.mid(inicio - 1, n);
    if (p.size() != n) {
        ok = false;
        return 0;
    }
    for (QChar c : p)
        if (!c.isDigit()) {
            ok = false;
            return 0;
        }
    return p.toInt();
}

[[noreturn]] void erroConversao(const QString& tag, const QString& valor)
{
    throw std::runtime_error(QStringLiteral("'%1' não é uma data ou hora válida (%2)").arg(valor, tag).toStdString());
}

double data(const QString& tag, const QString& v, int pa, int pm, int pd)
{
    bool ok = true;
    const int a = digitos(v, pa, 4, ok), m = digitos(v, pm, 2, ok), d = digitos(v, pd, 2, ok);
    if (!ok || !QDate::isValid(a, m, d))
        erroConversao(tag, v);
    return EncodeDate(a, m, d);
}

double hora(const QString& tag, const QString& v, int ph, int pn, int ps)
{
    bool ok = true;
    const int h = digitos(v, ph, 2, ok), n = digitos(v, pn, 2, ok), s = digitos(v, ps, 2, ok);
    if (!ok || !QTime::isValid(h, n, s))
        erroConversao(tag, v);
    return (h * 3600 + n * 60 + s) / 86400.0;
}

double numero(QString v)
{
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    while (v.count(QLatin1Char('.')) > 1)
        v.remove(v.indexOf(QLatin1Char('.')), 1);
    bool ok = false;
    const double r = v.toDouble(&ok);
    return ok ? r : 0;
}

} // namespace

TLeitor::TLeitor()
{
    for (int i = 0; i <= 10; ++i)
        m_niveis.append(QString());
}

bool TLeitor::LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo: %1").arg(caminho).toStdString());
    QTextStream in(&f);
    QString r;
    while (!in.atEnd())
        r += in.readLine() + QStringLiteral("\r\n");
    Arquivo = r;
    return true;
}

QString TLeitor::ExtrairGrupo(int nivel, const QString& aberturaOrig, const QString& fechamentoOrig, int ocorrencia)
{
    m_niveis[0] = Arquivo;
    const QString abertura = aberturaOrig.trimmed();
    QString fechamento = fechamentoOrig.trimmed();
    if (fechamento.isEmpty())
        fechamento = abertura;
    if (nivel < 1 || nivel > 10)
        return {};
    QString texto = m_niveis[nivel - 1];
    Grupo.clear();
    const QString fecha = QStringLiteral("</") + fechamento + QLatin1Char('>');
    for (int k = 1; k < ocorrencia; ++k) {
        const int p = pos(fecha, texto);
        if (p < 0)
            return {};
        texto = texto.mid(p + fechamento.size() + 3);
    }
    auto acha = [&](const QString& t) {
        int p = pos(fecha, t);
        if (p < 0)
            p = pos(QStringLiteral("</") + fechamento + QLatin1Char(':'), t);
        return p;
    };
    int p = acha(texto);
    if (p >= 0)
        texto = texto.left(p + fechamento.size() + 3);
    int ini = pos(QLatin1Char('<') + abertura + QLatin1Char('>'), texto);
    if (ini < 0)
        ini = pos(QLatin1Char('<') + abertura + QLatin1Char(' '), texto);
    if (ini < 0)
        ini = pos(QLatin1Char('<') + abertura + QLatin1Char(':'), texto);
    if (ini < 0)
        return {};
    texto = texto.mid(ini);
    p = acha(texto);
    if (p >= 0)
        texto = texto.left(p + fechamento.size() + 3);
    while (!texto.isEmpty() && texto.back().isSpace())
        texto.chop(1);
    m_niveis[nivel] = texto;
    Grupo = texto;
    return texto;
}

QVariant TLeitor::LerCampo(TFormatoCampo formato, const QString& tagOrig, const QString& paradaOrig)
{
    const QString tag = maiusculas(tagOrig.trimmed());
    const QString grupo = maiusculas(Grupo);
    const int o = pos(QLatin1Char('<') + tag + QLatin1Char('>'), grupo);
    const int fim = pos(QStringLiteral("</") + tag + QLatin1Char('>'), grupo);
    int c;
    if (!paradaOrig.trimmed().isEmpty()) {
        c = pos(QLatin1Char('<') + maiusculas(paradaOrig.trimmed()) + QLatin1Char('>'), grupo);
        if (c < 0)
            c = o;
    } else {
        c = fim;
    }
    // Positions from 1 as the rule is written: absent is 0.
    const int o1 = o + 1, c1 = c + 1;
    QString bruto;
    if (!(o1 > c1)) {
        int inicio;
        if (o >= 0)
            inicio = o + tag.size() + 2;
        else {
            const int ultimo = Grupo.left(c < 0 ? 0 : c).lastIndexOf(QLatin1Char('>'));
            inicio = ultimo + 1;
        }
        if (fim >= 0 && fim >= inicio)
            bruto = Grupo.mid(inicio, fim - inicio).trimmed();
    }
    const int kind = int(formato);
    if (kind > 15)
        throw std::runtime_error(QStringLiteral("Tag <%1> com conteúdo inválido. %2").arg(tag, bruto).toStdString());
    switch (formato) {
    case TFormatoCampo::fcTexto:
        return RestaurarTextoXML(bruto);
    case TFormatoCampo::fcNumerico:
        return bruto.trimmed();
    case TFormatoCampo::fcInteiro: {
        QString d;
        for (QChar ch : bruto)
            if (ch.isDigit())
                d += ch;
        bool ok = false;
        const int v = d.toInt(&ok);
        return ok ? v : 0;
    }
    default:
        break;
    }
    if (bruto.isEmpty())
        return 0.0;
    switch (formato) {
    case TFormatoCampo::fcData:
        return data(tag, bruto, 1, 6, 9);
    case TFormatoCampo::fcDataHora:
        if (bruto.contains(QLatin1Char('/')))
            return data(tag, bruto, 7, 4, 1) + hora(tag, bruto, 11, 14, 17);
        return data(tag, bruto, 1, 6, 9) + hora(tag, bruto, 12, 15, 18);
    case TFormatoCampo::fcHora:
        return hora(tag, bruto, 1, 4, 7);
    case TFormatoCampo::fcDataSemSeparador:
        return data(tag, bruto, 1, 5, 7);
    case TFormatoCampo::fcHoraSemSeparador:
        return hora(tag, bruto, 1, 3, 5);
    case TFormatoCampo::fcDataBR:
        return data(tag, bruto, 7, 4, 1);
    case TFormatoCampo::fcSemFormato:
        return data(tag, bruto, 1, 5, 7) + hora(tag, bruto, 9, 11, 13);
    default:
        return numero(bruto);
    }
}

QString TLeitor::LerCNPJouCPF(const QString& parada)
{
    QString r = LerCampo(TFormatoCampo::fcTexto, QStringLiteral("CNPJ"), parada).toString();
    if (r.trimmed().isEmpty())
        r = LerCampo(TFormatoCampo::fcTexto, QStringLiteral("CPF"), parada).toString();
    return r;
}

int PosicaoAtributo(const QString& atributo, const QString& texto, int inicio)
{
    const int de = inicio > 0 ? inicio - 1 : 0;
    if (atributo.endsWith(QLatin1Char('=')))
        return texto.indexOf(atributo, de) + 1;
    int p = texto.indexOf(atributo + QLatin1Char('='), de);
    if (p < 0)
        p = texto.indexOf(atributo + QLatin1Char(' '), de);
    return p + 1;
}

QString TLeitor::LerAtributo(const QString& atributoOrig, const QString& tagOrig)
{
    const QString atributo = atributoOrig.trimmed();
    if (atributo.isEmpty())
        return {};
    const QString tag = tagOrig.trimmed();
    const int t = tag.isEmpty() ? 0 : Grupo.indexOf(tag) + 1;
    int p = PosicaoAtributo(atributo, Grupo, 1);
    if (t > 0 && p > 0 && p < t)
        p = PosicaoAtributo(atributo, Grupo, t);
    if (p <= 0)
        return {};
    QString resto = Grupo.mid(p - 1 + atributo.size()).trimmed();
    const int aspas = resto.indexOf(QLatin1Char('"'));
    const int apos = resto.indexOf(QLatin1Char('\''));
    QChar q;
    if (aspas >= 0 && (apos < 0 || aspas < apos))
        q = QLatin1Char('"');
    else if (apos >= 0)
        q = QLatin1Char('\'');
    else
        return {};
    const int a = resto.indexOf(q);
    const int b = resto.indexOf(q, a + 1);
    if (b < 0)
        return {};
    const QString v = resto.mid(a + 1, b - a - 1).trimmed();
    return v.isEmpty() ? QString() : RestaurarTextoXML(v);
}

int TLeitor::PosicaoUltima(const QString& padrao, const QString& texto) const
{
    return texto.lastIndexOf(padrao) + 1;
}

} // namespace nfe
