/*
 * Builds the contract listing in two stages: Carrega reads the filtered contracts into a table in
 * memory and counts the distinct customer names, then Definicao lays out a report over that table.
 * The column names in Colunas tie the two together, as the layout finds its values by them. Both
 * stages should get the same filter: the first uses its criteria and order, the second its choice
 * of columns and totals.
 */
#include "verticals/support/RelacaoContratos.h"

#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Currency.h"
#include "platform/report/Formato.h"

#include <QSqlQuery>

namespace RelacaoContratos {

using namespace Relatorio;

namespace {

// The order must match the values appended in Carrega. The first eleven follow the SELECT;
// SOFTWARE2 is joined from the software's name and version, and VLRACUM is calculated.
const QStringList Colunas = {QStringLiteral("NOME"),       QStringLiteral("NOMEFANTASIA"), QStringLiteral("EMAIL"),
                             QStringLiteral("DTINI"),      QStringLiteral("DTFIM"),        QStringLiteral("TCONTRATO"),
                             QStringLiteral("TIPOCONTRATO"), QStringLiteral("VALOR"),      QStringLiteral("CUSTO"),
                             QStringLiteral("DTREAJUSTE"), QStringLiteral("INDICE"),       QStringLiteral("SOFTWARE2"),
                             QStringLiteral("VLRACUM")};

// Shared by the listing and the customer count so that both see the same contracts. The software
// row is matched by customer and software; since the condition added later requires SF.ATIVO =
// 'S', a contract without such a row drops out despite the outer join.
const QString Juncao = QStringLiteral(
    " FROM SFT_CLIFORCONTRATO S"
    " LEFT OUTER JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = S.ID_CLIFOR"
    " LEFT OUTER JOIN SFT_CLIFORSOFTWARE SF ON SF.ID_CLIFOR = S.ID_CLIFOR AND SF.CODSOFTWARE = S.CODSOFTWARE");

} // namespace

Dados Carrega(const Filtro& f)
{
    const int categoriaContrato = PegaParametroInteiro(QStringLiteral("SF_CATEGORIA"));
    // For the contract-customer category only active contracts are listed; for another category,
    // or none chosen, inactive ones come too. A NULL in S.ATIVO matches neither form.
    QString onde = f.categoria > 0 && f.categoria == categoriaContrato
                       ? QStringLiteral(" WHERE SF.ATIVO = 'S' AND S.ATIVO = 1")
                       : QStringLiteral(" WHERE SF.ATIVO = 'S' AND (S.ATIVO = 0 OR S.ATIVO = 1)");
    QVariantList valores;
    // Each condition appends its placeholder and its value together, which keeps the two in the
    // same order.
    if (f.tipoContrato > 0) {
        onde += QStringLiteral(" AND S.CODTIPOCONTRATO = ?");
        valores << f.tipoContrato;
    }
    if (f.categoria > 0) {
        onde += QStringLiteral(" AND CLF.CODCATEGORIA = ?");
        valores << f.categoria;
    }
    // Indexed by f.ordem without a range check, so the enum's values must stay 0 to 2 in step with
    // this array. Sorting by trade name adds the name, which keeps customers who share a trade
    // name apart; the contract code added below settles the remaining ties.
    static const char* const ordens[] = {"CLF.NOME", "2, CLF.NOME", "S.VALOR"};   // 2 = the trade name
    const QString sql =
        QStringLiteral("SELECT CLF.NOME, COALESCE(NULLIF(TRIM(JUR.NOMEFANTASIA), ''), CLF.NOME) AS NOMEFANTASIA, CLF.EMAIL, S.DTINI, "
                       "S.DTFIM, TC.NOME AS TCONTRATO, CAST(CASE WHEN S.AGRUPAR = 0 THEN 'SEPARADO' WHEN S.AGRUPAR = 1 THEN 'AGRUPADO' END AS VARCHAR(8)), "
                       "S.VALOR, S.CUSTO, S.DTREAJUSTE, IR.NOME AS INDICE, TS.NOME, SF.VERSAO") +
        Juncao +
        QStringLiteral(" LEFT OUTER JOIN SFT_TIPOCONTRATO TC ON TC.CODTIPOCONTRATO = S.CODTIPOCONTRATO"
                       " LEFT OUTER JOIN SFT_INDICE IR ON IR.CODINDICE = S.CODINDICE"
                       " LEFT OUTER JOIN CLF_PESSOAJURIDICA JUR ON JUR.ID_CLIFOR = S.ID_CLIFOR"
                       " LEFT OUTER JOIN SFT_SOFTWARE TS ON TS.CODSOFTWARE = SF.CODSOFTWARE") +
        onde + QStringLiteral(" ORDER BY ") + QLatin1String(ordens[int(f.ordem)]) + QStringLiteral(", S.CODCONTRATO");
    Dados d;
    d.linhas = std::make_shared<TabelaMemoria>(Colunas);
    QSqlQuery q = dmSYS->Executa(sql, valores);
    QString cliente;
    Currency acumulado;
    while (q.next()) {
        // the accumulated value restarts with each customer's run of contracts
        const QString nome = q.value(0).toString();
        // Contracts of 100.00 and 50.00 for one customer followed by 80.00 for the next give
        // 100.00, 150.00 and 80.00.
        if (nome != cliente) acumulado = Currency();
        cliente = nome;
        acumulado += Formato::comoCurrency(q.value(7));
        const QString software = (q.value(11).toString().trimmed() + QLatin1Char(' ') + q.value(12).toString()).left(65);
        d.linhas->acrescenta({nome, q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7), q.value(8),
                              q.value(9), q.value(10), software, QVariant::fromValue(acumulado)});
    }
    // A customer with several contracts fills several rows, so the names are counted apart. This
    // query has only the tables of Juncao: a filter on the contract type's or index's own table
    // would need its join moved there, or the count would fail.
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT COUNT(DISTINCT CLF.NOME)") + Juncao + onde, valores);
    if (n.next()) d.clientes = n.value(0).toInt();
    return d;
}

Relatorio::Definicao Definicao(const Dados& d, const Filtro& f)
{
    Relatorio::Definicao def = ModeloRelatorio::Novo(QStringLiteral("Relação dos Clientes"), false);
    def.titulo = QStringLiteral("Relação dos Serviços");
    def.dados = d.linhas;
    const double w = ModeloRelatorio::Largura(def);
    std::vector<ModeloRelatorio::Coluna> colunas = {{"DTINI", "Início", 18, "dd/mm/yyyy"},
                                                    {"DTFIM", "Fim", 18, "dd/mm/yyyy"},
                                                    {"TCONTRATO", "Tipo Contrato", 30},
                                                    {"TIPOCONTRATO", "Tipo Boleta", 19},
                                                    {"VALOR", "Valor", 20, "#,##0.00", Alinhamento::Direita},
                                                    {"CUSTO", "Custo", 20, "#,##0.00", Alinhamento::Direita}};
    // Both variants take the same room: 45 for the software, or 18 plus 27 for the adjustment date
    // and index. With 125 for the fixed columns and 20 for the accumulated value, either layout is
    // 190 wide.
    if (f.softwareVersao) {
        colunas.push_back({"SOFTWARE2", "Software/Versão", 45, "", Alinhamento::Centro});
    } else {
        colunas.push_back({"DTREAJUSTE", "Reajuste", 18, "dd/mm/yyyy", Alinhamento::Centro});
        colunas.push_back({"INDICE", "Índice Reajuste", 27});
    }
    colunas.push_back({"VLRACUM", "Vlr.Acum", 20, "#,##0.00", Alinhamento::Direita});
    ModeloRelatorio::Colunas(def, colunas);

    Grupo g;
    // Breaks on the same name that restarts the accumulated value in Carrega, so each header
    // stands over one running sum. Changing one means changing the other.
    g.campoQuebra = QStringLiteral("NOME");
    g.cabecalho.altura = 6;
    g.cabecalho.campo({0, 0.5, 70, 5}, QStringLiteral("NOMEFANTASIA")).negrito().tamanho(9);
    g.cabecalho.campo({72, 0.5, 70, 5}, QStringLiteral("NOME")).tamanho(9);
    // The last field stretches to the usable width, whatever the model gives.
    g.cabecalho.campo({144, 0.5, w - 144, 5}, QStringLiteral("EMAIL")).tamanho(8);
    def.grupos.push_back(std::move(g));

    if (f.totalizar) {
        def.resumo.altura = 8;
        def.resumo.linha({0, 0.5}, {w, 0.5});
        const QString clientes = QString::number(d.clientes);
        def.resumo.texto({0, 2, 45, 5}, QStringLiteral("Contratos: ") + clientes).negrito().tamanho(9);
        def.resumo.texto({46, 2, 22, 5}, QStringLiteral("Valor Total:")).negrito().tamanho(9);
        def.resumo.soma({68, 2, 24, 5}, QStringLiteral("VALOR"), Escopo::Relatorio, QStringLiteral("#,##0.00")).tamanho(9).alinha(Alinhamento::Direita);
        def.resumo.texto({96, 2, 14, 5}, QStringLiteral("Custo:")).negrito().tamanho(9);
        def.resumo.soma({110, 2, 24, 5}, QStringLiteral("CUSTO"), Escopo::Relatorio, QStringLiteral("#,##0.00")).tamanho(9).alinha(Alinhamento::Direita);
        def.resumo.texto({138, 2, 14, 5}, QStringLiteral("Saldo:")).negrito().tamanho(9);
        // Worked out when the summary is printed, because the report's sums are complete only
        // then: 1,000.00 of value and 300.00 of cost show 700.00.
        def.resumo.expressao({152, 2, w - 152, 5}, [](const Contexto& c) {
            return Formato::valor(QVariant::fromValue(c.soma(QStringLiteral("VALOR"), Escopo::Relatorio) -
                                                      c.soma(QStringLiteral("CUSTO"), Escopo::Relatorio)),
                                  QStringLiteral("#,##0.00"));
        }).negrito().tamanho(9).alinha(Alinhamento::Direita);
    }
    return def;
}

} // namespace RelacaoContratos
