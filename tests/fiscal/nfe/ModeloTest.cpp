/*
 * Checks the initial values of a newly built note model and its growing lists: each New() appends
 * an element and returns a reference to it, through which the tests fill nested groups and lists.
 */
#include "fiscal/nfe/document/NFe.h"

#include <gtest/gtest.h>

using namespace nfe;

TEST(ModeloNFe, NovoDocumentoTemOsValoresIniciaisDoLayout)
{
    TNFe nfe;
    EXPECT_EQ(nfe.infNFe.GetVersao(), 2.0);
    EXPECT_EQ(nfe.infNFe.GetVersaoStr(), QStringLiteral("versao=\"2.00\""));
    EXPECT_EQ(nfe.Emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(nfe.dest.enderDest.cPais, 1058);
    EXPECT_EQ(nfe.Emit.CRT, TCRT::crtRegimeNormal);
    EXPECT_EQ(nfe.det.Count(), 0);
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_TRUE(nfe.pag.vTroco.isZero());
    nfe.infNFe.Versao = 4;
    EXPECT_EQ(nfe.infNFe.GetVersaoStr(), QStringLiteral("versao=\"4.00\""));
}

TEST(ModeloNFe, NovoItemJaTemSeusSubgruposEListasMantemAOrdem)
{
    TNFe nfe;
    TDetCollectionItem& item = nfe.det.New();
    item.Prod.comb.CIDE.vCIDE = Currency(3);
    item.Prod.DI.New().adi.New().nAdicao = 7;
    nfe.det.New().Prod.cProd = QStringLiteral("B");
    // Written through the first reference after a second New(), so growing the list must leave
    // earlier elements where they are.
    item.Prod.cProd = QStringLiteral("A");
    ASSERT_EQ(nfe.det.Count(), 2);
    EXPECT_EQ(nfe.det.GetItem(0).Prod.cProd, QStringLiteral("A"));
    EXPECT_EQ(nfe.det[1].Prod.cProd, QStringLiteral("B"));
    EXPECT_EQ(nfe.det[0].Prod.DI[0].adi[0].nAdicao, 7);
    EXPECT_THROW(nfe.det.GetItem(2), std::out_of_range);
    nfe.det.Clear();
    EXPECT_EQ(nfe.det.Count(), 0);
}
