/*
 * Stores employees' time entries on service orders and the arrivals of walk-in customers. An entry
 * begins in memory with the server's clock, is closed by filling its end, and reaches the database
 * only through GravaApontamento, which holds the checks. A NULL end date in the table is what
 * marks an entry as open, so the conversion of empty values to NULL on writing matters to the
 * check for employees busy elsewhere. Attendances follow the same new, read, write and delete
 * pattern without checks.
 */
#include "sales/Apontamento.h"

#include "framework/dmSYS.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Seconds are dropped so that start and end compare by the minute: 14:05:50 and 14:05:10 both
// become 14:05, and an entry closed in the minute it began is not taken as ending before its
// start.
QTime minutosDoApontamento(const QTime& t) { return t.isValid() ? QTime(t.hour(), t.minute()) : QTime(); }
QVariant dataOuNuloApontamento(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
QVariant horaOuNuloApontamento(const QTime& t) { return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QTime)); }
// In memory 0 stands for no reference; the table gets NULL instead, as it does for invalid dates
// and times in the two helpers above.
QVariant idOuNuloApontamento(int id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int)); }

} // namespace

Apontamento NovoApontamento()
{
    Apontamento a;
    a.dtInicio = DataServidor();
    a.hrInicio = minutosDoApontamento(HoraServidor());
    return a;
}

// NULL columns come back as 0 or as invalid dates and times, so an open entry has an invalid
// `dtFinal`. Returns nullopt when the key does not exist.
std::optional<Apontamento> LeApontamento(int id)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_APONTAMENTO, ID_MOVIMENTO, ID_FUNCIONARIO, ID_SERVICOSOS, DTINICIO, HRINICIO, "
                                                "DTFINAL, HRFINAL FROM ENS_APONTAMENTO WHERE ID_APONTAMENTO = ?"),
                                 {id});
    if (!q.next()) return std::nullopt;
    Apontamento a;
    a.id = q.value(0).toInt();
    a.idMovimento = q.value(1).toInt();
    a.idFuncionario = q.value(2).toInt();
    a.idServicosOs = q.value(3).toInt();
    a.dtInicio = q.value(4).toDate();
    a.hrInicio = q.value(5).toTime();
    a.dtFinal = q.value(6).toDate();
    a.hrFinal = q.value(7).toTime();
    return a;
}

// Changes only the entry in memory; it stays open in the table until GravaApontamento writes it.
void FechaApontamento(Apontamento& a)
{
    a.dtFinal = a.dtInicio;
    a.hrFinal = minutosDoApontamento(HoraServidor());
}

// When several orders share a number, the one with the highest key wins.
int OrdemDoNumero(const QString& numero)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_MOVIMENTO FROM ENS_MOVIMENTO WHERE NUMERO = ? AND TIPO = '3' "
                                                "ORDER BY ID_MOVIMENTO DESC"),
                                 {numero.trimmed()});
    return q.next() ? q.value(0).toInt() : 0;
}

// The LEFT JOIN keeps an order that has no registered customer, giving its number with an empty
// name. Both texts are empty when the order does not exist.
QPair<QString, QString> NumeroEClienteDaOrdem(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, C.NOME FROM ENS_MOVIMENTO M LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!q.next()) return {};
    return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

QList<QPair<int, QString>> ServicosDaOrdem(int idMovimento)
{
    QList<QPair<int, QString>> servicos;
    // The name comes from the service register when the line points to it, otherwise from the
    // line's own walk-in row.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SO.ID_SERVICOSOS, COALESCE(S.NOME, SA.NOME) FROM ENS_SERVICOSOS SO "
                                                "LEFT JOIN ENS_SERVICO S ON S.CODENSSERVICO = SO.CODENSSERVICO "
                                                "LEFT JOIN ENS_SERVICOAVULSO SA ON SA.ID_SERVICOSOS = SO.ID_SERVICOSOS "
                                                "WHERE SO.ID_MOVIMENTO = ? ORDER BY SO.ID_SERVICOSOS"),
                                 {idMovimento});
    while (q.next()) servicos.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return servicos;
}

// Without an employee or an order there is nothing to compare, so the answer is false. Open
// entries on the same order do not count: an employee may have several of them there. A new entry
// passes 0 as `idApontamento`.
bool FuncionarioApontadoEmOutraOS(int idFuncionario, int idMovimento, int idApontamento)
{
    if (idFuncionario <= 0 || idMovimento <= 0) return false;
    return dmSYS
        ->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_APONTAMENTO WHERE DTFINAL IS NULL AND ID_FUNCIONARIO = ? AND ID_MOVIMENTO <> ? "
                                 "AND ID_APONTAMENTO <> ?"),
                  {idFuncionario, idMovimento, idApontamento})
        .next();
}

// The checks run before a key is drawn, so a refused new entry keeps id 0. On success `a` is
// changed: it may receive its end date and its key, and a later save then updates the same row.
RecusaVenda GravaApontamento(Apontamento& a)
{
    if (FuncionarioApontadoEmOutraOS(a.idFuncionario, a.idMovimento, a.id)) return {QStringLiteral("Funcionário já apontado para outra OS!")};
    // Must come before the comparison below: a start at 14:00 with only an end time of 13:30 gets
    // the start date here and is then refused.
    if (a.hrFinal.isValid() && !a.dtFinal.isValid()) a.dtFinal = a.dtInicio;
    // Times are compared only when both dates are equal and both times are known. An end equal to
    // the start is accepted.
    if (a.dtFinal.isValid() && a.dtInicio.isValid() &&
        (a.dtFinal < a.dtInicio || (a.dtFinal == a.dtInicio && a.hrFinal.isValid() && a.hrInicio.isValid() && a.hrFinal < a.hrInicio)))
        return {QStringLiteral("O fim do apontamento não pode ser anterior ao início!")};
    if (a.id <= 0) a.id = dmSYS->NovoCodigo(QStringLiteral("ID_APONTAMENTO"));
    // One statement serves new and existing entries, matched by key. Writing a valid DTFINAL is
    // what frees the employee for another order.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_APONTAMENTO (ID_APONTAMENTO, ID_MOVIMENTO, ID_FUNCIONARIO, ID_SERVICOSOS, "
                                  "DTINICIO, HRINICIO, DTFINAL, HRFINAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?) MATCHING (ID_APONTAMENTO)"),
                   {a.id, idOuNuloApontamento(a.idMovimento), idOuNuloApontamento(a.idFuncionario), idOuNuloApontamento(a.idServicosOs), dataOuNuloApontamento(a.dtInicio),
                    horaOuNuloApontamento(a.hrInicio), dataOuNuloApontamento(a.dtFinal), horaOuNuloApontamento(a.hrFinal)});
    return {};
}

void ExcluiApontamento(int id) { dmSYS->Executa(QStringLiteral("DELETE FROM ENS_APONTAMENTO WHERE ID_APONTAMENTO = ?"), {id}); }

Atendimento NovoAtendimento()
{
    Atendimento a;
    a.dtChegada = DataServidor();
    a.hrChegada = HoraServidor();
    return a;
}

std::optional<Atendimento> LeAtendimento(int codigo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODATENDIMENTO, NOMECLIENTE, DTCHEGADA, HRCHEGADA FROM ENS_ATENDIMENTO "
                                                "WHERE CODATENDIMENTO = ?"),
                                 {codigo});
    if (!q.next()) return std::nullopt;
    Atendimento a;
    a.codigo = q.value(0).toInt();
    a.nomeCliente = q.value(1).toString().trimmed();
    a.dtChegada = q.value(2).toDate();
    a.hrChegada = q.value(3).toTime();
    return a;
}

// The key drawn for a new attendance is stored back into `a`, so saving the same object again
// updates the row instead of adding a second one.
void GravaAtendimento(Atendimento& a)
{
    if (a.codigo <= 0) a.codigo = dmSYS->NovoCodigo(QStringLiteral("CODATENDIMENTO"));
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_ATENDIMENTO (CODATENDIMENTO, NOMECLIENTE, DTCHEGADA, HRCHEGADA) "
                                  "VALUES (?, ?, ?, ?) MATCHING (CODATENDIMENTO)"),
                   {a.codigo, a.nomeCliente.trimmed().left(30), dataOuNuloApontamento(a.dtChegada), horaOuNuloApontamento(a.hrChegada)});
}

void ExcluiAtendimento(int codigo) { dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ATENDIMENTO WHERE CODATENDIMENTO = ?"), {codigo}); }
