/*
 * Builds two cash book printouts as banded report definitions and hands them to diagrama(), which
 * returns the finished document. Each function first fills an in-memory table, one row per list
 * entry, and then places texts and fields in bands that refer to the table's columns by name. The
 * two treat amounts differently: DescontoCheques stores them already formatted and adds its totals
 * itself, while ResumoCaixas stores plain decimals and lets the report sum them. Both lay out on a
 * width of 190 and share the same page footer.
 */
#include "finance/ImpressaoCaixa.h"

#include "framework/formgeImpressao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"

#include <memory>

namespace ImpressaoCaixa {

namespace {

using namespace Relatorio;

// NomeEmpresa is a hook that may not be set; the heading and footer then print an empty company
// name.
QString empresa() { return TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString(); }
QString dinheiro(Currency v) { return QStringLiteral("R$ ") + v.formatado(2, true); }

// One printed column: the same position, width and alignment serve its title and its values, so
// the two can't drift apart. campo must match a column name of the table exactly.
struct Coluna {
    const char* titulo;
    const char* campo;
    double de, largura;
    bool direita;
};

// The company, the printing date and the page at the foot of every page.
void rodape(Definicao& d, const QString& impresso)
{
    // The three parts fill the 190 width side by side: 0 to 90, 90 to 140 and 140 to 190. The
    // printing date goes through sistema(), like the page number, because it carries placeholders
    // in braces.
    d.rodapePagina.altura = 6;
    d.rodapePagina.texto({0, 0, 90, 5}, empresa()).tamanho(7);
    d.rodapePagina.sistema({90, 0, 50, 5}, impresso).tamanho(7);
    d.rodapePagina.sistema({140, 0, 50, 5}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
}

} // namespace

Documento DescontoCheques(const QList<ChequeDescontoSimulado>& cheques, const QString& legenda)
{
    // The names here and the values appended below pair up by position, so a new column has to go
    // into both at the same place. JUROS holds the rate with its percent sign; the interest amount
    // is in VALORJUROS.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("NUMERO"), QStringLiteral("BANCO"), QStringLiteral("AGENCIA"),
                                                            QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("EMITENTE"),
                                                            QStringLiteral("DTVENCTO"), QStringLiteral("NUMDIAS"), QStringLiteral("VALORJUROS"),
                                                            QStringLiteral("VALORLIQUIDO"), QStringLiteral("JUROS")});
    Currency total, liquido, juros;
    for (const ChequeDescontoSimulado& c : cheques) {
        dados->acrescenta({c.numero, c.banco, c.agencia, c.nome, c.valor.formatado(2, false), c.emitente,
                           c.vencimento.toString(QStringLiteral("dd/MM/yy")), QString::number(c.dias), c.juros.formatado(2, false),
                           c.liquido.formatado(2, false), c.taxa.formatado(2, false) + QLatin1Char('%')});
        // The totals are added from the Currency values, since the table holds only formatted
        // text. An empty list leaves them at zero and the cheque count at 0.
        total += c.valor;
        liquido += c.liquido;
        juros += c.juros;
    }
    // Each column starts where the one before ends, except Emitente: it starts at 91 while the
    // right-aligned Valor ends at 90, which keeps the two apart. The last one ends at 179 + 11 =
    // 190, so widening a column means narrowing another.
    static const Coluna colunas[] = {
        {"Número", "NUMERO", 0, 16, false},     {"Bco", "BANCO", 16, 9, false},         {"Agência", "AGENCIA", 25, 13, false},
        {"Nome", "NOME", 38, 34, false},        {"Valor", "VALOR", 72, 18, true},       {"Emitente", "EMITENTE", 91, 30, false},
        {"Dt Vencto", "DTVENCTO", 121, 15, false}, {"Nº Dias", "NUMDIAS", 136, 10, true}, {"Valor Juros", "VALORJUROS", 146, 16, true},
        {"Valor Líquido", "VALORLIQUIDO", 162, 17, true}, {"Juros", "JUROS", 179, 11, true},
    };
    Definicao d;
    d.titulo = QStringLiteral("Relação de Cheques");
    d.dados = dados;
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, empresa()).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, 190, 6}, QStringLiteral("Desconto de Cheques - ") + legenda).negrito().tamanho(10);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 5;
    for (const Coluna& c : colunas) {
        // References, because the alignment is set afterwards on the elements already in the
        // bands; on copies it would be lost.
        auto& t = d.cabecalhoColunas.texto({c.de, 0, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(7);
        auto& e = d.detalhe.campo({c.de, 0, c.largura, 5}, QLatin1String(c.campo)).tamanho(7);
        if (c.direita) t.alinha(Alinhamento::Direita), e.alinha(Alinhamento::Direita);
    }
    // The lower line of totals starts at 8 and is 5 high, so it ends at 13 and fits the band.
    d.resumo.altura = 14;
    d.resumo.linha({0, 1}, {190, 1});
    d.resumo.texto({0, 2, 30, 5}, QStringLiteral("Total Geral")).negrito().tamanho(8);
    d.resumo.texto({30, 2, 40, 5}, dinheiro(total)).tamanho(8);
    d.resumo.texto({100, 2, 30, 5}, QStringLiteral("Total Líquido")).negrito().tamanho(8);
    d.resumo.texto({130, 2, 40, 5}, dinheiro(liquido)).tamanho(8);
    d.resumo.texto({0, 8, 30, 5}, QStringLiteral("Quant. Cheques")).negrito().tamanho(8);
    d.resumo.texto({30, 8, 40, 5}, QString::number(cheques.size())).tamanho(8);
    d.resumo.texto({100, 8, 30, 5}, QStringLiteral("Total Juros:")).negrito().tamanho(8);
    d.resumo.texto({130, 8, 40, 5}, dinheiro(juros)).tamanho(8);
    rodape(d, QStringLiteral("Impresso em: {data} {hora}"));
    return diagrama(d);
}

// One row per account and payment form, grouped by account name. The rows go in as the list brings
// them and nothing here sorts them, so the caller decides the order within and between accounts.
Documento ResumoCaixas(const QList<SaldoForma>& saldos, const QDate& data)
{
    // Amounts as decimal text: the group and report sums read them.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("NOMECAIXA"), QStringLiteral("FORMAPGSALDO"),
                                                            QStringLiteral("SALDOCOMPENSADO"), QStringLiteral("SALDONAOCOMPENSADO"),
                                                            QStringLiteral("SALDOTOTAL")});
    for (const SaldoForma& s : saldos)
        dados->acrescenta({s.nomeCaixa, s.forma, s.compensado.paraTextoSql(2), s.naoCompensado.paraTextoSql(2),
                           (s.compensado + s.naoCompensado).paraTextoSql(2)});
    // The mask is applied when a value is printed, which lets the table keep plain text: 1000.00
    // and 234.50 are stored as they are, and their sum prints through the same mask as the single
    // values.
    const QString mascara = QStringLiteral("#,##0.00");
    Definicao d;
    d.titulo = QStringLiteral("Resumo dos Caixas");
    d.dados = dados;
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, empresa()).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, 120, 6}, QStringLiteral("Resumo dos Caixas")).negrito().tamanho(11);
    d.cabecalhoPagina.texto({120, 7, 70, 6}, QStringLiteral("Saldos até ") + data.toString(QStringLiteral("dd/MM/yyyy")))
        .tamanho(9)
        .alinha(Alinhamento::Direita);
    d.cabecalhoColunas.altura = 6;
    d.cabecalhoColunas.texto({10, 0, 60, 5}, QStringLiteral("Espécie")).negrito().tamanho(8);
    d.cabecalhoColunas.texto({70, 0, 40, 5}, QStringLiteral("Saldo Compensado")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.cabecalhoColunas.texto({110, 0, 40, 5}, QStringLiteral("Saldo Não Compensado")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.cabecalhoColunas.texto({150, 0, 40, 5}, QStringLiteral("Saldo Total")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    // The group is filled completely before it is moved into the definition; after the move g must
    // not be used.
    Grupo g;
    g.campoQuebra = QStringLiteral("NOMECAIXA");
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0, 190, 5}, QStringLiteral("NOMECAIXA")).negrito().tamanho(9);
    g.rodape.altura = 7;
    g.rodape.texto({70, 1, 80, 5}, QStringLiteral("Saldo Caixa:")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    // Same left edge and width as the SALDOTOTAL field of the detail, so the account's total
    // stands right under the figures it adds. The grand total in the summary uses this position
    // too, but with the scope of the whole report.
    g.rodape.soma({150, 1, 40, 5}, QStringLiteral("SALDOTOTAL"), Escopo::Grupo, mascara).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.grupos.push_back(std::move(g));
    d.detalhe.altura = 5;
    // Starts at 10 while the account name starts at 0, so the payment forms appear indented under
    // their account.
    d.detalhe.campo({10, 0, 60, 5}, QStringLiteral("FORMAPGSALDO")).tamanho(8);
    d.detalhe.campo({70, 0, 40, 5}, QStringLiteral("SALDOCOMPENSADO"), mascara).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({110, 0, 40, 5}, QStringLiteral("SALDONAOCOMPENSADO"), mascara).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({150, 0, 40, 5}, QStringLiteral("SALDOTOTAL"), mascara).tamanho(8).alinha(Alinhamento::Direita);
    d.resumo.altura = 9;
    d.resumo.linha({0, 1}, {190, 1});
    d.resumo.texto({70, 3, 80, 5}, QStringLiteral("Saldo Geral:")).negrito().tamanho(9).alinha(Alinhamento::Direita);
    d.resumo.soma({150, 3, 40, 5}, QStringLiteral("SALDOTOTAL"), Escopo::Relatorio, mascara).negrito().tamanho(9).alinha(Alinhamento::Direita);
    rodape(d, QStringLiteral("Impresso em: {data}"));
    return diagrama(d);
}

} // namespace ImpressaoCaixa
