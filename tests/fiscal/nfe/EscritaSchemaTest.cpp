// Whole documents written by TNFeW: no alert, and valid for the official schema.

#include "Amostras.h"

#include "fiscal/nfe/document/NFeW.h"
#include "fiscal/nfe/document/ValidadorSchema.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {

void escreveEValida(TNFe& nfe, const QString& schema = QStringLiteral("nfe_v4.00.xsd"))
{
    amostras::fixaFusoHorario();
    amostras::assinaturaFicticia(nfe);
    TNFeW w(nfe);
    const bool ok = w.GerarXml();
    EXPECT_TRUE(ok) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    QStringList erros;
    const bool valido = ValidarXMLSchema(w.Gerador.ArquivoFormatoXML.toUtf8(), schema, &erros);
    EXPECT_TRUE(valido) << erros.join(QLatin1Char('\n')).toStdString() << "\n"
                        << w.Gerador.ArquivoFormatoXML.toStdString();
}

} // namespace

TEST(EscritaNFe, NFeCompletaDoRegimeNormalValidaNoSchema)
{
    TNFe nfe;
    amostras::nfeCompleta(nfe);
    escreveEValida(nfe);
}

TEST(EscritaNFe, NFCeDoSimplesNacionalValidaNoSchema)
{
    TNFe nfe;
    amostras::nfceSimples(nfe);
    escreveEValida(nfe);
}

TEST(EscritaNFe, ValidadorRecusaDocumentoForaDoSchema)
{
    TNFe nfe;
    amostras::nfceSimples(nfe);
    amostras::fixaFusoHorario();
    amostras::assinaturaFicticia(nfe);
    TNFeW w(nfe);
    w.GerarXml();
    QByteArray xml = w.Gerador.ArquivoFormatoXML.toUtf8();
    xml.replace("<natOp>", "<natOp2>").replace("</natOp>", "</natOp2>");
    QStringList erros;
    EXPECT_FALSE(ValidarXMLSchema(xml, QStringLiteral("nfe_v4.00.xsd"), &erros));
    ASSERT_FALSE(erros.isEmpty());
    EXPECT_TRUE(erros.first().contains(QStringLiteral("natOp2"))) << erros.first().toStdString();
    EXPECT_FALSE(ValidarXMLSchema("<NFe", QStringLiteral("nfe_v4.00.xsd"), &erros));
    EXPECT_FALSE(ValidarXMLSchema(xml, QStringLiteral("naoExiste.xsd"), &erros));
    EXPECT_TRUE(erros.first().contains(QStringLiteral("naoExiste.xsd")));
}
