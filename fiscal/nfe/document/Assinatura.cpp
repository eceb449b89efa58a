/*
 * Writes the XML-DSig Signature element from the four held values and reports whether that raised
 * alerts. Groups go to the generator in document order; those ending in "/" close themselves, and
 * the others have a closing call. Nothing is hashed or signed here, so the values have to be set
 * before GerarXML is called.
 */
#include "fiscal/nfe/document/Assinatura.h"

namespace nfe {

namespace {
// Ends in "#", so algorithm names are appended to it directly.
const QString kDSig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kC14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
}

bool TSignature::GerarXML()
{
    TGerador& g = Gerador;
    g.Limpar();
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    // GravarGrupo lowers the indent level for groups in this list; self-closed ones have no
    // closing call to do it.
    g.IgnorarTagIdentacao = QStringLiteral("|Reference URI|SignatureMethod|Transform Algorithm=\"") + kC14N
                          + QStringLiteral("\"|/Transforms|/Reference|");
    auto valor = [&g](const QString& id, const QString& tag, const QString& v) {
        // Mandatory with a minimum length of 0: an empty value gives an empty element and no
        // alert. The last argument turns escaping off.
        g.GravarCampo(TFormatoCampo::fcTexto, id, tag, 0, 999, 1, v, tag, false);
    };
    g.GravarGrupo(QStringLiteral("Signature xmlns=\"") + kDSig + QLatin1Char('"'), QStringLiteral("XS01"));
    g.GravarGrupo(QStringLiteral("SignedInfo"), QStringLiteral("XS02"));
    g.GravarGrupo(QStringLiteral("CanonicalizationMethod Algorithm=\"") + kC14N + QStringLiteral("\" /"),
                  QStringLiteral("XS03"));
    g.GravarGrupo(QStringLiteral("SignatureMethod Algorithm=\"") + kDSig + QStringLiteral("rsa-sha1\" /"),
                  QStringLiteral("XS05"));
    g.GravarGrupo(QStringLiteral("Reference URI=\"") + URI + QLatin1Char('"'), QStringLiteral("XS07"));
    g.GravarGrupo(QStringLiteral("Transforms"), QStringLiteral("XS10"));
    g.GravarGrupo(QStringLiteral("Transform Algorithm=\"") + kDSig + QStringLiteral("enveloped-signature\" /"),
                  QStringLiteral("SX12"));
    g.GravarGrupo(QStringLiteral("Transform Algorithm=\"") + kC14N + QStringLiteral("\" /"),
                  QStringLiteral("SX12"));
    g.GravarGrupo(QStringLiteral("/Transforms"));
    g.GravarGrupo(QStringLiteral("DigestMethod Algorithm=\"") + kDSig + QStringLiteral("sha1\" /"),
                  QStringLiteral("XS15"));
    valor(QStringLiteral("XS17"), QStringLiteral("DigestValue"), DigestValue);
    g.GravarGrupo(QStringLiteral("/Reference"));
    g.GravarGrupo(QStringLiteral("/SignedInfo"));
    valor(QStringLiteral("XS18"), QStringLiteral("SignatureValue"), SignatureValue);
    g.GravarGrupo(QStringLiteral("KeyInfo"), QStringLiteral("XS19"));
    g.GravarGrupo(QStringLiteral("X509Data"), QStringLiteral("XS20"));
    valor(QStringLiteral("XS21"), QStringLiteral("X509Certificate"), X509Certificate);
    g.GravarGrupo(QStringLiteral("/X509Data"));
    g.GravarGrupo(QStringLiteral("/KeyInfo"));
    g.GravarGrupo(QStringLiteral("/Signature"));
    return g.ListaDeAlertas.isEmpty();
}

// Gerador is not copied, so the target's XML stays as it was until its own GerarXML runs.
void TSignature::Assign(const TSignature& origem)
{
    URI = origem.URI;
    DigestValue = origem.DigestValue;
    SignatureValue = origem.SignatureValue;
    X509Certificate = origem.X509Certificate;
}

} // namespace nfe
