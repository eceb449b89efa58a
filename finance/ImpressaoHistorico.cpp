/*
 * Lays out two printouts of history rows, the detail of a set of instalments and a listing of
 * freights with lines for signature and date. Both work the same way: each row is turned into text
 * in an in-memory table, while the values are added up as Currency beside it. A shared template
 * then sets heading, columns and footer, and finds the cells by the table's field names. The
 * caller adds its own summary band before the layout is run, since the layout reads the finished
 * definition.
 */
#include "finance/ImpressaoHistorico.h"

#include "framework/formgeImpressao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"

#include <memory>

namespace ImpressaoHistorico {

namespace {

using namespace Relatorio;

QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// NomeEmpresa is a hook that may be unset, so it is tested before the call. Without it the company
// name prints as blank in heading and footer.
QString empresa() { return TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString(); }

// One table column. `campo` must match a name in the printout's TabelaMemoria, and the columns of
// a list are laid side by side within a width of 190.
struct Coluna {
    const char* titulo;
    const char* campo;
    double de, largura;
    bool direita;
};

// Heading, columns and footer shared by both printouts.
Definicao modelo(const QString& titulo, const QString& cliFor, const QString& rotulo, const std::vector<Coluna>& colunas,
                 std::shared_ptr<TabelaMemoria> dados)
{
    Definicao d;
    d.titulo = titulo;
    // The parameter is this function's own shared pointer, so moving it leaves the caller's
    // pointer valid.
    d.dados = std::move(dados);
    d.cabecalhoPagina.altura = 24;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, empresa()).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, 40, 6}, titulo).negrito().tamanho(11);
    // Title, name and print time share one line in boxes that meet at 40 and 120. A title that
    // needs more than 40 would run into the name.
    d.cabecalhoPagina.texto({40, 7, 80, 6}, cliFor).negrito().tamanho(11);
    d.cabecalhoPagina.sistema({120, 7, 70, 5}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(8).alinha(Alinhamento::Direita);
    // The label is optional, but the heading keeps its height of 24 either way, so the columns
    // start at the same place in both printouts.
    if (!rotulo.isEmpty()) d.cabecalhoPagina.texto({0, 14, 190, 5}, rotulo).negrito().tamanho(9);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 5;
    // Each entry places the heading and the field below it with the same position, width and
    // alignment, which keeps the two in line.
    for (const Coluna& c : colunas) {
        auto& t = d.cabecalhoColunas.texto({c.de, 0, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8);
        auto& e = d.detalhe.campo({c.de, 0, c.largura, 5}, QLatin1String(c.campo)).tamanho(8);
        if (c.direita) t.alinha(Alinhamento::Direita), e.alinha(Alinhamento::Direita);
    }
    d.rodapePagina.altura = 6;
    d.rodapePagina.texto({0, 0, 90, 5}, empresa()).tamanho(7);
    d.rodapePagina.sistema({90, 0, 50, 5}, QStringLiteral("Impresso em: {data}")).tamanho(7);
    d.rodapePagina.sistema({140, 0, 50, 5}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return d;
}

} // namespace

// The same ten fields are filled in both modes; `vinculadas` decides which of them get a column
// and whether a total is printed.
Documento Detalhamento(const QString& cliFor, const QList<LinhaHistorico>& linhas, bool vinculadas)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("TIPO"), QStringLiteral("DOCORIGINAL"), QStringLiteral("DUPLICATA"),
                                                            QStringLiteral("DTVENCIMENTO"), QStringLiteral("DTLANCAMENTO"), QStringLiteral("CAIXA"),
                                                            QStringLiteral("DTPAGAMENTO"), QStringLiteral("VALOR"), QStringLiteral("TOTALLIQUIDO"),
                                                            QStringLiteral("VALORPAGO")});
    Currency total;
    for (const LinhaHistorico& l : linhas) {
        // Net total and paid amount depend on a valid payment date. An unpaid instalment of 100,00
        // shows its value and two blank cells rather than zeros.
        dados->acrescenta({l.tipo, l.documento, l.duplicata, textoData(l.vencimento), textoData(l.lancamento), l.caixa, textoData(l.pagamento),
                           l.valor.formatado(2, true), l.pagamento.isValid() ? l.total.formatado(2, true) : QString(),
                           l.pagamento.isValid() ? l.pago.formatado(2, true) : QString()});
        // Negative values lower the sum: 300,00 and a credit note of -50,00 give 250,00.
        total += l.valor;
    }
    // Each set of widths adds up to the full line: 12 + 40 + 40 + 25 + 28 + 45 = 190 for linked
    // accounts, and 50 + 25 + 25 + 30 + 30 + 30 = 190 for a partial chain.
    const std::vector<Coluna> colunas = vinculadas ? std::vector<Coluna>{{"Tipo", "TIPO", 0, 12, false},
                                                                         {"Documento", "DOCORIGINAL", 12, 40, false},
                                                                         {"Duplicata", "DUPLICATA", 52, 40, false},
                                                                         {"Vencimento", "DTVENCIMENTO", 92, 25, false},
                                                                         {"Dt.Lançamento", "DTLANCAMENTO", 117, 28, false},
                                                                         {"Valor", "VALOR", 145, 45, true}}
                                                   : std::vector<Coluna>{{"Caixa", "CAIXA", 0, 50, false},
                                                                         {"Vencimento", "DTVENCIMENTO", 50, 25, false},
                                                                         {"Pagamento", "DTPAGAMENTO", 75, 25, false},
                                                                         {"Valor", "VALOR", 100, 30, true},
                                                                         {"Total", "TOTALLIQUIDO", 130, 30, true},
                                                                         {"Pago", "VALORPAGO", 160, 30, true}};
    Definicao d = modelo(QStringLiteral("DETALHAMENTO:"), cliFor, QString(), colunas, dados);
    if (vinculadas) {
        d.resumo.altura = 8;
        d.resumo.texto({90, 2, 100, 5}, QStringLiteral("Valor Total: R$ ") + total.formatado(2, true)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    }
    return diagrama(d);
}

Documento Conhecimentos(const QString& cliFor, const QList<LinhaHistorico>& linhas, const QHash<int, Conhecimento>& fretes,
                        const QString& complemento)
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DUPLICATA"), QStringLiteral("DOCORIGINAL"), QStringLiteral("NF"),
                                                            QStringLiteral("DTEMISSAO"), QStringLiteral("HISTORICO"), QStringLiteral("SENHA"),
                                                            QStringLiteral("VALOR")});
    Currency total;
    QDate previsao;
    for (const LinhaHistorico& l : linhas) {
        // A freight code that is not in `fretes` gives a default Conhecimento. The instalment is
        // still listed and still counts in the total, with no invoice numbers and whatever
        // password a default one holds.
        const Conhecimento k = fretes.value(CodigoFreteConta(l.idLivre));
        QStringList notas;
        // The invoice numbers share one cell, so 123 and 124 print as "123/124"; a freight without
        // invoices leaves it empty.
        for (const NotaConhecimento& n : k.notas) notas << n.numero;
        dados->acrescenta({l.duplicata, l.documento, notas.join(QLatin1Char('/')), textoData(l.emissao), l.historico, k.senha, l.valor.formatado(2, true)});
        total += l.valor;
        // Each row overwrites the date, so the forecast is the due date of the last row and
        // depends on the order of `linhas`, not on the latest date. With no rows it stays invalid
        // and prints as blank.
        previsao = l.vencimento;
    }
    // The widths add up to 190, so widening one column means narrowing another. The heading
    // "Cliente" shows the instalment's history text.
    const std::vector<Coluna> colunas = {{"CTe/NFe", "DUPLICATA", 0, 28, false},  {"Num.DT", "DOCORIGINAL", 28, 26, false},
                                         {"NF", "NF", 54, 30, false},              {"Emissão", "DTEMISSAO", 84, 20, false},
                                         {"Cliente", "HISTORICO", 104, 46, false}, {"Senha", "SENHA", 150, 18, false},
                                         {"Valor", "VALOR", 168, 22, true}};
    // The complement is joined to the date with nothing between them, so the caller must include
    // any space it wants.
    Definicao d = modelo(QStringLiteral("CONHECIMENTOS"), cliFor, QStringLiteral("PREVISÃO DE PAGAMENTO: ") + textoData(previsao) + complemento, colunas, dados);
    // The height leaves room to sign by hand: both lines are at 30 and their captions run from 31
    // to 36. The name is centred under the line from 20 to 120, and "Data" under the one from 130
    // to 190.
    d.resumo.altura = 40;
    d.resumo.texto({100, 2, 90, 5}, QStringLiteral("Total à Receber: ") + total.formatado(2, true)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    d.resumo.texto({0, 12, 20, 5}, QStringLiteral("Recebi")).tamanho(9);
    d.resumo.linha({20, 30}, {120, 30});
    d.resumo.texto({20, 31, 100, 5}, cliFor).tamanho(8).alinha(Alinhamento::Centro);
    d.resumo.linha({130, 30}, {190, 30});
    d.resumo.texto({130, 31, 60, 5}, QStringLiteral("Data")).tamanho(8).alinha(Alinhamento::Centro);
    return diagrama(d);
}

} // namespace ImpressaoHistorico
