/*
 * Builds the rows and titles of the sold-merchandise, loose-merchandise and executed-service
 * reports from a filter. The merchandise lists start in Lista, which picks a query by report kind;
 * shared helpers turn the filter into SQL fragments with their bound values and an ORDER BY. Each
 * list then opens its query through RelatorioVenda::Abre, describes its columns, and hands
 * ListaImpressao a callback that copies the result row by row, reading values by position. SELECT
 * order, column list and callback therefore have to change together. Nothing is kept between
 * calls: the filter carries all the choices, apart from a few system parameters and a location
 * count read on the way.
 */
#include "sales/reports/MercadoriasVendidas.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/ConsultaSql.h"
#include "platform/data/DataSet.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace MercadoriasVendidas {

namespace {

// A line's effect on stock: +1 adds, -1 takes, 0 does not move it (the sign its note kind gave it);
// a returned line on a sale note carries a negative quantity, so that it adds back.
const QString sinalDaLinha = QStringLiteral("(CASE WHEN I.SINALSALDO <> 0 THEN I.SINALSALDO ELSE I.SINALGRADE END)");
// The cast keeps four decimals in the sums. A null quantity stays null, so SUM skips that line.
const QString quantidadeDaLinha = QStringLiteral("CAST(I.QUANTIDADE AS NUMERIC(18,4))");
const QString mascaraListaVendida = QStringLiteral("#,##0.00");

// The movement conditions every product list shares: not deleted, the chosen date in the period,
// open/closed notes, payment condition and note kind.
struct CondicoesVendidas {
    // A run of conditions, each starting with " AND ", so it can only be placed after an existing
    // WHERE condition. Empty when nothing is filtered.
    QString texto;
    // Values keyed by bind name without the colon. A name belongs here only when texto holds its
    // placeholder, which is why both are filled in the same branch.
    QVariantMap valores;
};

// Writes conditions for the aliases I (item line) and M (movement), so the query that receives
// them must use those aliases. The period is always present; the other conditions are added only
// when the filter asks for them.
CondicoesVendidas condicoesMovimentoVendido(const Filtro& f)
{
    CondicoesVendidas c;
    // Two choices read the movement header, so all lines of a note enter or leave together. The
    // entry date is on the line, so one note can be partly inside the period. Any other value of
    // f.data also ends up there.
    const QString data = f.data == Data::Emissao      ? QStringLiteral("M.DTEMISSAO")
                         : f.data == Data::Fechamento ? QStringLiteral("M.DTFECHAMENTO")
                                                      : QStringLiteral("I.DTLANCAMENTO");
    // The IS NULL test is needed because in SQL a null status compared with 'E' is unknown, and
    // the row would be dropped. BETWEEN includes both end dates.
    c.texto = QStringLiteral(" AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND %1 BETWEEN :DTINI AND :DTFIM").arg(data);
    // The placeholder is always in the text, so a value must always be bound: an invalid date is
    // replaced by RelatorioVenda::DataVazia().
    c.valores.insert(QStringLiteral("DTINI"), f.inicio.isValid() ? f.inicio : RelatorioVenda::DataVazia());
    c.valores.insert(QStringLiteral("DTFIM"), f.fim.isValid() ? f.fim : RelatorioVenda::DataVazia());
    // An open note is one without a closing date. Any value other than Ativas and Encerradas adds
    // no condition and keeps both.
    if (f.vendas == Vendas::Ativas) c.texto += QStringLiteral(" AND M.DTFECHAMENTO IS NULL");
    else if (f.vendas == Vendas::Encerradas) c.texto += QStringLiteral(" AND NOT M.DTFECHAMENTO IS NULL");
    // Zero or a negative key means no choice was made. The same convention holds for the other key
    // filters here.
    if (f.condicao > 0) {
        c.texto += QStringLiteral(" AND M.CODCONDICAOPAGAMENTO = :CONDICAO");
        c.valores.insert(QStringLiteral("CONDICAO"), f.condicao);
    }
    if (f.tipoNota > 0) {
        c.texto += QStringLiteral(" AND M.CODTIPONOTA = :TIPONOTA");
        c.valores.insert(QStringLiteral("TIPONOTA"), f.tipoNota);
    }
    return c;
}

// The product register filters, on the product row X.
CondicoesVendidas condicoesProdutoVendido(const Filtro& f)
{
    CondicoesVendidas c;
    // Pairs each filter key with its column. A column name cannot be a bound value, so it is
    // written into the SQL from this fixed table, while the key itself is bound. A new register
    // filter needs only one more pair.
    const struct {
        int chave;
        const char* coluna;
    } filtros[] = {{f.grupo, "CODGRUPO"}, {f.subgrupo, "CODSUBGRUPO"}, {f.fabricante, "CODFABRICANTE"}, {f.fornecedor, "ID_CLIFOR"}};
    for (const auto& p : filtros)
        if (p.chave > 0) {
            const QString coluna = QLatin1String(p.coluna);
            // Both %1 marks take the column name. A group of 7 gives " AND X.CODGRUPO =
            // :P_CODGRUPO" with P_CODGRUPO bound to 7. The P_ prefix keeps these names apart from
            // those of the movement conditions, since both sets go into one query.
            c.texto += QStringLiteral(" AND X.%1 = :P_%1").arg(coluna);
            c.valores.insert(QStringLiteral("P_") + coluna, p.chave);
        }
    return c;
}

// Returns bare column names for ORDER BY, so each list using this must select columns with these
// names. With grupoSequencia on, ordering by code uses CODIGO_PADRAO in place of the numeric key.
QString ordemMercadoriaVendida(const Filtro& f, bool grupoSequencia)
{
    switch (f.ordem) {
    case Ordem::Codigo: return grupoSequencia ? QStringLiteral("CODIGO_PADRAO") : QStringLiteral("ID_MERCADORIA");
    case Ordem::Descricao: return QStringLiteral("DESCRICAO");
    case Ordem::Referencia: return QStringLiteral("CODIGO_PADRAO");
    case Ordem::Saldo: return QStringLiteral("SALDOGRADE");
    case Ordem::LocalizacaoDescricao: return QStringLiteral("LOCALIZACAO,DESCRICAO");
    case Ordem::LocalizacaoCodigo:
        return grupoSequencia ? QStringLiteral("LOCALIZACAO,CODIGO_PADRAO") : QStringLiteral("LOCALIZACAO,ID_MERCADORIA");
    // The list of products without movement selects no SAIDA column, so this order falls back to
    // the description there. Elsewhere the largest quantity comes first.
    case Ordem::QuantidadeVendida:
        return f.tipo == Tipo::SemMovimento ? QStringLiteral("DESCRICAO") : QStringLiteral("SAIDA DESC");
    }
    // Reached only when f.ordem holds a value outside the cases above.
    return QStringLiteral("ID_MERCADORIA");
}

// Puts the grouping columns ahead of the chosen order, so that rows of one group stay together for
// the break field CampoQuebra returns. The product key goes last to give ties a fixed order.
// Grouping by group and ordering by description gives " ORDER BY GRUPO,DESCRICAO,ID_MERCADORIA".
QString ordemListaVendida(const Filtro& f)
{
    QString prefixo;
    if (f.agrupaGrupo && f.agrupaSubgrupo) prefixo = QStringLiteral("GRUPO,SUBGRUPO,");
    else if (f.agrupaGrupo) prefixo = QStringLiteral("GRUPO,");
    else if (f.agrupaSubgrupo) prefixo = QStringLiteral("SUBGRUPO,");
    return QStringLiteral(" ORDER BY ") + prefixo + ordemMercadoriaVendida(f, PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado()) +
           QStringLiteral(",ID_MERCADORIA");
}

// An invalid date gives an empty string, so a title shows a blank there even though the query uses
// a substitute date.
QString dataListaVendida(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Binds the values of every part to one query. The parts passed must be the same ones whose text
// went into the SQL, and their bind names must not repeat between parts. The pointers are read
// only during this call.
ConsultaSql consultaVendida(const QString& texto, const QList<const CondicoesVendidas*>& partes)
{
    ConsultaSql c(texto);
    for (const CondicoesVendidas* p : partes)
        for (auto it = p->valores.cbegin(); it != p->valores.cend(); ++it) c.valor(it.key(), it.value());
    return c;
}

// Trims on the way in, which removes the padding of fixed-width columns; a null becomes an empty
// string.
void textoListaVendida(DataSet& ds, const char* campo, const QVariant& v)
{
    ds.FieldByName(QLatin1String(campo)).SetAsString(v.toString().trimmed());
}

void moedaListaVendida(DataSet& ds, const char* campo, Currency v) { ds.FieldByName(QLatin1String(campo)).SetAsCurrency(v); }

// Lists entries, output and returns per product. One system parameter decides whether returns get
// their own column or are netted against the output, another whether the reference carries a
// prefix and suffix.
std::unique_ptr<DataSet> listaConferencia(const Filtro& f)
{
    const CondicoesVendidas mov = condicoesMovimentoVendido(f), prod = condicoesProdutoVendido(f);
    CondicoesVendidas hora;
    // The hour window applies on every day of the period; the whole day needs no condition (and so
    // keeps the lines entered without an hour).
    if (f.horaInicio > QTime(0, 0) || f.horaFim < QTime(23, 59)) {
        hora.texto = QStringLiteral(" AND I.HRLANCAMENTO BETWEEN :HRINI AND :HRFIM");
        hora.valores.insert(QStringLiteral("HRINI"), f.horaInicio);
        // The end is chosen to the minute, so it is stretched to the last millisecond of that
        // minute: 10:30 becomes 10:30:59.999 and a line entered at 10:30:20 still counts.
        hora.valores.insert(QStringLiteral("HRFIM"), QTime(f.horaFim.hour(), f.horaFim.minute(), 59, 999));
    }
    const QString sn = sinalDaLinha, qt = quantidadeDaLinha;
    // The inner query sums lines per product before the joins add names and balance. Quantity
    // times sign is the stock effect: a sale of 10 with sign -1 gives -10 and counts as SAIDA 10,
    // while a returned line of -2 gives +2 and counts as DEVOLUCAO -2. Returns are thus already
    // negative. WHERE 1 = 1 gives the product conditions, which start with AND, something to
    // follow. The five texts are replaced in one pass, so their order must match %1 to %5.
    const QString sql =
        QStringLiteral("SELECT S.ID_MERCADORIA, P.CODIGO_PADRAO, P.PREFIXO, P.SUFIXO, P.DESCRICAO, P.LOCALIZACAO, P.GRUPO, P.SUBGRUPO, "
                       "P.SALDOGRADE, S.ENTRADA, S.SAIDA, S.DEVOLUCAO FROM ("
                       "SELECT I.ID_MERCADORIA, "
                       "SUM(CASE WHEN M.TIPO = '2' THEN %2 * %1 ELSE 0 END) AS ENTRADA, "
                       "SUM(CASE WHEN M.TIPO IN ('1', '3', '5') AND %2 * %1 < 0 THEN -%2 * %1 ELSE 0 END) AS SAIDA, "
                       "SUM(CASE WHEN M.TIPO IN ('1', '3', '5') AND %2 * %1 > 0 THEN -%2 * %1 ELSE 0 END) AS DEVOLUCAO "
                       "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                       "WHERE I.ID_MERCADORIA IS NOT NULL AND (I.SINALSALDO <> 0 OR I.SINALGRADE <> 0)%3%4 "
                       "GROUP BY I.ID_MERCADORIA) S "
                       "JOIN VW_MERCADORIA_CODIGO_PADRAO P ON P.CODIGO = S.ID_MERCADORIA "
                       "JOIN EST_MERCADORIA X ON X.ID_MERCADORIA = S.ID_MERCADORIA WHERE 1 = 1%5")
            .arg(sn, qt, mov.texto, hora.texto, prod.texto) +
        ordemListaVendida(f);
    QSqlQuery q = RelatorioVenda::Abre(consultaVendida(sql, {&mov, &hora, &prod}));

    const ParametrosLidos p({QStringLiteral("VE_SEP_SAI_DEV"), QStringLiteral("ES_PREFIXO_SUFIXO")});
    const bool separa = p[QStringLiteral("VE_SEP_SAI_DEV")].Ligado();
    const bool prefixoSufixo = p[QStringLiteral("ES_PREFIXO_SUFIXO")].Ligado();
    // With more than four stock locations the location column gets wider and the reference
    // narrower. The pair adds up to 50 either way: 22 + 28 or 35 + 15.
    QSqlQuery locais = ExecutaSql(dmSYS->SQLConn, QStringLiteral("SELECT COUNT(*) FROM EST_LOCALIZACAO"));
    const bool muitosLocais = locais.next() && locais.value(0).toInt() > 4;
    std::vector<RelatorioVenda::ColunaLista> colunas;
    if (!prefixoSufixo)
        colunas.push_back({QStringLiteral("ID_MERCADORIA"), TipoCampo::Inteiro, QStringLiteral("COD. "), 6, QStringLiteral("000000"), false});
    colunas.push_back({QStringLiteral("REFERENCIA"), TipoCampo::Texto, QStringLiteral("REFERENCIA"), muitosLocais ? 22 : 35, {}, false});
    colunas.push_back({QStringLiteral("DESCRICAO"), TipoCampo::Texto, QStringLiteral("DESCRICAO"), 40, {}, false});
    colunas.push_back({QStringLiteral("LOCALIZACAO"), TipoCampo::Texto, QStringLiteral("LOCALIZACAO"), muitosLocais ? 28 : 15, {}, false});
    colunas.push_back({QStringLiteral("ENTRADA"), TipoCampo::Moeda, QStringLiteral("ENTRADA"), 10, mascaraListaVendida, true});
    colunas.push_back({QStringLiteral("SAIDA"), TipoCampo::Moeda, QStringLiteral("SAIDA"), 10, mascaraListaVendida, true});
    // This column exists only when returns are shown apart, so the callback writes the field under
    // the same condition.
    if (separa) colunas.push_back({QStringLiteral("DEVOLUCAO"), TipoCampo::Moeda, QStringLiteral("DEVOLUCAO"), 10, mascaraListaVendida, true});
    colunas.push_back({QStringLiteral("SALDOGRADE"), TipoCampo::Moeda, QStringLiteral("EST.ATUAL"), 10, mascaraListaVendida, false});
    // Size 0, unlike the columns above: the group names are carried in the data set because
    // CampoQuebra can name either of them as the break field.
    colunas.push_back({QStringLiteral("GRUPO"), TipoCampo::Texto, QStringLiteral("GRUPO"), 0, {}, false});
    colunas.push_back({QStringLiteral("SUBGRUPO"), TipoCampo::Texto, QStringLiteral("SUBGRUPO"), 0, {}, false});
    // The callback holds the query and the flags by reference, so it has to run before this
    // function returns. The same applies to the other lists.
    return RelatorioVenda::ListaImpressao(colunas, [&](DataSet& ds) {
        while (q.next()) {
            ds.Append();
            ds.FieldByName(QStringLiteral("ID_MERCADORIA")).SetAsInteger(q.value(0).toLongLong());
            QString referencia = q.value(1).toString().trimmed();
            // The outer trim removes the separator left by an empty part: prefix "AB", code "123"
            // and no suffix give "AB 123".
            if (prefixoSufixo)
                referencia = (q.value(2).toString().trimmed() + QLatin1Char(' ') + referencia + QLatin1Char(' ') + q.value(3).toString().trimmed())
                                 .trimmed();
            ds.FieldByName(QStringLiteral("REFERENCIA")).SetAsString(referencia);
            textoListaVendida(ds, "DESCRICAO", q.value(4));
            textoListaVendida(ds, "LOCALIZACAO", q.value(5));
            textoListaVendida(ds, "GRUPO", q.value(6));
            textoListaVendida(ds, "SUBGRUPO", q.value(7));
            moedaListaVendida(ds, "SALDOGRADE", MoedaDe(q.value(8)));
            moedaListaVendida(ds, "ENTRADA", MoedaDe(q.value(9)));
            // DEVOLUCAO is zero or negative, so adding it subtracts: 10 out and -2 returned print
            // as 8 when netted.
            const Currency saida = MoedaDe(q.value(10)), devolucao = MoedaDe(q.value(11));
            // Netted, the returns come off what went out.
            moedaListaVendida(ds, "SAIDA", separa ? saida : saida + devolucao);
            if (separa) moedaListaVendida(ds, "DEVOLUCAO", devolucao);
            ds.Post();
        }
    });
}

// Lists quantity, sale value, cost and profit per product, from movements of type '3' only. Lista
// uses it for both VendasCMV and MaisVendidos.
std::unique_ptr<DataSet> listaVendasCMV(const Filtro& f)
{
    const CondicoesVendidas mov = condicoesMovimentoVendido(f), prod = condicoesProdutoVendido(f);
    const QString sn = sinalDaLinha, qt = quantidadeDaLinha;
    // The minus before the sign turns stock leaving into positive figures. The line total is
    // reduced by the note's percentage discount: 200.00 with 10 percent off adds 180.00. Cost is
    // quantity times unit cost, so 3 at 40.00 adds 120.00. Null discount, value or cost counts as
    // zero, so such a line is not lost from the sums. LOCALIZACAO and SALDOGRADE are not copied to
    // the report; they are selected so that the ORDER BY can name them.
    const QString sql =
        QStringLiteral("SELECT S.ID_MERCADORIA, P.CODIGO_PADRAO, P.DESCRICAO, P.GRUPO, P.SUBGRUPO, S.SAIDA, S.PRECOTOTAL, S.CUSTOTOTAL, "
                       "P.LOCALIZACAO, P.SALDOGRADE FROM ("
                       "SELECT I.ID_MERCADORIA, SUM(-%2 * %1) AS SAIDA, "
                       "CAST(SUM(-%1 * CAST(COALESCE(I.VALORTOTAL, 0) * (100 - COALESCE(M.DESCONTOPERCENTUAL, 0)) / 100 AS NUMERIC(18,6))) "
                       "AS NUMERIC(18,2)) AS PRECOTOTAL, "
                       "CAST(SUM(-%1 * %2 * CAST(COALESCE(I.VALORCUSTO, 0) AS NUMERIC(18,4))) AS NUMERIC(18,2)) AS CUSTOTOTAL "
                       "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                       "WHERE M.TIPO = '3' AND I.ID_MERCADORIA IS NOT NULL AND (I.SINALSALDO <> 0 OR I.SINALGRADE <> 0)%3 "
                       "GROUP BY I.ID_MERCADORIA) S "
                       "JOIN VW_MERCADORIA_CODIGO_PADRAO P ON P.CODIGO = S.ID_MERCADORIA "
                       "JOIN EST_MERCADORIA X ON X.ID_MERCADORIA = S.ID_MERCADORIA WHERE 1 = 1%4")
            .arg(sn, qt, mov.texto, prod.texto) +
        ordemListaVendida(f);
    QSqlQuery q = RelatorioVenda::Abre(consultaVendida(sql, {&mov, &prod}));
    const std::vector<RelatorioVenda::ColunaLista> colunas = {
        {QStringLiteral("ID_MERCADORIA"), TipoCampo::Inteiro, QStringLiteral("COD. "), 6, QStringLiteral("000000"), false},
        {QStringLiteral("CODIGO_PADRAO"), TipoCampo::Texto, QStringLiteral("REFERENCIA"), 20, {}, false},
        {QStringLiteral("DESCRICAO"), TipoCampo::Texto, QStringLiteral("DESCRICAO"), 40, {}, false},
        {QStringLiteral("SAIDA"), TipoCampo::Moeda, QStringLiteral("QT.VENDA"), 10, mascaraListaVendida, true},
        {QStringLiteral("PRECOMEDIO"), TipoCampo::Moeda, QStringLiteral("PR.MEDIO"), 10, mascaraListaVendida, false},
        {QStringLiteral("PRECOTOTAL"), TipoCampo::Moeda, QStringLiteral("TOT.VENDA"), 12, mascaraListaVendida, true},
        {QStringLiteral("CUSTOTOTAL"), TipoCampo::Moeda, QStringLiteral("TOT.CUSTO"), 12, mascaraListaVendida, true},
        {QStringLiteral("LUCROTOTAL"), TipoCampo::Moeda, QStringLiteral("TOT.LUCRO"), 12, mascaraListaVendida, true},
        {QStringLiteral("PERCENTUAL"), TipoCampo::Moeda, QStringLiteral("PERC."), 8, QStringLiteral("#0.00%"), false},
        {QStringLiteral("GRUPO"), TipoCampo::Texto, QStringLiteral("GRUPO"), 0, {}, false},
        {QStringLiteral("SUBGRUPO"), TipoCampo::Texto, QStringLiteral("SUBGRUPO"), 0, {}, false}};
    return RelatorioVenda::ListaImpressao(colunas, [&](DataSet& ds) {
        while (q.next()) {
            ds.Append();
            ds.FieldByName(QStringLiteral("ID_MERCADORIA")).SetAsInteger(q.value(0).toLongLong());
            textoListaVendida(ds, "CODIGO_PADRAO", q.value(1));
            textoListaVendida(ds, "DESCRICAO", q.value(2));
            textoListaVendida(ds, "GRUPO", q.value(3));
            textoListaVendida(ds, "SUBGRUPO", q.value(4));
            const Currency saida = MoedaDe(q.value(5)), venda = MoedaDe(q.value(6)), custo = MoedaDe(q.value(7));
            // Profit comes from the summed figures, not line by line, so printed sale minus
            // printed cost always equals it: 180.00 - 120.00 = 60.00.
            const Currency lucro = Arredonda(venda - custo, 2, Desempate::Par);
            moedaListaVendida(ds, "SAIDA", saida);
            moedaListaVendida(ds, "PRECOTOTAL", venda);
            moedaListaVendida(ds, "CUSTOTOTAL", custo);
            moedaListaVendida(ds, "LUCROTOTAL", lucro);
            // Left empty where either figure is zero (a sale at zero price has no percentage).
            if (!lucro.isZero() && !venda.isZero())
                ds.FieldByName(QStringLiteral("PERCENTUAL")).SetAsCurrency(Currency::deDouble(PercentualDe(lucro, venda, 2, Desempate::Par)));
            // The average is the discounted sale value per unit, 180.00 over 3 giving 60.00. Sales
            // fully offset by returns can leave a quantity of zero, and then the field is not set.
            if (!venda.isZero() && !saida.isZero())
                moedaListaVendida(ds, "PRECOMEDIO", Proporcional(venda, Currency(1), saida, 2, Desempate::Par));
            ds.Post();
        }
    });
}

// Lists products with a positive balance and no net movement in the period, with their stock
// valued at sale, cost and average price.
std::unique_ptr<DataSet> listaSemMovimento(const Filtro& f)
{
    const CondicoesVendidas mov = condicoesMovimentoVendido(f), prod = condicoesProdutoVendido(f);
    const QString sn = sinalDaLinha, qt = quantidadeDaLinha;
    // Movement: sales (out and returns) and entries of the period that count in the grade
    // balances; a product whose lines add up to nothing is listed.
    const QString sql =
        QStringLiteral("SELECT P.CODIGO AS ID_MERCADORIA, P.CODIGO_PADRAO, P.DESCRICAO, P.LOCALIZACAO, P.GRUPO, P.SUBGRUPO, "
                       "P.SALDOGRADE, P.PRECOVENDA, P.PRECOCUSTO, P.PRECOMEDIO "
                       "FROM VW_MERCADORIA_CODIGO_PADRAO P JOIN EST_MERCADORIA X ON X.ID_MERCADORIA = P.CODIGO "
                       "WHERE P.SALDOGRADE > 0%3 AND COALESCE((SELECT SUM(CASE WHEN M.TIPO = '2' THEN %2 * %1 "
                       "ELSE -%2 * %1 END) FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                       "WHERE I.ID_MERCADORIA = P.CODIGO AND M.TIPO IN ('2', '3') AND I.SINALGRADE <> 0%4), 0) = 0")
            .arg(sn, qt, prod.texto, mov.texto) +
        ordemListaVendida(f);
    QSqlQuery q = RelatorioVenda::Abre(consultaVendida(sql, {&mov, &prod}));
    const std::vector<RelatorioVenda::ColunaLista> colunas = {
        {QStringLiteral("ID_MERCADORIA"), TipoCampo::Inteiro, QStringLiteral("COD."), 6, QStringLiteral("000000"), false},
        {QStringLiteral("CODIGO_PADRAO"), TipoCampo::Texto, QStringLiteral("REFERENCIA"), 20, {}, false},
        {QStringLiteral("DESCRICAO"), TipoCampo::Texto, QStringLiteral("DESCRICAO"), 40, {}, false},
        {QStringLiteral("SALDOGRADE"), TipoCampo::Moeda, QStringLiteral("SALDOGRADE"), 10, mascaraListaVendida, false},
        {QStringLiteral("PRECOVENDA"), TipoCampo::Moeda, QStringLiteral("PRECOVENDA"), 10, mascaraListaVendida, false},
        {QStringLiteral("TOTALVENDA"), TipoCampo::Moeda, QStringLiteral("TOTALVENDA"), 12, mascaraListaVendida, true},
        {QStringLiteral("PRECOCUSTO"), TipoCampo::Moeda, QStringLiteral("PRECOCUSTO"), 10, mascaraListaVendida, false},
        {QStringLiteral("TOTALCUSTO"), TipoCampo::Moeda, QStringLiteral("TOTALCUSTO"), 12, mascaraListaVendida, true},
        {QStringLiteral("TOTALMEDIO"), TipoCampo::Moeda, QStringLiteral("TOTALMEDIO"), 0, mascaraListaVendida, false},
        {QStringLiteral("GRUPO"), TipoCampo::Texto, QStringLiteral("GRUPO"), 0, {}, false},
        {QStringLiteral("SUBGRUPO"), TipoCampo::Texto, QStringLiteral("SUBGRUPO"), 0, {}, false}};
    return RelatorioVenda::ListaImpressao(colunas, [&](DataSet& ds) {
        while (q.next()) {
            ds.Append();
            ds.FieldByName(QStringLiteral("ID_MERCADORIA")).SetAsInteger(q.value(0).toLongLong());
            textoListaVendida(ds, "CODIGO_PADRAO", q.value(1));
            textoListaVendida(ds, "DESCRICAO", q.value(2));
            // Position 3, LOCALIZACAO, is skipped: it is selected only for ordering.
            textoListaVendida(ds, "GRUPO", q.value(4));
            textoListaVendida(ds, "SUBGRUPO", q.value(5));
            const Currency saldo = MoedaDe(q.value(6)), venda = MoedaDe(q.value(7)), custo = MoedaDe(q.value(8)), medio = MoedaDe(q.value(9));
            moedaListaVendida(ds, "SALDOGRADE", saldo);
            moedaListaVendida(ds, "PRECOVENDA", venda);
            moedaListaVendida(ds, "PRECOCUSTO", custo);
            // Each total is rounded to cents on its own row, with ties going to the even digit:
            // 1.25 times a balance of 0.5 is 0.625 and becomes 0.62.
            moedaListaVendida(ds, "TOTALVENDA", Arredonda(venda * saldo, 2, Desempate::Par));
            moedaListaVendida(ds, "TOTALCUSTO", Arredonda(custo * saldo, 2, Desempate::Par));
            moedaListaVendida(ds, "TOTALMEDIO", Arredonda(medio * saldo, 2, Desempate::Par));
            ds.Post();
        }
    });
}

} // namespace

// Any value other than the two named ones reads as "Todas", matching the query, which then adds no
// condition on the closing date.
QString TextoVendas(Vendas v)
{
    return v == Vendas::Ativas ? QStringLiteral("Ativas") : v == Vendas::Encerradas ? QStringLiteral("Encerradas") : QStringLiteral("Todas");
}

// Follows the same fallback as the date choice in condicoesMovimentoVendido, so title and query
// name the same date. Titulo strips the accents from these texts.
QString TextoData(Data d)
{
    return d == Data::Emissao ? QStringLiteral("Emissão") : d == Data::Fechamento ? QStringLiteral("Fechamento") : QStringLiteral("Lançamento");
}

// Composes the report heading from kind, open/closed choice, date kind and period. Only
// MaisVendidos adds the item count from f.primeiros.
QString Titulo(const Filtro& f)
{
    QString t = f.tipo == Tipo::Conferencia     ? QStringLiteral("MOVIMENTO DAS MERCADORIAS - ")
                : f.tipo == Tipo::SemMovimento ? QStringLiteral("MERCADORIAS SEM MOVIMENTO - ")
                                               : QStringLiteral("MOVIMENTO DAS VENDAS DE MERCADORIAS - ");
    QString dataSemAcento = TextoData(f.data).toUpper();
    // Replaces just the two accented capitals that TextoData can produce, giving "EMISSAO" and
    // "LANCAMENTO". A new date text with another accent needs its own replacement here.
    dataSemAcento.replace(QChar(0xC3), QLatin1Char('A')).replace(QChar(0xC7), QLatin1Char('C'));
    t += QStringLiteral("Vendas: ") + TextoVendas(f.vendas) + QStringLiteral(" - Dt.") + dataSemAcento + QStringLiteral(": ") + dataListaVendida(f.inicio) +
         QStringLiteral(" a ") + dataListaVendida(f.fim);
    if (f.tipo == Tipo::MaisVendidos) t += QStringLiteral(" (OS %1 ITENS MAIS VENDIDOS)").arg(f.primeiros);
    return t;
}

// Names the field on which the report breaks, or an empty string without grouping. It must agree
// with the sort prefix in ordemListaVendida, or the same group would appear in several pieces.
QString CampoQuebra(const Filtro& f)
{
    if (f.agrupaGrupo && f.agrupaSubgrupo) return QStringLiteral("GRUPO");
    // Differs from the answer above only in letter case. A case-sensitive comparison can therefore
    // tell grouping by group alone from grouping by both, and making the case uniform would remove
    // that.
    if (f.agrupaGrupo) return QStringLiteral("grupo");
    if (f.agrupaSubgrupo) return QStringLiteral("SUBGRUPO");
    return QString();
}

// Entry point for the merchandise lists; the caller owns the returned data set. VendasCMV and
// MaisVendidos leave the switch and share one query.
std::unique_ptr<DataSet> Lista(const Filtro& f)
{
    switch (f.tipo) {
    case Tipo::Conferencia: return listaConferencia(f);
    case Tipo::SemMovimento: return listaSemMovimento(f);
    case Tipo::VendasCMV:
    case Tipo::MaisVendidos: break;
    }
    return listaVendasCMV(f);
}

QString TituloAvulsas(const FiltroAvulsas& f)
{
    return QStringLiteral("RELACAO DE MERCADORIAS AVULSAS - ") + dataListaVendida(f.inicio) + QStringLiteral(" a ") + dataListaVendida(f.fim);
}

// Lists loose merchandise sold, one row per item line with no summing. Only type '3' movements
// that are not deleted and whose note kind has BAIXAGRADE 'S' count.
std::unique_ptr<DataSet> ListaAvulsas(const FiltroAvulsas& f)
{
    // %1 fills both the selected date and the period test, so the date printed is the one filtered
    // on. The supplier is a LEFT JOIN, which keeps items without one; they print with an empty
    // name.
    ConsultaSql c(QStringLiteral(
        "SELECT %1, AV.DESCRICAO, AV.NOTA, F.NOME, M.NUMERO, I.VALORCUSTO, I.QUANTIDADE, I.VALORMERCADORIA "
        "FROM ENS_MERCADORIAAVULSA AV JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = AV.ID_MOVIMENTO "
        "JOIN ENS_ITENSMOVIMENTO I ON I.ID_ITENSMOVIMENTO = AV.ID_ITENSMOVIMENTO "
        "JOIN GER_TIPONOTA N ON N.CODTIPONOTA = M.CODTIPONOTA LEFT JOIN CLF_CLIFOR F ON F.ID_CLIFOR = AV.ID_CLIFOR "
        "WHERE %1 BETWEEN :DTINI AND :DTFIM AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.TIPO = '3' AND N.BAIXAGRADE = 'S'%2 "
        "ORDER BY M.DTEMISSAO, AV.ID_MERCADORIAAVULSA")
                      .arg(f.porLancamento ? QStringLiteral("I.DTLANCAMENTO") : QStringLiteral("M.DTEMISSAO"),
                           f.fornecedor > 0 ? QStringLiteral(" AND AV.ID_CLIFOR = :FORNECEDOR") : QString()));
    c.valor(QStringLiteral("DTINI"), f.inicio.isValid() ? f.inicio : RelatorioVenda::DataVazia());
    c.valor(QStringLiteral("DTFIM"), f.fim.isValid() ? f.fim : RelatorioVenda::DataVazia());
    // Bound under the same test that put :FORNECEDOR in the text, so placeholder and value appear
    // together.
    if (f.fornecedor > 0) c.valor(QStringLiteral("FORNECEDOR"), f.fornecedor);
    QSqlQuery q = RelatorioVenda::Abre(c);
    const std::vector<RelatorioVenda::ColunaLista> colunas = {
        {QStringLiteral("DATA"), TipoCampo::Data, f.porLancamento ? QStringLiteral("DT.LANCTO") : QStringLiteral("EMISSAO"), 10,
         QStringLiteral("dd/mm/yyyy"), false},
        {QStringLiteral("MERCADORIA"), TipoCampo::Texto, QStringLiteral("MERCADORIA"), 40, {}, false},
        {QStringLiteral("NOTA"), TipoCampo::Texto, QStringLiteral("NUM.NOTA"), 10, {}, false},
        {QStringLiteral("FORNECEDOR"), TipoCampo::Texto, QStringLiteral("FORNECEDOR"), 30, {}, false},
        {QStringLiteral("NUMERO"), TipoCampo::Texto, QStringLiteral("NUM.VENDA"), 10, {}, false},
        {QStringLiteral("PRECOCUSTO"), TipoCampo::Moeda, QStringLiteral("PR.CUSTO"), 10, mascaraListaVendida, false},
        {QStringLiteral("QUANTIDADE"), TipoCampo::Moeda, QStringLiteral("QTIDADE"), 8, mascaraListaVendida, false},
        {QStringLiteral("PRECOVENDA"), TipoCampo::Moeda, QStringLiteral("PR.VENDA"), 10, mascaraListaVendida, false}};
    return RelatorioVenda::ListaImpressao(colunas, [&](DataSet& ds) {
        while (q.next()) {
            ds.Append();
            // The column heading follows the same porLancamento choice that selected this date.
            ds.FieldByName(QStringLiteral("DATA")).SetAsDate(q.value(0).toDate());
            textoListaVendida(ds, "MERCADORIA", q.value(1));
            textoListaVendida(ds, "NOTA", q.value(2));
            textoListaVendida(ds, "FORNECEDOR", q.value(3));
            textoListaVendida(ds, "NUMERO", q.value(4));
            moedaListaVendida(ds, "PRECOCUSTO", Arredonda(MoedaDe(q.value(5)), 2, Desempate::Par));
            moedaListaVendida(ds, "QUANTIDADE", MoedaDe(q.value(6)));
            moedaListaVendida(ds, "PRECOVENDA", Arredonda(MoedaDe(q.value(7)), 2, Desempate::Par));
            ds.Post();
        }
    });
}

// The note kind and employee names are taken from the filter as given, with no lookup, so the
// caller must fill them whenever it sets the matching key.
QString TituloServicos(const FiltroServicos& f)
{
    QString t = QStringLiteral("SERVICOS EXECUTADOS: ") + dataListaVendida(f.inicio) + QStringLiteral(" a ") + dataListaVendida(f.fim);
    if (f.tipoNota > 0) t += QStringLiteral(" - ") + f.nomeTipoNota;
    if (f.funcionario > 0) t += QStringLiteral(" - ") + f.nomeFuncionario;
    return t;
}

// Sums executed services per service, or per service and order number when f.numeroOS is set. That
// flag shifts the SELECT positions, the GROUP BY, the columns and the callback, so all four test
// it.
std::unique_ptr<DataSet> ListaServicos(const FiltroServicos& f)
{
    // A loose service (or one without a service code) is code 0 with its own name and no group.
    const QString avulso = QStringLiteral("(IT.CADASTRADO = 'N' OR IT.CODENSSERVICO IS NULL)");
    // Loose services all share code 0 but are kept apart because the name is also a grouping key.
    // The service, loose-name and group tables are LEFT JOINs, since a row normally matches only
    // some of them. The optional order number goes in as %2, ahead of the two sums. Lines of 2 at
    // 50.00 and 1 at 80.00 give VALORTOTAL 180.00 and QTETOTAL 3.
    QString sql = QStringLiteral(
                      "SELECT CASE WHEN %1 THEN 0 ELSE IT.CODENSSERVICO END AS CODIGOSERVICO, "
                      "CAST(CASE WHEN %1 THEN SA.NOME ELSE SE.NOME END AS VARCHAR(60)) AS DESCRICAO, "
                      "CASE WHEN %1 THEN NULL ELSE GS.NOME END AS GRUPO, %2"
                      "SUM(CAST(COALESCE(IT.VALOR, 0) AS NUMERIC(18,2)) * CAST(COALESCE(IT.QUANTIDADE, 0) AS NUMERIC(18,2))) AS VALORTOTAL, "
                      "SUM(COALESCE(IT.QUANTIDADE, 0)) AS QTETOTAL "
                      "FROM ENS_SERVICOSOS IT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = IT.ID_MOVIMENTO "
                      "JOIN GER_TIPONOTA N ON N.CODTIPONOTA = M.CODTIPONOTA "
                      "LEFT JOIN ENS_SERVICO SE ON SE.CODENSSERVICO = IT.CODENSSERVICO "
                      "LEFT JOIN ENS_SERVICOAVULSO SA ON SA.ID_SERVICOSOS = IT.ID_SERVICOSOS "
                      "LEFT JOIN ENS_SERVICO_GRUPO GS ON GS.CODGRUPOSERVICO = SE.CODGRUPOSERVICO "
                      "WHERE M.TIPO = '3' AND N.BAIXAGRADE = 'S' AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                      "AND %3 BETWEEN :DTINI AND :DTFIM")
                      .arg(avulso, f.numeroOS ? QStringLiteral("M.NUMERO, ") : QString(),
                           f.porFechamento ? QStringLiteral("M.DTFECHAMENTO") : QStringLiteral("M.DTEMISSAO"));
    QVariantMap valores{{QStringLiteral("DTINI"), f.inicio.isValid() ? f.inicio : RelatorioVenda::DataVazia()},
                        {QStringLiteral("DTFIM"), f.fim.isValid() ? f.fim : RelatorioVenda::DataVazia()}};
    if (f.vendas == Vendas::Ativas) sql += QStringLiteral(" AND M.DTFECHAMENTO IS NULL");
    else if (f.vendas == Vendas::Encerradas) sql += QStringLiteral(" AND NOT M.DTFECHAMENTO IS NULL");
    // A line marked as not registered may still carry a service code and so reach a group through
    // the join. It is shown without a group, so it is also kept out when one group is chosen.
    if (f.grupo > 0) {
        sql += QStringLiteral(" AND SE.CODGRUPOSERVICO = :GRUPO AND NOT ") + avulso;
        valores.insert(QStringLiteral("GRUPO"), f.grupo);
    }
    if (f.tipoNota > 0) {
        sql += QStringLiteral(" AND N.CODTIPONOTA = :TIPONOTA");
        valores.insert(QStringLiteral("TIPONOTA"), f.tipoNota);
    }
    if (f.funcionario > 0) {
        sql += QStringLiteral(" AND IT.ID_FUNCIONARIO = :FUNCIONARIO");
        valores.insert(QStringLiteral("FUNCIONARIO"), f.funcionario);
    }
    // The numbers are positions in the SELECT: code, description, group and, when present, the
    // order number. A column inserted before the sums changes them.
    sql += f.numeroOS ? QStringLiteral(" GROUP BY 1, 2, 3, 4") : QStringLiteral(" GROUP BY 1, 2, 3");
    const QString campo = f.porDescricao ? QStringLiteral("DESCRICAO") : QStringLiteral("CODIGOSERVICO");
    // Group comes first when grouping so that its rows are contiguous. The order number is usable
    // only when it was selected.
    sql += QStringLiteral(" ORDER BY ") + (f.agrupaGrupo ? QStringLiteral("GRUPO,") : QString()) + campo +
           (f.numeroOS ? QStringLiteral(",NUMERO") : QString());
    ConsultaSql c(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) c.valor(it.key(), it.value());
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<RelatorioVenda::ColunaLista> colunas;
    // The order number takes the place of the service code, so only one of these two fields exists
    // in the data set.
    if (f.numeroOS) colunas.push_back({QStringLiteral("NUMERO"), TipoCampo::Texto, QStringLiteral("Nº OS"), 10, {}, false});
    else colunas.push_back({QStringLiteral("CODIGOSERVICO"), TipoCampo::Inteiro, QStringLiteral("CODIGO"), 6, QStringLiteral("000000"), false});
    for (const RelatorioVenda::ColunaLista& c2 :
         {RelatorioVenda::ColunaLista{QStringLiteral("DESCRICAO"), TipoCampo::Texto, QStringLiteral("DESCRICAO"), 50, {}, false},
          RelatorioVenda::ColunaLista{QStringLiteral("QTETOTAL"), TipoCampo::Moeda, QStringLiteral("QTE.TOTAL"), 10, mascaraListaVendida, true},
          RelatorioVenda::ColunaLista{QStringLiteral("PRECOMEDIO"), TipoCampo::Moeda, QStringLiteral("PRECO"), 10, mascaraListaVendida, false},
          RelatorioVenda::ColunaLista{QStringLiteral("VALORTOTAL"), TipoCampo::Moeda, QStringLiteral("VALOR TOTAL"), 12, mascaraListaVendida, true},
          RelatorioVenda::ColunaLista{QStringLiteral("GRUPO"), TipoCampo::Texto, QStringLiteral("GRUPO"), 0, {}, false}})
        colunas.push_back(c2);
    return RelatorioVenda::ListaImpressao(colunas, [&](DataSet& ds) {
        while (q.next()) {
            ds.Append();
            // Writes whichever of the two fields was created above.
            if (f.numeroOS) textoListaVendida(ds, "NUMERO", q.value(3));
            else ds.FieldByName(QStringLiteral("CODIGOSERVICO")).SetAsInteger(q.value(0).toLongLong());
            textoListaVendida(ds, "DESCRICAO", q.value(1));
            textoListaVendida(ds, "GRUPO", q.value(2));
            // The order number, when selected, sits at position 3 and pushes the value and
            // quantity sums from 3 and 4 to 4 and 5.
            const int p = f.numeroOS ? 4 : 3;
            const Currency valor = MoedaDe(q.value(p)), quantidade = MoedaDe(q.value(p + 1));
            moedaListaVendida(ds, "VALORTOTAL", Arredonda(valor, 2, Desempate::Par));
            moedaListaVendida(ds, "QTETOTAL", quantidade);
            // The price is an average over the summed lines, such as 180.00 over 3 giving 60.00.
            // With a zero or negative value or quantity it is not set.
            if (valor > Currency() && quantidade > Currency())
                moedaListaVendida(ds, "PRECOMEDIO", Proporcional(valor, Currency(1), quantidade, 2, Desempate::Par));
            ds.Post();
        }
    });
}

} // namespace MercadoriasVendidas
