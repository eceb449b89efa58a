/*
 * Reads the goods lines of closed sale notes, derives rounded quantities, prices, costs and
 * commission rates for them, and lays them out as a grouped report. Linhas completes one fixed
 * SELECT with the filter's conditions and reads the result by column position, so the select list,
 * the numeric ORDER BY keys and the reading loop must change together. MontaRelatorio takes those
 * lines with the same Filtro and does not sort them: its group breaks rely on the order Linhas
 * asked for in that arrangement. The signs set in the SELECT carry through to the totals, which
 * are plain sums.
 */
#include "sales/reports/AnaliticoVendas.h"

#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/ConsultaSql.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

#include <map>
#include <tuple>

namespace AnaliticoVendas {

namespace {

// A goods line of a closed sale note that moves the grade stock: the sign makes a sale positive
// and a returned line (negative quantity) negative; the net value is the line's after the note's
// discount percentage.
const QString sqlLinhasAnalitico = QStringLiteral(
    "SELECT M.DTEMISSAO, M.DTFECHAMENTO, M.NUMERO, CAST(COALESCE(C.NOME, CA.NOME) AS VARCHAR(60)), "
    "COALESCE(V.APELIDO, V.NOME), I.ID_MERCADORIA, G.NOME, P.DESCRICAO, N.NOME, "
    "(SELECT FIRST 1 VA.PLACA FROM ENS_VEICULOAVULSO VA WHERE VA.ID_MOVIMENTO = M.ID_MOVIMENTO), I.PLACA, "
    "-CAST(I.QUANTIDADE AS NUMERIC(18,4)) * I.SINALGRADE, "
    "-I.SINALGRADE * CAST(COALESCE(I.VALORTOTAL, 0) * (100 - COALESCE(M.DESCONTOPERCENTUAL, 0)) / 100 AS NUMERIC(18,6)), "
    "I.VALORCUSTO, P.COMISSAO, V.COMISSAOPECA "
    "FROM ENS_MOVIMENTO M JOIN GER_TIPONOTA N ON N.CODTIPONOTA = M.CODTIPONOTA "
    "JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
    "LEFT JOIN EST_GRADE G ON G.CODGRADE = I.CODGRADE "
    "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
    "LEFT JOIN ENS_CLIENTEAVULSO CA ON CA.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "LEFT JOIN USR_FUNCIONARIO V ON V.ID_FUNCIONARIO = COALESCE(I.ID_VENDEDOR, M.ID_USRVENDEDOR) "
    "WHERE M.TIPO = '3' AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND NOT M.DTFECHAMENTO IS NULL "
    "AND N.BAIXAGRADE = 'S' AND I.SINALGRADE <> 0 AND (N.VENDA IS NULL OR N.VENDA = 'V' OR N.VENDA = 'S') "
    "AND CAST(COALESCE(I.VALORTOTAL, 0) * (100 - COALESCE(M.DESCONTOPERCENTUAL, 0)) / 100 AS NUMERIC(18,6)) <> 0");

// An invalid date gives an empty string, so an open end of the period prints blank in the heading.
QString dataAnalitico(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// The switch has no default, which lets the compiler warn when an arrangement is added without a
// caption; a value outside the enum falls through to a null string.
QString NomeArranjo(Arranjo a)
{
    switch (a) {
    case Arranjo::Vendedor: return QStringLiteral("Por Vendedor");
    case Arranjo::Cliente: return QStringLiteral("Por Cliente");
    case Arranjo::Data: return QStringLiteral("Por Data");
    case Arranjo::ClienteAgrupado: return QStringLiteral("Por Cliente/Agrupado");
    }
    return QString();
}

// The SQL text and its values grow side by side: each optional condition adds a named placeholder
// and an entry in `valores`, and both are joined only once the text is complete. A filter number
// of zero or less adds no condition.
std::vector<Linha> Linhas(const Filtro& f)
{
    // A column name cannot be bound as a parameter, so it is one of two fixed texts placed in the
    // SQL. BETWEEN includes both end dates.
    const QString data = f.porEmissao ? QStringLiteral("M.DTEMISSAO") : QStringLiteral("M.DTFECHAMENTO");
    QString sql = sqlLinhasAnalitico + QStringLiteral(" AND ") + data + QStringLiteral(" BETWEEN :DTINI AND :DTFIM");
    // An unset date is replaced by DataVazia instead of being bound as null, because a BETWEEN
    // with a null end is never true and would return no line.
    QVariantMap valores{{QStringLiteral("DTINI"), f.inicio.isValid() ? f.inicio : RelatorioVenda::DataVazia()},
                        {QStringLiteral("DTFIM"), f.fim.isValid() ? f.fim : RelatorioVenda::DataVazia()}};
    // The consignment kind's lines only while their note has a value.
    const int consignada = PegaParametro(QStringLiteral("VE_NOTA_CONSIGNADA")).Inteiro(0);
    if (consignada > 0) {
        sql += QStringLiteral(" AND (M.CODTIPONOTA <> :CONSIGNADA OR COALESCE(M.VALORNOTA, 0) <> 0)");
        valores.insert(QStringLiteral("CONSIGNADA"), consignada);
    }
    // Leaving a group out keeps the products without a group.
    if (f.grupoFora > 0) {
        // In SQL a null group compared with `<>` is neither true nor false, so without the IS NULL
        // test those products would be dropped too.
        sql += QStringLiteral(" AND (P.CODGRUPO IS NULL OR P.CODGRUPO <> :GRUPOFORA)");
        valores.insert(QStringLiteral("GRUPOFORA"), f.grupoFora);
    }
    if (f.vendedor > 0) {
        // The same COALESCE as in the join that supplies the seller's name: the line's own seller
        // wins over the note's. Keep the two alike, or the filter would select by one seller and
        // print another.
        sql += QStringLiteral(" AND COALESCE(I.ID_VENDEDOR, M.ID_USRVENDEDOR) = :VENDEDOR");
        valores.insert(QStringLiteral("VENDEDOR"), f.vendedor);
    }
    if (f.cliente > 0) {
        // A note with a null ID_CLIFOR, whose name can come only from ENS_CLIENTEAVULSO, never
        // matches a chosen customer.
        sql += QStringLiteral(" AND M.ID_CLIFOR = :CLIENTE");
        valores.insert(QStringLiteral("CLIENTE"), f.cliente);
    }
    if (f.tipoNota > 0) {
        sql += QStringLiteral(" AND M.CODTIPONOTA = :TIPONOTA");
        valores.insert(QStringLiteral("TIPONOTA"), f.tipoNota);
    }
    // The numbers are positions in the select list, 4 the customer's name and 5 the seller's, so
    // inserting a column before them changes the sort. The first key of each order is the field
    // MontaRelatorio breaks on; otherwise one group would print in several pieces. By date it is
    // the closing date even when the period is on the issue date.
    switch (f.arranjo) {
    case Arranjo::Vendedor: sql += QStringLiteral(" ORDER BY 5, ") + data + QStringLiteral(", M.NUMERO, I.ID_ITENSMOVIMENTO"); break;
    case Arranjo::Data: sql += QStringLiteral(" ORDER BY M.DTFECHAMENTO, 4, M.NUMERO, I.ID_ITENSMOVIMENTO"); break;
    case Arranjo::Cliente: sql += QStringLiteral(" ORDER BY 4, ") + data + QStringLiteral(", M.NUMERO, I.ID_ITENSMOVIMENTO"); break;
    case Arranjo::ClienteAgrupado: sql += QStringLiteral(" ORDER BY 4, M.NUMERO, I.ID_MERCADORIA, I.ID_ITENSMOVIMENTO"); break;
    }
    ConsultaSql c(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) c.valor(it.key(), it.value());
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Linha> linhas;
    while (q.next()) {
        Linha l;
        l.fechamento = q.value(1).toDate();
        l.data = f.porEmissao ? q.value(0).toDate() : l.fechamento;
        l.numero = q.value(2).toString().trimmed();
        l.cliente = q.value(3).toString().trimmed();
        l.vendedor = q.value(4).toString().trimmed();
        l.idMercadoria = q.value(5).toInt();
        // The product number is padded to six digits and followed by the grade's name: 42 with
        // grade "AZ" gives "000042AZ". A longer number is kept whole.
        l.codigo = QString::number(l.idMercadoria).rightJustified(6, QLatin1Char('0')) + q.value(6).toString().trimmed();
        l.descricao = q.value(7).toString().trimmed();
        l.tipoNota = q.value(8).toString().trimmed();
        l.placa = q.value(9).toString().trimmed();
        l.placaItem = q.value(10).toString().trimmed();
        // Ties round away from zero, so a sale and its return stay exact opposites: 2.345 becomes
        // 2.35 and -2.345 becomes -2.35.
        l.quantidade = Arredonda(MoedaDe(q.value(11)), 2, Desempate::LongeDoZero);
        l.total = Arredonda(MoedaDe(q.value(12)), 2, Desempate::LongeDoZero);
        l.tipo = l.quantidade < Currency() ? QStringLiteral("DEVOLUCAO") : QStringLiteral("VENDA");
        // Divides the rounded total by the rounded quantity: 100.00 over 3.00 gives 33.33, and a
        // return of -100.00 over -3.00 gives the same positive price. A quantity such as 0.004 has
        // already been rounded to zero, so the test prevents a division by zero and the price
        // keeps its initial value.
        if (!l.quantidade.isZero()) l.precoLiquido = Proporcional(l.total, Currency(1), l.quantidade, 2, Desempate::LongeDoZero);
        l.precoCusto = Arredonda(MoedaDe(q.value(13)), 2, Desempate::LongeDoZero);
        // The quantity keeps its sign here, so a return takes its cost back out of the cost
        // totals: -3 at 10.50 gives -31.50.
        l.totalCusto = Arredonda(l.quantidade * l.precoCusto, 2, Desempate::LongeDoZero);
        const Currency doProduto = MoedaDe(q.value(14));
        // The product's rate comes first and the seller's is the fallback: a product at 0 with a
        // seller at 3 gives 3.
        l.comissao = doProduto > Currency() ? doProduto : MoedaDe(q.value(15));
        linhas.push_back(l);
    }
    if (f.arranjo != Arranjo::ClienteAgrupado) return linhas;

    // Per customer, note and product (with its kind and dates): quantities, unit prices and totals
    // summed; what was sold and returned on the same note adds up to nothing and is dropped.
    std::vector<Linha> somadas;
    using Chave = std::tuple<QString, QString, int, QString, QDate, QDate>;
    // Holds indexes into `somadas` and not pointers, because push_back may move the vector's
    // elements. The map only finds entries; the output keeps the query's order, as each product is
    // appended where it first appears.
    std::map<Chave, size_t> posicao;
    for (const Linha& l : linhas) {
        const Chave k{l.cliente, l.numero, l.idMercadoria, l.tipoNota, l.data, l.fechamento};
        const auto it = posicao.find(k);
        if (it == posicao.end()) {
            posicao.emplace(k, somadas.size());
            // The first line is copied whole, so the fields not summed below, such as plate, type,
            // seller, unit cost and commission, stay those of the first line.
            somadas.push_back(l);
            continue;
        }
        // The amounts are signed, so selling 5 for 50.00 and returning 2 for 20.00 on one note
        // leaves quantity 3 and total 30.00.
        Linha& s = somadas[it->second];
        s.quantidade += l.quantidade;
        s.precoLiquido += l.precoLiquido;
        s.total += l.total;
        s.totalCusto += l.totalCusto;
    }
    // Has to wait for the end of the loop: a later line can still move a quantity away from zero,
    // and erasing earlier would shift the positions kept in `posicao`.
    std::erase_if(somadas, [](const Linha& l) { return l.quantidade.isZero(); });
    return somadas;
}

Relatorio::Definicao MontaRelatorio(const std::vector<Linha>& linhas, const Filtro& f, bool logomarca)
{
    using namespace Relatorio;
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("DATA"), QStringLiteral("DTFECHAMENTO"), QStringLiteral("NUMERO"), QStringLiteral("CLIENTE"), QStringLiteral("VENDEDOR"),
        QStringLiteral("CODIGO"), QStringLiteral("ID_MERCADORIA"), QStringLiteral("DESCRICAO"), QStringLiteral("TIPONOTA"), QStringLiteral("TIPO"),
        QStringLiteral("PLACA"), QStringLiteral("PLACAITEM"), QStringLiteral("QUANTIDADE"), QStringLiteral("PRECOLIQUIDO"),
        QStringLiteral("PRECOCUSTO"), QStringLiteral("TOTAL"), QStringLiteral("TOTALPC"), QStringLiteral("COMISSAO")});
    // Values are matched to the field names above by position, so a new field must go in the same
    // place in both lists.
    for (const Linha& l : linhas)
        dados->acrescenta({l.data, l.fechamento, l.numero, l.cliente, l.vendedor, l.codigo, l.idMercadoria, l.descricao, l.tipoNota, l.tipo,
                           l.placa, l.placaItem, QVariant::fromValue(l.quantidade), QVariant::fromValue(l.precoLiquido),
                           QVariant::fromValue(l.precoCusto), QVariant::fromValue(l.total), QVariant::fromValue(l.totalCusto),
                           QVariant::fromValue(l.comissao)});
    const QString titulo = QStringLiteral("Relatório Analítico de Vendas");
    Definicao d = RelatorioVenda::NovoRelatorio(titulo, logomarca);
    d.dados = dados;
    struct Coluna {
        QString titulo, campo;
        double largura;
        QString mascara;
    };
    // The money mask also marks a column as numeric in the layout loop below.
    const QString dinheiro = QStringLiteral("#,##0.00"), data = QStringLiteral("dd/mm/yyyy");
    std::vector<Coluna> colunas;
    QString campoGrupo;
    const bool porCliente = f.arranjo == Arranjo::Cliente || f.arranjo == Arranjo::ClienteAgrupado;
    if (f.arranjo == Arranjo::Vendedor || f.arranjo == Arranjo::Data) {
        campoGrupo = f.arranjo == Arranjo::Data ? QStringLiteral("DTFECHAMENTO") : QStringLiteral("VENDEDOR");
        // By date the closing date is already the group's heading, so only the seller arrangement
        // gets a date column.
        if (f.arranjo == Arranjo::Vendedor) colunas.push_back({QStringLiteral("Data"), QStringLiteral("DTFECHAMENTO"), 16, data});
        colunas.insert(colunas.end(), {{QStringLiteral("Número"), QStringLiteral("NUMERO"), 14, {}},
                                       {QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), 34, {}},
                                       {QStringLiteral("Qtde"), QStringLiteral("QUANTIDADE"), 12, dinheiro},
                                       {QStringLiteral("Referência"), QStringLiteral("CODIGO"), 16, {}},
                                       {QStringLiteral("Mercadoria"), QStringLiteral("DESCRICAO"), 40, {}},
                                       {QStringLiteral("Tipo de Nota"), QStringLiteral("TIPONOTA"), 22, {}},
                                       {QStringLiteral("Valor"), QStringLiteral("PRECOLIQUIDO"), 16, dinheiro},
                                       {QStringLiteral("Vlr.Total"), QStringLiteral("TOTAL"), 18, dinheiro},
                                       {QStringLiteral("Tipo"), QStringLiteral("TIPO"), 16, {}}});
        if (f.arranjo == Arranjo::Data) colunas.push_back({QStringLiteral("PLACA"), QStringLiteral("PLACAITEM"), 14, {}});
        else colunas.push_back({QStringLiteral("Comis."), QStringLiteral("COMISSAO"), 10, dinheiro});
    } else {
        campoGrupo = QStringLiteral("CLIENTE");
        colunas = {{QStringLiteral("Data"), QStringLiteral("DATA"), 16, data},
                   {QStringLiteral("Número"), QStringLiteral("NUMERO"), 14, {}},
                   {QStringLiteral("Qtde"), QStringLiteral("QUANTIDADE"), 12, dinheiro},
                   {QStringLiteral("Cód."), QStringLiteral("ID_MERCADORIA"), 12, QStringLiteral("000000")},
                   {QStringLiteral("Pr.Venda"), QStringLiteral("PRECOLIQUIDO"), 16, dinheiro},
                   {QStringLiteral("Tot.Venda"), QStringLiteral("TOTAL"), 18, dinheiro},
                   {QStringLiteral("Mercadoria"), QStringLiteral("DESCRICAO"), 50, {}}};
        // The last columns are exclusive: the summed arrangement shows the note's kind whatever
        // `sairPlaca` says, the plain one shows either the plate or the two cost columns.
        if (f.arranjo == Arranjo::ClienteAgrupado) colunas.push_back({QStringLiteral("Tipo de Nota"), QStringLiteral("TIPONOTA"), 30, {}});
        else if (f.sairPlaca) colunas.push_back({QStringLiteral("Placa"), QStringLiteral("PLACA"), 16, {}});
        else {
            colunas.push_back({QStringLiteral("Pr.Custo"), QStringLiteral("PRECOCUSTO"), 16, dinheiro});
            colunas.push_back({QStringLiteral("Tot.Custo"), QStringLiteral("TOTALPC"), 18, dinheiro});
        }
    }
    // The widths must be final before this point is passed, since the loop below adds them up into
    // positions. The seller arrangement starts with 214 of width before gaps, while the rules
    // drawn across the page are 190 long.
    RelatorioVenda::CabeNaPagina(colunas);
    // The period under the title; the seller heads each page of the seller arrangement when every
    // seller starts a page.
    d.cabecalhoColunas.altura = 12;
    d.cabecalhoColunas.texto({0, 0, 120, 5}, QStringLiteral("Vendas - ") + dataAnalitico(f.inicio) + QStringLiteral(" à ") + dataAnalitico(f.fim))
        .negrito()
        .tamanho(9);
    const bool paginaPorVendedor = f.arranjo == Arranjo::Vendedor && f.mudaPagina;
    if (paginaPorVendedor) {
        d.cabecalhoColunas.texto({120, 0, 20, 5}, QStringLiteral("Vendedor:")).negrito().tamanho(9);
        d.cabecalhoColunas.campo({140, 0, 50, 5}, QStringLiteral("VENDEDOR")).negrito().tamanho(9);
    }
    d.detalhe.altura = 4.5;
    double x = 0;
    // `larguraCusto` stays 0 when the layout has no cost column, and that is what later switches
    // the cost totals and the taller bands off.
    double xTotal = 0, larguraTotal = 0, xCusto = 0, larguraCusto = 0;
    for (const Coluna& c : colunas) {
        // Money and the zero-padded code align right; dates, whose mask starts with "d", and
        // unmasked texts align left.
        const bool numero = c.mascara == dinheiro || c.mascara.startsWith(QLatin1Char('0'));
        const Alinhamento a = numero ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({x, 6, c.largura, 5}, c.titulo).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4.5}, c.campo, c.mascara).tamanho(7).alinha(a);
        if (c.campo == QLatin1String("TOTAL")) xTotal = x, larguraTotal = c.largura;
        if (c.campo == QLatin1String("TOTALPC")) xCusto = x, larguraCusto = c.largura;
        x += c.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 11.5}, {190, 11.5});
    Grupo g;
    g.campoQuebra = campoGrupo;
    g.novaPagina = paginaPorVendedor;
    g.cabecalho.altura = 5;
    g.cabecalho.campo({0, 0, 100, 5}, campoGrupo, campoGrupo == QLatin1String("DTFECHAMENTO") ? data : QString()).negrito().tamanho(8);
    // The second total line starts at 5 and is 5 high, hence 10 when costs are shown. In the
    // summary it runs from 6.5 to 11.5, within 12.
    g.rodape.altura = porCliente && larguraCusto > 0 ? 10 : 5.5;
    g.rodape.texto({0, 0.5, 40, 5}, QStringLiteral("Total das Vendas:")).negrito().tamanho(8);
    g.rodape.soma({xTotal, 0.5, larguraTotal, 5}, QStringLiteral("TOTAL"), Escopo::Grupo, dinheiro).negrito().tamanho(7).alinha(Alinhamento::Direita);
    d.resumo.altura = porCliente && larguraCusto > 0 ? 12 : 7;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    // `totalGeral` can hide the grand total in the seller arrangement only; the others print it
    // regardless.
    if (f.totalGeral || f.arranjo != Arranjo::Vendedor) {
        d.resumo.texto({0, 1.5, 50, 5}, QStringLiteral("Total Geral das Vendas:")).negrito().tamanho(8);
        d.resumo.soma({xTotal, 1.5, larguraTotal, 5}, QStringLiteral("TOTAL"), Escopo::Relatorio, dinheiro)
            .negrito()
            .tamanho(7)
            .alinha(Alinhamento::Direita);
    }
    if (porCliente && larguraCusto > 0) {
        g.rodape.texto({0, 5, 40, 5}, QStringLiteral("Total Pr.custo:")).negrito().tamanho(8);
        g.rodape.soma({xCusto, 5, larguraCusto, 5}, QStringLiteral("TOTALPC"), Escopo::Grupo, dinheiro)
            .negrito()
            .tamanho(7)
            .alinha(Alinhamento::Direita);
        d.resumo.texto({0, 6.5, 50, 5}, QStringLiteral("Total Geral Pr.Custo:")).negrito().tamanho(8);
        d.resumo.soma({xCusto, 6.5, larguraCusto, 5}, QStringLiteral("TOTALPC"), Escopo::Relatorio, dinheiro)
            .negrito()
            .tamanho(7)
            .alinha(Alinhamento::Direita);
    }
    // The group is copied here, so its header and footer must be complete before this line.
    d.grupos.push_back(g);
    return d;
}

} // namespace AnaliticoVendas
