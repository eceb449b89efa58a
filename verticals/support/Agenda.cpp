/*
 * Reads and changes the technicians' agenda through SQL on dmSYS. The lists each build a WHERE
 * clause and pass it to one reader, which turns rows of VW_AGENDA into Entrada values. Functions
 * that change an existing entry open a transaction, lock its row with trava, update and commit,
 * while the two insert functions draw a new id instead. Status, mark and notification live in
 * columns of SFT_AGENDA, so what one function writes there decides which list shows the entry
 * next. Refusals leave as Recusa exceptions before the update runs.
 */
#include "verticals/support/Agenda.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "verticals/support/ValoresSql.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace Agenda {

namespace {

using namespace ValoresSql;

// The order of these columns is a contract with le, which reads them by position. A new column
// goes at the end and gets the next index there. The trailing blank lets callers append WHERE
// directly.
const QString Colunas = QStringLiteral("SELECT ID_AGENDAMENTO, ID_TECNICO, ID_ANOTADO, ID_CLIFOR, ID_SOLICITACAO, DATA, DTSTATUS, DTREFERENCIA, "
                                       "HORA, HRSTATUS, HRREFERENCIA, STATUS, STATUSATENDIMENTO, SITUACAO, NOTIFICACAO, DETALHAMENTO, "
                                       "MOTIVOCANCELAMENTO, CLIFOR, TECNICO, ANOTADO, DESCRICAOSTATUS, ATENDIMENTO, DDD, TELEFONE "
                                       "FROM VW_AGENDA ");


// Runs a query that starts with Colunas and keeps its row order. A NULL number arrives as 0, a
// NULL date or time as an invalid one and a NULL text as empty, so callers can't tell NULL from
// those values.
QList<Entrada> le(const QString& sql, const QVariantList& v)
{
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Entrada> r;
    // Trimming removes column padding, so that codes such as "P" compare equal without blanks.
    auto t = [&](int i) { return q.value(i).toString().trimmed(); };
    while (q.next()) {
        Entrada e;
        e.idAgendamento = q.value(0).toInt();
        e.idTecnico = q.value(1).toInt();
        e.idAnotado = q.value(2).toInt();
        e.idCliFor = q.value(3).toInt();
        e.idSolicitacao = q.value(4).toInt();
        e.data = q.value(5).toDate();
        e.dtStatus = q.value(6).toDate();
        e.dtReferencia = q.value(7).toDate();
        e.hora = q.value(8).toTime();
        e.hrStatus = q.value(9).toTime();
        e.hrReferencia = q.value(10).toTime();
        e.status = t(11);
        e.statusAtendimento = t(12);
        e.situacao = t(13);
        e.notificacao = t(14);
        e.detalhamento = t(15);
        e.motivo = t(16);
        e.clifor = t(17);
        e.tecnico = t(18);
        e.anotado = t(19);
        e.descricaoStatus = t(20);
        e.atendimento = t(21);
        e.ddd = t(22);
        e.telefone = t(23);
        r << e;
    }
    return r;
}

// Loads the entry under a row lock (refused when it no longer exists).
void trava(int idAgendamento)
{
    // The lock lasts until the surrounding transaction ends, so callers open their Transacao
    // first. A second workstation can then not change the entry between this check and the update.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_AGENDAMENTO FROM SFT_AGENDA WHERE ID_AGENDAMENTO = ? WITH LOCK"), {idAgendamento});
    if (!q.next()) throw Recusa(QStringLiteral("Agendamento %1 não encontrado!").arg(idAgendamento));
}

} // namespace

// Conditions and bound values are built in parallel and must keep the same order. Technician 7,
// pending, 1 to 5 May, with semData gives "ID_TECNICO = ? AND (STATUS = ?) AND (DATA IS NULL OR
// DATA BETWEEN ? AND ?)", bound to 7, "P" and the two dates.
QList<Entrada> Lista(int idTecnico, const Filtro& f)
{
    // Unassigned covers zero, negative and NULL technicians; that branch has no placeholder, hence
    // the condition on the bind below.
    QString sql = Colunas + (idTecnico > 0 ? QStringLiteral("WHERE ID_TECNICO = ? ") : QStringLiteral("WHERE (ID_TECNICO <= 0 OR ID_TECNICO IS NULL) "));
    QVariantList v;
    if (idTecnico > 0) v << idTecnico;
    const bool pendente = f.status == QLatin1String("P");
    // The same column serves as period filter and as first sort key: the planned date for pending
    // entries, the date of the status change for others.
    const QString d = pendente ? QStringLiteral("DATA") : QStringLiteral("DTSTATUS");
    // With semData the undated rows are added by OR, otherwise they are excluded by AND. The
    // period branches put the result in parentheses, without which the OR would escape the
    // technician and status conditions.
    const QString prefixo = f.semData ? d + QStringLiteral(" IS NULL OR ") : d + QStringLiteral(" IS NOT NULL AND ");
    // Copied because a list without a period may replace it by "#", a status that no statement
    // here writes. The status condition then matches nothing, and only a supervisor's "X" rows can
    // remain.
    QString status = f.status;
    QString datas;
    if (f.inicio.isValid() && f.fim.isValid()) {
        datas = QStringLiteral(" AND (") + prefixo + d + QStringLiteral(" BETWEEN ? AND ?)");
    } else if (f.inicio.isValid()) {
        datas = QStringLiteral(" AND (") + prefixo + d + QStringLiteral(" >= ?)");
    } else if (f.fim.isValid()) {
        datas = QStringLiteral(" AND (") + prefixo + d + QStringLiteral(" <= ?)");
    } else {
        // Attended and cancelled entries are listed only for a period.
        if (!pendente) status = QStringLiteral("#");
        // Without a period, semData means no date condition at all, so dated and undated entries
        // both appear.
        if (!f.semData) datas = QStringLiteral(" AND ") + d + QStringLiteral(" IS NOT NULL");
    }
    sql += QStringLiteral("AND (STATUS = ?") + (f.supervisor ? QStringLiteral(" OR STATUS = 'X')") : QStringLiteral(")")) + datas;
    v << status;
    if (f.inicio.isValid()) v << f.inicio;
    if (f.fim.isValid()) v << f.fim;
    sql += QStringLiteral(" ORDER BY ") + d + QStringLiteral(", HORA, ID_AGENDAMENTO");
    return le(sql, v);
}

// Narrower than Lista with technician 0: the technician must be NULL, and neither period nor
// missing dates play a part.
QList<Entrada> ListaRemora()
{
    return le(Colunas + QStringLiteral("WHERE ID_TECNICO IS NULL AND STATUS = 'P' ORDER BY DATA, HORA, ID_AGENDAMENTO"), {});
}

// The day is compared first and the time only within the same day. With the moment at 14:00, an
// entry of today at 13:59 is overdue and one at 14:00 is not. An entry without DATA never matches,
// since comparing NULL is not true.
QList<Entrada> Vencidos(const QDate& dia, const QTime& agora)
{
    return le(Colunas + QStringLiteral("WHERE STATUS = 'P' AND SITUACAO IS NULL AND ((DATA < ?) OR (DATA = ? AND HORA < ?)) "
                                       "ORDER BY DATA, HORA, ID_AGENDAMENTO"),
              {dia, dia, agora});
}

// Takes no lock, so the entry may change after it is read; the functions that write lock it again
// themselves.
Entrada Le(int idAgendamento)
{
    const QList<Entrada> r = le(Colunas + QStringLiteral("WHERE ID_AGENDAMENTO = ?"), {idAgendamento});
    if (r.isEmpty()) throw Recusa(QStringLiteral("Agendamento %1 não encontrado!").arg(idAgendamento));
    return r.first();
}

// The search is case-sensitive and finds the word anywhere, so the "Ligar: " prefix that
// GravaExtra writes leads to "T".
QString FormaProposta(const Entrada& e) { return e.detalhamento.contains(QLatin1String("Ligar")) ? QStringLiteral("T") : QStringLiteral("V"); }

// Entry and requests change together or not at all. The entry's mark and any earlier cancellation
// reason are cleared, and only the first letter of forma is stored.
void Atende(int idAgendamento, const QString& forma, const QDate& dia, const QTime& agora, const QString& textoLivre)
{
    Transacao t(dmSYS->SQLConn);
    trava(idAgendamento);
    dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET STATUS = 'A', STATUSATENDIMENTO = ?, DTSTATUS = ?, HRSTATUS = ?, "
                                  "MOTIVOCANCELAMENTO = NULL, SITUACAO = NULL WHERE ID_AGENDAMENTO = ?"),
                   {forma.left(1), data(dia), hora(agora), idAgendamento});
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_SOLICITACAO, DTCONCLUSAO, DTINSTALACAO, TIPO, OBSCONCLUSAO FROM SFT_SOLICITACAO "
                                                "WHERE ID_AGENDAMENTO = ? ORDER BY ID_SOLICITACAO"),
                                 {idAgendamento});
    struct Pedido {
        int id;
        bool concluido, instalado, desenvolvimento;
        QString obs;
    };
    // The requests are read out completely before the first update, so no cursor is open on the
    // table being changed.
    QList<Pedido> pedidos;
    while (q.next())
        pedidos << Pedido{q.value(0).toInt(), !q.value(1).isNull(), !q.value(2).isNull(), q.value(3).toString().trimmed() == QLatin1String("D"),
                          q.value(4).toString()};
    // Each request is a working copy: the text set by the conclusion step is carried in p.obs to
    // the installation step. A request already concluded and installed is left untouched.
    for (Pedido p : pedidos) {
        if (!p.concluido) {
            p.obs = textoLivre;
            dmSYS->Executa(QStringLiteral("UPDATE SFT_SOLICITACAO SET OBSCONCLUSAO = ?, DTCONCLUSAO = ?, HRCONCLUSAO = ?, SITUACAO = 'C' "
                                          "WHERE ID_SOLICITACAO = ?"),
                           {texto(p.obs), data(dia), hora(agora), p.id});
        }
        // A request open in both senses passes through both updates and ends with SITUACAO 'I'.
        // For a development request with the text "ok", the first stores "ok" and the second "ok",
        // two carriage returns and "Obs.Instalação: ok". One concluded earlier keeps its old
        // conclusion in front instead.
        if (!p.instalado) {
            if (p.desenvolvimento && !textoLivre.trimmed().isEmpty())
                p.obs = p.obs.isEmpty() ? QStringLiteral("Obs.Instalação: ") + textoLivre
                                        : p.obs + QStringLiteral("\r\rObs.Instalação: ") + textoLivre;
            // OBSCONCLUSAO is written again even when nothing was added, so p.obs must hold the
            // full text by now.
            dmSYS->Executa(QStringLiteral("UPDATE SFT_SOLICITACAO SET OBSCONCLUSAO = ?, DTINSTALACAO = ?, HRINSTALACAO = ?, SITUACAO = 'I' "
                                          "WHERE ID_SOLICITACAO = ?"),
                           {texto(p.obs), data(dia), hora(agora), p.id});
        }
    }
    t.commit();
}

// The comment shares MOTIVOCANCELAMENTO with cancellation reasons and is cut to 100 characters.
// Unlike Cancela, this accepts a short or empty comment.
void LeNotificacao(int idAgendamento, const QString& comentario, bool justificada)
{
    Transacao t(dmSYS->SQLConn);
    trava(idAgendamento);
    dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET NOTIFICACAO = ?, MOTIVOCANCELAMENTO = ?, STATUS = 'A', SITUACAO = NULL "
                                  "WHERE ID_AGENDAMENTO = ?"),
                   {justificada ? QStringLiteral("J") : QStringLiteral("N"), texto(comentario.left(100)), idAgendamento});
    t.commit();
}

void Cancela(int idAgendamento, const QString& motivo, const QDate& dia, const QTime& agora)
{
    // Both checks run before the transaction, so a refused reason takes no lock. Length is
    // measured after trimming: 14 letters padded with blanks are refused, 15 pass.
    if (motivo.trimmed().isEmpty()) throw Recusa(QStringLiteral("Informe uma justificativa"));
    if (motivo.trimmed().size() < 15) throw Recusa(QStringLiteral("Justificativa muito pequena, informe com mais detalhes, 15 caracteres"));
    Transacao t(dmSYS->SQLConn);
    trava(idAgendamento);
    dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET STATUS = 'C', MOTIVOCANCELAMENTO = ?, DTSTATUS = ?, HRSTATUS = ?, SITUACAO = NULL "
                                  "WHERE ID_AGENDAMENTO = ?"),
                   {motivo.trimmed().left(100), data(dia), hora(agora), idAgendamento});
    t.commit();
}

// The status date and way of attendance stay in the row. The pending list filters and sorts on
// DATA, so the old DTSTATUS does not affect it there.
void Reabre(int idAgendamento)
{
    Transacao t(dmSYS->SQLConn);
    trava(idAgendamento);
    dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET STATUS = 'P', MOTIVOCANCELAMENTO = NULL WHERE ID_AGENDAMENTO = ?"), {idAgendamento});
    t.commit();
}

// The database computes the new value from the locked row, so two workstations toggling at once
// act one after the other. A marked entry drops out of Vencidos.
void AlternaMarca(int idAgendamento)
{
    Transacao t(dmSYS->SQLConn);
    trava(idAgendamento);
    // The mark only stays on a pending entry.
    dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET SITUACAO = CASE WHEN STATUS = 'P' AND (SITUACAO IS NULL OR SITUACAO = '') "
                                  "THEN 'x' ELSE NULL END WHERE ID_AGENDAMENTO = ?"),
                   {idAgendamento});
    t.commit();
}

void Reagenda(int idAgendamento, int idTecnico, const QDate& dia, const QTime& agora)
{
    Transacao t(dmSYS->SQLConn);
    trava(idAgendamento);
    // Only the assignment and the planned moment move; STATUS stays as it is. A pending entry
    // keeps its mark, while one in another status loses it.
    dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET ID_TECNICO = ?, DATA = ?, HORA = ?, "
                                  "SITUACAO = CASE WHEN STATUS = 'P' THEN SITUACAO ELSE NULL END WHERE ID_AGENDAMENTO = ?"),
                   {chave(idTecnico), data(dia), hora(agora), idAgendamento});
    t.commit();
}

// The test is for "N" and "J" alike, so a notification stays closed to other users after
// LeNotificacao has recorded it as read.
bool PodeAlterar(const Entrada& e, bool supervisor) { return supervisor || e.notificacao.isEmpty(); }

// A notification whose question was closed, kind 0, falls to the default prefix. Slip delivery
// returns nothing because GravaExtra supplies its whole text.
QString PrefixoExtra(Extra tipo, int tipoNotificacao)
{
    switch (tipo) {
    case Extra::Ligar: return QStringLiteral("Ligar: ");
    case Extra::Demonstrar: return QStringLiteral("Demonstração: ");
    case Extra::Receber: return QStringLiteral("Receber: ");
    case Extra::EntregarBoleta: return QString();
    case Extra::Particular: return QString();
    case Extra::Notificacao:
        switch (tipoNotificacao) {
        case 1: return QStringLiteral("* SEM RAT: ");
        case 2: return QStringLiteral("* RAT MANUAL: ");
        case 3: return QStringLiteral("* SEM BACKUP: ");
        case 4: return QStringLiteral("* ");
        default: return QStringLiteral("Notificação: ");
        }
    }
    return QString();
}

int GravaExtra(const NovaExtra& e, const QDate& hoje, const QTime& agora)
{
    // The prefix counts towards the 100 characters stored below: "Demonstração: " takes 14 and
    // leaves 86 for the typed text.
    QString detalhe = e.tipo == Extra::EntregarBoleta ? QStringLiteral("ENTREGA DE BOLETAS") : PrefixoExtra(e.tipo, e.tipoNotificacao) + e.texto;
    // Kind 0 still gets the "Notificação: " prefix but a NULL in NOTIFICACAO, so PodeAlterar does
    // not treat it as a notification.
    const bool notificacao = e.tipo == Extra::Notificacao && e.tipoNotificacao >= 1 && e.tipoNotificacao <= 4;
    const QString status = e.tipo == Extra::Particular ? QStringLiteral("X") : QStringLiteral("P");
    // The person who notes calls, demonstrations, payments and slip deliveries, when set.
    int anotado = e.idAnotado;
    // A person given by the caller wins over the parameter; private commitments and notifications
    // keep idAnotado as it came.
    if (e.tipo != Extra::Particular && e.tipo != Extra::Notificacao && anotado <= 0)
        anotado = PegaParametroInteiro(QStringLiteral("SF_FUN_ANOTA"));
    Transacao t(dmSYS->SQLConn);
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_AGENDAMENTO"));
    dmSYS->Executa(QStringLiteral("INSERT INTO SFT_AGENDA (ID_AGENDAMENTO, ID_TECNICO, ID_ANOTADO, DATA, HORA, DTLANCAMENTO, HRLANCAMENTO, "
                                  "STATUS, DETALHAMENTO, NOTIFICACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, chave(e.idTecnico), chave(anotado), data(e.data), hora(e.hora), hoje, agora, status, texto(detalhe.left(100)),
                    notificacao ? QVariant(QStringLiteral("N")) : nulo(QMetaType::QString)});
    t.commit();
    return id;
}

// The WHERE clause starts in one of two ways, so that later conditions can be added with AND.
// Values are bound in the order status, technician, period.
QList<LinhaConferencia> Conferencia(const FiltroConferencia& f)
{
    QString sql = QStringLiteral("SELECT ID_AGENDAMENTO, CONFERIDO, OBS FROM ") + (f.extras ? QStringLiteral("VW_AGENDA3") : QStringLiteral("VW_AGENDA2"));
    QVariantList v;
    // For extras the situation is dropped, which also turns off the visit filter below and makes
    // the period apply to DATA.
    const QString situacao = f.extras ? QString() : f.situacao;
    if (situacao.isEmpty()) {
        sql += QStringLiteral(" WHERE ID_TECNICO > 0");
    } else {
        sql += QStringLiteral(" WHERE STATUS = ?");
        v << situacao;
    }
    if (f.conferencia == 0) sql += QStringLiteral(" AND CONFERIDO = 'C'");
    else if (f.conferencia == 1) sql += QStringLiteral(" AND (CONFERIDO IS NULL OR CONFERIDO <> 'C')");
    if (f.tecnico > 0) {
        sql += QStringLiteral(" AND ID_TECNICO = ?");
        v << f.tecnico;
    }
    // An empty situation also passes here, so both dates must be filled unless pending entries are
    // asked for.
    if (situacao != QLatin1String("P")) {
        sql += (f.porConclusao && !f.extras ? QStringLiteral(" AND DTSTATUS") : QStringLiteral(" AND DATA")) + QStringLiteral(" BETWEEN ? AND ?");
        v << f.de << f.ate;
    }
    if (situacao == QLatin1String("A") && f.somenteVisita) sql += QStringLiteral(" AND STATUSATENDIMENTO = 'V'");
    sql += QStringLiteral(" ORDER BY TECNICO, ID_AGENDAMENTO");
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<LinhaConferencia> r;
    // Ids and rows grow together, so ids[i] belongs to r[i] and the order by technician survives.
    QList<int> ids;
    while (q.next()) {
        ids << q.value(0).toInt();
        r.append(LinhaConferencia{{}, q.value(1).toString().trimmed(), q.value(2).toString()});
    }
    // Costs one more query per row, run after the first result is used up. An entry no longer
    // found in VW_AGENDA ends the whole list with Recusa.
    for (int i = 0; i < ids.size(); ++i) r[i].e = Le(ids[i]);
    return r;
}

// A NULL is not equal to 'C' and so becomes 'C' on the first call; from then on the value
// alternates between 'C' and 'N'.
void AlternaConferido(int idAgendamento)
{
    Transacao t(dmSYS->SQLConn);
    trava(idAgendamento);
    dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET CONFERIDO = CASE WHEN CONFERIDO = 'C' THEN 'N' ELSE 'C' END WHERE ID_AGENDAMENTO = ?"),
                   {idAgendamento});
    t.commit();
}

// Kind 1 about entry 42 gives "* S/RAT: 000042-", and kind 0 gives "000042-". An id longer than
// six digits is written in full.
QString InicioNotificacao(int tipo, int idAgendamento)
{
    static const char* const inicios[] = {"", "* S/RAT: ", "* RAT MANUAL: ", "* S/BKP RAT: ", "* "};
    // The kind is the index into the table; a value outside 1 to 4 takes the empty start at 0.
    const QString inicio = QLatin1String(inicios[tipo >= 1 && tipo <= 4 ? tipo : 0]);
    if (inicio == QLatin1String("* ")) return inicio;
    return inicio + QStringLiteral("%1").arg(idAgendamento, 6, 10, QLatin1Char('0')) + QLatin1Char('-');
}

// The text gets no prefix here, unlike in GravaExtra. The first date and time are the planned
// moment of the entry, the last two the moment it was recorded.
int GravaNotificacao(int tipo, int idTecnico, int idAnotado, const QDate& dia, const QTime& agora, const QString& detalhe, const QDate& hoje,
                     const QTime& momento)
{
    Transacao t(dmSYS->SQLConn);
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_AGENDAMENTO"));
    dmSYS->Executa(QStringLiteral("INSERT INTO SFT_AGENDA (ID_AGENDAMENTO, ID_TECNICO, ID_ANOTADO, DATA, HORA, DTLANCAMENTO, HRLANCAMENTO, "
                                  "STATUS, DETALHAMENTO, NOTIFICACAO) VALUES (?, ?, ?, ?, ?, ?, ?, 'P', ?, ?)"),
                   {id, chave(idTecnico), chave(idAnotado), data(dia), hora(agora), hoje, momento, texto(detalhe.left(100)),
                    tipo >= 1 && tipo <= 4 ? QVariant(QStringLiteral("N")) : nulo(QMetaType::QString)});
    t.commit();
    return id;
}

} // namespace Agenda
