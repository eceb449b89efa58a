/*
 * Passes https links to a replaceable opener, or to the system's browser when none is set.
 */
#include "platform/ui/Links.h"

#include <QDesktopServices>

namespace Links {

namespace {
Abridor& abridor()
{
    static Abridor a;
    return a;
}
} // namespace

void defineAbridor(Abridor a) { abridor() = std::move(a); }

bool abre(const QUrl& link)
{
    if (!link.isValid() || link.scheme() != QLatin1String("https") || link.host().isEmpty()) return false;
    if (abridor()) return abridor()(link);
    return QDesktopServices::openUrl(link);
}

} // namespace Links
