// The item half of the NF-e writer: det, prod and the product's special groups, and the tax head.

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/NFeW.h"
#include "fiscal/nfe/document/Utilitarios.h"

namespace nfe {

using namespace Qt::Literals::StringLiterals;
using F = TFormatoCampo;

namespace {
// Takes the place of the product name on item 1 of a model 65 document in the test environment;
// EscreverProduto holds the full condition.
const QString kHomologacaoProd = u"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"_s;
// Serves twice in EscreverProduto: as the filler for a blank GTIN and as the one text exempt from
// the GTIN check. Both uses must share this constant, or the filler itself would be sent to
// ValidarGTIN.
const QString kSemGTIN = u"SEM GTIN"_s;
const QString kDescItem = u"Numero do item"_s;

// Builds the text for the count alerts, so limite(8) ends in "Máximo 8". Callers pass the same
// number they compared the list size with, which keeps test and message in step.
QString limite(int maximo)
{
    return u"Número de ocorrências maior que o máximo permitido - Máximo "_s + QString::number(maximo);
}
} // namespace

// ANVISA code: any text except one of exactly six characters other than "ISENTO".
bool CodigoANVISAValido(const QString& codigo)
{
    // The second test is needed because "ISENTO" is itself six characters long. "123456" fails,
    // "ISENTO" passes, and a 13-character code passes on length alone. The comparison is
    // case-sensitive, so "isento" fails.
    return codigo.size() != 6 || codigo == u"ISENTO"_s;
}

// Writes one det group per item: product first, then taxes, then the returned-tax part, and
// infAdProd last. The nested writers receive the index rather than the item and look up their own
// part of NFe.det, so the list must not be reordered or resized during the loop.
void TNFeW::EscreverItens()
{
    TDetCollection& itens = NFe.det;
    for (int i = 0; i < itens.Count(); ++i) {
        TDetCollectionItem& item = itens[i];
        // The number comes from the item's own nItem, not from the loop index, so it follows
        // whatever the document holds. The attribute is part of the group name here, while the
        // closing call uses the bare "/det".
        Gerador.GravarGrupo(u"det nItem=\""_s + QString::number(item.Prod.nItem) + u'"', u"H01"_s);
        EscreverProduto(i);
        EscreverImposto(i);
        // Strictly greater than a default Currency, so a zero or negative pDevol leaves the group
        // out.
        if (item.pDevol > Currency())
            EscreverImpostoDevol(i);
        // The writers called above open groups under ids of their own, so the level is put back to
        // det's H01 before the remaining field of det is written.
        Gerador.IDNivel = u"H01"_s;
        texto(u"V01"_s, u"infAdProd"_s, 1, 500, 0, item.infAdProd, u"Informações Adicionais do Produto"_s);
        Gerador.GravarGrupo(u"/det"_s);
    }
    // Checked after the loop, so items past the limit are still written and one alert covers them
    // all: 990 items pass, 991 raise it.
    if (itens.Count() > 990)
        alerta(u"H02"_s, u"nItem"_s, kDescItem, limite(990));
}

// Writes the prod group in layout order, handing lists and special groups to the helper methods
// below. NF-e elements have a fixed sequence, so the order of the calls is part of the format and
// a new field has to go in at its proper place.
void TNFeW::EscreverProduto(int i)
{
    // A non-const reference on purpose: the GTIN defaults below are stored in the document itself,
    // not only in the output.
    TProd& p = NFe.det[i].Prod;
    const bool v400 = versaoMinima(4.00);
    const bool v200 = versaoMinima(2.00);

    // From 4.00 a blank GTIN is replaced before anything is written. Below 4.00 it stays blank,
    // which the minimum length of 0 on cEAN and cEANTrib allows for.
    if (v400) {
        if (p.cEAN.trimmed().isEmpty())
            p.cEAN = kSemGTIN;
        if (p.cEANTrib.trimmed().isEmpty())
            p.cEANTrib = kSemGTIN;
    }

    Gerador.GravarGrupo(u"prod"_s, u"I01"_s);
    texto(u"I02"_s, u"cProd"_s, 1, 60, 1, p.cProd, u"Código do produto ou serviço"_s);
    texto(u"I03"_s, u"cEAN"_s, 0, 14, 1, p.cEAN, u"GTIN (Global Trade Item Number) do produto"_s);
    // ValidarGTIN returns an error text, with empty meaning valid, unlike the other validators
    // here, which return a truth value. Blank codes and the "SEM GTIN" filler skip the check.
    if (!p.cEAN.trimmed().isEmpty() && p.cEAN != kSemGTIN) {
        const QString erro = ValidarGTIN(p.cEAN);
        if (!erro.isEmpty())
            alerta(u"I03"_s, u"cEAN"_s, u"GTIN (Global Trade Item Number) do produto"_s, erro);
    }
    // All four conditions must hold, and the item is picked by its nItem of 1, not by its place in
    // the list. A document marked Lido keeps its name as it was. The replacement goes only to the
    // output; p.xProd is not changed.
    const bool homologacao65 = p.nItem == 1 && NFe.ide.tpAmb == TTipoAmbiente::taHomologacao && NFe.ide.modelo == 65 && !NFe.Lido;
    texto(u"I04"_s, u"xProd"_s, 1, 120, 1, homologacao65 ? kHomologacaoProd : p.xProd, u"Descrição do produto ou serviço"_s);
    // The occurrence argument turns from 0 to 1 at version 2.00, making the code mandatory from
    // then on.
    texto(u"I05"_s, u"NCM"_s, 2, 8, v200 ? 1 : 0, p.NCM, u"Código NCM"_s);
    // Holds the length of the code after SoNumeros, not the code itself. Only lengths 2 and 8
    // pass, in any version; an empty code has length 0 and raises the alert.
    const int ncm = SoNumeros(p.NCM).size();
    if (ncm != 2 && ncm != 8)
        alerta(u"I05"_s, u"NCM"_s, u"Código NCM"_s, kMsgConteudoInvalido);
    EscreverNVE(i);
    const QString cest = SoNumeros(p.CEST);
    // The version decides the id of CEST, I05c or I05w, and what comes with it. From 4.00,
    // indEscala and CNPJFab are written only beside a CEST, whereas cBenef stands outside that
    // inner test and does not depend on it.
    if (v400) {
        if (!cest.isEmpty()) {
            texto(u"I05c"_s, u"CEST"_s, 7, 7, 1, cest, u"Código Especificador da Substituição Tributária"_s);
            texto(u"I05d"_s, u"indEscala"_s, 1, 1, 0, IndicadorEscalaParaTexto(p.indEscala), u"Indicador de Escala Relevante"_s);
            texto(u"I05e"_s, u"CNPJFab"_s, 14, 14, 0, p.CNPJFab, u"CNPJ do Fabricante da Mercadoria"_s);
        }
        texto(u"I05f"_s, u"cBenef"_s, 8, 10, 0, p.cBenef, u"Código de Benefício Fiscal na UF aplicado ao item"_s);
    } else {
        texto(u"I05w"_s, u"CEST"_s, 7, 7, 0, cest, u"Código Especificador da Substituição Tributária"_s);
    }
    texto(u"I06"_s, u"EXTIPI"_s, 2, 3, 0, p.EXTIPI, u"EX_TIPI"_s);
    numerico(u"I08"_s, u"CFOP"_s, 4, 4, 1, SoNumeros(p.CFOP), u"CFOP"_s);
    texto(u"I09"_s, u"uCom"_s, 1, 6, 1, p.uCom, u"Unidade Comercial"_s);
    decimal(F::fcDecimal4, u"I10"_s, u"qCom"_s, 0, 15, 1, p.qCom, u"Quantidade Comercial"_s);
    // Unit prices carry ten decimals from 2.00 and four before; vUnTrib below follows the same
    // rule. The quantities keep four in every version.
    decimal(v200 ? F::fcDecimal10 : F::fcDecimal4, u"I10a"_s, u"vUnCom"_s, 0, 21, 1, p.vUnCom, u"Valor Unitário de Comercialização"_s);
    d2(u"I11"_s, u"vProd"_s, 0, 15, 1, p.vProd, u"Valor Total Bruto dos Produtos ou Serviços"_s);
    texto(u"I12"_s, u"cEANTrib"_s, 0, 14, 1, p.cEANTrib, u"GTIN (Global Trade Item Number) da unidade tributável"_s);
    if (!p.cEANTrib.trimmed().isEmpty() && p.cEANTrib != kSemGTIN) {
        const QString erro = ValidarGTIN(p.cEANTrib);
        if (!erro.isEmpty())
            alerta(u"I12"_s, u"cEANTrib"_s, u"GTIN (Global Trade Item Number) da unidade tributável"_s, erro);
    }
    texto(u"I13"_s, u"uTrib"_s, 1, 6, 1, p.uTrib, u"Unidade Tributável"_s);
    decimal(F::fcDecimal4, u"I14"_s, u"qTrib"_s, 0, 15, 1, p.qTrib, u"Quantidade Tributável"_s);
    decimal(v200 ? F::fcDecimal10 : F::fcDecimal4, u"I14a"_s, u"vUnTrib"_s, 0, 21, 1, p.vUnTrib, u"Valor Unitário de tributação"_s);
    d2(u"I15"_s, u"vFrete"_s, 0, 15, 0, p.vFrete, u"Valor Total do Frete"_s);
    d2(u"I16"_s, u"vSeg"_s, 0, 15, 0, p.vSeg, u"Valor Total do Seguro"_s);
    d2(u"I17"_s, u"vDesc"_s, 0, 15, 0, p.vDesc, u"Valor do Desconto"_s);
    d2(u"I17a"_s, u"vOutro"_s, 0, 15, 0, p.vOutro, u"Outras despesas acessórias"_s);
    if (v200)
        texto(u"I17b"_s, u"indTot"_s, 1, 1, 1, IndicadorTotalParaTexto(p.indTot), u"Indica se valor do Item (vProd) entra no valor total da NF-e"_s);
    // The two calls sit between indTot (I17b) and xPed (I30) because their groups, DI and
    // detExport, belong there. Empty lists write nothing, so no test is needed here.
    EscreverImportacoes(i);
    EscreverExportacoes(i);
    texto(u"I30"_s, u"xPed"_s, 1, 15, 0, p.xPed, u"Número do Pedido de Compra"_s);
    texto(u"I31"_s, u"nItemPed"_s, 1, 6, 0, SoNumeros(p.nItemPed), u"Item do Pedido de Compra"_s);
    texto(u"I70"_s, u"nFCI"_s, 36, 36, 0, p.nFCI, u"Número de controle da FCI - Ficha de Conteúdo de Importação"_s);
    // Lot tracing has its own group from 4.00. In earlier versions lot data goes out inside med,
    // so EscreverMedicamentos drops those fields at the same version where this call starts.
    if (v400)
        EscreverRastros(i);
    // These four calls need no guard: the vehicle writer returns on a blank chassi, the fuel
    // writer on a cProdANP of zero or less, and the other two loop over lists that may be empty.
    EscreverVeiculo(i);
    EscreverMedicamentos(i);
    EscreverArmas(i);
    EscreverCombustivel(i);
    texto(u"L109"_s, u"nRECOPI"_s, 20, 20, 0, p.nRECOPI, u"Número do RECOPI"_s);
    // The field is optional, so only a filled number is validated.
    if (!p.nRECOPI.trimmed().isEmpty() && !ValidarNRECOPI(p.nRECOPI))
        alerta(u"L109"_s, u"nRECOPI"_s, u"Número do RECOPI"_s, kMsgConteudoInvalido);
    Gerador.GravarGrupo(u"/prod"_s);
}

// Writes the NVE codes as repeated plain fields with no group around them. Each code gets its own
// format alert, while the limit of 8 is tested once after the loop.
void TNFeW::EscreverNVE(int i)
{
    const TNVECollection& lista = NFe.det[i].Prod.NVE;
    for (const TNVECollectionItem& nve : lista) {
        texto(u"I05a"_s, u"NVE"_s, 6, 6, 0, nve.NVE, u"Nomenclatura de Valor aduaneiro e Estatístico"_s);
        if (!ValidarNVE(nve.NVE))
            alerta(u"I05a"_s, u"NVE"_s, u"Nomenclatura de Valor aduaneiro e Estatístico"_s, kMsgConteudoInvalido);
    }
    if (lista.Count() > 8)
        alerta(u"I05a"_s, u"NVE"_s, kDescItem, limite(8));
}

void TNFeW::EscreverImportacoes(int i)
{
    const TDICollection& lista = NFe.det[i].Prod.DI;
    // Loops by index because EscreverAdicoes needs the position d to find the same DI again.
    for (int d = 0; d < lista.Count(); ++d) {
        const TDICollectionItem& di = lista[d];
        Gerador.GravarGrupo(u"DI"_s, u"I18"_s);
        texto(u"I19"_s, u"nDI"_s, 1, 12, 1, di.nDI, u"Número do Documento de Importação"_s);
        data(u"I20"_s, u"dDI"_s, 1, di.dDI, u"Data de registro do Documento de Importação"_s);
        texto(u"I21"_s, u"xLocDesemb"_s, 1, 60, 1, di.xLocDesemb, u"Local de desembaraço"_s);
        ufComAlerta(u"I22"_s, u"UFDesemb"_s, 2, 2, 1, di.UFDesemb, u"Sigla da UF onde ocorreu o Desembaraço Aduaneiro"_s);
        data(u"I23"_s, u"dDesemb"_s, 1, di.dDesemb, u"Data do Desembaraço Aduaneiro"_s);
        // These transport and intermediary fields enter the layout at 3.00; an older version goes
        // straight from dDesemb to cExportador.
        if (versaoMinima(3.00)) {
            texto(u"I23a"_s, u"tpViaTransp"_s, 1, 2, 1, ViaTransporteParaTexto(di.tpViaTransp), u"Via de transporte internacional"_s);
            // The sea route makes this amount mandatory: the occurrence argument is 1 for
            // vtMaritima and 0 for any other route.
            d2(u"I23b"_s, u"vAFRMM"_s, 0, 15, di.tpViaTransp == TViaTransporte::vtMaritima ? 1 : 0, di.vAFRMM, u"Valor Adicional ao frete para renovação de marinha mercante"_s);
            texto(u"I23c"_s, u"tpIntermedio"_s, 1, 1, 1, FormaImportacaoParaTexto(di.tpIntermedio), u"Forma de Importação quanto a intermediação"_s);
            texto(u"I23d"_s, u"CNPJ"_s, 14, 14, 0, di.CNPJ, u"CNPJ do adquirente ou do encomendante"_s);
            texto(u"I23e"_s, u"UFTerceiro"_s, 2, 2, 0, di.UFTerceiro, u"Sigla da UF do adquirente ou do encomendante"_s);
            // UFTerceiro is optional, so an empty one is accepted without an alert.
            if (!di.UFTerceiro.isEmpty() && !ValidarUF(di.UFTerceiro))
                alerta(u"I23e"_s, u"UFTerceiro"_s, u"Sigla da UF do adquirente ou do encomendante"_s, kMsgConteudoInvalido);
        }
        texto(u"I24"_s, u"cExportador"_s, 1, 60, 1, di.cExportador, u"Código do exportador"_s);
        // The additions are children of this DI, so they must be written before the closing call.
        EscreverAdicoes(i, d);
        Gerador.GravarGrupo(u"/DI"_s);
    }
    if (lista.Count() > 100)
        alerta(u"I18"_s, u"DI"_s, kDescItem, limite(100));
}

// Writes the additions of one import declaration. Both indices must be valid: i picks the item, d
// the declaration within it. The limit of 100 therefore applies per declaration, not per item.
void TNFeW::EscreverAdicoes(int i, int d)
{
    const TAdiCollection& lista = NFe.det[i].Prod.DI[d].adi;
    for (const TAdiCollectionItem& adi : lista) {
        Gerador.GravarGrupo(u"adi"_s, u"I25"_s);
        inteiro(u"I26"_s, u"nAdicao"_s, 1, 3, 1, adi.nAdicao, u"Número da Adição"_s);
        inteiro(u"I27"_s, u"nSeqAdic"_s, 1, 3, 1, adi.nSeqAdic, u"Número sequencial do item dentro da Adição"_s);
        texto(u"I28"_s, u"cFabricante"_s, 1, 60, 1, adi.cFabricante, u"Código do fabricante estrangeiro"_s);
        d2(u"I29"_s, u"vDescDI"_s, 0, 15, 0, adi.vDescDI, u"Valor do desconto do item da DI – adição"_s);
        texto(u"I29a"_s, u"nDraw"_s, 9, 11, 0, adi.nDraw, u"Número do ato concessório de Drawback"_s);
        if (!adi.nDraw.trimmed().isEmpty() && !ValidarNDraw(adi.nDraw))
            alerta(u"I29a"_s, u"nDraw"_s, u"Número do ato concessório de Drawback"_s, kMsgConteudoInvalido);
        Gerador.GravarGrupo(u"/adi"_s);
    }
    if (lista.Count() > 100)
        alerta(u"I25"_s, u"adi"_s, kDescItem, limite(100));
}

void TNFeW::EscreverExportacoes(int i)
{
    const TdetExportCollection& lista = NFe.det[i].Prod.detExport;
    for (const TdetExportCollectionItem& e : lista) {
        Gerador.GravarGrupo(u"detExport"_s, u"I50"_s);
        texto(u"I51"_s, u"nDraw"_s, 9, 11, 0, e.nDraw, u"Número do ato concessório de Drawback"_s);
        if (!e.nDraw.trimmed().isEmpty() && !ValidarNDraw(e.nDraw))
            alerta(u"I51"_s, u"nDraw"_s, u"Número do ato concessório de Drawback"_s, kMsgConteudoInvalido);
        // One filled field is enough to open exportInd, and then nRE, chNFe and qExport are all
        // written and both identifiers are checked. An entry with only nDraw gets a detExport
        // without this inner group.
        if (!e.nRE.isEmpty() || !e.chNFe.isEmpty()) {
            Gerador.GravarGrupo(u"exportInd"_s, u"I52"_s);
            texto(u"I53"_s, u"nRE"_s, 0, 12, 1, e.nRE, u"Número do Registro de Exportação"_s);
            if (!ValidarNRE(e.nRE))
                alerta(u"I53"_s, u"nRE"_s, u"Número do Registro de Exportação"_s, kMsgConteudoInvalido);
            // The key passes through SoNumeros first, and the length is fixed at 44.
            numerico(u"I54"_s, u"chNFe"_s, 44, 44, 1, SoNumeros(e.chNFe), u"Chave de Acesso da NF-e recebida para exportação"_s);
            if (!ValidarChave(e.chNFe))
                alerta(u"I54"_s, u"chNFe"_s, u"Chave de Acesso da NF-e recebida para exportação"_s, kMsgConteudoInvalido);
            decimal(F::fcDecimal4, u"I55"_s, u"qExport"_s, 0, 15, 1, e.qExport, u"Quantidade do item realmente exportado"_s);
            Gerador.GravarGrupo(u"/exportInd"_s);
        }
        Gerador.GravarGrupo(u"/detExport"_s);
    }
    if (lista.Count() > 500)
        alerta(u"I50"_s, u"detExport"_s, kDescItem, limite(500));
}

// Writes one rastro group per lot. There is no version test inside; EscreverProduto calls this
// only from 4.00, and another caller would have to keep that rule.
void TNFeW::EscreverRastros(int i)
{
    const TRastroCollection& lista = NFe.det[i].Prod.rastro;
    for (const TRastroCollectionItem& r : lista) {
        Gerador.GravarGrupo(u"rastro"_s, u"I80"_s);
        texto(u"I81"_s, u"nLote"_s, 1, 20, 1, r.nLote, u"Número do lote do produto"_s);
        decimal(F::fcDecimal3, u"I82"_s, u"qLote"_s, 0, 11, 1, r.qLote, u"Quantidade de produto no lote"_s);
        data(u"I83"_s, u"dFab"_s, 1, r.dFab, u"Data de fabricação/produção"_s);
        data(u"I84"_s, u"dVal"_s, 1, r.dVal, u"Data de validade"_s);
        texto(u"I85"_s, u"cAgreg"_s, 1, 20, 0, r.cAgreg, u"Código de Agregação"_s);
        Gerador.GravarGrupo(u"/rastro"_s);
    }
    if (lista.Count() > 500)
        alerta(u"I80"_s, u"rastro"_s, kDescItem, limite(500));
}

void TNFeW::EscreverVeiculo(int i)
{
    const TveicProd& v = NFe.det[i].Prod.veicProd;
    // The chassi decides whether the item counts as a vehicle. If it is blank, the whole group is
    // skipped, even when other vehicle fields are filled.
    if (v.chassi.trimmed().isEmpty())
        return;
    const bool v200 = versaoMinima(2.00);
    Gerador.GravarGrupo(u"veicProd"_s, u"J01"_s);
    texto(u"J02"_s, u"tpOp"_s, 1, 1, 1, OperacaoVeiculoParaTexto(v.tpOp), u"Tipo da Operação"_s);
    texto(u"J03"_s, u"chassi"_s, 17, 17, 1, v.chassi, u"Chassi do veículo"_s);
    texto(u"J04"_s, u"cCor"_s, 1, 4, 1, v.cCor, u"Cor"_s);
    texto(u"J05"_s, u"xCor"_s, 1, 40, 1, v.xCor, u"Descrição da Cor"_s);
    texto(u"J06"_s, u"pot"_s, 1, 4, 1, v.pot, u"Potência Motor (CV)"_s);
    // The same field, v.cilin, changes tag and length rule with the version: one to four
    // characters as cilin from 2.00, exactly four as CM3 before. CMT and CMKG below do the same
    // with v.CMT, going from exactly nine to one to nine.
    if (v200)
        texto(u"J07"_s, u"cilin"_s, 1, 4, 1, v.cilin, u"Cilindradas"_s);
    else
        texto(u"J07"_s, u"CM3"_s, 4, 4, 1, v.cilin, u"Cilindradas"_s);
    texto(u"J08"_s, u"pesoL"_s, 0, 9, 1, v.pesoL, u"Peso Líquido"_s);
    texto(u"J09"_s, u"pesoB"_s, 0, 9, 1, v.pesoB, u"Peso Bruto"_s);
    texto(u"J10"_s, u"nSerie"_s, 0, 9, 1, v.nSerie, u"Serial (série)"_s);
    texto(u"J11"_s, u"tpComb"_s, 2, 2, 1, v.tpComb, u"Tipo de combustível"_s);
    texto(u"J12"_s, u"nMotor"_s, 0, 21, 1, v.nMotor, u"Número de Motor"_s);
    if (v200)
        texto(u"J13"_s, u"CMT"_s, 1, 9, 1, v.CMT, u"Capacidade Máxima de Tração"_s);
    else
        texto(u"J13"_s, u"CMKG"_s, 9, 9, 1, v.CMT, u"Capacidade Máxima de Tração"_s);
    texto(u"J14"_s, u"dist"_s, 0, 4, 1, v.dist, u"Distância entre eixos"_s);
    inteiro(u"J16"_s, u"anoMod"_s, 0, 4, 1, v.anoMod, u"Ano Modelo de Fabricação"_s);
    inteiro(u"J17"_s, u"anoFab"_s, 0, 4, 1, v.anoFab, u"Ano de Fabricação"_s);
    texto(u"J18"_s, u"tpPint"_s, 0, 1, 1, v.tpPint, u"Tipo de Pintura"_s);
    inteiro(u"J19"_s, u"tpVeic"_s, 0, 2, 1, v.tpVeic, u"Tipo de Veículo"_s);
    inteiro(u"J20"_s, u"espVeic"_s, 0, 1, 1, v.espVeic, u"Espécie de Veículo"_s);
    texto(u"J21"_s, u"VIN"_s, 0, 1, 1, v.VIN, u"Condição do VIN"_s);
    texto(u"J22"_s, u"condVeic"_s, 0, 1, 1, CondicaoVeiculoParaTexto(v.condVeic), u"Condição do Veículo"_s);
    texto(u"J23"_s, u"cMod"_s, 0, 6, 1, v.cMod, u"Código Marca Modelo"_s);
    // These three fields belong to the layout only from 2.00 and close the group.
    if (v200) {
        texto(u"J24"_s, u"cCorDENATRAN"_s, 0, 2, 1, v.cCorDENATRAN, u"Código da Cor"_s);
        inteiro(u"J25"_s, u"lota"_s, 1, 3, 1, v.lota, u"Capacidade máxima de lotação"_s);
        inteiro(u"J26"_s, u"tpRest"_s, 1, 1, 1, v.tpRest, u"Restrição"_s);
    }
    Gerador.GravarGrupo(u"/veicProd"_s);
}

void TNFeW::EscreverMedicamentos(int i)
{
    const TmedCollection& lista = NFe.det[i].Prod.med;
    const bool v400 = versaoMinima(4.00);
    for (const TmedCollectionItem& m : lista) {
        Gerador.GravarGrupo(u"med"_s, u"K01"_s);
        // The version swaps the content of med: from 4.00 the ANVISA code and the exemption
        // reason, before that the lot, its quantity and its dates. Only vPMC is common to both.
        if (v400) {
            texto(u"K01a"_s, u"cProdANVISA"_s, 6, 13, 1, m.cProdANVISA, u"Código de Produto da ANVISA"_s);
            if (!CodigoANVISAValido(m.cProdANVISA))
                alerta(u"K01a"_s, u"cProdANVISA"_s, u"Código de Produto da ANVISA"_s, u"Valor inválido."_s);
            texto(u"K01b"_s, u"xMotivoIsencao"_s, 1, 255, 0, m.xMotivoIsencao, u"Motivo da isenção da ANVISA"_s);
        } else {
            texto(u"K02"_s, u"nLote"_s, 1, 20, 1, m.nLote, u"Número do lote do medicamento"_s);
            decimal(F::fcDecimal3, u"K03"_s, u"qLote"_s, 0, 11, 1, m.qLote, u"Quantidade de produtos no lote"_s);
            data(u"K04"_s, u"dFab"_s, 1, m.dFab, u"Data de Fabricação"_s);
            data(u"K05"_s, u"dVal"_s, 1, m.dVal, u"Data de validade"_s);
        }
        d2(u"K06"_s, u"vPMC"_s, 0, 15, 1, m.vPMC, u"Preço máximo consumidor"_s);
        Gerador.GravarGrupo(u"/med"_s);
    }
    // With lots moved to rastro, 4.00 allows a single med per item, where older versions allow
    // 500. A second entry is still written but raises the alert.
    const int maximo = v400 ? 1 : 500;
    if (lista.Count() > maximo)
        alerta(u"K01"_s, u"med"_s, kDescItem, limite(maximo));
}

void TNFeW::EscreverArmas(int i)
{
    const TarmaCollection& lista = NFe.det[i].Prod.arma;
    for (const TarmaCollectionItem& a : lista) {
        Gerador.GravarGrupo(u"arma"_s, u"L01"_s);
        texto(u"L02"_s, u"tpArma"_s, 1, 1, 1, TipoArmaParaTexto(a.tpArma), u"Indicador do tipo de arma de fogo"_s);
        texto(u"L03"_s, u"nSerie"_s, 1, 15, 1, a.nSerie, u"Número de série da arma"_s);
        texto(u"L04"_s, u"nCano"_s, 1, 15, 1, a.nCano, u"Número de série do cano"_s);
        texto(u"L05"_s, u"descr"_s, 1, 256, 1, a.descr, u"Descrição completa da arma"_s);
        Gerador.GravarGrupo(u"/arma"_s);
    }
    if (lista.Count() > 500)
        alerta(u"L01"_s, u"arma"_s, kDescItem, limite(500));
}

// Writes the comb group with three layout choices inside: by version for the product description,
// by product code for the percentages, and by version and amounts for the state tax groups.
void TNFeW::EscreverCombustivel(int i)
{
    const TComb& c = NFe.det[i].Prod.comb;
    // A positive ANP code marks the item as fuel; zero or less means there is no group, whatever
    // else is filled in.
    if (c.cProdANP <= 0)
        return;
    const Currency zero;
    const Currency cem(100);
    Gerador.GravarGrupo(u"comb"_s, u"L01"_s);
    inteiro(u"L102"_s, u"cProdANP"_s, 9, 9, 1, c.cProdANP, u"Código de produto da ANP"_s);
    if (versaoMinima(4.00)) {
        texto(u"LA03"_s, u"descANP"_s, 2, 95, 1, c.descANP, u"Descrição do produto conforme ANP"_s);
        // This one product code gets the three percentages and vPart; other codes get only the
        // description.
        if (c.cProdANP == 210203001) {
            // The format depends on the value because the field is limited to 7 characters.
            // 99.9999 takes exactly 7, but 100 with four decimals would be 100.0000, which is 8,
            // so it goes out with two decimals as 100.00. The captured references are sound
            // because the lambda is used only within this block.
            auto percentual = [this, &cem](const QString& id, const QString& tag, Currency valor, const QString& desc) {
                if (valor == cem)
                    decimal(F::fcDecimal2, id, tag, 1, 7, 0, valor, desc);
                else
                    decimal(F::fcDecimal4, id, tag, 1, 7, 1, valor, desc);
            };
            percentual(u"LA03a"_s, u"pGLP"_s, c.pGLP, u"Percentual do GLP derivado do petróleo no produto GLP"_s);
            percentual(u"LA03b"_s, u"pGNn"_s, c.pGNn, u"Percentual de gás natural nacional"_s);
            percentual(u"LA03c"_s, u"pGNi"_s, c.pGNi, u"Percentual de gás natural importado"_s);
            d2(u"LA03d"_s, u"vPart"_s, 1, 15, 1, c.vPart, u"Valor de partida"_s);
        }
    } else {
        decimal(F::fcDecimal4, u"L102a"_s, u"pMixGN"_s, 0, 6, 0, c.pMixGN, u"Percentual de gas natural para o produto GLP"_s);
    }
    // The optional part is decided by this test, not by the occurrence argument, which is 1. qTemp
    // below works alike, and its test for inequality lets a negative quantity through as well.
    if (!c.CODIF.trimmed().isEmpty())
        numerico(u"L103"_s, u"CODIF"_s, 0, 21, 1, c.CODIF, u"Código de autorização / registro do CODIF"_s);
    if (c.qTemp != zero)
        decimal(F::fcDecimal4, u"L104"_s, u"qTemp"_s, 1, 16, 1, c.qTemp, u"Quantidade de combustível faturada à temperatura ambiente"_s);

    // True when at least one of the eight amounts is above zero. It looks at all three groups
    // together, so a destination amount alone is enough to select the old layout.
    const bool gruposAntigos = c.ICMSComb.vBCICMS > zero || c.ICMSComb.vICMS > zero || c.ICMSComb.vBCICMSST > zero
        || c.ICMSComb.vICMSST > zero || c.ICMSInter.vBCICMSSTDest > zero || c.ICMSInter.vICMSSTDest > zero
        || c.ICMSCons.vBCICMSSTCons > zero || c.ICMSCons.vICMSSTCons > zero;
    // Both conditions are needed. A document below 2.00 with all eight amounts at zero takes the
    // else branch, just like a newer one. The order also differs: CIDE comes first here, but after
    // UFCons in the other branch.
    if (!versaoMinima(2.00) && gruposAntigos) {
        EscreverCIDE(i);
        EscreverICMSComb(i);
        EscreverICMSInter(i);
        EscreverICMSCons(i);
    } else {
        // Takes the state from the fuel record itself. The old layout writes a separate UFCons,
        // held in ICMSCons, inside that group.
        texto(u"L120"_s, u"UFCons"_s, 2, 2, 1, c.UFCons, u"Sigla da UF de consumo"_s);
        if (!ValidarUF(c.UFCons))
            alerta(u"L120"_s, u"UFcons"_s, u"Sigla da UF de consumo"_s, kMsgConteudoInvalido);
        EscreverCIDE(i);
        // A positive nozzle number stands for the presence of the group, since EscreverEncerrante
        // makes no test of its own.
        if (c.encerrante.nBico > 0)
            EscreverEncerrante(i);
    }
    Gerador.GravarGrupo(u"/comb"_s);
}

void TNFeW::EscreverCIDE(int i)
{
    const TCIDE& c = NFe.det[i].Prod.comb.CIDE;
    const Currency zero;
    // One positive value opens the group, and all three fields are then written as mandatory. With
    // qBCProd at 10 and vCIDE at 0, for example, vCIDE still goes out.
    if (!(c.qBCProd > zero || c.vAliqProd > zero || c.vCIDE > zero))
        return;
    Gerador.GravarGrupo(u"CIDE"_s, u"L105"_s);
    decimal(F::fcDecimal4, u"L106"_s, u"qBCProd"_s, 1, 16, 1, c.qBCProd, u"BC do CIDE"_s);
    decimal(F::fcDecimal4, u"L107"_s, u"vAliqProd"_s, 1, 15, 1, c.vAliqProd, u"Valor da alíquota do CIDE"_s);
    d2(u"L108"_s, u"vCIDE"_s, 1, 15, 1, c.vCIDE, u"Valor do CIDE"_s);
    Gerador.GravarGrupo(u"/CIDE"_s);
}

// Writes the pump readings, relying on the caller having checked nBico. The readings use three
// decimals, and nBomba is the only optional field.
void TNFeW::EscreverEncerrante(int i)
{
    const Tencerrante& e = NFe.det[i].Prod.comb.encerrante;
    Gerador.GravarGrupo(u"encerrante"_s, u"LA11"_s);
    inteiro(u"LA12"_s, u"nBico"_s, 1, 3, 1, e.nBico, u"Número de identificação do Bico"_s);
    inteiro(u"LA13"_s, u"nBomba"_s, 1, 3, 0, e.nBomba, u"Número de identificação da bomba"_s);
    inteiro(u"LA14"_s, u"nTanque"_s, 1, 3, 1, e.nTanque, u"Número de identificação do tanque"_s);
    decimal(F::fcDecimal3, u"LA15"_s, u"vEncIni"_s, 1, 15, 1, e.vEncIni, u"Valor do Encerrante no ínicio do abastecimento"_s);
    decimal(F::fcDecimal3, u"LA16"_s, u"vEncFin"_s, 1, 15, 1, e.vEncFin, u"Valor do Encerrante no final do abastecimento"_s);
    Gerador.GravarGrupo(u"/encerrante"_s);
}

// Has no test of its own, unlike the two methods after it. Once the caller picks the old layout
// this group is written, even if its four amounts are zero and only a destination or consumption
// amount was filled.
void TNFeW::EscreverICMSComb(int i)
{
    const TICMSComb& c = NFe.det[i].Prod.comb.ICMSComb;
    Gerador.GravarGrupo(u"ICMSComb"_s, u"L109"_s);
    d2(u"L110"_s, u"vBCICMS"_s, 1, 15, 1, c.vBCICMS, u"BC do ICMS"_s);
    d2(u"L111"_s, u"vICMS"_s, 1, 15, 1, c.vICMS, u"Valor do ICMS"_s);
    d2(u"L112"_s, u"vBCICMSST"_s, 1, 15, 1, c.vBCICMSST, u"BC do ICMS ST retido"_s);
    d2(u"L113"_s, u"vICMSST"_s, 1, 15, 1, c.vICMSST, u"Valor do ICMS ST retido"_s);
    Gerador.GravarGrupo(u"/ICMSComb"_s);
}

void TNFeW::EscreverICMSInter(int i)
{
    const TICMSInter& c = NFe.det[i].Prod.comb.ICMSInter;
    const Currency zero;
    // Left out unless one of the two amounts is positive; the caller may have chosen the old
    // layout because of another group.
    if (!(c.vBCICMSSTDest > zero || c.vICMSSTDest > zero))
        return;
    Gerador.GravarGrupo(u"ICMSInter"_s, u"L114"_s);
    d2(u"L115"_s, u"vBCICMSSTDest"_s, 1, 15, 1, c.vBCICMSSTDest, u"BC do ICMS ST da UF destino"_s);
    d2(u"L116"_s, u"vICMSSTDest"_s, 1, 15, 1, c.vICMSSTDest, u"Valor do ICMS ST da UF destino"_s);
    Gerador.GravarGrupo(u"/ICMSInter"_s);
}

void TNFeW::EscreverICMSCons(int i)
{
    const TICMSCons& c = NFe.det[i].Prod.comb.ICMSCons;
    const Currency zero;
    // A filled UFCons is enough to write the group even with both amounts at zero, but only once
    // the caller has chosen the old layout, which depends on amounts alone.
    if (!(c.vBCICMSSTCons > zero || c.vICMSSTCons > zero || !c.UFCons.trimmed().isEmpty()))
        return;
    Gerador.GravarGrupo(u"ICMSCons"_s, u"L117"_s);
    d2(u"L118"_s, u"vBCICMSSTCons"_s, 1, 15, 1, c.vBCICMSSTCons, u"BC do ICMS ST da UF de consumo"_s);
    d2(u"L119"_s, u"vICMSSTCons"_s, 1, 15, 1, c.vICMSSTCons, u"Valor do ICMS ST da UF de consumo"_s);
    texto(u"L120"_s, u"UFCons"_s, 2, 2, 1, c.UFCons, u"Sigla da UF de consumo"_s);
    // Runs even for a blank state, because an amount may have opened the group without one.
    if (!ValidarUF(c.UFCons))
        alerta(u"L120"_s, u"UFcons"_s, u"Sigla da UF de consumo"_s, kMsgConteudoInvalido);
    Gerador.GravarGrupo(u"/ICMSCons"_s);
}

// Writes the imposto group. An item is taxed either as a service or as goods, never both, and the
// PIS and COFINS calls that follow are shared by the two.
void TNFeW::EscreverImposto(int i)
{
    const TImposto& imp = NFe.det[i].Imposto;
    Gerador.GravarGrupo(u"imposto"_s, u"M01"_s);
    d2(u"M02"_s, u"vTotTrib"_s, 1, 15, 0, imp.vTotTrib, u"Valor aproximado total de tributos federais, estaduais e municipais."_s);
    // A set cSitTrib marks a service in any version; a filled cListServ does so only in versions
    // above 3.00. The small margin makes the comparison strict despite floating-point rounding:
    // 3.00 stays out and 3.10 gets in.
    const bool servico = imp.ISSQN.cSitTrib != TSituacaoISSQN::ISSQNcSitTribVazio
        || (versao() > 3.00 + 1e-9 && !imp.ISSQN.cListServ.isEmpty());
    // A service has no ICMS or II, and may carry IPI only from 3.00. The order matters in both
    // branches: IPI precedes ISSQN for services, and follows ICMS but precedes II for goods.
    if (servico) {
        if (versaoMinima(3.00))
            EscreverIPI(i);
        EscreverISSQN(i);
    } else {
        EscreverICMS(i);
        EscreverIPI(i);
        EscreverII(i);
    }
    EscreverPIS(i);
    EscreverPISST(i);
    EscreverCOFINS(i);
    EscreverCOFINSST(i);
    // Tested on the share percentage rather than on an amount, and placed last because the group
    // closes the tax block for services and goods alike.
    if (imp.ICMSUFDest.pICMSInterPart > Currency())
        EscreverICMSUFDest(i);
    Gerador.GravarGrupo(u"/imposto"_s);
}

} // namespace nfe
