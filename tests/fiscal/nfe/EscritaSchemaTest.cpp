// Whole documents written by TNFeW: no alert, and valid for the official schema.

#include "Amostras.h"

#include "fiscal/nfe/document/NFeW.h"
#include "fiscal/nfe/document/ValidadorSchema.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Writes the document and validates the result, using EXPECT throughout so that a failure shows
// the writer's alerts and the schema's errors in one run. The document is changed on the way: it
// receives the signature, and the writer may store values back. A caller that sets another Versao
// has to pass the matching schema.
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

// Proves that the validator can fail; without this, the passing tests above would say little.
TEST(EscritaNFe, ValidadorRecusaDocumentoForaDoSchema)
{
    TNFe nfe;
    amostras::nfceSimples(nfe);
    amostras::fixaFusoHorario();
    amostras::assinaturaFicticia(nfe);
    TNFeW w(nfe);
    w.GerarXml();
    QByteArray xml = w.Gerador.ArquivoFormatoXML.toUtf8();
    // Both the opening and closing tags are renamed, so the XML stays well formed and the refusal
    // comes from the schema, not from the parser.
    xml.replace("<natOp>", "<natOp2>").replace("</natOp>", "</natOp2>");
    QStringList erros;
    EXPECT_FALSE(ValidarXMLSchema(xml, QStringLiteral("nfe_v4.00.xsd"), &erros));
    ASSERT_FALSE(erros.isEmpty());
    EXPECT_TRUE(erros.first().contains(QStringLiteral("natOp2"))) << erros.first().toStdString();
    // Malformed XML and a missing schema file are reported as false too. The list is reused, and
    // finding the missing file's name in its first entry shows that old errors do not pile up.
    EXPECT_FALSE(ValidarXMLSchema("<NFe", QStringLiteral("nfe_v4.00.xsd"), &erros));
    EXPECT_FALSE(ValidarXMLSchema(xml, QStringLiteral("naoExiste.xsd"), &erros));
    EXPECT_TRUE(erros.first().contains(QStringLiteral("naoExiste.xsd")));
}

TEST(EscritaNFe, Leiaute310ValidaNoSchemaDaVersao)
{
    TNFe nfe;
    amostras::nfeCompleta(nfe);
    // What the 3.10 layout does not know: the delivery place's name, the ST pass-on of CST 60
    // (written in the ICMS60 group there), Mercosul plates and PIX.
    nfe.infNFe.Versao = 3.10;
    nfe.ide.indPag = TIndicadorPagamento::ipPrazo;
    nfe.entrega.xNome.clear();
    // Removes the fifteenth item by position, so adding or moving items before it in nfeCompleta
    // would delete the wrong one.
    nfe.det.Delete(14);
    // Closes the gap left by the deletion: the item after number 14 becomes 15 instead of 16.
    for (int i = 0; i < nfe.det.Count(); ++i)
        nfe.det[i].Prod.nItem = i + 1;
    nfe.transp.veicTransp.placa = QStringLiteral("ABC1234");
    escreveEValida(nfe, QStringLiteral("nfe_v3.10.xsd"));
    TNFe nfce;
    amostras::nfceSimples(nfce);
    nfce.infNFe.Versao = 3.10;
    // The third payment of the sample is the PIX one.
    nfce.pag[2].tPag = TFormaPagamento::fpOutro;
    escreveEValida(nfce, QStringLiteral("nfe_v3.10.xsd"));
}

// Compares the output with a stored file character by character, so an intended change in the
// writer or in nfceSimples needs the file updated as well.
TEST(EscritaNFe, NFCeIgualAoArquivoRevisado)
{
    TNFe nfce;
    amostras::nfceSimples(nfce);
    amostras::fixaFusoHorario();
    amostras::assinaturaFicticia(nfce);
    TNFeW w(nfce);
    w.Gerador.Opcoes.IdentarXML = true;
    ASSERT_TRUE(w.GerarXml());
    // BALCORA_FONTES has to be a string literal defined by the build, because it is joined to the
    // path at compile time. The file is opened without text translation, so its line endings count
    // in the comparison.
    QFile arquivo(QStringLiteral(BALCORA_FONTES "/tests/fiscal/nfe/fixtures/nfce-simples.xml"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << "arquivo revisado ausente";
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, QString::fromUtf8(arquivo.readAll()));
}
