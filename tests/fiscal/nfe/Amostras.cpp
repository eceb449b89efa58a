/*
 * Fills a caller's TNFe with fixed sample data, so that tests get the same invoice on every run.
 * Two builders give whole documents, one covering many tax situations of the normal regime and one
 * a consumer sale under the simplified regime. Both write the common header first, then append
 * items and finally set totals and payments, overriding header values where they differ. Items
 * share one base of 2 units at 50.00, to which the ICMS data for the chosen code is added. Totals
 * are literals and not sums, so a change to the items has to be carried over by hand. Start from
 * an empty document, since items are appended and some are later reached by index.
 */
#include "Amostras.h"

#include "fiscal/nfe/codes/TextoDataHora.h"

using namespace nfe;

namespace amostras {

namespace {
// Fractions are given as text because a value such as 31.45 has no exact binary form.
Currency c(const char* texto) { return Currency::deTextoOuZero(QString::fromLatin1(texto)); }
}

// This changes a process-wide setting and doesn't restore it. With a fixed offset, date texts no
// longer depend on the time zone of the machine running the tests.
void fixaFusoHorario()
{
    TimeZoneConfGlobal().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    TimeZoneConfGlobal().SetTimeZoneStr(QStringLiteral("-03:00"));
}

// Nothing is computed from the document, so this may be called before or after filling it, and
// later changes leave the three texts as they are.
void assinaturaFicticia(TNFe& nfe)
{
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = QStringLiteral("QUJDRA==");
    nfe.signature.X509Certificate = QStringLiteral("QUJDRA==");
}

// Sets no items, totals or payments. The builders call it first because they replace some of its
// values, such as the freight mode and the model.
void cabecalhoNFe(TNFe& nfe)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.ide;
    ide.cUF = 35;
    ide.cNF = 12345679;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = 1534;
    ide.dEmi = EncodeDateTime(2024, 5, 10, 14, 30, 0);
    ide.dSaiEnt = EncodeDateTime(2024, 5, 10, 15, 0, 0);
    ide.tpNF = TTipoNF::tnSaida;
    // Interstate because the issuer is in SP and the recipient in RJ. The municipality codes agree
    // with that: 3550308 begins with 35 for São Paulo, 3304557 with 33 for Rio de Janeiro.
    ide.idDest = TDestinoOperacao::doInterestadual;
    ide.cMunFG = 3550308;
    ide.tpImp = TTipoImpressao::tiRetrato;
    ide.tpEmis = TTipoEmissao::teNormal;
    ide.tpAmb = TTipoAmbiente::taHomologacao;
    ide.finNFe = TFinalidadeEmissao::fnNormal;
    ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TPresencaComprador::pcPresencial;
    ide.procEmi = TProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Balcora 1.0");

    TEmit& e = nfe.Emit;
    // The issuer's number is punctuated and the recipient's below is bare digits, so both
    // spellings pass through the code under test; the telephone numbers differ in the same way.
    e.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    e.xNome = QStringLiteral("Comércio de Utilidades Ltda");
    // The ampersand has to be escaped when the name is written as XML.
    e.xFant = QStringLiteral("Utilidades & Cia");
    e.enderEmit.xLgr = QStringLiteral("Rua Augusta");
    e.enderEmit.nro = QStringLiteral("1500");
    e.enderEmit.xCpl = QStringLiteral("Loja 2");
    e.enderEmit.xBairro = QStringLiteral("Consolação");
    e.enderEmit.cMun = 3550308;
    e.enderEmit.xMun = QStringLiteral("São Paulo");
    e.enderEmit.UF = QStringLiteral("SP");
    // Held as a number, the postal code 01305-100 loses its leading zero, so it needs padding to
    // eight digits when written.
    e.enderEmit.CEP = 1305100;
    e.enderEmit.fone = QStringLiteral("(11) 3256-7890");
    e.IE = QStringLiteral("110.042.490.114");
    e.CRT = TCRT::crtRegimeNormal;

    TDest& d = nfe.dest;
    d.CNPJCPF = QStringLiteral("11444777000161");
    d.xNome = QStringLiteral("Cliente Atacadista S.A.");
    d.enderDest.xLgr = QStringLiteral("Avenida Rio Branco");
    d.enderDest.nro = QStringLiteral("100");
    d.enderDest.xBairro = QStringLiteral("Centro");
    d.enderDest.cMun = 3304557;
    d.enderDest.xMun = QStringLiteral("Rio de Janeiro");
    d.enderDest.UF = QStringLiteral("RJ");
    d.enderDest.CEP = 20040002;
    d.enderDest.fone = QStringLiteral("2122223333");
    d.indIEDest = TIndicadorIEDest::inContribuinte;
    d.IE = QStringLiteral("99.999.99-3");
    d.email = QStringLiteral("compras@cliente.com.br");

    nfe.transp.modFrete = TModalidadeFrete::mfContaEmitente;
}

namespace {

// Appends an item and returns a reference to it for the caller to complete. It sets product, PIS
// and COFINS data but leaves ICMS untouched, which is why the service item can use it directly.
TDetCollectionItem& novoItem(TNFe& nfe)
{
    TDetCollectionItem& item = nfe.det.New();
    TProd& p = item.Prod;
    // Taken after New, the count includes this item, so numbering starts at 1 and the first
    // product code becomes P0001.
    p.nItem = nfe.det.Count();
    p.cProd = QStringLiteral("P%1").arg(p.nItem, 4, 10, QLatin1Char('0'));
    // The first item alone has a barcode; the others leave it empty, so both cases occur in a
    // document with several items.
    p.cEAN = p.nItem == 1 ? QStringLiteral("7894900011517") : QString();
    p.xProd = QStringLiteral("Produto de teste número %1").arg(p.nItem);
    p.NCM = QStringLiteral("22021000");
    p.CFOP = QStringLiteral("6102");
    p.uCom = QStringLiteral("UN");
    p.qCom = Currency(2);
    p.vUnCom = 50.0;
    p.vProd = Currency(100);
    p.cEANTrib = p.cEAN;
    p.uTrib = QStringLiteral("UN");
    p.qTrib = Currency(2);
    p.vUnTrib = 50.0;
    item.Imposto.vTotTrib = c("31.45");
    TPIS& pis = item.Imposto.PIS;
    pis.CST = TCSTPIS::pis01;
    pis.vBC = Currency(100);
    pis.pPIS = c("1.65");
    // The contributions follow from the base of 100: 1.65% gives 1.65 and 7.6% gives 7.60.
    pis.vPIS = c("1.65");
    TCOFINS& cof = item.Imposto.COFINS;
    cof.CST = TCSTCOFINS::cof01;
    cof.vBC = Currency(100);
    cof.pCOFINS = c("7.6");
    cof.vCOFINS = c("7.60");
    return item;
}

} // namespace

// The common ICMS and ST values are set for every code, even those that don't use them, so a
// writer has to choose fields by CST and not by what is filled. The switch comes afterwards
// because it adds to these values or replaces them.
TDetCollectionItem& itemCST(TNFe& nfe, TCSTICMS cst)
{
    TDetCollectionItem& item = novoItem(nfe);
    TICMS& i = item.Imposto.ICMS;
    i.CST = cst;
    i.orig = TOrigemMercadoria::oeNacional;
    i.modBC = TModalidadeBC::dbiValorOperacao;
    i.vBC = Currency(100);
    i.pICMS = Currency(12);
    i.vICMS = Currency(12);
    i.modBCST = TModalidadeBCST::dbisMargemValorAgregado;
    i.pMVAST = c("35.5");
    i.vBCST = c("135.50");
    i.pICMSST = Currency(18);
    // A margin of 35.5% raises the base from 100 to 135.50; 18% of that is 24.39, and taking off
    // the 12.00 of own ICMS leaves 12.39.
    i.vICMSST = c("12.39");
    switch (cst) {
    case TCSTICMS::cst00:
        i.pFCP = Currency(2);
        i.vFCP = Currency(2);
        break;
    case TCSTICMS::cst20:
    case TCSTICMS::cst70:
        i.pRedBC = Currency(10);
        // The relieved amount is 10% of the 12.00 of tax, matching the reduction above.
        i.vICMSDeson = c("1.20");
        i.motDesICMS = TMotivoDesoneracao::mdiOutros;
        break;
    case TCSTICMS::cst30:
    case TCSTICMS::cst40:
        i.vICMSDeson = c("12.00");
        i.motDesICMS = TMotivoDesoneracao::mdiSuframa;
        break;
    case TCSTICMS::cst51:
        i.pRedBC = Currency();
        // Full deferral: the operation's 12.00 is deferred at 100%, so the amount due, set to 12
        // above, goes back to the default.
        i.vICMSOp = Currency(12);
        i.pDif = Currency(100);
        i.vICMSDif = Currency(12);
        i.vICMS = Currency();
        break;
    case TCSTICMS::cst60:
    case TCSTICMS::cstRep41:
    case TCSTICMS::cstRep60:
        i.vBCSTRet = Currency(80);
        i.pST = Currency(18);
        i.vICMSSubstituto = c("9.60");
        // Tax withheld earlier: 18% of 80 is 14.40, less the 9.60 already borne, which leaves
        // 4.80.
        i.vICMSSTRet = c("4.80");
        i.vBCSTDest = Currency(80);
        i.vICMSSTDest = c("4.80");
        break;
    case TCSTICMS::cstPart10:
    case TCSTICMS::cstPart90:
        i.pBCOp = Currency(100);
        i.UFST = QStringLiteral("RJ");
        break;
    default:
        break;
    }
    return item;
}

// Codes can fall into several groups, so separate conditions follow the switch: csosn900 receives
// the credit, the ST values and its own ICMS, while csosn102 gets just code and origin.
TDetCollectionItem& itemCSOSN(TNFe& nfe, TCSOSN csosn)
{
    TDetCollectionItem& item = novoItem(nfe);
    TICMS& i = item.Imposto.ICMS;
    i.CSOSN = csosn;
    i.orig = TOrigemMercadoria::oeNacional;
    switch (csosn) {
    case TCSOSN::csosn101:
    case TCSOSN::csosn201:
    case TCSOSN::csosn900:
        i.pCredSN = c("1.25");
        i.vCredICMSSN = c("1.25");
        break;
    default:
        break;
    }
    if (csosn == TCSOSN::csosn201 || csosn == TCSOSN::csosn202 || csosn == TCSOSN::csosn203 || csosn == TCSOSN::csosn900) {
        i.modBCST = TModalidadeBCST::dbisMargemValorAgregado;
        i.pMVAST = Currency(40);
        i.vBCST = Currency(140);
        i.pICMSST = Currency(18);
        // The base of 140 at 18% gives 25.20; less 18.00 of own ICMS, 7.20 remains.
        i.vICMSST = c("7.20");
    }
    if (csosn == TCSOSN::csosn900) {
        i.modBC = TModalidadeBC::dbiValorOperacao;
        i.vBC = Currency(100);
        i.pICMS = Currency(18);
        i.vICMS = Currency(18);
    }
    if (csosn == TCSOSN::csosn500) {
        i.vBCSTRet = Currency(90);
        i.pST = Currency(18);
        i.vICMSSubstituto = c("10.80");
        // 18% of 90 is 16.20, and 16.20 less 10.80 is 5.40.
        i.vICMSSTRet = c("5.40");
    }
    return item;
}

void nfeCompleta(TNFe& nfe)
{
    cabecalhoNFe(nfe);
    // The order matters: the code below reaches cst00, cst10 and cst20 as det[0], det[1] and
    // det[2].
    for (TCSTICMS cst : {TCSTICMS::cst00, TCSTICMS::cst10, TCSTICMS::cst20, TCSTICMS::cst30, TCSTICMS::cst40,
                         TCSTICMS::cst41, TCSTICMS::cst50, TCSTICMS::cst51, TCSTICMS::cst60, TCSTICMS::cst70,
                         TCSTICMS::cst90, TCSTICMS::cstPart10, TCSTICMS::cstPart90, TCSTICMS::cstRep41,
                         TCSTICMS::cstRep60})
        itemCST(nfe, cst);

    // IPI taxed and not taxed, PIS/COFINS by quantity and other operations, ST contributions.
    TImposto& i1 = nfe.det[0].Imposto;
    i1.IPI.CST = TCSTIPI::ipi50;
    i1.IPI.cEnq = QStringLiteral("999");
    i1.IPI.vBC = Currency(100);
    i1.IPI.pIPI = Currency(10);
    i1.IPI.vIPI = Currency(10);
    TImposto& i2 = nfe.det[1].Imposto;
    i2.IPI.CST = TCSTIPI::ipi53;
    // By quantity, 2 units at 0.50 give 1.00. The base and percentage from novoItem stay filled,
    // so the CST has to decide which pair is used.
    i2.PIS.CST = TCSTPIS::pis03;
    i2.PIS.qBCProd = Currency(2);
    i2.PIS.vAliqProd = c("0.5");
    i2.PIS.vPIS = Currency(1);
    i2.COFINS.CST = TCSTCOFINS::cof99;
    i2.COFINS.vBC = Currency(100);
    i2.COFINS.pCOFINS = Currency(3);
    i2.COFINS.vCOFINS = Currency(3);
    i2.PISST.vBC = Currency(100);
    i2.PISST.pPIS = c("0.65");
    i2.PISST.vPIS = c("0.65");
    // ST contributions are covered both ways: PIS by percentage, 0.65% of 100, and COFINS by
    // quantity, 2 units at 1.00.
    i2.COFINSST.qBCProd = Currency(2);
    i2.COFINSST.vAliqProd = Currency(1);
    i2.COFINSST.vCOFINS = Currency(2);
    // Just the codes change here; the amounts from novoItem remain.
    nfe.det[2].Imposto.PIS.CST = TCSTPIS::pis07;
    nfe.det[2].Imposto.COFINS.CST = TCSTCOFINS::cof07;

    // DIFAL on an interstate sale to a final consumer.
    TICMSUFDest& difal = nfe.det[0].Imposto.ICMSUFDest;
    difal.vBCUFDest = Currency(100);
    difal.vBCFCPUFDest = Currency(100);
    difal.pFCPUFDest = Currency(2);
    difal.pICMSUFDest = Currency(20);
    difal.pICMSInter = Currency(12);
    difal.pICMSInterPart = Currency(100);
    difal.vFCPUFDest = Currency(2);
    // The rate difference of 20 - 12 = 8% on a base of 100 gives 8.00, all of it for the
    // destination state.
    difal.vICMSUFDest = Currency(8);

    // An imported item with its declaration and the import tax.
    TDetCollectionItem& imp = itemCST(nfe, TCSTICMS::cst00);
    imp.Prod.CFOP = QStringLiteral("3102");
    TDICollectionItem& di = imp.Prod.DI.New();
    di.nDI = QStringLiteral("2412345678");
    di.dDI = EncodeDate(2024, 4, 20);
    di.xLocDesemb = QStringLiteral("Porto de Santos");
    di.UFDesemb = QStringLiteral("SP");
    di.dDesemb = EncodeDate(2024, 4, 25);
    di.tpViaTransp = TViaTransporte::vtMaritima;
    di.vAFRMM = c("25.00");
    di.tpIntermedio = TFormaImportacao::fiContaPropria;
    di.cExportador = QStringLiteral("EXP-001");
    TAdiCollectionItem& adi = di.adi.New();
    adi.nAdicao = 1;
    adi.nSeqAdic = 1;
    adi.cFabricante = QStringLiteral("FAB-77");
    imp.Imposto.II.vBC = Currency(80);
    imp.Imposto.II.vII = Currency(8);

    // An export item with its registration.
    TDetCollectionItem& exp = itemCST(nfe, TCSTICMS::cst41);
    exp.Prod.CFOP = QStringLiteral("7102");
    // Adds an export entry whose only assigned field is empty, so the entry exists without a value
    // to write.
    exp.Prod.detExport.New().nDraw = QString();
    exp.Prod.CEST = QStringLiteral("03.002.00");
    exp.Prod.indEscala = TIndicadorEscala::ieRelevante;
    // A CRLF here and a lone line feed in infCpl further down cover both kinds of line break in
    // free text.
    exp.infAdProd = QStringLiteral("Mercadoria destinada a exportação\r\nLote 7");

    // A service item.
    TDetCollectionItem& serv = novoItem(nfe);
    serv.Prod.CFOP = QStringLiteral("5933");
    serv.Prod.NCM = QStringLiteral("00");
    serv.Imposto.ISSQN.vBC = Currency(100);
    serv.Imposto.ISSQN.vAliq = Currency(5);
    serv.Imposto.ISSQN.vISSQN = Currency(5);
    serv.Imposto.ISSQN.cMunFG = 3550308;
    serv.Imposto.ISSQN.cListServ = QStringLiteral("14.01");
    serv.Imposto.ISSQN.indISS = TExigibilidadeISS::exiExigivel;
    serv.Imposto.ISSQN.indIncentivo = TIncentivoFiscal::iiNao;
    nfe.total.ISSQNtot.vServ = Currency(100);
    nfe.total.ISSQNtot.vBC = Currency(100);
    nfe.total.ISSQNtot.vISS = Currency(5);
    nfe.total.ISSQNtot.dCompet = EncodeDate(2024, 5, 10);
    nfe.total.ISSQNtot.cRegTrib = TRegimeEspecial::retNenhum;

    // References: an NF-e, a model 1 note and a fiscal coupon.
    nfe.ide.NFref.New().refNFe = QStringLiteral("41180678393592000146558900000006041028190697");
    TRefNF& nf = nfe.ide.NFref.New().RefNF;
    nf.cUF = 35;
    nf.AAMM = QStringLiteral("2403");
    nf.CNPJ = QStringLiteral("11222333000181");
    nf.modelo = 1;
    nf.serie = 1;
    nf.nNF = 998;
    TRefECF& ecf = nfe.ide.NFref.New().RefECF;
    ecf.modelo = TModeloECF::meECF;
    ecf.nECF = QStringLiteral("1");
    ecf.nCOO = QStringLiteral("4567");

    TLocal& ret = nfe.retirada;
    ret.CNPJCPF = QStringLiteral("11222333000181");
    ret.xLgr = QStringLiteral("Rua do Depósito");
    ret.nro = QStringLiteral("10");
    ret.xBairro = QStringLiteral("Brás");
    ret.cMun = 3550308;
    ret.xMun = QStringLiteral("São Paulo");
    ret.UF = QStringLiteral("SP");
    TLocal& ent = nfe.entrega;
    ent.CNPJCPF = QStringLiteral("529.982.247-25");
    ent.xNome = QStringLiteral("Recebedor da Silva");
    ent.xLgr = QStringLiteral("Rua das Laranjeiras");
    ent.nro = QStringLiteral("200");
    ent.xBairro = QStringLiteral("Laranjeiras");
    ent.cMun = 3304557;
    ent.xMun = QStringLiteral("Rio de Janeiro");
    ent.UF = QStringLiteral("RJ");
    nfe.autXML.New().CNPJCPF = QStringLiteral("52998224725");

    // These agree with the 18 items: 18 x 100 = 1800 for products, 18 x 31.45 = 566.10 for
    // approximate taxes, and 1800 plus 10 of IPI gives 1810.
    TICMSTot& t = nfe.total.ICMSTot;
    t.vBC = Currency(1200);
    t.vICMS = Currency(144);
    t.vProd = Currency(1800);
    t.vIPI = Currency(10);
    t.vPIS = c("27.05");
    t.vCOFINS = c("121.60");
    t.vFCPUFDest = Currency(2);
    t.vICMSUFDest = Currency(8);
    t.vNF = Currency(1810);
    t.vTotTrib = c("566.10");
    nfe.total.retTrib.vRetPIS = c("0.65");

    TTransp& tr = nfe.transp;
    tr.modFrete = TModalidadeFrete::mfContaDestinatario;
    tr.transporta.CNPJCPF = QStringLiteral("11444777000161");
    tr.transporta.xNome = QStringLiteral("Transportes Rápidos");
    tr.transporta.IE = QStringLiteral("ISENTO");
    tr.transporta.xEnder = QStringLiteral("Rodovia Dutra, km 200");
    tr.transporta.xMun = QStringLiteral("Guarulhos");
    tr.transporta.UF = QStringLiteral("SP");
    tr.veicTransp.placa = QStringLiteral("ABC1D23");
    tr.veicTransp.UF = QStringLiteral("SP");
    TVolCollectionItem& vol = tr.vol.New();
    vol.qVol = 3;
    vol.esp = QStringLiteral("CAIXA");
    vol.marca = QStringLiteral("UTIL");
    vol.nVol = QStringLiteral("1/3");
    vol.pesoL = c("30.5");
    vol.pesoB = c("32.125");
    vol.Lacres.New().nLacre = QStringLiteral("L-0001");
    vol.Lacres.New().nLacre = QStringLiteral("L-0002");
    // A second volume with nothing but a quantity, beside the full one with two seals.
    tr.vol.New().qVol = 1;

    nfe.cobr.fat.nFat = QStringLiteral("1534");
    nfe.cobr.fat.vOrig = Currency(1810);
    nfe.cobr.fat.vLiq = Currency(1810);
    for (int n = 1; n <= 3; ++n) {
        TDupCollectionItem& dup = nfe.cobr.dup.New();
        dup.nDup = QStringLiteral("00%1").arg(n);
        dup.dVenc = EncodeDate(2024, 5 + n, 10);
        // A third of 1810 doesn't come out even, so the last instalment takes the odd cent: 603.33
        // + 603.33 + 603.34 = 1810.00. The due dates fall in June, July and August.
        dup.vDup = n < 3 ? c("603.33") : c("603.34");
    }

    TpagCollectionItem& boleto = nfe.pag.New();
    boleto.indPag = TIndicadorPagamento::ipPrazo;
    boleto.tPag = TFormaPagamento::fpBoletoBancario;
    boleto.vPag = Currency(1810);

    nfe.infAdic.infCpl = QStringLiteral("Pedido 778 & entrega agendada\nTel. (21) 2222-3333");
    nfe.infAdic.infAdFisco = QStringLiteral("Documento emitido por ME ou EPP");
    TobsItem& obs = nfe.infAdic.obsCont.New();
    obs.xCampo = QStringLiteral("Vendedor");
    obs.xTexto = QStringLiteral("Maria");
    nfe.infAdic.procRef.New().nProc = QStringLiteral("PROC-2024-01");

    nfe.exporta.UFSaidaPais = QStringLiteral("SP");
    nfe.exporta.xLocExporta = QStringLiteral("Porto de Santos");
    nfe.compra.xPed = QStringLiteral("PC-778");
    nfe.infRespTec.CNPJ = QStringLiteral("11222333000181");
    nfe.infRespTec.xContato = QStringLiteral("Suporte Balcora");
    nfe.infRespTec.email = QStringLiteral("suporte@balcora.com.br");
    nfe.infRespTec.fone = QStringLiteral("1133334444");
}

// The header describes an interstate sale by a normal-regime company, so what differs is replaced
// after cabecalhoNFe; called later, it would undo these values.
void nfceSimples(TNFe& nfe)
{
    cabecalhoNFe(nfe);
    nfe.ide.modelo = 65;
    nfe.ide.tpImp = TTipoImpressao::tiNFCe;
    nfe.ide.idDest = TDestinoOperacao::doInterna;
    nfe.ide.dSaiEnt = 0;
    nfe.Emit.CRT = TCRT::crtSimplesNacional;
    // A fresh TDest drops the address, state registration and e-mail of the header's company,
    // which the lines below would otherwise leave in place.
    nfe.dest = TDest();
    nfe.dest.CNPJCPF = QStringLiteral("52998224725");
    nfe.dest.xNome = QStringLiteral("Consumidor Final");
    nfe.dest.indIEDest = TIndicadorIEDest::inNaoContribuinte;
    nfe.transp.modFrete = TModalidadeFrete::mfSemFrete;
    for (TCSOSN csosn : {TCSOSN::csosn101, TCSOSN::csosn102, TCSOSN::csosn103, TCSOSN::csosn201, TCSOSN::csosn202,
                         TCSOSN::csosn203, TCSOSN::csosn300, TCSOSN::csosn400, TCSOSN::csosn500, TCSOSN::csosn900}) {
        TDetCollectionItem& item = itemCSOSN(nfe, csosn);
        item.Prod.CFOP = QStringLiteral("5102");
        item.Imposto.PIS.CST = TCSTPIS::pis49;
        // Replaces the amounts novoItem put in, so PIS and COFINS carry a code with default
        // values.
        item.Imposto.PIS.vBC = Currency();
        item.Imposto.PIS.pPIS = Currency();
        item.Imposto.PIS.vPIS = Currency();
        item.Imposto.COFINS.CST = TCSTCOFINS::cof01;
        item.Imposto.COFINS.vBC = Currency();
        item.Imposto.COFINS.pCOFINS = Currency();
        item.Imposto.COFINS.vCOFINS = Currency();
    }
    // Ten items of 100 each.
    nfe.total.ICMSTot.vProd = Currency(1000);
    nfe.total.ICMSTot.vNF = Currency(1000);

    TpagCollectionItem& dinheiro = nfe.pag.New();
    dinheiro.tPag = TFormaPagamento::fpDinheiro;
    dinheiro.vPag = Currency(500);
    TpagCollectionItem& cartao = nfe.pag.New();
    cartao.tPag = TFormaPagamento::fpCartaoCredito;
    cartao.vPag = Currency(300);
    cartao.tpIntegra = TTipoIntegracao::tiPagNaoIntegrado;
    cartao.CNPJ = QStringLiteral("01027058000191");
    cartao.tBand = TBandeiraCartao::bcMasterCard;
    cartao.cAut = QStringLiteral("AUT123456");
    TpagCollectionItem& pix = nfe.pag.New();
    pix.tPag = TFormaPagamento::fpPagamentoInstantaneo;
    pix.vPag = Currency(250);
    // Cash, card and instant payment add up to 500 + 300 + 250 = 1050, so 50 of change brings the
    // sum back to the document's 1000.
    nfe.pag.vTroco = Currency(50);
}

} // namespace amostras
