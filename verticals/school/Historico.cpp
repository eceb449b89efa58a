#include "verticals/school/Historico.h"

#include "framework/geFuncoes.h"

#include <cmath>

namespace Historico {

namespace {

int digitosHistorico(const QString& t)
{
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d.isEmpty() ? 0 : d.toInt();
}

} // namespace

Tempo LeTempo(const QString& texto)
{
    const bool quatro = texto.size() >= 5 && texto.at(4) == QLatin1Char(':');
    Tempo t;
    t.horas = digitosHistorico(texto.mid(0, quatro ? 4 : 3));
    t.minutos = digitosHistorico(texto.mid(quatro ? 5 : 4, 2));
    return t;
}

QString Horas(const QString& texto)
{
    const Tempo t = LeTempo(texto);
    return QString::number(t.horas) + QLatin1Char(':') + QStringLiteral("%1").arg(t.minutos, 2, 10, QLatin1Char('0'));
}

QString Total(const Tempo& t)
{
    const int minutos = t.emMinutos();
    if (minutos == 0) return QStringLiteral("------");
    return QString::number(minutos / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

double Frequencia(const Tempo& carga, const Tempo& faltas)
{
    if (carga.emMinutos() == 0) return 0;
    if (faltas.emMinutos() == 0) return 100;
    return std::fabs(double(faltas.emMinutos()) / carga.emMinutos() * 100 - 100);
}

QString Resultado(const QString& codigo)
{
    const QString c = codigo.trimmed();
    if (c == QLatin1String("A")) return QStringLiteral("APROVADO");
    if (c == QLatin1String("E")) return QStringLiteral("EM CURSO");
    if (c == QLatin1String("C")) return QStringLiteral("EM CONTINUIDADE");
    if (c == QLatin1String("P")) return QStringLiteral("APTO");
    if (c == QLatin1String("R")) return QStringLiteral("REPROVADO");
    return c;
}

QString Situacao(const QString& codigo)
{
    return QStringLiteral(", situação ") + (codigo.trimmed() == QLatin1String("A") ? QStringLiteral("CONCLUIU") : Resultado(codigo));
}

QString Certificado(const Aluno& a, const QString& resultado, const QString& nomeSerie)
{
    const QString g = a.sexo.trimmed().toUpper().startsWith(QLatin1Char('F')) ? QStringLiteral("a") : QStringLiteral("o");
    QString s = QStringLiteral("Certificamos que ") + a.nome + QStringLiteral(", natural de ") + a.naturalidade + QStringLiteral(", estado ") + a.uf +
                QStringLiteral(", nacionalidade ") + a.nacionalidade + QStringLiteral(", do sexo ") + a.sexo + QStringLiteral(", nascid") + g +
                QStringLiteral(" em ") + DataExtenso(a.nascimento) + QStringLiteral(", filh") + g + QStringLiteral(" de ") + a.mae;
    if (!a.pai.trimmed().isEmpty()) s += QStringLiteral(" e de ") + a.pai;
    return s + Situacao(resultado) + QStringLiteral(",  a(o) ") + nomeSerie + QStringLiteral(" do ENSINO FUNDAMENTAL.");
}

QStringList Quebra(const QString& texto, int largura)
{
    QStringList linhas;
    QString linha;
    for (const QString& p : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (linha.isEmpty())
            linha = p;
        else if (linha.size() + 1 + p.size() <= largura)
            linha += QLatin1Char(' ') + p;
        else {
            linhas << linha;
            linha = p;
        }
    }
    if (!linha.isEmpty()) linhas << linha;
    return linhas;
}

} // namespace Historico
