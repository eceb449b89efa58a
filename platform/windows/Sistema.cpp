/*
 * Takes the user name from USER, else from the effective user's account entry, and gives the host
 * name in capitals.
 */
#include "platform/windows/Sistema.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace Sistema {

QString PegaUsuarioWindows()
{
    QString u = qEnvironmentVariable("USER");
    if (!u.isEmpty()) return u;
    if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QString();
}

QString PegaNomeComputador()
{
    return QSysInfo::machineHostName().toUpper();
}

} // namespace Sistema
