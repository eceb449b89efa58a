/*
 * Lays out the instalments of one sale as a stub carnê, dot-matrix stubs or promissory notes, and
 * hands the result to the sale print form or to a port. MontaCarne, EscreveCarneTexto and
 * MontaPromissorias work from the sale, company and options given to them; the functions after
 * them gather parameters, form fields and the stored sale, then call them. Paid instalments are
 * treated differently: the stub carnê prints them with their payment, the text carnê skips them by
 * payment date, and the notes per instalment skip them by paid value. ImprimeCarne doesn't test
 * for the text carnê, so CarneEmTexto has to be asked first.
 */
#include "sales/CarneVenda.h"

#include "finance/RelatorioCarne.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/devices/DocumentoTexto.h"
#include "sales/formVendaImpVenda.h"

#include <QCheckBox>

namespace {

const QString kPagueEmDia = QStringLiteral("PAGUE EM DIA SUAS PRESTACOES!!!");
const QString kTracoRecibo = QString(31, QLatin1Char('-'));

// An invalid date turns into an empty text, so a line with a missing date still prints its label.
QString dia(const QDate& d, const char* formato = "dd/MM/yyyy") { return d.isValid() ? d.toString(QLatin1String(formato)) : QString(); }
QString valor(Currency v, const char* mascara = "#,##0.00") { return FormataFloat(QLatin1String(mascara), v); }
QString dir(const QString& t, int n) { return PreencheEspacosDireita(t, n); }

} // namespace

// Builds two outputs in one pass: `linhas`, where heading and instalments share the same lines,
// and `recibo`, a plain sequence. Paid instalments stay in both, but their payment date and value
// are written to `linhas` alone.
CarneCanhoto MontaCarne(const VendaDocumento& venda, const EmpresaDocumento& empresa, const OpcoesCarne& o)
{
    CarneCanhoto r;
    // Lines start as 48 blanks so that a block appended beside an empty heading line still begins
    // in column 49; the heading texts are padded to 48 for the same reason.
    QStringList buffer(50, Espacos(48));
    const QString cliente = QStringLiteral("Cliente.: ") + FormataFloat(QStringLiteral("000000"), double(venda.codCF));
    const QString numero = QStringLiteral("Numero..: ") + venda.numero;
    const QString emissao = QStringLiteral("Emissao.: ") + dia(venda.emissao);
    const QString vendedor = QStringLiteral("Vendedor: ") + o.vendedor.trimmed();
    buffer[0] = dir(empresa.nome, 48);
    buffer[3] = dir(cliente, 48);
    buffer[4] = dir(o.cliente.trimmed(), 48);
    buffer[6] = dir(numero, 48);
    buffer[7] = dir(emissao, 48);
    buffer[8] = dir(vendedor, 48);
    buffer[13] = dir(kPagueEmDia, 48);
    for (const QString& l : {empresa.nome, cliente, o.cliente.trimmed(), numero, emissao, vendedor}) r.recibo << dir(l, 48);
    r.recibo << kTracoRecibo;

    // Each block goes to the right of the lines it takes; a carnê longer than the sheet's 50
    // lines gets more lines rather than losing instalments.
    int c = 0;
    const auto poe = [&](int desloca, const QString& texto) {
        const int i = 1 + c + desloca;
        while (buffer.size() <= i) buffer << Espacos(48);
        buffer[i] += texto;
    };
    const bool economico = o.economico && venda.parcelas.size() > 2;
    int n = 0;
    for (const ParcelaDocumento& p : venda.parcelas) {
        ++n;
        const bool paga = p.pagamento.isValid();
        if (economico) {
            poe(0, dir(QStringLiteral("Data Vencimento:"), 17) + dia(p.vencimento) +
                       (paga ? QStringLiteral("   Pagto:") + dia(p.pagamento) : QString()));
            poe(1, QStringLiteral("Parc:") + FormataFloat(QStringLiteral("00"), double(n)) + QStringLiteral("   Valor: ") + dir(valor(p.valor), 10) +
                       (paga ? QStringLiteral("   Vlr.Pago.:") + valor(p.valorPago) : QString()));
            poe(2, QString(27, QLatin1Char('.')));
            c += 3;
            if (c == 18) {
                poe(0, QStringLiteral(" "));
                c = 19;
            }
            // The receipt's economical form has two lines per instalment and no dashes between
            // them; the four-line layout below closes each instalment with a dashed rule.
            r.recibo << QStringLiteral("Data Vencimento:") + dia(p.vencimento)
                     << QStringLiteral("Parc:") + FormataFloat(QStringLiteral("00"), double(n)) + QStringLiteral("   Valor: ") + valor(p.valor);
        } else {
            poe(0, dir(QStringLiteral("Numero:"), 14) + p.duplicata);
            poe(1, dir(QStringLiteral("Vencimento:"), 14) + dia(p.vencimento) +
                       (paga ? QStringLiteral("   Pagto:") + dia(p.pagamento, "dd/MM/yy") : QString()));
            poe(2, dir(QStringLiteral("Valor:"), 14) + dir(valor(p.valor), 10) +
                       (paga ? QStringLiteral("   Vl.Pago:") + valor(p.valorPago) : QString()));
            poe(3, QString(24, QLatin1Char('.')));
            c += 4;
            if (c == 20) {
                if (o.modelo == 1) poe(0, QStringLiteral(" "));
                c = 21;
            }
            r.recibo << QStringLiteral("Numero:") + p.duplicata << QStringLiteral("Vencimento:") + dia(p.vencimento)
                     << dir(QStringLiteral("Valor:"), 14) + dir(valor(p.valor), 10) << kTracoRecibo;
        }
    }
    const int total = std::max(c, 13);
    for (int i = 0; i < total; ++i) r.linhas << o.margem + buffer[i];
    r.recibo << dir(kPagueEmDia, 40);
    return r;
}

// A stub is two panels side by side, 25 and 54 columns wide with five blanks between, and the
// paddings below keep that split. `carencia` is just printed in the notice; nothing is computed
// from it.
void EscreveCarneTexto(DocumentoTexto& doc, const VendaDocumento& venda, const EmpresaDocumento& empresa, const QString& nome, int carencia)
{
    // In ESC/P, ESC M selects 12 characters per inch and ESC P 10. The stub runs in the first; the
    // second is the base for the condensed notice.
    const QByteArray escM = EscP::Esc + "M";
    const QByteArray escP = EscP::Esc + "P";
    const QString tracos = QStringLiteral("-------------------------     ------------------------------------------------------");
    int k = 0;
    for (const ParcelaDocumento& p : venda.parcelas) {
        // Skipping before k advances keeps k the count of stubs written, not of instalments.
        if (p.pagamento.isValid()) continue;
        const QString vencimento = dia(p.vencimento);
        doc.controle(escM);
        doc.linha(tracos);
        doc.linha(QStringLiteral("       Prestacao              ") + CentralizaTexto(empresa.nome, 54));
        doc.linha(tracos);
        doc.linha(QStringLiteral("Num.Nota..: ") + dir(p.docOriginal, 18) + QStringLiteral("Num.Conta: ") + dir(p.duplicata, 20) +
                  QStringLiteral("Dt.Emissao: ") + dia(p.emissao));
        doc.linha(QStringLiteral("Emissao...: ") + dia(p.emissao));
        // The 12-character label plus 18 padded columns make 30, where the wide panel begins.
        doc.linha(QStringLiteral("Vencimento: ") + dir(vencimento, 18) + QStringLiteral("Cliente: ") + dir(nome, 44));
        doc.linha(QStringLiteral("Valor.....: ") + valor(p.valor, "R$ #0.00"));
        doc.linha(Espacos(30) + QStringLiteral("Dt.Vencimento: ") + dir(vencimento, 21) + QStringLiteral("Valor: ") + valor(p.valor, "R$ #0.00"));
        doc.linha(QStringLiteral("Dt.Pagamento   Valor Pago"));
        doc.linha(QStringLiteral("___/___/____   __________     Dt.Pagamento.: ___/___/___     Valor Pago: __________"));
        doc.linha();
        doc.linha(QStringLiteral("Caixa: __________________     Caixa: ______________________________________________"));
        doc.linha();
        doc.escreve(QStringLiteral("-------------------------     "));
        doc.controle(escP + EscP::Condensado);
        doc.escreve(QStringLiteral("Observacao: Apos ") + QString::number(carencia) +
                    QStringLiteral(" dia(s) do vencimento sera cobrado multa e juros"));
        // Condensed print fits the long notice into the wide panel. The pitch must return to ESC M
        // before the dotted rule, or its 84 dots would no longer match the panels.
        doc.controle(EscP::FimCondensado + escM);
        doc.linha();
        // Three blank lines replace the dotted rule after the fourth and eighth stubs. If the
        // first of five instalments is paid, the fourth stub is the fifth instalment.
        if (k == 3 || k == 7) {
            for (int i = 0; i < 3; ++i) doc.linha();
        } else {
            doc.linha(QString(84, QLatin1Char('.')));
        }
        doc.escreve(QStringLiteral(" "));
        doc.controle(escP);
        doc.linha();
        ++k;
    }
}

// Rows are positional: the values in `nota` follow the order of the column names, so a column
// added or moved in one list must change in the other. With `cadaParcela` on and no unpaid
// instalment the table comes back without rows.
std::shared_ptr<Relatorio::TabelaMemoria> MontaPromissorias(const VendaDocumento& venda, const EmpresaDocumento& empresa,
                                                            const OpcoesPromissoria& o)
{
    auto t = std::make_shared<Relatorio::TabelaMemoria>(QStringList{
        QStringLiteral("NUMERO"), QStringLiteral("VALOR"), QStringLiteral("VALOR1"), QStringLiteral("VENCIMENTO1"), QStringLiteral("VENCIMENTO2"),
        QStringLiteral("DTEMISSAO"), QStringLiteral("EMPRESA"), QStringLiteral("CGC"), QStringLiteral("LOCALPAGAMENTO"), QStringLiteral("EMITENTE"),
        QStringLiteral("CPFCGCCLI"), QStringLiteral("ENDERECOCLI")});
    // Person kind "F" takes the 11-digit CPF mask, anything else the 14-digit CNPJ one. An empty
    // number stays empty instead of going through the mask.
    const QString cpf = venda.cpfCnpj.isEmpty()
                            ? QString()
                            : FormataMascara(venda.pessoa == QLatin1String("F") ? QStringLiteral("999.999.999-99;0;_") : QStringLiteral("99.999.999/9999-99;0;_"),
                                             venda.cpfCnpj);
    const QString endereco = (venda.logradouro + (venda.bairro.isEmpty() ? QString() : QStringLiteral(" - ") + venda.bairro) +
                              QStringLiteral(" - ") + venda.cidade).left(250);
    const auto nota = [&](const QString& numero, Currency v, const QDate& vencimento) {
        // A date switched off in the options becomes an empty text, so the row keeps its twelve
        // columns.
        const QString venc = o.vencimento ? DataExtenso(vencimento) : QString();
        t->acrescenta({numero, QVariant::fromValue(v), ValorExtenso(v, QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("Centavo"), QStringLiteral("Centavos")),
                       venc, venc, o.emissao ? o.hoje.toString(QStringLiteral("dd/MM/yy")) : QString(), empresa.nome, empresa.cnpj,
                       empresa.endereco, venda.nome, cpf, endereco});
    };
    if (!o.cadaParcela) {
        // The single note carries the sale's value and the due date of the last instalment in the
        // list, or the emission date when there are no instalments.
        nota(venda.numero, venda.valorNota, venda.parcelas.isEmpty() ? venda.emissao : venda.parcelas.last().vencimento);
    } else {
        // A part payment already leaves an instalment out: 100.00 with 30.00 paid gives no row.
        for (const ParcelaDocumento& p : venda.parcelas)
            if (p.valorPago == Currency()) nota(p.duplicata, p.valor, p.vencimento);
    }
    return t;
}

// --- writers of the sale print form --------------------------------------------------------------

bool CarneEmTexto() { return PegaParametro(QStringLiteral("VE_CARNE_IMP")).Inteiro() == 3; }

RecusaVenda GravaCarneTexto(const VendaDocumento& venda, const QString& nome, DestinoCarne destino)
{
    const QString porta =
        destino == DestinoCarne::Impressora ? PegaParametro(QStringLiteral("VE_PORTA_CUPOM")).Texto().trimmed() : QStringLiteral("C:\\REL.TXT");
    if (porta.isEmpty()) return {.mensagem = QStringLiteral("Porta da impressora de cupom não configurada (VE_PORTA_CUPOM)."), .erro = true};
    DocumentoTexto doc(porta);
    EscreveCarneTexto(doc, venda, EmpresaDosDocumentos(), nome, int(PegaParametro(QStringLiteral("CO_CARENCIA")).Numero()));
    doc.fecha();
    return {};
}

ImpressoVenda ImprimeCarne(TformVendaImpVenda& form)
{
    // The A4 report takes its instalments by the note's id, so this returns before the stub's
    // options are gathered.
    if (PegaParametro(QStringLiteral("VE_PROMISSORIA_TAM")).Igual(10))
        return {.mostra = ImpressoVenda::Previa{RelatorioCarne::definicao(RelatorioCarne::Parcelas(form.idMovimento())), QStringLiteral("Carnê")}};
    OpcoesCarne o;
    o.cliente = form.NomeCliente;
    o.vendedor = form.NomeVendedor;
    o.margem = MargemCarne() + QStringLiteral("   ");
    o.economico = PegaParametro(QStringLiteral("VE_CARNE_ECONOMICO")).Ligado();
    o.modelo = PegaParametro(QStringLiteral("VE_CARNE_IMP")).Inteiro();
    const CarneCanhoto c = MontaCarne(LeVendaDocumento(form.idMovimento()), EmpresaDosDocumentos(), o);
    return {.mostra = ImpressoVenda::LinhasPequenas{c.linhas, c.recibo}};
}

ImpressoVenda ImprimePromissoria(TformVendaImpVenda& form)
{
    OpcoesPromissoria o;
    o.cadaParcela = form.chkCadaParcela->isChecked();
    o.emissao = form.chkEmissao->isChecked();
    o.vencimento = form.chkVencto->isChecked();
    // Taken from the server so that a wrong workstation clock doesn't date the notes.
    o.hoje = DataServidor();
    return {.mostra = ImpressoVenda::Promissorias{MontaPromissorias(LeVendaDocumento(form.idMovimento()), EmpresaDosDocumentos(), o)}};
}
