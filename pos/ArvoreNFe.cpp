/*
 * Fills a tree widget in two ways: from invoice objects already in memory, or from any XML text.
 * For invoices, MontaArvoreNFe makes one top-level node each and passes it, wrapped in a Grupo, to
 * one helper per part of the document; items are appended as they are created, so the order of the
 * calls is the order on screen. MontaArvoreXml instead follows the nesting of the elements with a
 * stack of open nodes. Both clear the tree first, which deletes its old items, so item pointers
 * kept from an earlier filling must not be used afterwards.
 */
#include "pos/ArvoreNFe.h"

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/lista/NotasFiscais.h"

#include <QRegularExpression>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <stdexcept>

namespace Ecf {

using namespace nfe;

namespace {

QString numero(Currency v)
{
    QString t = v.formatado(4, false);
    // Zeros are cut only behind a decimal comma: "12,5000" becomes "12,5" and "3,0000" becomes
    // "3", while a text without a comma, such as "100", keeps its zeros.
    if (t.contains(QLatin1Char(','))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char(','))) t.chop(1);
    }
    return t;
}
// Going through Currency gives quantities and rates held as double the same look as amounts of
// money.
QString numero(double v) { return numero(Currency::deDouble(v)); }
QString numero(int v) { return QString::number(v); }
// Zero stands for a date that was not filled in, so the leaf appears with an empty value instead
// of the date that zero would convert to.
QString data(TDateTime v) { return v == 0 ? QString() : DataDe(v).toString(QStringLiteral("dd/MM/yyyy")); }
QString dataHora(TDateTime v) { return v == 0 ? QString() : QDateTimeDe(v).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }
// Pads to at least three digits, 7 to "007"; a longer number such as 1234 is not cut.
QString tres(int posicao) { return QStringLiteral("%1").arg(posicao, 3, 10, QLatin1Char('0')); }

// A group node and its leaves "tag=value" (with a blank after "=" where the group asks for it).
class Grupo {
public:
    // Only a handle: the node belongs to the tree through its parent, so copying or dropping a
    // Grupo neither copies nor deletes it.
    Grupo(QTreeWidgetItem* no, bool espaco = false) : m_no(no), m_espaco(espaco) {}
    // The blank after "=" is not inherited; a subgroup goes without it unless the call asks for
    // it.
    Grupo sub(const QString& nome, bool espaco = false) const { return Grupo(new QTreeWidgetItem(m_no, {nome}), espaco); }
    // Returns the group itself so that leaves can be chained, each call appending one more below
    // the last. It is const because it changes the tree and not the handle.
    const Grupo& operator()(const char* tag, const QString& valor) const
    {
        new QTreeWidgetItem(m_no, {QLatin1String(tag) + (m_espaco ? QStringLiteral("= ") : QStringLiteral("=")) + valor});
        return *this;
    }
    // The type of the field picks the overload and with it the format: Currency and double lose
    // trailing decimal zeros, int is written as it is.
    const Grupo& operator()(const char* tag, Currency v) const { return (*this)(tag, numero(v)); }
    const Grupo& operator()(const char* tag, int v) const { return (*this)(tag, numero(v)); }
    const Grupo& operator()(const char* tag, double v) const { return (*this)(tag, numero(v)); }
    QTreeWidgetItem* no() const { return m_no; }

private:
    QTreeWidgetItem* m_no;
    bool m_espaco;
};

void endereco(const Grupo& g, const TEndereco& e)
{
    // UF, cPais and xPais are missing here because the callers add them right after this call.
    g("Fone", e.fone)("CEP", e.CEP)("xLgr", e.xLgr)("nro", e.nro)("xCpl", e.xCpl)("xBairro", e.xBairro)("cMun", e.cMun)("xMun", e.xMun);
}

void identificacao(const Grupo& raiz, const TNFe& n)
{
    const TIde& i = n.ide;
    const Grupo g = raiz.sub(QStringLiteral("Ide"), true);
    g("cNF", i.cNF)("natOp", i.natOp)("indPag", IndicadorPagamentoParaTexto(i.indPag))("modelo", i.modelo)("serie", i.serie)("nNF", i.nNF);
    g("dEmi", data(i.dEmi))("dSaiEnt", data(i.dSaiEnt))("hSaiEnt", data(i.hSaiEnt))("tpNF", TipoNFParaTexto(i.tpNF));
    g("finNFe", FinalidadeEmissaoParaTexto(i.finNFe))("verProc", i.verProc)("cUF", i.cUF)("cMunFG", i.cMunFG);
    g("tpImp", TipoImpressaoParaTexto(i.tpImp))("tpEmis", TipoEmissaoParaTexto(i.tpEmis))("cDV", i.cDV);
    g("tpAmb", TipoAmbienteParaTexto(i.tpAmb))("finNFe", FinalidadeEmissaoParaTexto(i.finNFe));
    g("procEmi", ProcessoEmissaoParaTexto(i.procEmi))("verProc", i.verProc)("dhCont", dataHora(i.dhCont))("xJust", i.xJust);
    // Each reference group goes under the previous one.
    QTreeWidgetItem* pai = g.no();
    // The label carries the position in NFref, so entries that produce no group leave gaps in the
    // numbering. With an NF-e in entry 1 and a coupon in entry 2, NFRef001 goes under Ide and
    // refECF002 under NFRef001; an entry with both kinds nests its own coupon group in its NFRef
    // group.
    for (int r = 0; r < i.NFref.Count(); ++r) {
        const TNFrefCollectionItem& ref = i.NFref[r];
        if (!ref.refNFe.isEmpty()) {
            const Grupo x = Grupo(pai).sub(QStringLiteral("NFRef") + tres(r + 1), true);
            x("refNFe", ref.refNFe)("cUF", ref.RefNF.cUF)("AAMM", ref.RefNF.AAMM)("CNPJ", ref.RefNF.CNPJ)("modelo", ref.RefNF.modelo);
            x("serie", ref.RefNF.serie)("nNF", ref.RefNF.nNF);
            pai = x.no();
        }
        if (!ref.RefECF.nCOO.isEmpty()) {
            const Grupo x = Grupo(pai).sub(QStringLiteral("refECF") + tres(r + 1), true);
            x("mod", ModeloECFParaTexto(ref.RefECF.modelo))("nECF", ref.RefECF.nECF)("nCOO", ref.RefECF.nCOO);
            pai = x.no();
        }
    }
}

void partes(const Grupo& raiz, const TNFe& n)
{
    const Grupo e = raiz.sub(QStringLiteral("Emit"));
    // The blank after "=" is set for a whole Grupo, and this is a leaf with one in a group
    // without, so it is built by hand.
    new QTreeWidgetItem(e.no(), {QStringLiteral("CNPJCPF= ") + n.Emit.CNPJCPF});
    e("IE", n.Emit.IE)("xNome", n.Emit.xNome)("xFant", n.Emit.xFant)("IEST", n.Emit.IEST)("IM", n.Emit.IM)("CNAE", n.Emit.CNAE);
    e("CRT", CRTParaTexto(n.Emit.CRT));
    const Grupo ee = e.sub(QStringLiteral("EnderEmit"));
    endereco(ee, n.Emit.enderEmit);
    new QTreeWidgetItem(ee.no(), {QStringLiteral("UF") + n.Emit.enderEmit.UF});
    ee("cPais", n.Emit.enderEmit.cPais)("xPais", n.Emit.enderEmit.xPais);

    // The CNPJ alone decides whether this group appears. Emit and Dest have no such test and are
    // shown even when their fields are empty.
    if (!n.avulsa.CNPJ.isEmpty()) {
        const TAvulsa& a = n.avulsa;
        const Grupo g = raiz.sub(QStringLiteral("Avulsa"));
        g("CNPJ", a.CNPJ)("xOrgao", a.xOrgao)("matr", a.matr)("xAgente", a.xAgente)("fone", a.fone)("UF", a.UF)("nDAR", a.nDAR);
        g("dEmi", data(a.dEmi))("vDAR", a.vDAR)("repEmi", a.repEmi)("dPag", data(a.dPag));
    }

    const Grupo d = raiz.sub(QStringLiteral("Dest"));
    d("CNPJCPF", n.dest.CNPJCPF)("idEstrangeiro", n.dest.idEstrangeiro)("xNome", n.dest.xNome)("indIEDest", IndicadorIEDestParaTexto(n.dest.indIEDest));
    d("IE", n.dest.IE)("ISUF", n.dest.ISUF)("email", n.dest.email);
    const Grupo ed = d.sub(QStringLiteral("EnderDest"));
    endereco(ed, n.dest.enderDest);
    ed("UF", n.dest.enderDest.UF)("cPais", n.dest.enderDest.cPais)("xPais", n.dest.enderDest.xPais);
}

void item(const Grupo& raiz, const TDetCollectionItem& d, int posicao)
{
    const TProd& p = d.Prod;
    // posicao counts from 1 and serves only the label; the nItem leaf shows the number stored in
    // the product, which need not be the same.
    const Grupo g = raiz.sub(QStringLiteral("Produto") + tres(posicao));
    g("nItem", p.nItem)("cProd", p.cProd)("cEAN", p.cEAN)("xProd", p.xProd)("NCM", p.NCM)("EXTIPI", p.EXTIPI)("CFOP", p.CFOP);
    g("uCom", p.uCom)("qCom", p.qCom)("vUnCom", p.vUnCom)("vProd", p.vProd)("cEANTrib", p.cEANTrib)("uTrib", p.uTrib);
    g("qTrib", p.qTrib)("vUnTrib", p.vUnTrib)("vFrete", p.vFrete)("vSeg", p.vSeg)("vDesc", p.vDesc)("vOutro", p.vOutro);
    g("indTot", IndicadorTotalParaTexto(p.indTot))("xPed", p.xPed)("nItemPedido", p.nItemPed)("infAdProd", d.infAdProd);
    for (int i = 0; i < p.DI.Count(); ++i) {
        const TDICollectionItem& di = p.DI[i];
        // A declaration without a number is skipped but still counted: if the first is blank, the
        // second appears as DI002.
        if (di.nDI.isEmpty()) continue;
        const Grupo x = g.sub(QStringLiteral("DI") + tres(i + 1));
        x("nDi", di.nDI)("dDi", data(di.dDI))("xLocDesemb", di.xLocDesemb)("UFDesemb", di.UFDesemb)("dDesemb", data(di.dDesemb));
        x("cExportador", di.cExportador);
        for (int a = 0; a < di.adi.Count(); ++a) {
            const TAdiCollectionItem& ad = di.adi[a];
            // The Grupo returned by sub() is a temporary that lives until the end of the
            // statement, long enough for the chained leaves; the node it made stays in the tree.
            x.sub(QStringLiteral("LADI") + tres(a + 1))("nAdicao", ad.nAdicao)("nSeqAdi", ad.nSeqAdic)("cFabricante", ad.cFabricante)("vDescDI", ad.vDescDI);
        }
    }
    // The optional product groups each hang on one telling field: the chassis for a vehicle, the
    // ANP code for fuel. Medicines and weapons are lists, so an empty list simply adds nothing.
    if (!p.veicProd.chassi.isEmpty()) {
        const TveicProd& v = p.veicProd;
        const Grupo x = g.sub(QStringLiteral("Veiculo"));
        x("tpOP", OperacaoVeiculoParaTexto(v.tpOp))("chassi", v.chassi)("cCor", v.cCor)("xCor", v.xCor)("pot", v.pot)("cilin", v.cilin);
        x("pesoL", v.pesoL)("pesoB", v.pesoB)("nSerie", v.nSerie)("tpComb", v.tpComb)("nMotor", v.nMotor)("CMT", v.CMT)("dist", v.dist);
        x("anoMod", v.anoMod)("anoFab", v.anoFab)("tpPint", v.tpPint)("tpVeic", v.tpVeic)("espVeic", v.espVeic)("VIN", v.VIN);
        x("condVeic", CondicaoVeiculoParaTexto(v.condVeic))("cMod", v.cMod);
    }
    for (int i = 0; i < p.med.Count(); ++i) {
        const TmedCollectionItem& m = p.med[i];
        g.sub(QStringLiteral("Medicamento") + tres(i + 1))("nLote", m.nLote)("qLote", m.qLote)("dFab", data(m.dFab))("dVal", data(m.dVal))("vPMC", m.vPMC);
    }
    for (int i = 0; i < p.arma.Count(); ++i) {
        const TarmaCollectionItem& a = p.arma[i];
        g.sub(QStringLiteral("Arma") + tres(i + 1))("tpArma", TipoArmaParaTexto(a.tpArma))("nSerie", a.nSerie)("nCano", a.nCano)("descr", a.descr);
    }
    if (p.comb.cProdANP > 0) {
        const TComb& c = p.comb;
        const Grupo x = g.sub(QStringLiteral("Combustivel"));
        x("cProdANP", c.cProdANP)("CODIF", c.CODIF)("qTemp", c.qTemp)("UFcons", c.UFCons);
        // Once the fuel group exists, CIDE and ICMSComb are shown whatever their values, while the
        // two groups after them need a base above the default Currency value.
        x.sub(QStringLiteral("CIDE"))("qBCprod", c.CIDE.qBCProd)("vAliqProd", c.CIDE.vAliqProd)("vCIDE", c.CIDE.vCIDE);
        x.sub(QStringLiteral("ICMSComb"))("vBCICMS", c.ICMSComb.vBCICMS)("vICMS", c.ICMSComb.vICMS)("vBCICMSST", c.ICMSComb.vBCICMSST)("vICMSST", c.ICMSComb.vICMSST);
        if (c.ICMSInter.vBCICMSSTDest > Currency())
            x.sub(QStringLiteral("ICMSInter"))("vBCICMSSTDest", c.ICMSInter.vBCICMSSTDest)("vICMSSTDest", c.ICMSInter.vICMSSTDest);
        if (c.ICMSCons.vBCICMSSTCons > Currency())
            x.sub(QStringLiteral("ICMSCons"))("vBCICMSSTCons", c.ICMSCons.vBCICMSSTCons)("vICMSSTCons", c.ICMSCons.vICMSSTCons)("UFcons", c.ICMSCons.UFCons);
    }

    const TImposto& t = d.Imposto;
    const Grupo imp = g.sub(QStringLiteral("Imposto"));
    // An item shows either ISSQN or ICMS: a service tax base above zero selects the first, and
    // everything else, including an item with no tax values at all, gets the ICMS group.
    if (t.ISSQN.vBC > Currency()) {
        imp.sub(QStringLiteral("ISSQN"))("vBC", t.ISSQN.vBC)("vAliq", t.ISSQN.vAliq)("vISSQN", t.ISSQN.vISSQN)("cMunFG", t.ISSQN.cMunFG)("cListServ", t.ISSQN.cListServ);
    } else {
        const TICMS& i = t.ICMS;
        const Grupo x = imp.sub(QStringLiteral("ICMS"));
        // CST and CSOSN are both written without regard to the issuer's tax regime, so a reader of
        // the tree has to know which one applies.
        x("CST", CSTICMSParaTexto(i.CST))("CSOSN", CSOSNParaTexto(i.CSOSN))("orig", OrigemMercadoriaParaTexto(i.orig));
        x("modBC", ModalidadeBCParaTexto(i.modBC))("pRedBC", i.pRedBC)("vBC", i.vBC)("pICMS", i.pICMS)("vICMS", i.vICMS);
        x("modBCST", ModalidadeBCSTParaTexto(i.modBCST))("pMVAST", i.pMVAST)("pRedBCST", i.pRedBCST)("vBCST", i.vBCST);
        x("pICMSST", i.pICMSST)("vICMSST", i.vICMSST)("vBCSTRet", i.vBCSTRet)("vICMSSTRet", i.vICMSSTRet)("pCredSN", i.pCredSN);
        x("vCredICMSSN", i.vCredICMSSN);
    }
    const TICMSUFDest& u = t.ICMSUFDest;
    if (u.vBCUFDest > Currency()) {
        imp.sub(QStringLiteral("ICMSUFDest"))("vBCUFDest", u.vBCUFDest)("pFCPUFDest", u.pFCPUFDest)("pICMSUFDest", u.pICMSUFDest)(
            "pICMSInter", u.pICMSInter)("pICMSInterPart", u.pICMSInterPart)("vFCPUFDest", u.vFCPUFDest)("vICMSUFDest", u.vICMSUFDest)(
            "vICMSUFRemet", u.vICMSUFRemet);
    }
    // Any one of the three signs is enough. An item with only cEnq filled, and so no base and no
    // tax, still shows its IPI group.
    if (!t.IPI.cEnq.isEmpty() || t.IPI.vIPI > Currency() || t.IPI.vBC > Currency()) {
        const TIPI& i = t.IPI;
        imp.sub(QStringLiteral("IPI"))("CST", CSTIPIParaTexto(i.CST))("clEnq", i.clEnq)("CNPJProd", i.CNPJProd)("cSelo", i.cSelo)(
            "qSelo", i.qSelo)("cEnq", i.cEnq)("vBC", i.vBC)("qUnid", i.qUnid)("vUnid", i.vUnid)("pIPI", i.pIPI)("vIPI", i.vIPI);
    }
    if (t.II.vBC > Currency())
        imp.sub(QStringLiteral("II"))("vBc", t.II.vBC)("vDespAdu", t.II.vDespAdu)("vII", t.II.vII)("vIOF", t.II.vIOF);
    // PIS and COFINS: the fields of the CST's group (rate, quantity, or the CST alone).
    const auto porCST = [](const Grupo& x, const QString& cst, Currency vBC, Currency aliquota, const char* tagAliquota, Currency qBCProd,
                           Currency vAliqProd, Currency valor, const char* tagValor) {
        // The CST goes first and selects the rest. For PIS, "01" with base 100 and rate 1,65 gives
        // vBC=100, pPIS=1,65 and vPIS=1,65; "03" gives quantity, rate per unit and value; "49" and
        // above give both sets; "06" leaves the CST alone. toInt() yields 0 for a text that is not
        // a number, which also leaves the CST alone.
        x("CST", cst);
        if (cst == QLatin1String("01") || cst == QLatin1String("02")) {
            x("vBC", vBC)(tagAliquota, aliquota)(tagValor, valor);
        } else if (cst == QLatin1String("03")) {
            x("qBCProd", qBCProd)("vAliqProd", vAliqProd)(tagValor, valor);
        } else if (cst.toInt() >= 49) {
            x("vBC", vBC)(tagAliquota, aliquota)("qBCProd", qBCProd)("vAliqProd", vAliqProd)(tagValor, valor);
        }
    };
    // PIS and COFINS share the same rules and differ only in the names of the rate and value
    // leaves, which is why those tags are passed in.
    porCST(imp.sub(QStringLiteral("PIS")), CSTPISParaTexto(t.PIS.CST), t.PIS.vBC, t.PIS.pPIS, "pPIS", t.PIS.qBCProd, t.PIS.vAliqProd,
           t.PIS.vPIS, "vPIS");
    // The tax may be reckoned on a value or on a quantity, so either base above zero brings up the
    // group.
    if (t.PISST.vBC > Currency() || t.PISST.qBCProd > Currency())
        imp.sub(QStringLiteral("PISST"))("vBc", t.PISST.vBC)("pPis", t.PISST.pPIS)("qBCProd", t.PISST.qBCProd)("vAliqProd", t.PISST.vAliqProd)("vPIS", t.PISST.vPIS);
    porCST(imp.sub(QStringLiteral("COFINS")), CSTCOFINSParaTexto(t.COFINS.CST), t.COFINS.vBC, t.COFINS.pCOFINS, "pCOFINS", t.COFINS.qBCProd,
           t.COFINS.vAliqProd, t.COFINS.vCOFINS, "vCOFINS");
    if (t.COFINSST.vBC > Currency() || t.COFINSST.qBCProd > Currency())
        imp.sub(QStringLiteral("COFINSST"))("vBC", t.COFINSST.vBC)("pCOFINS", t.COFINSST.pCOFINS)("qBCProd", t.COFINSST.qBCProd)(
            "vAliqProd", t.COFINSST.vAliqProd)("vCOFINS", t.COFINSST.vCOFINS);
}

void totais(const Grupo& raiz, const TNFe& n)
{
    const Grupo g = raiz.sub(QStringLiteral("Total"));
    const TICMSTot& t = n.total.ICMSTot;
    // ICMSTot and retTrib are written even when they hold only zeros; the service totals between
    // them appear only when vServ is above zero.
    g.sub(QStringLiteral("ICMSTot"))("vBC", t.vBC)("vICMS", t.vICMS)("vBCST", t.vBCST)("vST", t.vST)("vProd", t.vProd)("vFrete", t.vFrete)(
        "vSeg", t.vSeg)("vDesc", t.vDesc)("vII", t.vII)("vIPI", t.vIPI)("vPIS", t.vPIS)("vCOFINS", t.vCOFINS)("vOutro", t.vOutro)("vNF", t.vNF);
    const TISSQNtot& s = n.total.ISSQNtot;
    if (s.vServ > Currency())
        g.sub(QStringLiteral("ISSQNtot"))("vServ", s.vServ)("vBC", s.vBC)("vISS", s.vISS)("vPIS", s.vPIS)("vCOFINS", s.vCOFINS);
    const TretTrib& r = n.total.retTrib;
    g.sub(QStringLiteral("retTrib"))("vRetPIS", r.vRetPIS)("vRetCOFINS", r.vRetCOFINS)("vRetCSLL", r.vRetCSLL)("vBCIRRF", r.vBCIRRF)(
        "vIRRF", r.vIRRF)("vBCRetPrev", r.vBCRetPrev)("vRetPrev", r.vRetPrev);
}

void transporte(const Grupo& raiz, const TNFe& n)
{
    const TTransp& t = n.transp;
    const Grupo g = raiz.sub(QStringLiteral("Transp"));
    // The carrier, withheld tax and vehicle groups are created for each invoice, with empty leaves
    // where nothing was filled in; trailers and volumes follow only as far as their lists go.
    g.sub(QStringLiteral("Transporta"))("modFrete", ModalidadeFreteParaTexto(t.modFrete))("CNPJCPF", t.transporta.CNPJCPF)(
        "xNome", t.transporta.xNome)("IE", t.transporta.IE)("xEnder", t.transporta.xEnder)("xMun", t.transporta.xMun)("UF", t.transporta.UF);
    g.sub(QStringLiteral("retTransp"))("vServ", t.retTransp.vServ)("vBCRet", t.retTransp.vBCRet)("pICMSRet", t.retTransp.pICMSRet)(
        "vICMSRet", t.retTransp.vICMSRet)("CFOP", t.retTransp.CFOP)("cMunFG", t.retTransp.cMunFG);
    g.sub(QStringLiteral("veicTransp"))("placa", t.veicTransp.placa)("UF", t.veicTransp.UF)("RNTC", t.veicTransp.RNTC);
    for (int i = 0; i < t.reboque.Count(); ++i)
        g.sub(QStringLiteral("Reboque") + tres(i + 1))("placa", t.reboque[i].placa)("UF", t.reboque[i].UF)("RNTC", t.reboque[i].RNTC);
    for (int i = 0; i < t.vol.Count(); ++i) {
        const TVolCollectionItem& v = t.vol[i];
        const Grupo x = g.sub(QStringLiteral("Volume") + tres(i + 1));
        x("qVol", v.qVol)("esp", v.esp)("marca", v.marca)("nVol", v.nVol)("pesoL", v.pesoL)("pesoB", v.pesoB);
        // The label joins the volume and seal positions, so the first seal of the second volume is
        // Lacre002001.
        for (int l = 0; l < v.Lacres.Count(); ++l) x.sub(QStringLiteral("Lacre") + tres(i + 1) + tres(l + 1))("nLacre", v.Lacres[l].nLacre);
    }
}

void fechamento(const Grupo& raiz, const TNFe& n)
{
    const Grupo c = raiz.sub(QStringLiteral("Cobr"));
    // The invoice summary appears even without billing data; the instalments below it depend on
    // the list.
    c.sub(QStringLiteral("Fat"))("nFat", n.cobr.fat.nFat)("vOrig", n.cobr.fat.vOrig)("vDesc", n.cobr.fat.vDesc)("vLiq", n.cobr.fat.vLiq);
    for (int i = 0; i < n.cobr.dup.Count(); ++i) {
        const TDupCollectionItem& d = n.cobr.dup[i];
        c.sub(QStringLiteral("Duplicata") + tres(i + 1))("nDup", d.nDup)("dVenc", data(d.dVenc))("vDup", d.vDup);
    }
    const Grupo a = raiz.sub(QStringLiteral("InfAdic"));
    a("infCpl", n.infAdic.infCpl)("infAdFisco", n.infAdic.infAdFisco);
    for (int i = 0; i < n.infAdic.obsCont.Count(); ++i)
        a.sub(QStringLiteral("obsCont") + tres(i + 1))("xCampo", n.infAdic.obsCont[i].xCampo)("xTexto", n.infAdic.obsCont[i].xTexto);
    for (int i = 0; i < n.infAdic.obsFisco.Count(); ++i)
        a.sub(QStringLiteral("obsFisco") + tres(i + 1))("xCampo", n.infAdic.obsFisco[i].xCampo)("xTexto", n.infAdic.obsFisco[i].xTexto);
    for (int i = 0; i < n.infAdic.procRef.Count(); ++i)
        a.sub(QStringLiteral("procRef") + tres(i + 1))("nProc", n.infAdic.procRef[i].nProc)("indProc", IndicadorProcessoParaTexto(n.infAdic.procRef[i].indProc));
    if (!n.exporta.UFEmbarq.isEmpty() || !n.exporta.UFSaidaPais.isEmpty()) {
        // State and place fall back separately: each takes the embarkation field when it is filled
        // and the other field otherwise. The leaf names stay the same whichever source was used.
        const QString uf = n.exporta.UFEmbarq.isEmpty() ? n.exporta.UFSaidaPais : n.exporta.UFEmbarq;
        const QString local = n.exporta.xLocEmbarq.isEmpty() ? n.exporta.xLocExporta : n.exporta.xLocEmbarq;
        raiz.sub(QStringLiteral("exporta"))("UFembarq", uf)("xLocEmbarq", local);
    }
    if (!n.compra.xNEmp.isEmpty())
        raiz.sub(QStringLiteral("compra"))("xNEmp", n.compra.xNEmp)("xPed", n.compra.xPed)("xCont", n.compra.xCont);
}

} // namespace

void MontaArvoreNFe(QTreeWidget& arvore, TNotasFiscais& notas)
{
    // Deletes the items of the previous filling; with no invoices the tree is left empty.
    arvore.clear();
    for (int i = 0; i < notas.Count(); ++i) {
        const TNFe& n = notas[i].NFe;
        // Passing the tree as parent makes this a top-level item and hands over its ownership.
        auto* no = new QTreeWidgetItem(&arvore, {n.infNFe.ID});
        const Grupo raiz(no);
        new QTreeWidgetItem(no, {QStringLiteral("ID= ") + n.infNFe.ID});
        const TProcNFe& p = n.procNFe;
        raiz.sub(QStringLiteral("procNFe"), true)("tpAmb", TipoAmbienteParaTexto(p.tpAmb))("verAplic", p.verAplic)("chNFe", p.chNFe)(
            "dhRecbto", dataHora(p.dhRecbto))("nProt", p.nProt)("digVal", p.digVal)("cStat", p.cStat)("xMotivo", p.xMotivo);
        identificacao(raiz, n);
        partes(raiz, n);
        // The list counts from 0 and the labels from 1, so det[0] becomes Produto001.
        for (int d = 0; d < n.det.Count(); ++d) item(raiz, n.det[d], d + 1);
        totais(raiz, n);
        transporte(raiz, n);
        fechamento(raiz, n);
    }
}

void MontaArvoreXml(QTreeWidget& arvore, const QString& xml)
{
    arvore.clear();
    QString texto = xml;
    // Signatures whole, as often as they occur (an answer may carry several).
    static const QRegularExpression assinatura(QStringLiteral("<Signature[\\s>].*?</Signature>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    // The lazy ".*?" ends at the nearest closing tag; a greedy match would also swallow whatever
    // stands between two signatures. The "[\s>]" after the name keeps elements such as
    // SignatureValue from being taken for the start.
    texto.remove(assinatura);
    QXmlStreamReader leitor(texto);
    // The open elements from the root down to the current one; the last is the parent of the next
    // node. The stack does not own them, as each node already hangs in the tree when it is pushed.
    QList<QTreeWidgetItem*> pilha;
    // A leading no-break space sets text and comment leaves apart from element names.
    const QString espaco(QChar(0x00A0));
    const auto novo = [&](const QString& rotulo) {
        auto* no = pilha.isEmpty() ? new QTreeWidgetItem(&arvore, {rotulo}) : new QTreeWidgetItem(pilha.last(), {rotulo});
        return no;
    };
    while (!leitor.atEnd()) {
        switch (leitor.readNext()) {
        // Only the local name is shown, without its prefix; attributes are not read into the tree.
        case QXmlStreamReader::StartElement: pilha.append(novo(leitor.name().toString())); break;
        // The reader reports an end only for an element it has reported as started, so the stack
        // is not empty here.
        case QXmlStreamReader::EndElement: pilha.removeLast(); break;
        case QXmlStreamReader::Characters:
            // Skips the line breaks and indentation between elements, which would otherwise become
            // blank leaves.
            if (!pilha.isEmpty() && !leitor.isWhitespace()) novo(espaco + leitor.text().toString());
            break;
        case QXmlStreamReader::Comment:
            // Comments before or after the root element have no parent node and are dropped.
            if (!pilha.isEmpty()) novo(espaco + leitor.text().toString());
            break;
        default: break;
        }
    }
    // A syntax error also ends the loop, since atEnd() is then true. The part read so far is
    // removed before throwing, so the caller is left with an empty tree and not half an answer. An
    // empty text ends up here too, because the reader counts it as a document that stops too
    // early.
    if (leitor.hasError()) {
        arvore.clear();
        throw std::runtime_error(QStringLiteral("Resposta XML inválida: %1").arg(leitor.errorString()).toStdString());
    }
    if (arvore.topLevelItemCount() > 0) {
        arvore.expandAll();
        arvore.scrollToItem(arvore.topLevelItem(0));
    }
}

} // namespace Ecf
