/*
 * Reads and writes the receipt printer's port in a small INI file, whose path is mapped anew
 * through Caminhos on each call.
 */
#include "platform/devices/PortaRecibo.h"

#include "platform/windows/Caminhos.h"

#include <QFileInfo>
#include <QSettings>

namespace PortaRecibo {

QString arquivo()
{
    return Caminhos::mapeia(QStringLiteral("temp\\PortaCV.ini"));
}

bool existe()
{
    return QFileInfo::exists(arquivo());
}

std::optional<QString> le()
{
    if (!existe()) return std::nullopt;
    QSettings ini(arquivo(), QSettings::IniFormat);
    // A missing key gives an invalid QVariant and so empty text, the same result as a key left
    // blank.
    return ini.value(QStringLiteral("Comunicacao/Porta")).toString().trimmed();
}

void grava(const QString& porta)
{
    Caminhos::pastaTemp();
    QSettings ini(arquivo(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Comunicacao/Porta"), porta.trimmed());
    ini.sync();
}

} // namespace PortaRecibo
