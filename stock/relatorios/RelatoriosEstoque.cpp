/*
 * Turns the filters of several stock reports into SQL and hands back either an opened dataset
 * (price table, inventory), a small summary (markup bands) or finished text lines (profitability).
 * Conditions grow as text beginning with " AND ", while their values collect in a map under the
 * marker names, so text and map must be kept in step. The dataset reports bind those values by
 * name before opening; the profitability figures go through a helper that rewrites the markers as
 * question marks. Every statement runs on the connection held by dmSYS, and nothing is kept here
 * between calls.
 */
#include "stock/relatorios/RelatoriosEstoque.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/report/Formato.h"
#include "stock/RotinasEstoque.h"
#include "stock/relatorios/RelacaoMercadorias.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace RelatoriosEstoque {

namespace {

// A null or missing value counts as zero, so a SUM over nothing but nulls adds nothing to a total.
double numero(const QVariant& v) { return v.isValid() && !v.isNull() ? ValorNumerico(v) : 0.0; }

// Appends " AND <coluna> = :<nome>" with its value when the value is chosen.
void condicao(QString& sql, QVariantMap& valores, const QString& coluna, const QString& nome, const QVariant& valor)
{
    // The choice itself is made by the callers; here the condition is added unconditionally. The
    // text needs a WHERE with at least one condition before it. A second use of the same name
    // would overwrite the first value, and the name must be in capitals, digits or underscores for
    // Posicional to find it.
    sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" = :") + nome;
    valores.insert(nome, valor);
}

// Column names carry no alias here, so they must be unambiguous in the FROM of the statement they
// are added to. Both callers read a single view there.
void condicoesProdutos(const FiltroProdutos& f, QString& sql, QVariantMap& valores)
{
    // A product whose ATIVO is null counts as active. Any value of listar other than 0 and 1 adds
    // no condition and so lists both.
    if (f.listar == 0) sql += QStringLiteral(" AND (ATIVO IS NULL OR ATIVO = 1) ");
    else if (f.listar == 1) sql += QStringLiteral(" AND (ATIVO = 0) ");
    // The null rule is the same as for the status: no classification means for resale ('V'). The
    // second branch therefore has to exclude nulls, and the two branches split the products
    // without overlap.
    if (f.tipoProduto == 0) sql += QStringLiteral(" AND (CLASSIFICACAO IS NULL OR CLASSIFICACAO = 'V') ");
    else if (f.tipoProduto == 1) sql += QStringLiteral(" AND (NOT CLASSIFICACAO IS NULL AND CLASSIFICACAO <> 'V') ");
    if (!f.grupo.isEmpty()) condicao(sql, valores, QStringLiteral("GRUPO"), QStringLiteral("GRUPO"), f.grupo);
    if (!f.subgrupo.isEmpty()) condicao(sql, valores, QStringLiteral("SUBGRUPO"), QStringLiteral("SUBGRUPO"), f.subgrupo);
    if (!f.fabricante.isEmpty()) condicao(sql, valores, QStringLiteral("FABRICANTE"), QStringLiteral("FABRICANTE"), f.fabricante);
}

QSqlQuery executa(const QString& sql, const QVariantMap& valores)
{
    // The value list must come from the same text that is run, since after the rewriting only the
    // position ties a value to its marker.
    const SqlPosicional p = Posicional(sql, valores);
    return ExecutaSql(dmSYS->SQLConn, p.sql, p.valores);
}

QString colunaOrdem(int ordem)
{
    // Unknown orders fall back to the description, so the callers' ORDER BY always gets a column
    // to end with.
    return ordem == 0 ? QStringLiteral("CODIGO") : ordem == 2 ? QStringLiteral("CODIGO_PADRAO") : QStringLiteral("DESCRICAO");
}

} // namespace

namespace {
// SQL text for the code shown in reports, valid only where the product view has the alias MER.
// With the parameter on, prefix, standard code and suffix are joined by spaces; the COALESCEs
// matter because one null would make the whole concatenation null, and TRIM drops the spaces left
// at the ends by an empty prefix or suffix. Otherwise the code is padded to five digits: 42 gives
// 00042, while 123456 stays whole.
QString expressaoCodigo2()
{
    return PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado()
               ? QStringLiteral("TRIM(COALESCE(MER.PREFIXO, '') || ' ' || COALESCE(MER.CODIGO_PADRAO, '') || ' ' || COALESCE(MER.SUFIXO, ''))")
               : RelacaoMercadorias::CodigoComZerosSql(QStringLiteral("MER.CODIGO"), 5);
}
} // namespace

// Opens the price table with the sale price as PRECO1 and price types 1 and 2 as PRECO2 and
// PRECO3. Those two are scalar subqueries, which may return one row at most, hence FIRST 1; a
// product without such a price still appears, with a null. Products marked to stay off the table
// are left out, and a null mark counts as 'N', so an unmarked product is listed.
std::unique_ptr<DataSet> AbreTabelaPrecos(const FiltroTabela& f)
{
    QVariantMap valores;
    QString sql = QStringLiteral(
                      "SELECT MER.CODIGO, CAST(") + expressaoCodigo2() +
                  QStringLiteral(" AS VARCHAR(30)) AS CODIGO2, MER.CODIGO_PADRAO, MER.DESCRICAO, MER.DESCRICAO AS DESCRICAO2, MER.GRUPO, "
                                 "MER.SUBGRUPO, MER.FABRICANTE, MER.SALDOGRADE, MER.PRECOVENDA AS PRECO1, "
                                 "(SELECT FIRST 1 P.PRECO FROM EST_PRECOMERCADORIA P WHERE P.ID_MERCADORIA = MER.CODIGO AND P.CODTIPOPRECO = 1) AS PRECO2, "
                                 "(SELECT FIRST 1 P.PRECO FROM EST_PRECOMERCADORIA P WHERE P.ID_MERCADORIA = MER.CODIGO AND P.CODTIPOPRECO = 2) AS PRECO3, "
                                 "MER.LOCALIZACAO, MER.APLICACAO, MER.UNIDADE, 0 AS CODGRADE, CAST(' ' AS CHAR(1)) AS ESPACO "
                                 "FROM VW_MERCADORIA_CODIGO_PADRAO MER WHERE MER.CODIGO >0 AND COALESCE((SELECT X.NAO_SAIR_TABELA_PRECO FROM "
                                 "EST_MERCADORIA X WHERE X.ID_MERCADORIA = MER.CODIGO), 'N') = 'N'");
    // Works on a copy because "both" (2) is not offered for this report: it is turned into active
    // only, while inactive (1) passes unchanged.
    FiltroProdutos p = f;
    if (p.listar == 2) p.listar = 0;
    condicoesProdutos(p, sql, valores);
    if (f.somenteEstoquePositivo) sql += QStringLiteral(" AND SALDOGRADE > 0");
    if (f.somenteAtiva) sql += QStringLiteral(" AND ( ATIVO IS NULL OR ATIVO = 1) ");
    // The grouping columns must lead the ORDER BY, so that the rows of one group arrive together;
    // the chosen order applies within each group.
    const QString ordem = colunaOrdem(f.ordem);
    if (f.agrupaGrupo && f.agrupaSubgrupo) sql += QStringLiteral(" ORDER BY GRUPO,SUBGRUPO,") + ordem;
    else if (f.agrupaGrupo) sql += QStringLiteral(" ORDER BY GRUPO,") + ordem;
    else if (f.agrupaSubgrupo) sql += QStringLiteral(" ORDER BY SUBGRUPO,") + ordem;
    else sql += QStringLiteral(" ORDER BY ") + ordem;
    auto ds = std::make_unique<DataSet>(dmSYS->SQLConn, sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) ds->setParametro(it.key(), it.value());
    ds->Open();
    return ds;
}

// Gives the text to put after ORDER BY, which may be two columns. With the group sequence on, the
// standard code takes the place of the product code (orders 0 and 5), and REFERENCIA takes the
// place of the standard code (order 2). Order 1 and unknown values sort by description.
QString ColunaOrdemProduto(int ordem, bool grupoSequencia)
{
    switch (ordem) {
    case 0: return grupoSequencia ? QStringLiteral("CODIGO_PADRAO") : QStringLiteral("CODIGO");
    case 2: return grupoSequencia ? QStringLiteral("REFERENCIA") : QStringLiteral("CODIGO_PADRAO");
    case 3: return QStringLiteral("SALDOGRADE");
    case 4: return QStringLiteral("LOCALIZACAO,DESCRICAO");
    case 5: return grupoSequencia ? QStringLiteral("LOCALIZACAO,CODIGO_PADRAO") : QStringLiteral("LOCALIZACAO,CODIGO");
    default: return QStringLiteral("DESCRICAO");
    }
}

// Adds one value per occurrence of a marker, not per name, since question marks are matched by
// position. For example "A <= :DT OR B > :DT" becomes "A <= ? OR B > ?" with the date listed
// twice. Values in the map that the text doesn't use are ignored; a marker without a value gets an
// invalid QVariant.
SqlPosicional Posicional(const QString& sql, const QVariantMap& valores)
{
    // Takes the longest run of capitals, digits and underscores, so :DTI is never read as :DT
    // followed by a letter.
    static const QRegularExpression marcador(QStringLiteral(":([A-Z0-9_]+)"));
    SqlPosicional r{sql, {}};
    auto it = marcador.globalMatch(sql);
    while (it.hasNext()) r.valores << valores.value(it.next().captured(1));
    r.sql.replace(marcador, QStringLiteral("?"));
    return r;
}

// Names the balance that is both multiplied by the price and tested by the balance filter. The
// date test must stay the same as the one in AbreInventario: only then does SALDOGRADE2 hold the
// balance at the date, already computed for the product or the grade according to saldoGrade. In
// the other case it merely repeats SALDOGRADE.
QString ColunaSaldo(const FiltroInventario& f)
{
    if (f.hoje > f.data) return QStringLiteral("SALDOGRADE2");
    return f.saldoGrade ? QStringLiteral("SALDOGRADE") : QStringLiteral("SALDO");
}

QString ColunaPreco(PrecoInventario p)
{
    switch (p) {
    case PrecoInventario::Inventario: return QStringLiteral("PRECOINVENTARIO");
    case PrecoInventario::Medio: return QStringLiteral("PRECOMEDIO");
    case PrecoInventario::Custo: return QStringLiteral("PRECOCUSTO");
    case PrecoInventario::Compra: return QStringLiteral("PRECOCOMPRA");
    case PrecoInventario::Venda: return QStringLiteral("PRECOVENDA");
    }
    // Reached only by a value outside the enumeration; it keeps the SQL valid by using the
    // inventory price.
    return QStringLiteral("PRECOINVENTARIO");
}

QString LegendaPreco(PrecoInventario p)
{
    // Indexed by the enumeration's number, so the order of the legends must follow the order of
    // PrecoInventario, and a new price kind needs its legend at the same position.
    const char* const legendas[] = {"Preço", "Preço Médio", "Preço Custo", "Preço Compra", "Preço Venda"};
    return QString::fromUtf8(legendas[int(p)]);
}

// Builds two statements, one inside the other. The inner one computes the balance at the date and
// the printed code, filters the products and orders them; the outer one multiplies balance by
// price into CSALDO and filters on the balance. The nesting lets the outer WHERE use SALDOGRADE2
// by name, which a computed column doesn't allow at its own level.
std::unique_ptr<DataSet> AbreInventario(const FiltroInventario& f)
{
    QVariantMap valores;
    QString saldo2 = QStringLiteral("MER.SALDOGRADE");
    if (f.hoje > f.data) {
        // The sum of the stock lines up to the date, signed as the balance procedures sign them
        // (the lines of the product balance, undated ones too, or the dated lines of the grade
        // balances), empty when no line counts: the product's stored sums of its lines
        // (ENS_SOMA_ITENS, folded first, and the changes not folded yet) less its lines dated
        // after the date, both read through the product's keys. Whether a line counts up to the
        // date is asked of the dated lines first and only then of the undated ones: each question
        // is one range of the product-and-date index (asked at once, the engine read both ranges
        // for every product).
        ConsolidaSomasDosItens();
        // The sign column and the sum column must be of the same kind, both grade or both product,
        // or the later lines taken off would not match the sums they are taken from.
        const QString sinal = f.saldoGrade ? QStringLiteral("SINALGRADE") : QStringLiteral("SINALSALDO");
        const QString soma = f.saldoGrade ? QStringLiteral("SOMAGRADE") : QStringLiteral("SOMASALDO");
        // Only %1 is filled here; %2 stays open so that the same question can be asked below for
        // the dated and for the undated lines.
        const QString conta = QStringLiteral("EXISTS(SELECT 1 FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MERCADORIA = MER.CODIGO AND I.%1 <> 0 "
                                             "AND I.QUANTIDADE IS NOT NULL AND I.DTMOVIMENTO %2)")
                                  .arg(sinal);
        QString contaAteAData = conta.arg(QStringLiteral("<= :DT"));
        if (!f.saldoGrade) contaAteAData += QStringLiteral(" OR ") + conta.arg(QStringLiteral("IS NULL"));
        // Works back from the present: with stored sums of 10, unfolded changes of 3 and later
        // lines adding up to 4, the balance at the date is 10 + 3 - 4 = 9. Each COALESCE keeps a
        // missing part from turning the whole result null; null is left to mean that no line
        // counts up to the date.
        saldo2 = QStringLiteral(
                     "IIF(%3, "
                     "COALESCE((SELECT S.%2 FROM ENS_SOMA_ITENS S WHERE S.ID_MERCADORIA = MER.CODIGO), 0) "
                     "+ COALESCE((SELECT SUM(V.%2) FROM ENS_SOMA_ITENS_MOV V WHERE V.ID_MERCADORIA = MER.CODIGO), 0) "
                     "- COALESCE((SELECT SUM(I.QUANTIDADE * I.%1) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MERCADORIA = MER.CODIGO "
                     "AND I.%1 <> 0 AND I.DTMOVIMENTO > :DT), 0), NULL)")
                     .arg(sinal, soma, contaAteAData);
        valores.insert(QStringLiteral("DT"), f.data);
    }
    const QString codigo2 = expressaoCodigo2();
    QString interno = QStringLiteral(
                          "SELECT MER.CODIGO, MER.CODIGO_PADRAO, MER.DESCRICAO, MER.FORNECEDOR, MER.FABRICANTE, MER.GRUPO, MER.SUBGRUPO, "
                          "MER.SALDO, MER.SALDOGRADE, MER.PRECOVENDA, MER.PRECOCUSTO, MER.UNIDADE, MER.APLICACAO, MER.PRECOCOMPRA, "
                          "MER.PRECOMEDIO, MER.PRECOINVENTARIO, MER.ALIQUOTA, MER.NOMEALIQUOTA, MER.ABREVIACAOALIQ, MER.PREFIXO, "
                          "MER.SUFIXO, MER.TIPO_CODIGO, ") +
                      saldo2 + QStringLiteral(" AS SALDOGRADE2, CAST(") + codigo2 +
                      QStringLiteral(" AS VARCHAR(35)) AS CODIGO2, (SELECT FIRST 1 CAST(CM.CODIGO AS VARCHAR(8)) FROM EST_CODIGOMERCADORIA CM "
                                     "WHERE CM.ID_MERCADORIA = MER.CODIGO AND CM.CODTIPOCODIGOMERCADORIA = :TIPONCM) AS NCM "
                                     "FROM VW_MERCADORIA_CODIGO_PADRAO MER WHERE CODIGO >0");
    // The NCM is the product's code of the type named by this parameter; with 0 as the default,
    // products without a code of that type show a null.
    valores.insert(QStringLiteral("TIPONCM"), PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro(0));
    condicoesProdutos(f, interno, valores);
    if (!f.aliquota.isEmpty()) condicao(interno, valores, QStringLiteral("NOMEALIQUOTA"), QStringLiteral("ALIQUOTA"), f.aliquota);
    interno += QStringLiteral(" AND INVENTARIO = 1");
    // Ordered inside: the engine then walks the products in order (through the description or code
    // index when nothing groups them) and computes the balance at the date only for the rows it
    // hands over, so the preview opens on its first page at once; ordered outside, every product's
    // balance was computed before the first row.
    const QString ordem = colunaOrdem(f.ordem);
    if (f.agrupa == Agrupamento::GrupoSubgrupo) interno += QStringLiteral(" ORDER BY GRUPO,SUBGRUPO,") + ordem;
    else if (f.agrupa == Agrupamento::Aliquota) interno += QStringLiteral(" ORDER BY NOMEALIQUOTA,") + ordem;
    else interno += QStringLiteral(" ORDER BY ") + ordem;

    const QString saldo = ColunaSaldo(f);
    // Balance and price columns are put in by name because a marker can stand only for a value.
    // "WHERE 1 = 1" gives the balance filter something to append its " AND " to.
    QString sql = QStringLiteral(
                      "SELECT X.CODIGO, X.CODIGO_PADRAO, X.DESCRICAO, X.FORNECEDOR, X.FABRICANTE, X.GRUPO, X.SUBGRUPO, X.SALDO, "
                      "X.SALDOGRADE, X.PRECOVENDA, X.PRECOCUSTO, X.UNIDADE, X.APLICACAO, X.PRECOCOMPRA, X.PRECOMEDIO, "
                      "X.PRECOINVENTARIO, X.") +
                  saldo + QStringLiteral(" * X.") + ColunaPreco(f.preco) +
                  QStringLiteral(" AS CSALDO, X.ALIQUOTA, X.NOMEALIQUOTA, X.SALDOGRADE2, X.CODIGO2, X.NCM, X.ABREVIACAOALIQ, "
                                 "X.PREFIXO, X.SUFIXO, X.TIPO_CODIGO FROM (") +
                  interno + QStringLiteral(") X WHERE 1 = 1");
    switch (f.saldo) {
    case FiltroSaldo::Positivo: sql += QStringLiteral(" AND X.") + saldo + QStringLiteral(" > 0"); break;
    case FiltroSaldo::Negativo: sql += QStringLiteral(" AND X.") + saldo + QStringLiteral(" < 0"); break;
    // A null balance, as when no line counts up to the date, is listed as zero here. It needs its
    // own test because a comparison with null is never true, which also keeps such rows out of the
    // positive and negative lists.
    case FiltroSaldo::Zerado: sql += QStringLiteral(" AND ((X.%1 = 0) OR (X.%1 IS NULL))").arg(saldo); break;
    case FiltroSaldo::Todas: break;
    }

    auto ds = std::make_unique<DataSet>(dmSYS->SQLConn, sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) ds->setParametro(it.key(), it.value());
    ds->Open();
    const char* const legendas[][2] = {
        {"CODIGO", "Código"},           {"CODIGO_PADRAO", "Referência"}, {"DESCRICAO", "Descrição"},
        {"FORNECEDOR", "Fornecedor"},   {"FABRICANTE", "Fabricante"},    {"GRUPO", "Grupo"},
        {"SUBGRUPO", "Subgrupo"},       {"SALDO", "Saldo"},              {"SALDOGRADE", "Saldo Grade"},
        {"PRECOVENDA", "Pr.Venda"},     {"PRECOCUSTO", "Pr.Custo"},      {"UNIDADE", "Unidade"},
        {"APLICACAO", "Aplicação"},     {"PRECOCOMPRA", "Pr.Compra"},    {"PRECOMEDIO", "Pr.Médio"},
        {"PRECOINVENTARIO", "Pr.Inventário"}, {"CSALDO", "Valor Total"}, {"ALIQUOTA", "Aliquota"},
        {"NOMEALIQUOTA", "Nome Aliq."}};
    // Labels and formats are set after Open, on fields looked up by the column names of the outer
    // SELECT; a column renamed there has to be renamed here too.
    for (const auto& l : legendas) ds->FieldByName(QLatin1String(l[0])).setDisplayLabel(QString::fromUtf8(l[1]));
    // Repeats '0' once per decimal place: 2 gives "#,##0.00" and 4 gives "#,##0.0000".
    const QString casas = QStringLiteral("#,##0.") +
                          QString(PegaParametro(QStringLiteral("GE_CASAS_PC")).Inteiro(2), QLatin1Char('0'));
    for (const char* c : {"PRECOCUSTO", "PRECOMEDIO", "PRECOCOMPRA"}) ds->FieldByName(QLatin1String(c)).setDisplayFormat(casas);
    return ds;
}

// A band is known by its upper limit: 20 gives "11% a 20%" and 10 gives "1% a 10%". Numbers that
// are no band, such as 15, give an empty text.
QString TextoFaixaMarkup(int grupo)
{
    if (grupo == 0) return QStringLiteral("Markup <= 0");
    if (grupo == 160) return QStringLiteral("acima de 160%");
    if (grupo >= 10 && grupo <= 150 && grupo % 10 == 0) return QStringLiteral("%1% a %2%").arg(grupo - 9).arg(grupo);
    return QString();
}

// Sums sale and cost values per markup band, over active products for resale with a positive
// balance, in ascending order of band.
std::vector<FaixaMarkup> ResumoMarkup()
{
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT M.MARKUP_GRUPO, SUM(M.SALDOGRADE * M.PRECOVENDA), SUM(" CUSTO_VEZES("M.SALDOGRADE", "M.PRECOCUSTO") ") "
                                            "FROM VW_MERCADORIA_CODIGO_PADRAO3 M WHERE M.SALDOGRADE>0 AND (M.ATIVO IS NULL OR M.ATIVO = 1) "
                                            "AND (M.CLASSIFICACAO IS NULL OR M.CLASSIFICACAO = 'V') GROUP BY M.MARKUP_GRUPO ORDER BY 1"));
    std::vector<FaixaMarkup> faixas;
    double total = 0;
    while (q.next()) {
        // The share starts at -1, meaning not computed, because the total is known only after the
        // last row. It stays so when the total isn't positive; otherwise bands selling 300 and 100
        // get 75 and 25.
        FaixaMarkup fx{q.value(0).toInt(), TextoFaixaMarkup(q.value(0).toInt()), numero(q.value(1)), numero(q.value(2)), -1};
        total += fx.totalVenda;
        faixas.push_back(fx);
    }
    if (total > 0)
        for (FaixaMarkup& fx : faixas) fx.percentual = fx.totalVenda / total * 100;
    return faixas;
}

// Gives the last day of each month in the period, and the period's own last day even when it falls
// inside a month. From 15/01/2023 to 10/03/2023 the days are 31/01, 28/02 and 10/03. A start after
// the end, or an invalid start, gives an empty list.
QList<QDate> DiasDeFechamento(const QDate& inicio, const QDate& fim)
{
    QList<QDate> dias;
    for (QDate d = inicio; d.isValid() && d <= fim; d = d.addDays(1)) {
        const QDate seguinte = d.addDays(1);
        if (seguinte.month() != d.month() || seguinte > fim) dias << d;
    }
    return dias;
}

// Returns the report as ready text lines: heading, chosen filters, the stock value at each closing
// day, then figures (a) to (h) and a footer. The average stock (a) comes from the closing days,
// while sales, cost and profit come from one query over the period. The progress callback may be
// empty.
QStringList Rentabilidade(const FiltroRentabilidade& f, const QString& empresa, const QDate& emissao, int linhasPagina,
                          const std::function<void(const QString&)>& progresso)
{
    auto mostra = [&](const QString& s) {
        if (progresso) progresso(s);
    };
    // Money is summed and averaged exactly and rounded once, as the picture shows it; the ratios
    // below are rates (double).
    const auto dinheiro = [](const MoedaExata& v) {
        return Formato::numero(v.arredonda(2, Desempate::LongeDoZero), QStringLiteral("R$ #,##0.00"));
    };
    QStringList l;
    l << empresa;
    l << QStringLiteral("RENTABILIDADE DO ESTOQUE: ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
             f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    l << QString(80, QChar(0xBB));

    // The register conditions go into both statements; the product kinds as well, so that the
    // stock values and the sales are of the same products.
    QString filtros;
    QVariantMap valores;
    // Remembers the length of the heading, so that the dashed line is drawn only if some filter
    // printed a line.
    const int antes = int(l.size());
    // A key of zero or less means any and leaves neither condition nor line. The column name also
    // serves as marker name, which keeps the values apart since each column is used once.
    auto filtro = [&](int chave, const char* coluna, const QString& rotulo, const QString& nome) {
        if (chave <= 0) return;
        condicao(filtros, valores, QLatin1String(coluna), QLatin1String(coluna), chave);
        l << rotulo + nome;
    };
    filtro(f.grupo, "CODGRUPO", QStringLiteral("GRUPO..........: "), f.nomeGrupo);
    filtro(f.subgrupo, "CODSUBGRUPO", QStringLiteral("SUBGRUPO.......: "), f.nomeSubgrupo);
    filtro(f.fabricante, "CODFABRICANTE", QStringLiteral("FABRICANTE.....: "), f.nomeFabricante);
    filtro(f.fornecedor, "CODFORNECEDOR", QStringLiteral("FORNECEDOR.....: "), f.nomeFornecedor);
    filtro(f.classificacao1, "CODCLASSIFICACAO1", QStringLiteral("CLASSIFICACAO 1: "), f.nomeClassificacao1);
    filtro(f.classificacao2, "CODCLASSIFICACAO2", QStringLiteral("CLASSIFICACAO 2: "), f.nomeClassificacao2);
    if (f.tipo1 > 0 && f.tipo2 > 0) {
        // The parentheses hold the OR together; without them the conditions before and after it
        // would apply to only one of the two kinds.
        filtros += QStringLiteral(" AND (CODCLASSIFICACAO = :TIPO1 OR CODCLASSIFICACAO = :TIPO2) ");
        valores.insert(QStringLiteral("TIPO1"), f.tipo1);
        valores.insert(QStringLiteral("TIPO2"), f.tipo2);
        l << QStringLiteral("PRODUTO: ") + f.nomeTipo1 + QLatin1Char('/') + f.nomeTipo2;
    } else if (f.tipo1 > 0 || f.tipo2 > 0) {
        condicao(filtros, valores, QStringLiteral("CODCLASSIFICACAO"), QStringLiteral("TIPO1"), f.tipo1 > 0 ? f.tipo1 : f.tipo2);
        l << QStringLiteral("PRODUTO: ") + (f.tipo1 > 0 ? f.nomeTipo1 : f.nomeTipo2);
    }
    if (l.size() > antes) l << QString(80, QLatin1Char('-'));

    int n = 0;
    MoedaExata s;
    for (const QDate& d : DiasDeFechamento(f.inicio, f.fim)) {
        mostra(QStringLiteral("Totalizando mês/ano: ") + d.toString(QStringLiteral("MM/yyyy")) + QStringLiteral("..."));
        // A copy, so that the closing date stays out of the filter values that the sales query
        // also starts from.
        QVariantMap v = valores;
        v.insert(QStringLiteral("DT"), d);
        QSqlQuery q = executa(QStringLiteral("SELECT SUM(" CUSTO_VEZES("VG.QUANTIDADE", "VG.PRECOCUSTOATUAL") ") FROM VW_MERCADORIA_MOVIMENTO_VALOR VG "
                                             "WHERE VG.DTLANCAMENTO <= :DT AND ID_MERCADORIA >0") + filtros,
                              v);
        const MoedaExata valor = q.next() ? MoedaExataDe(q.value(0)) : MoedaExata();
        mostra(QStringLiteral("            Estoque:") + dinheiro(valor));
        l << QStringLiteral("ESTOQUE ATÉ ") + d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(": ") + dinheiro(valor);
        ++n;
        // The sum stays unrounded, although each day's line shows two decimals, so the average
        // doesn't gather rounding differences.
        s += valor;
    }
    Currency venda, custo;
    MoedaExata lucro;
    // With no closing day or a total stock of zero the sales query is skipped: sales, cost and
    // profit stay at zero and the ratios print as dashes.
    if (n > 0 && !s.isZero()) {
        mostra(QString());
        mostra(QStringLiteral("Totalizando custo e venda..."));
        QVariantMap v = valores;
        v.insert(QStringLiteral("DTI"), f.inicio);
        v.insert(QStringLiteral("DTF"), f.fim);
        // Profit is summed on its own at full precision, whereas sales and cost are rounded to
        // cents after summing. So (e) can differ by a cent from (d) less (c): sales of 10.004 and
        // cost of 4.996 print as 10.00 and 5.00, but the profit of 5.008 prints as 5.01.
        QSqlQuery q = executa(QStringLiteral("SELECT CAST(SUM(QTSAIDA * PRECOLIQUIDO) AS NUMERIC(12,2)), "
                                             "CAST(SUM(" CUSTO_VEZES("QTSAIDA", "PRECOCUSTO") ") AS NUMERIC(12,2)), "
                                             "SUM(CAST(QTSAIDA * PRECOLIQUIDO AS NUMERIC(18,8)) - " CUSTO_VEZES("QTSAIDA", "PRECOCUSTO") ") "
                                             "FROM VW_MERCADORIA_MOVIMENTO_RESUMO "
                                             "WHERE DTFECHAMENTO IS NOT NULL AND TIPOPS IS NOT NULL AND DTFECHAMENTO BETWEEN :DTI AND :DTF") +
                                  filtros,
                              v);
        if (q.next()) {
            venda = MoedaDe(q.value(0));
            custo = MoedaDe(q.value(1));
            // With a cost of zero the whole of the sales is taken as profit, and (f) and (g) print
            // dashes.
            lucro = !custo.isZero() ? MoedaExataDe(q.value(2)) : MoedaExata(venda);
        }
    }
    // The average is kept twice: exact for printing as (a), and as a double from the sum rounded
    // to four places for the ratios.
    const MoedaExata a = n > 0 ? s.fracao(1, n) : MoedaExata();
    const double aTaxa = n > 0 ? s.arredonda(4, Desempate::Par).toDouble() / n : 0;
    const double lucroTaxa = lucro.arredonda(4, Desempate::Par).toDouble();
    // Counts the steps between the two dates, so 01/01 to 31/01 gives 30 and a single day gives 0.
    const qint64 b = f.inicio.daysTo(f.fim);
    // Figures that would divide by zero print a dash.
    const QString traco = QStringLiteral("-");
    const bool temF = !custo.isZero();
    // With an average stock of 3000, a cost of 1500 and 30 days, the stock lasts 3000 / 1500 * 30
    // = 60 days; (g) is then 360 / 60 = 6 turns, and a profit of 900 makes (h) 30%.
    const double fDias = temF ? aTaxa / custo.toDouble() * double(b) : 0;
    const auto resultado = [&](const char* rotulo, const QString& valor) {
        l << QStringLiteral(" ");
        l << QString::fromUtf8(rotulo) + valor;
    };
    resultado("(a) ESTOQUE MÉDIO....................: ", dinheiro(a));
    resultado("(b) NÚM.DIAS PERÍODO.................: ", Formato::numero(double(b), QStringLiteral("#,##0")) + QStringLiteral(" DIAS"));
    resultado("(c) CMV DO PERÍODO...................: ", dinheiro(custo));
    resultado("(d) VENDAS NO PERIODO................: ", dinheiro(venda));
    resultado("(e) LUCRO BRUTO NO PERIODO (d-c).....: ", dinheiro(lucro));
    resultado("(f) PRZ.MÉDIO ESTOCAGEM (a/c*b)......: ",
              temF ? Formato::numero(fDias, QStringLiteral("#,##0.00")) + QStringLiteral(" DIA(S)") : traco);
    // Needs its own test for zero: a one-day period has a cost but gives (f) as 0, which cannot
    // divide 360.
    resultado("(g) GIRO DO ESTOQUE (360/f)..........: ", temF && fDias != 0 ? Formato::numero(360 / fDias, QStringLiteral("#,##0.00")) : traco);
    resultado("(h) RENTABILIDADE BRUTA ESTOQUE (e/a*100): ",
              !a.isZero() ? Formato::numero(lucroTaxa / aTaxa * 100, QStringLiteral("#,##0.00")) + QLatin1Char('%') : traco);
    while (l.size() < linhasPagina - 1) l << QStringLiteral(" ");
    // The blank lines added before this bring the list to linhasPagina - 1, so the footer lands on
    // the page's last line. A list already that long gets no blanks, and the footer simply follows
    // it.
    l << QStringLiteral("Pagina: ") + QStringLiteral("1").rightJustified(3) + QString(50, QLatin1Char(' ')) + QStringLiteral("Emissao: ") +
             emissao.toString(QStringLiteral("dd/MM/yyyy"));
    return l;
}

} // namespace RelatoriosEstoque
