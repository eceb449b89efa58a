/*
 * Keeps the record tables of the pipe-separated TXT form of the NF-e for layout versions 1.10,
 * 2.00, 3.10 and 4.00, and produces from them either the text of a whole layout or one filled
 * record line. Just the 4.00 table is written out in full; each older table is derived from the
 * next newer one by a change list, so an edit to one table carries into the older ones. The
 * derived tables are built on first use and then shared unchanged. The layout text comes straight
 * from them, while the record writer first indexes them by record code. Both paths find their
 * table by a version index, so the version list and the table order must agree.
 */
#include "fiscal/nfe/document/LayoutTXT.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace nfe {

namespace {

// Compact form of a table line: "KEY|RECORD|field,field,..." ("=value" is a fixed field, an empty
// name an empty slot). Change lists prefix each line with "-" (left out) or "+" (put in at that place).
const char* const kLayout400 = R"(B|NOTA FISCAL|=1
B01|A|=4.00,=^id^
B01|B|cUF,cNF,NatOp,mod,serie,nNF,dhEmi,dhSaiEnt,tpNF,idDest,cMunFG,tpImp,tpEmis,CDV,tpAmb,finNFe,indFinal,indPres,procEmi,verProc,dhCont,xJust
BA|BA02|refNFe
BA03|BA03|cUF,AAMM,CNPJ,Mod,serie,nNF
BA10|BA10|cUF,AAMM,IE,Mod,serie,nNF,refCTe
BA13|BA13|CNPJ
BA14|BA14|CPF
BA20|BA20|mod,nECF,nCOO
C01|C|XNome,XFant,IE,IEST,IM,CNAE,CRT
C01|C02|CNPJ
C01|C02a|CPF
C05|C05|XLgr,Nro,xCpl,xBairro,CMun,XMun,UF,CEP,CPais,XPais,Fone
D01|D|CNPJ,XOrgao,Matr,XAgente,Fone,UF,NDAR,DEmi,VDAR,RepEmi,DPag
E01|E|XNome,indIEDest,IE,ISUF,IM,EMAIL
E01|E02|CNPJ
E01|E03|CPF
E01|E03a|idEstrangeiro
E05|E05|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF,CEP,CPais,XPais,Fone
F01|F|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF,CEP,CPais,XPais,Fone,Email,IE
F01|F02|CNPJ
F01|F02a|CPF
F01|F02b|XNome
G01|G|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF,CEP,CPais,XPais,Fone,Email,IE
G01|G02|CNPJ
G01|G02a|CPF
G01|G02b|XNome
G01|GA02|CNPJ
G01|GA03|CPF
H01|H|NItem,InfAdProd
I01|I|CProd,CEAN,XProd,NCM,EXTIPI,CFOP,UCom,QCom,VUnCom,VProd,CEANTrib,UTrib,QTrib,VUnTrib,VFrete,VSeg,VDesc,VOutro,indTot,xPed,nItemPed,nFCI,indEscala,CNPJFab,cBenef
I05A|I05a|NVE
I05c|I05c|CEST
I18|I18|NDI,DDI,XLocDesemb,UFDesemb,DDesemb,tpViaTransp,vAFRMM,tpIntermedio,CNPJ,UFTerceiro,CExportador
I25|I25|NAdicao,NSeqAdic,CFabricante,VDescDI,nDraw
I50|I50|nDraw
I52|I52|nRE,chNFe,qExport
I80|I80|nLote,qLote,dFab,dVal,cAgreg
J01|JA|tpOp,chassi,cCor,xCor,pot,Cilin,pesoL,pesoB,NSerie,TpComb,NMotor,CMT,Dist,AnoMod,AnoFab,TpPint,TpVeic,EspVeic,VIN,CondVeic,CMod,cCorDENATRAN,lota,tpRest
K01|K|cProdANVISA,xMotivoIsencao,vPMC
L01|L|TpArma,NSerie,NCano,Descr
LA|LA|cProdANP,descANP,pGLP,pGNn,pGNi,vPart,CODIF,qTemp,UFCons
LA07|LA07|QBCProd,VAliqProd,VCIDE
LA11|LA11|nBico,nBomba,nTanque,vEncIni,vEncFin
LB|LB|nRECOPI
M01|M|VTotTrib
N01|N|
N02|N02|Orig,CST,ModBC,VBC,PICMS,VICMS,pFCP,vFCP
N03|N03|Orig,CST,ModBC,VBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST
N04|N04|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,VICMSDeson,MotDesICMS
N05|N05|Orig,CST,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST,VICMSDeson,MotDesICMS
N06|N06|Orig,CST,vICMSDeson,MotDesICMS
N07|N07|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMSOp,PDif,VICMSDif,VICMS,vBCFCP,pFCP,vFCP
N08|N08|Orig,CST,VBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet
N09|N09|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST,VICMSDeson,MotDesICMS
N10|N10|Orig,CST,ModBC,VBC,PRedBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST,VICMSDeson,MotDesICMS
N10a|N10a|Orig,CST,ModBC,VBC,PRedBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,pBCOp,UFST
N10b|N10b|Orig,CST,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,vBCSTDest,vICMSSTDest,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet
N10c|N10c|Orig,CSOSN,pCredSN,vCredICMSSN
N10d|N10d|Orig,CSOSN
N10e|N10e|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,pCredSN,vCredICMSSN
N10f|N10f|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST
N10g|N10g|Orig,CSOSN,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet
N10h|N10h|Orig,CSOSN,modBC,vBC,pRedBC,pICMS,vICMS,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,pCredSN,vCredICMSSN
NA|NA|vBCUFDest,vBCFCPUFDest,pFCPUFDest,pICMSUFDest,pICMSInter,pICMSInterPart,vFCPUFDest,vICMSUFDest,vICMSUFRemet
O01|O|CNPJProd,CSelo,QSelo,CEnq
O07|O07|CST,VIPI
O07|O10|VBC,PIPI,VIPI
O07|O11|QUnid,VUnid,VIPI
O08|O08|CST
P01|P|VBC,VDespAdu,VII,VIOF
Q01|Q
Q02|Q02|CST,VBC,PPIS,VPIS
Q03|Q03|CST,QBCProd,VAliqProd,VPIS
Q04|Q04|CST
Q05|Q05|CST,VPIS
Q05|Q07|VBC,PPIS,VPIS
Q05|Q10|QBCProd,VAliqProd
R01|R|VPIS
R01|R02|VBC,PPIS,VPIS
R01|R04|QBCProd,VAliqProd,VPIS
S01|S
S02|S02|CST,VBC,PCOFINS,VCOFINS
S03|S03|CST,QBCProd,VAliqProd,VCOFINS
S04|S04|CST
S05|S05|CST,VCOFINS
S05|S07|VBC,PCOFINS
S05|S09|QBCProd,VAliqProd
T01|T|VCOFINS
T01|T02|VBC,PCOFINS
T01|T04|QBCProd,VAliqProd
U01|U|VBC,VAliq,VISSQN,CMunFG,CListServ,VDeducao,VOutro,VDescIncond,VDescCond,VISSRet,IndISS,CServico,CMun,CPais,NProcesso,IndIncentivo
U50|UA|PDevol
U60|UA3|vIPIDevol
W01|W
W02|W02|vBC,vICMS,vICMSDeson,vFCP,vBCST,vST,vFCPST,vFCPSTRet,vProd,vFrete,vSeg,vDesc,vII,vIPI,vIPIDevol,vPIS,vCOFINS,vOutro,vNF,vTotTrib
W04c|W04c|vFCPUFDest
W04e|W04e|vICMSUFDest
W04g|W04g|vICMSUFRemet
W17|W17|VServ,VBC,VISS,VPIS,VCOFINS,dCompet,vDeducao,vOutro,vDescIncond,vDescCond,vISSRet,cRegTrib
W23|W23|VRetPIS,VRetCOFINS,VRetCSLL,VBCIRRF,VIRRF,VBCRetPrev,VRetPrev
X01|X|ModFrete
X03|X03|XNome,IE,XEnder,XMun,UF
X03|X04|CNPJ
X03|X05|CPF
X11|X11|VServ,VBCRet,PICMSRet,VICMSRet,CFOP,CMunFG
X18|X18|Placa,UF,RNTC
X22|X22|Placa,UF,RNTC
X25a|X25a|Vagao
X25b|X25b|Balsa
X26|X26|QVol,Esp,Marca,NVol,PesoL,PesoB
X26|X33|NLacre
Y01|Y
Y02|Y02|NFat,VOrig,VDesc,VLiq
Y07|Y07|NDup,DVenc,VDup
YA01|YA
YA01a|YA01|indPag,tPag,vPag
YA04|YA04|CNPJ,tBand,cAut
YA09|YA09|vTroco
Z01|Z|InfAdFisco,InfCpl
Z04|Z04|XCampo,XTexto
Z07|Z07|XCampo,XTexto
Z10|Z10|NProc,IndProc
ZA|ZA|UFSaidaPais,XLocExporta,XLocDespacho
ZB|ZB|XNEmp,XPed,XCont
ZC|ZC|Safra,Ref,QTotMes,QTotAnt,QTotGer,VFor,VTotDed,VLiqFor
ZC04|ZC04|Dia,Qtde
ZC10|ZC10|XDed,VDed
ZD01|ZD01|CNPJ,xContato,email,fone
ZD07|ZD07|idCSRT,hashCSRT)";

// Turns the 4.00 table into the 3.10 one. Each "-" line must repeat the 4.00 line character for
// character, so a change to a 4.00 line named here has to be made here too. Replacements follow a
// whole block of removals, which works because the removed lines are neighbours and the place ends
// up where the block began. A removal with no replacement, such as F02b, means the record does not
// exist in 3.10.
const char* const kMudancas310 = R"(-B01|A|=4.00,=^id^
-B01|B|cUF,cNF,NatOp,mod,serie,nNF,dhEmi,dhSaiEnt,tpNF,idDest,cMunFG,tpImp,tpEmis,CDV,tpAmb,finNFe,indFinal,indPres,procEmi,verProc,dhCont,xJust
+B01|A|=3.10,=^id^
+B01|B|cUF,cNF,NatOp,indPag,mod,serie,nNF,dhEmi,dhSaiEnt,tpNF,idDest,cMunFG,tpImp,tpEmis,CDV,tpAmb,finNFe,indFinal,indPres,procEmi,verProc,dhCont,xJust
-F01|F|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF,CEP,CPais,XPais,Fone,Email,IE
+F01|F|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF
-F01|F02b|XNome
-G01|G|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF,CEP,CPais,XPais,Fone,Email,IE
+G01|G|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF
-G01|G02b|XNome
-I01|I|CProd,CEAN,XProd,NCM,EXTIPI,CFOP,UCom,QCom,VUnCom,VProd,CEANTrib,UTrib,QTrib,VUnTrib,VFrete,VSeg,VDesc,VOutro,indTot,xPed,nItemPed,nFCI,indEscala,CNPJFab,cBenef
+I01|I|CProd,CEAN,XProd,NCM,EXTIPI,CFOP,UCom,QCom,VUnCom,VProd,CEANTrib,UTrib,QTrib,VUnTrib,VFrete,VSeg,VDesc,VOutro,indTot,xPed,nItemPed,nFCI
-I80|I80|nLote,qLote,dFab,dVal,cAgreg
-K01|K|cProdANVISA,xMotivoIsencao,vPMC
+K01|K|NLote,QLote,DFab,DVal,VPMC
-LA|LA|cProdANP,descANP,pGLP,pGNn,pGNi,vPart,CODIF,qTemp,UFCons
+LA|LA|CProdANP,pMixGN,CODIF,QTemp,UFCons
-LA11|LA11|nBico,nBomba,nTanque,vEncIni,vEncFin
-N02|N02|Orig,CST,ModBC,VBC,PICMS,VICMS,pFCP,vFCP
-N03|N03|Orig,CST,ModBC,VBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST
-N04|N04|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,VICMSDeson,MotDesICMS
-N05|N05|Orig,CST,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST,VICMSDeson,MotDesICMS
+N02|N02|Orig,CST,ModBC,VBC,PICMS,VICMS
+N03|N03|Orig,CST,ModBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST
+N04|N04|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,VICMSDeson,MotDesICMS
+N05|N05|Orig,CST,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,VICMSDeson,MotDesICMS
-N07|N07|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMSOp,PDif,VICMSDif,VICMS,vBCFCP,pFCP,vFCP
-N08|N08|Orig,CST,VBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet
-N09|N09|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST,VICMSDeson,MotDesICMS
-N10|N10|Orig,CST,ModBC,VBC,PRedBC,PICMS,VICMS,vBCFCP,pFCP,vFCP,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,vBCFCPST,pFCPST,vFCPST,VICMSDeson,MotDesICMS
+N07|N07|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMSOp,PDif,VICMSDif,VICMS
+N08|N08|Orig,CST,VBCSTRet,VICMSSTRet
+N09|N09|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,VICMSDeson,MotDesICMS
+N10|N10|Orig,CST,ModBC,VBC,PRedBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,VICMSDeson,MotDesICMS
-N10b|N10b|Orig,CST,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,vBCSTDest,vICMSSTDest,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet
+N10b|N10b|Orig,CST,vBCSTRet,vICMSSTRet,vBCSTDest,vICMSSTDest
-N10e|N10e|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,pCredSN,vCredICMSSN
-N10f|N10f|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST
-N10g|N10g|Orig,CSOSN,vBCSTRet,pST,vICMSSubstituto,vICMSSTRet,vBCFCPSTRet,pFCPSTRet,vFCPSTRet,pRedBCEfet,vBCEfet,pICMSEfet,vICMSEfet
-N10h|N10h|Orig,CSOSN,modBC,vBC,pRedBC,pICMS,vICMS,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,vBCFCPST,pFCPST,vFCPST,pCredSN,vCredICMSSN
-NA|NA|vBCUFDest,vBCFCPUFDest,pFCPUFDest,pICMSUFDest,pICMSInter,pICMSInterPart,vFCPUFDest,vICMSUFDest,vICMSUFRemet
-O01|O|CNPJProd,CSelo,QSelo,CEnq
+N10e|N10e|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,pCredSN,vCredICMSSN
+N10f|N10f|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST
+N10g|N10g|Orig,CSOSN,vBCSTRet,vICMSSTRet
+N10h|N10h|Orig,CSOSN,modBC,vBC,pRedBC,pICMS,vICMS,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,pCredSN,vCredICMSSN
+NA|NA|vBCUFDest,pFCPUFDest,pICMSUFDest,pICMSInter,pICMSInterPart,vFCPUFDest,vICMSUFDest,vICMSUFRemet
+O01|O|ClEnq,CNPJProd,CSelo,QSelo,CEnq
-R01|R02|VBC,PPIS,VPIS
-R01|R04|QBCProd,VAliqProd,VPIS
+R01|R02|VBC,PPIS
+R01|R04|QBCProd,VAliqProd
-U50|UA|PDevol
-U60|UA3|vIPIDevol
+UA|UA|ImpostoDevol,PDevol,IPI,VIPIDevol
-W02|W02|vBC,vICMS,vICMSDeson,vFCP,vBCST,vST,vFCPST,vFCPSTRet,vProd,vFrete,vSeg,vDesc,vII,vIPI,vIPIDevol,vPIS,vCOFINS,vOutro,vNF,vTotTrib
+W02|W02|vBC,vICMS,vICMSDeson,vBCST,vST,vProd,vFrete,vSeg,vDesc,vII,vIPI,vPIS,vCOFINS,vOutro,vNF,vTotTrib
-X22|X22|Placa,UF,RNTC
-X25a|X25a|Vagao
-X25b|X25b|Balsa
+X22|X22|Placa,UF,RNTC,Vagao,Balsa
-YA01|YA
-YA01a|YA01|indPag,tPag,vPag
-YA04|YA04|CNPJ,tBand,cAut
-YA09|YA09|vTroco
+YA|YA|TPag,VPag,Card,CNPJ,TBand,CAut
-ZD01|ZD01|CNPJ,xContato,email,fone
-ZD07|ZD07|idCSRT,hashCSRT)";

// Works on the finished 3.10 table, not on 4.00, which is why it removes "=3.10" and the 3.10 form
// of X22 with Vagao and Balsa. Slot order can differ as well as slot names: X03 has UF before XMun
// here and after it in the newer versions. Callers that pass fields by name do not notice this,
// but anything reading by position does.
const char* const kMudancas200 = R"(-B|NOTA FISCAL|=1
-B01|A|=3.10,=^id^
-B01|B|cUF,cNF,NatOp,indPag,mod,serie,nNF,dhEmi,dhSaiEnt,tpNF,idDest,cMunFG,tpImp,tpEmis,CDV,tpAmb,finNFe,indFinal,indPres,procEmi,verProc,dhCont,xJust
-BA|BA02|refNFe
-BA03|BA03|cUF,AAMM,CNPJ,Mod,serie,nNF
-BA10|BA10|cUF,AAMM,IE,Mod,serie,nNF,refCTe
-BA13|BA13|CNPJ
-BA14|BA14|CPF
-BA20|BA20|mod,nECF,nCOO
+B01|NOTA FISCAL|=1
+B01|A|=2.00,=^id^
+B01|B|cUF,cNF,NatOp,indPag,mod,serie,nNF,dEmi,dSaiEnt,hSaiEnt,tpNF,cMunFG,TpImp,TpEmis,CDV,TpAmb,FinNFe,ProcEmi,VerProc,dhCont,xJust
+B12a|B13|refNFe
+B14|B14|cUF,AAMM,CNPJ,Mod,serie,nNF
+B20a|B20a|cUF,AAMM,IE,Mod,serie,nNF
+B20d|B20d|CNPJ
+B20e|B20e|CPF
+B20i|B20i|refCTe
+B20j|B20j|mod,nECF,nCOO
-E01|E|XNome,indIEDest,IE,ISUF,IM,EMAIL
+E01|E|XNome,IE,ISUF,EMAIL
-E01|E03a|idEstrangeiro
-G01|GA02|CNPJ
-G01|GA03|CPF
-I05A|I05a|NVE
-I05c|I05c|CEST
-I18|I18|NDI,DDI,XLocDesemb,UFDesemb,DDesemb,tpViaTransp,vAFRMM,tpIntermedio,CNPJ,UFTerceiro,CExportador
-I25|I25|NAdicao,NSeqAdic,CFabricante,VDescDI,nDraw
-I50|I50|nDraw
-I52|I52|nRE,chNFe,qExport
-J01|JA|tpOp,chassi,cCor,xCor,pot,Cilin,pesoL,pesoB,NSerie,TpComb,NMotor,CMT,Dist,AnoMod,AnoFab,TpPint,TpVeic,EspVeic,VIN,CondVeic,CMod,cCorDENATRAN,lota,tpRest
+I18|I18|NDI,DDI,XLocDesemb,UFDesemb,DDesemb,CExportador
+I25|I25|NAdicao,NSeqAdic,CFabricante,VDescDI
+J01|J|tpOp,chassi,cCor,xCor,pot,Cilin,pesoL,pesoB,NSerie,TpComb,NMotor,CMT,Dist,AnoMod,AnoFab,TpPint,TpVeic,EspVeic,VIN,CondVeic,CMod,cCorDENATRAN,lota,tpRest
-L01|L|TpArma,NSerie,NCano,Descr
-LA|LA|CProdANP,pMixGN,CODIF,QTemp,UFCons
-LA07|LA07|QBCProd,VAliqProd,VCIDE
-LB|LB|nRECOPI
+L00|L|TpArma,NSerie,NCano,Descr
+L01|L01|CProdANP,CODIF,QTemp,UFCons
+L105|L105|QBCProd,VAliqProd,VCIDE
+L109|L109|VBCICMS,VICMS,VBCICMSST,VICMSST
+L114|L114|VBCICMSSTDest,VICMSSTDest
+L117|L117|VBCICMSSTCons,VICMSSTCons,UFCons
-N04|N04|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,VICMSDeson,MotDesICMS
-N05|N05|Orig,CST,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,VICMSDeson,MotDesICMS
-N06|N06|Orig,CST,vICMSDeson,MotDesICMS
-N07|N07|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMSOp,PDif,VICMSDif,VICMS
+N04|N04|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS
+N05|N05|Orig,CST,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST
+N06|N06|Orig,CST
+N07|N07|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS
-N09|N09|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,VICMSDeson,MotDesICMS
-N10|N10|Orig,CST,ModBC,VBC,PRedBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,VICMSDeson,MotDesICMS
-N10a|N10a|Orig,CST,ModBC,VBC,PRedBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,pBCOp,UFST
+N09|N09|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST
+N10|N10|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST
+N10a|N10a|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,pBCOp,UFST
-N10g|N10g|Orig,CSOSN,vBCSTRet,vICMSSTRet
+N10g|N10g|Orig,CSOSN,modBCST,vBCSTRet,vICMSSTRet
-NA|NA|vBCUFDest,pFCPUFDest,pICMSUFDest,pICMSInter,pICMSInterPart,vFCPUFDest,vICMSUFDest,vICMSUFRemet
-O07|O10|VBC,PIPI,VIPI
-O07|O11|QUnid,VUnid,VIPI
+O07|O10|VBC,PIPI
+O07|O11|QUnid,VUnid
-Q05|Q07|VBC,PPIS,VPIS
+Q05|Q07|VBC,PPIS
-U01|U|VBC,VAliq,VISSQN,CMunFG,CListServ,VDeducao,VOutro,VDescIncond,VDescCond,VISSRet,IndISS,CServico,CMun,CPais,NProcesso,IndIncentivo
-UA|UA|ImpostoDevol,PDevol,IPI,VIPIDevol
+U01|U|VBC,VAliq,VISSQN,CMunFG,CListServ,CSitTrib
-W02|W02|vBC,vICMS,vICMSDeson,vBCST,vST,vProd,vFrete,vSeg,vDesc,vII,vIPI,vPIS,vCOFINS,vOutro,vNF,vTotTrib
-W04c|W04c|vFCPUFDest
-W04e|W04e|vICMSUFDest
-W04g|W04g|vICMSUFRemet
-W17|W17|VServ,VBC,VISS,VPIS,VCOFINS,dCompet,vDeducao,vOutro,vDescIncond,vDescCond,vISSRet,cRegTrib
+W02|W02|VBC,VICMS,VBCST,VST,VProd,VFrete,VSeg,VDesc,VII,VIPI,VPIS,VCOFINS,VOutro,VNF,VTotTrib
+W17|W17|VServ,VBC,VISS,VPIS,VCOFINS
-X03|X03|XNome,IE,XEnder,XMun,UF
+X03|X03|XNome,IE,XEnder,UF,XMun
-X22|X22|Placa,UF,RNTC,Vagao,Balsa
+X22|X22|Placa,UF,RNTC
-X26|X33|NLacre
+X33|X33|NLacre
-YA|YA|TPag,VPag,Card,CNPJ,TBand,CAut
-ZA|ZA|UFSaidaPais,XLocExporta,XLocDespacho
-ZB|ZB|XNEmp,XPed,XCont
-ZC|ZC|Safra,Ref,QTotMes,QTotAnt,QTotGer,VFor,VTotDed,VLiqFor
-ZC04|ZC04|Dia,Qtde
-ZC10|ZC10|XDed,VDed
+ZA01|ZA|UFEmbarq,XLocEmbarq
+ZB01|ZB|XNEmp,XPed,XCont)";

// Works on the finished 2.00 table. Lines not named here carry over, so L105 to L117, added for
// 2.00, are also part of 1.10. CNPJ moves from the separate records F02 and G02 into the first
// slot of F and G, so a caller must pass it with those records in this version.
const char* const kMudancas110 = R"(-B01|A|=2.00,=^id^
-B01|B|cUF,cNF,NatOp,indPag,mod,serie,nNF,dEmi,dSaiEnt,hSaiEnt,tpNF,cMunFG,TpImp,TpEmis,CDV,TpAmb,FinNFe,ProcEmi,VerProc,dhCont,xJust
+B01|A|=1.10,=^id^
+B01|B|cUF,cNF,NatOp,indPag,mod,serie,nNF,dEmi,dSaiEnt,tpNF,cMunFG,TpImp,TpEmis,CDV,TpAmb,FinNFe,ProcEmi,VerProc
-B20a|B20a|cUF,AAMM,IE,Mod,serie,nNF
-B20d|B20d|CNPJ
-B20e|B20e|CPF
-B20i|B20i|refCTe
-B20j|B20j|mod,nECF,nCOO
-C01|C|XNome,XFant,IE,IEST,IM,CNAE,CRT
+C01|C|XNome,XFant,IE,IEST,IM,CNAE
-E01|E|XNome,IE,ISUF,EMAIL
+E01|E|XNome,IE,ISUF
-F01|F|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF
-F01|F02|CNPJ
-F01|F02a|CPF
-G01|G|XLgr,Nro,XCpl,XBairro,CMun,XMun,UF
-G01|G02|CNPJ
-G01|G02a|CPF
+F01|F|CNPJ,XLgr,Nro,XCpl,XBairro,CMun,XMun,UF
+G01|G|CNPJ,XLgr,Nro,XCpl,XBairro,CMun,XMun,UF
-I01|I|CProd,CEAN,XProd,NCM,EXTIPI,CFOP,UCom,QCom,VUnCom,VProd,CEANTrib,UTrib,QTrib,VUnTrib,VFrete,VSeg,VDesc,VOutro,indTot,xPed,nItemPed,nFCI
+I01|I|CProd,CEAN,XProd,NCM,EXTIPI,Genero,CFOP,UCom,QCom,VUnCom,VProd,CEANTrib,UTrib,QTrib,VUnTrib,VFrete,VSeg,VDesc
-J01|J|tpOp,chassi,cCor,xCor,pot,Cilin,pesoL,pesoB,NSerie,TpComb,NMotor,CMT,Dist,AnoMod,AnoFab,TpPint,TpVeic,EspVeic,VIN,CondVeic,CMod,cCorDENATRAN,lota,tpRest
+J01|J|TpOp,Chassi,CCor,XCor,Pot,CM3,PesoL,PesoB,NSerie,TpComb,NMotor,CMKG,Dist,RENAVAM,AnoMod,AnoFab,TpPint,TpVeic,EspVeic,VIN,CondVeic,CMod
-L01|L01|CProdANP,CODIF,QTemp,UFCons
+L01|L01|CProdANP,CODIF,QTemp
-N08|N08|Orig,CST,VBCSTRet,VICMSSTRet
+N08|N08|Orig,CST,VBCST,VICMSST
-N10|N10|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST
-N10a|N10a|Orig,CST,ModBC,PRedBC,VBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST,pBCOp,UFST
-N10b|N10b|Orig,CST,vBCSTRet,vICMSSTRet,vBCSTDest,vICMSSTDest
-N10c|N10c|Orig,CSOSN,pCredSN,vCredICMSSN
-N10d|N10d|Orig,CSOSN
-N10e|N10e|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,pCredSN,vCredICMSSN
-N10f|N10f|Orig,CSOSN,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST
-N10g|N10g|Orig,CSOSN,modBCST,vBCSTRet,vICMSSTRet
-N10h|N10h|Orig,CSOSN,modBC,vBC,pRedBC,pICMS,vICMS,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST,pCredSN,vCredICMSSN
+N10|N10|Orig,CST,ModBC,VBC,PRedBC,PICMS,VICMS,ModBCST,PMVAST,PRedBCST,VBCST,PICMSST,VICMSST
-U01|U|VBC,VAliq,VISSQN,CMunFG,CListServ,CSitTrib
+U01|U|VBC,VAliq,VISSQN,CMunFG,CListServ
-Z07|Z07|XCampo,XTexto)";

// Splits a table into lines. Skipping empty parts matters for change lists: aplica treats whatever
// does not start with "-" as an addition, so a blank line would put an empty record into the
// table.
QStringList linhas(const char* texto) { return QString::fromUtf8(texto).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// Applies a change list: a removed line marks the place where the following added lines go.
QStringList aplica(QStringList base, const char* mudancas)
{
    // Until a removal matches, additions go to the end of the table. Each of the three lists
    // starts with a removal, so this start value counts only if that removal finds nothing.
    int lugar = base.size();
    for (const QString& m : linhas(mudancas)) {
        const QString linha = m.mid(1);
        if (m.startsWith(QLatin1Char('-'))) {
            // The whole line is compared, case included, and the first equal line is taken. If
            // there is no match, the place stays where the previous change left it, and additions
            // meant for this line land there.
            const int p = base.indexOf(linha);
            if (p < 0)
                continue;   // the tables are checked by the tests; a missing line changes nothing
            base.removeAt(p);
            // After the removal, index p holds the line that followed the removed one, so
            // inserting at p puts the replacement exactly where the old line stood.
            lugar = p;
        } else {
            // Moving the place on after each insert keeps added lines in their written order. For
            // 3.10, records A and B at indexes 1 and 2 are both removed at index 1; the new A then
            // goes in at 1 and the new B at 2. Without the increment, B would end up before A.
            base.insert(lugar++, linha);
        }
    }
    return base;
}

// Expands a compact line into its layout form: the key in angle brackets, the record code, then
// one "|" part per slot. "B01|A|=4.00,=^id^" becomes "<B01>   A|4.00|^id^".
QString formata(const QString& compacta)
{
    const QStringList partes = compacta.split(QLatin1Char('|'));
    QString r = QLatin1Char('<') + partes.value(0) + QLatin1Char('>');
    // Pads the bracketed key to 8 characters so the record codes line up in one column. The
    // longest keys, such as YA01a, take 7 with their brackets, so at least one space remains; a
    // longer key would not be cut but would push the code to the right.
    r = r.leftJustified(8, QLatin1Char(' ')) + partes.value(1);
    // A line with two parts has no slots, as "Q01|Q" gives "<Q01>   Q". "N01|N|" has an empty
    // third part, which splits into one empty name and so still yields a slot.
    if (partes.size() > 2) {
        for (const QString& campo : partes[2].split(QLatin1Char(','))) {
            // A fixed value is written without its "=" and without a mark. The character 0xA8
            // after a name tells a slot to be filled from literal text, and an empty name gets the
            // mark too.
            if (campo.startsWith(QLatin1Char('=')))
                r += QLatin1Char('|') + campo.mid(1);
            else
                r += QLatin1Char('|') + campo + QChar(0xA8);
        }
    }
    return r;
}

// Builds all four tables on the first call and returns the same vector afterwards. Initialisation
// of a local static is thread-safe in C++, and the tables are const from then on, so references
// into them stay valid while the program runs.
const std::vector<QStringList>& tabelas()
{
    static const std::vector<QStringList> t = [] {
        const QStringList v400 = linhas(kLayout400);
        // The order of these three steps is fixed, since each list is written against the result
        // of the step before. Applying the 2.00 list to v400 would leave many removals unmatched
        // and mix lines of two versions.
        const QStringList v310 = aplica(v400, kMudancas310);
        const QStringList v200 = aplica(v310, kMudancas200);
        const QStringList v110 = aplica(v200, kMudancas110);
        // Oldest first, in the same order as the list in indiceDaVersao. A new version has to be
        // added at the same position in both.
        return std::vector<QStringList>{v110, v200, v310, v400};
    }();
    return t;
}

// Gives the position of a version in tabelas(), or -1 for an unknown one. The text must match
// exactly, so "4.0" is unknown. Callers have to test for a negative result before using it as an
// index, because the conversion to size_t would make it huge.
int indiceDaVersao(const QString& versao)
{
    static const QStringList versoes{QStringLiteral("1.10"), QStringLiteral("2.00"), QStringLiteral("3.10"),
                                     QStringLiteral("4.00")};
    return int(versoes.indexOf(versao));
}

} // namespace

// Writes one record line from named values. The version's slot list decides the position of each
// value, so `campos` may come in any order. Throws std::invalid_argument for an unknown version,
// for a record the version does not have, and for a field without a slot unless its name starts
// with "?".
QString RegistroTXTNFe(const QString& versao, const QString& registro, const QList<QPair<QString, QString>>& campos)
{
    // Per version, each record's slots by its code in upper case (the first line of a code, as the reader takes it).
    static const std::vector<QHash<QString, QStringList>> porCodigo = [] {
        std::vector<QHash<QString, QStringList>> r;
        for (const QStringList& tabela : tabelas()) {
            QHash<QString, QStringList> h;
            for (const QString& linha : tabela) {
                const QStringList partes = linha.split(QLatin1Char('|'));
                // The index uses the record code, the second part, because the first part is
                // shared: C, C02 and C02a all stand under C01. Upper case lets a lookup for "c02A"
                // find C02a.
                const QString codigo = partes.value(1).toUpper();
                if (!h.contains(codigo))
                    h.insert(codigo, partes.size() > 2 ? partes[2].split(QLatin1Char(',')) : QStringList());
            }
            // Entries are added in the order of tabelas(), so the index from indiceDaVersao is
            // valid for this vector as well.
            r.push_back(h);
        }
        return r;
    }();
    const int v = indiceDaVersao(versao);
    if (v < 0)
        throw std::invalid_argument("versão de leiaute TXT desconhecida: " + versao.toStdString());
    // Whether a record exists depends on the version: YA01 is found in 4.00 alone, and BA02 in
    // 3.10 and 4.00, while 2.00 and 1.10 have B13 for refNFe.
    const auto achado = porCodigo[size_t(v)].constFind(registro.toUpper());
    if (achado == porCodigo[size_t(v)].cend())
        throw std::invalid_argument(QStringLiteral("registro %1 fora do leiaute TXT %2").arg(registro, versao).toStdString());
    const QStringList& vagas = *achado;
    QStringList valores(vagas.size());
    // Fixed slots start with their literal value, so record A has its version number without the
    // caller passing it. The remaining slots start empty and stay so if no field names them.
    for (int i = 0; i < vagas.size(); ++i)
        if (vagas[i].startsWith(QLatin1Char('=')))
            valores[i] = vagas[i].mid(1);
    // Highest slot that a field has filled; -1 means none. Fixed values do not raise it, so they
    // are written only when a field at or after their position is given.
    int ultimo = -1;
    for (const auto& [nome, valor] : campos) {
        // A leading "?" marks a field that some versions lack. "?indPag" in record B is written
        // for 3.10 and skipped for 4.00, whereas plain "indPag" throws for 4.00.
        const bool opcional = nome.startsWith(QLatin1Char('?'));
        const QStringView n = opcional ? QStringView(nome).mid(1) : QStringView(nome);
        // The identifier slot is stored as the placeholder "=^id^", which no ordinary field name
        // equals, so the name "Id" is matched to it separately.
        const bool identificador = n.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0;
        int i = 0;
        // Names are compared without regard to case because the tables mix spellings, such as
        // "VBC" in one record and "vBC" in another. The first matching slot is taken.
        while (i < vagas.size() && vagas[i].compare(n, Qt::CaseInsensitive) != 0 && !(identificador && vagas[i] == QLatin1String("=^id^")))
            ++i;
        if (i == vagas.size()) {
            if (opcional)
                continue;
            throw std::invalid_argument(QStringLiteral("campo %1 fora do registro %2 do leiaute TXT %3").arg(n, registro, versao).toStdString());
        }
        // A field given twice keeps its last value. An empty value still counts as given: it
        // raises `ultimo`, so its empty slot is written. For record A in 4.00, "Id" matches slot 1
        // and replaces "^id^", giving "A|4.00|" followed by the identifier and "|".
        valores[i] = valor;
        ultimo = std::max(ultimo, i);
    }
    // The code is written as the caller spelled it; the upper-case form served the lookup alone.
    QString r = registro;
    // Slots after the last given field are left out, but gaps before it are kept so that positions
    // hold. With BA20 and its slots mod, nECF, nCOO, giving mod "2D" and nCOO "5" yields
    // "BA20|2D||5|", while mod alone yields "BA20|2D|".
    for (int i = 0; i <= ultimo; ++i)
        r += QLatin1Char('|') + valores[i];
    // The closing "|" is written in every case, so a record with no fields given, such as Q, comes
    // out as "Q|".
    return r + QLatin1Char('|');
}

// Appends one layout line to `texto` and keeps what is already there, so a layout is built by
// calling it once per line in table order.
void IncluirLinhaLayoutTXT(const QString& linha, QString& texto)
{
    // The whole line goes to upper case, key and placeholder included: "vPag" becomes "VPAG" and
    // "^id^" becomes "^ID^". Code that searches the layout text has to use the upper-case forms.
    texto += linha.toUpper();
    texto += QLatin1String("\n\r");
}

// Returns the complete layout of one version, formatted line by line. The text is built anew on
// each call; only the tables behind it are kept.
QString LayoutTXTNFe(const QString& versao)
{
    const int i = indiceDaVersao(versao);
    // An unknown version gives an empty text here, unlike RegistroTXTNFe, which throws, so the
    // caller has to check for an empty result.
    if (i < 0)
        return QString();
    QString texto;
    for (const QString& linha : tabelas()[size_t(i)])
        IncluirLinhaLayoutTXT(formata(linha), texto);
    return texto;
}

} // namespace nfe
