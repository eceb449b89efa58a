/*
 * Adds up what a service order's trips and crew days cost, with one pass over each of two queries.
 * The queries already carry every row's cost rounded to the cent, so the totals equal the sum of
 * the rows as listed. Worked time is summed in whole minutes, and nothing is written.
 */
#include "sales/TransporteNota.h"

#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"

#include <QSqlQuery>

// A null time column arrives as an invalid QTime and counts as 0; 08:30 gives 510.
int HoraParaMinutos(const QTime& hora) { return hora.isValid() ? hora.hour() * 60 + hora.minute() : 0; }

// Hours do not wrap at a day: 1500 minutes give "25:00".
QString MinutosParaHora(int minutos)
{
    int horas = 0;
    while (minutos > 59) {
        minutos -= 60;
        ++horas;
    }
    return QStringLiteral("%1:%2").arg(horas, 2, 10, QLatin1Char('0')).arg(minutos, 2, 10, QLatin1Char('0'));
}

// The outer joins keep a trip without vehicle or driver, at cost 0. STATUS is coalesced because a
// null compared with 'E' is unknown and would drop the row.
const QString SqlViagensNota = QStringLiteral(
    "SELECT T.ID_MOVIMENTO_TRANSPORTE, T.DATA_TRANSPORTE, T.PLACA, G.MODELO, F.NOME AS MOTORISTA, T.KM_INICIAL, T.KM_FINAL, "
    "T.TOTAL_KM_RODADO, T.HORA_INICIAL, T.HORA_FINAL, T.LOCAL_ABASTECIMENTO, T.QUANTIDADE_LITROS, T.VALOR_TOTAL, T.EQUIPE, "
    "CAST(COALESCE(T.TOTAL_KM_RODADO, 0) * COALESCE(G.CUSTO_KM_RODADO, 0) AS NUMERIC(15,2)) AS CUSTOKMRODADO "
    "FROM ENS_MOVIMENTO_TRANSPORTE T LEFT JOIN GUI_VEICULOSSERVICO G ON G.CODVEICULOPRESTACAOSERVICO = T.CODVEICULOPRESTACAOSERVICO "
    "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = T.CODMOTORISTA "
    "WHERE T.ID_MOVIMENTO = :ID AND COALESCE(T.STATUS, '') <> 'E' ORDER BY T.DATA_TRANSPORTE DESC, T.ID_MOVIMENTO_TRANSPORTE DESC");

const QString SqlEquipeNota = QStringLiteral(
    "SELECT E.ID_TRANSPORTE_EQU, E.DATA, F.NOME AS FUNCIONARIO, E.HR_INICIAL1, E.HR_FINAL1, E.HR_INICIAL2, E.HR_FINAL2, "
    "E.TOTAL_HORAS_TRABALHADAS, E.HORA_DECIMAL, E.ALMOCO, E.JANTA, E.HOSPEDAGEM, E.VALOR_ALMOCO, E.VALOR_JANTA, E.VALOR_HOSPEDAGEM, "
    "CAST(COALESCE(F.CUSTO_HOMEM_HORA, 0) * COALESCE(E.HORA_DECIMAL, 0) AS NUMERIC(15,2)) AS CUSTOHOMEMHORA "
    "FROM ENS_TRANSPORTE_EQUIPE E LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = E.ID_FUNCIONARIO "
    "WHERE E.ID_MOVIMENTO = :ID AND COALESCE(E.STATUS, '') <> 'E' ORDER BY E.DATA, E.ID_TRANSPORTE_EQU");

TotaisTransporte TotaisTransporteNota(int idMovimento)
{
    TotaisTransporte t;
    // The value is bound by position, so the named parameter becomes "?"; one value is enough
    // because :ID occurs once in each text.
    QSqlQuery v = dmSYS->Executa(QString(SqlViagensNota).replace(QStringLiteral(":ID"), QStringLiteral("?")), {idMovimento});
    while (v.next()) {
        t.km += v.value(QStringLiteral("TOTAL_KM_RODADO")).toLongLong();
        t.custoKm += MoedaDe(v.value(QStringLiteral("CUSTOKMRODADO")));
    }
    QSqlQuery e = dmSYS->Executa(QString(SqlEquipeNota).replace(QStringLiteral(":ID"), QStringLiteral("?")), {idMovimento});
    while (e.next()) {
        ++t.linhasEquipe;
        t.minutos += HoraParaMinutos(e.value(QStringLiteral("TOTAL_HORAS_TRABALHADAS")).toTime());
        t.custoHora += MoedaDe(e.value(QStringLiteral("CUSTOHOMEMHORA")));
        t.almoco += MoedaDe(e.value(QStringLiteral("VALOR_ALMOCO")));
        t.janta += MoedaDe(e.value(QStringLiteral("VALOR_JANTA")));
        t.hospedagem += MoedaDe(e.value(QStringLiteral("VALOR_HOSPEDAGEM")));
    }
    return t;
}
