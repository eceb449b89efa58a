/*
 * Sums the note values of a period per brand in one grouped query and returns the rows in the
 * order the database sorted them.
 */
#include "sales/reports/VendasMarca.h"

#include "platform/core/Arredondamento.h"
#include "sales/reports/RelatorioVenda.h"

#include <QSqlQuery>

namespace VendasMarca {

std::vector<Linha> Totais(const QDate& inicio, const QDate& fim)
{
    // The LEFT JOIN keeps notes with no matching brand, whose NULL name becomes an empty text
    // below. Equal totals are ordered by name.
    ConsultaSql c(QStringLiteral(
        "SELECT B.NOME, SUM(CAST(NT.VALORNOTA AS NUMERIC(18,2))) FROM VW_NOTAFISCAL NT "
        "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = NT.ID_MOVIMENTO LEFT JOIN VCL_MARCA B ON B.CODMARCA = M.CODMARCA "
        "WHERE NT.TIPO = 'ORCAMENTO' AND NOT NT.DTFECHAMENTO IS NULL AND NT.TIPO_O <> 'S' AND NT.TIPOPS = 'P' "
        "GROUP BY B.NOME ORDER BY 2 DESC, 1"));
    RelatorioVenda::CondicaoPeriodo(c, QStringLiteral("M.DTFECHAMENTO"), inicio, fim);
    QSqlQuery q = RelatorioVenda::Abre(c);
    std::vector<Linha> linhas;
    while (q.next()) linhas.push_back({q.value(0).toString().trimmed(), MoedaDe(q.value(1))});
    return linhas;
}

} // namespace VendasMarca
