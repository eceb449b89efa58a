#include "fiscal/nfe/leitura/NFeR.h"

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/codes/Validacao.h"

#include <stdexcept>

namespace nfe {

namespace {

Currency dinheiro(TLeitor& l, const char* tag) { return Currency::deDouble(l.Numero(QLatin1String(tag))); }
QString texto(TLeitor& l, const char* tag) { return l.Texto(QLatin1String(tag)); }
int inteiro(TLeitor& l, const char* tag) { return l.Inteiro(QLatin1String(tag)); }

template <typename E>
E codigo(TLeitor& l, const char* tag, E (*conv)(bool&, const QString&))
{
    bool ok = false;
    return conv(ok, l.Texto(QLatin1String(tag)));
}

} // namespace

void TNFeR::lerEndereco(TEndereco& e)
{
    TLeitor& l = Leitor;
    e.xLgr = texto(l, "xLgr");
    e.nro = texto(l, "nro");
    e.xCpl = texto(l, "xCpl");
    e.xBairro = texto(l, "xBairro");
    e.cMun = inteiro(l, "cMun");
    e.xMun = texto(l, "xMun");
    e.UF = texto(l, "UF");
    e.CEP = inteiro(l, "CEP");
    e.cPais = inteiro(l, "cPais");
    if (e.cPais == 0)
        e.cPais = 1058;
    e.xPais = texto(l, "xPais");
    if (e.xPais.isEmpty())
        e.xPais = QStringLiteral("BRASIL");
    e.fone = texto(l, "fone");
}

bool TNFeR::LerXml()
{
    TLeitor& l = Leitor;
    l.Grupo = l.Arquivo;
    const QString id = l.LerAtributo(QStringLiteral("Id="), QStringLiteral("infNFe"));
    if (SoNumeros(id).isEmpty())
        throw std::runtime_error("Não encontrei o atributo: Id");
    NFe.infNFe.ID = id;
    bool ok = false;
    const double versao = QString(l.LerAtributo(QStringLiteral("versao="), QStringLiteral("infNFe"))).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw std::runtime_error("Não encontrei o atributo: versao");
    NFe.infNFe.Versao = versao;
    const bool v3 = versao >= 3.0 - 1e-9, v4 = versao >= 4.0 - 1e-9;

    if (!l.ExtrairGrupo(1, QStringLiteral("ide")).isEmpty()) {
        TIde& ide = NFe.ide;
        ide.cUF = inteiro(l, "cUF");
        ide.cNF = inteiro(l, "cNF");
        if (ide.cNF == 0)
            ide.cNF = -2;
        ide.natOp = texto(l, "natOp");
        ide.indPag = codigo(l, "indPag", TextoParaIndicadorPagamento);
        ide.modelo = inteiro(l, "mod");
        ide.serie = inteiro(l, "serie");
        ide.nNF = inteiro(l, "nNF");
        if (v3) {
            ide.dEmi = l.DataHora(QStringLiteral("dhEmi"));
            ide.dSaiEnt = l.DataHora(QStringLiteral("dhSaiEnt"));
        } else {
            ide.dEmi = l.LerCampo(TFormatoCampo::fcData, QStringLiteral("dEmi")).toDouble();
            ide.dSaiEnt = l.LerCampo(TFormatoCampo::fcData, QStringLiteral("dSaiEnt")).toDouble();
            ide.hSaiEnt = l.LerCampo(TFormatoCampo::fcHora, QStringLiteral("hSaiEnt")).toDouble();
        }
        ide.tpNF = codigo(l, "tpNF", TextoParaTipoNF);
        if (v3)
            ide.idDest = codigo(l, "idDest", TextoParaDestinoOperacao);
        ide.cMunFG = inteiro(l, "cMunFG");
        ide.tpImp = codigo(l, "tpImp", TextoParaTipoImpressao);
        ide.tpEmis = codigo(l, "tpEmis", TextoParaTipoEmissao);
        ide.cDV = inteiro(l, "cDV");
        ide.tpAmb = codigo(l, "tpAmb", TextoParaTipoAmbiente);
        ide.finNFe = codigo(l, "finNFe", TextoParaFinalidadeEmissao);
        if (v3) {
            ide.indFinal = codigo(l, "indFinal", TextoParaConsumidorFinal);
            ide.indPres = codigo(l, "indPres", TextoParaPresencaComprador);
        }
        if (v4)
            ide.indIntermed = codigo(l, "indIntermed", TextoParaIndicadorIntermediador);
        ide.procEmi = codigo(l, "procEmi", TextoParaProcessoEmissao);
        ide.verProc = texto(l, "verProc");
        ide.dhCont = l.DataHora(QStringLiteral("dhCont"));
        ide.xJust = texto(l, "xJust");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("emit")).isEmpty()) {
        TEmit& e = NFe.Emit;
        e.CNPJCPF = l.LerCNPJouCPF();
        e.xNome = texto(l, "xNome");
        e.xFant = texto(l, "xFant");
        e.IE = texto(l, "IE");
        e.IEST = texto(l, "IEST");
        e.IM = texto(l, "IM");
        e.CNAE = texto(l, "CNAE");
        e.CRT = codigo(l, "CRT", TextoParaCRT);
        if (!l.ExtrairGrupo(2, QStringLiteral("enderEmit")).isEmpty())
            lerEndereco(e.enderEmit);
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("dest")).isEmpty()) {
        TDest& d = NFe.dest;
        d.CNPJCPF = l.LerCNPJouCPF();
        if (v3)
            d.idEstrangeiro = texto(l, "idEstrangeiro");
        d.xNome = texto(l, "xNome");
        if (v3)
            d.indIEDest = codigo(l, "indIEDest", TextoParaIndicadorIEDest);
        d.IE = texto(l, "IE");
        d.ISUF = texto(l, "ISUF");
        if (v3)
            d.IM = texto(l, "IM");
        d.email = texto(l, "email");
        if (!l.ExtrairGrupo(2, QStringLiteral("enderDest")).isEmpty())
            lerEndereco(d.enderDest);
    } else {
        bool ok2 = false;
        NFe.dest.indIEDest = TextoParaIndicadorIEDest(ok2, QStringLiteral("9"));
    }
    NFe.autXML.Clear();
    for (int k = 1; !l.ExtrairGrupo(1, QStringLiteral("autXML"), QString(), k).isEmpty(); ++k)
        NFe.autXML.New().CNPJCPF = l.LerCNPJouCPF();

    lerItens();

    if (!l.ExtrairGrupo(1, QStringLiteral("total")).isEmpty() && !l.ExtrairGrupo(2, QStringLiteral("ICMSTot")).isEmpty()) {
        TICMSTot& t = NFe.total.ICMSTot;
        t.vBC = dinheiro(l, "vBC");
        t.vICMS = dinheiro(l, "vICMS");
        t.vICMSDeson = dinheiro(l, "vICMSDeson");
        t.vFCPUFDest = dinheiro(l, "vFCPUFDest");
        t.vICMSUFDest = dinheiro(l, "vICMSUFDest");
        t.vICMSUFRemet = dinheiro(l, "vICMSUFRemet");
        t.vFCP = dinheiro(l, "vFCP");
        t.vBCST = dinheiro(l, "vBCST");
        t.vST = dinheiro(l, "vST");
        t.vFCPST = dinheiro(l, "vFCPST");
        t.vFCPSTRet = dinheiro(l, "vFCPSTRet");
        t.vProd = dinheiro(l, "vProd");
        t.vFrete = dinheiro(l, "vFrete");
        t.vSeg = dinheiro(l, "vSeg");
        t.vDesc = dinheiro(l, "vDesc");
        t.vII = dinheiro(l, "vII");
        t.vIPI = dinheiro(l, "vIPI");
        t.vIPIDevol = dinheiro(l, "vIPIDevol");
        t.vPIS = dinheiro(l, "vPIS");
        t.vCOFINS = dinheiro(l, "vCOFINS");
        t.vOutro = dinheiro(l, "vOutro");
        t.vNF = dinheiro(l, "vNF");
        t.vTotTrib = dinheiro(l, "vTotTrib");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("transp")).isEmpty()) {
        NFe.transp.modFrete = codigo(l, "modFrete", TextoParaModalidadeFrete);
        NFe.transp.vagao = texto(l, "vagao");
        NFe.transp.balsa = texto(l, "balsa");
    }
    if (v3) {
        NFe.pag.Clear();
        if (v4 && !l.ExtrairGrupo(1, QStringLiteral("pag")).isEmpty())
            NFe.pag.vTroco = dinheiro(l, "vTroco");
        const QString grupo = v4 ? QStringLiteral("detPag") : QStringLiteral("pag");
        for (int k = 1; !l.ExtrairGrupo(1, grupo, QString(), k).isEmpty(); ++k) {
            TpagCollectionItem& p = NFe.pag.New();
            p.indPag = codigo(l, "indPag", TextoParaIndicadorPagamento);
            p.tPag = codigo(l, "tPag", TextoParaFormaPagamento);
            p.vPag = dinheiro(l, "vPag");
            if (!l.ExtrairGrupo(2, QStringLiteral("card")).isEmpty()) {
                p.tpIntegra = codigo(l, "tpIntegra", TextoParaTipoIntegracao);
                p.CNPJ = texto(l, "CNPJ");
                p.tBand = codigo(l, "tBand", TextoParaBandeiraCartao);
                p.cAut = texto(l, "cAut");
            }
        }
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("infAdic")).isEmpty()) {
        NFe.infAdic.infAdFisco = texto(l, "infAdFisco");
        NFe.infAdic.infCpl = texto(l, "infCpl");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("infRespTec")).isEmpty()) {
        NFe.infRespTec.CNPJ = texto(l, "CNPJ");
        NFe.infRespTec.xContato = texto(l, "xContato");
        NFe.infRespTec.email = texto(l, "email");
        NFe.infRespTec.fone = texto(l, "fone");
    }
    l.Grupo = l.Arquivo;
    NFe.signature.URI = l.LerAtributo(QStringLiteral("Reference URI="));
    NFe.signature.DigestValue = texto(l, "DigestValue");
    NFe.signature.SignatureValue = texto(l, "SignatureValue");
    NFe.signature.X509Certificate = texto(l, "X509Certificate");
    if (!l.ExtrairGrupo(1, QStringLiteral("infNFeSupl")).isEmpty()) {
        QString qr = texto(l, "qrCode");
        const int c = qr.indexOf(QLatin1String("<![CDATA["));
        if (c >= 0)
            qr.remove(c, 9);
        const int f = qr.indexOf(QLatin1String("]]>"));
        if (f >= 0)
            qr.remove(f, 3);
        NFe.infNFeSupl.qrCode = qr;
        NFe.infNFeSupl.urlChave = texto(l, "urlChave");
    }
    if (!l.ExtrairGrupo(1, QStringLiteral("protNFe")).isEmpty()) {
        TProcNFe& p = NFe.procNFe;
        p.tpAmb = codigo(l, "tpAmb", TextoParaTipoAmbiente);
        p.verAplic = texto(l, "verAplic");
        p.chNFe = texto(l, "chNFe");
        p.dhRecbto = l.DataHora(QStringLiteral("dhRecbto"));
        p.nProt = texto(l, "nProt");
        p.digVal = texto(l, "digVal");
        p.cStat = inteiro(l, "cStat");
        p.xMotivo = texto(l, "xMotivo");
        p.cMsg = inteiro(l, "cMsg");
        p.xMsg = texto(l, "xMsg");
    }
    return true;
}

void TNFeR::lerItens()
{
    TLeitor& l = Leitor;
    const QString tudo = l.Arquivo;
    const QChar aspas = tudo.contains(QLatin1String("versao=\"")) ? QLatin1Char('"') : QLatin1Char('\'');
    const int ini = tudo.indexOf(QLatin1String("<det nItem="));
    NFe.det.Clear();
    if (ini < 0)
        return;
    int fim = tudo.indexOf(QLatin1String("<total"), ini);
    QString resto = tudo.mid(ini, fim < 0 ? -1 : fim - ini);
    resto.remove(QStringLiteral("\r\n"));
    while (resto.contains(QLatin1String("<det nItem="))) {
        const int f = resto.indexOf(QLatin1String("</det>"));
        if (f < 0)
            break;
        const QString item = resto.left(f + 6);
        resto = resto.mid(f + 6);
        l.Arquivo = item;
        const int a = item.indexOf(QStringLiteral("nItem=") + aspas) + 7;
        const QString numero = item.mid(a, item.indexOf(aspas, a) - a);
        bool ok = false;
        const int nItem = numero.toInt(&ok);
        if (!ok)
            throw std::runtime_error(("'" + numero + "' não é um número de item válido").toStdString());
        l.Grupo = item;
        l.ExtrairGrupo(1, QStringLiteral("det nItem=") + aspas + numero + aspas, QStringLiteral("det"));
        TDetCollectionItem& d = NFe.det.New();
        d.Prod.nItem = nItem;
        d.infAdProd = texto(l, "infAdProd");
        if (!l.ExtrairGrupo(2, QStringLiteral("prod")).isEmpty()) {
            TProd& p = d.Prod;
            p.cProd = texto(l, "cProd");
            p.cEAN = texto(l, "cEAN");
            p.xProd = texto(l, "xProd");
            p.NCM = texto(l, "NCM");
            p.CEST = texto(l, "CEST");
            p.cBenef = texto(l, "cBenef");
            p.EXTIPI = texto(l, "EXTIPI");
            p.SetCFOP(l.LerCampo(TFormatoCampo::fcNumerico, QStringLiteral("CFOP")).toString());
            p.uCom = texto(l, "uCom");
            p.qCom = dinheiro(l, "qCom");
            p.vUnCom = l.Numero(QStringLiteral("vUnCom"));
            p.vProd = dinheiro(l, "vProd");
            p.cEANTrib = texto(l, "cEANTrib");
            p.uTrib = texto(l, "uTrib");
            p.qTrib = dinheiro(l, "qTrib");
            p.vUnTrib = l.Numero(QStringLiteral("vUnTrib"));
            p.vFrete = dinheiro(l, "vFrete");
            p.vSeg = dinheiro(l, "vSeg");
            p.vDesc = dinheiro(l, "vDesc");
            p.vOutro = dinheiro(l, "vOutro");
            p.indTot = TextoParaIndicadorTotal(ok, QString::number(int(l.Numero(QStringLiteral("indTot")))));
            p.xPed = texto(l, "xPed");
            p.nItemPed = texto(l, "nItemPed");
        }
        l.Grupo = l.Nivel(1);
        if (!l.ExtrairGrupo(2, QStringLiteral("imposto")).isEmpty()) {
            d.Imposto.vTotTrib = dinheiro(l, "vTotTrib");
            if (!l.ExtrairGrupo(3, QStringLiteral("ICMS")).isEmpty()) {
                TICMS& i = d.Imposto.ICMS;
                i.orig = codigo(l, "orig", TextoParaOrigemMercadoria);
                i.CST = codigo(l, "CST", TextoParaCSTICMS);
                i.CSOSN = TextoParaCSOSN(ok, QString::number(l.Inteiro(QStringLiteral("CSOSN"))));
                i.modBC = codigo(l, "modBC", TextoParaModalidadeBC);
                i.pRedBC = dinheiro(l, "pRedBC");
                i.vBC = dinheiro(l, "vBC");
                i.pICMS = dinheiro(l, "pICMS");
                i.vICMS = dinheiro(l, "vICMS");
                i.vBCST = dinheiro(l, "vBCST");
                i.pICMSST = dinheiro(l, "pICMSST");
                i.vICMSST = dinheiro(l, "vICMSST");
                i.pCredSN = dinheiro(l, "pCredSN");
                i.vCredICMSSN = dinheiro(l, "vCredICMSSN");
            }
            l.Grupo = l.Nivel(2);
            if (!l.ExtrairGrupo(3, QStringLiteral("PIS")).isEmpty()) {
                d.Imposto.PIS.CST = codigo(l, "CST", TextoParaCSTPIS);
                d.Imposto.PIS.vBC = dinheiro(l, "vBC");
                d.Imposto.PIS.pPIS = dinheiro(l, "pPIS");
                d.Imposto.PIS.vPIS = dinheiro(l, "vPIS");
            }
            l.Grupo = l.Nivel(2);
            if (!l.ExtrairGrupo(3, QStringLiteral("COFINS")).isEmpty()) {
                d.Imposto.COFINS.CST = codigo(l, "CST", TextoParaCSTCOFINS);
                d.Imposto.COFINS.vBC = dinheiro(l, "vBC");
                d.Imposto.COFINS.pCOFINS = dinheiro(l, "pCOFINS");
                d.Imposto.COFINS.vCOFINS = dinheiro(l, "vCOFINS");
            }
        }
    }
    l.Arquivo = tudo;
}

} // namespace nfe
