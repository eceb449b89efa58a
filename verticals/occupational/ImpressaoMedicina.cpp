/*
 * Builds the printed layouts of the occupational-medicine reports: commissions, detailed exams,
 * exam summary, contracts and customer e-mails. Each builder copies its rows, in the order
 * received, into an in-memory table, takes a page frame from the shared helpers, attaches the
 * table and then adds columns, groups and totals. The column names given to the table tie the
 * parts together: the printed columns, group breaks and sums all look values up by them. Nothing
 * is queried, sorted or printed here; the caller supplies the rows already in order and receives a
 * finished definition by value.
 */
#include "verticals/occupational/ImpressaoMedicina.h"

#include "framework/ModeloRelatorio.h"
#include "platform/report/FonteDados.h"

namespace ImpressaoMedicina {

using namespace Relatorio;
using RelatoriosMedicina::LinhaComissao;

const QString LinhaContato = QStringLiteral("CORVANE SOFTWARE - Sistema Balcora");

namespace {

// Picks what becomes of the heading's first line: Empresa leaves the template's text as it came,
// Fornecedor replaces it and Nenhum blanks it.
enum class RotuloMedicina { Empresa, Fornecedor, Nenhum };

// The frame of these reports: the heading's first line (the company's name, the supplier's label
// or nothing), the title, the logo when asked for; the foot with the contact line in the middle.
Definicao quadroMedicina(const QString& titulo, RotuloMedicina rotulo, bool logomarca)
{
    Definicao d = ModeloRelatorio::Novo(titulo, logomarca);
    // Taken by reference so the changes below land in the definition itself. It relies on the
    // template placing the heading line first in the page header and on that header not being
    // empty.
    Elemento& primeira = d.cabecalhoPagina.elementos.front();
    if (rotulo == RotuloMedicina::Fornecedor) primeira.texto = QStringLiteral("CORVANE SOFTWARE");
    if (rotulo == RotuloMedicina::Nenhum) primeira.texto.clear();
    const double w = ModeloRelatorio::Largura(d);
    // Starting 45 left of the middle centres the box of 90: on a width of 190 it runs from 50 to
    // 140.
    d.rodapePagina.texto({w / 2 - 45, 1, 90, 5}, LinhaContato).tamanho(7).alinha(Alinhamento::Centro);
    return d;
}

// A line over the column titles (the period, the order) on every page.
void subtituloMedicina(Definicao& d, const QString& texto)
{
    // The new band holds the line, takes the existing column titles beneath it and then replaces
    // them. It wraps whatever cabecalhoColunas holds at that moment, so the columns must be laid
    // out before this is called.
    Banda b;
    b.altura = 6;
    b.texto({0, 0, ModeloRelatorio::Largura(d), 5}, texto).tamanho(9);
    b.empilha(d.cabecalhoColunas);
    d.cabecalhoColunas = b;
}

// A run of rows under a heading that shows the column `campo` (with `rotulo` before it).
Grupo grupoMedicina(const QString& campo, const QString& rotulo, double largura, bool novaPagina)
{
    Grupo g;
    // A group is a run of equal values, not a collection of them: rows for A, A, B, A give three
    // groups, the last with its own heading and subtotal. The caller must therefore deliver the
    // rows ordered by this column.
    g.campoQuebra = campo;
    g.novaPagina = novaPagina;
    // The heading is repeated only when each group starts its own page, so one flag drives both
    // settings.
    g.repeteCabecalho = novaPagina;
    g.cabecalho.altura = 7;
    // The lambda runs when the report is produced, after this function has returned, so it
    // captures the column name and label by value; capturing by reference would leave them
    // dangling.
    g.cabecalho.expressao({0, 1, largura, 5}, [campo, rotulo](const Contexto& c) { return rotulo + c.valor(campo).toString(); })
        .negrito()
        .tamanho(9);
    return g;
}

// A total line: its caption, then the sums of the columns given (column, x, width, mask).
struct SomaMedicina {
    // Column name and mask are read as Latin-1 when the sum is added, so both should stay plain
    // ASCII.
    const char* campo;
    double x, largura;
    const char* mascara;
};
// Serves both the group foot and the report summary; only the scope passed tells the sums where to
// restart. It sets the band's height and draws the rule above, and callers may add further
// elements to the same band at the same 1.5 offset.
void totaisMedicina(Banda& b, const QString& rotulo, double xRotulo, double larguraRotulo, Escopo escopo, const std::vector<SomaMedicina>& somas,
                    double largura)
{
    b.altura = 7;
    b.linha({0, 0.5}, {largura, 0.5}, 0.1);
    b.texto({xRotulo, 1.5, larguraRotulo, 5}, rotulo).negrito().tamanho(8).alinha(Alinhamento::Direita);
    for (const SomaMedicina& s : somas)
        b.soma({s.x, 1.5, s.largura, 5}, QLatin1String(s.campo), escopo, QString::fromLatin1(s.mascara)).negrito().tamanho(8).alinha(Alinhamento::Direita);
}

} // namespace

Definicao Comissao(const QList<LinhaComissao>& linhas, const QString& periodoEOrdem, bool mudaPagina)
{
    // The values appended below are matched to these names by position, so a column added or moved
    // here needs the same change in the row list.
    auto t = std::make_shared<TabelaMemoria>(QStringList{"FUNCIONARIO", "NUMEROCONTRATO", "CLIFOR", "VALOR", "DTVENCIMENTO", "CH", "DTPAGAMENTO",
                                                         "PLANO", "PCOMISSAO", "COMISSAO", "TIPO"});
    for (const LinhaComissao& x : linhas)
        t->acrescenta({x.funcionario, x.numeroContrato, x.cliente, QVariant::fromValue(x.valor), x.vencimento, x.ch, x.pagamento, x.plano,
                       x.percentual, QVariant::fromValue(x.comissao), x.tipo});
    Definicao d = quadroMedicina(QStringLiteral("Relatório da Comissão"), RotuloMedicina::Nenhum, false);
    d.dados = t;
    const double w = ModeloRelatorio::Largura(d);
    using C = ModeloRelatorio::Coluna;
    const auto direita = Alinhamento::Direita;
    // The kind of commission is centred so it keeps a gap from the amount before it.
    ModeloRelatorio::Colunas(d, {C{"NUMEROCONTRATO", "Nº Contrato", 19}, C{"CLIFOR", "Cliente", 34}, C{"VALOR", "Valor", 18, "#,##0.00", direita},
                                 C{"DTVENCIMENTO", "Dt.Vencto", 20, "dd/mm/yyyy", Alinhamento::Centro}, C{"CH", "", 5},
                                 C{"DTPAGAMENTO", "Dt.Pagto", 19, "dd/mm/yyyy", Alinhamento::Centro}, C{"PLANO", "Plano", 24},
                                 C{"PCOMISSAO", "% Com", 12, "#0.00%", direita}, C{"COMISSAO", "Comissão", 16, "#,##0.00", direita},
                                 C{"TIPO", "Tipo Comissão", 23, "", Alinhamento::Centro}});
    // Has to follow the column layout above, because it stacks the titles already there under the
    // period line.
    subtituloMedicina(d, periodoEOrdem);
    // The employee is printed only as the group heading; it is not among the columns.
    Grupo g = grupoMedicina(QStringLiteral("FUNCIONARIO"), QString(), w, mudaPagina);
    // The sum sits under its column: the widths before VALOR are 19 + 34 = 53, and the caption, 12
    // + 41, ends exactly there. Changing a column width means moving these positions too.
    totaisMedicina(g.rodape, QStringLiteral("Valor Total:"), 12, 41, Escopo::Grupo, {{"VALOR", 53, 18, "#,##0.00"}}, w);
    g.rodape.texto({99, 1.5, 50, 5}, QStringLiteral("Valor Comissão:")).negrito().tamanho(8).alinha(direita);
    // The widths of the eight columns before COMISSAO add up to 151, which places this sum under
    // it. It is added apart from the helper because it carries a second caption on the same line.
    g.rodape.soma({151, 1.5, 16, 5}, QStringLiteral("COMISSAO"), Escopo::Grupo, QStringLiteral("#,##0.00")).negrito().tamanho(8).alinha(direita);
    d.grupos.push_back(std::move(g));
    totaisMedicina(d.resumo, QStringLiteral("Valor Total Geral:"), 12, 41, Escopo::Relatorio, {{"VALOR", 53, 18, "#,##0.00"}}, w);
    d.resumo.texto({99, 1.5, 50, 5}, QStringLiteral("Total Comissão:")).negrito().tamanho(8).alinha(direita);
    d.resumo.soma({151, 1.5, 16, 5}, QStringLiteral("COMISSAO"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(8).alinha(direita);
    return d;
}

Definicao ExamesDetalhados(const QList<RelatoriosMedicina::LinhaExame>& linhas, const QString& titulo, bool saltaPagina, bool logomarca)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"CLIENTE", "FUNCIONARIO", "EXAME", "QT", "VL", "DTEMISSAO", "DTVENCIMENTO", "DTPAGAMENTO"});
    for (const RelatoriosMedicina::LinhaExame& x : linhas)
        t->acrescenta({x.cliente, x.funcionario, x.exame, x.quantidade, QVariant::fromValue(x.valor), x.emissao, x.vencimento, x.pagamento});
    Definicao d = quadroMedicina(titulo, RotuloMedicina::Empresa, logomarca);
    d.dados = t;
    const double w = ModeloRelatorio::Largura(d);
    using C = ModeloRelatorio::Coluna;
    ModeloRelatorio::Colunas(d, {C{"FUNCIONARIO", "Funcionário", 50}, C{"EXAME", "Exame", 45}, C{"QT", "Qte", 12, "#,##0", Alinhamento::Direita},
                                 C{"VL", "Valor", 22, "#,##0.00", Alinhamento::Direita}, C{"DTEMISSAO", "Emissão", 20, "dd/mm/yyyy", Alinhamento::Centro},
                                 C{"DTVENCIMENTO", "Dt.Vencto", 20, "dd/mm/yyyy", Alinhamento::Centro},
                                 C{"DTPAGAMENTO", "Dt.Pagto", 20, "dd/mm/yyyy", Alinhamento::Centro}});
    Grupo g = grupoMedicina(QStringLiteral("CLIENTE"), QString(), w, saltaPagina);
    // Positions follow the column widths: QT starts at 50 + 45 = 95 and VL at 95 + 12 = 107. The
    // same list serves the subtotal and the grand total, which keeps the two aligned.
    const std::vector<SomaMedicina> somas{{"QT", 95, 12, "#,##0"}, {"VL", 107, 22, "#,##0.00"}};
    totaisMedicina(g.rodape, QStringLiteral("Subtotal:"), 0, 95, Escopo::Grupo, somas, w);
    d.grupos.push_back(std::move(g));
    totaisMedicina(d.resumo, QStringLiteral("Total Geral:"), 0, 95, Escopo::Relatorio, somas, w);
    return d;
}

Definicao ResumoExames(const QList<RelatoriosMedicina::LinhaResumoExame>& linhas, const QString& titulo, bool porGrupo, bool logomarca)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"GRUPO", "EXAME", "TVALOR", "PERC", "TQTE", "QPERC"});
    for (const RelatoriosMedicina::LinhaResumoExame& x : linhas)
        t->acrescenta({x.grupo, x.exame, QVariant::fromValue(x.valor), x.percentualValor, x.quantidade, x.percentualQuantidade});
    Definicao d = quadroMedicina(titulo, RotuloMedicina::Empresa, logomarca);
    d.dados = t;
    const double w = ModeloRelatorio::Largura(d);
    using C = ModeloRelatorio::Coluna;
    const auto direita = Alinhamento::Direita;
    ModeloRelatorio::Colunas(d, {C{"EXAME", "Exame", 80}, C{"TVALOR", "Valor", 28, "#,##0.00", direita}, C{"PERC", "Percentual", 24, "#0.00%", direita},
                                 C{"TQTE", "Qte", 20, "#,##0", direita}, C{"QPERC", "Percentual", 24, "#0.00%", direita}});
    // Only value and quantity are totalled; the percentages arrive ready in the rows and are
    // printed as given. TQTE starts at 80 + 28 + 24 = 132, past the first percentage column.
    const std::vector<SomaMedicina> somas{{"TVALOR", 80, 28, "#,##0.00"}, {"TQTE", 132, 20, "#,##0"}};
    // Without grouping the GRUPO values stay in the table but are not printed, and only the grand
    // total remains.
    if (porGrupo) {
        Grupo g = grupoMedicina(QStringLiteral("GRUPO"), QString(), w, false);
        totaisMedicina(g.rodape, QStringLiteral("Subtotal:"), 0, 80, Escopo::Grupo, somas, w);
        d.grupos.push_back(std::move(g));
    }
    totaisMedicina(d.resumo, QStringLiteral("Total Geral:"), 0, 80, Escopo::Relatorio, somas, w);
    return d;
}

Definicao Contratos(const QList<RelatoriosMedicina::LinhaContrato>& linhas, RelatoriosMedicina::Agrupamento agrupamento, int coluna1, int coluna2,
                    bool logomarca)
{
    using RelatoriosMedicina::Agrupamento;
    auto t = std::make_shared<TabelaMemoria>(QStringList{"NUMEROCONTRATO", "NOME", "PLANO", "VENDEDOR", "ENGENHEIRO", "LEVANTAMENTO", "IMPLANTADOR",
                                                         "DTINICIO", "DTFINAL", "DTREAJUSTE"});
    for (const RelatoriosMedicina::LinhaContrato& x : linhas)
        t->acrescenta({x.numero, x.cliente, x.plano, x.vendedor, x.engenheiro, x.levantamento, x.implantador, x.inicio, x.final, x.reajuste});
    Definicao d = quadroMedicina(QStringLiteral("Relação dos Contratos"), RotuloMedicina::Empresa, logomarca);
    d.dados = t;
    const double w = ModeloRelatorio::Largura(d);
    // This array and the next are parallel: one index gives both the table column and its printed
    // title.
    static const char* const campos[] = {"VENDEDOR", "ENGENHEIRO", "LEVANTAMENTO", "IMPLANTADOR"};
    static const char* const titulos[] = {"Vendedor", "Engenheiro", "Func.Levant.", "Implantador"};
    // Out-of-range choices are clamped instead of reading past the arrays: -1 becomes 0 (Vendedor)
    // and 7 becomes 3 (Implantador). Nothing stops both columns from showing the same field.
    const int c1 = qBound(0, coluna1, 3), c2 = qBound(0, coluna2, 3);
    using C = ModeloRelatorio::Coluna;
    const auto centro = Alinhamento::Centro;
    ModeloRelatorio::Colunas(d, {C{campos[c1], titulos[c1], 22}, C{"NOME", "Nome", 50}, C{"NUMEROCONTRATO", "Contrato", 15},
                                 C{"DTINICIO", "Dt.Inicio", 18, "dd/mm/yyyy", centro}, C{"PLANO", "Tipo Plano", 27},
                                 C{"DTFINAL", "Dt.Final", 18, "dd/mm/yyyy", centro}, C{"DTREAJUSTE", "Dt.Reajuste", 18, "dd/mm/yyyy", centro},
                                 C{campos[c2], titulos[c2], 22}});
    // Indexed by the integer value of the grouping, so the order must match the enumeration. It
    // differs from the order of campos: LEVANTAMENTO is at 5 here and at 2 there.
    static const char* const chaves[] = {"", "PLANO", "VENDEDOR", "ENGENHEIRO", "IMPLANTADOR", "LEVANTAMENTO"};
    if (agrupamento != Agrupamento::Nenhum) {
        Grupo g = grupoMedicina(QLatin1String(chaves[int(agrupamento)]), QString(), w, false);
        g.rodape.altura = 7;
        g.rodape.linha({0, 0.5}, {w, 0.5}, 0.1);
        g.rodape.texto({0, 1.5, 30, 5}, QStringLiteral("Qte Contratos:")).negrito().tamanho(8);
        // Contracts are counted rather than summed, so this foot is built by hand instead of
        // through the totals helper.
        g.rodape.contagem({30, 1.5, 20, 5}, Escopo::Grupo).negrito().tamanho(8);
        d.grupos.push_back(std::move(g));
    }
    d.resumo.altura = 7;
    d.resumo.linha({0, 0.5}, {w, 0.5});
    d.resumo.texto({0, 1.5, 40, 5}, QStringLiteral("Qte Total Contratos:")).negrito().tamanho(8);
    d.resumo.contagem({40, 1.5, 20, 5}, Escopo::Relatorio).negrito().tamanho(8);
    return d;
}

// A plain list: no groups and no totals, with the rows printed in the order received.
Definicao Emails(const QList<RelatoriosMedicina::LinhaEmail>& linhas)
{
    auto t = std::make_shared<TabelaMemoria>(QStringList{"NOME", "NOMEFANTASIA", "CONTATO", "EMAIL"});
    for (const RelatoriosMedicina::LinhaEmail& x : linhas) t->acrescenta({x.nome, x.fantasia, x.contato, x.email});
    Definicao d = quadroMedicina(QStringLiteral("Relação dos Clientes com email"), RotuloMedicina::Fornecedor, false);
    d.dados = t;
    using C = ModeloRelatorio::Coluna;
    ModeloRelatorio::Colunas(d, {C{"NOME", "Nome", 55}, C{"NOMEFANTASIA", "Nome Fantasia", 45}, C{"CONTATO", "Contato", 35}, C{"EMAIL", "email", 55}});
    return d;
}

} // namespace ImpressaoMedicina
