/*
 * Takes vehicles out of the apportionments and puts them back by opening and closing dated rows in
 * COP_VEICULO_FORA_RATEIO, and works out each vehicle's part of a member's unbilled instalments. A
 * row is open while DTATIVADO is null: InativaVeiculos inserts it that way, ReativaVeiculos fills
 * the date in, and RegistrosForaRateio lists by the same test. Both writers read the server's
 * clock once, before their transaction, so the rows of one call share one moment. RateiosPendentes
 * and AssociadoDaPlaca only read.
 */
#include "verticals/cooperative/ForaRateio.h"

#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "verticals/cooperative/Rateio.h"

#include <QSqlQuery>

namespace Cooperativa {

namespace {
// Converts by way of the column's text, so that a null amount reads as zero.
Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }
} // namespace

int InativaVeiculos(int idCliFor, const QString& placa, int idFuncionario)
{
    // Brought to the same form as in AssociadoDaPlaca: " abc1234" searches for ABC1234, and a
    // plate of blanks counts as not given.
    const QString p = placa.trimmed().toUpper();
    // Must stay ahead of the query: with neither filter added, the select below would take out
    // every active vehicle.
    if (idCliFor <= 0 && p.isEmpty()) throw RecusaCooperativa(QStringLiteral("Selecione o cliente ou veículo!"));
    QString sql = QStringLiteral("SELECT CODVEICULO FROM VW_VEICULO WHERE (SITUACAO = 'ATIVO')");
    QVariantList v;
    if (idCliFor > 0) {
        sql += QStringLiteral(" AND ID_CLIFOR = ?");
        v << idCliFor;
    }
    // The two filters narrow each other, so a plate that belongs to another member finds nothing
    // and the call returns 0.
    if (!p.isEmpty()) {
        sql += QStringLiteral(" AND PLACA = ?");
        v << p;
    }
    const QDateTime agora = MomentoServidor();
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(sql, v);
    // The codes are read to the end before the first insert, so the writes cannot disturb a select
    // still being fetched.
    QList<int> veiculos;
    while (q.next()) veiculos << q.value(0).toInt();
    for (int cod : veiculos)
        dmSYS->Executa(QStringLiteral("INSERT INTO COP_VEICULO_FORA_RATEIO (CODVEICULO, DTINATIVADO, HRINATIVADO, SITUACAO, USR_INATIVACAO) "
                                      "VALUES (?, ?, ?, 1, ?)"),
                       {cod, agora.date(), agora.time(), idFuncionario});
    t.commit();
    return int(veiculos.size());
}

void ReativaVeiculos(const QList<int>& codVeiculos, int idFuncionario)
{
    const QDateTime agora = MomentoServidor();
    Transacao t(dmSYS->SQLConn);
    // The test on DTATIVADO leaves closed records with their first date and employee, so a
    // repeated code, or a vehicle with no open record, changes nothing.
    for (int cod : codVeiculos)
        dmSYS->Executa(QStringLiteral("UPDATE COP_VEICULO_FORA_RATEIO SET DTATIVADO = ?, HRATIVADO = ?, SITUACAO = 2, USR_ATIVACAO = ? "
                                      "WHERE CODVEICULO = ? AND DTATIVADO IS NULL"),
                       {agora.date(), agora.time(), idFuncionario, cod});
    t.commit();
}

QList<RegistroForaRateio> RegistrosForaRateio(bool ativos)
{
    // The inner join drops a record whose vehicle is not in the view; the left joins keep one
    // without an employee, whose name then comes out empty, as the reactivating one does in open
    // records.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FR.CODVEICULO, V.NOME, V.PLACA, V.MODELO, V.MARCA, FR.DTINATIVADO, FR.HRINATIVADO, "
                                                "F1.APELIDO AS FUN_INATIVACAO, FR.DTATIVADO, FR.HRATIVADO, F2.APELIDO AS FUN_ATIVACAO "
                                                "FROM COP_VEICULO_FORA_RATEIO FR JOIN VW_VEICULO V ON V.CODVEICULO = FR.CODVEICULO "
                                                "LEFT JOIN USR_FUNCIONARIO F1 ON F1.ID_FUNCIONARIO = FR.USR_INATIVACAO "
                                                "LEFT JOIN USR_FUNCIONARIO F2 ON F2.ID_FUNCIONARIO = FR.USR_ATIVACAO ") +
                                 (ativos ? QStringLiteral("WHERE NOT FR.DTATIVADO IS NULL") : QStringLiteral("WHERE FR.DTATIVADO IS NULL")) +
                                 QStringLiteral(" ORDER BY V.NOME, V.PLACA"));
    QList<RegistroForaRateio> r;
    while (q.next()) {
        RegistroForaRateio x;
        x.codVeiculo = q.value(0).toInt();
        x.proprietario = q.value(1).toString().trimmed();
        x.placa = q.value(2).toString().trimmed();
        x.modelo = q.value(3).toString().trimmed();
        x.marca = q.value(4).toString().trimmed();
        x.dtInativo = q.value(5).toDate();
        x.hrInativo = q.value(6).toTime();
        x.usuarioInativou = q.value(7).toString().trimmed();
        x.dtAtivo = q.value(8).toDate();
        x.hrAtivo = q.value(9).toTime();
        x.usuarioReativou = q.value(10).toString().trimmed();
        r << x;
    }
    return r;
}

QList<RateioPendente> RateiosPendentes(int idCliFor)
{
    // The member's quotas and value come from his row in the claim and repeat on each of his
    // vehicles; only VCOTAS differs. A vehicle missing from the register keeps its row, with an
    // empty plate.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.NUMSINISTRO, S.NUMPARCELA, S.DTEMISSAO, S.DTVENCIMENTO, S.VALORPARCELA, V.PLACA, "
                                                "SC.COTAS, SC.VALOR, SV.COTAS AS VCOTAS FROM COP_SINISTRO_VEICULO SV "
                                                "JOIN COP_SINISTRO S ON S.ID_SINISTRO = SV.ID_SINISTRO "
                                                "JOIN COP_SINISTRO_CLIENTE SC ON SC.ID_SINISTRO = SV.ID_SINISTRO AND SC.ID_CLIFOR = SV.ID_CLIFOR "
                                                "LEFT JOIN COP_VEICULO V ON V.CODVEICULO = SV.CODVEICULO "
                                                "WHERE S.SITUACAO = 'A' AND S.TIPO <> 'R' AND S.TIPO <> 'X' AND SV.ID_CLIFOR = ? "
                                                "ORDER BY S.NUMSINISTRO, S.NUMPARCELA, V.PLACA"),
                                 {idCliFor});
    QList<RateioPendente> r;
    while (q.next()) {
        RateioPendente p;
        p.numero = q.value(0).toInt();
        p.parcela = q.value(1).toInt();
        p.emissao = q.value(2).toDate();
        p.vencimento = q.value(3).toDate();
        p.valorParcela = moeda(q.value(4));
        p.placa = q.value(5).toString().trimmed();
        p.cotasCliente = moeda(q.value(6));
        p.valorCliente = moeda(q.value(7));
        p.cotasVeiculo = moeda(q.value(8));
        // The quotas are the divisor below, so they are tested first; one such row refuses the
        // whole list.
        if (p.cotasCliente <= Currency())
            throw RecusaCooperativa(QStringLiteral("O associado não tem cotas no rateio nº %1!").arg(p.numero, 6, 10, QLatin1Char('0')));
        // Value times the vehicle's quotas over the member's: 90.00 for 3 quotas gives a vehicle
        // with 2 of them 60.00.
        p.valor = ProdutoPar(p.valorCliente, p.cotasVeiculo, p.cotasCliente);
        r << p;
    }
    return r;
}

int AssociadoDaPlaca(const QString& placa)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM COP_VEICULO WHERE PLACA = ?"), {placa.trimmed().toUpper()});
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace Cooperativa
