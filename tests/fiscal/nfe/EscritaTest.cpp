// Behaviour of the NF-e writer group by group: layout versions, models, write-backs into the
// model, and the exact alert lines of broken documents.

#include "Amostras.h"

#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/NFeW.h"
#include "fiscal/nfe/document/ValidadorSchema.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Holds copies of what the writer produced, because the writer itself ends with the call to
// escreve.
struct Resultado {
    bool ok = false;
    QString xml;
    QStringList alertas;
    bool contem(const QString& trecho) const { return xml.contains(trecho); }
};

// Runs the writer once and asserts nothing, so tests can also look at documents that raise alerts.
// The model is passed by non-const reference because the writer stores values back into it;
// several tests read those values afterwards, and a second call on the same model starts from
// them. ajuste runs before GerarXml, which is when options must be set.
Resultado escreve(TNFe& nfe, const std::function<void(TNFeW&)>& ajuste = {})
{
    amostras::fixaFusoHorario();
    TNFeW w(nfe);
    if (ajuste)
        ajuste(w);
    Resultado r;
    r.ok = w.GerarXml();
    r.xml = w.Gerador.ArquivoFormatoXML;
    r.alertas = w.Gerador.ListaDeAlertas;
    return r;
}

// A small valid NF-e: one CST 00 item and one cash payment.
void nfeSimples(TNFe& nfe)
{
    amostras::cabecalhoNFe(nfe);
    amostras::itemCST(nfe, TCSTICMS::cst00);
    TpagCollectionItem& p = nfe.pag.New();
    p.tPag = TFormaPagamento::fpDinheiro;
    p.vPag = Currency(100);
}

// Returns the text from the first opening mark to the next closing mark, both included, or an
// empty string when one is missing. In "a<b>x</b>" the marks are at 1 and 5, so the length is 5 -
// 1 + 4 = 8. Tests use it to check that a tag is absent from one group when the same tag may occur
// in another.
QString trechoEntre(const QString& xml, const QString& abre, const QString& fecha)
{
    const int i = xml.indexOf(abre);
    const int f = xml.indexOf(fecha, i);
    return i < 0 || f < 0 ? QString() : xml.mid(i, f - i + fecha.size());
}

} // namespace

// A version of 0 is written as layout 2.00. That layout has dates without time and indPag in the
// identification, and it lacks the tags listed in the loop.
TEST(EscritaCabecalho, SemVersaoEscreveLeiaute200)
{
    TNFe nfe;
    nfeSimples(nfe);
    nfe.infNFe.Versao = 0;
    // Set to a different value on purpose, so that the last check can show that the writer changed
    // the model and did not merely skip the tag.
    nfe.dest.indIEDest = TIndicadorIEDest::inNaoContribuinte;
    const Resultado r = escreve(nfe);
    EXPECT_TRUE(r.contem(QStringLiteral("<infNFe versao=\"2.00\"")));
    EXPECT_TRUE(r.contem(QStringLiteral("<dEmi>2024-05-10</dEmi>")));
    EXPECT_TRUE(r.contem(QStringLiteral("<dSaiEnt>2024-05-10</dSaiEnt>")));
    EXPECT_TRUE(r.contem(QStringLiteral("<indPag>0</indPag>")));
    for (const char* t : {"<idDest>", "<indFinal>", "<indPres>", "<dhEmi>", "<pag>", "<indIEDest>"})
        EXPECT_FALSE(r.contem(QString::fromLatin1(t))) << t;
    EXPECT_EQ(nfe.dest.indIEDest, TIndicadorIEDest::inContribuinte);
}

// With cNF at 0 the writer draws a code, builds the access key from it and stores the code, the
// check digit and the key in the model. Callers need these values later, so the three have to
// agree with each other and with the XML.
TEST(EscritaCabecalho, CodigoNumericoSorteadoVoltaAoModelo)
{
    TNFe nfe;
    nfeSimples(nfe);
    nfe.ide.cNF = 0;
    const Resultado r = escreve(nfe);
    // Drops the "NFe" in front of the 44 digits. In the key, 35 digits precede the code: state 2,
    // year and month 4, CNPJ 14, model 2, series 3, number 9 and emission type 1. The code takes
    // the next 8 and the check digit is the last.
    const QString chave = nfe.infNFe.ID.mid(3);
    ASSERT_TRUE(ValidarChave(chave));
    EXPECT_EQ(nfe.ide.cNF, chave.mid(35, 8).toInt());
    EXPECT_EQ(nfe.ide.cDV, chave.right(1).toInt());
    EXPECT_TRUE(ValidarCodigoDFe(nfe.ide.cNF, nfe.ide.nNF));
    // Compared as text, because toInt above loses leading zeros that the tag has to keep.
    EXPECT_TRUE(r.contem(QStringLiteral("<cNF>") + chave.mid(35, 8) + QStringLiteral("</cNF>")));
    // The value -2 is not replaced by a drawn code; it puts eight zeros in the key.
    nfe.ide.cNF = -2;
    escreve(nfe);
    EXPECT_EQ(nfe.infNFe.ID.mid(3 + 35, 8), QStringLiteral("00000000"));
}

TEST(EscritaCabecalho, DestinatarioDaNFCeEEstrangeiro)
{
    TNFe nfce;
    amostras::nfceSimples(nfce);
    // A default recipient counts as not informed, and an NFC-e then leaves the whole group out.
    nfce.dest = TDest();
    EXPECT_FALSE(escreve(nfce).contem(QStringLiteral("<dest>")));
    nfce.dest.CNPJCPF = QStringLiteral("52998224725");
    // Blanks alone do not count as a state registration. The check is confined to the recipient
    // group because the emitter may have an IE tag of its own.
    nfce.dest.IE = QStringLiteral("   ");
    nfce.dest.indIEDest = TIndicadorIEDest::inNaoContribuinte;
    const Resultado r = escreve(nfce);
    EXPECT_TRUE(r.contem(QStringLiteral("<dest><CPF>52998224725</CPF>")));
    EXPECT_FALSE(trechoEntre(r.xml, QStringLiteral("<dest>"), QStringLiteral("</dest>")).contains(QStringLiteral("<IE")));

    TNFe nfe;
    nfeSimples(nfe);
    // In the test environment the writer replaces the recipient's name, which would hide the real
    // name expected below.
    nfe.ide.tpAmb = TTipoAmbiente::taProducao;
    nfe.dest.CNPJCPF.clear();
    // A country other than Brazil (1058) makes the recipient foreign. The empty document is then
    // written as an empty idEstrangeiro, and the municipality and state from the sample header
    // give way to 9999999, EXTERIOR and EX.
    nfe.dest.enderDest.cPais = 249;
    nfe.dest.enderDest.xPais = QStringLiteral("ESTADOS UNIDOS");
    nfe.dest.indIEDest = TIndicadorIEDest::inNaoContribuinte;
    nfe.dest.IE.clear();
    const Resultado e = escreve(nfe);
    EXPECT_TRUE(e.contem(QStringLiteral("<dest><idEstrangeiro/><xNome>Cliente Atacadista S.A.</xNome>")));
    EXPECT_TRUE(e.contem(QStringLiteral("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>")));
    EXPECT_TRUE(e.contem(QStringLiteral("<cPais>249</cPais>")));
}

TEST(EscritaCabecalho, HomologacaoTrocaNomeDoDestinatario)
{
    TNFe nfe;
    nfeSimples(nfe);
    EXPECT_TRUE(escreve(nfe).contem(
        QStringLiteral("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>")));
}

TEST(EscritaCabecalho, QRCodeEProtocolo)
{
    TNFe nfce;
    amostras::nfceSimples(nfce);
    amostras::assinaturaFicticia(nfce);
    const QString base = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx");
    // The form with fields separated by "|" contains nothing that XML must escape, so it is
    // written as plain text.
    nfce.infNFeSupl.qrCode = base + QStringLiteral("?p=35240511222333000181650010000015341123456793|2|2|1|") + QString(40, u'A');
    nfce.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    Resultado r = escreve(nfce);
    EXPECT_TRUE(r.contem(QStringLiteral("<qrCode>") + nfce.infNFeSupl.qrCode + QStringLiteral("</qrCode>")));
    // This form has "&" between its parameters. The CDATA section keeps the address exactly as it
    // is in the model, without turning "&" into an entity.
    nfce.infNFeSupl.qrCode = base + QStringLiteral("?chNFe=352405&nVersao=100&") + QString(40, u'B');
    r = escreve(nfce);
    EXPECT_TRUE(r.contem(QStringLiteral("<qrCode><![CDATA[") + nfce.infNFeSupl.qrCode + QStringLiteral("]]></qrCode>")));

    TNFe nfe;
    nfeSimples(nfe);
    amostras::assinaturaFicticia(nfe);
    // Filling the protocol makes the writer wrap the invoice in nfeProc and append protNFe, so the
    // result is checked against the schema for processed invoices.
    TProcNFe& p = nfe.procNFe;
    p.tpAmb = TTipoAmbiente::taHomologacao;
    p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    p.chNFe = QStringLiteral("35240511222333000181550010000015341123456793");
    p.dhRecbto = EncodeDateTime(2024, 5, 10, 14, 31, 2);
    p.nProt = QStringLiteral("135240000012345");
    p.digVal = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    p.cStat = 100;
    // Contains "&", "<" and ">" to check that protocol text is escaped like the rest.
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e & <ok>");
    r = escreve(nfe);
    EXPECT_TRUE(r.xml.startsWith(QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe")));
    EXPECT_TRUE(r.xml.endsWith(QStringLiteral("<xMotivo>Autorizado o uso da NF-e &amp; &lt;ok&gt;</xMotivo></infProt></protNFe></nfeProc>")));
    // The offset comes from the time zone set in escreve, since the model's date carries none
    // here.
    EXPECT_TRUE(r.contem(QStringLiteral("<dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto>")));
    QStringList erros;
    EXPECT_TRUE(ValidarXMLSchema(r.xml.toUtf8(), QStringLiteral("procNFe_v4.00.xsd"), &erros)) << erros.join(u'\n').toStdString();
}

// By default the signature group appears when the model has signature values. taSempre writes it
// even when they are empty, with the reference already pointing at the document's ID, and taNunca
// leaves it out even when they are filled.
TEST(EscritaCabecalho, AssinaturaConformeAOpcao)
{
    TNFe nfe;
    nfeSimples(nfe);
    EXPECT_FALSE(escreve(nfe).contem(QStringLiteral("<Signature")));
    const Resultado sempre = escreve(nfe, [](TNFeW& w) { w.Opcoes.GerarTagAssinatura = TTagAssinatura::taSempre; });
    EXPECT_TRUE(sempre.contem(QStringLiteral("<Reference URI=\"#") + nfe.infNFe.ID + QStringLiteral("\">")));
    EXPECT_TRUE(sempre.contem(QStringLiteral("<DigestValue></DigestValue>")));
    amostras::assinaturaFicticia(nfe);
    EXPECT_FALSE(escreve(nfe, [](TNFeW& w) { w.Opcoes.GerarTagAssinatura = TTagAssinatura::taNunca; })
                     .contem(QStringLiteral("<Signature")));
    EXPECT_TRUE(escreve(nfe).contem(QStringLiteral("<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue>")));
}

// Each broken field gives one alert, and the alerts follow the order in which the groups are
// written, not the order of the assignments here. The barcode alert comes before the NCM one
// although NCM is set first.
TEST(EscritaAlertas, DocumentoQuebradoDaAsLinhasExatas)
{
    TNFe nfe;
    nfeSimples(nfe);
    nfe.ide.cUF = 99;
    nfe.det[0].Prod.NCM = QStringLiteral("1234");
    // The check digit is wrong. The digits in odd places add up to 31 and those in even places to
    // 14, so 31 + 3 * 14 = 73 and the last digit should be 7, not 8.
    nfe.det[0].Prod.cEAN = QStringLiteral("7894900011518");
    // The key fails modulo 11: its weighted sum is 829, the remainder is 4 and the digit would be
    // 11 - 4 = 7, while the key ends in 8.
    nfe.ide.NFref.New().refNFe = QStringLiteral("41180678393592000146558900000006041028190698");
    nfe.Emit.xNome = QStringLiteral("X");
    TobsItem& obs = nfe.infAdic.obsCont.New();
    // 21 characters, which is too long for this field. Unlike the alert for a short value, the one
    // for a long value does not quote the content.
    obs.xCampo = QStringLiteral("IdentificadorLongo123");
    obs.xTexto = QStringLiteral("valor");
    // Six trailers against a maximum of 5 give one alert for the group, not one per extra trailer.
    for (int n = 0; n < 6; ++n) {
        TVeiculo& r = nfe.transp.reboque.New();
        r.placa = QStringLiteral("ABC1234");
        r.UF = QStringLiteral("SP");
    }
    const Resultado r = escreve(nfe);
    EXPECT_FALSE(r.ok);
    const QStringList esperados = {
        QStringLiteral("TAG:<ide> ID:B02/cUF(Código do UF (Unidade da Federação)) - Conteúdo inválido."),
        QStringLiteral("TAG:<ide><NFref> ID:B13/refNFe(Chave de acesso das NF-e referenciadas) - Conteúdo inválido."),
        QStringLiteral("TAG:<emit> ID:C03/xNome(Razão Social ou Nome do emitente) - Tamanho menor que o mínimo permitido [X]."),
        QStringLiteral("TAG:<det nItem=\"1\"><prod> ID:I03/cEAN(GTIN (Global Trade Item Number) do produto) - GTIN inválido: dígito verificador não confere."),
        QStringLiteral("TAG:<det nItem=\"1\"><prod> ID:I05/NCM(Código NCM) - Conteúdo inválido."),
        QStringLiteral("TAG:<transp> ID:X22/reboque(Reboque) - Número de ocorrências maior que o máximo permitido - Máximo 5."),
        QStringLiteral("TAG:<infAdic> ID:Z05/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido."),
    };
    // Comparing whole lists also fails on an additional alert, a missing one or a changed order.
    EXPECT_EQ(r.alertas, esperados);
    // Everything is still written.
    EXPECT_EQ(r.xml.count(QStringLiteral("<reboque>")), 6);
    EXPECT_TRUE(r.contem(QStringLiteral("<obsCont xCampo=\"IdentificadorLongo123\">")));
}

// In the test environment the NFC-e replaces the description of the first item alone. The rest
// follows one NF-e item through the layouts; its model is reused, so each step starts from the
// values left by the one before.
TEST(EscritaItens, ProdutoPorLeiauteEModelo)
{
    TNFe nfce;
    amostras::nfceSimples(nfce);
    const Resultado r = escreve(nfce);
    EXPECT_EQ(r.xml.count(QStringLiteral("<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>")), 1);
    EXPECT_TRUE(r.contem(QStringLiteral("<xProd>Produto de teste numero 2</xProd>")));

    TNFe nfe;
    nfeSimples(nfe);
    TProd& p = nfe.det[0].Prod;
    p.cEAN.clear();
    p.cEANTrib.clear();
    // The dots are removed when written, giving 0300200.
    p.CEST = QStringLiteral("03.002.00");
    p.cBenef = QStringLiteral("SP123456");
    Resultado v4 = escreve(nfe);
    EXPECT_TRUE(v4.ok) << v4.alertas.join(u'\n').toStdString();
    EXPECT_TRUE(v4.contem(QStringLiteral("<cEAN>SEM GTIN</cEAN>")));
    // The placeholder for a missing barcode also goes back into the model, not just into the XML.
    EXPECT_EQ(p.cEANTrib, QStringLiteral("SEM GTIN"));
    EXPECT_TRUE(v4.contem(QStringLiteral("<NCM>22021000</NCM><CEST>0300200</CEST><indEscala")) == false);
    EXPECT_TRUE(v4.contem(QStringLiteral("<NCM>22021000</NCM><CEST>0300200</CEST><cBenef>SP123456</cBenef>")));
    // indEscala and CNPJFab depend on the CEST: with it empty neither is written, although both
    // are set, and cBenef follows the NCM directly.
    p.CEST.clear();
    p.indEscala = TIndicadorEscala::ieRelevante;
    p.CNPJFab = QStringLiteral("11222333000181");
    v4 = escreve(nfe);
    EXPECT_TRUE(v4.contem(QStringLiteral("<NCM>22021000</NCM><cBenef>SP123456</cBenef><CFOP>")));

    nfe.infNFe.Versao = 3.10;
    // Emptied again so that layout 3.10 is tested with a missing barcode: it writes an empty tag
    // where 4.00 writes "SEM GTIN".
    p.cEAN.clear();
    // The number of decimals depends on the layout: ten in 3.10 and four in 1.10.
    p.vUnCom = 1.5;
    const Resultado v3 = escreve(nfe);
    EXPECT_TRUE(v3.contem(QStringLiteral("<cEAN/>")));
    EXPECT_TRUE(v3.contem(QStringLiteral("<vUnCom>1.5000000000</vUnCom>")));
    nfe.infNFe.Versao = 1.10;
    EXPECT_TRUE(escreve(nfe).contem(QStringLiteral("<vUnCom>1.5000</vUnCom>")));

    nfe.infNFe.Versao = 4.00;
    // "00" is accepted as an NCM although it does not have eight digits. The two zero amounts
    // behave differently: an optional one such as vFrete disappears, while vProd is written as
    // 0.00.
    p.NCM = QStringLiteral("00");
    p.vFrete = Currency();
    p.vProd = Currency();
    const Resultado ncm = escreve(nfe);
    EXPECT_FALSE(trechoEntre(ncm.xml, QStringLiteral("<prod>"), QStringLiteral("</prod>")).contains(QStringLiteral("<vFrete>")));
    EXPECT_TRUE(ncm.contem(QStringLiteral("<vProd>0.00</vProd>")));
    EXPECT_FALSE(ncm.alertas.join(u'\n').contains(QStringLiteral("NCM")));
}

TEST(EscritaItens, LimitesDeOcorrenciasDosItens)
{
    TNFe nfe;
    nfeSimples(nfe);
    // nfeSimples already added one item, so 990 more make 991, one above the limit. The single
    // alert shows that the limit is checked for the group, and the count shows that no item is
    // dropped.
    for (int n = 1; n < 991; ++n)
        amostras::itemCST(nfe, TCSTICMS::cst00);
    const Resultado r = escreve(nfe);
    EXPECT_EQ(r.xml.count(QStringLiteral("<det nItem=")), 991);
    EXPECT_EQ(r.alertas, QStringList{QStringLiteral(
        "TAG: ID:H02/nItem(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 990.")});
}

TEST(EscritaItens, MedicamentoCombustivelEServico)
{
    TNFe nfe;
    nfeSimples(nfe);
    TProd& p = nfe.det[0].Prod;
    // "ABCDEF" is not a valid ANVISA code, while "ISENTO" is accepted. Together they also exceed
    // the maximum of one group, so exactly two alerts are expected: one for the code and one for
    // the count.
    for (const char* codigo : {"ABCDEF", "ISENTO"}) {
        TmedCollectionItem& m = p.med.New();
        m.cProdANVISA = QString::fromLatin1(codigo);
        m.vPMC = Currency(10);
    }
    Resultado r = escreve(nfe);
    EXPECT_EQ(r.xml.count(QStringLiteral("<med>")), 2);
    ASSERT_EQ(r.alertas.size(), 2);
    EXPECT_TRUE(r.alertas[0].endsWith(QStringLiteral("ID:K01a/cProdANVISA(Código de Produto da ANVISA) - Valor inválido..")));
    EXPECT_TRUE(r.alertas[1].endsWith(QStringLiteral("Máximo 1.")));
    // Removes the cause of both alerts before the fuel group is tested on the same item.
    p.med.Clear();

    // A product code other than zero switches the fuel group on. Once it is on, percentages left
    // at zero are written too, as pGNi shows.
    p.comb.cProdANP = 210203001;
    p.comb.descANP = QStringLiteral("GLP");
    p.comb.pGLP = Currency(100);
    p.comb.pGNn = Currency::deTextoOuZero(QStringLiteral("60.5"));
    p.comb.UFCons = QStringLiteral("SP");
    r = escreve(nfe);
    EXPECT_TRUE(r.contem(QStringLiteral("<pGLP>100.00</pGLP><pGNn>60.5000</pGNn><pGNi>0.0000</pGNi><vPart>0.00</vPart>")));
    // The other fuel fields stay filled, which proves that the code alone decides whether the
    // group is written.
    p.comb.cProdANP = 0;
    EXPECT_FALSE(escreve(nfe).contem(QStringLiteral("<comb>")));

    TISSQN& s = nfe.det[0].Imposto.ISSQN;
    // A service code turns the item into a service, and ISSQN takes the place of ICMS. IPI is
    // still written, here as IPINT because of situation 53.
    s.cListServ = QStringLiteral("14.01");
    s.cMunFG = 3550308;
    nfe.det[0].Imposto.IPI.CST = TCSTIPI::ipi53;
    r = escreve(nfe);
    EXPECT_TRUE(r.contem(QStringLiteral("<cListServ>14.01</cListServ>")));
    EXPECT_FALSE(r.contem(QStringLiteral("<ICMS>")));
    EXPECT_TRUE(r.contem(QStringLiteral("<IPINT>")));
    // Version 0 means layout 2.00, where the same item goes back to the ICMS group and ISSQN is
    // left out.
    nfe.infNFe.Versao = 0;
    r = escreve(nfe);
    EXPECT_TRUE(r.contem(QStringLiteral("<ICMS>")));
    EXPECT_FALSE(r.contem(QStringLiteral("<ISSQN>")));
}

// Optional closing groups appear when they have content, while the freight mode is written even
// when it is zero.
TEST(EscritaFechamento, TotaisTransporteCobrancaEPagamento)
{
    TNFe nfe;
    nfeSimples(nfe);
    Resultado r = escreve(nfe);
    EXPECT_FALSE(r.contem(QStringLiteral("<ISSQNtot>")));
    EXPECT_FALSE(r.contem(QStringLiteral("<retTrib>")));
    EXPECT_TRUE(r.contem(QStringLiteral("<transp><modFrete>0</modFrete></transp>")));

    nfe.cobr.dup.New().vDup = Currency(100);
    nfe.cobr.dup[0].nDup = QStringLiteral("001");
    nfe.cobr.dup[0].dVenc = EncodeDate(2024, 6, 10);
    r = escreve(nfe);
    EXPECT_TRUE(r.contem(QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-06-10</dVenc><vDup>100.00</vDup></dup></cobr>")));
    // Instalments do not need an invoice group. Once a number is given, that group appears with
    // all its amounts, zeros included.
    nfe.cobr.fat.nFat = QStringLiteral("77");
    r = escreve(nfe);
    EXPECT_TRUE(r.contem(QStringLiteral("<fat><nFat>77</nFat><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>0.00</vLiq></fat>")));

    // A card payment without card data is written without an empty card group.
    TpagCollectionItem& credito = nfe.pag.New();
    credito.tPag = TFormaPagamento::fpCartaoCredito;
    credito.vPag = Currency(10);
    r = escreve(nfe);
    // Layout 4.00 has one pag group with a detPag for each payment. Layout 3.10, checked at the
    // end, repeats pag for each payment and has neither detPag nor vTroco.
    EXPECT_EQ(r.xml.count(QStringLiteral("<pag>")), 1);
    EXPECT_EQ(r.xml.count(QStringLiteral("<detPag>")), 2);
    EXPECT_FALSE(r.contem(QStringLiteral("<card>")));
    EXPECT_FALSE(r.contem(QStringLiteral("<vTroco>")));
    // Change is written when it is not zero, after the last payment.
    nfe.pag.vTroco = Currency(5);
    EXPECT_TRUE(escreve(nfe).contem(QStringLiteral("</detPag><vTroco>5.00</vTroco></pag>")));

    TNFe nfce;
    amostras::nfceSimples(nfce);
    nfce.infNFe.Versao = 3.10;
    r = escreve(nfce);
    EXPECT_EQ(r.xml.count(QStringLiteral("<pag>")), 3);
    EXPECT_FALSE(r.contem(QStringLiteral("<detPag>")));
    EXPECT_FALSE(r.contem(QStringLiteral("<vTroco>")));
}

TEST(EscritaFechamento, ResponsavelTecnicoEIntermediador)
{
    TNFe nfe;
    nfeSimples(nfe);
    nfe.infRespTec.CNPJ = QStringLiteral("11222333000181");
    nfe.infRespTec.xContato = QStringLiteral("Suporte");
    nfe.infRespTec.email = QStringLiteral("suporte@balcora.com.br");
    nfe.infRespTec.fone = QStringLiteral("1133334444");
    nfe.infIntermed.CNPJ = QStringLiteral("11444777000161");
    nfe.infIntermed.idCadIntTran = QStringLiteral("LOJA-1");
    Resultado r = escreve(nfe);
    // Ten "<" are the opening and closing tags of the group and of its four fields, 2 + 4 * 2.
    // More would mean that the CSRT tags were written without a CSRT being set.
    EXPECT_EQ(trechoEntre(r.xml, QStringLiteral("<infRespTec>"), QStringLiteral("</infRespTec>")).count(u'<'), 10);
    // The CSRT is given to the writer and not to the model. Its number is written with two digits,
    // and the code goes out as a hash, so its own text must not appear in the XML.
    r = escreve(nfe, [](TNFeW& w) {
        w.IdCSRT = 1;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    });
    EXPECT_TRUE(r.contem(QStringLiteral("<idCSRT>01</idCSRT><hashCSRT>")));
    EXPECT_FALSE(r.contem(QStringLiteral("G8063VRTNDMO")));
    EXPECT_TRUE(r.contem(QStringLiteral("<infIntermed>")));
    // Both groups are still filled but are left out, because layout 3.10 does not have them.
    nfe.infNFe.Versao = 3.10;
    r = escreve(nfe);
    EXPECT_FALSE(r.contem(QStringLiteral("<infRespTec>")));
    EXPECT_FALSE(r.contem(QStringLiteral("<infIntermed>")));
}

TEST(EscritaOpcoes, TXTSimultaneoEMunicipiosNormalizados)
{
    TNFe nfe;
    nfeSimples(nfe);
    nfe.infAdic.infCpl = QStringLiteral("Obs");
    nfe.det[0].infAdProd = QStringLiteral("Detalhe");
    amostras::fixaFusoHorario();
    TNFeW w(nfe);
    // The text form is produced in the same run as the XML, from the same model, so both carry the
    // same ID.
    w.Opcoes.GerarTXTSimultaneamente = true;
    ASSERT_TRUE(w.GerarXml());
    // Lines end in CR LF; the empty part after the last one is skipped.
    const QStringList linhas = w.Gerador.ArquivoFormatoTXT.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas[0], QStringLiteral("A|4.00|") + nfe.infNFe.ID);
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("B|35|12345679|VENDA DE MERCADORIA|55|1|1534|2024-05-10T14:30:00-03:00|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("C02|11222333000181")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("C05|Rua Augusta|1500|Loja 2|Consolação|3550308|São Paulo|SP|01305100|1058|BRASIL|1132567890")))
        << qPrintable(linhas.join(u'\n'));
    EXPECT_TRUE(linhas.contains(QStringLiteral("H|1|Detalhe")));
    // An empty field keeps its place between the bars, so later fields do not move to the left.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Z||Obs")));
    // ICMS of 12% on 100.00 gives 12.00, and the further 2% on the same base gives 2.00. Amounts
    // have two decimals and rates four.
    EXPECT_TRUE(linhas.contains(QStringLiteral("N02|0|00|3|100.00|12.0000|12.00|2.0000|2.00")));
    for (const QString& l : linhas)
        EXPECT_FALSE(l.contains(QChar(0xA8))) << qPrintable(l);

    TNFe semCodigo;
    nfeSimples(semCodigo);
    // Each address lacks one half of the pair: the emitter has the name without the code and the
    // recipient the code without the name. The writer fills in the missing half and uses the
    // table's spelling, so "São Paulo" becomes "Sao Paulo".
    semCodigo.Emit.enderEmit.cMun = 0;
    semCodigo.dest.enderDest.xMun.clear();
    const Resultado r = escreve(semCodigo, [](TNFeW& w) { w.Opcoes.NormatizarMunicipios = true; });
    EXPECT_TRUE(r.ok) << r.alertas.join(u'\n').toStdString();
    EXPECT_TRUE(r.contem(QStringLiteral("<cMun>3550308</cMun><xMun>Sao Paulo</xMun>")));
    EXPECT_TRUE(r.contem(QStringLiteral("<cMun>3304557</cMun><xMun>Rio de Janeiro</xMun>")));
}

TEST(EscritaAlertas, LimitesDeOcorrenciasEReferencias)
{
    // Each case breaks a fresh valid document in one place and names the alert it must cause. Most
    // of them go one past a limit; the 100 payments added here join the one from nfeSimples to
    // make 101.
    const struct {
        const char* caso;
        std::function<void(TNFe&)> prepara;
        const char* alerta;
    } casos[] = {
        {"11 autorizados", [](TNFe& n) { for (int i = 0; i < 11; ++i) n.autXML.New().CNPJCPF = QStringLiteral("52998224725"); },
         "TAG: ID:G50/autXML(Autorização para obter XML) - Número de ocorrências maior que o máximo permitido - Máximo 10."},
        {"121 duplicatas", [](TNFe& n) { for (int i = 0; i < 121; ++i) { auto& d = n.cobr.dup.New(); d.nDup = QStringLiteral("1"); d.dVenc = EncodeDate(2024, 6, 1); } },
         "TAG:<cobr> ID:Y07/dup(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 120."},
        {"101 pagamentos", [](TNFe& n) { for (int i = 0; i < 100; ++i) n.pag.New().vPag = Currency(1); },
         "TAG: ID:YA01/pag(Grupo de Formas de Pagamento) - Número de ocorrências maior que o máximo permitido - Máximo 100."},
        {"11 observações do fisco", [](TNFe& n) { for (int i = 0; i < 11; ++i) { auto& o = n.infAdic.obsFisco.New(); o.xCampo = QStringLiteral("C"); o.xTexto = QStringLiteral("T"); } },
         "TAG:<infAdic> ID:Z07/obsFisco(Observações de interesse do fisco) - Número de ocorrências maior que o máximo permitido - Máximo 10."},
        {"32 dias de cana", [](TNFe& n) { n.cana.safra = QStringLiteral("2024"); for (int i = 1; i <= 32; ++i) { auto& f = n.cana.forDia.New(); f.dia = i; f.qtde = Currency(1); } },
         "TAG:<cana> ID:ZC04/forDia(Grupo de Fornecimento diário de cana) - Número de ocorrências maior que o máximo permitido - Máximo 31."},
        {"mês 13 na nota referenciada", [](TNFe& n) {
             // The version is part of the case, because the check of a referenced paper invoice is
             // exercised under layout 3.10. "2413" is year 24 and month 13.
             n.infNFe.Versao = 3.10;
             auto& r = n.ide.NFref.New().RefNF;
             r.cUF = 35; r.AAMM = QStringLiteral("2413"); r.CNPJ = QStringLiteral("11222333000181"); r.modelo = 2; r.serie = 1; r.nNF = 5; },
         "TAG:<ide><NFref><refNF> ID:B16/AAMM(Ano e Mês de emissão da NF-e) - Periodo inválido."},
        {"modelo 2 referenciado no leiaute 3.10", [](TNFe& n) {
             // The period is valid this time, so the expected alert concerns the model alone.
             n.infNFe.Versao = 3.10;
             auto& r = n.ide.NFref.New().RefNF;
             r.cUF = 35; r.AAMM = QStringLiteral("2403"); r.CNPJ = QStringLiteral("11222333000181"); r.modelo = 2; r.serie = 1; r.nNF = 5; },
         "TAG:<ide><NFref><refNF> ID:B18/mod(Modelo do Documento Fiscal) - Modelo de documento inválido."},
        {"UF do veículo", [](TNFe& n) { n.transp.veicTransp.placa = QStringLiteral("ABC1234"); n.transp.veicTransp.UF = QStringLiteral("XX"); },
         "TAG:<transp><veicTransp> ID:X20/UF(Sigla da UF) - Conteúdo inválido."},
    };
    for (const auto& c : casos) {
        TNFe nfe;
        nfeSimples(nfe);
        c.prepara(nfe);
        const Resultado r = escreve(nfe);
        // Looks for the alert in the list instead of comparing the whole list, because one broken
        // value may raise further alerts. The case name and all alerts are printed on failure.
        EXPECT_TRUE(r.alertas.contains(QString::fromUtf8(c.alerta))) << c.caso << "\n" << r.alertas.join(u'\n').toStdString();
    }
}
