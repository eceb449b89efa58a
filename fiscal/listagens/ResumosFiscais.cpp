/*
 * Totals a period's notes in the database, by the CFOP of their items or by client, and copies the
 * grouped rows into vectors. Both functions query through dmSYS, which must exist first. A period
 * without notes gives an empty vector.
 */
#include "fiscal/listagens/ResumosFiscais.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"

#include <QSqlQuery>

namespace ResumosFiscais {

std::vector<LinhaCFOP> ResumoCFOP(const QDate& inicio, const QDate& fim, bool porEmissao)
{
    // A column name can't be bound like the dates, so it is joined into the text.
    const QString data = porEmissao ? QStringLiteral("MOV.DTEMISSAO") : QStringLiteral("MOV.DTENTRADA");
    // A note with mixed items counts under several CFOPs. The IS NULL test keeps notes without
    // status, which <> alone would drop.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CF.CFOP, CF.NATUREZA, SUM(I.VALORTOTAL) FROM ENS_MOVIMENTO MOV "
                                                "LEFT JOIN ENS_ITENSMOVIMENTO I ON I.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
                                                "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP "
                                                "WHERE MOV.CODTIPONOTA IS NOT NULL AND (MOV.STATUS <> 'E' OR MOV.STATUS IS NULL) AND ") +
                                     data + QStringLiteral(" BETWEEN ? AND ? GROUP BY CF.CFOP, CF.NATUREZA ORDER BY CF.CFOP, CF.NATUREZA"),
                                 {inicio, fim});
    std::vector<LinhaCFOP> r;
    while (q.next()) r.push_back({q.value(0).toString(), q.value(1).toString(), MoedaDe(q.value(2))});
    return r;
}

std::vector<LinhaCliente> NotasPorCliente(const QDate& inicio, const QDate& fim)
{
    const int tipoEntrada = PegaParametroInteiro(QStringLiteral("ES_TIPO_NFENTRADA"));
    // Grouping by ID_CLIFOR too keeps clients of the same name on separate rows.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT ID_CLIFOR, NOME, SUM(CASE WHEN TIPO = 'ENTRADA' THEN VALORNOTA ELSE 0 END), "
                       "SUM(CASE WHEN TIPO = 'SAIDA' THEN VALORNOTA ELSE 0 END) FROM VW_NOTAFISCAL "
                       "WHERE DTEMISSAO BETWEEN ? AND ? AND ((TIPO = 'ENTRADA' AND CODTIPONOTA = ?) OR (TIPO = 'SAIDA' AND BXSALDO = 'S')) "
                       "GROUP BY ID_CLIFOR, NOME ORDER BY NOME"),
        {inicio, fim, tipoEntrada});
    std::vector<LinhaCliente> r;
    while (q.next()) {
        LinhaCliente l{q.value(1).toString(), MoedaDe(q.value(2)), MoedaDe(q.value(3)), {}};
        // Negative when exits exceed entries: 100 in and 150 out give -50.
        l.saldo = l.entrada - l.saida;
        r.push_back(l);
    }
    return r;
}

} // namespace ResumosFiscais
