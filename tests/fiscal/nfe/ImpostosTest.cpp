// The item tax groups: ICMS by CST and CSOSN (blocks, precision, forced fields), IPI, II,
// PIS/COFINS and their ST groups, ISSQN, returned goods and the destination-state ICMS.

#include "Amostras.h"

#include "fiscal/nfe/document/NFeW.h"

#include <gtest/gtest.h>

using namespace nfe;

namespace {

// Going through decimal text lets a value such as 35.5 reach Currency without passing through a
// binary double.
Currency c(const char* t) { return Currency::deTextoOuZero(QString::fromLatin1(t)); }

// Writes a one-item document and returns the item's imposto group and the alerts.
struct Imposto {
    QString xml;
    // These alerts cover the whole document, not just the tax group. Tests that expect exactly one
    // alert therefore rely on the sample header and the product fields below raising none.
    QStringList alertas;
};

// The callback runs after the defaults are filled and before the writer is created, so a case can
// override the header, the issuer or the product as well as the taxes. The import test uses this
// to replace the CFOP.
Imposto escreveItem(double versao, int modelo, const std::function<void(TNFe&, TImposto&)>& prepara,
                    TForcarGeracaoTag forcar = TForcarGeracaoTag::fgtNunca)
{
    amostras::fixaFusoHorario();
    TNFe nfe;
    amostras::cabecalhoNFe(nfe);
    nfe.infNFe.Versao = versao;
    nfe.ide.modelo = modelo;
    TDetCollectionItem& item = nfe.det.New();
    item.Prod.nItem = 1;
    item.Prod.CFOP = QStringLiteral("5102");
    item.Prod.cProd = QStringLiteral("1");
    item.Prod.xProd = QStringLiteral("Item");
    item.Prod.NCM = QStringLiteral("22021000");
    item.Prod.uCom = item.Prod.uTrib = QStringLiteral("UN");
    prepara(nfe, item.Imposto);
    TNFeW w(nfe);
    // The option has to be set before GerarXml, which produces the text and the alerts in one go.
    w.Opcoes.ForcarGerarTagRejeicao938 = forcar;
    w.GerarXml();
    const QString& xml = w.Gerador.ArquivoFormatoXML;
    // The closing bracket in the search text matters: it keeps the search from stopping at
    // impostoDevol, whose name starts the same way.
    const int i = xml.indexOf(QStringLiteral("<imposto>"));
    const int f = xml.indexOf(QStringLiteral("</imposto>"));
    // The 10 is the length of the closing imposto tag, so the returned text includes both the
    // opening and the closing tag.
    return {xml.mid(i, f - i + 10), w.Gerador.ListaDeAlertas};
}

// Returns only what lies between the ICMS tags; the 6 skips the opening tag. A missing group gives
// an empty string, which compares equal to the result for an empty group, so callers cannot tell
// the two apart.
QString icms(const Imposto& r)
{
    const int i = r.xml.indexOf(QStringLiteral("<ICMS>"));
    const int f = r.xml.indexOf(QStringLiteral("</ICMS>"));
    return i < 0 ? QString() : r.xml.mid(i + 6, f - i - 6);
}

} // namespace

// The whole sub-group is compared, so each row also proves which fields are left out. In the first
// row vBC is set to 9 and must not appear, because CSOSN 102 writes just the origin and the code.
TEST(ICMS, GrupoPorCSTECSOSN)
{
    // Several codes share one group while the inner element keeps its own code: CSOSN 400 is
    // written inside ICMSSN102, and CST 50 inside ICMS40.
    const struct {
        const char* caso;
        // The layout version changes both names and precision. The cstRep60 case goes into ICMS60
        // in 3.10 but into ICMSST in 4.00, and pICMS has two decimals in 2.00 (18.00) against four
        // in 4.00. The 2.00 row also sets vICMSDeson, which must be dropped.
        double versao;
        // Some values open a block and others are ignored. With CST 00, pFCP 2 brings in pFCP and
        // vFCP, but vBCFCP 5 is dropped. The pRedBC of 5 is dropped for CST 10 and written for
        // cstPart10. CST 90 writes no block without a base; a vBCST of 1 opens only the ST block.
        // With CST 51, dbiNenhum removes modBC.
        std::function<void(TNFe&, TImposto&)> prepara;
        // Matters for CST 60 with nothing retained: fgtSempre writes the retained fields as zeros,
        // while fgtSomenteHomologacao leaves them out when tpAmb is taProducao. With fgtNunca, a
        // vBCSTRet of 10 opens the block by itself, but the zero vICMSSubstituto is then omitted.
        TForcarGeracaoTag forcar;
        const char* esperado;   // the whole sub-group inside ICMS
    } casos[] = {
        {"CSOSN 102 só origem e código", 4.00,
         [](TNFe& n, TImposto& i) { n.Emit.CRT = TCRT::crtSimplesNacional; i.ICMS.CSOSN = TCSOSN::csosn102; i.ICMS.vBC = Currency(9); },
         TForcarGeracaoTag::fgtNunca, "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"},
        {"CSOSN 400 usa o grupo 102", 4.00,
         [](TNFe& n, TImposto& i) { n.Emit.CRT = TCRT::crtSimplesNacional; i.ICMS.CSOSN = TCSOSN::csosn400; },
         TForcarGeracaoTag::fgtNunca, "<ICMSSN102><orig>0</orig><CSOSN>400</CSOSN></ICMSSN102>"},
        {"CST 50 usa o grupo 40", 4.00, [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst50; },
         TForcarGeracaoTag::fgtNunca, "<ICMS40><orig>0</orig><CST>50</CST></ICMS40>"},
        {"CST 00 com FCP sem base do FCP", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst00; i.ICMS.pFCP = Currency(2); i.ICMS.vBCFCP = Currency(5); },
         TForcarGeracaoTag::fgtNunca,
         "<ICMS00><orig>0</orig><CST>00</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMS>0.00</vICMS>"
         "<pFCP>2.0000</pFCP><vFCP>0.00</vFCP></ICMS00>"},
        {"CST 10 sem partilha", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst10; i.ICMS.pRedBC = Currency(5); },
         TForcarGeracaoTag::fgtNunca,
         "<ICMS10><orig>0</orig><CST>10</CST><modBC>0</modBC><vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMS>0.00</vICMS>"
         "<modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS10>"},
        {"partilha 10", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cstPart10; i.ICMS.pRedBC = Currency(5); },
         TForcarGeracaoTag::fgtNunca,
         "<ICMSPart><orig>0</orig><CST>10</CST><modBC>0</modBC><vBC>0.00</vBC><pRedBC>5.00</pRedBC><pICMS>0.0000</pICMS>"
         "<vICMS>0.00</vICMS><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST>"
         "<pBCOp>0.0000</pBCOp><UFST/></ICMSPart>"},
        {"CST 60 forçado sempre", 4.00, [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst60; },
         TForcarGeracaoTag::fgtSempre,
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
         "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet></ICMS60>"},
        {"CST 60 forçado só em homologação, documento de produção", 4.00,
         [](TNFe& n, TImposto& i) { n.ide.tpAmb = TTipoAmbiente::taProducao; i.ICMS.CST = TCSTICMS::cst60; },
         TForcarGeracaoTag::fgtSomenteHomologacao, "<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"},
        {"CST 60 com base retida e sem forçar", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst60; i.ICMS.vBCSTRet = Currency(10); },
         TForcarGeracaoTag::fgtNunca,
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet><pST>0.0000</pST><vICMSSTRet>0.00</vICMSSTRet></ICMS60>"},
        {"repasse 60 no leiaute 3.10", 3.10,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cstRep60; },
         TForcarGeracaoTag::fgtNunca,
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
         "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMS60>"},
        {"repasse 60 no leiaute 4.00", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cstRep60; },
         TForcarGeracaoTag::fgtNunca,
         "<ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet>"
         "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST>"},
        {"CST 90 sem base não escreve modBC", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst90; },
         TForcarGeracaoTag::fgtNunca, "<ICMS90><orig>0</orig><CST>90</CST></ICMS90>"},
        {"CST 90 com ST usa duas casas no MVA", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst90; i.ICMS.vBCST = Currency(1); i.ICMS.pMVAST = c("35.5"); },
         TForcarGeracaoTag::fgtNunca,
         "<ICMS90><orig>0</orig><CST>90</CST><modBCST>0</modBCST><pMVAST>35.50</pMVAST><vBCST>1.00</vBCST>"
         "<pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS90>"},
        {"CST 20 no leiaute 2.00: duas casas e sem desoneração", 2.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst20; i.ICMS.pICMS = Currency(18); i.ICMS.vICMSDeson = Currency(1); },
         TForcarGeracaoTag::fgtNunca,
         "<ICMS20><orig>0</orig><CST>20</CST><modBC>0</modBC><pRedBC>0.00</pRedBC><vBC>0.00</vBC><pICMS>18.00</pICMS>"
         "<vICMS>0.00</vICMS></ICMS20>"},
        {"CST 51 sem modBC", 4.00,
         [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst51; i.ICMS.modBC = TModalidadeBC::dbiNenhum; },
         TForcarGeracaoTag::fgtNunca,
         "<ICMS51><orig>0</orig><CST>51</CST><pRedBC>0.0000</pRedBC><vBC>0.00</vBC><pICMS>0.0000</pICMS>"
         "<vICMSOp>0.00</vICMSOp><pDif>0.0000</pDif><vICMSDif>0.00</vICMSDif><vICMS>0.00</vICMS></ICMS51>"},
    };
    for (const auto& k : casos)
        EXPECT_EQ(icms(escreveItem(k.versao, 55, k.prepara, k.forcar)), QString::fromUtf8(k.esperado)) << k.caso;
}

TEST(ICMS, DesoneracaoPorLeiauteEMVADoCST70)
{
    // A function that returns the callback. The code is captured by value because the outer call
    // has already ended when escreveItem runs the inner lambda.
    auto prepara = [](TCSTICMS cst) {
        return [cst](TNFe&, TImposto& i) {
            i.ICMS.CST = cst;
            i.ICMS.vICMSDeson = Currency(3);
            i.ICMS.pMVAST = c("35.5");
        };
    };
    // In layout 3.00 the relief value depends on the CST: the same amount of 3 is written for CST
    // 70 and left out for CST 20.
    EXPECT_TRUE(icms(escreveItem(3.00, 55, prepara(TCSTICMS::cst70))).contains(QStringLiteral("<vICMSDeson>3.00</vICMSDeson>")));
    EXPECT_FALSE(icms(escreveItem(3.00, 55, prepara(TCSTICMS::cst20))).contains(QStringLiteral("vICMSDeson")));
    // CST 70 writes pMVAST with four decimals, whereas the CST 90 row of the table above expects
    // 35.50 for the same input.
    EXPECT_TRUE(icms(escreveItem(4.00, 55, prepara(TCSTICMS::cst70))).contains(QStringLiteral("<pMVAST>35.5000</pMVAST>")));
}

TEST(ICMS, CSTSemGrupoNoLeiauteGeraAlerta)
{
    const Imposto r = escreveItem(4.00, 55, [](TNFe&, TImposto& i) { i.ICMS.CST = TCSTICMS::cst45; });
    EXPECT_EQ(icms(r), QString());
    // ASSERT ends the test when the count is wrong, so the next line never indexes an empty list.
    ASSERT_EQ(r.alertas.size(), 1);
    // Only the end is compared, because the alert begins with the path of the groups open at that
    // point.
    EXPECT_TRUE(r.alertas[0].endsWith(QStringLiteral("ID:N12/CST(Tributação do ICMS) - Conteúdo inválido.")));
}

TEST(OutrosImpostos, IPIPorModeloESituacao)
{
    // The optional callback defaults to an empty std::function, which would throw if called, hence
    // the check before it is used.
    auto ipi = [](int modelo, TCSTIPI cst, const std::function<void(TIPI&)>& valores = {}) {
        return escreveItem(4.00, modelo, [=](TNFe&, TImposto& i) {
            i.IPI.CST = cst;
            if (valores)
                valores(i.IPI);
        });
    };
    // Model 65 leaves the group out even with a vIPI of 1, so the model outweighs the value.
    EXPECT_FALSE(ipi(65, TCSTIPI::ipi50, [](TIPI& v) { v.vIPI = Currency(1); }).xml.contains(QStringLiteral("<IPI>")));
    // For model 55 the situation decides when no amounts are given: ipi00 writes nothing, while
    // ipi53 writes the IPINT group. The cEnq of 999 in that group is not set by the test.
    EXPECT_FALSE(ipi(55, TCSTIPI::ipi00).xml.contains(QStringLiteral("<IPI>")));
    EXPECT_TRUE(ipi(55, TCSTIPI::ipi53).xml.contains(
        QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>")));
    // Both ways of computing the tax are filled in on purpose. The quantity form wins, 10 units at
    // 0.5 giving the vIPI of 5, and the base of 100 with its 10 percent is left out of the XML and
    // reported in one alert.
    const Imposto unidade = ipi(55, TCSTIPI::ipi50, [](TIPI& v) {
        v.qUnid = Currency(10);
        v.vUnid = c("0.5");
        v.vBC = Currency(100);
        v.pIPI = Currency(10);
        v.vIPI = Currency(5);
    });
    EXPECT_TRUE(unidade.xml.contains(QStringLiteral(
        "<IPITrib><CST>50</CST><qUnid>10.0000</qUnid><vUnid>0.5000</vUnid><vIPI>5.00</vIPI></IPITrib>")));
    ASSERT_EQ(unidade.alertas.size(), 1);
    EXPECT_TRUE(unidade.alertas[0].contains(QStringLiteral(
        "ID:O07/IPITrib(IPI Tributável) - As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>.")));
}

TEST(OutrosImpostos, IIPeloCFOPDeImportacao)
{
    // The callback replaces the CFOP 5102 set by escreveItem. All amounts stay at zero in both
    // calls, so the CFOP alone decides: 3102 writes the group with zeros and 5102 omits it.
    auto ii = [](const char* cfop) {
        return escreveItem(4.00, 55, [cfop](TNFe& n, TImposto&) { n.det[0].Prod.CFOP = QString::fromLatin1(cfop); }).xml;
    };
    EXPECT_TRUE(ii("3102").contains(QStringLiteral("<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF></II>")));
    EXPECT_FALSE(ii("5102").contains(QStringLiteral("<II>")));
}

TEST(OutrosImpostos, PISECOFINSNaNFCe)
{
    // Model 65 with no amounts: CST 01 leaves the group out, CST 07 writes just its code, and CST
    // 99 writes its base, rate and value as zeros.
    auto pis = [](TCSTPIS cst) {
        return escreveItem(4.00, 65, [cst](TNFe&, TImposto& i) { i.PIS.CST = cst; }).xml;
    };
    EXPECT_FALSE(pis(TCSTPIS::pis01).contains(QStringLiteral("<PIS>")));
    EXPECT_TRUE(pis(TCSTPIS::pis07).contains(QStringLiteral("<PIS><PISNT><CST>07</CST></PISNT></PIS>")));
    EXPECT_TRUE(pis(TCSTPIS::pis99).contains(
        QStringLiteral("<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>")));
    // An NF-e always writes the group.
    EXPECT_TRUE(escreveItem(4.00, 55, [](TNFe&, TImposto&) {}).xml.contains(QStringLiteral("<PIS><PISAliq>")));
}

TEST(OutrosImpostos, STDasContribuicoesComAsDuasFormasGeraUmGrupoEAlerta)
{
    // The percentage form (base 10, rate 1) and the quantity form (2 at 1) are filled together.
    // The vPIS of 2 agrees with the quantity form, which is the one written.
    const Imposto r = escreveItem(4.00, 55, [](TNFe&, TImposto& i) {
        i.PISST.vBC = Currency(10);
        i.PISST.pPIS = Currency(1);
        i.PISST.qBCProd = Currency(2);
        i.PISST.vAliqProd = Currency(1);
        i.PISST.vPIS = Currency(2);
    });
    // Counting the opening tag guards against each form writing its own group.
    EXPECT_EQ(r.xml.count(QStringLiteral("<PISST>")), 1);
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<PISST><qBCProd>2.0000</qBCProd><vAliqProd>1.0000</vAliqProd><vPIS>2.00</vPIS></PISST>")));
    ASSERT_EQ(r.alertas.size(), 1);
    EXPECT_TRUE(r.alertas[0].contains(QStringLiteral("ID:R01/PISST")));
}

TEST(OutrosImpostos, ISSQNDestinoEDevolucao)
{
    // Amounts are left at zero, so the group appears from the service code and municipality alone.
    // The two indicators are not set here and still come out as 1.
    const Imposto servico = escreveItem(4.00, 55, [](TNFe&, TImposto& i) {
        i.ISSQN.cListServ = QStringLiteral("14.01");
        i.ISSQN.cMunFG = 3550308;
    });
    EXPECT_TRUE(servico.xml.contains(QStringLiteral(
        "<ISSQN><vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>3550308</cMunFG>"
        "<cListServ>14.01</cListServ><indISS>1</indISS><indIncentivo>1</indIncentivo></ISSQN>")));

    // Only the share varies. With a share of zero the group is omitted despite the base of 100 and
    // the rates of 12 and 18; a share of 100 makes it appear.
    auto difal = [](Currency partilha) {
        return escreveItem(4.00, 55, [partilha](TNFe&, TImposto& i) {
            i.ICMSUFDest.vBCUFDest = Currency(100);
            i.ICMSUFDest.pICMSInter = Currency(12);
            i.ICMSUFDest.pICMSUFDest = Currency(18);
            i.ICMSUFDest.pICMSInterPart = partilha;
        }).xml;
    };
    EXPECT_FALSE(difal(Currency()).contains(QStringLiteral("<ICMSUFDest>")));
    const QString comDifal = difal(Currency(100));
    // Pins the order and the precision: the destination rate comes first with four decimals, then
    // the interstate rate with two.
    EXPECT_TRUE(comDifal.contains(QStringLiteral("<pICMSUFDest>18.0000</pICMSUFDest><pICMSInter>12.00</pICMSInter>")));

    amostras::fixaFusoHorario();
    TNFe nfe;
    amostras::cabecalhoNFe(nfe);
    // The returned-goods group follows the closing imposto tag, outside the piece that escreveItem
    // cuts out, so this part builds its own document and searches the full XML.
    nfe.det.New().pDevol = Currency(100);
    nfe.det[0].Prod.nItem = 1;
    TNFeW w(nfe);
    w.GerarXml();
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QStringLiteral(
        "</imposto><impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>0.00</vIPIDevol></IPI></impostoDevol>")));
}
