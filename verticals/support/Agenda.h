#pragma once
// The technicians' agenda (SFT_AGENDA) and the service requests behind its entries
// (SFT_SOLICITACAO): the lists of the agenda's columns, the overdue entries, and what attending,
// cancelling, reopening, marking or adding an entry does. Every change is one short transaction.

#include "verticals/support/ParcelaServico.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace Agenda {

using Recusa = ParcelaServico::Recusa;

// A row of the agenda's lists (VW_AGENDA).
struct Entrada {
    int idAgendamento = 0, idTecnico = 0, idAnotado = 0, idCliFor = 0, idSolicitacao = 0;
    QDate data, dtStatus, dtReferencia;
    QTime hora, hrStatus, hrReferencia;
    QString status, statusAtendimento, situacao, notificacao, detalhamento, motivo, clifor, tecnico, anotado, descricaoStatus,
        atendimento, ddd, telefone;
};

// The filter of the agenda: the status shown ("P" pending, "A" attended, "C" cancelled), the period
// (on DATA for pending entries, on DTSTATUS otherwise), whether entries without that date are
// shown, and whether the user is a supervisor (who also sees private commitments).
struct Filtro {
    QString status = QStringLiteral("P");
    QDate inicio = {}, fim = {};
    bool semData = false;
    bool supervisor = false;
};

// A technician's column (idTecnico > 0) or the unassigned entries (0). Attended and cancelled
// entries are listed only for a period.
QList<Entrada> Lista(int idTecnico, const Filtro& f);
// The call-logger column: pending entries without technician, by date and hour.
QList<Entrada> ListaRemora();
// Pending, unmarked entries whose date and hour have passed at the given server moment.
QList<Entrada> Vencidos(const QDate& data, const QTime& hora);
Entrada Le(int idAgendamento);

// Ways of attendance: "T" telephone, "I" internet, "V" visit, "M" at the firm.
// Attends the entry and, in the same transaction, concludes and installs its requests: a request
// not yet concluded takes the text as its conclusion; a development request with a text also gets
// "Obs.Instalação: " and the text added to its conclusion.
void Atende(int idAgendamento, const QString& forma, const QDate& data, const QTime& hora, const QString& texto);
// The way proposed for an entry: "T" for a call to return ("Ligar" in its text), else "V".
QString FormaProposta(const Entrada& e);
// Reading a notification: "J" when justified, else "N"; the entry is attended.
void LeNotificacao(int idAgendamento, const QString& comentario, bool justificada);
// "Informe uma justificativa" when empty; fewer than 15 characters are refused.
void Cancela(int idAgendamento, const QString& motivo, const QDate& data, const QTime& hora);
void Reabre(int idAgendamento);
// The "being handled" mark of a pending entry, on and off.
void AlternaMarca(int idAgendamento);
void Reagenda(int idAgendamento, int idTecnico, const QDate& data, const QTime& hora);
// A non-supervisor may only read ("Atendido") a notification.
bool PodeAlterar(const Entrada& e, bool supervisor);

// Extra entries made in the agenda.
enum class Extra { Ligar, Demonstrar, Receber, EntregarBoleta, Particular, Notificacao };
// The kind of a notification, as asked (1 "Sem Rat" ... 4 "Outros"; 0 the question was closed).
struct NovaExtra {
    Extra tipo = Extra::Ligar;
    int idTecnico = 0, idAnotado = 0;
    QDate data = {};
    QTime hora = {};
    QString texto = {};
    int tipoNotificacao = 0;
};
// Writes the entry with its prefix and status; returns its id.
int GravaExtra(const NovaExtra& e, const QDate& hoje, const QTime& agora);
// The prefix a kind puts before the text ("Ligar: ", ..., "* SEM RAT: " ...).
QString PrefixoExtra(Extra tipo, int tipoNotificacao);

// --- the service-report conference ------------------------------------------------------------
// Situation: "P", "A", "C" or empty for every entry of a technician; the period is on DATA
// ("Emissão") or DTSTATUS ("Conclusão"), not used for pending entries; conferencia: 0 checked,
// 1 unchecked, 2 all; `extras`: only the extra entries and notifications.
struct FiltroConferencia {
    int tecnico = 0;
    QString situacao = {};
    bool porConclusao = true;
    QDate de = {}, ate = {};
    int conferencia = 2;
    bool somenteVisita = false;
    bool extras = false;
};
struct LinhaConferencia {
    Entrada e;
    QString conferido, obs;
};
QList<LinhaConferencia> Conferencia(const FiltroConferencia& f);
// "C" (the paper report was handed in) and back to "N".
void AlternaConferido(int idAgendamento);
// A notification of kind `tipo` (1 to 4 mark it as one) against a technician, its text as typed.
int GravaNotificacao(int tipo, int idTecnico, int idAnotado, const QDate& data, const QTime& hora, const QString& texto, const QDate& hoje,
                     const QTime& agora);
// The text a notification of this kind (1 "Sem Rat" ... 4 "Outros"; 0 closed) starts with, about
// the report of the entry `idAgendamento`.
QString InicioNotificacao(int tipo, int idAgendamento);

} // namespace Agenda
