/*
 * Fills sample fiscal notes with fixed data and ties a test engine to its DANFE report.
 * preencheNFe builds a complete model 55 note, with issuer, recipient, item lines, totals and
 * authorization protocol. preencheNFCe runs it first and then overwrites what differs for a model
 * 65 consumer note. Both append to the note's lists, so they expect a note with no items or
 * payments yet.
 */
#include "Amostras.h"

#include "fiscal/nfe/danfe/DFeReport.h"

using namespace nfe;

namespace amostras {

void Motor::SetDANFE(nfe::danfe::TFisDFeDANFeReport* d)
{
    danfe = d;
    // The report is told of this engine only when it doesn't already point to it, so linking a
    // linked pair again makes no further call. A null report just clears the field.
    if (d && d->FisNFe() != this) d->SetFisNFe(this);
}

namespace {

void emitente(TNFe& n)
{
    n.Emit.CNPJCPF = QStringLiteral("12345678000195");
    n.Emit.xNome = QStringLiteral("COMERCIAL BALCORA LTDA");
    n.Emit.xFant = QStringLiteral("LOJA BALCORA");
    n.Emit.IE = QStringLiteral("111222333444");
    n.Emit.CRT = TCRT::crtRegimeNormal;
    auto& a = n.Emit.enderEmit;
    a.xLgr = QStringLiteral("RUA DAS FLORES");
    a.nro = QStringLiteral("100");
    a.xBairro = QStringLiteral("CENTRO");
    a.xMun = QStringLiteral("SAO PAULO");
    a.UF = QStringLiteral("SP");
    // The CEP is held as a number, so 01001-000 loses its leading zero.
    a.CEP = 1001000;
    a.fone = QStringLiteral("1133334444");
}

} // namespace

void preencheNFe(TNFe& n, int itens, int numero)
{
    n.infNFe.Versao = 4.0;
    n.ide.cUF = 35;
    n.ide.modelo = 55;
    n.ide.serie = 1;
    n.ide.nNF = numero;
    n.ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    // Year and month appear again as 2612 in the access key below, as do the state, CNPJ, model
    // and series; change them together.
    n.ide.dEmi = EncodeDateTime(2026, 12, 10, 14, 30, 0);
    n.ide.tpNF = TTipoNF::tnSaida;
    n.ide.tpAmb = TTipoAmbiente::taHomologacao;
    emitente(n);
    // state, year and month, CNPJ, model, series, number, form of issue, code and check digit: 44 digits
    n.infNFe.ID = QStringLiteral("NFe3526121234567800019555001%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1000000010");
    n.dest.CNPJCPF = QStringLiteral("98765432000110");
    n.dest.xNome = QStringLiteral("CLIENTE DESTINATARIO S.A.");
    n.dest.IE = QStringLiteral("555666777888");
    n.dest.enderDest.xLgr = QStringLiteral("AV. BRASIL");
    n.dest.enderDest.nro = QStringLiteral("2000");
    n.dest.enderDest.xBairro = QStringLiteral("JARDIM");
    n.dest.enderDest.xMun = QStringLiteral("CAMPINAS");
    n.dest.enderDest.UF = QStringLiteral("SP");
    n.dest.enderDest.CEP = 13010000;
    Currency soma;
    for (int i = 1; i <= itens; ++i) {
        auto& d = n.det.New();
        d.Prod.nItem = i;
        d.Prod.cProd = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
        d.Prod.cEAN = QStringLiteral("SEM GTIN");
        d.Prod.xProd = QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i);
        d.Prod.NCM = QStringLiteral("84713012");
        d.Prod.CFOP = QStringLiteral("5102");
        d.Prod.uCom = QStringLiteral("UN");
        d.Prod.qCom = Currency(2);
        d.Prod.vUnCom = 10.5;
        // 2 units at 10.50 give 21.00, and 18% of that is the 3.78 of ICMS below. These are
        // literals, so a new quantity, price or rate means redoing them and the ICMS total.
        d.Prod.vProd = Currency::deCentavos(2100);
        d.Imposto.ICMS.CST = TCSTICMS::cst00;
        d.Imposto.ICMS.vBC = d.Prod.vProd;
        d.Imposto.ICMS.pICMS = Currency(18);
        d.Imposto.ICMS.vICMS = Currency::deCentavos(378);
        soma += d.Prod.vProd;
    }
    n.total.ICMSTot.vProd = soma;
    n.total.ICMSTot.vNF = soma;
    n.total.ICMSTot.vBC = soma;
    n.total.ICMSTot.vICMS = Currency::deCentavos(378 * itens);
    n.infAdic.infCpl = QStringLiteral("PEDIDO 4711;ENTREGAR NO PERIODO DA MANHA");
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("135260000012345");
    n.procNFe.dhRecbto = EncodeDateTime(2026, 12, 10, 14, 31, 5);
    n.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

void preencheNFCe(TNFe& n)
{
    preencheNFe(n, 3, 77);
    n.ide.modelo = 65;
    // The key written by preencheNFe carries model 55, so it is replaced whole, with 65 and number
    // 77.
    n.infNFe.ID = QStringLiteral("NFe3526121234567800019565001000000077") + QStringLiteral("1000000019");
    n.dest.CNPJCPF = QStringLiteral("12345678909");
    n.dest.xNome = QStringLiteral("CONSUMIDOR FINAL");
    n.det[0].Prod.vDesc = Currency(1);
    n.total.ICMSTot.vDesc = Currency(1);
    // Three items make 63.00; less the 1.00 discount on the first, the note is worth 62.00.
    n.total.ICMSTot.vNF = n.total.ICMSTot.vProd - Currency(1);
    auto& p = n.pag.New();
    p.tPag = TFormaPagamento::fpDinheiro;
    p.vPag = Currency(70);
    // Needs the total already discounted: 70.00 paid less 62.00 leaves 8.00 change.
    n.pag.vTroco = n.pag[0].vPag - n.total.ICMSTot.vNF;
    n.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35261212345678000195650010000000771100000019|2|2|1|ABCDEF0123456789");
    n.infNFeSupl.urlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
}

} // namespace amostras
