// The accounts browser's page printouts: the payment receipt and the customer's statement.
#include "finance/ImpressaoContas.h"

#include "framework/geFuncoes.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"

#include <QImage>

#include <memory>

namespace ImpressaoContas {

namespace {

using namespace Relatorio;

// An invalid date prints as blank. The year has two digits so that the date fits the statement's
// 14-unit date columns.
QString DataDaConta(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString(); }
QString MoedaDaConta(const Currency& v) { return v.formatado(2, true); }

// One column of a printout's table. `campo` must be one of the names given to the TabelaMemoria of
// that printout, since the detail line finds its value by that name. `de` and `largura` are in the
// page's units, where the usable width is 190, and `direita` aligns the heading and the value
// together.
struct ColunaConta {
    const char* titulo;
    const char* campo;
    double de, largura;
    bool direita;
};

// Logo, company and address at the top; the company and the print date and page at the foot.
Definicao PaginaDaConta(const Cabecalho& c, const QString& titulo, const QString& subtitulo)
{
    Definicao d;
    d.titulo = titulo;
    d.cabecalhoPagina.altura = 24;
    double x = 0;
    const QString logo = PegaLogomarca();
    // A path of zero or one character counts as no logo and is not opened. A file that cannot be
    // read gives a null image, so in both cases x stays 0 and the company lines use the full 190.
    // With a logo 30 wide, x becomes 32, which leaves a gap of 2 and 158 for the text.
    const QImage imagem = logo.size() > 1 ? QImage(logo) : QImage();
    if (!imagem.isNull()) {
        d.cabecalhoPagina.imagem({0, 0, 30, 15}, imagem);
        x = 32;
    }
    d.cabecalhoPagina.texto({x, 0, 190 - x, 6}, c.empresa).negrito().tamanho(11);
    d.cabecalhoPagina.texto({x, 6, 190 - x, 4.5}, QStringLiteral("Endereço: ") + c.endereco).tamanho(8);
    d.cabecalhoPagina.texto({x, 10.5, 190 - x, 4.5}, c.cidade + (c.fone.isEmpty() ? QString() : QStringLiteral("  Fone: ") + c.fone)).tamanho(8);
    d.cabecalhoPagina.texto({0, 16, 120, 6}, titulo).negrito().tamanho(11);
    // The subtitle shares the title's line: its box spans the whole width and is aligned right, so
    // it ends at the right margin. The receipt passes an empty one.
    d.cabecalhoPagina.texto({0, 16, 190, 6}, subtitulo).tamanho(9).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 5;
    d.rodapePagina.texto({0, 0, 100, 4}, c.empresa).tamanho(7);
    // The print time and page number are not known while the definition is being built, so they go
    // in as placeholders through sistema, unlike the fixed text beside them.
    d.rodapePagina.sistema({100, 0, 90, 4}, QStringLiteral("Impresso em: {data} {hora}   Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return d;
}

// Heading and detail are placed from the same list, so a column that moves or widens there stays
// aligned in both. It also sets the plain detail height of 4.5, which the receipt then overrides
// for rows with a history.
void ColunasDaConta(Definicao& d, const std::vector<ColunaConta>& colunas)
{
    d.cabecalhoColunas.altura = 6;
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    d.detalhe.altura = 4.5;
    for (const ColunaConta& k : colunas) {
        auto& t = d.cabecalhoColunas.texto({k.de, 0, k.largura, 5}, QString::fromUtf8(k.titulo)).negrito().tamanho(8);
        auto& e = d.detalhe.campo({k.de, 0, k.largura, 4.5}, QLatin1String(k.campo)).tamanho(8);
        if (k.direita) t.alinha(Alinhamento::Direita), e.alinha(Alinhamento::Direita);
    }
}

} // namespace

// Formats each instalment into a row of text while adding up the paid amounts, then places the
// columns, the optional history line and the signature block over those rows.
Documento ReciboPagina(const Cabecalho& c, const QList<ContaImpressa>& contas, bool historico, const QString& assinatura, const QString& abaixo)
{
    // The values added below are matched to these names by position. A new column needs its name
    // here and its value at the same place in acrescenta.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DUPLICATA"), QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR"),
                                                            QStringLiteral("DTPAGAMENTO2"), QStringLiteral("VALORPAGO"), QStringLiteral("DIASATRASO"),
                                                            QStringLiteral("VALORATRASO"), QStringLiteral("PGTOTAL"), QStringLiteral("VALORSALDO"),
                                                            QStringLiteral("HISTORICO")});
    Currency pago;
    for (const ContaImpressa& k : contas) {
        pago += k.valorPago;
        // The history is kept when it was asked for and has at least two characters after
        // trimming, so a lone "." or "-" counts as none. The empty text stored otherwise is what
        // the height and the dotted rule test later.
        const QString hist = historico && k.historico.trimmed().size() > 1 ? k.historico.trimmed() : QString();
        // The balance is printed when it is above zero; a zero or negative one leaves the cell
        // blank. The payment date has a four-digit year here, hence its column of 18 against 15
        // for the due date.
        dados->acrescenta({k.duplicata, DataDaConta(k.dtVencimento), MoedaDaConta(k.valor),
                           k.dtPagamento.isValid() ? k.dtPagamento.toString(QStringLiteral("dd/MM/yyyy")) : QString(), MoedaDaConta(k.valorPago),
                           QString::number(k.diasAtraso), MoedaDaConta(k.valorAtraso), k.pgTotal,
                           k.valorSaldo > Currency() ? MoedaDaConta(k.valorSaldo) : QString(), hist});
    }
    Definicao d = PaginaDaConta(c, QStringLiteral("Comprovante de Pagamento"), QString());
    d.dados = dados;
    d.bandaTitulo.altura = 9;
    d.bandaTitulo.texto({0, 1, 190, 6}, c.declaracao).tamanho(9).quebra();
    ColunasDaConta(d, {{"Nº Conta", "DUPLICATA", 0, 30, false},
                       {"Vencto", "DTVENCIMENTO", 31, 15, false},
                       {"Valor", "VALOR", 47, 20, true},
                       {"Pagto", "DTPAGAMENTO2", 69, 18, false},
                       {"Vlr.Pago", "VALORPAGO", 88, 20, true},
                       {"Dias Atraso", "DIASATRASO", 109, 16, true},
                       {"Vlr.c/Juros", "VALORATRASO", 126, 20, true},
                       {"Tipo Pg", "PGTOTAL", 148, 18, false},
                       {"Saldo", "VALORSALDO", 167, 23, true}});
    // The history goes on a second line under a dotted rule.
    d.detalhe.alturaDe = [](const Contexto& x) { return x.valor(QStringLiteral("HISTORICO")).toString().isEmpty() ? 4.5 : 9.5; };
    // This condition must agree with the one in alturaDe. Drawn on a row of 4.5, the rule at 4.7
    // would fall into the next instalment.
    d.detalhe.texto({0, 4.7, 190, 0.5}, QString(190, QLatin1Char('.'))).tamanho(4).se([](const Contexto& x) {
        return !x.valor(QStringLiteral("HISTORICO")).toString().isEmpty();
    });
    // No condition is needed here, because an empty history prints nothing. The field runs from 5
    // to 9.5, exactly the end of the taller row.
    d.detalhe.campo({5, 5, 185, 4.5}, QStringLiteral("HISTORICO")).tamanho(7).italico();
    d.resumo.altura = 40;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    d.resumo.texto({110, 1.5, 80, 5}, QStringLiteral("Total Pago: ") + MoedaDaConta(pago)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    // The signature line runs from 45 to 145, centred in the 190 of the page. Both texts are
    // placed below it, `assinatura` at 28 and `abaixo` at 33, inside the 40 of the summary.
    d.resumo.linha({45, 27}, {145, 27});
    d.resumo.texto({0, 28, 190, 5}, assinatura).tamanho(9).alinha(Alinhamento::Centro);
    d.resumo.texto({0, 33, 190, 5}, abaixo).tamanho(8).alinha(Alinhamento::Centro);
    return diagrama(d);
}

Documento ExtratoPagina(const Cabecalho& c, const QList<ContaImpressa>& contas, int situacao)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DUPLICATA"), QStringLiteral("DTVENCIMENTO"), QStringLiteral("VALOR"),
                                                            QStringLiteral("DTEMISSAO"), QStringLiteral("DTPAGAMENTO"), QStringLiteral("VALORPAGO"),
                                                            QStringLiteral("DIASATRASO"), QStringLiteral("VALORATRASO"), QStringLiteral("COMPRADOR"),
                                                            QStringLiteral("PLACA")});
    // Totals are kept as Currency because the table holds formatted text. An unpaid 100,00 that is
    // 110,00 with interest and a settled 50,00 give 100,00 open, 110,00 open with interest and
    // 50,00 paid.
    Currency aberto, abertoJuros, pago;
    bool placas = false;
    for (const ContaImpressa& k : contas) {
        // A settled instalment is not open, whatever the list shows.
        if (!k.dtPagamento.isValid()) {
            aberto += k.valor;
            abertoJuros += k.valorAtraso;
        }
        // The paid amount is added for each row, whether or not it has a payment date, unlike the
        // two open totals.
        pago += k.valorPago;
        // One instalment with a plate is enough to give the whole statement the plate column.
        placas = placas || !k.placa.isEmpty();
        // A zero paid amount is left blank, while a negative one, as on a credit note, is still
        // printed.
        dados->acrescenta({k.duplicata, DataDaConta(k.dtVencimento), MoedaDaConta(k.valor), DataDaConta(k.dtEmissao), DataDaConta(k.dtPagamento),
                           k.valorPago != Currency() ? MoedaDaConta(k.valorPago) : QString(), QString::number(k.diasAtraso),
                           MoedaDaConta(k.valorAtraso), k.comprador, k.placa});
    }
    // The name comes from the first instalment. An empty list has no first element to read, so the
    // customer box is used instead.
    const QString cliFor = contas.isEmpty() ? c.cliente : contas.first().cliFor;
    Definicao d = PaginaDaConta(c, QStringLiteral("Rel.Contas - Referente à: ") + cliFor,
                                c.dataCalculo.isValid() ? QStringLiteral("CALCULO PARA O DIA: ") + c.dataCalculo.toString(QStringLiteral("dd/MM/yyyy"))
                                                        : QString());
    d.dados = dados;
    // The buyer takes the rest of the line: 147 + 43 = 190 without plates. With them it shrinks to
    // 27 and ends at 174, and the plate column fills 175 to 190.
    std::vector<ColunaConta> colunas{{"Nº Conta", "DUPLICATA", 0, 26, false},   {"Vencto", "DTVENCIMENTO", 27, 14, false},
                                     {"Valor", "VALOR", 42, 19, true},          {"Emissão", "DTEMISSAO", 63, 14, false},
                                     {"Pagto", "DTPAGAMENTO", 78, 14, false},   {"Vlr.Pago", "VALORPAGO", 93, 19, true},
                                     {"Atraso", "DIASATRASO", 113, 11, true},   {"Vlr.c/Juros", "VALORATRASO", 125, 20, true},
                                     {"Comprador", "COMPRADOR", 147, placas ? 27.0 : 43.0, false}};
    if (placas) colunas.push_back({"Placa", "PLACA", 175, 15, false});
    ColunasDaConta(d, colunas);
    // Open totals are left out of a list of settled accounts, the settled one out of open lists.
    const bool mostraAberto = situacao != 2, mostraQuitado = situacao != 0 && situacao != 1;
    d.resumo.altura = 8;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    // Situations 0 and 1 print the two open totals, 2 prints the settled one and 3 prints them
    // all. The three boxes cover 0 to 60, 62 to 132 and 134 to 190, so they can share one line.
    if (mostraAberto) {
        d.resumo.texto({0, 2, 60, 5}, QStringLiteral("Em Aberto: ") + MoedaDaConta(aberto)).negrito().tamanho(9);
        d.resumo.texto({62, 2, 70, 5}, QStringLiteral("Em aberto c/Juros: ") + MoedaDaConta(abertoJuros)).negrito().tamanho(9);
    }
    if (mostraQuitado) d.resumo.texto({134, 2, 56, 5}, QStringLiteral("Quitado: ") + MoedaDaConta(pago)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    return diagrama(d);
}

} // namespace ImpressaoContas
