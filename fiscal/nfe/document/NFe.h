/*
 * Holds one fiscal document as a tree of nested objects under TNFe, which TNFeW walks group by
 * group. Groups are plain members that exist even when unused, so the writer judges presence from
 * content: a filled text, an amount above zero, a list with items. Writing also changes the tree:
 * TNFeW::GerarXml stores the key, its check digit and its numeric code back into infNFe and ide,
 * and the signature URI into signature. Many enumerations start at a real code, so an untouched
 * field can be written as if it had been chosen.
 */
#pragma once
// The in-memory NF-e / NFC-e: a tree of plain objects mirroring the groups of the published layout.
// Every field bears the name of its XML element. The model holds data only: it checks nothing and
// stores every value unchanged; the writer (NFeW) raises the alerts.
//
// Field types: QString text, int integer, Currency money (fixed point, four places; amounts,
// quantities, rates), double real, TDateTime (0 = no date), enumerations of codes/Enumeracoes.h.
// Each object owns its sub-objects and lists, so a TNFe is created and freed as one tree.

#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/Enumeracoes.h"
#include "fiscal/nfe/document/Assinatura.h"
#include "fiscal/nfe/document/Lista.h"
#include "platform/core/Currency.h"

#include <QString>

namespace nfe {

struct TInfNFe {
    // Replaced by TNFeW::GerarXml on every run. For a document marked Lido the digits found here
    // are first compared with the newly built key and may be kept.
    QString ID;           // "NFe" + the 44-digit key
    double Versao = 0;    // layout version, 0 = not set (read as 2.00)

    // Versao when above 0, else 2.
    double GetVersao() const { return Versao > 0 ? Versao : 2.0; }
    // versao="4.00" (two decimals, "." as separator); versao="2.00" when not set.
    QString GetVersaoStr() const;
};

// Written between the end of infNFe and the signature. An empty qrCode drops the whole group,
// urlChave included; urlChave is written from layout 4.00 on.
struct TinfNFeSupl {
    QString qrCode;
    QString urlChave;
};

// ---- identification ----

struct TRefNF {
    int cUF = 0;
    // Kept as text so that a leading zero survives: December 2009 is "0912".
    QString AAMM;
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    // Decides whether the refNF group is written: it must be above 0.
    int nNF = 0;
};

// Unlike TRefNF, this one takes a CPF as well as a CNPJ and carries an IE. Here too nNF above 0 is
// what makes the writer include it.
struct TRefNFP {
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    // Text here but an integer in the writer, which trims and converts it: " 04" becomes 4, and
    // text that is not a number becomes 0.
    QString modelo;
    int serie = 0;
    int nNF = 0;
};

// Written when nCOO is not empty. nECF and nCOO are texts that the writer converts to integers.
struct TRefECF {
    TModeloECF modelo = TModeloECF::meNenhum;
    QString nECF;
    QString nCOO;
};

// The kinds of reference are not exclusive in the model. GerarRefs tests each one separately, so
// two kinds filled in the same item end up inside one NFref group.
struct TNFrefCollectionItem {
    QString refNFe;
    QString refCTe;
    TRefNF RefNF;
    TRefECF RefECF;
    TRefNFP RefNFP;
};
using TNFrefCollection = TLista<TNFrefCollectionItem>;

// cUF, cNF, modelo, serie, nNF, dEmi and tpEmis all go into the access key, so a change to one of
// them changes infNFe.ID at the next run of the writer.
struct TIde {
    int cUF = 0;
    int cNF = 0;          // 0 or -1: a random code is drawn when the key is built; below -1: 00000000
    QString natOp;
    // Written for layouts before 4.00. From 4.00 on each payment carries its own indPag.
    TIndicadorPagamento indPag = TIndicadorPagamento::ipVista;
    int modelo = 0;       // element mod: 55 or 65
    int serie = 0;
    int nNF = 0;
    TDateTime dEmi = 0;   // dhEmi (dEmi before layout 3.00)
    // From layout 3.00 on this value supplies both date and time, and is written for model 55
    // only; hSaiEnt is read just for older layouts.
    TDateTime dSaiEnt = 0;
    TDateTime hSaiEnt = 0;
    TTipoNF tpNF = TTipoNF::tnEntrada;
    TDestinoOperacao idDest = TDestinoOperacao::doInterna;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TTipoImpressao tpImp = TTipoImpressao::tiSemGeracao;
    TTipoEmissao tpEmis = TTipoEmissao::teNormal;
    // Derived by TNFeW::GerarXml from the last digit of the key; a value set beforehand is lost.
    int cDV = 0;
    TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
    TFinalidadeEmissao finNFe = TFinalidadeEmissao::fnNormal;
    TConsumidorFinal indFinal = TConsumidorFinal::cfNao;
    TPresencaComprador indPres = TPresencaComprador::pcNao;
    TIndicadorIntermediador indIntermed = TIndicadorIntermediador::iiSemOperacao;
    TProcessoEmissao procEmi = TProcessoEmissao::peAplicativoContribuinte;
    QString verProc;
    // Either this date or a non-empty xJust makes the writer emit both elements.
    TDateTime dhCont = 0;
    QString xJust;
};

// ---- parties ----

struct TEndereco {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    // With 0 here and the NormatizarMunicipios option on, the writer looks the code up from xMun
    // and UF.
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    // The writer treats 1058 as the domestic country. In a recipient's address, another value, 0
    // included, makes it replace city code, city name and UF with the fixed ones for abroad.
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
};
using TenderEmit = TEndereco;
using TenderDest = TEndereco;

struct TEmit {
    QString CNPJCPF;
    QString xNome;
    QString xFant;
    TenderEmit enderEmit;
    // The word ISENTO is written as it stands; other content is reduced to its digits.
    QString IE;
    QString IEST;
    QString IM;
    // Written only when IM is filled.
    QString CNAE;
    TCRT CRT = TCRT::crtRegimeNormal;
};

// A CNPJ that is not blank switches the group on and also takes the place of the issuer's number
// in the access key.
struct TAvulsa {
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    TDateTime dEmi = 0;
    Currency vDAR;
    QString repEmi;
    TDateTime dPag = 0;
};

struct TDest {
    QString CNPJCPF;
    // From layout 3.00 on, a filled value is written instead of CNPJCPF. An address country other
    // than 0 and 1058 has the same effect.
    QString idEstrangeiro;
    QString xNome;
    TenderDest enderDest;
    // Writing a layout before 3.10 sets this back to inContribuinte in the model itself.
    TIndicadorIEDest indIEDest = TIndicadorIEDest::inContribuinte;
    QString IE;
    QString ISUF;
    QString IM;
    QString email;
};

// Serves both pickup and delivery. The writer looks at xLgr alone to decide whether the group
// exists, so the other fields have no effect without a street. Unlike TEndereco, the country
// starts empty.
struct TLocal {
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
    QString email;
    QString IE;
};
using TRetirada = TLocal;
using TEntrega = TLocal;

// The writer raises an alert above 10 entries but still writes them all.
struct TautXMLCollectionItem {
    QString CNPJCPF;
};
using TautXMLCollection = TLista<TautXMLCollectionItem>;

// ---- product ----

struct TNVECollectionItem { QString NVE; };
using TNVECollection = TLista<TNVECollectionItem>;

struct TAdiCollectionItem {
    int nAdicao = 0;
    int nSeqAdic = 0;
    QString cFabricante;
    Currency vDescDI;
    QString nDraw;
};
using TAdiCollection = TLista<TAdiCollectionItem>;

struct TDICollectionItem {
    QString nDI;
    TDateTime dDI = 0;
    QString xLocDesemb;
    QString UFDesemb;
    TDateTime dDesemb = 0;
    TViaTransporte tpViaTransp = TViaTransporte::vtMaritima;
    Currency vAFRMM;
    TFormaImportacao tpIntermedio = TFormaImportacao::fiContaPropria;
    QString CNPJ;
    QString UFTerceiro;
    QString cExportador;
    TAdiCollection adi;
};
using TDICollection = TLista<TDICollectionItem>;

struct TdetExportCollectionItem {
    QString nDraw;
    QString nRE;
    QString chNFe;
    Currency qExport;
};
using TdetExportCollection = TLista<TdetExportCollectionItem>;

struct TRastroCollectionItem {
    QString nLote;
    Currency qLote;
    TDateTime dFab = 0;
    TDateTime dVal = 0;
    QString cAgreg;
};
using TRastroCollection = TLista<TRastroCollectionItem>;

struct TveicProd {
    TOperacaoVeiculo tpOp = TOperacaoVeiculo::toVendaConcessionaria;
    QString chassi, cCor, xCor, pot, cilin, pesoL, pesoB, nSerie, tpComb, nMotor, CMT, dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TCondicaoVeiculo condVeic = TCondicaoVeiculo::cvAcabado;
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;
};

struct TmedCollectionItem {
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    Currency qLote;
    TDateTime dFab = 0;
    TDateTime dVal = 0;
    Currency vPMC;
};
using TmedCollection = TLista<TmedCollectionItem>;

struct TarmaCollectionItem {
    TTipoArma tpArma = TTipoArma::taUsoPermitido;
    QString nSerie;
    QString nCano;
    QString descr;
};
using TarmaCollection = TLista<TarmaCollectionItem>;

struct TCIDE { Currency qBCProd, vAliqProd, vCIDE; };
struct Tencerrante {
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Currency vEncIni, vEncFin;
};
struct TICMSComb { Currency vBCICMS, vICMS, vBCICMSST, vICMSST; };
struct TICMSInter { Currency vBCICMSSTDest, vICMSSTDest; };
struct TICMSCons {
    Currency vBCICMSSTCons, vICMSSTCons;
    QString UFCons;
};

struct TComb {
    int cProdANP = 0;
    Currency pMixGN;
    QString descANP;
    Currency pGLP, pGNn, pGNi, vPart;
    QString CODIF;
    Currency qTemp;
    QString UFCons;
    TCIDE CIDE;
    TICMSComb ICMSComb;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
};

// veicProd and comb exist in every item, whatever is sold, so only their contents can tell whether
// they are used. DI, detExport, rastro, med, arma and NVE tell it by their count.
struct TProd {
    QString cProd;
    int nItem = 0;
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    Currency qCom;
    // A double because Currency stops at four decimal places: a unit price of 0.123456 would lose
    // its last digits there. The same holds for vUnTrib.
    double vUnCom = 0;
    Currency vProd;
    QString cEANTrib;
    QString uTrib;
    Currency qTrib;
    double vUnTrib = 0;
    Currency vFrete, vSeg, vDesc, vOutro;
    TIndicadorTotal indTot = TIndicadorTotal::itSomaTotalNFe;
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TmedCollection med;
    TarmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    TNVECollection NVE;
    QString CEST;
    TIndicadorEscala indEscala = TIndicadorEscala::ieNenhum;
    QString CNPJFab;
    QString cBenef;

    // Stores the CFOP text unchanged.
    void SetCFOP(const QString& valor) { CFOP = valor; }
};

// ---- item taxes ----

struct TICMS {
    TOrigemMercadoria orig = TOrigemMercadoria::oeNacional;
    TCSTICMS CST = TCSTICMS::cst00;
    // Starts at the empty member, while CST starts at a real code, cst00.
    TCSOSN CSOSN = TCSOSN::csosnVazio;
    TModalidadeBC modBC = TModalidadeBC::dbiMargemValorAgregado;
    Currency pRedBC, vBC, pICMS, vICMS;
    TModalidadeBCST modBCST = TModalidadeBCST::dbisPrecoTabelado;
    Currency pMVAST, pRedBCST, vBCST, pICMSST, vICMSST;
    QString UFST;
    Currency pBCOp, vBCSTRet, vICMSSTRet;
    TMotivoDesoneracao motDesICMS = TMotivoDesoneracao::mdiTaxi;
    Currency pCredSN, vCredICMSSN, vBCSTDest, vICMSSTDest, vICMSDeson, vICMSOp, pDif, vICMSDif;
    Currency vBCFCP, pFCP, vFCP, vBCFCPST, pFCPST, vFCPST, vBCFCPSTRet, pFCPSTRet, vFCPSTRet;
    Currency pST, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet, vICMSSubstituto;
};

struct TIPI {
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    TCSTIPI CST = TCSTIPI::ipi00;
    Currency vBC, qUnid, vUnid, pIPI, vIPI;
};

struct TII { Currency vBC, vDespAdu, vII, vIOF; };

struct TPIS {
    TCSTPIS CST = TCSTPIS::pis01;
    Currency vBC, pPIS, vPIS, qBCProd, vAliqProd;
};

struct TPISST { Currency vBC, pPIS, qBCProd, vAliqProd, vPIS; };

struct TCOFINS {
    TCSTCOFINS CST = TCSTCOFINS::cof01;
    Currency vBC, pCOFINS, vCOFINS, vAliqProd, qBCProd;
};

struct TCOFINSST { Currency vBC, pCOFINS, qBCProd, vAliqProd, vCOFINS; };

struct TISSQN {
    Currency vBC, vAliq, vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TSituacaoISSQN cSitTrib = TSituacaoISSQN::ISSQNcSitTribVazio;
    Currency vDeducao, vOutro, vDescIncond, vDescCond, vISSRet;
    TExigibilidadeISS indISS = TExigibilidadeISS::exiExigivel;
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TIncentivoFiscal indIncentivo = TIncentivoFiscal::iiSim;
};

struct TICMSUFDest {
    Currency vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart;
    Currency vFCPUFDest, vICMSUFDest, vICMSUFRemet;
};

// All taxes sit side by side, ICMS and ISSQN included; filling one does not clear or exclude
// another.
struct TImposto {
    Currency vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
};

// Items are allocated one by one by TLista, so a reference returned by New stays valid while more
// items are added, until that item is deleted or the list is cleared.
struct TDetCollectionItem {
    TProd Prod;
    TImposto Imposto;
    Currency pDevol;
    Currency vIPIDevol;
    QString infAdProd;
};
using TDetCollection = TLista<TDetCollectionItem>;

// ---- totals ----

struct TICMSTot {
    // These totals are stored values: GerarTotal writes them as given and does not add up det, so
    // whoever fills the items must keep both in step.
    Currency vBC, vICMS, vICMSDeson, vFCPUFDest, vICMSUFDest, vICMSUFRemet, vFCP, vBCST, vST, vFCPST,
        vFCPSTRet, vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, vPIS, vCOFINS, vOutro, vNF, vTotTrib;
};

// The group is written when vServ, vBC, vISS, vPIS or vCOFINS is above zero; the remaining fields
// do not bring it about on their own.
struct TISSQNtot {
    Currency vServ, vBC, vISS, vPIS, vCOFINS;
    TDateTime dCompet = 0;
    Currency vDeducao, vOutro, vDescIncond, vDescCond, vISSRet;
    // Starts at a real code. Set retNenhum to leave the element out.
    TRegimeEspecial cRegTrib = TRegimeEspecial::retMicroempresaMunicipal;
};

// One amount above zero is enough for the group to be written.
struct TretTrib { Currency vRetPIS, vRetCOFINS, vRetCSLL, vBCIRRF, vIRRF, vBCRetPrev, vRetPrev; };

struct TTotal {
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
};

// ---- transport ----

struct TTransporta {
    QString CNPJCPF, xNome, IE, xEnder, xMun, UF;
};

struct TretTransp {
    Currency vServ, vBCRet, pICMSRet, vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

// One shape for the towing vehicle and for the trailers, of which the writer accepts 5 without an
// alert.
struct TVeiculo { QString placa, UF, RNTC; };
using TveicTransp = TVeiculo;
using TreboqueCollectionItem = TVeiculo;
using TreboqueCollection = TLista<TreboqueCollectionItem>;

struct TLacresCollectionItem { QString nLacre; };
using TLacresCollection = TLista<TLacresCollectionItem>;

struct TVolCollectionItem {
    int qVol = 0;
    QString esp, marca, nVol;
    Currency pesoL, pesoB;
    TLacresCollection Lacres;
};
using TVolCollection = TLista<TVolCollectionItem>;

struct TTransp {
    // Written in every document, since the transp group has no condition of its own.
    TModalidadeFrete modFrete = TModalidadeFrete::mfContaEmitente;
    TTransporta transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection vol;
    TreboqueCollection reboque;
    QString vagao;
    QString balsa;
};

// ---- billing and payment ----

struct TFat {
    QString nFat;
    Currency vOrig, vDesc, vLiq;
};

struct TDupCollectionItem {
    QString nDup;
    TDateTime dVenc = 0;
    Currency vDup;
};
using TDupCollection = TLista<TDupCollectionItem>;

// Written when fat has a number or an amount above zero, or when dup has an item.
struct TCobr {
    TFat fat;
    TDupCollection dup;
};

struct TpagCollectionItem {
    TFormaPagamento tPag = TFormaPagamento::fpDinheiro;
    Currency vPag;
    TTipoIntegracao tpIntegra = TTipoIntegracao::tiNaoInformado;
    // For card payments, tBand and cAut are written only when this is filled.
    QString CNPJ;
    TBandeiraCartao tBand = TBandeiraCartao::bcVisa;
    QString cAut;
    TIndicadorPagamento indPag = TIndicadorPagamento::ipNenhum;
};

// The list of payments, with the change of the whole payment group.
struct TpagCollection : TLista<TpagCollectionItem> {
    // Written once, after the payments, from layout 4.00 on. The inherited Clear empties the
    // payments but leaves this amount as it was.
    Currency vTroco;
};

struct TinfIntermed {
    QString CNPJ;
    QString idCadIntTran;
};

// ---- additional information and closing groups ----

struct TobsItem { QString xCampo, xTexto; };
using TobsContCollectionItem = TobsItem;
using TobsFiscoCollectionItem = TobsItem;
using TobsContCollection = TLista<TobsContCollectionItem>;
using TobsFiscoCollection = TLista<TobsFiscoCollectionItem>;

struct TprocRefCollectionItem {
    QString nProc;
    TIndicadorProcesso indProc = TIndicadorProcesso::ipSEFAZ;
};
using TprocRefCollection = TLista<TprocRefCollectionItem>;

struct TInfAdic {
    QString infAdFisco;
    QString infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

// Layout 3.10 decides which fields count: older layouts read the first pair, later ones the other
// three. xLocDespacho alone does not make the group appear.
struct TExporta {
    QString UFEmbarq, xLocEmbarq;   // layouts before 3.10
    QString UFSaidaPais, xLocExporta, xLocDespacho;
};

struct TCompra { QString xNEmp, xPed, xCont; };

struct TForDiaCollectionItem {
    int dia = 0;
    Currency qtde;
};
using TForDiaCollection = TLista<TForDiaCollectionItem>;

struct TDeducCollectionItem {
    QString xDed;
    Currency vDed;
};
using TDeducCollection = TLista<TDeducCollectionItem>;

// safra, ref, a daily supply or a deduction makes the group appear; the totals alone do not. The
// qTot fields are doubles because they are written with ten decimals, more than Currency can hold.
struct TCana {
    QString safra, ref;
    TForDiaCollection forDia;
    double qTotMes = 0, qTotAnt = 0, qTotGer = 0;
    TDeducCollection deduc;
    Currency vFor, vTotDed, vLiqFor;
};

// An empty CNPJ drops the group. The CSRT identifier and secret are not kept here but in the
// writer.
struct TinfRespTec { QString CNPJ, xContato, email, fone; };

// ---- the document ----

struct TNFe {
    TInfNFe infNFe;
    TIde ide;
    TEmit Emit;           // element emit ("emit" is a Qt keyword macro)
    TAvulsa avulsa;
    TDest dest;
    TRetirada retirada;
    TEntrega entrega;
    TDetCollection det;
    TTotal total;
    TTransp transp;
    TCobr cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic infAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TSignature signature;
    TProcNFe procNFe;
    TautXMLCollection autXML;
    TinfNFeSupl infNFeSupl;
    TinfRespTec infRespTec;

    // Set by the reader: the document was read from XML (issued elsewhere or earlier). The rules
    // that shape a new document (homologation texts, accent removal, the workstation's UTC offset)
    // are not applied when it is written again.
    bool Lido = false;
    // Consulted only when Lido is true; if empty, the writer works the offset out from the UF.
    QString FusoHorarioLido; // UTC offset of the document's own dhEmi, for example "-04:00"

    // Whether the document has a recipient group: an NF-e always; an NFC-e only for a consumer
    // who gave a CPF/CNPJ or a foreign id (a walk-in consumer goes without one).
    bool TemDestinatario() const;

    // Needed because declaring the deleted copy constructor below removes the implicit default
    // one. That deletion also rules out moving, so a TNFe keeps its address and a writer's
    // reference to it stays good.
    TNFe() = default;
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;
};

} // namespace nfe
