/*
 * Builds the printable definitions of three reports in the same way: a SELECT with bound filters
 * is run through RelatorioVenda::Abre, its rows are copied into an in-memory table, and the bands
 * of a Relatorio::Definicao are laid over that table. Nothing is shown from here; the caller
 * receives the definition. Field names tie the steps together, since columns, group breaks and
 * sums find their data by the text given to the table. The column vector is shared too: colunasOS
 * draws from it and posicaoOS reads it again to put totals under their columns, so it must be
 * complete before either runs. The builders do not call RecusaPeriodo themselves, so a caller that
 * wants the dates enforced asks it first.
 */
#include "sales/reports/OrdensServico.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/ConsultaSql.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Formato.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

#include <algorithm>

namespace OrdensServico {

namespace {

// Besides formatting amounts, this mask marks a column as money: colunasOS right-aligns a column
// exactly when its mask equals this one. An amount given another mask would print to the left.
const QString mascaraOS = QStringLiteral("#,##0.00");

// One printed column: its heading, the table field it shows, its width in page units and its
// display mask. An empty mask leaves the field without a format.
struct ColunaOS {
    QString titulo, campo;
    double largura;
    QString mascara;
};

// Lays the columns out across the page: titles in the column header, fields in the detail.
void colunasOS(Relatorio::Definicao& d, std::vector<ColunaOS>& colunas)
{
    using namespace Relatorio;
    // This takes the vector itself, before anything is placed, so the drawing loop and later calls
    // to posicaoOS work from the same widths.
    RelatorioVenda::CabeNaPagina(colunas);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    double x = 0;
    for (const ColunaOS& c : colunas) {
        // Dates and the zero-padded service code have masks of their own and so stay on the left,
        // like plain text.
        const Alinhamento a = c.mascara == mascaraOS ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        // One unit is left between neighbours. Widths of 16, 90, 24 and 55 put the columns at 0,
        // 17, 108 and 133. posicaoOS repeats this step, so a change to the gap has to be made in
        // both.
        x += c.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
}

// Where a column landed (x, width); width 0 when absent.
std::pair<double, double> posicaoOS(const std::vector<ColunaOS>& colunas, const QString& campo)
{
    // Walks the columns with the same step as colunasOS, so a total drawn at the returned place
    // lines up with its column. Ask only after the layout, with the vector that was laid out.
    double x = 0;
    for (const ColunaOS& c : colunas) {
        if (c.campo == campo) return {x, c.largura};
        x += c.largura + 1;
    }
    return {0, 0};
}

// The period as the tail of a title, with its own leading separator so it can be appended
// directly. Two dates give " - de 01/03/2024 à 31/03/2024", a single one gives the open form for
// that side, and none gives an empty string.
QString periodoOS(const QDate& inicio, const QDate& fim)
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    if (inicio.isValid() && fim.isValid()) return QStringLiteral(" - de ") + inicio.toString(f) + QStringLiteral(" à ") + fim.toString(f);
    if (inicio.isValid()) return QStringLiteral(" - à partir de  ") + inicio.toString(f);
    if (fim.isValid()) return QStringLiteral(" - até ") + fim.toString(f);
    return QString();
}

// Wraps the converted amount as a Currency variant, so the table holds a money value and not
// whatever numeric type the database driver returned.
QVariant moedaOS(const QVariant& v) { return QVariant::fromValue(MoedaDe(v)); }

} // namespace

// An empty result means the run may go on. Open notes are accepted without dates, and the order of
// the two dates is not checked.
QString RecusaPeriodo(bool encerrada, const QDate& inicio, const QDate& fim)
{
    if (encerrada && (!inicio.isValid() || !fim.isValid())) return QStringLiteral("Para \"Notas Encerradas\" o período inicial e final\n é obrigatório!");
    return QString();
}

// Price table of the services, read in name order with the code as tie-breaker. The optional value
// filter works on the rows after they are read, not in the SQL.
Relatorio::Definicao TabelaServicos(bool somenteComValor, bool logomarca)
{
    using namespace Relatorio;
    // The LEFT JOIN keeps services that have no cost centre; their sector prints blank. Two result
    // columns are called NOME, so the loop reads by position, and the SELECT order must match
    // those indexes.
    QSqlQuery q = RelatorioVenda::Abre(ConsultaSql(QStringLiteral(
        "SELECT S.CODENSSERVICO, S.NOME, S.VALOR, CC.NOME FROM ENS_SERVICO S "
        "LEFT JOIN GER_CENTROCUSTO CC ON CC.CODCENTROCUSTO = S.CODCENTROCUSTO ORDER BY S.NOME, S.CODENSSERVICO")));
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("CODENSSERVICO"), QStringLiteral("NOME"), QStringLiteral("VALOR"),
                                                             QStringLiteral("CENTROCUSTO")});
    while (q.next()) {
        const Currency valor = MoedaDe(q.value(2));
        // Zero and negative values are both dropped, since only a value above zero passes. A
        // skipped row does not enter the table, so it is not in the total count either.
        if (somenteComValor && !(valor > Currency())) continue;
        dados->acrescenta({q.value(0).toInt(), q.value(1).toString().trimmed(), QVariant::fromValue(valor), q.value(3).toString().trimmed()});
    }
    Definicao d = RelatorioVenda::NovoRelatorio(QStringLiteral("Relação dos Serviços"), logomarca);
    d.dados = dados;
    std::vector<ColunaOS> colunas = {{QStringLiteral("Código"), QStringLiteral("CODENSSERVICO"), 16, QStringLiteral("00000")},
                                     {QStringLiteral("Descrição do Serviço"), QStringLiteral("NOME"), 90, {}},
                                     {QStringLiteral("Valor"), QStringLiteral("VALOR"), 24, mascaraOS},
                                     {QStringLiteral("Setor"), QStringLiteral("CENTROCUSTO"), 55, {}}};
    colunasOS(d, colunas);
    d.resumo.altura = 7;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    // The count runs over the table's rows, so with the value filter on it gives the number of
    // services listed, not of those registered.
    d.resumo.texto({0, 1.5, 40, 5}, QStringLiteral("Total de Serviços:")).negrito().tamanho(8);
    d.resumo.contagem({40, 1.5, 20, 5}, Escopo::Relatorio).negrito().tamanho(8);
    return d;
}

// Closed orders of a chosen note kind give, for example, "Relação de Ordem de Serviço Encerrada -
// Garantia - de 01/03/2024 à 31/03/2024". Without a kind its part is left out, and nomeTipoNota is
// then ignored.
QString TituloLista(const FiltroLista& f)
{
    QString t = f.modoNota ? QStringLiteral("Relação de Nota ") : QStringLiteral("Relação de Ordem de Serviço ");
    t += f.encerrada ? QStringLiteral("Encerrada") : QStringLiteral("Ativa");
    if (f.tipoNota > 0) t += QStringLiteral(" - ") + f.nomeTipoNota;
    return t + periodoOS(f.inicio, f.fim);
}

// Landscape list of orders or, in note mode, of notes. The filter decides the query, the set of
// columns and the totals together: a value column that is not printed must be missing from the
// sums as well.
Relatorio::Definicao ListaOrdens(const FiltroLista& f, bool logomarca)
{
    using namespace Relatorio;
    // A chosen note kind lists its notes whether or not the kind counts as a sale.
    ConsultaSql c(QStringLiteral(
        "SELECT N.NOME, N.DTEMISSAO, N.VALORNOTA, N.NUMERO, N.VLRLIQSERVICO, N.VLRLIQMERCADORIAS, N.VALOREXTERNO, N.DTFECHAMENTO, "
        "N.CONDICAOPAGTO, E.NOME, N.VALORACRESCIMO, EN.CIDADE "
        "FROM VW_NOTAFISCAL N LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = N.CODESPECIE "
        "LEFT JOIN VW_CLIFORENDERECO EN ON EN.ID_CLIFOR = N.ID_CLIFOR "
        "WHERE N.TIPO = 'ORCAMENTO' AND N.TIPO_O = 'N'"));
    // The OR chain is handed over as a single condition, so it relies on onde keeping it together
    // when joining it to the others with AND. A note with no VENDA mark counts as a sale here.
    if (f.tipoNota <= 0) c.onde(QStringLiteral("N.VENDA IS NULL OR N.VENDA = 'V' OR N.VENDA = 'S'"));
    if (!f.notasVenda) c.onde(QStringLiteral("N.TIPOPS = 'S'"));
    // Without a seller chosen every order is listed, those without a seller too.
    if (f.vendedor > 0) c.onde(QStringLiteral("N.ID_VENDEDOR = :VENDEDOR"), {{QStringLiteral("VENDEDOR"), f.vendedor}});
    // Whether an order is closed is decided by its closing date alone; no separate status column
    // is read.
    c.onde(f.encerrada ? QStringLiteral("NOT N.DTFECHAMENTO IS NULL") : QStringLiteral("N.DTFECHAMENTO IS NULL"));
    if (f.plano > 0) c.onde(QStringLiteral("N.CODCONDICAOPAGAMENTO = :PLANO"), {{QStringLiteral("PLANO"), f.plano}});
    if (f.tipoNota > 0) c.onde(QStringLiteral("N.CODTIPONOTA = :TIPONOTA"), {{QStringLiteral("TIPONOTA"), f.tipoNota}});
    // An open order has no closing date, so a period on that column would return nothing. The
    // choice of date therefore only counts for closed orders; open ones go by issue date.
    const QString data = f.encerrada && f.porFechamento ? QStringLiteral("N.DTFECHAMENTO") : QStringLiteral("N.DTEMISSAO");
    // The final true allows an open period: one date gives a one-sided condition and no dates
    // leave the query unlimited in time.
    RelatorioVenda::CondicaoPeriodo(c, data, f.inicio, f.fim, true);
    // The sort is chosen from fixed column names and never from text given by the user. An index
    // out of range is clamped, so 7 sorts by name and -1 by issue date.
    const char* const ordens[] = {"N.DTEMISSAO", "N.DTFECHAMENTO", "N.NUMERO", "N.NOME"};
    // ORDER BY has to follow the last condition, so a second query is built from the finished
    // text. When grouping, the plan sorts first, because the group breaks on that field and a
    // plan's rows must be adjacent. ID_MOVIMENTO settles ties and keeps the order stable between
    // runs.
    ConsultaSql ordenada(c.texto() + QStringLiteral(" ORDER BY ") + (f.agrupaPlano ? QStringLiteral("N.CONDICAOPAGTO, ") : QString()) +
                         QLatin1String(ordens[std::clamp(f.ordem, 0, 3)]) + QStringLiteral(", N.ID_MOVIMENTO"));
    // The new query received only the text. Without copying the values, placeholders such as
    // :VENDEDOR would reach the database unbound.
    for (auto it = c.valores().cbegin(); it != c.valores().cend(); ++it) ordenada.valor(it.key(), it.value());
    QSqlQuery q = RelatorioVenda::Abre(ordenada);
    // These names follow the SELECT by position: VALORMO is the net service value, VALORPE the net
    // goods value, VALORSE the external value. A change to one list needs the same change in the
    // other and in the loop below.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("NOME"), QStringLiteral("DTEMISSAO"), QStringLiteral("VALOROS"), QStringLiteral("NUMERO"), QStringLiteral("VALORMO"),
        QStringLiteral("VALORPE"), QStringLiteral("VALORSE"), QStringLiteral("DTFECHAMENTO"), QStringLiteral("CONDICAOPAGTO"),
        QStringLiteral("ESPECIE"), QStringLiteral("VALORACRESCIMO2"), QStringLiteral("CIDADE")});
    while (q.next())
        dados->acrescenta({q.value(0).toString().trimmed(), q.value(1).toDate(), moedaOS(q.value(2)), q.value(3).toString().trimmed(),
                           moedaOS(q.value(4)), moedaOS(q.value(5)), moedaOS(q.value(6)), q.value(7).toDate(), q.value(8).toString().trimmed(),
                           q.value(9).toString().trimmed(), moedaOS(q.value(10)), q.value(11).toString().trimmed()});
    Definicao d = RelatorioVenda::NovoRelatorio(TituloLista(f), logomarca, true);
    d.dados = dados;
    // A mask for report fields, not a QDate format; in QDate::toString the month would have to be
    // written MM.
    const QString dataCurta = QStringLiteral("dd/mm/yy");
    // Grouping by plan drops the plan column further down, and the customer name takes part of
    // that room.
    std::vector<ColunaOS> colunas = {{QStringLiteral("Cliente"), QStringLiteral("NOME"), f.agrupaPlano ? 70.0 : 55.0, {}},
                                     {QStringLiteral("Emissão"), QStringLiteral("DTEMISSAO"), 16, dataCurta},
                                     {QStringLiteral("Valor OS"), QStringLiteral("VALOROS"), 22, mascaraOS},
                                     {QStringLiteral("Nº OS"), QStringLiteral("NUMERO"), 16, {}}};
    if (f.modoNota) colunas.push_back({QStringLiteral("Cidade"), QStringLiteral("CIDADE"), 40, {}});
    else
        colunas.insert(colunas.end(), {{QStringLiteral("Vl.Serviço"), QStringLiteral("VALORMO"), 22, mascaraOS},
                                       {QStringLiteral("Vlr.Peças"), QStringLiteral("VALORPE"), 22, mascaraOS},
                                       {QStringLiteral("Serv.Ext."), QStringLiteral("VALORSE"), 22, mascaraOS}});
    colunas.push_back({QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 16, dataCurta});
    if (!f.agrupaPlano) colunas.push_back({QStringLiteral("Plano Pagto"), QStringLiteral("CONDICAOPAGTO"), 30, {}});
    colunas.push_back({QStringLiteral("Espécie"), QStringLiteral("ESPECIE"), 30, {}});
    // Working width of the landscape page; the portrait reports here draw their lines to 190. The
    // widest set, ungrouped with service columns, takes 251 units plus 9 gaps, 260 in all.
    const double largura = 277;
    RelatorioVenda::CabeNaPagina(colunas, largura);
    colunasOS(d, colunas);
    // The line drawn by colunasOS ends at 190, so this one carries it across the landscape page.
    d.cabecalhoColunas.linha({0, 5.5}, {largura, 5.5});
    // Only the printing of the lines is refused. The rows remain in the table, where the counts
    // and sums of the groups and the summary need them.
    if (f.somenteTotais) d.detalhe.imprimeSe = [](const Contexto&) { return false; };
    // Must name only fields that have a column. For an absent one posicaoOS returns width 0 and
    // the sum would have no room to print.
    QStringList somados{QStringLiteral("VALOROS")};
    if (!f.modoNota) somados << QStringLiteral("VALORMO") << QStringLiteral("VALORPE") << QStringLiteral("VALORSE");
    // Captures by reference, which holds because it is called only before this function returns.
    // The group footer and the summary share it, so both put their totals under the same columns.
    auto somas = [&](Banda& b, double y, Escopo escopo) {
        for (const QString& campo : somados) {
            const auto [x, w] = posicaoOS(colunas, campo);
            b.soma({x, y, w, 5}, campo, escopo, mascaraOS).negrito().tamanho(7).alinha(Alinhamento::Direita);
        }
    };
    if (f.agrupaPlano) {
        Grupo g;
        g.campoQuebra = QStringLiteral("CONDICAOPAGTO");
        g.cabecalho.altura = 5;
        // In a totals-only run the footer alone names the plan, since a heading with no lines
        // under it would just repeat it.
        if (!f.somenteTotais) g.cabecalho.campo({0, 0, 120, 5}, QStringLiteral("CONDICAOPAGTO")).negrito().tamanho(8);
        g.rodape.altura = 11;
        g.rodape.texto({0, 0.5, 14, 5}, QStringLiteral("Plano:")).negrito().tamanho(8);
        g.rodape.campo({14, 0.5, 80, 5}, QStringLiteral("CONDICAOPAGTO")).tamanho(8);
        g.rodape.texto({0, 5.5, 18, 5}, QStringLiteral("Qte OS:")).negrito().tamanho(8);
        g.rodape.contagem({18, 5.5, 14, 5}, Escopo::Grupo).tamanho(8);
        g.rodape.texto({34, 5.5, 20, 5}, QStringLiteral("Subtotal:")).negrito().tamanho(8);
        // Same height as the count and the "Subtotal:" label, which ends at 54. With the 70-wide
        // customer column the first sum starts at 70 + 1 + 16 + 1 = 88, clear of the label.
        somas(g.rodape, 5.5, Escopo::Grupo);
        // The group is copied into the definition, so its bands have to be finished by this point.
        d.grupos.push_back(g);
    }
    // Each text line takes 5 units. Note mode ends at 6.5 + 5 = 11.5 and fits in 12; the three
    // extra totals end at 21.5 + 5 = 26.5 and need 27.
    d.resumo.altura = f.modoNota ? 12 : 27;
    d.resumo.linha({0, 0.5}, {largura, 0.5});
    d.resumo.texto({0, 1.5, 30, 5}, QStringLiteral("Qte OS GERAL:")).negrito().tamanho(8);
    d.resumo.contagem({30, 1.5, 14, 5}, Escopo::Relatorio).tamanho(8);
    d.resumo.texto({0, 6.5, 30, 5}, QStringLiteral("Total Geral:")).negrito().tamanho(8);
    somas(d.resumo, 6.5, Escopo::Relatorio);
    if (!f.modoNota) {
        const QString dinheiro = mascaraOS;
        d.resumo.texto({0, 11.5, 50, 5}, QStringLiteral("Total Acréscimos:")).negrito().tamanho(8);
        // The surcharge has no column in the list; its sum is taken straight from the table field,
        // which is loaded for this total.
        d.resumo.soma({50, 11.5, 30, 5}, QStringLiteral("VALORACRESCIMO2"), Escopo::Relatorio, dinheiro).tamanho(8).alinha(Alinhamento::Direita);
        d.resumo.texto({0, 16.5, 50, 5}, QStringLiteral("Total Peças s/acréscimos:")).negrito().tamanho(8);
        d.resumo.soma({50, 16.5, 30, 5}, QStringLiteral("VALORPE"), Escopo::Relatorio, dinheiro).tamanho(8).alinha(Alinhamento::Direita);
        d.resumo.texto({0, 21.5, 50, 5}, QStringLiteral("Total Geral Peças:")).negrito().tamanho(8);
        // Parts plus surcharges, worked out when the report is laid out: parts of 1000 and
        // surcharges of 30 give 1030. The function is stored in the definition and runs after this
        // one has returned, so the mask is captured by value.
        d.resumo.expressao({50, 21.5, 30, 5}, [dinheiro](const Contexto& ctx) {
            return Formato::numero(ctx.soma(QStringLiteral("VALORACRESCIMO2"), Escopo::Relatorio) + ctx.soma(QStringLiteral("VALORPE"), Escopo::Relatorio),
                                   dinheiro);
        }).tamanho(8).alinha(Alinhamento::Direita);
    }
    return d;
}

// Only the service order kind is named; goods notes and the unrestricted choice both read "Notas".
// The city, customer and plate filters do not appear in the title.
QString TituloCliente(const FiltroCliente& f)
{
    return QStringLiteral("Relação de ") + (f.tipoNota == TipoNota::OrdemServico ? QStringLiteral("Ordens de Serviços") : QStringLiteral("Notas")) +
           (f.encerrada ? QStringLiteral(" Encerradas") : QStringLiteral(" Ativas")) + periodoOS(f.inicio, f.fim);
}

// Portrait list grouped by customer or by plate. The group field leads the sort and is left out of
// the lines, as the group header already prints it.
Relatorio::Definicao PorCliente(const FiltroCliente& f, bool logomarca)
{
    using namespace Relatorio;
    ConsultaSql c(QStringLiteral(
        "SELECT N.NOME, N.DTEMISSAO, N.VALORNOTA, N.NUMERO, COALESCE(N.VLRLIQSERVICO, 0), N.VLRLIQMERCADORIAS, N.DTFECHAMENTO, "
        "N.CONDICAOPAGTO, N.PLACA, N.VALORDESCONTO, N.VALORMERCADORIAS FROM VW_NOTAFISCAL N "
        "WHERE N.TIPO = 'ORCAMENTO' AND N.TIPO_O = 'N' AND (N.VENDA IS NULL OR N.VENDA = 'V' OR N.VENDA = 'S')"));
    // The third choice, Todas, adds no condition and so lists both kinds.
    if (f.tipoNota == TipoNota::OrdemServico) c.onde(QStringLiteral("N.TIPOPS = 'S'"));
    else if (f.tipoNota == TipoNota::VendaPecas) c.onde(QStringLiteral("N.TIPOPS = 'P'"));
    c.onde(f.encerrada ? QStringLiteral("NOT N.DTFECHAMENTO IS NULL") : QStringLiteral("N.DTFECHAMENTO IS NULL"));
    if (f.cliente > 0) c.onde(QStringLiteral("N.ID_CLIFOR = :CLIENTE"), {{QStringLiteral("CLIENTE"), f.cliente}});
    // The size is tested after trimming, so blanks or a single character left in the box do not
    // filter. The match is on the whole plate, not on its beginning.
    if (f.placa.trimmed().size() > 1) c.onde(QStringLiteral("N.PLACA = :PLACA"), {{QStringLiteral("PLACA"), f.placa.trimmed()}});
    if (f.cidade != Cidade::Todos) {
        const int local = PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0);
        // A customer without a city counts as local. Inside therefore accepts a null city and
        // outside excludes it, so the two choices split the notes without overlap.
        c.onde(f.cidade == Cidade::Dentro ? QStringLiteral("N.CODCIDADE IS NULL OR N.CODCIDADE = :CIDADE")
                                          : QStringLiteral("NOT N.CODCIDADE IS NULL AND N.CODCIDADE <> :CIDADE"),
               {{QStringLiteral("CIDADE"), local}});
    }
    // The date follows the situation with no choice for the user: closing date for closed notes,
    // issue date for open ones.
    RelatorioVenda::CondicaoPeriodo(c, f.encerrada ? QStringLiteral("N.DTFECHAMENTO") : QStringLiteral("N.DTEMISSAO"), f.inicio, f.fim, true);
    const char* const ordens[] = {"N.DTEMISSAO", "N.DTFECHAMENTO", "N.NUMERO", "N.PLACA"};
    // The leading sort field must be the one in campoGrupo below, or the same customer or plate
    // would break into several groups. The fourth sort choice here is the plate, not the name.
    ConsultaSql ordenada(c.texto() + QStringLiteral(" ORDER BY ") + (f.porPlaca ? QStringLiteral("N.PLACA, ") : QStringLiteral("N.NOME, ")) +
                         QLatin1String(ordens[std::clamp(f.ordem, 0, 3)]) + QStringLiteral(", N.ID_MOVIMENTO"));
    for (auto it = c.valores().cbegin(); it != c.valores().cend(); ++it) ordenada.valor(it.key(), it.value());
    QSqlQuery q = RelatorioVenda::Abre(ordenada);
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("NOME"), QStringLiteral("DTEMISSAO"), QStringLiteral("VALORNOTA"), QStringLiteral("NUMERO"), QStringLiteral("VALORMO_TOTAL"),
        QStringLiteral("VLRLIQMERCADORIAS"), QStringLiteral("DTFECHAMENTO"), QStringLiteral("CONDICAOPAGTO"), QStringLiteral("PLACA"),
        QStringLiteral("VALORDESCONTO"), QStringLiteral("VALORMERCADORIAS")});
    while (q.next())
        dados->acrescenta({q.value(0).toString().trimmed(), q.value(1).toDate(), moedaOS(q.value(2)), q.value(3).toString().trimmed(),
                           moedaOS(q.value(4)), moedaOS(q.value(5)), q.value(6).toDate(), q.value(7).toString().trimmed(),
                           q.value(8).toString().trimmed(), moedaOS(q.value(9)), moedaOS(q.value(10))});
    Definicao d = RelatorioVenda::NovoRelatorio(TituloCliente(f), logomarca);
    d.dados = dados;
    const QString dataCurta = QStringLiteral("dd/mm/yy");
    // The group's own column is left out of the lines.
    std::vector<ColunaOS> colunas;
    if (f.porPlaca) colunas.push_back({QStringLiteral("Cliente"), QStringLiteral("NOME"), 50, {}});
    colunas.push_back({QStringLiteral("Emissão"), QStringLiteral("DTEMISSAO"), 16, dataCurta});
    QStringList somados;
    // The consignment layout comes first: its columns replace the parts and services ones whatever
    // the note kind is. Both layouts show VALORNOTA, under different headings.
    if (f.consignada) {
        colunas.push_back({QStringLiteral("Vl.Líquido"), QStringLiteral("VALORNOTA"), 22, mascaraOS});
        colunas.push_back({QStringLiteral("Nº Nota"), QStringLiteral("NUMERO"), 16, {}});
        colunas.push_back({QStringLiteral("Vl.Desconto"), QStringLiteral("VALORDESCONTO"), 22, mascaraOS});
        colunas.push_back({QStringLiteral("Vl.Bruto"), QStringLiteral("VALORMERCADORIAS"), 22, mascaraOS});
        somados = {QStringLiteral("VALORNOTA"), QStringLiteral("VALORDESCONTO"), QStringLiteral("VALORMERCADORIAS")};
    } else {
        colunas.push_back({QStringLiteral("Vlr.Nota"), QStringLiteral("VALORNOTA"), 22, mascaraOS});
        colunas.push_back({QStringLiteral("Nº Nota"), QStringLiteral("NUMERO"), 16, {}});
        somados = {QStringLiteral("VALORNOTA")};
        // Parts and services print except for a goods-only list.
        if (f.tipoNota != TipoNota::VendaPecas) {
            colunas.push_back({QStringLiteral("Vl.Serviço"), QStringLiteral("VALORMO_TOTAL"), 22, mascaraOS});
            colunas.push_back({QStringLiteral("Vlr.Peças"), QStringLiteral("VLRLIQMERCADORIAS"), 22, mascaraOS});
            somados << QStringLiteral("VALORMO_TOTAL") << QStringLiteral("VLRLIQMERCADORIAS");
        }
    }
    colunas.push_back({QStringLiteral("Dt.Fech."), QStringLiteral("DTFECHAMENTO"), 16, dataCurta});
    colunas.push_back({QStringLiteral("Plano Pagto"), QStringLiteral("CONDICAOPAGTO"), 30, {}});
    if (!f.porPlaca) colunas.push_back({QStringLiteral("Placa"), QStringLiteral("PLACA"), 18, {}});
    // By plate with parts and services the widths come to 194 plus 7 gaps, 201 in all, beyond the
    // 190 line. The totals therefore ask posicaoOS for their place instead of using fixed
    // positions.
    colunasOS(d, colunas);
    const QString campoGrupo = f.porPlaca ? QStringLiteral("PLACA") : QStringLiteral("NOME");
    auto somas = [&](Banda& b, double y, Escopo escopo) {
        for (const QString& campo : somados) {
            const auto [x, w] = posicaoOS(colunas, campo);
            b.soma({x, y, w, 5}, campo, escopo, mascaraOS).negrito().tamanho(7).alinha(Alinhamento::Direita);
        }
    };
    // Unlike ListaOrdens, this report is grouped in each case; the option only selects the field.
    Grupo g;
    g.campoQuebra = campoGrupo;
    g.cabecalho.altura = 5;
    g.cabecalho.campo({0, 0, 120, 5}, campoGrupo).negrito().tamanho(8);
    g.rodape.altura = 11;
    g.rodape.texto({0, 0.5, 14, 5}, QStringLiteral("Total:")).negrito().tamanho(8);
    g.rodape.campo({14, 0.5, 100, 5}, campoGrupo).tamanho(8);
    g.rodape.texto({0, 5.5, 18, 5}, QStringLiteral("Qte OS:")).negrito().tamanho(8);
    g.rodape.contagem({18, 5.5, 12, 5}, Escopo::Grupo).tamanho(8);
    g.rodape.texto({30, 5.5, 18, 5}, QStringLiteral("Subtotal:")).negrito().tamanho(8);
    somas(g.rodape, 5.5, Escopo::Grupo);
    d.grupos.push_back(g);
    d.resumo.altura = 12;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    d.resumo.texto({0, 1.5, 30, 5}, QStringLiteral("Qte OS GERAL:")).negrito().tamanho(8);
    d.resumo.contagem({30, 1.5, 14, 5}, Escopo::Relatorio).tamanho(8);
    d.resumo.texto({0, 6.5, 30, 5}, QStringLiteral("Total Geral:")).negrito().tamanho(8);
    somas(d.resumo, 6.5, Escopo::Relatorio);
    return d;
}

} // namespace OrdensServico
