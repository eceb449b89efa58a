/*
 * Turns Windows-style paths into paths of this machine. mapeia unifies the slashes, picks a base
 * (data root plus drive letter, file system root or program folder) and has resolveSemCaixa walk
 * the rest one component at a time. The two configurable folders are worked out afresh on each
 * call, from the override, then the environment, then a default, so a change takes effect at once.
 */
#include "platform/windows/Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString g_pastaPrograma;
QString g_raizDados;

// Finds each component of `relativo` under `base` ignoring letter case; components that do not
// exist keep the case they were given.
QString resolveSemCaixa(const QString& base, const QString& relativo)
{
    QString atual = base;
    const QStringList partes = relativo.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& parte : partes) {
        if (parte == QLatin1String(".")) continue;
        if (parte == QLatin1String("..")) { atual = QFileInfo(atual).path(); continue; }
        QString candidato = atual + QLatin1Char('/') + parte;
        // The exact spelling is tried first, so of two names that differ only in case the one
        // written is taken, and the folder is listed only on a miss.
        if (!QFileInfo::exists(candidato)) {
            QDir dir(atual);
            const QStringList entradas = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            for (const QString& e : entradas) {
                if (e.compare(parte, Qt::CaseInsensitive) == 0) { candidato = atual + QLatin1Char('/') + e; break; }
            }
        }
        atual = candidato;
    }
    return atual;
}

} // namespace

namespace Caminhos {

QString pastaPrograma()
{
    if (!g_pastaPrograma.isEmpty()) return g_pastaPrograma;
    QString ambiente = qEnvironmentVariable("BALCORA_PASTA_PROGRAMA");
    if (!ambiente.isEmpty()) return QDir::cleanPath(ambiente);
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString raizDados()
{
    if (!g_raizDados.isEmpty()) return g_raizDados;
    QString ambiente = qEnvironmentVariable("BALCORA_RAIZ");
    if (!ambiente.isEmpty()) return QDir::cleanPath(ambiente);
    return QDir::homePath() + QStringLiteral("/.balcora");
}

QString pastaTemp()
{
    QString p = resolveSemCaixa(pastaPrograma(), QStringLiteral("temp"));
    QDir().mkpath(p);
    return p;
}

QString mapeia(const QString& caminhoWindows)
{
    QString c = caminhoWindows.trimmed();
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The slash after the colon is optional. "c:\Dados\a.txt" gives the letter C and the rest
    // "Dados/a.txt", hence Dados/a.txt under the root's C folder, each part matched without case.
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):/?"));
    QRegularExpressionMatch m = drive.match(c);
    if (m.hasMatch()) {
        QString letra = m.captured(1).toUpper();
        QString base = raizDados();
        QString pastaDrive = resolveSemCaixa(base, letra);
        return resolveSemCaixa(pastaDrive, c.mid(m.capturedLength()));
    }
    if (c.startsWith(QLatin1Char('/'))) {
        // Already a path of this machine.
        return resolveSemCaixa(QStringLiteral("/"), c.mid(1));
    }
    return resolveSemCaixa(pastaPrograma(), c);
}

void definePastaPrograma(const QString& pasta) { g_pastaPrograma = pasta; }
void defineRaizDados(const QString& pasta) { g_raizDados = pasta; }

} // namespace Caminhos
