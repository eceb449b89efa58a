/*
 * Closes services and maintains the measurements, the amounts recorded against each service line.
 * GravaEncerramento refuses while PendenciaMedicao finds a balance still to be measured, and
 * GravaMedicao keeps a line from being measured beyond its value. The functions that write work
 * inside a Transacao, and a refusal returns before the commit. Where a decision depends on data
 * read beforehand, the row is locked first by segura and the work runs under ComNovaTentativa, so
 * those bodies must be fit to run again from the start.
 */
#include "sales/EncerramentoServico.h"

#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "sales/RegrasVenda.h"

#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace {

// A null that still carries the integer type, so that the statement binds SQL NULL to an integer
// column.
QVariant nulo() { return QVariant(QMetaType(QMetaType::Int)); }

bool medicaoEmUso() { return PegaParametro(QStringLiteral("VE_EXIBIR_MEDICAO")).Ligado(); }

// Holds a row of `tabela` for the rest of the transaction; false when it is gone.
bool segura(const QString& tabela, const QString& chave, int id)
{
    // Setting the key to itself changes no data but makes the database lock the row until the
    // transaction ends, and the affected count tells whether it exists. Table and column names
    // cannot be bound as parameters, hence arg(); pass only fixed names here, never input.
    return dmSYS->Executa(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = ?").arg(tabela, chave), {id}).numRowsAffected() == 1;
}

const QString Pendentes = QStringLiteral("Há medições pendentes!");

} // namespace

TotaisMedicao TotaisMedicaoNota(int idMovimento)
{
    TotaisMedicao t;
    // RDB$DATABASE is Firebird's system table with a single row, so the two sums arrive in one row
    // even when the note has no measurements. Type 'P', the goods measurement written by
    // GravaEncerramento, is left out, and a NULL type counts as service. With VALORSERVICO 1000
    // and measurements of 600, total is 600 and saldo 400.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT (SELECT SUM(VALOR) FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MOVIMENTO = ? "
                                                "AND COALESCE(TIPO, 'S') <> 'P'), (SELECT VALORSERVICO FROM ENS_ORDEMSERVICO WHERE ID_MOVIMENTO = ?) "
                                                "FROM RDB$DATABASE"),
                                 {idMovimento, idMovimento});
    if (q.next()) {
        t.total = MoedaDe(q.value(0));
        t.saldo = MoedaDe(q.value(1)) - t.total;
    }
    return t;
}

RecusaVenda PendenciaMedicao(int idMovimento)
{
    // With measurement switched off nothing is pending and the totals are not even queried. Only a
    // positive balance blocks; zero or an excess passes.
    if (medicaoEmUso() && TotaisMedicaoNota(idMovimento).saldo > Currency()) return {Pendentes, false};
    return {};
}

int FuncionarioDoEncerramento(const PerguntasVenda& perguntas)
{
    // Cleared before the question, so that an employee left over from an earlier one is not taken
    // for this answer, and again after reading, so that this one does not leak into the next.
    sessao().TagFuncionario = 0;
    if (!perguntas.temDireito(QStringLiteral("Encerrar Serviço"))) return 0;
    const int quem = sessao().TagFuncionario;
    sessao().TagFuncionario = 0;
    // The master user does not identify an employee, so the closing is refused with instructions
    // for making the button ask for a password. The result is 0, the same as when the right is
    // denied.
    if (quem == UsuarioMestre) {
        perguntas.avisa(QStringLiteral("O botão \"Encerrar Serviço\" tem que estar configurado\rpara \"Pedir Senha\", para que seja registrado o "
                                       "funcionário que\restá efetuando o encerramento!") +
                            ComoConfigurarPedirSenha(),
                        false);
        return 0;
    }
    return quem;
}

ResultadoEncerramento GravaEncerramento(const PedidoEncerramento& p)
{
    ResultadoEncerramento r;
    const int id = p.idMovimento;
    return ComNovaTentativa([&]() -> ResultadoEncerramento {
        // A repeated attempt must not inherit a refusal or enviadaFaturamento from the one that
        // was abandoned.
        r = {};
        Transacao t(dmSYS->SQLConn);
        // Locked before its state is read, so that no other closing of the same note can come
        // between the checks below and the updates.
        if (!segura(QStringLiteral("ENS_MOVIMENTO"), QStringLiteral("ID_MOVIMENTO"), id)) {
            r.recusa.mensagem = QStringLiteral("Nota não encontrada!");
            return r;
        }
        QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT M.CODTIPONOTA, M.DTFECHAMENTO, M.DT_ENCERRAMENTO, T.GERAPARCELA, "
                                                    "COALESCE(M.VALORMERCADORIAS, 0) - COALESCE(M.VALORDESCONTO, 0), OS.ID_MOVIMENTO, OS.DATATERMINO "
                                                    "FROM ENS_MOVIMENTO M LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                    "LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = M.ID_MOVIMENTO WHERE M.ID_MOVIMENTO = ?"),
                                     {id});
        // The row is certain to be there: the lock has just found the movement and the other
        // tables are joined by outer joins.
        m.next();
        const bool servico = NotaPrestacaoServico(m.value(0).toInt());
        // A service note is closed by the service order's DATATERMINO, other notes by their own
        // DT_ENCERRAMENTO. The updates at the end follow the same division; if the two differed, a
        // second closing would not be noticed.
        if (servico ? !m.value(6).isNull() : !m.value(2).isNull()) {
            r.recusa.mensagem = QStringLiteral("Serviço já encerrado!");
            return r;
        }
        r.recusa = PendenciaMedicao(id);
        if (!r.recusa.mensagem.isEmpty()) return r;
        // With measurement in use, a note whose type generates no instalments and which has no
        // closing date yet is also closed as a sale here, in the same transaction as the service.
        if (medicaoEmUso() && m.value(3).toString().trimmed() == QStringLiteral("N") && m.value(1).isNull()) {
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ?, HORA_FECHOU = CURRENT_TIME, ID_USRFECHOU = ? WHERE ID_MOVIMENTO = ?"),
                           {p.data, p.idFuncionario > 0 ? QVariant(p.idFuncionario) : nulo(), id});
            const Currency liquido = MoedaDe(m.value(4));
            // Goods of 500 with a discount of 50 record a measurement of 450. When nothing
            // remains, the note still gets its closing date, but no measurement is written and
            // enviadaFaturamento stays false.
            if (liquido > Currency()) {
                // One goods measurement per note: a closing after a re-opening rewrites it.
                const int atualizadas = dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_MEDICAO SET DTMEDICAO = CURRENT_DATE, VALOR = ? "
                                                                      "WHERE ID_MOVIMENTO = ? AND TIPO = 'P' AND COALESCE(ID_SERVICOSOS, 0) = 0"),
                                                       {liquido.paraTextoSql(2), id})
                                            .numRowsAffected();
                // No row updated means there is no goods measurement yet. The inserted row carries
                // service 0 and type 'P', exactly what the UPDATE looks for, so the next closing
                // finds it.
                if (atualizadas == 0)
                    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_MEDICAO (ID_MEDICAO, ID_MOVIMENTO, ID_SERVICOSOS, DTMEDICAO, VALOR, TIPO) "
                                                  "VALUES (?, ?, 0, CURRENT_DATE, ?, 'P')"),
                                   {dmSYS->NovoCodigo(QStringLiteral("ID_MEDICAO")), id, liquido.paraTextoSql(2)});
                r.enviadaFaturamento = true;
            }
        }
        const QVariant quem = p.idFuncionario > 0 ? QVariant(p.idFuncionario) : nulo();
        if (servico) {
            // Without a row in ENS_ORDEMSERVICO the UPDATE below would match nothing and the
            // closing would leave no trace.
            if (m.value(5).isNull()) dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO) VALUES (?)"), {id});
            dmSYS->Executa(QStringLiteral("UPDATE ENS_ORDEMSERVICO SET DATATERMINO = ?, HORATERMINO = CURRENT_TIME, ID_USRTERMINO = ? WHERE ID_MOVIMENTO = ?"),
                           {p.data, quem, id});
        } else {
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DT_ENCERRAMENTO = ?, HR_ENCERRAMENTO = CURRENT_TIME, ID_ENCERROU = ? WHERE ID_MOVIMENTO = ?"),
                           {p.data, quem, id});
        }
        t.commit();
        // Set only after the commit, so a failed commit never reports the service as closed.
        r.encerrado = true;
        return r;
    });
}

Currency SaldoMedicaoLinha(int idServicoOS, int excetoMedicao)
{
    // The balance is unit value times quantity, less the line's measurements other than
    // excetoMedicao. For 3 units of 100 with measurements of 120 and 80, excluding the one of 80
    // leaves 180. A line that does not exist has a balance of zero.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.VALOR, S.QUANTIDADE, (SELECT SUM(D.VALOR) FROM ENS_MOVIMENTO_MEDICAO D "
                                                "WHERE D.ID_SERVICOSOS = S.ID_SERVICOSOS AND D.ID_MEDICAO <> ?) FROM ENS_SERVICOSOS S "
                                                "WHERE S.ID_SERVICOSOS = ?"),
                                 {excetoMedicao, idServicoOS});
    if (!q.next()) return {};
    return MoedaVezes(MoedaDe(q.value(0)), q.value(1).toDouble()) - MoedaDe(q.value(2));
}

RecusaVenda GravaMedicao(Medicao& md)
{
    if (md.idServicoOS <= 0 || !md.data.isValid() || md.valor <= Currency())
        return {QStringLiteral("Dados incompletos!!!\rServiço, Data e Valor são obrigatórios!"), true};
    return ComNovaTentativa([&]() -> RecusaVenda {
        Transacao t(dmSYS->SQLConn);
        // The line held: a measurement of the same line at another workstation waits for this one.
        if (!segura(QStringLiteral("ENS_SERVICOSOS"), QStringLiteral("ID_SERVICOSOS"), md.idServicoOS))
            return {QStringLiteral("Serviço não encontrado!"), true};
        Currency anterior;   // the value of the measurement being changed, still counted in the line's balance
        if (md.idMedicao > 0) {
            QSqlQuery b = dmSYS->Executa(QStringLiteral("SELECT ID_MOVIMENTONF, VALOR, ID_SERVICOSOS FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MEDICAO = ?"),
                                         {md.idMedicao});
            // A measurement that has vanished gets the same refusal as one already tied to an
            // invoice through ID_MOVIMENTONF.
            if (!b.next() || !b.value(0).isNull()) return {QStringLiteral("Medição já faturada!"), true};
            // The old value counts only if the measurement stays on the same line. One moved from
            // another line was never part of this line's balance, so anterior remains zero.
            if (b.value(2).toInt() == md.idServicoOS) anterior = MoedaDe(b.value(1));
        }
        // This balance includes the old value, so only the increase is compared with it. On a line
        // of 300 with 120 measured elsewhere and 80 here, saldo is 180 - 80 = 100: changing 80 to
        // 180 adds 100 and passes, while 181 is refused.
        const Currency saldo = SaldoMedicaoLinha(md.idServicoOS, md.idMedicao) - anterior;
        if (md.valor - anterior > saldo)
            return {QStringLiteral("Valor lançado ultrapassou o saldo da medição!\r\rSaldo:") + FormataFloat(QStringLiteral("#0.00"), saldo), false};
        // These follow the order of the first four placeholders in both statements below; each
        // branch appends its remaining values after them.
        const QVariantList valores{md.idServicoOS, md.data, md.valor.paraTextoSql(2), md.observacao.left(100)};
        if (md.idMedicao > 0) {
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_MEDICAO SET ID_SERVICOSOS = ?, DTMEDICAO = ?, VALOR = ?, OBSERVACAO = ? "
                                          "WHERE ID_MEDICAO = ?"),
                           valores + QVariantList{md.idMedicao});
        } else {
            const int novo = dmSYS->NovoCodigo(QStringLiteral("ID_MEDICAO"));
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_MEDICAO (ID_SERVICOSOS, DTMEDICAO, VALOR, OBSERVACAO, ID_MEDICAO, ID_MOVIMENTO, TIPO) "
                                          "VALUES (?, ?, ?, ?, ?, ?, 'S')"),
                           valores + QVariantList{novo, md.idMovimento});
            t.commit();
            // The new id reaches the caller's object only after the commit. Were it set earlier, a
            // repeated attempt would take the UPDATE branch for a row that was never stored.
            md.idMedicao = novo;
            return {};
        }
        t.commit();
        return {};
    });
}

RecusaVenda ExcluiMedicao(int idMedicao)
{
    Transacao t(dmSYS->SQLConn);
    // The invoice test is part of the DELETE itself, so nothing can be billed between checking and
    // deleting. An id that does not exist also affects no row and gets the same refusal.
    if (dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_MEDICAO WHERE ID_MEDICAO = ? AND ID_MOVIMENTONF IS NULL"), {idMedicao})
            .numRowsAffected() != 1)
        return {QStringLiteral("Medição já faturada!"), true};
    t.commit();
    return {};
}

void GravaNotaFiscalServico(int idMovimento, int idServicoOS, const NotaFiscalServico& nf)
{
    Transacao t(dmSYS->SQLConn);
    // An invalid date is bound as a typed NULL, which clears DTEMISSAONF.
    const QVariantList valores{nf.numero, nf.emissao.isValid() ? QVariant(nf.emissao) : QVariant(QMetaType(QMetaType::QDate)),
                               nf.observacao.left(50)};
    // With a line id only that line receives the invoice data and idMovimento is not used; with
    // zero or less, every service line of the note receives it.
    if (idServicoOS > 0)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_SERVICOSOS SET NUMERONF = ?, DTEMISSAONF = ?, OBSERVACAONF = ? WHERE ID_SERVICOSOS = ?"),
                       valores + QVariantList{idServicoOS});
    else
        dmSYS->Executa(QStringLiteral("UPDATE ENS_SERVICOSOS SET NUMERONF = ?, DTEMISSAONF = ?, OBSERVACAONF = ? WHERE ID_MOVIMENTO = ?"),
                       valores + QVariantList{idMovimento});
    t.commit();
}
