/*
 * Ranks sales by the keys the user ticked and gives each line its share of the total and the
 * running share. The filter is first checked for a usable set of keys, then turned into one
 * grouped query whose rows come back from the largest to the smallest, and two passes over them
 * compute totals and shares. The resulting lines feed either the printed report or the export
 * window. Key names, words and the key values of a line are all indexed by the numeric value of
 * Chave, so these lists must keep one order.
 */
#include "sales/reports/CurvaABC.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Campo.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

#include <iterator>

namespace CurvaABC {

namespace {

// The result's key columns, in the order of Chave.
const char* const colunas[] = {"GRUPO", "SUBGRUPO", "FABRICANTE", "CLASSIFICACAO1", "CLASSIFICACAO2", "CLIENTE", "ID_MERCADORIA2"};

} // namespace

// Gives the column heading of a key; the words stand in the order of Chave, so a new key needs its
// entry here and in `colunas`.
QString Palavra(Chave c)
{
    static const char* const palavras[] = {"Grupo", "Subgrupo", "Fabricante", "Classificacao1", "Classificacao2", "Cliente", "Mercadoria"};
    return QString::fromLatin1(palavras[int(c)]);
}

// An empty text means the filter can be used. Linhas does not repeat these checks: without a key
// it would build a query with an empty GROUP BY, so callers need to ask here first.
QString Recusa(const Filtro& f)
{
    if (f.chaves.isEmpty()) return QStringLiteral("Marque pelo menos um agrupamento!");
    if (f.chaves.contains(Chave::Cliente) && f.chaves.contains(Chave::Mercadoria)) return QStringLiteral("Marque apenas Cliente ou Mercadoria!");
    return {};
}

// Builds the SQL in two shapes, by customer or by product attributes, with the same result
// columns, so the reading loop serves both. The order of the rows is part of the result, because
// the running share is added up in it.
std::vector<Linha> Linhas(const Filtro& f)
{
    // Stands in for each key that was not ticked, so the result has seven key columns at fixed
    // positions and each of them is a grouped column. With only Fabricante ticked, all seven read
    // M.FABRICANTE, so a line's unticked keys hold the first key's value.
    const QString primeira = QStringLiteral("M.") + QLatin1String(colunas[int(f.chaves.value(0))]);
    QStringList selecao, grupo;
    for (int i = 0; i < 7; ++i) {
        const bool escolhida = f.chaves.contains(Chave(i));
        selecao << (escolhida ? QStringLiteral("M.") + QLatin1String(colunas[i]) : primeira) + QStringLiteral(" AS ") + QLatin1String(colunas[i]);
    }
    // Follows the order in which the keys were ticked, which also settles ties between equal
    // amounts in ORDER BY.
    for (Chave c : f.chaves) grupo << QStringLiteral("M.") + QLatin1String(colunas[int(c)]);
    const bool produtos = f.chaves.contains(Chave::Mercadoria);
    // HAVING tests the sum after the cast to cents, so a group whose sales net to zero or below is
    // left out and the total value is above zero whenever there is a row.
    const QString modelo = QStringLiteral(
        "SELECT %1, SUM(M.QTSAIDA) AS QUANTIDADE, CAST(SUM(M.VALORLIQUIDO) AS NUMERIC(15,2)) AS VENDA, "
        "CAST(COALESCE(SUM(M.VALORCUSTO), 0) AS NUMERIC(15,2)) AS CUSTO%2 FROM %5 "
        "GROUP BY %3 HAVING CAST(SUM(M.VALORLIQUIDO) AS NUMERIC(15,2)) > 0 ORDER BY %4 DESCENDING, %3");
    const auto consulta = [&](const QString& fonte) {
        // This form of arg fills all five places in one pass, so a percent sign inside an inserted
        // piece is not taken for a placeholder.
        return modelo.arg(selecao.join(QStringLiteral(", ")),
                          produtos ? QStringLiteral(", MAX(M.DESCRICAO) AS DESCRICAO, MAX(M.CODIGO_PADRAO) AS CODIGO_PADRAO") : QString(),
                          grupo.join(QStringLiteral(", ")), f.porQuantidade ? QStringLiteral("QUANTIDADE") : QStringLiteral("VENDA"), fonte);
    };
    // Both query shapes take their line conditions from here, so the same sales count whichever
    // key is ticked. Unclosed notes are left out even when the period goes by emission date.
    const auto filtrosLinhas = [&](ConsultaSql& c) {
        c.onde(QStringLiteral("M.VENDA IS NULL OR M.VENDA = 'V' OR M.VENDA = 'S'"));
        c.onde(QStringLiteral("M.TIPO = '3'"));
        if (!f.pecasOS) c.onde(QStringLiteral("M.TIPOPS = 'P'"));
        c.onde(QStringLiteral("NOT M.DTFECHAMENTO IS NULL"));
        RelatorioVenda::CondicaoPeriodo(c, f.porEmissao ? QStringLiteral("M.DTEMISSAO") : QStringLiteral("M.DTFECHAMENTO"), f.inicio, f.fim);
    };
    // Holds pointers into the filter, which outlives the query building. The second branch pairs
    // this list with `colunasNomes` by index, so the two must keep the same order.
    const std::pair<const QString*, const char*> nomes[] = {
        {&f.grupo, "GRUPO"}, {&f.subgrupo, "SUBGRUPO"}, {&f.fabricante, "FABRICANTE"}, {&f.classificacao1, "CLASSIFICACAO1"},
        {&f.classificacao2, "CLASSIFICACAO2"}};
    ConsultaSql c;
    if (f.chaves.contains(Chave::Cliente)) {
        // The customer's name is the note's: every line is read with its names.
        c = ConsultaSql(consulta(QStringLiteral("VW_MERCADORIA_MOVIMENTO_VENDA M")));
        filtrosLinhas(c);
        // The column's name serves as the parameter's name too, as in M.GRUPO = :GRUPO; an empty
        // filter text adds no condition.
        for (const auto& [valor, coluna] : nomes)
            if (!valor->isEmpty())
                c.onde(QStringLiteral("M.%1 = :%1").arg(QLatin1String(coluna)), {{QLatin1String(coluna), *valor}});
        if (f.fornecedor > 0) c.onde(QStringLiteral("M.CODFORNECEDOR = :FORNECEDOR"), {{QStringLiteral("FORNECEDOR"), f.fornecedor}});
    } else {
        // Every other key is the product's: the lines are totalled per product first and the
        // product's names joined to those totals, not to each of the year's lines.
        ConsultaSql linhas(QStringLiteral("FROM VW_LINHAS_VENDA M"));
        // The period is bound on this inner query, which is never run itself: its text goes into
        // the outer one. Its values must therefore be copied after this call and set again on the
        // outer query.
        filtrosLinhas(linhas);
        QStringList condicoes;
        QVariantMap valores = linhas.valores();
        const std::pair<const char*, const char*> colunasNomes[] = {
            {"GRUPO", "G.NOME"}, {"SUBGRUPO", "SG.NOME"}, {"FABRICANTE", "FB.NOME"}, {"CLASSIFICACAO1", "C1.NOME"}, {"CLASSIFICACAO2", "C2.NOME"}};
        for (size_t i = 0; i < std::size(nomes); ++i)
            if (!nomes[i].first->isEmpty()) {
                // These conditions apply after the totals per product, on the joined names, so
                // they go in the outer WHERE and not among the line conditions.
                condicoes << QStringLiteral("%1 = :%2").arg(QLatin1String(colunasNomes[i].second), QLatin1String(colunasNomes[i].first));
                valores.insert(QLatin1String(colunasNomes[i].first), *nomes[i].first);
            }
        if (f.fornecedor > 0) {
            condicoes << QStringLiteral("P.ID_CLIFOR = :FORNECEDOR");
            valores.insert(QStringLiteral("FORNECEDOR"), f.fornecedor);
        }
        // The derived table is called M and offers the same column names as the view of the other
        // branch, so the select, group and order lists fit both. The customer is a typed NULL
        // here, since the lines are already summed across customers.
        c = ConsultaSql(consulta(
            QStringLiteral("(SELECT G.NOME AS GRUPO, SG.NOME AS SUBGRUPO, FB.NOME AS FABRICANTE, C1.NOME AS CLASSIFICACAO1, "
                           "C2.NOME AS CLASSIFICACAO2, CAST(NULL AS VARCHAR(100)) AS CLIENTE, "
                           "CAST(S.ID_MERCADORIA AS VARCHAR(50)) AS ID_MERCADORIA2, P.DESCRICAO, %3 AS CODIGO_PADRAO, "
                           "S.QTSAIDA, S.VALORLIQUIDO, S.VALORCUSTO "
                           "FROM (SELECT M.ID_MERCADORIA, SUM(M.QTSAIDA) AS QTSAIDA, SUM(M.VALORLIQUIDO) AS VALORLIQUIDO, "
                           "SUM(M.VALORCUSTO) AS VALORCUSTO %1 GROUP BY M.ID_MERCADORIA) S "
                           "LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = S.ID_MERCADORIA "
                           "LEFT JOIN EST_GRUPO G ON G.CODGRUPO = P.CODGRUPO "
                           "LEFT JOIN EST_SUBGRUPO SG ON SG.CODSUBGRUPO = P.CODSUBGRUPO "
                           "LEFT JOIN EST_FABRICANTE FB ON FB.CODFABRICANTE = P.CODFABRICANTE "
                           "LEFT JOIN EST_CLASSIFICACAO1 C1 ON C1.CODCLASSIFICACAO1 = P.CODCLASSIFICACAO1 "
                           "LEFT JOIN EST_CLASSIFICACAO2 C2 ON C2.CODCLASSIFICACAO2 = P.CODCLASSIFICACAO2%2) M")
                .arg(linhas.texto(), condicoes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND ")),
                     // The product's standard code ("" when it has none; NULL for a product no longer registered).
                     produtos ? QStringLiteral("(SELECT FIRST 1 COALESCE(CPD.CODIGO_PADRAO, '') FROM VW_MERCADORIA_CODIGO_PADRAO CPD "
                                               "WHERE CPD.CODIGO = S.ID_MERCADORIA)")
                              : QStringLiteral("CAST(NULL AS VARCHAR(50))"))));
        // Carries over the period's values together with the name and supplier filters; without
        // this the parameters inside the inserted text would have no value.
        for (auto it = valores.constBegin(); it != valores.constEnd(); ++it) c.valor(it.key(), it.value());
    }

    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Linha> linhas;
    double totalQuantidade = 0;
    Currency totalVenda;
    while (q.next()) {
        Linha l;
        // Positions 0 to 6 are the keys, 7 to 9 the amounts; 10 and 11 exist only when the product
        // is ticked, so they are read only then.
        for (int i = 0; i < 7; ++i) l.chaves << q.value(i).toString().trimmed();
        l.quantidade = q.value(7).toDouble();
        l.venda = MoedaDe(q.value(8));
        l.custo = MoedaDe(q.value(9));
        l.lucro = l.venda - l.custo;
        if (produtos) {
            // A NULL code falls back to the product id, while an empty code stays blank. Padding
            // to ten places lines up the descriptions: "123" gets seven spaces plus the separator.
            // A longer code is not cut.
            const QString padrao = q.value(11).isNull() ? l.chaves[6] : q.value(11).toString().trimmed();
            l.descricao = padrao.leftJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + q.value(10).toString().trimmed();
        }
        // Every listed line has a positive value, so the value shares close at 100 %; a line with
        // net returns (no positive quantity) takes no quantity share.
        totalVenda += l.venda;
        if (l.quantidade > 0) totalQuantidade += l.quantidade;
        linhas.push_back(l);
    }
    double acumulado = 0;
    // A second pass, because a share needs the total of all rows. By quantity, rows of 6, 4 and -1
    // total 10 and get 60, 40 and 0, with running shares of 60, 100 and 100. The running share
    // adds rounded values, so three equal rows end at 99.99999999.
    for (Linha& l : linhas) {
        if (f.porQuantidade)
            l.percentual = totalQuantidade > 0 && l.quantidade > 0 ? ArredondaDecimal(l.quantidade / totalQuantidade * 100, 8, Desempate::Par) : 0;
        else
            l.percentual = PercentualDe(l.venda, totalVenda, 8, Desempate::Par);
        acumulado += l.percentual;
        l.acumulado = acumulado;
    }
    return linhas;
}

// Adds only the filters in use to the period. The supplier is tested by its code but printed by
// its name, so the caller has to fill in both.
QString Titulo(const Filtro& f)
{
    QString t = (f.porEmissao ? QStringLiteral("Data de Emissão") : QStringLiteral("Data do Fechamento")) + QStringLiteral(": ") +
                RelatorioVenda::TextoPeriodo(f.inicio, f.fim);
    if (!f.grupo.isEmpty()) t += QStringLiteral(" - Grupo:") + f.grupo;
    if (!f.subgrupo.isEmpty()) t += QStringLiteral(" - Subg.:") + f.subgrupo;
    if (!f.fabricante.isEmpty()) t += QStringLiteral(" - Fab.:") + f.fabricante;
    if (!f.classificacao1.isEmpty()) t += QStringLiteral(" - Classif:") + f.classificacao1;
    if (!f.classificacao2.isEmpty()) t += QStringLiteral(" - Classif:") + f.classificacao2;
    if (f.fornecedor > 0) t += QStringLiteral(" - Forn.:") + f.nomeFornecedor;
    return t;
}

Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca, bool lucro)
{
    using namespace Relatorio;
    // The first seven names match the order of a line's keys; the values added below follow this
    // list by position.
    QStringList campos;
    for (const char* c : colunas) campos << QLatin1String(c);
    campos << QStringLiteral("DESCRICAO2") << QStringLiteral("QUANTIDADE") << QStringLiteral("VENDA") << QStringLiteral("LUCRO")
           << QStringLiteral("PERCENTUAL") << QStringLiteral("ACUMULADO");
    auto dados = std::make_shared<TabelaMemoria>(campos);
    for (const Linha& l : linhas) {
        QVariantList v;
        for (const QString& k : l.chaves) v << k;
        v << l.descricao << l.quantidade << QVariant::fromValue(l.venda) << QVariant::fromValue(l.lucro) << l.percentual << l.acumulado;
        dados->acrescenta(v);
    }
    Definicao d = RelatorioVenda::NovoRelatorio(QStringLiteral("Curva ABC"), logomarca);
    d.dados = dados;
    d.bandaTitulo.altura = 7;
    d.bandaTitulo.texto({0, 0, 190, 6}, Titulo(f)).tamanho(9);
    struct Coluna {
        QString titulo, campo;
        double largura;
        QString mascara;
    };
    std::vector<Coluna> cols;
    // The description already holds code and name, so with the product ticked it takes the place
    // of all key columns, including others that were ticked.
    if (f.chaves.contains(Chave::Mercadoria)) {
        cols.push_back({QStringLiteral("Mercadoria"), QStringLiteral("DESCRICAO2"), 80, {}});
    } else {
        // At most five key columns; with the profit, four beside it when five keys were ticked.
        const int k = int(f.chaves.size());
        // Five keys of 22 with profit would need 110 + 89 + 9 gaps = 208, beyond the 190 of the
        // page rules; four need 88 + 89 + 8 = 185. Keys past the limit still group the rows but
        // are not printed.
        const int mostradas = std::min(k, lucro && k >= 5 ? 4 : 5);
        const double largura = mostradas <= 3 ? 32 : 22;
        for (int i = 0; i < mostradas; ++i)
            cols.push_back({Palavra(f.chaves[i]), QLatin1String(colunas[int(f.chaves[i])]), largura, {}});
    }
    const QString dinheiro = QStringLiteral("#,##0.00"), pct = QStringLiteral("#0.00%");
    if (lucro) cols.push_back({QStringLiteral("Valor Lucro"), QStringLiteral("LUCRO"), 20, dinheiro});
    cols.push_back({QStringLiteral("Valor Venda"), QStringLiteral("VENDA"), 22, dinheiro});
    cols.push_back({QStringLiteral("Qte"), QStringLiteral("QUANTIDADE"), 16, QStringLiteral("#,##0.##")});
    cols.push_back({f.porQuantidade ? QStringLiteral("Qte(%)") : QStringLiteral("Vlr(%)"), QStringLiteral("PERCENTUAL"), 15, pct});
    cols.push_back({QStringLiteral("% Acum."), QStringLiteral("ACUMULADO"), 16, pct});
    // Three keys with profit come to 96 + 89 + 7 gaps = 192, so the columns pass through here
    // before the loop below turns widths into positions.
    RelatorioVenda::CabeNaPagina(cols);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    double x = 0;
    for (const Coluna& c : cols) {
        const Alinhamento a = c.mascara.isEmpty() ? Alinhamento::Esquerda : Alinhamento::Direita;
        d.cabecalhoColunas.texto({x, 0, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        x += c.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {x, 5.5});
    // The totals sit at fixed places instead of under their columns, because the columns vary with
    // the ticked keys. LUCRO is in the data even when its column is not shown, so its total can be
    // summed either way.
    d.resumo.altura = 8;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    d.resumo.texto({0, 1.5, 10, 5}, QStringLiteral("Qte:")).negrito().tamanho(8);
    d.resumo.soma({10, 1.5, 25, 5}, QStringLiteral("QUANTIDADE"), Escopo::Relatorio, QStringLiteral("#,##0.##")).tamanho(8);
    d.resumo.texto({45, 1.5, 22, 5}, QStringLiteral("Total Venda:")).negrito().tamanho(8);
    d.resumo.soma({67, 1.5, 28, 5}, QStringLiteral("VENDA"), Escopo::Relatorio, dinheiro).tamanho(8).alinha(Alinhamento::Direita);
    d.resumo.texto({105, 1.5, 22, 5}, QStringLiteral("Total  Lucro:")).negrito().tamanho(8);
    d.resumo.soma({127, 1.5, 28, 5}, QStringLiteral("LUCRO"), Escopo::Relatorio, dinheiro).tamanho(8).alinha(Alinhamento::Direita);
    return d;
}

// Each row is matched to `campos` by position, so a field added to one must be added at the same
// place in the other. The description is empty unless the product was ticked, and the running
// share is not exported.
void Exporta(QWidget* dono, const std::vector<Linha>& linhas)
{
    const int texto = int(TipoCampo::Texto), moeda = int(TipoCampo::Moeda), decimal = int(TipoCampo::Decimal);
    static const std::vector<RelatorioVenda::CampoExportacao> campos = {
        {"GRUPO", "GRUPO", texto}, {"SUBGRUPO", "SUBGRUPO", texto}, {"DESCRICAO2", "DESCRICAO", texto},
        {"FABRICANTE", "FABRICANTE", texto}, {"QUANTIDADE2", "QUANTIDADE", decimal}, {"VENDA2", "VENDA", moeda},
        {"CUSTO", "CUSTO", moeda}, {"LUCRO", "LUCRO", moeda}, {"PERCENTUAL", "PERCENTUAL", decimal},
        {"CLASSIFICACAO1", "CLASSIFICACAO1", texto}, {"CLASSIFICACAO2", "CLASSIFICACAO2", texto}, {"CLIENTE", "CLIENTE", texto}};
    std::vector<QVariantList> r;
    for (const Linha& l : linhas)
        r.push_back({l.chaves[0], l.chaves[1], l.descricao, l.chaves[2], l.quantidade, QVariant::fromValue(l.venda),
                     QVariant::fromValue(l.custo), QVariant::fromValue(l.lucro), l.percentual, l.chaves[3], l.chaves[4], l.chaves[5]});
    RelatorioVenda::Exporta(dono, campos, r, 11, 2);
}

} // namespace CurvaABC
