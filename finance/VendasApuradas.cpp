/*
 * Sums the closed sale notes of a period with a single SELECT whose text depends on the three
 * flags. The inner query groups the notes by month, kind and payment condition; the outer one
 * drops the kinds that do not sell and folds the conditions into two plans. Columns that were not
 * asked for are replaced by zeros, so the rows are read by the same positions whatever the flags.
 */
#include "finance/VendasApuradas.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"

#include <QSqlQuery>

namespace VendasApuradas {

// A condition with one instalment and an interval of 0 is "A VISTA"; one instalment at an interval
// of 30 is "A PRAZO". A condition code not found in its table also gives "A VISTA". A month and
// plan without notes has no row.
QList<Soma> Somas(const QDate& inicio, const QDate& fim, bool porEmissao, bool servicos, bool custoTerceiros)
{
    // The chosen date serves both the filter and the month. DTFECHAMENTO must be filled in either
    // mode, so a note emitted but still open stays out.
    const QString data = porEmissao ? QStringLiteral("DTEMISSAO") : QStringLiteral("DTFECHAMENTO");
    // Each fragment ends in a comma because it is pasted before the next column. The OS alias
    // exists only through the join added under the same flag, so the two must change together.
    const QString colunasServico =
        servicos ? QStringLiteral("SUM(COALESCE(OS.VALORSERVICO, 0) - COALESCE(OS.VALORDESCONTOSERVICO, 0)) AS SERVICO, "
                                  "SUM(COALESCE(OS.VALOREXTERNO, 0)) AS EXTERNO, SUM(COALESCE(OS.VALORCONSUMO, 0)) AS CONSUMO, ")
                 : QStringLiteral("0 AS SERVICO, 0 AS EXTERNO, 0 AS CONSUMO, ");
    // A subselect per note, because joining the service lines would repeat the note's row and
    // multiply its sale value. It takes both flags to be read.
    const QString custoServico =
        servicos && custoTerceiros
            ? QStringLiteral("SUM((SELECT CAST(COALESCE(SUM(S.PRECOCUSTO), 0) AS NUMERIC(15,2)) FROM ENS_SERVICOSOS S WHERE S.ID_MOVIMENTO = M.ID_MOVIMENTO)) "
                             "AS CUSTOSERVICO, ")
            : QStringLiteral("0 AS CUSTOSERVICO, ");
    // The notes are summed by month, kind and payment condition first (a few rows), and those sums
    // are then told apart by the kind and the condition, so the kind and condition are read once
    // per pair instead of once per note.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT X.MES, IIF(CP.CODCONDICAOPAGAMENTO IS NULL OR (CP.PARCELAS = 1 AND CP.INTERVALO = 0), 'A VISTA', 'A PRAZO'), "
                       "SUM(X.SERVICO), SUM(X.EXTERNO), SUM(X.CONSUMO), SUM(X.CUSTOSERVICO), SUM(X.VENDA), SUM(X.CUSTO) "
                       "FROM (SELECT EXTRACT(MONTH FROM M.%1) AS MES, M.CODTIPONOTA, M.CODCONDICAOPAGAMENTO, %2%3"
                       "SUM(COALESCE(M.VALORMERCADORIAS, 0) - COALESCE(M.VALORDESCONTO, 0) + COALESCE(M.VALORACRESCIMO, 0)) AS VENDA, "
                       "SUM(CAST(COALESCE(C.CUSTOITENS, 0) AS NUMERIC(15,2))) AS CUSTO "
                       "FROM ENS_MOVIMENTO M LEFT JOIN ENS_MOVIMENTO_CUSTO C ON C.ID_MOVIMENTO = M.ID_MOVIMENTO "
                       "%4"
                       "WHERE M.%1 BETWEEN ? AND ? AND M.TIPO = '3' AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
                       "AND M.DTFECHAMENTO IS NOT NULL GROUP BY 1, 2, 3) X "
                       "LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = X.CODTIPONOTA "
                       "LEFT JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = X.CODCONDICAOPAGAMENTO "
                       "WHERE T.VENDA IS NULL OR T.VENDA IN ('V', 'S') GROUP BY 1, 2 ORDER BY 1, 2")
            .arg(data, colunasServico, custoServico,
                 servicos ? QStringLiteral("LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = M.ID_MOVIMENTO ") : QString()),
        {inicio, fim});
    QList<Soma> r;
    while (q.next()) {
        Soma s;
        s.mes = q.value(0).toInt();
        s.plano = q.value(1).toString().trimmed();
        // Positions follow the outer SELECT, so a column added there shifts the ones read after
        // it.
        s.servico = MoedaDe(q.value(2));
        s.externo = MoedaDe(q.value(3));
        s.consumo = MoedaDe(q.value(4));
        s.custoServico = MoedaDe(q.value(5));
        s.venda = MoedaDe(q.value(6));
        s.custo = MoedaDe(q.value(7));
        r << s;
    }
    return r;
}

} // namespace VendasApuradas
