/*
 * Reads, writes and removes values in an INI settings file, addressed by registry-style key and
 * value name. Each operation asks arquivo() for the path and opens its own QSettings, so a file
 * set through defineArquivo applies from the next call on.
 */
#include "platform/windows/Registro.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString g_arquivo;

QString chaveQt(const QString& chave, const QString& valor)
{
    // QSettings separates groups with "/": the key "SOFTWARE\X" with the value name "Y" becomes
    // "SOFTWARE/X/Y".
    QString k = chave;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return k + QLatin1Char('/') + valor;
}
} // namespace

namespace Registro {

QString arquivo()
{
    if (!g_arquivo.isEmpty()) return g_arquivo;
    QString ambiente = qEnvironmentVariable("BALCORA_REGISTRO");
    if (!ambiente.isEmpty()) return ambiente;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Balcora/registro.ini");
}

void defineArquivo(const QString& a) { g_arquivo = a; }

QVariant le(const QString& chave, const QString& valor, const QVariant& padrao)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    return s.value(chaveQt(chave, valor), padrao);
}

void grava(const QString& chave, const QString& valor, const QVariant& dado)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    s.setValue(chaveQt(chave, valor), dado);
    s.sync();
}

void apaga(const QString& chave, const QString& valor)
{
    QSettings s(arquivo(), QSettings::IniFormat);
    s.remove(chaveQt(chave, valor));
    s.sync();
}

} // namespace Registro
