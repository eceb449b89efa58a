/*
 * Builds the versao attribute text and decides whether a document gets a recipient group; the
 * writer asks for both.
 */
#include "fiscal/nfe/document/NFe.h"

namespace nfe {

QString TInfNFe::GetVersaoStr() const
{
    if (Versao > 0)
        return QStringLiteral("versao=\"") + QString::number(Versao, 'f', 2) + QLatin1Char('"');
    return QStringLiteral("versao=\"2.00\"");
}

bool TNFe::TemDestinatario() const
{
    // UF "EX" alone is enough for a model 65 document to have the group.
    return ide.modelo != 65 || !dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty() || dest.enderDest.UF == QLatin1String("EX");
}

} // namespace nfe
