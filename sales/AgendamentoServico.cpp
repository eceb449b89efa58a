/*
 * Proposes and records the next service for the vehicle on a note. PreparaAgendamento gathers the
 * vehicle, phone and monthly average but leaves the date empty; DataProximoServico works that date
 * out from the average, and GravaAgendamento inserts the completed appointment. The date
 * calculation uses no database.
 */
#include "sales/AgendamentoServico.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

// With 10000 km at 1500 km a month, m is 6.67: an interval of 12 months gives today + 6 months,
// the fraction being dropped, while an interval of 3 months comes first and gives today + 3.
QDate DataProximoServico(const QDate& hoje, int meses, int km, double mediaKmMes)
{
    // Both must be positive: a zero average would divide by zero, and zero kilometres would
    // propose today.
    if (mediaKmMes > 0 && km > 0) {
        const double m = km / mediaKmMes;
        if (meses >= m) return hoje.addMonths(int(std::trunc(m)));
    }
    return hoje.addMonths(meses);
}

DadosAgendamento PreparaAgendamento(int idMovimento, int codServico)
{
    DadosAgendamento d;
    AgendamentoServico& a = d.agendamento;
    a.codServico = codServico;
    a.idMovimento = idMovimento;
    // The LEFT JOINs keep the note's row when it has no vehicle, so the phone is still found. The
    // average is looked up by customer and plate together, and the phones are sorted by PRINCIPAL
    // descending to take the first.
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT V.PLACA, MA.NOME, MO.NOME, V.KMATUAL, M.ID_CLIFOR, "
                                                "(SELECT FIRST 1 C.MEDIAKMMES FROM VCL_CLIFORVEICULO C WHERE C.ID_CLIFOR = M.ID_CLIFOR "
                                                "AND C.PLACA = V.PLACA), "
                                                "(SELECT FIRST 1 TRIM(T.DDD) || TRIM(T.NUMERO) FROM VW_TELEFONE T WHERE T.ID_CLIFOR = M.ID_CLIFOR "
                                                "ORDER BY T.PRINCIPAL DESC) "
                                                "FROM ENS_MOVIMENTO M LEFT JOIN ENS_VEICULOAVULSO V ON V.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (v.next()) {
        a.placa = v.value(0).toString().trimmed();
        a.marca = v.value(1).toString().trimmed();
        a.modelo = v.value(2).toString().trimmed();
        a.kmAtual = v.value(3).toInt();
        d.mediaKmMes = v.value(5).toDouble();
        a.celular = v.value(6).toString().trimmed();
    }
    return d;
}

RecusaVenda GravaAgendamento(const AgendamentoServico& a)
{
    if (a.celular.trimmed().isEmpty()) return {QStringLiteral("Informe um telefone com DDD"), true};
    Transacao t(dmSYS->SQLConn);
    // The service date is the database's own clock, while the appointment date comes from the
    // caller. Texts are cut to fixed lengths before binding, and a seller of 0 is written as NULL.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICO_AGENDADO (ID_SERVICO_AGENDADO, CODENSSERVICO, DATA_SERVICO, DATA_AGENDAMENTO, "
                                  "CELULAR_CLIENTE, ID_VENDEDOR, STATUS, ZAP, ID_MOVIMENTO, PLACA, MARCA, MODELO, KM_ATUAL) "
                                  "VALUES (?, ?, CURRENT_TIMESTAMP, ?, ?, ?, 'A', ?, ?, ?, ?, ?, ?)"),
                   {dmSYS->NovoCodigo(QStringLiteral("ID_SERVICO_AGENDADO")), a.codServico, a.dataAgendamento,
                    a.celular.trimmed().left(11), a.idVendedor > 0 ? QVariant(a.idVendedor) : QVariant(QMetaType(QMetaType::Int)),
                    a.zap ? QStringLiteral("S") : QStringLiteral("N"), a.idMovimento, a.placa.left(10), a.marca.left(50),
                    a.modelo.left(50), a.kmAtual});
    t.commit();
    return {};
}
