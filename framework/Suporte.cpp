#include "framework/Suporte.h"

#include "framework/Parametros.h"
#include "platform/core/Espera.h"
#include "platform/ui/Dialogos.h"

#include <QDesktopServices>

QUrl EnderecoPaginaSuporte(int pagina)
{
    QString base = PegaParametro(QStringLiteral("UT_SERVIDOR")).Texto().trimmed();
    if (base.isEmpty()) return QUrl();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QUrl url(base + QStringLiteral("Apps/ComandosSQL.aspx"));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) return QUrl();
    url.setQuery(QStringLiteral("SQL=%1").arg(pagina));
    return url;
}

void AbrePaginaSuporte(int pagina)
{
    const QUrl url = EnderecoPaginaSuporte(pagina);
    if (url.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("O endereço do servidor de suporte não está configurado (parâmetro UT_SERVIDOR)!"));
        return;
    }
    Espera::dorme(2000);
    QDesktopServices::openUrl(url);
}
