#include "fiscal/monitor/DocumentoIni.h"
#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/document/NFe.h"
#include "tests/fiscal/monitor/Ambiente.h"

using namespace nfe;
using monitor::LeDocumentoIni;

namespace {

QString troca(QString doc, const QString& de, const QString& para)
{
    EXPECT_TRUE(doc.contains(de)) << de.toStdString();
    return doc.replace(de, para);
}

} // namespace

TEST(DocumentoIni, LinhasComoOProgramaEscreve)
{
    Documento d;
    d.itens = 1;
    QString doc = ComandoDocumento(d).section(QLatin1Char('('), 1);
    // Repeated key (rural producer registration after an empty one), a blank after "=", a key
    // written again later in the item's last section, coupon lines without "=", ten references.
    doc = troca(doc, QStringLiteral("IE=\r\nindIEDest=9"), QStringLiteral("IE=\r\nIE=0012345678\r\nindIEDest=1"));
    doc = troca(doc, QStringLiteral("[PIS001]"), QStringLiteral("[IPI001]\r\ncEnq=999\r\nCST=99\r\nvBC= 11.0000\r\npIPI=10.0000\r\nvIPI=2.2000\r\n[PIS001]"));
    doc = troca(doc, QStringLiteral("[COFINS001]\r\nCST=04"), QStringLiteral("[COFINS001]\r\nCST=04\r\n[PIS001]\r\nCST=01"));
    doc = troca(doc, QStringLiteral("Fonte IBPT - "), QStringLiteral("Fonte IBPT - \r\nCupom fiscal vinculado\r\nTipo ECF\r\nModelo 2D\r\nECF 1\r\nN.Cupom 4567"));
    QString refs;
    for (int i = 1; i <= 10; ++i)
        refs += QStringLiteral("[NFRef00") + QString::number(i) + QStringLiteral("]\r\nTipo=NFe\r\nrefNFe=3524051122233300018155001000000")
            + QString::number(100 + i) + QStringLiteral("1234567890\r\n");
    refs += QStringLiteral("[NFRef0011]\r\nTipo=ECF\r\nModECF=2D\r\nnECF=1\r\nnCOO=4567\r\n");
    doc = troca(doc, QStringLiteral("[Emitente]"), refs + QStringLiteral("[Emitente]"));

    TNFe nfe;
    LeDocumentoIni(IniTexto::deTexto(doc), nfe, {});
    EXPECT_EQ(nfe.ide.nNF, 1);
    EXPECT_EQ(nfe.ide.cNF, 4321);
    EXPECT_EQ(nfe.ide.cUF, 35);              // from the emitter's city, not the recipient's state text
    EXPECT_EQ(nfe.ide.cMunFG, 3550308);
    EXPECT_EQ(nfe.ide.tpAmb, TTipoAmbiente::taHomologacao);
    EXPECT_EQ(nfe.ide.NFref.Count(), 11);
    EXPECT_EQ(nfe.ide.NFref[9].refNFe.size(), 44);
    EXPECT_EQ(nfe.ide.NFref[10].RefECF.nCOO, QStringLiteral("4567"));
    EXPECT_EQ(nfe.dest.IE, QStringLiteral("0012345678"));
    EXPECT_EQ(nfe.dest.indIEDest, TIndicadorIEDest::inContribuinte);
    ASSERT_EQ(nfe.det.Count(), 1);
    const TImposto& imp = nfe.det[0].Imposto;
    EXPECT_EQ(imp.ICMS.CST, TCSTICMS::cst00);
    EXPECT_EQ(imp.ICMS.vICMS, Currency::deTextoOuZero(QStringLiteral("3.96")));
    EXPECT_EQ(imp.IPI.vBC, Currency(11));
    EXPECT_EQ(imp.PIS.CST, TCSTPIS::pis04);   // first occurrence wins
    EXPECT_EQ(imp.COFINS.CST, TCSTCOFINS::cof04);
    // Totals the document leaves out are the items' sums; the note value as written.
    EXPECT_EQ(nfe.total.ICMSTot.vIPI, Currency::deTextoOuZero(QStringLiteral("2.2")));
    EXPECT_EQ(nfe.total.ICMSTot.vNF, Currency(22));
    EXPECT_TRUE(nfe.infAdic.infCpl.endsWith(QStringLiteral("Cupom fiscal vinculado; Tipo ECF; Modelo 2D; ECF 1; N.Cupom 4567")));
    EXPECT_EQ(nfe.transp.modFrete, TModalidadeFrete::mfSemFrete);
    EXPECT_EQ(nfe.pag[0].vPag, Currency(22));
    EXPECT_EQ(nfe.pag[0].indPag, TIndicadorPagamento::ipVista);   // FormaPag=0
}

TEST(DocumentoIni, FormaDeEmissaoEConsumidor)
{
    Documento d;
    d.modelo = 65;
    d.offline = true;
    const IniTexto doc = IniTexto::deTexto(ComandoDocumento(d).section(QLatin1Char('('), 1));
    TNFe nfce;
    // Whatever contingency the document names (here 3), an NFC-e has only the offline one.
    LeDocumentoIni(doc, nfce, {});
    EXPECT_EQ(nfce.ide.tpEmis, TTipoEmissao::teOffLine);
    EXPECT_EQ(nfce.ide.xJust, QStringLiteral("SISTEMA INDISPONIVEL"));
    EXPECT_EQ(nfce.ide.indPres, TPresencaComprador::pcPresencial);
    EXPECT_EQ(nfce.dest.indIEDest, TIndicadorIEDest::inNaoContribuinte);
    EXPECT_EQ(nfce.ide.dSaiEnt, 0.0);

    d.modelo = 55;
    d.offline = false;
    TNFe nfe;
    monitor::OpcoesDocumento op;
    op.formaEmissao = 9;
    EXPECT_THROW(LeDocumentoIni(IniTexto::deTexto(ComandoDocumento(d).section(QLatin1Char('('), 1)), nfe, op), monitor::ErroDocumento);
}
