/*
 * Lays out the NFC-e receipts for roll paper and sends them to the printer or to a PDF. The public
 * Imprimir methods are thin fronts for Imprime, which picks the document, has Venda or
 * Cancelamento build a report definition and hands it to Emitir. Both builders stack texts, rules
 * and images from top to bottom in a Pilha as wide as the paper less its margins, so the order of
 * the calls is the order on paper. The finished stack becomes the title band of the report. The
 * Cancelada flag of the object adds the cancelled mark to either receipt.
 */
#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/DANFeRL.h"

#include "fiscal/nfe/danfe/Formatacao.h"
#include "fiscal/nfe/danfe/RelatorioDFe.h"
#include "fiscal/nfe/document/Utilitarios.h"
#include "platform/report/Medida.h"

#include <cmath>

namespace nfe::danfe {
namespace {

using Relatorio::Alinhamento;

const QString kArial = QStringLiteral("Arial");

// Apart from the street, each part brings its own separator and is added only when filled, so a
// missing one leaves no stray comma or dash. Street "Rua A", number "10", town "Santos" and state
// "SP" give "Rua A, 10 - Santos - SP". CEP is a number, and zero counts as absent.
QString enderecoEmitente(const TEmit& e)
{
    const TEndereco& a = e.enderEmit;
    QString t = a.xLgr;
    if (!a.nro.isEmpty()) t += QStringLiteral(", ") + a.nro;
    if (!a.xCpl.isEmpty()) t += QLatin1Char(' ') + a.xCpl;
    if (!a.xBairro.isEmpty()) t += QLatin1Char(' ') + a.xBairro;
    if (!a.xMun.isEmpty()) t += QStringLiteral(" - ") + a.xMun;
    if (!a.UF.isEmpty()) t += QStringLiteral(" - ") + a.UF;
    if (a.CEP > 0) t += QLatin1Char(' ') + FormatarCEP(a.CEP);
    if (!a.fone.isEmpty()) t += QStringLiteral(" Fone: ") + FormatarFone(a.fone);
    if (!e.IE.isEmpty()) t += QStringLiteral(" I.E.: ") + e.IE;
    return t;
}

// The parts are trimmed and the blank ones dropped before joining, so there is a single space
// between parts. With no address at all the result is an empty string.
QString enderecoConsumidor(const TDest& d)
{
    const TEndereco& a = d.enderDest;
    QStringList partes;
    for (const QString& p : {a.xLgr, a.nro, a.xCpl, a.xBairro, a.xMun})
        if (!p.trimmed().isEmpty()) partes << p.trimmed();
    return partes.join(QLatin1Char(' '));
}

// The protocol number is the test for an authorized note throughout the sale receipt: while it is
// empty the contingency notices and the copy name are printed, and once it is filled the protocol
// lines take their place.
bool semProtocolo(const TNFe& nfe) { return nfe.procNFe.nProt.isEmpty(); }

// Returns the text for the key line and sets its colour through the second parameter. A normal
// emission with status 0 has no answer yet, so it gets the red notice instead of a key; a
// contingency note shows its key even with status 0. Venda also reads the red colour as the sign
// of a notice, so changing the colour here changes the font there.
QString chaveOuAviso(const TNFe& nfe, QColor& cor)
{
    cor = Qt::black;
    if (nfe.ide.tpEmis == TTipoEmissao::teNormal && nfe.procNFe.cStat == 0) {
        cor = Qt::red;
        return QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ");
    }
    // The ID carries letters before the key, so it is reduced to its digits before being
    // formatted.
    return FormataChaveAcesso(SoNumeros(nfe.infNFe.ID));
}

} // namespace

// Static because it supplies the initial value of FonteLinhaItem while the object is still being
// built. The font is fixed-pitch, so texts padded to the same number of characters take the same
// width.
Relatorio::Fonte TFisNFeDANFCeRelatorio::fonteItem() { return fonte(QStringLiteral("Lucida Console"), 7); }

// The divisor is 96 / 25.4, the pixels in one millimetre. A LarguraBobina of 302 gives 79.9 and is
// rounded to 80 mm.
int TFisNFeDANFCeRelatorio::LarguraPapelMm() const { return int(std::lround(LarguraBobina / 3.7795275590551181103)); }

// Shared by both receipts. The margins must be adjusted before the paper is returned, because the
// builders subtract them from the roll width to get the width for the contents.
Relatorio::Papel TFisNFeDANFCeRelatorio::Papel() const
{
    Relatorio::Papel p = Relatorio::Papel::bobina(LarguraPapelMm());
    TDFeRelatorio::AjustarMargens(p, *this);
    return p;
}

Relatorio::Definicao TFisNFeDANFCeRelatorio::Venda(const TNFe& nfe, bool resumido) const
{
    Relatorio::Definicao def;
    def.papel = Papel();
    // This default title is also the source of the PDF file name: Imprime cuts the extension off
    // and puts .pdf in its place.
    def.titulo = NomeDocumento().isEmpty() ? SoNumeros(nfe.infNFe.ID) + QStringLiteral("-nfe.xml") : NomeDocumento();
    def.criador = QStringLiteral("Corvane Software (Componente NF-e)");
    const double w = def.papel.larguraBobina - def.papel.margemEsquerda - def.papel.margemDireita;
    Pilha p(w);
    const Relatorio::Fonte normal = fonte(kArial, 7);
    const Relatorio::Fonte negrito = fonte(kArial, 7, true);
    const Relatorio::Fonte pequena = fonte(kArial, 6);

    // emitter (logo above, or beside the texts)
    QImage logo;
    const bool temLogo = TDFeRelatorio::CarregarLogo(logo, Logo);
    const Alinhamento alEmit = temLogo ? Alinhamento::Esquerda : Alinhamento::Centro;
    if (temLogo && !ImprimeLogoLateral) p.imagem(logo, px(TamanhoLogoWidth), px(TamanhoLogoHeight), Alinhamento::Centro);
    // With a logo at the side the emitter texts are stacked apart, in a column narrowed by the
    // logo and a gap of 1. Without a logo, or with it above, the column has the full width.
    Pilha emitente(temLogo && ImprimeLogoLateral ? w - px(TamanhoLogoWidth) - 1 : w);
    if (ImprimeNomeFantasia) emitente.texto(nfe.Emit.xFant, fonte(kArial, 9, true), alEmit);
    emitente.texto(QStringLiteral("CNPJ: ") + FormatarCNPJ(nfe.Emit.CNPJCPF) + QLatin1Char(' ') + nfe.Emit.xNome, normal, alEmit);
    emitente.texto(enderecoEmitente(nfe.Emit), normal, alEmit);
    if (temLogo && ImprimeLogoLateral) {
        Relatorio::Banda lado;
        // The band takes the height of the taller of logo and texts, so what is stacked next
        // cannot run into either.
        lado.altura = qMax(emitente.altura(), px(TamanhoLogoHeight));
        lado.imagem({0, 0, px(TamanhoLogoWidth), px(TamanhoLogoHeight)}, logo);
        // The texts were laid out from x = 0 in their own stack. Each element is copied and moved
        // right past the logo and the gap, which leaves the emitente stack unchanged.
        for (Relatorio::Elemento e : emitente.banda().elementos) {
            e.area.translate(px(TamanhoLogoWidth) + 1, 0);
            lado.elementos.push_back(e);
        }
        p.empilha(lado);
    } else {
        p.empilha(emitente.banda());
    }
    p.espaco(1);
    p.texto(QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA"), fonte(kArial, 6, true), Alinhamento::Centro);

    // contingency / homologation
    if (nfe.ide.tpAmb == TTipoAmbiente::taHomologacao || nfe.ide.tpEmis != TTipoEmissao::teNormal) {
        QStringList m;
        if (nfe.ide.tpAmb == TTipoAmbiente::taHomologacao)
            m << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
        // The test environment notice depends on the environment alone, while the contingency
        // notice also needs a missing protocol. A contingency note that has since been authorized
        // no longer prints as pending.
        if (nfe.ide.tpEmis != TTipoEmissao::teNormal && semProtocolo(nfe))
            m << QStringLiteral("EMITIDA EM CONTINGÊNCIA") << QStringLiteral("Pendente de Autorização");
        p.texto(m.join(QLatin1Char('\n')), negrito, Alinhamento::Centro);
    }
    p.regua();

    // items
    const bool semItens = resumido || !ImprimeItens;
    if (!semItens) {
        const Relatorio::Fonte fi = FonteLinhaItem;
        p.texto(TDFeRelatorio::AjustarTextoPorLargura(QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total"), w - px(10), fi),
                Relatorio::Fonte{fi.familia, fi.pontos, true});
        for (int i = 0; i < nfe.det.Count(); ++i) {
            const TProd& pr = nfe.det[i].Prod;
            // An item without a number of its own takes its position counted from 1. Numbers are
            // padded to three digits, so 7 prints as 007, while 1000 keeps its four.
            const QString numero = QStringLiteral("%1").arg(pr.nItem > 0 ? pr.nItem : i + 1, 3, 10, QLatin1Char('0'));
            const QString codigo = TextoCodigoProduto(pr.cEAN, pr.cProd);
            const QString qtd = FormatarQuantidade(pr.qCom.toDouble(), false);
            const QString unit = FormatarValorUnitario(pr.vUnCom);
            const QString total = FormatarValor(pr.vProd);
            const QString colunas = QStringLiteral("|") + qtd + QStringLiteral("|") + pr.uCom.trimmed() + QStringLiteral(" X ") + unit
                                    + QStringLiteral("|") + total;
            if (ImprimeEmUmaLinha()) {
                // the description is cut or padded so that the whole line fills the width
                const QString fixo1 = numero + QLatin1Char(' ') + codigo + QLatin1Char(' ');
                const QString fixo2 = QLatin1Char(' ') + qtd + QLatin1Char(' ') + pr.uCom.trimmed() + QStringLiteral(" X ") + unit
                                      + QLatin1Char(' ') + total;
                QString desc = pr.xProd.trimmed();
                // The description starts at 10 characters and grows by one until the measured line
                // reaches the limit or n gets to 200. The last step may pass w - px(40) by part of
                // a character, which the px(40) reserve takes up. If the other columns already
                // fill the line, the description stays at 10.
                int n = 10;
                while (n < 200 && Relatorio::Medida::largura(fi, fixo1 + PadRight(desc, n) + fixo2) < w - px(40)) ++n;
                p.texto(fixo1 + PadRight(desc, n) + fixo2, fi, Alinhamento::Centro);
            } else {
                QString linha = numero + QLatin1Char(' ') + codigo + QLatin1Char(' ') + pr.xProd.trimmed();
                // The additional product text appears only in the free layout, when neither the
                // one-line nor the two-line setting is on. It is appended as it comes, with no
                // separator added here.
                if (!ImprimeEmDuasLinhas()) {
                    const QString ad = TextoInfAdProd(nfe, i);
                    if (!ad.trimmed().isEmpty()) linha += ad;
                }
                p.texto(linha, fi);
                p.texto(TDFeRelatorio::AjustarTextoPorLargura(colunas, w - px(10), fi), fi, Alinhamento::Direita);
            }
            // The net value is printed once per adjusted item, after its last adjustment: each
            // step leaves it out when a later one will follow. With a product value of 100, a
            // discount of 10 and freight of 5, the rows are Desconto, Frete and a net of 95. A
            // further charge of 2 moves the net below Acréscimo, as 97. An item with no adjustment
            // gets no net line.
            if (ImprimeDescAcrescItem) {
                const Currency outro = pr.vSeg + pr.vOutro;
                if (pr.vDesc > Currency()) {
                    p.par(QStringLiteral("Desconto"), FormatarMascara(pr.vDesc, QStringLiteral("-,0.00")), fi);
                    if (!(pr.vFrete + outro > Currency())) p.par(QStringLiteral("Valor Líquido"), FormatarValor(pr.vProd - pr.vDesc), fi);
                }
                if (pr.vFrete > Currency()) {
                    p.par(QStringLiteral("Frete"), FormatarMascara(pr.vFrete, QStringLiteral("+,0.00")), normal);
                    if (!(outro > Currency())) p.par(QStringLiteral("Valor Líquido"), FormatarValor(pr.vProd + pr.vFrete - pr.vDesc), normal);
                }
                if (outro > Currency()) {
                    p.par(QStringLiteral("Acréscimo"), FormatarMascara(outro, QStringLiteral("+,0.00")), fi);
                    p.par(QStringLiteral("Valor Líquido"), FormatarValor(outro + pr.vFrete + pr.vProd - pr.vDesc), fi);
                }
            }
        }
        p.espaco(px(2));
        p.regua();
    }

    // totals and payments
    const TICMSTot& t = nfe.total.ICMSTot;
    const Relatorio::Fonte total = fonte(kArial, 8, true);
    // Counts the item lines, not the units sold: two lines of five units each print 002.
    p.par(QStringLiteral("QTD. TOTAL DE ITENS"), QStringLiteral("%1").arg(nfe.det.Count(), 3, 10, QLatin1Char('0')), total);
    // This is the gross sum of products and services. The amount due, vNF, gets its own line
    // further down when something was added or deducted.
    p.par(QStringLiteral("VALOR TOTAL R$"), FormatarValor(t.vProd + nfe.total.ISSQNtot.vServ), total);
    if (t.vDesc > Currency()) p.par(QStringLiteral("Descontos R$"), QStringLiteral("-") + FormatarValor(t.vDesc), normal);
    if (t.vFrete > Currency()) p.par(QStringLiteral("Frete R$"), QStringLiteral("+") + FormatarValor(t.vFrete), normal);
    if (t.vSeg + t.vOutro > Currency()) p.par(QStringLiteral("Acréscimos R$"), QStringLiteral("+") + FormatarValor(t.vSeg + t.vOutro), normal);
    // The discount is tested apart from the additions and not netted against them, so freight of
    // 10 with a discount of 10 still brings up the amount due.
    if (t.vFrete + t.vSeg + t.vOutro > Currency() || t.vDesc > Currency())
        p.par(QStringLiteral("VALOR A PAGAR R$"), FormatarValor(t.vNF), total);
    p.par(QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("Valor Pago"), negrito);
    for (const auto& pag : nfe.pag) p.par(DescricaoPagamento(pag), FormatarValor(pag.vPag), normal);
    // The change recorded in the document wins; the ValorTroco property is used only when the
    // document has zero. A result of zero or less prints no line.
    const Currency troco = nfe.pag.vTroco != Currency() ? nfe.pag.vTroco : ValorTroco;
    if (troco > Currency()) p.par(QStringLiteral("Troco R$"), FormatarValor(troco), normal);
    p.regua();

    // key
    p.texto(QStringLiteral("Consulte pela Chave de Acesso em"), negrito, Alinhamento::Centro);
    const QString url = URLConsulta(nfe);
    Relatorio::Fonte fUrl = normal;
    // The address may be too wide for the roll at the normal size, so its size is worked out from
    // the width w. Working on a copy keeps the normal font intact for the texts that follow.
    fUrl.pontos = TDFeRelatorio::ReduzirFonte(normal, url, w, 5);
    p.texto(url, fUrl, Alinhamento::Centro);
    QColor corChave;
    const QString chave = chaveOuAviso(nfe, corChave);
    p.texto(chave, corChave == Qt::red ? negrito : normal, Alinhamento::Centro, corChave);
    p.regua();

    // consumer, number and protocol (beside the QR code in the lateral layout)
    const QString via = semProtocolo(nfe) ? QStringLiteral(" Via ") + (ViaConsumidor ? QStringLiteral("Consumidor") : QStringLiteral("Empresa"))
                                          : QString();
    QString consumidor;
    const TDest& d = nfe.dest;
    const QString doc = d.CNPJCPF.trimmed();
    // A foreign id takes precedence over CNPJCPF. Otherwise the length decides: fewer than 12
    // characters is a CPF (11 digits), anything longer a CNPJ (14). The test relies on the number
    // being stored without punctuation, since a punctuated CPF also has 14 characters.
    if (d.idEstrangeiro.isEmpty() && doc.isEmpty()) consumidor = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    else if (!d.idEstrangeiro.isEmpty()) consumidor = QStringLiteral("CONSUMIDOR Id. Estrangeiro: ") + d.idEstrangeiro;
    else if (doc.size() < 12) consumidor = QStringLiteral("CONSUMIDOR CPF: ") + FormatarCPF(doc);
    else consumidor = QStringLiteral("CONSUMIDOR CNPJ: ") + FormatarCNPJ(doc);
    const bool identificado = !(d.idEstrangeiro.isEmpty() && doc.isEmpty());
    const QString emissao = FormatarDataHora(nfe.ide.dEmi);
    QStringList mensagemFiscal;
    if (nfe.ide.tpAmb == TTipoAmbiente::taHomologacao)
        mensagemFiscal << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO") << QStringLiteral("SEM VALOR FISCAL");
    if (!nfe.procNFe.xMsg.isEmpty()) mensagemFiscal << nfe.procNFe.xMsg;
    QStringList contingencia;
    if (nfe.ide.tpEmis != TTipoEmissao::teNormal && semProtocolo(nfe))
        contingencia << QStringLiteral("EMITIDA EM CONTINGÊNCIA") << QStringLiteral("Pendente de Autorização");

    // One block serves both layouts: it draws into whichever stack it is given, and the lateral
    // flag changes the alignment and the line breaks. It captures by reference, so the texts it
    // uses must be ready before it is called.
    auto blocoConsumidor = [&](Pilha& b, bool lateral) {
        b.texto(consumidor, negrito, lateral ? Alinhamento::Esquerda : Alinhamento::Centro);
        if (identificado && !d.xNome.trimmed().isEmpty()) b.texto(d.xNome, normal, lateral ? Alinhamento::Esquerda : Alinhamento::Centro);
        b.texto(enderecoConsumidor(d), normal, lateral ? Alinhamento::Esquerda : Alinhamento::Centro);
        // The narrow column puts number, series and date on separate lines, with number 123 padded
        // to 000000123; the centred form keeps them on one line and prints 123. The leading space
        // in via suits the single line, so here it is trimmed and replaced by a line break.
        if (lateral)
            b.texto(QStringLiteral("NFC-e nº %1 \nSérie %2 \n%3%4")
                        .arg(nfe.ide.nNF, 9, 10, QLatin1Char('0')).arg(nfe.ide.serie, 3, 10, QLatin1Char('0')).arg(emissao, via.isEmpty() ? QString() : QLatin1Char('\n') + via.trimmed()),
                    negrito);
        else
            b.texto(QStringLiteral("NFC-e nº %1 Série %2 %3%4").arg(nfe.ide.nNF).arg(nfe.ide.serie).arg(emissao, via), negrito, Alinhamento::Centro);
        if (!semProtocolo(nfe)) {
            b.texto(QStringLiteral("Protocolo de Autorização: ") + nfe.procNFe.nProt, normal, lateral ? Alinhamento::Esquerda : Alinhamento::Centro);
            // A receipt time of zero means none was recorded, so the date line is left out instead
            // of printing a meaningless date.
            if (nfe.procNFe.dhRecbto != 0)
                b.texto(QStringLiteral("Data de Autorização ") + FormatarDataHora(nfe.procNFe.dhRecbto), normal,
                        lateral ? Alinhamento::Esquerda : Alinhamento::Centro);
        }
        b.texto(contingencia.join(QLatin1Char('\n')), negrito, lateral ? Alinhamento::Esquerda : Alinhamento::Centro);
    };

    const QString qr = TextoQRCode(nfe);
    if (ImprimeQRCodeLateral) {
        // The code takes 45% of the width up to a limit of 30. A width of 72 would give 32.4, so
        // the side is 30 and the text column gets 40; a width of 50 gives a side of 22.5.
        const double lado = qMin(w * 0.45, 30.0);
        Pilha direita(w - lado - 2);
        Relatorio::Fonte menor = pequena;
        blocoConsumidor(direita, true);
        direita.texto(mensagemFiscal.join(QLatin1Char('\n')), menor);
        Relatorio::Banda lat;
        // The code is drawn at y = 1, so lado + 2 leaves a gap of 1 above and below it. Longer
        // text makes the band higher. With no QR text the square stays blank and the column keeps
        // its place.
        lat.altura = qMax(lado + 2, direita.altura());
        if (!qr.isEmpty()) lat.codigoBarras({0, 1, lado, lado}, Relatorio::TipoBarras::QrCode, qr);
        for (Relatorio::Elemento e : direita.banda().elementos) {
            e.area.translate(lado + 2, 0);
            lat.elementos.push_back(e);
        }
        p.empilha(lat);
    } else {
        blocoConsumidor(p, false);
    }
    if (Cancelada) p.texto(QStringLiteral("NFC-e CANCELADA"), fonte(kArial, 9, true), Alinhamento::Centro);
    if (!ImprimeQRCodeLateral) p.texto(mensagemFiscal.join(QLatin1Char('\n')), normal, Alinhamento::Centro);
    if (!ImprimeQRCodeLateral) p.qrcode(qr, qMin(w * 0.6, 40.0));

    // footer
    QStringList obs;
    if (ImprimeInfContr)
        for (const auto& o : nfe.infAdic.obsCont) obs << o.xCampo + QStringLiteral(": ") + o.xTexto;
    if (!nfe.infAdic.infCpl.isEmpty()) obs << nfe.infAdic.infCpl;
    // Semicolons in the notes act as line breaks, and the replacement runs on the joined text, so
    // it covers the contributor's own fields as well as infCpl.
    p.texto(obs.join(QLatin1Char('\n')).replace(QLatin1Char(';'), QLatin1Char('\n')), pequena);
    p.texto(TextoTributosLei(nfe), pequena);
    Relatorio::Fonte sistema = fonte(kArial, 6, true);
    sistema.italico = true;
    p.texto(Sistema.isEmpty() ? QStringLiteral("Balcora - Corvane Software") : Sistema + QString(8, QLatin1Char(' ')), sistema,
            Alinhamento::Direita);
    p.espaco(px(EspacoFinal));
    // The definition receives the stack here, so everything for the receipt has to be stacked
    // before this line.
    def.bandaTitulo = p.banda();
    return def;
}

// Follows the same scheme as Venda but has no items, totals or payments. The cancelled heading is
// fixed text, while the larger cancelled mark further down depends on the Cancelada flag.
Relatorio::Definicao TFisNFeDANFCeRelatorio::Cancelamento(const TNFe& nfe) const
{
    Relatorio::Definicao def;
    def.papel = Papel();
    def.titulo = NomeDocumento().isEmpty() ? SoNumeros(nfe.infNFe.ID) + QStringLiteral("-cancelado-nfe.xml") : NomeDocumento();
    def.criador = QStringLiteral("Corvane Software (Componente NF-e)");
    const double w = def.papel.larguraBobina - def.papel.margemEsquerda - def.papel.margemDireita;
    Pilha p(w);
    const Relatorio::Fonte normal = fonte(kArial, 7);
    const Relatorio::Fonte negrito = fonte(kArial, 7, true);
    p.texto(nfe.Emit.xFant, fonte(kArial, 10, true), Alinhamento::Centro);
    p.texto(nfe.Emit.xNome, normal, Alinhamento::Centro);
    QString ids = QStringLiteral("CNPJ:") + nfe.Emit.CNPJCPF;
    if (!nfe.Emit.IE.isEmpty()) ids += QStringLiteral(" IE:") + nfe.Emit.IE;
    if (!nfe.Emit.IM.isEmpty()) ids += QStringLiteral(" IM:") + nfe.Emit.IM;
    p.texto(ids, normal, Alinhamento::Centro);
    p.texto(enderecoEmitente(nfe.Emit), normal, Alinhamento::Centro);
    p.regua();
    p.texto(QStringLiteral("DANFE NFC-e - Documento Auxiliar\nda Nota Fiscal Eletrônica para Consumidor Final"), normal, Alinhamento::Centro);
    p.texto(QStringLiteral("DOCUMENTO CANCELADO"), negrito, Alinhamento::Centro);
    if (!nfe.infAdic.infCpl.isEmpty()) {
        p.regua();
        p.texto(QStringLiteral("AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE"), negrito, Alinhamento::Centro);
        p.texto(QString(nfe.infAdic.infCpl).replace(QLatin1Char(';'), QLatin1Char('\n')), normal);
    }
    p.regua();
    p.texto(QStringLiteral("CONSUMIDOR"), negrito, Alinhamento::Centro);
    const TDest& d = nfe.dest;
    const QString doc = d.CNPJCPF.trimmed();
    QString consumidor;
    if (d.idEstrangeiro.isEmpty() && doc.isEmpty()) consumidor = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    else if (!d.idEstrangeiro.isEmpty()) consumidor = QStringLiteral("CONSUMIDOR ID Estrangeiro: ") + d.idEstrangeiro + QLatin1Char(' ') + d.xNome;
    else consumidor = (doc.size() < 12 ? QStringLiteral("CONSUMIDOR CPF: ") + FormatarCPF(doc) : QStringLiteral("CONSUMIDOR CNPJ: ") + FormatarCNPJ(doc))
                      + QLatin1Char(' ') + d.xNome;
    p.texto(consumidor, normal, Alinhamento::Centro);
    p.texto(enderecoConsumidor(d), normal, Alinhamento::Centro);
    p.regua();
    QString msg;
    // One message at most: the test environment hides the contingency notice. Unlike the sale
    // receipt, the contingency text here does not depend on the protocol.
    if (nfe.ide.tpAmb == TTipoAmbiente::taHomologacao) msg = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    else if (nfe.ide.tpEmis != TTipoEmissao::teNormal) msg = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
    p.texto(msg, negrito, Alinhamento::Centro);
    p.texto(QStringLiteral("Número %1 - Série %2").arg(nfe.ide.nNF, 9, 10, QLatin1Char('0')).arg(nfe.ide.serie, 3, 10, QLatin1Char('0')),
            negrito, Alinhamento::Centro);
    p.texto(QStringLiteral("Emissão ") + FormatarDataHora(nfe.ide.dEmi) + QStringLiteral(" - Via ")
                + (ViaConsumidor ? QStringLiteral("Consumidor") : QStringLiteral("Estabelecimento")),
            normal, Alinhamento::Centro);
    p.regua();
    const QString consulta = QStringLiteral("Consulte pela Chave de Acesso em ") + URLConsulta(nfe);
    Relatorio::Fonte fUrl = normal;
    fUrl.pontos = TDFeRelatorio::ReduzirFonte(normal, consulta, w, 5);
    p.texto(consulta, fUrl, Alinhamento::Centro);
    p.texto(QStringLiteral("CHAVE DE ACESSO"), negrito, Alinhamento::Centro);
    QColor cor;
    const QString chave = chaveOuAviso(nfe, cor);
    // The notice differs from a key by colour alone here; the font stays normal, where Venda
    // switches to bold.
    p.texto(chave, normal, Alinhamento::Centro, cor);
    if (Cancelada) p.texto(QStringLiteral("NFC-e CANCELADA"), fonte(kArial, 9, true), Alinhamento::Centro);
    p.texto(nfe.procNFe.xMsg, normal, Alinhamento::Centro);
    p.regua();
    p.texto(QStringLiteral("Consulta via leitor de QR Code"), negrito, Alinhamento::Centro);
    p.qrcode(TextoQRCode(nfe), qMin(w * 0.6, 40.0));
    p.texto(QStringLiteral("Protocolo de Autorização: ") + nfe.procNFe.nProt + QLatin1Char(' ') + FormatarDataHora(nfe.procNFe.dhRecbto),
            normal, Alinhamento::Centro);
    p.texto(Sistema.isEmpty() ? QStringLiteral("Balcora - Corvane Software") : Sistema + QString(8, QLatin1Char(' ')), fonte(kArial, 6), Alinhamento::Direita);
    p.espaco(px(EspacoFinal));
    def.bandaTitulo = p.banda();
    return def;
}

void TFisNFeDANFCeRelatorio::Imprime(const TNFe* nfe, bool cancelamento, bool resumido, Saida saida)
{
    // Without a document the component must supply one, so having neither is an error. The check
    // comes before DocumentoOuPrimeiro, which has to return a reference.
    if (!nfe && !FisNFe()) throw std::runtime_error("Componente FisNFe não atribuído");
    const TNFe& doc = DocumentoOuPrimeiro(nfe);
    Relatorio::Definicao def = cancelamento ? Cancelamento(doc) : Venda(doc, resumido);
    if (saida == Saida::PDF) {
        // The file is named after the job; the PDF's own title follows the rule of every printout
        // of the engine ("DANFE - Nota fiscal nº ...").
        QString nome = def.titulo;
        // Cuts at the last dot, or keeps the whole name when there is none: a title ending in
        // -nfe.xml gives a file ending in -nfe.pdf. The name has to be taken before def.titulo is
        // overwritten with the title shown inside the PDF.
        nome = nome.left(nome.lastIndexOf(QLatin1Char('.')) < 0 ? nome.size() : nome.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".pdf");
        const QString arquivo = GetPathPDF() + nome;
        def.titulo = TfrlDANFeRL::TituloPDF(cancelamento ? QStringLiteral("DANFC-e cancelada") : QStringLiteral("DANFC-e"), doc);
        def.palavrasChave = TfrlDANFeRL::PalavrasChavePDF(doc, true);
        Emitir({def}, *this, TDFeRelatorio::AjustarFiltroPDF(*this, arquivo));
        // Recorded only after Emitir has returned, so if it throws, the path of the previous PDF
        // stays in place.
        m_arquivoPDF = arquivo;
        return;
    }
    Emitir({def}, *this, QString(), def.titulo);
}

void TFisNFeDANFCeRelatorio::ImprimirDANFE(const TNFe* nfe) { Imprime(nfe, false, false, Saida::Impressora); }
void TFisNFeDANFCeRelatorio::ImprimirDANFEResumido(const TNFe* nfe) { Imprime(nfe, false, true, Saida::Impressora); }
void TFisNFeDANFCeRelatorio::ImprimirDANFEPDF(const TNFe* nfe) { Imprime(nfe, false, false, Saida::PDF); }
void TFisNFeDANFCeRelatorio::ImprimirDANFEResumidoPDF(const TNFe* nfe) { Imprime(nfe, false, true, Saida::PDF); }
void TFisNFeDANFCeRelatorio::ImprimirDANFECancelado(const TNFe* nfe)
{
    // The guard has to be a named local: it then lives until Imprime is done and is destroyed even
    // if Imprime throws. Cancelada is what makes Cancelamento print the cancelled mark.
    SinalizaDurante cancelada(Cancelada, true, false);
    Imprime(nfe, true, false, Saida::Impressora);
}
// Uses the cancellation receipt without touching Cancelada, so the extra mark appears only if the
// flag was already set on the object.
void TFisNFeDANFCeRelatorio::ImprimirEVENTO(const TNFe* nfe) { Imprime(nfe, true, false, Saida::Impressora); }
void TFisNFeDANFCeRelatorio::ImprimirEVENTOPDF(const TNFe* nfe) { Imprime(nfe, true, false, Saida::PDF); }

} // namespace nfe::danfe
