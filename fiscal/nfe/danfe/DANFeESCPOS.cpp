/*
 * Prints NFC-e receipts, event slips and number-voiding slips on an ESC/POS printer, as lines of
 * text with formatting tags. Each job checks its printer and data first, then adds header, body
 * and footer line by line to the printer's buffer, and hands the buffer over with one Imprimir
 * call at the end. The helpers for header, consumer, protocol and environment notice are shared
 * between the jobs, and several take a width so that they can also fill half a page. Where page
 * mode is usable, the logo or the QR code can stand beside the text instead of above or below it.
 */
#include "fiscal/nfe/danfe/DANFeESCPOS.h"

#include "fiscal/nfe/danfe/Formatacao.h"
#include "fiscal/nfe/document/Utilitarios.h"

#include <cmath>

namespace nfe::danfe {

// Gives the printer as a modifiable reference even from const methods. The three printing jobs
// call it first, so a missing printer raises an exception before any line is produced.
TFisPosPrinter& TFisNFeDANFeESCPOS::Impressora() const
{
    if (!PosPrinter) throw std::runtime_error("Componente PosPrinter não associado");
    return *PosPrinter;
}

// Gives the line width in columns that the wrapping and spreading below work with. Condensed type
// fits more characters in the same paper width, so the normal column count is divided by the
// condensed ratio and rounded: 48 columns at a ratio of 0.75 give 64. Without condensed support
// the normal count is used as it is.
int TFisNFeDANFeESCPOS::W() const
{
    const TFisPosPrinter& p = Impressora();
    return SuportaCondensado ? int(std::lround(p.ColunasFonteNormal / p.RazaoCondensada())) : p.ColunasFonteNormal;
}

// Side-by-side printing needs condensed type, at least 48 current columns and a printer that does
// not list the page mode tag as unsupported. If one of these fails, the callers fall back to
// printing the parts one under another.
bool TFisNFeDANFeESCPOS::ModoPaginaUsavel() const
{
    return SuportaCondensado && Impressora().ColunasAtuais() > 47 && !Impressora().TagsNaoSuportadas.contains(QStringLiteral("<mp>"));
}

void TFisNFeDANFeESCPOS::Cabecalho(const TNFe& nfe)
{
    const TEmit& e = nfe.Emit;
    const TEndereco& a = e.enderEmit;
    // In page mode the header is two regions of equal height next to each other: the logo in the
    // 270 units on the left, the issuer's text in the 325 units that start at 270.
    if (ModoPaginaUsavel() && ImprimeLogoLateral) {
        // Half the width, rounded up, so 64 columns give 32 and 57 give 29.
        const int meia = (W() + 1) / 2;
        QString bloco = C();
        if (!e.xFant.isEmpty() && ImprimeNomeFantasia) bloco += QuebrarTexto(QStringLiteral("<n>") + e.xFant + QStringLiteral(" </n>"), meia);
        bloco += QuebrarTexto(QStringLiteral("<n>") + e.xNome + QStringLiteral("</n>") + QStringLiteral(" CNPJ:") + FormatarCNPJ(e.CNPJCPF)
                                  + QStringLiteral(" IE:") + e.IE, meia)
                 + QStringLiteral("\r\n");
        // Each optional address part brings its own separator, so an empty number, complement or
        // district leaves no stray comma or blank in the narrow column.
        QString end = a.xLgr.trimmed();
        if (!a.nro.trimmed().isEmpty()) end += QStringLiteral(", ") + a.nro.trimmed();
        end += QLatin1Char(' ');
        if (!a.xCpl.trimmed().isEmpty()) end += a.xCpl.trimmed() + QLatin1Char(' ');
        if (!a.xBairro.trimmed().isEmpty()) end += a.xBairro.trimmed() + QLatin1Char(' ');
        end += a.xMun.trimmed() + QLatin1Char('-') + a.UF.trimmed() + QLatin1Char(' ');
        if (!a.fone.trimmed().isEmpty()) end += QStringLiteral("<n>") + FormatarFone(a.fone) + QStringLiteral("</n>");
        bloco += QuebrarTexto(end, meia);
        // The height comes from the number of lines after wrapping, so it must be worked out once
        // the block is complete. The minimum of 250 keeps room for the logo when the text is
        // short.
        const int h = qMax(250, Impressora().AlturaLinhas(int(bloco.split(QStringLiteral("\r\n")).size())));
        // The page mode tag opened here is closed at the end of the next line, so the two calls
        // belong together and nothing may be written between them.
        Linha(QStringLiteral("</zera><mp>") + Impressora().Regiao(0, 0, 270, h) + QStringLiteral("</logo>"));
        Linha(Impressora().Regiao(270, 0, 325, h) + bloco + QStringLiteral("</mp>"));
        return;
    }
    Linha(QStringLiteral("</zera></ce></logo>"));
    if (!e.xFant.isEmpty() && ImprimeNomeFantasia) Linha(QStringLiteral("</ce>") + C() + QStringLiteral("<n>") + e.xFant + QStringLiteral("</n>"));
    Linha(QStringLiteral("</ce>") + C() + QuebrarTexto(QStringLiteral("CNPJ: ") + FormatarCNPJ(e.CNPJCPF) + QStringLiteral(" <n>") + e.xNome + QStringLiteral("</n>"), W()));
    Linha(C() + QuebrarTexto((a.xLgr.trimmed() + QStringLiteral(", ") + a.nro.trimmed() + QLatin1Char(' ') + a.xCpl.trimmed() + QLatin1Char(' ')
                              + a.xBairro.trimmed() + QLatin1Char(' ') + a.xMun.trimmed() + QLatin1Char('-') + a.UF.trimmed() + QLatin1Char(' ')
                              + FormatarCEP(a.CEP)), W()));
    if (a.fone.isEmpty()) Linha(QStringLiteral("</ce></fn>") + C() + QStringLiteral("I.E.: ") + e.IE);
    else Linha(QStringLiteral("</ce></fn>") + C() + QuebrarTexto(QStringLiteral("Fone:<n>") + FormatarFone(a.fone) + QStringLiteral("</n> I.E.:") + e.IE, W()));
}

// Gives the notice for test or contingency documents, or an empty string when neither applies,
// which the callers test before printing. The test environment wins over contingency, so a
// contingency document issued in the test environment shows just the test notice. With meia set,
// the text is wrapped for the half-page column.
QString TFisNFeDANFeESCPOS::MensagemAmbiente(const TNFe& nfe, QChar f, bool meia) const
{
    if (nfe.ide.tpAmb == TTipoAmbiente::taHomologacao)
        return QStringLiteral("</ce>") + C() + QStringLiteral("<n>")
               + QuebrarTexto(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), meia ? (W() + 1) / 2 : W()) + QStringLiteral("</n>");
    // The contingency notice lasts while there is no protocol number; once the document is
    // authorized, it disappears even though tpEmis still says contingency.
    if (nfe.ide.tpEmis != TTipoEmissao::teNormal && nfe.procNFe.nProt.isEmpty()) {
        const int normal = Impressora().ColunasFonteNormal;
        // The fill character f is used in this full-width form alone, which is why the half-page
        // caller can pass a null character. From 46 normal columns up the title is printed
        // expanded and must then be wrapped at the expanded font's own column count.
        if (!meia) {
            QString l = normal < 46 ? QStringLiteral("</ce></fn><n>") + QuebrarTexto(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), normal) + QStringLiteral("</n>")
                                    : QStringLiteral("</ce></fn><e><n>") + QuebrarTexto(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), Impressora().ColunasFonteExpandida)
                                          + QStringLiteral("</n></e>");
            return l + QStringLiteral("\r\n") + C() + QStringLiteral("<n>") + PadCenter(QStringLiteral(" Pendente de autorização "), W(), f) + QStringLiteral("</n>");
        }
        return QStringLiteral("</ce></fn><n>") + QuebrarTexto(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), (normal + 1) / 2) + QStringLiteral("</n>\r\n</ce>") + C()
               + QStringLiteral("<n>Pendente de autorização</n>");
    }
    return {};
}

// Prints who the buyer is, wrapped to v columns, so that the same code serves the full line and
// the half-page column.
void TFisNFeDANFeESCPOS::Consumidor(const TNFe& nfe, int v)
{
    const TDest& d = nfe.dest;
    const QString doc = d.CNPJCPF.trimmed();
    // With neither a foreign id nor a tax number, one line replaces the whole block, and a name or
    // address that is present is left out.
    if (d.idEstrangeiro.isEmpty() && doc.isEmpty()) {
        Linha(C() + QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
        return;
    }
    QString t;
    // A foreign id takes precedence over a tax number. Otherwise the length decides: a CPF has 11
    // digits and a CNPJ 14, so anything below 12 is formatted as a CPF. This counts on the number
    // being stored without punctuation.
    if (!d.idEstrangeiro.isEmpty()) t = QStringLiteral("CONSUMIDOR - Id. Estrangeiro ") + d.idEstrangeiro;
    else if (doc.size() < 12) t = QStringLiteral("CONSUMIDOR - CPF ") + FormatarCPF(doc);
    else t = QStringLiteral("CONSUMIDOR - CNPJ ") + FormatarCNPJ(doc);
    Linha(QStringLiteral("</ce>") + C() + QStringLiteral("<n>") + QuebrarTexto(t, v) + QStringLiteral("</n> "));
    Linha(QuebrarTexto(d.xNome.trimmed(), v));
    const TEndereco& a = d.enderDest;
    // Empty parts leave runs of blanks, which simplified() reduces to one and trims at the ends.
    // An address with no parts thus becomes an empty string and its line is skipped. The house
    // number is dropped when there is no street.
    const QString end = (a.xLgr.trimmed() + QLatin1Char(' ') + (a.xLgr.isEmpty() ? QString() : a.nro.trimmed()) + QLatin1Char(' ') + a.xCpl.trimmed()
                         + QLatin1Char(' ') + a.xBairro.trimmed() + QLatin1Char(' ') + a.xMun.trimmed() + QLatin1Char(' ') + a.UF.trimmed()).simplified();
    if (!end.isEmpty()) Linha(C() + QuebrarTexto(end, v));
}

// Prints number, series, issue date and authorization. Texts are composed with a bar where a break
// may fall, and the bar becomes a line break in the half-page column or a blank on the full line.
void TFisNFeDANFeESCPOS::NumeroProtocolo(const TNFe& nfe, int v, bool lateral)
{
    const QString sep = lateral ? QStringLiteral("\r\n") : QStringLiteral(" ");
    const bool semProt = nfe.procNFe.nProt.isEmpty();
    // The copy label appears just while there is no protocol number.
    const QString via = semProt ? (ViaConsumidor ? QStringLiteral("|Via Consumidor") : QStringLiteral("|Via Empresa")) : QString();
    // Zero padding gives fixed widths: number 123 of series 1 prints as 000000123 and 001.
    QString l = QStringLiteral("NFC-e nº ") + QStringLiteral("%1").arg(nfe.ide.nNF, 9, 10, QLatin1Char('0')) + QStringLiteral(" Série ")
                + QStringLiteral("%1").arg(nfe.ide.serie, 3, 10, QLatin1Char('0')) + QLatin1Char('|') + FormatarDataHora(nfe.ide.dEmi) + QStringLiteral("</n>") + via;
    Linha(QStringLiteral("</ce>") + C() + QStringLiteral("<n>") + QuebrarTexto(l.replace(QLatin1Char('|'), sep), v) + QStringLiteral("\r\n"));
    // An offline document still without a protocol skips the authorization lines altogether. The
    // date has its own test, because a zero dhRecbto means there is no date to show.
    if (!(nfe.ide.tpEmis == TTipoEmissao::teOffLine && semProt)) {
        Linha(C() + QuebrarTexto(QStringLiteral("<n>Protocolo de Autorização:</n>|").replace(QLatin1Char('|'), sep) + nfe.procNFe.nProt, v) + QStringLiteral("\r\n"));
        if (nfe.procNFe.dhRecbto != 0)
            Linha(C() + QuebrarTexto(QStringLiteral("<n>Data de Autorização</n>|").replace(QLatin1Char('|'), sep) + FormatarDataHora(nfe.procNFe.dhRecbto), v)
                  + QStringLiteral("\r\n"));
    }
    Linha(QStringLiteral("</fn>"));
}

void TFisNFeDANFeESCPOS::QRCode(const QString& texto)
{
    // The module width is substituted first and the QR text last. The text may hold percent signs,
    // and a further arg call after it could take them for placeholders.
    Linha(QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>%1</qrcode_largura><qrcode>%2</qrcode>")
              .arg(Impressora().LarguraModulo)
              .arg(texto));
}

// Closes the slip and so has to come last: after the optional system and site lines it either cuts
// the paper or, when cutting is off, feeds it past the print head.
void TFisNFeDANFeESCPOS::Rodape()
{
    if (!Sistema.isEmpty()) Linha(QStringLiteral("</ce>") + C() + QuebrarTexto(Sistema, W()));
    if (!Site.isEmpty()) Linha(QStringLiteral("</ce>") + C() + QuebrarTexto(Site, W()));
    Linha(Impressora().CortaPapel ? QStringLiteral("</corte>") : QStringLiteral("</pular_linhas>"));
}

// Prints the full receipt in a fixed order: header, items, totals, payments, access key, buyer and
// protocol with the QR code, notes and footer. A cancelled document is passed to ReciboEvento
// before anything is written, so it then needs a loaded event. A null nfe is accepted as long as a
// FisNFe component is assigned.
void TFisNFeDANFeESCPOS::ImprimirDANFE(const TNFe* nfe)
{
    TFisPosPrinter& p = Impressora();
    if (Cancelada) { ReciboEvento(nfe); return; }
    if (!nfe && !FisNFe()) throw std::runtime_error("Componente FisNFe não atribuído");
    const TNFe& n = DocumentoOuPrimeiro(nfe);
    p.Ativar();
    const int w = W();
    Cabecalho(n);
    Linha(QStringLiteral("</ce>") + C() + QStringLiteral("<n>") + QuebrarTexto(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), w)
          + QStringLiteral("</n>"));
    const QString amb = MensagemAmbiente(n, QLatin1Char('='), false);
    if (!amb.trimmed().isEmpty()) Linha(amb);
    // Turning items off drops the column titles and the item lines; the totals and all that
    // follows still print.
    if (ImprimeItens) {
        Linha(QStringLiteral("</ae>") + C() + Espalhar(QStringLiteral("#|Código|Descrição|Qtde|Un|Valor unit.|Valor total"), w));
        for (int i = 0; i < n.det.Count(); ++i) {
            const TProd& pr = n.det[i].Prod;
            // An item without a number of its own gets its position, counted from 1.
            const QString num = QStringLiteral("%1").arg(pr.nItem > 0 ? pr.nItem : i + 1, 3, 10, QLatin1Char('0'));
            const QString cod = TextoCodigoProduto(pr.cEAN, pr.cProd);
            const QString desc = TextoDescricaoProduto(n, i);
            const QString qtd = FormatarQuantidade(pr.qCom.toDouble(), false);
            const QString un = pr.uCom.trimmed();
            const QString vu = FormatarValorUnitario(pr.vUnCom);
            const QString tot = FormatarValor(pr.vProd);
            if (ImprimeEmUmaLinha()) {
                QString l = num + QLatin1Char(' ') + cod + QStringLiteral(" [DesProd] ") + qtd + QLatin1Char(' ') + un + QStringLiteral(" X ") + vu + QLatin1Char(' ') + tot;
                // The space left for the description. The row still contains the 9-character
                // placeholder, which is about to vanish, so its length is added back: with 64
                // columns and a row of 50 characters, 64 - 50 + 9 leaves 23. The result can be
                // negative on narrow paper, hence the qMax below.
                const int cabe = w - int(l.size()) + 9;
                // A description can span lines. Only its first line may go into the row, since a
                // break in the middle would push quantity and price out of place.
                const int quebra = int(desc.indexOf(QStringLiteral("\r\n")));
                const QString primeira = quebra < 0 ? desc : desc.left(quebra);
                l.replace(QStringLiteral("[DesProd]"), PadRight(primeira, qMax(0, cabe)));
                Linha(QStringLiteral("</ae>") + C() + l);
                // The rest of the description is indented to start under its first line: a
                // 3-character number, a 13-character code and the two blanks between them make 18.
                // The 2 added to quebra skips the CR LF itself.
                if (quebra >= 0) Linha(QStringLiteral("</ae>") + C() + QString(num.size() + cod.size() + 2, QLatin1Char(' ')) + desc.mid(quebra + 2));
            } else {
                // This two-row form is the default here: it is used whenever the one-line form is
                // off, without looking at ImprimeEmDuasLinhas.
                Linha(QStringLiteral("</ae>") + C() + num + QLatin1Char(' ') + cod + QLatin1Char(' ') + desc);
                // From 48 columns up the fields have fixed widths so that they align from item to
                // item: 15 + 1 + 6 + 3 + 13 is 38, which leaves 10 columns for the total at a
                // width of 48. Narrower paper spreads the three parts without padding.
                if (w < 48) Linha(QStringLiteral("</ae>") + C() + Espalhar(qtd + QLatin1Char('|') + un + QStringLiteral(" X ") + vu + QLatin1Char('|') + tot, w));
                else Linha(QStringLiteral("</ae>") + C() + Espalhar(PadRight(qtd, 15) + QLatin1Char(' ') + PadRight(un, 6) + QStringLiteral(" X ") + PadRight(vu, 13) + QLatin1Char('|') + tot, w));
            }
            if (ImprimeDescAcrescItem) {
                const Currency outro = pr.vSeg + pr.vOutro;
                // The item's net value, recomputed from quantity and unit price: 2 x 10.00 with
                // 0.50 surcharge, 3.00 freight and 1.00 discount gives 22.50. Insurance and other
                // expenses count together as the surcharge.
                const Currency liquido = pr.qCom * Currency::deDouble(pr.vUnCom) + outro + pr.vFrete - pr.vDesc;
                // The net value belongs on the last adjustment line of the item. So the discount
                // line shows it when neither freight nor surcharge follows, the freight line when
                // no surcharge follows, and the surcharge line in each case.
                if (pr.vDesc > Currency())
                    Linha(QStringLiteral("</ae>") + C() + Espalhar(QStringLiteral("Desconto ") + PadLeft(FormatarMascara(pr.vDesc, QStringLiteral("-,0.00")), 15)
                                                                  + (pr.vFrete + outro > Currency() ? QString() : QLatin1Char('|') + FormatarValor(liquido)), w));
                if (pr.vFrete > Currency())
                    Linha(QStringLiteral("</ae>") + C() + Espalhar(QStringLiteral("Frete ") + PadLeft(FormatarMascara(pr.vFrete, QStringLiteral("+,0.00")), 15)
                                                                  + (outro > Currency() ? QString() : QLatin1Char('|') + FormatarValor(liquido)), w));
                if (outro > Currency())
                    Linha(QStringLiteral("</ae>") + C() + Espalhar(QStringLiteral("Acréscimo ") + PadLeft(FormatarMascara(outro, QStringLiteral("+,0.00")), 15) + QLatin1Char('|')
                                                                  + FormatarValor(liquido), w));
            }
            if (ExibeInforAdicProduto == TinfAdcProd::infSeparadamente && !n.det[i].infAdProd.trimmed().isEmpty()) Linha(C() + n.det[i].infAdProd);
        }
    }
    // totals
    const TICMSTot& t = n.total.ICMSTot;
    // From 46 columns up the main amount is printed in expanded type. Its characters take two
    // columns each, so the line is laid out in half the width: 64 columns become 32.
    const bool grande = w >= 46;
    const QString eOn = grande ? QStringLiteral("<e>") : QString(), eOff = grande ? QStringLiteral("</e>") : QString();
    const int div = grande ? 2 : 1;
    // The word "total" sets these lines apart from the item adjustments, which are controlled by
    // the same option.
    const QString suf = ImprimeDescAcrescItem ? QStringLiteral(" total") : QString();
    // Decides which amount is emphasized. Without adjustments it is the total, and no amount to
    // pay follows. With them the total prints plainly, the adjustments come next and the amount to
    // pay is emphasized: 100.00, then -10.00, then 90.00 taken from vNF.
    const bool ajustado = t.vDesc > Currency() || t.vOutro + t.vFrete + t.vSeg > Currency();
    // Products and services are kept in separate totals, so both are added to get the gross
    // amount.
    const QString vTotal = FormatarValor(t.vProd + n.total.ISSQNtot.vServ);
    Linha(C() + Espalhar(QStringLiteral("Qtde. total de itens|") + QStringLiteral("%1").arg(n.det.Count(), 3, 10, QLatin1Char('0')), w));
    if (ajustado) Linha(C() + Espalhar(QStringLiteral("Valor total R$|") + vTotal, w));
    else Linha(QStringLiteral("</ae>") + C() + eOn + Espalhar(QStringLiteral("Valor total R$|") + vTotal, w / div) + eOff);
    if (t.vDesc > Currency()) Linha(C() + Espalhar(QStringLiteral("Desconto") + suf + QLatin1Char('|') + FormatarMascara(t.vDesc, QStringLiteral("-,0.00")), w));
    if (t.vOutro + t.vSeg > Currency()) Linha(C() + Espalhar(QStringLiteral("Acréscimo") + suf + QLatin1Char('|') + FormatarMascara(t.vOutro + t.vSeg, QStringLiteral("+,0.00")), w));
    if (t.vFrete > Currency()) Linha(C() + Espalhar(QStringLiteral("Frete") + suf + QLatin1Char('|') + FormatarMascara(t.vFrete, QStringLiteral("+,0.00")), w));
    if (ajustado) Linha(QStringLiteral("</ae>") + C() + eOn + Espalhar(QStringLiteral("Valor a Pagar R$|") + FormatarValor(t.vNF), w / div) + eOff);
    // payments
    Linha(C() + Espalhar(QStringLiteral("FORMA DE PAGAMENTO | VALOR PAGO R$"), w));
    for (const auto& pg : n.pag) Linha(C() + Espalhar(DescricaoPagamento(pg) + QLatin1Char('|') + FormatarValor(pg.vPag), w));
    // The change recorded in the document wins; ValorTroco fills in when that is zero or less.
    const Currency troco = n.pag.vTroco > Currency() ? n.pag.vTroco : ValorTroco;
    if (troco > Currency()) Linha(C() + Espalhar(QStringLiteral("Troco R$|") + FormatarValor(troco), w));
    // key
    Linha(QStringLiteral("</ce>") + C() + QStringLiteral("<n>Consulte pela Chave de Acesso em</n>"));
    Linha(QStringLiteral("</ce>") + C() + QuebrarTexto(URLConsulta(n), w));
    // The document id carries a letter prefix before the 44 digits of the access key, so it is
    // reduced to digits before being grouped.
    Linha(QStringLiteral("</ce>") + C() + QuebrarTexto(FormataChaveAcesso(SoNumeros(n.infNFe.ID)), w));
    const QString qr = TextoQRCode(n);
    if (ModoPaginaUsavel() && ImprimeQRCodeLateral) {
        QStringList bloco;
        const int meia = (w + 1) / 2;
        TFisPosPrinter& pp = Impressora();
        // The helpers write straight to the printer's buffer, but page mode needs their lines as
        // one text inside a region. So the buffer length is noted, the helpers run, and the new
        // lines are cut off and joined: with 20 lines before and 25 after, 5 are moved and the
        // buffer is back at 20. Nothing else may write to the buffer in between.
        const int antes = int(pp.Buffer.size());
        Consumidor(n, meia);
        NumeroProtocolo(n, meia, true);
        // A semicolon in the document's free texts stands for a line break. The replacement works
        // on a copy, because the document is const.
        if (!n.infAdic.infAdFisco.trimmed().isEmpty()) Linha(C() + QString(n.infAdic.infAdFisco).replace(QLatin1Char(';'), QStringLiteral("\r\n")));
        const QString amb2 = MensagemAmbiente(n, QChar(0), true);
        if (!amb2.trimmed().isEmpty()) Linha(amb2);
        bloco = pp.Buffer.mid(antes);
        pp.Buffer = pp.Buffer.mid(0, antes);
        const QString texto = bloco.join(QStringLiteral("\r\n"));
        const int q = pp.AlturaQRCode(int(qr.size()));
        // Both regions share the greater of the two heights, so neither the QR code nor a long
        // text is cut short. The line count must be taken after the join, since one buffer entry
        // can contain several lines.
        const int h = qMax(q, pp.AlturaLinhas(int(texto.split(QStringLiteral("\r\n")).size())));
        // Left margin that moves the QR code towards the middle of the 270-unit region: for q =
        // 200, (270 - 100) / 2 gives 85, and the region is 185 wide. A very large code is held at
        // margin 0 instead of going negative.
        const int l = int(std::lround(qMax(0.0, 270 - std::round(q / 2.0)) / 2.0));
        Linha(QStringLiteral(" "));
        // The arg calls apply to the QR literal alone, as they bind before the additions. Percent
        // signs in the joined text are therefore left as they are.
        Linha(QStringLiteral("<mp>") + pp.Regiao(l, 0, 270 - l, h) + QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>%1</qrcode_largura><qrcode>%2</qrcode>").arg(pp.LarguraModulo).arg(qr)
              + pp.Regiao(270, 0, 325, h) + texto + QStringLiteral("</mp>"));
    } else {
        Consumidor(n, w);
        NumeroProtocolo(n, w, false);
        if (!n.infAdic.infAdFisco.trimmed().isEmpty()) Linha(C() + QString(n.infAdic.infAdFisco).replace(QLatin1Char(';'), QStringLiteral("\r\n")));
        // The authority's message is printed in this stacked form and not in the side-by-side one.
        if (!n.procNFe.xMsg.trimmed().isEmpty()) Linha(C() + n.procNFe.xMsg);
        const QString amb2 = MensagemAmbiente(n, QLatin1Char(' '), false);
        if (!amb2.trimmed().isEmpty()) Linha(amb2);
        QRCode(qr);
    }
    // observations, taxes, footer
    if (ImprimeInfContr)
        for (const auto& o : n.infAdic.obsCont) Linha(C() + o.xCampo.trimmed() + QStringLiteral(": ") + QString(o.xTexto.trimmed()).replace(QLatin1Char(';'), QStringLiteral("\r\n")));
    if (!n.infAdic.infCpl.trimmed().isEmpty()) Linha(C() + QString(n.infAdic.infCpl).replace(QLatin1Char(';'), QStringLiteral("\r\n")));
    const QString trib = TextoTributosLei(n);
    if (!trib.isEmpty()) Linha(C() + QuebrarTexto(trib, w));
    Rodape();
    p.Imprimir(QString(), NumCopias());
}

void TFisNFeDANFeESCPOS::ImprimirDANFEResumido(const TNFe* nfe)
{
    // ImprimirDANFE reads ImprimeItens while it runs, so this guard must be a named object that
    // lives until that call returns. The result is the same receipt without titles and items.
    SinalizaDurante itens(ImprimeItens, false, ImprimeItens);
    ImprimirDANFE(nfe);
}

// Cancellation and event printing share one slip; the event's own type and description tell them
// apart on paper.
void TFisNFeDANFeESCPOS::ImprimirDANFECancelado(const TNFe* nfe) { ReciboEvento(nfe); }
void TFisNFeDANFeESCPOS::ImprimirEVENTO(const TNFe* nfe) { ReciboEvento(nfe); }

// Prints the slip for an event: issuer, document and event data, buyer, then the reason or
// correction, and last the QR code and authorization. Just the first event in the list is printed.
void TFisNFeDANFeESCPOS::ReciboEvento(const TNFe* nfe)
{
    TFisPosPrinter& p = Impressora();
    if (!nfe && !FisNFe()) throw std::runtime_error("Componente FisNFe não atribuído");
    if (!nfe && FisNFe()->QuantidadeNotas() == 0) throw EFisNFeException(QStringLiteral("XML da NFe não informado, obrigatório para o modelo ESCPOS"));
    const TNFe& n = DocumentoOuPrimeiro(nfe);
    // Events come from the component, so it is needed even when the caller passes the document
    // itself. A missing list is an error, while an empty one is accepted: the event sections are
    // left out and the rest still prints.
    const auto* eventos = FisNFe() ? FisNFe()->Eventos() : nullptr;
    if (!eventos) throw EFisNFeException(QStringLiteral("Arquivo de Evento não informado!"));
    p.Ativar();
    Cabecalho(n);
    // The longest labels here have 10 characters, so padding to 11 lines up the values and keeps
    // at least one blank before them.
    auto rot = [](const QString& r) { return PadRight(r, 11); };
    if (!eventos->empty()) {
        const EventoImpresso& e = eventos->front();
        Linha(QStringLiteral("</fn></ce><n>Nota Fiscal para Consumidor Final</n>"));
        Linha(QStringLiteral("Número: ") + QString::number(n.ide.nNF) + QStringLiteral(" Série: ") + QString::number(n.ide.serie));
        Linha(QStringLiteral("Emissão: ") + FormatarDataHora(n.ide.dEmi) + QStringLiteral("</n>"));
        if (n.total.ICMSTot.vNF > Currency()) Linha(QStringLiteral("Valor Documento: R$ ") + FormatarValor(n.total.ICMSTot.vNF) + QStringLiteral("</n>"));
        Linha(QStringLiteral(" "));
        Linha(C() + QStringLiteral("CHAVE ACESSO"));
        Linha(FormataChaveAcesso(SoNumeros(n.infNFe.ID)));
        Linha(QStringLiteral("</linha_simples>"));
        Linha(QStringLiteral("</fn><n>EVENTO</n>"));
        Linha(QStringLiteral("</fn></ae>") + rot(QStringLiteral("Evento:")) + e.GetTipoEventoTexto());
        Linha(rot(QStringLiteral("Descrição:")) + e.GetDescEvento());
        Linha(rot(QStringLiteral("Orgão:")) + QString::number(e.GetcOrgao()));
        // The environment is the one returned with the event, not the document's own, and any
        // value other than production prints as test.
        Linha(rot(QStringLiteral("Ambiente:")) + (e.retTpAmb == TTipoAmbiente::taProducao ? QStringLiteral("PRODUCAO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")));
        Linha(rot(QStringLiteral("Emissão:")) + FormatarDataHora(e.dhEvento));
        Linha(rot(QStringLiteral("Sequencia:")) + QString::number(e.nSeqEvento));
        Linha(rot(QStringLiteral("Versão:")) + e.verEvento);
        Linha(rot(QStringLiteral("Status:")) + e.xMotivo);
        Linha(rot(QStringLiteral("Protocolo:")) + e.nProt);
        Linha(rot(QStringLiteral("Registro:")) + FormatarDataHora(e.dhRegEvento));
        Linha(QStringLiteral("</linha_simples>"));
    }
    Consumidor(n, W());
    // The list is checked a second time because the buyer's data stands between the event data and
    // its reason.
    if (!eventos->empty()) {
        const EventoImpresso& e = eventos->front();
        // A justification takes precedence over a correction text, so at most one of the two
        // sections appears.
        if (!e.xJust.isEmpty()) {
            Linha(QStringLiteral("</linha_simples>"));
            Linha(QStringLiteral("</fn></ce><n>JUSTIFICATIVA</n>"));
            Linha(QStringLiteral("</fn></ae>") + e.xJust);
        } else if (!e.xCorrecao.isEmpty()) {
            Linha(QStringLiteral("</linha_simples>"));
            Linha(QStringLiteral("</fn></ce><n>CORREÇÃO</n>"));
            Linha(QStringLiteral("</fn></ae>") + e.xCorrecao);
        }
    }
    Linha(QStringLiteral("</fn></linha_simples>"));
    Linha(QStringLiteral("</ce>Consulta via leitor de QR Code"));
    QRCode(TextoQRCode(n));
    Linha(C() + QStringLiteral("Protocolo de Autorização"));
    // This is the protocol of the document's own authorization; the event's protocol was printed
    // with the event data above.
    Linha(C() + n.procNFe.nProt + QLatin1Char(' ') + FormatarDataHora(n.procNFe.dhRecbto) + QStringLiteral("</fn>"));
    Linha(QStringLiteral("</linha_simples>"));
    Rodape();
    p.Imprimir(QString(), NumCopias());
}

// Prints the slip for a voided range of numbers. The data comes from the component's voiding
// object, which is required; a document serves just to supply the issuer header.
void TFisNFeDANFeESCPOS::ImprimirINUTILIZACAO(const TNFe* nfe)
{
    TFisPosPrinter& p = Impressora();
    if (!FisNFe() || !FisNFe()->Inutilizacao()) throw EFisNFeException(QStringLiteral("Objeto de inutilização não atribuído."));
    const InutilizacaoImpressa& in = *FisNFe()->Inutilizacao();
    // Uses the document passed in, otherwise the first one loaded. With neither, n stays null and
    // the slip prints without the issuer header and its rule.
    const TNFe* n = nfe ? nfe : (FisNFe()->QuantidadeNotas() > 0 ? &FisNFe()->Nota(0) : nullptr);
    Linha(QStringLiteral("</ce>") + C() + QStringLiteral("<n>") + QuebrarTexto(QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), W()) + QStringLiteral("</n>"));
    Linha(QStringLiteral("</ae> Não possui valor fiscal, simples representação do fato indicado abaixo."));
    Linha(QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA"));
    Linha(QStringLiteral("</linha_simples>"));
    if (n) {
        Cabecalho(*n);
        Linha(QStringLiteral("</linha_simples>"));
    }
    // The longest label has 17 characters, so a width of 18 aligns the values with one blank to
    // spare.
    auto rot = [](const QString& r) { return PadRight(r, 18); };
    Linha(QStringLiteral("</fn></ce><n>INUTILIZAÇÃO</n>"));
    Linha(QStringLiteral("</fn></ae>") + rot(QStringLiteral("ÓRGÃO:")) + QString::number(in.cUF));
    Linha(rot(QStringLiteral("AMBIENTE:")) + (in.tpAmb == TTipoAmbiente::taProducao ? QStringLiteral("PRODUÇÃO") : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")));
    Linha(rot(QStringLiteral("ANO:")) + QString::number(in.ano));
    Linha(rot(QStringLiteral("MODELO:")) + QString::number(in.modelo));
    Linha(rot(QStringLiteral("SERIE:")) + QString::number(in.serie));
    // The range is printed with both ends even when it covers one number, as in "5 a 5".
    Linha(rot(QStringLiteral("NUM. INUTILIZADA:")) + QString::number(in.nNFIni) + QStringLiteral(" a ") + QString::number(in.nNFFin));
    Linha(rot(QStringLiteral("STATUS:")) + QString::number(in.cStat) + QStringLiteral(" - ") + in.xMotivo);
    Linha(rot(QStringLiteral("NÚM. PROTOCOLO:")) + in.nProt + QLatin1Char(' ') + FormatarDataHora(in.dhRecbto));
    Linha(QStringLiteral("</linha_simples>"));
    // The closing rule belongs to this section, so without a justification the slip does not show
    // two rules in a row.
    if (!in.xJust.isEmpty()) {
        Linha(QStringLiteral("</fn></ce><n>JUSTIFICATIVA</n>"));
        Linha(QStringLiteral("</fn></ae>") + in.xJust);
        Linha(QStringLiteral("</linha_simples>"));
    }
    Rodape();
    p.Imprimir(QString(), NumCopias());
}

} // namespace nfe::danfe
