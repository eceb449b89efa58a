/*
 * Builds two consignment reports from SQL: the goods of one note that are still with the customer,
 * and the list of consignment notes not yet closed. Each builder runs its query, copies the rows
 * into an in-memory table and then places titles, fields and sums that refer to the table's
 * columns by name, so a name must agree in table, detail and totals. For a single note the header
 * is read first and handed to the goods report, whose definition is then laid out as a document.
 */
#include "sales/reports/ConsignacaoVenda.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace ConsignacaoVenda {

// The address comes from a one-row subquery, ordered by PRINCIPAL and then by code, so a customer
// with several addresses still gives one row; the left joins keep the note of a customer who has
// none. Values are read by position because three of the selected columns are called NOME.
Cabecalho LeCabecalho(int idMovimento)
{
    Cabecalho c;
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT NT.NOME, NT.NUMERO, NT.DTEMISSAO, NT.VENDEDOR, M.TERMORESPONSA, E.LOGRADOURO, B.NOME, CI.NOME, "
                                            "CI.SIGLAESTADO FROM VW_NOTAFISCAL NT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = NT.ID_MOVIMENTO "
                                            "LEFT JOIN CLF_CLIFORENDERECO E ON E.CODCLIFORENDERECO = (SELECT FIRST 1 X.CODCLIFORENDERECO "
                                            "FROM CLF_CLIFORENDERECO X WHERE X.ID_CLIFOR = NT.ID_CLIFOR ORDER BY X.PRINCIPAL DESC NULLS LAST, "
                                            "X.CODCLIFORENDERECO) LEFT JOIN CLF_BAIRRO B ON B.CODBAIRRO = E.CODBAIRRO "
                                            "LEFT JOIN CLF_CIDADE CI ON CI.CODCIDADE = E.CODCIDADE WHERE NT.ID_MOVIMENTO = ?"),
                             {idMovimento});
    // With no row for the id the texts stay empty and both dates invalid. The caller gets no other
    // sign of it, and the title prints its labels with nothing after them.
    if (!q.next()) return c;
    c.cliente = q.value(0).toString().trimmed();
    c.numero = q.value(1).toString().trimmed();
    c.acerto = c.retorno = q.value(2).toDate();
    c.atendente = q.value(3).toString().trimmed();
    c.observacoes = q.value(4).toString().trimmed();
    // The outer trim removes the joining space when the street or the district is missing.
    c.endereco = (q.value(5).toString().trimmed() + QLatin1Char(' ') + q.value(6).toString().trimmed()).trimmed();
    c.cidade = (q.value(7).toString().trimmed() + QLatin1Char(' ') + q.value(8).toString().trimmed()).trimmed();
    return c;
}

// One row per product, netted over its lines on the note. Grouping by product id as well keeps
// apart two products with the same group, code and description; the 3 in GROUP BY is the third
// selected column, the description. The order by group name keeps the rows of a group together,
// which the group header and footer rely on.
Relatorio::Definicao MercadoriasFora(int idMovimento, const Cabecalho& cab)
{
    using namespace Relatorio;
    // Goods lines: a positive quantity went out to the customer, a negative one came back.
    QSqlQuery q = ExecutaSql(
        dmSYS->SQLConn,
        QStringLiteral("SELECT G.NOME, P.CODIGO_PADRAO, COALESCE(P.DESCRICAO, MA.DESCRICAO), "
                       "SUM(CASE WHEN I.QUANTIDADE > 0 THEN I.QUANTIDADE ELSE 0 END), "
                       "SUM(CASE WHEN I.QUANTIDADE < 0 THEN -I.QUANTIDADE ELSE 0 END), "
                       "SUM(CAST(I.QUANTIDADE AS NUMERIC(18,4)) * CAST(I.VALORMERCADORIA AS NUMERIC(18,4))) "
                       "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA MA ON MA.ID_MERCADORIA = I.ID_MERCADORIA "
                       "LEFT JOIN VW_MERCADORIA_CODIGO_PADRAO P ON P.CODIGO = I.ID_MERCADORIA "
                       "LEFT JOIN EST_GRUPO G ON G.CODGRUPO = MA.CODGRUPO "
                       "WHERE I.ID_MOVIMENTO = ? AND I.TIPO IN ('M', 'A') GROUP BY G.NOME, P.CODIGO_PADRAO, 3, I.ID_MERCADORIA "
                       "HAVING SUM(I.QUANTIDADE) > 0 ORDER BY G.NOME, P.CODIGO_PADRAO"),
        {idMovimento});
    // Rows are added by position, so the values in the loop must follow this order of names.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("GRUPO"), QStringLiteral("CODIGO_PADRAO"),
                                                            QStringLiteral("MERCADORIA"), QStringLiteral("SALDO"),
                                                            QStringLiteral("VALORMERCADORIA"), QStringLiteral("VALORTOTAL")});
    while (q.next()) {
        // HAVING admits only products with a net quantity above zero, so this can divide the total
        // below: 10 out and 4 back leave 6.
        const double saldo = q.value(3).toDouble() - q.value(4).toDouble();
        // Returned lines carry negative quantities and so take their value off the sum: 10 sent
        // and 4 returned at 5.00 give 50.00 - 20.00 = 30.00.
        const Currency total = Arredonda(MoedaDe(q.value(5)), 2, Desempate::Par);
        // An average, since the lines of one product may have different prices: 2 at 10.00 and 1
        // at 11.00 total 31.00, and 31.00 / 3 gives 10.33. It is taken from the rounded total, so
        // quantity times unit value can miss the total by cents (30.99 here).
        const Currency unitario = MoedaExata(total).divide(saldo).arredonda(2, Desempate::Par);
        dados->acrescenta({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), saldo,
                           QVariant::fromValue(unitario), QVariant::fromValue(total)});
    }
    Definicao d = RelatorioVenda::NovoRelatorio(QStringLiteral("Venda Consignada"), true);
    d.dados = dados;
    // The dots pad every label to 13 characters, which lines the values up in the fixed-width font
    // used below; a new label needs the same length.
    const std::pair<const char*, QString> linhas[] = {
        {"Cliente....: ", cab.cliente}, {"Endereço...: ", cab.endereco}, {"Cidade.....: ", cab.cidade},
        {"Observações: ", cab.observacoes}, {"Consignação: ", cab.numero}, {"Dt.Acerto..: ", cab.acerto.toString(QStringLiteral("dd/MM/yyyy"))},
        {"Dt.Retorno.: ", cab.retorno.toString(QStringLiteral("dd/MM/yyyy"))}, {"Atendente..: ", cab.atendente}};
    double y = 0;
    for (const auto& [rotulo, texto] : linhas) {
        d.bandaTitulo.texto({0, y, 190, 4.5}, QString::fromUtf8(rotulo) + texto).familia(QStringLiteral("Courier New")).tamanho(9);
        y += 4.5;
    }
    // The band grows with the list: eight lines of 4.5 make 36, plus 2 of space before the
    // columns.
    d.bandaTitulo.altura = y + 2;
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, largura;
        const char* mascara;
    };
    // Each x is the previous x plus its width plus a gap of 1 (26 + 90 + 1 = 117), and the last
    // column ends at 190, where the rules end. Widening one column means moving those after it.
    const Coluna colunas[] = {{"Código", "CODIGO_PADRAO", 0, 25, ""}, {"Descrição", "MERCADORIA", 26, 90, ""},
                              {"Qte.", "SALDO", 117, 20, "#,##0.###"}, {"Vl.Unitário", "VALORMERCADORIA", 138, 25, "#,##0.00"},
                              {"Vl.Total", "VALORTOTAL", 164, 26, "#,##0.00"}};
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    for (const Coluna& c : colunas) {
        // An empty mask marks a text column, set to the left; the masked ones are numbers, set to
        // the right.
        const Alinhamento a = *c.mascara ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({c.x, 0, c.largura, 5}, QString::fromUtf8(c.titulo)).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({c.x, 0, c.largura, 4.5}, QLatin1String(c.campo), QLatin1String(c.mascara)).tamanho(8).alinha(a);
    }
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    Grupo g;
    g.campoQuebra = QStringLiteral("GRUPO");
    g.cabecalho.altura = 5;
    g.cabecalho.campo({0, 0, 120, 5}, QStringLiteral("GRUPO")).negrito().tamanho(8);
    g.rodape.altura = 6;
    g.rodape.texto({100, 0.5, 10, 5}, QStringLiteral("Qt.:")).tamanho(8);
    // Starts left of the quantity column to leave room for bigger sums, but ends at the same edge
    // (110 + 27 = 117 + 20 = 137), so the right-aligned figures stay under their column.
    g.rodape.soma({110, 0.5, 27, 5}, QStringLiteral("SALDO"), Escopo::Grupo, QStringLiteral("#,##0.###")).tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.texto({138, 0.5, 25, 5}, QStringLiteral("Total do Grupo:")).tamanho(8);
    g.rodape.soma({164, 0.5, 26, 5}, QStringLiteral("VALORTOTAL"), Escopo::Grupo, QStringLiteral("#,##0.00")).tamanho(8).alinha(Alinhamento::Direita);
    d.grupos.push_back(g);
    d.resumo.altura = 7;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    d.resumo.texto({95, 1.5, 15, 5}, QStringLiteral("Qt.Geral.:")).negrito().tamanho(8);
    d.resumo.soma({110, 1.5, 27, 5}, QStringLiteral("SALDO"), Escopo::Relatorio, QStringLiteral("#,##0.###")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.resumo.texto({138, 1.5, 25, 5}, QStringLiteral("Total Geral:")).negrito().tamanho(8);
    d.resumo.soma({164, 1.5, 26, 5}, QStringLiteral("VALORTOTAL"), Escopo::Relatorio, QStringLiteral("#,##0.00")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    return d;
}

// Splits off the last four digits: "11" and "987654321" give "(11)98765-4321". A number of four
// characters or fewer is left whole, and with both parts blank the result is empty.
QString Fone(const QString& ddd, const QString& numero)
{
    QString f;
    if (!ddd.trimmed().isEmpty()) f = QLatin1Char('(') + ddd.trimmed() + QLatin1Char(')');
    const QString n = numero.trimmed();
    if (!n.isEmpty()) f += n.size() > 4 ? n.left(n.size() - 4) + QLatin1Char('-') + n.right(4) : n;
    return f;
}

// Lists notes whose movement has no closing date, one row each: the phone subquery picks a single
// number, the principal one first. With `lojaConsignada` the balance date replaces the emission
// date in the period and in the first order, and two columns change their content.
Relatorio::Definicao ConsignadasAbertas(const FiltroAbertas& f, bool logomarca)
{
    using namespace Relatorio;
    static const char* const ordens[] = {"NT.DTEMISSAO", "NT.NOME", "NT.NUMERO", "NT.VALORNOTA", "NT.VENDEDOR"};
    static const char* const nomesOrdem[] = {"Ordem de Emissão", "Ordem de Nome do Cliente", "Ordem de Nº da Nota",
                                             "Ordem de Valor da Nota", "Ordem de Vendedor"};
    // The index reaches two arrays of five entries, so a value outside 0 to 4 is pulled to the
    // nearest end. The column goes into the SQL as text because ORDER BY cannot take a column name
    // as a bound value.
    const int ordem = std::clamp(f.ordem, 0, 4);
    const QString colunaData = f.lojaConsignada ? QStringLiteral("NT.DTBALANCO") : QStringLiteral("NT.DTEMISSAO");
    ConsultaSql c(QStringLiteral(
        "SELECT NT.DTEMISSAO, NT.NUMERO, NT.NOME, NT.VALORNOTA, MOV.COMPRADOR, NT.VENDEDOR, CPG.NOME, NT.DTBALANCO, NT.BALANCO, "
        "TP.DDD, TP.NUMERO FROM VW_NOTAFISCAL NT LEFT JOIN ENS_MOVIMENTO MOV ON MOV.ID_MOVIMENTO = NT.ID_MOVIMENTO "
        "LEFT JOIN GER_CONDICAOPAGAMENTO CPG ON CPG.CODCONDICAOPAGAMENTO = MOV.CODCONDICAOPAGAMENTO "
        "LEFT JOIN CLF_TELEFONE TP ON TP.CODTELEFONE = (SELECT FIRST 1 T.CODTELEFONE FROM CLF_TELEFONE T WHERE T.ID_CLIFOR = NT.ID_CLIFOR "
        "ORDER BY CASE WHEN T.PRINCIPAL = 'S' THEN 0 ELSE 1 END, T.CODTELEFONE) "
        "WHERE NT.TIPO = 'ORCAMENTO' AND MOV.DTFECHAMENTO IS NULL ORDER BY %1, NT.ID_MOVIMENTO")
                      .arg(ordem == 0 ? colunaData : QLatin1String(ordens[ordem])));
    c.onde(QStringLiteral("MOV.CODTIPONOTA = :CONSIGNADA"), {{QStringLiteral("CONSIGNADA"), PegaParametroInteiro(QStringLiteral("VE_NOTA_CONSIGNADA"))}});
    RelatorioVenda::CondicaoPeriodo(c, colunaData, f.inicio, f.fim, true);
    // Any value other than 0 or 1 adds no condition, which is how 2 lists settled and open notes
    // alike.
    if (f.situacao == 0) c.onde(QStringLiteral("NT.DT_ENCERRAMENTO IS NULL"));
    if (f.situacao == 1) c.onde(QStringLiteral("NOT NT.DT_ENCERRAMENTO IS NULL"));
    QSqlQuery q = RelatorioVenda::Abre(c);
    // COLUNA6 and COLUNA7 have neutral names because they hold the seller and the payment
    // condition, or the balance date and the balance, depending on `lojaConsignada`. The headings
    // and the mask chosen further down must switch on the same flag.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DTEMISSAO"), QStringLiteral("NUMERO"), QStringLiteral("NOME"),
                                                            QStringLiteral("VALORNOTA"), QStringLiteral("COMPRADOR"), QStringLiteral("COLUNA6"),
                                                            QStringLiteral("COLUNA7"), QStringLiteral("FONE")});
    while (q.next())
        dados->acrescenta({q.value(0).toDate(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                           QVariant::fromValue(MoedaDe(q.value(3))), q.value(4).toString().trimmed(),
                           f.lojaConsignada ? QVariant(q.value(7).toDate()) : QVariant(q.value(5).toString().trimmed()),
                           (f.lojaConsignada ? q.value(8) : q.value(6)).toString().trimmed(),
                           Fone(q.value(9).toString(), q.value(10).toString())});
    // Only the first order depends on the flag, so only its name is replaced; the title then
    // states the order the query really used.
    const QString nomeOrdem = ordem == 0 && f.lojaConsignada ? QStringLiteral("Ordem de Vencimento do Balanço") : QString::fromUtf8(nomesOrdem[ordem]);
    Definicao d = RelatorioVenda::NovoRelatorio(QStringLiteral("Relatório das Vendas Consignadas - ") + nomeOrdem, logomarca);
    d.dados = dados;
    struct Coluna {
        QString titulo, campo;
        double largura;
        QString mascara;
    };
    std::vector<Coluna> colunas = {{QStringLiteral("Data"), QStringLiteral("DTEMISSAO"), 16, QStringLiteral("dd/mm/yy")},
                                   {QStringLiteral("Número"), QStringLiteral("NUMERO"), 16, {}},
                                   {QStringLiteral("Cliente"), QStringLiteral("NOME"), 45, {}},
                                   {QStringLiteral("Valor"), QStringLiteral("VALORNOTA"), 20, QStringLiteral("#,##0.00")},
                                   {QStringLiteral("Comprador"), QStringLiteral("COMPRADOR"), 24, {}},
                                   {f.lojaConsignada ? QStringLiteral("Dt.Balanço") : QStringLiteral("Vendedor"), QStringLiteral("COLUNA6"), 20,
                                    f.lojaConsignada ? QStringLiteral("dd/mm/yy") : QString()},
                                   {f.lojaConsignada ? QStringLiteral("Balanço") : QStringLiteral("Tipo"), QStringLiteral("COLUNA7"), 20, {}},
                                   {QStringLiteral("Fone"), QStringLiteral("FONE"), 22, {}}};
    // The widths with their seven gaps add up to 190 (183 + 7). This call comes before the loop
    // because the positions are worked out from the widths it leaves in the vector.
    RelatorioVenda::CabeNaPagina(colunas);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 4.5;
    double x = 0, xValor = 0, largValor = 0;
    for (const Coluna& col : colunas) {
        const Alinhamento a = col.campo == QLatin1String("VALORNOTA") ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({x, 0, col.largura, 5}, col.titulo).negrito().tamanho(8).alinha(a);
        d.detalhe.campo({x, 0, col.largura, 4.5}, col.campo, col.mascara).tamanho(7).alinha(a);
        // Keeps the place of the value column so that the grand total prints under it, whatever
        // the widths are.
        if (col.campo == QLatin1String("VALORNOTA")) xValor = x, largValor = col.largura;
        x += col.largura + 1;
    }
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    d.resumo.altura = 7;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    // The label fills the space to the left of the value column, so it depends on that column not
    // being the first.
    d.resumo.texto({0, 1.5, xValor, 5}, QStringLiteral("Total das Vendas:")).negrito().tamanho(8);
    d.resumo.soma({xValor, 1.5, largValor, 5}, QStringLiteral("VALORNOTA"), Escopo::Relatorio, QStringLiteral("#,##0.00"))
        .negrito().tamanho(8).alinha(Alinhamento::Direita);
    return d;
}

Relatorio::Documento DocumentoMercadoriasFora(int idMovimento)
{
    // A note whose goods all came back prints its header and zero totals.
    return Relatorio::diagrama(MercadoriasFora(idMovimento, LeCabecalho(idMovimento)));
}

} // namespace ConsignacaoVenda
