#include <QFile>
#include <QString>

namespace nfe {

// The built-in service address table (servicos-nfe.ini, carried as a resource of the engine); the
// file named by the settings, when present, replaces it.
QString TabelaServicosEmbutida(const QString& nomeRecurso)
{
    Q_UNUSED(nomeRecurso);
    QFile f(QStringLiteral(":/nfe/dados/servicos-nfe.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace nfe
