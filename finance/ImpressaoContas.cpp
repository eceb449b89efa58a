/*
 * Lays out customers' accounts as plain text for character printers: receipts and financial
 * statements on forms, in two side-by-side copies and on narrow coupons. DaLinha turns a browser
 * row into the printable account, and the layout functions turn a heading and a list of these into
 * text lines without touching a device. Envia then sends such lines to a destination, separating
 * embedded printer control characters from the text. Columns line up only through padding, so a
 * field's width, its column title and the rules above and below have to change together.
 */
#include "finance/ImpressaoContas.h"

#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/devices/DocumentoTexto.h"

namespace ImpressaoContas {

namespace {

// Control codes of ESC/P printers: SI starts condensed print and DC2 ends it, ESC opens a command
// such as ESC E (bold on) and ESC F (bold off). They take no room on paper but count in a string's
// length.
const QChar Esc(27), SI(15), DC2(18);

// An invalid date gives an empty text, so a date followed by another column has to be padded to
// keep that column in place.
QString d8(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString(); }
QString d10(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Plain amounts for the tight columns; vm adds the thousands separator where there is room.
QString v(Currency c) { return FormataFloat(QStringLiteral("###0.00"), c); }
QString vm(Currency c) { return FormataFloat(QStringLiteral("#,##0.00"), c); }
QString esq(const QString& t, int n) { return PreencheEspacosDireita(t, n); }
QString dir(const QString& t, int n) { return PreencheEspacosEsquerda(t, n); }
QString rep(QChar c, int n) { return QString(n, c); }
QString letra(const QString& t) { return t.left(1); }

} // namespace

// Cuts the texts to printable lengths and spells out the payment type, with anything but P or T
// left blank. valorSaldo is not filled here; the receipts print a balance only where it is above
// zero.
ContaImpressa DaLinha(const LinhaConta& l, int codNotaCredito)
{
    ContaImpressa c;
    c.idConta = l.idConta;
    c.codTipoDocumento = l.codTipoDocumento;
    c.idMovimento = l.idMovimento;
    c.idCheque = l.idCheque;
    c.dtEmissao = l.dtEmissao;
    c.dtVencimento = l.dtVencimento;
    c.dtPagamento = l.dtPagamento;
    // Credit notes turn negative so that plain sums subtract them: 200.00 and a credit of 50.00
    // add up to 150.00. A code of 0 or less means that no document type counts as a credit.
    const bool credito = codNotaCredito > 0 && l.codTipoDocumento == codNotaCredito;
    c.valor = credito ? -l.valor : l.valor;
    c.valorPago = credito ? -l.valorPago : l.valorPago;
    c.valorAtraso = credito ? -l.valorAtraso : l.valorAtraso;
    c.diasAtraso = l.diasAtraso;
    c.docOriginal = l.docOriginal.left(20);
    c.duplicata = l.duplicata.left(20);
    c.comprador = l.nomeComprador.left(30);
    c.historico = l.historico.left(50);
    c.cliFor = l.cliFor.left(50);
    const QString tp = l.tipoPagamento.trimmed();
    c.pgTotal = tp == QLatin1String("P") ? QStringLiteral("PARCIAL") : tp == QLatin1String("T") ? QStringLiteral("TOTAL") : QString();
    return c;
}

QStringList ReciboMatricial(const Cabecalho& c, const QList<ContaImpressa>& contas)
{
    QStringList l;
    l << Esc + QStringLiteral("E") + c.empresa;
    l << QStringLiteral("Comprovante de Pagamento") + Esc + QStringLiteral("F") + QStringLiteral("      Impresso em: ") + d10(c.hoje);
    l << QString() << c.declaracao << QString();
    l << QStringLiteral("CONTA                VALOR  DT.VENC.   VLR PAGO      SALDO   DT.PAGTO   TIPO PG.") << rep(u'-', 80);
    int extra = 0;
    if (c.dataCalculo.isValid()) {
        l << QStringLiteral("CALCULO PARA O DIA: ") + d10(c.dataCalculo);
        extra = 1;
    }
    Currency total;
    for (const ContaImpressa& k : contas) {
        // The VALOR column shows valorAtraso, not valor. Without a balance, 12 blanks stand in for
        // its 10 digits and 2 spaces, which keeps the payment date in its column.
        l << esq(k.duplicata, 16) + dir(v(k.valorAtraso), 10) + QStringLiteral("  ") + d8(k.dtVencimento) + QLatin1Char(' ') +
                 dir(v(k.valorPago), 10) + QLatin1Char(' ') +
                 (k.valorSaldo > Currency() ? dir(v(k.valorSaldo), 10) + QStringLiteral("  ") : rep(u' ', 12)) + esq(d10(k.dtPagamento), 10) +
                 QStringLiteral("  ") + k.pgTotal;
        total += k.valorPago;
    }
    l << rep(u'-', 80) << QStringLiteral("TOTAL PAGO: ") + v(total) << QString() << QString() << QString();
    l << CentralizaTexto(rep(u'_', 48), 80) << CentralizaTexto(c.assinante, 80);
    // A half form (33 lines) when it fits, else whole forms of 66.
    const int usadas = int(l.size()) - extra;
    // Fourteen fixed lines plus one per account: 17 accounts make 31 lines and are filled up to
    // 33, 18 make 32 and take a whole form of 66, and 53 make 67 and take 132.
    const int forma = 14 + int(contas.size()) < 32 ? 33 : 66 * ((usadas + 65) / 66);
    for (int i = usadas; i < forma; ++i) l << QString();
    return l;
}

// Builds two copies of the receipt next to each other, the left one 35 columns wide in a field of
// 46, the right one with payment date and type as well. Both are filled by line number and joined
// at the end, so a line written for one copy stays level with the other.
QStringList ReciboCarne(const Cabecalho& c, const QList<ContaImpressa>& contas, int margem)
{
    const QString codigo = QStringLiteral("%1").arg(c.codigoCliente, 6, 10, QLatin1Char('0'));
    QList<QString> esquerda, direita;
    // Grows both lists together, which the final loop relies on when it indexes them with one
    // counter. A null text leaves the cell as it is, and skipped line numbers become blank lines.
    auto poe = [&](int i, const QString& e, const QString& d) {
        while (esquerda.size() <= i) esquerda << QString(), direita << QString();
        if (!e.isNull()) esquerda[i] = e;
        if (!d.isNull()) direita[i] = d;
    };
    const QString colunaEsq = QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG");
    const QString colunaDir = QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG  PAGTO   PG");
    const QString reciboEsq = esq(QStringLiteral("R E C I B O"), 16) + QStringLiteral("Emissao: ") + d10(c.hoje);
    const QString reciboDir = esq(QStringLiteral("R E C I B O"), 29) + QStringLiteral("Emissao: ") + d10(c.hoje);
    poe(0, c.empresa, c.empresa);
    poe(2, QStringLiteral("Fone: ") + c.fone, QStringLiteral("Fone: ") + c.fone);
    poe(4, reciboEsq, reciboDir);
    poe(5, rep(u'-', 35), rep(u'-', 48));
    poe(6, QStringLiteral("Cliente: ") + codigo, QStringLiteral("Cliente: ") + codigo);
    poe(7, c.cliente, c.cliente);
    poe(8, rep(u'-', 35), rep(u'-', 48));
    poe(9, QStringLiteral("Declaramos haver recebido do clien-"), QStringLiteral("Declaramos haver recebido do cliente acima  re-"));
    poe(10, QStringLiteral("te referido as contas abaixo:"), QStringLiteral("ferido as contas abaixo relacionadas:"));
    poe(12, colunaEsq, colunaDir);
    int linha = 13;
    int pagina = 1;
    Currency pago;
    QDate ultimoPagamento;
    bool cheque = false;
    QList<int> regua;   // lines that run across both copies
    for (int i = 0; i < contas.size(); ++i) {
        const ContaImpressa& k = contas[i];
        // Long document numbers keep their last 11 characters. The widths 11 + 7 + 1 + 8 + 1 + 7
        // give the 35 columns of the left rule.
        const QString base = esq(k.duplicata.length() > 11 ? k.duplicata.right(11) : k.duplicata, 11) + dir(v(k.valor), 7) + QLatin1Char(' ') +
                             d8(k.dtVencimento) + QLatin1Char(' ') + dir(v(k.valorPago), 7);
        poe(linha++, base, base + QLatin1Char(' ') + esq(d8(k.dtPagamento), 8) + QLatin1Char(' ') + letra(k.pgTotal));
        if (k.valorSaldo > Currency()) {
            // 19 + 9 + 7 = 35, so the balance ends right under the paid amount.
            const QString saldo = rep(u' ', 19) + QStringLiteral("SALDO...:") + dir(v(k.valorSaldo), 7);
            poe(linha++, saldo, saldo);
        }
        pago += k.valorPago;
        // Keeps the date of the last paid account in list order, which need not be the latest
        // date.
        if (k.dtPagamento.isValid()) ultimoPagamento = k.dtPagamento;
        if (k.idCheque > 0) cheque = true;
        const int feitas = i + 1;
        // Page breaks come after 6 accounts and then after every 13 more: 6, 19, 32 and so on. The
        // second test below drops a break after the last account, so 19 accounts make two pages
        // and 20 make three.
        const bool quebra = feitas == 6 || (feitas > 6 && (feitas - 6) % 13 == 0);
        if (quebra && feitas < contas.size()) {
            ++pagina;
            regua << linha;
            poe(linha++, rep(u'-', 46), QLatin1Char(' ') + rep(u'-', 48));
            // pago is not reset at a break, so the subtotal covers all accounts so far, earlier
            // pages included.
            const QString sub = QStringLiteral("Subtotal:") + dir(FormataFloat(QStringLiteral("#,#00.00"), pago), 12);
            poe(linha++, sub, sub);
            const QString titulo = c.empresa + QStringLiteral(" - Pág:") + QString::number(pagina);
            poe(linha++, titulo, titulo);
            poe(linha++, reciboEsq, reciboDir);
            poe(linha++, QStringLiteral("Cliente: ") + codigo, QStringLiteral("Cliente: ") + codigo);
            // Leaves a blank line, which the next poe() creates.
            ++linha;
            poe(linha++, colunaEsq, colunaDir);
        }
    }
    poe(linha++, rep(u'-', 35), rep(u'-', 48));
    poe(linha++, QStringLiteral("TOTAL PAGO: ") + esq(v(pago), 9) + QStringLiteral(" Pgto:") + d8(ultimoPagamento),
        QStringLiteral("TOTAL PAGO: ") + v(pago));
    if (cheque) poe(linha++, QStringLiteral("Pg.c/cheq.quitado após compensação"), QStringLiteral("Pagto c/cheque quitado somente após compensação"));
    QStringList saida;
    const QString recuo = rep(u' ', margem);
    // The left copy is padded to 46 columns so that the right one starts at a fixed place. Lines
    // listed in regua already fill them and are joined as they are.
    for (int i = 0; i < esquerda.size(); ++i)
        saida << recuo + (regua.contains(i) ? esquerda[i] : esq(esquerda[i], 46)) + direita[i];
    return saida;
}

// Statement in pages of 100 lines, each 91 columns wide, with the heading repeated on every page.
// Without a calculation date it is headed with today's.
QStringList FichaTexto(const Cabecalho& c, const QList<ContaImpressa>& contas)
{
    QStringList cabeca;
    cabeca << c.empresa + QStringLiteral("  Fone: ") + c.fone << QString();
    cabeca << esq(QStringLiteral("FICHA FINANCEIRA - CALCULO PARA O DIA: ") + d10(c.dataCalculo.isValid() ? c.dataCalculo : c.hoje), 72) +
                  QStringLiteral("Emissao: ") + d10(c.hoje);
    cabeca << rep(u'-', 91) << QStringLiteral("Cliente: ") + c.cliente << rep(u'-', 91);
    cabeca << QStringLiteral("CONTA                VALOR   VENCTO    DIAS ATRASO  VLR.C/JUROS      PAGTO       VLR.PG");
    constexpr int Pagina = 100;
    // The heading has 7 lines and 2 are kept for the closing rule and totals, which leaves 91
    // accounts. A full last page is then exactly 7 + 91 + 2 = 100 lines.
    constexpr int PorPagina = Pagina - 7 - 2;   // heading, rule and totals
    QStringList l = cabeca;
    Currency aberto, abertoJuros, pago;
    for (int i = 0; i < contas.size(); ++i) {
        // Breaks only when another account follows: 91 accounts stay on one page, and the 92nd
        // fills the first up from 98 to 100 lines and opens the second.
        if (i > 0 && i % PorPagina == 0) {
            while (l.size() % Pagina) l << QString();
            l << cabeca;
        }
        const ContaImpressa& k = contas[i];
        QString t = esq(k.duplicata, 16) + dir(vm(k.valor), 11) + QLatin1Char(' ') + d10(k.dtVencimento) + QLatin1Char(' ') +
                    dir(FormataFloat(QStringLiteral("#,##0"), double(k.diasAtraso)), 10) + QLatin1Char(' ') + dir(vm(k.valorAtraso), 13) +
                    QStringLiteral("  ");
        // Any amount paid puts the account among the paid ones, and its value then stays out of
        // both open sums. FichaCupom decides by the payment date instead.
        if (k.valorPago > Currency()) {
            t += d10(k.dtPagamento) + QLatin1Char(' ') + dir(vm(k.valorPago), 11);
            pago += k.valorPago;
        } else {
            aberto += k.valor;
            abertoJuros += k.valorAtraso;
        }
        l << t;
    }
    l << rep(u'-', 91);
    QString totais;
    if (aberto > Currency())
        totais += QStringLiteral("Em aberto s/juros: ") + v(aberto) + QStringLiteral("   Em aberto c/juros: ") + v(abertoJuros) + QStringLiteral("   ");
    if (pago > Currency()) totais += QStringLiteral("Total Pago: ") + v(pago);
    l << totais;
    for (QString& s : l) s = esq(s, 91);
    return l;
}

namespace {

QStringList CabecaCupom(const Cabecalho& c, int largura)
{
    QStringList l;
    for (const QString& t : {c.empresa, c.endereco, c.cidade, QStringLiteral("Fone: ") + c.fone}) l << CentralizaTexto(t, largura);
    // Condensed print starts here and lasts until fimCupom ends it, so a coupon that begins with
    // this heading must finish with that function.
    l << SI + rep(u'-', largura);
    return l;
}

// At most 46 columns with the usual field lengths, which fits the narrow coupon of 48 as well as
// the wide one of 58.
QString linhaCupom(const ContaImpressa& k)
{
    return esq(k.duplicata, 11) + dir(v(k.valor), 7) + QLatin1Char(' ') + d8(k.dtVencimento) + QLatin1Char(' ') + dir(v(k.valorPago), 7) +
           QLatin1Char(' ') + esq(d8(k.dtPagamento), 8) + QLatin1Char(' ') + letra(k.pgTotal);
}

void fimCupom(QStringList& l)
{
    for (int i = 0; i < 9; ++i) l << QString();
    l << QString(DC2);
}

} // namespace

// Statement for a coupon printer, with the goods of each sale under its account. mercadorias may
// be an empty function; otherwise it is asked only for accounts with a movement, and an empty
// answer leaves out the goods heading too.
QStringList FichaCupom(const Cabecalho& c, const QList<ContaImpressa>& contas, bool estreito,
                       const std::function<QList<Mercadoria>(int)>& mercadorias)
{
    const int largura = estreito ? 48 : 58;
    QStringList l = CabecaCupom(c, largura);
    l << QString() << CentralizaTexto(QStringLiteral("Ficha financeira"), largura)
      << CentralizaTexto(QStringLiteral("Impresso em: ") + d10(c.hoje), largura);
    l << QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG  PAGTO   PG");
    Currency aberto, pago;
    for (const ContaImpressa& k : contas) {
        l << linhaCupom(k);
        if (k.dtPagamento.isValid())
            pago += k.valorPago;
        else
            aberto += k.valor;
        const QList<Mercadoria> itens = mercadorias && k.idMovimento > 0 ? mercadorias(k.idMovimento) : QList<Mercadoria>();
        if (itens.isEmpty()) continue;
        l << QStringLiteral("Codigo         Mercadoria             Qte  Preco") + (estreito ? QString() : QStringLiteral("  Pr.Total"));
        // The item columns add up to 46, and the total price brings them to 56, so it appears only
        // on the wide coupon.
        for (const Mercadoria& m : itens)
            l << esq(m.codigo, 13) + QStringLiteral("  ") + esq(m.nome, 19) + dir(FormataFloat(QStringLiteral("##0.00"), m.saldo), 6) +
                     dir(v(m.preco), 6) + (estreito ? QString() : dir(vm(m.total), 10));
    }
    if (aberto > Currency()) l << QStringLiteral("VALOR EM ABERTO: ") + v(aberto);
    if (pago > Currency()) l << QStringLiteral("TOTAL PAGO.....: ") + v(pago);
    fimCupom(l);
    return l;
}

// Receipt for a coupon printer. Only the heading lines and the customer's name follow the paper
// width; the rules after the accounts and the signature stay at 48 columns on both.
QStringList ReciboCupom(const Cabecalho& c, const QList<ContaImpressa>& contas, bool estreito)
{
    const int largura = estreito ? 48 : 58;
    QStringList l = CabecaCupom(c, largura);
    l << CentralizaTexto(QStringLiteral("Comprovante de Pagamento"), largura) << QStringLiteral("Impresso em: ") + d10(c.hoje)
      << (QStringLiteral("Cliente:") + c.cliente).left(largura) << QStringLiteral("Declaramos haver recebido do cliente acima  re-")
      << QStringLiteral("ferido as contas abaixo relacionadas:");
    l << QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG  PAGTO   PG");
    Currency pago;
    for (const ContaImpressa& k : contas) {
        l << linhaCupom(k);
        if (k.valorSaldo > Currency()) l << rep(u' ', 19) + QStringLiteral("SALDO...:") + dir(v(k.valorSaldo), 7);
        pago += k.valorPago;
    }
    l << rep(u'-', 48) << QStringLiteral("TOTAL PAGO: ") + v(pago) << QString() << QString() << QString();
    l << rep(u'_', 48) << CentralizaTexto(c.empresa, 48);
    if (c.dataCalculo.isValid()) l << QStringLiteral("CALCULO PARA O DIA: ") + d10(c.dataCalculo);
    fimCupom(l);
    return l;
}

// Sends each line in pieces, in order. A line made of a title, ESC F and a date becomes
// escreve(title), controle(ESC F) and linha(date).
void Envia(const QString& destino, const QStringList& linhas)
{
    DocumentoTexto doc(destino);
    for (const QString& linha : linhas) {
        // Control characters go as bytes; ESC takes the character after it along ("ESC E").
        QString texto;
        for (int i = 0; i < linha.size(); ++i) {
            const QChar ch = linha[i];
            if (ch.unicode() >= 32) {
                texto += ch;
                continue;
            }
            // Text collected so far has to go out before the control code, or the code would act
            // on characters that stand ahead of it.
            if (!texto.isEmpty()) doc.escreve(texto), texto.clear();
            QByteArray bytes(1, char(ch.unicode()));
            // The index moves past the command letter, which would otherwise print as text. An ESC
            // at the very end of a line goes out alone.
            if (ch == Esc && i + 1 < linha.size()) bytes += char(linha[++i].unicode());
            doc.controle(bytes);
        }
        // Called even when nothing is left to print, so blank lines and lines holding only a
        // control code still count as lines on the form.
        doc.linha(texto);
    }
    doc.fecha();
}

} // namespace ImpressaoContas
