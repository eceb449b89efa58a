#pragma once
// The customers' service requests (SFT_SOLICITACAO): reading and writing one, the checks of the
// register's save, and a request saved without technician, which waits in the agenda's
// call-logger column.

#include "platform/report/Definicao.h"
#include "verticals/support/ParcelaServico.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace Solicitacoes {

using Recusa = ParcelaServico::Recusa;

struct Solicitacao {
    int id = 0;          // 0: not yet written
    int idCliFor = 0, idFuncionario = 0, idTecnico = 0, idAgendamento = 0;
    QDate dtSolicitacao, dtPrevisao, dtLancamento, dtConclusao, dtInstalacao;
    QTime hrLancamento, hrConclusao, hrInstalacao;
    QString solicitante, obs, obsConclusao;
    QString situacao = QStringLiteral("P");   // P, C, I, R, E
    QString tipo;                              // D, S, H, N
};

Solicitacao Le(int id);
// A new request of the sector: pending, entered and asked for today.
Solicitacao Nova(const QString& tipo, const QDate& hoje, const QTime& agora);

// The save's checks: the requester, a description of 15 characters at least, the sector.
void Valida(const Solicitacao& s);
// Writes the request (a new one takes the next ID_SOLICITACAO) and returns its id.
int Grava(Solicitacao& s);

// A request saved without technician: a pending call-logger entry now and a new request of
// software support for the same customer, noted by the staff member of SF_FUN_AUTOMATICO, with the
// requester and description typed, linked to it; the edited request is left as it is in the
// database. One transaction; returns the new request.
Solicitacao RegistraNoRemora(const Solicitacao& digitada, const QDate& hoje, const QTime& agora);

// The agenda entry a saved request is scheduled in: technician, noted by, date, hour and text.
struct Agendamento {
    int idTecnico = 0, idAnotado = 0;
    QDate data = {};
    QTime hora = {};
    QString detalhamento = {};
};
// Writes the pending entry, links the request to it and, when the request was opened for an
// unidentified call of the call logger (`idChamada`, an entry whose text begins "Chamada"), keeps
// the caller's number as a phone of the request's customer and deletes the call. One transaction.
// "Informe um técnico para o agendamento" without technician. Returns the entry.
int Agenda(Solicitacao& s, const Agendamento& a, int idChamada, const QDate& hoje, const QTime& agora);
// The pending entry launched today with this text ("Atualizar: ..." of a concluded development),
// 0 when none.
int EntradaDeHoje(const QString& texto, const QDate& hoje);

// --- the request list -------------------------------------------------------------------------
enum class Campo { AnotadoPor, Conclusao, NomeFantasia, RazaoSocial, Solicitante, Solicitacao, NumeroRat };
enum class Criterio { ComeceCom, Contenha, IgualA, QualquerTermo, TodosOsTermos };
enum class Periodo { Nenhum, Solicitacao, Conclusao, Previsao, Instalacao, Lancamento };

// A search of the request list. `agendamento`: -1 nothing (the list opened from the menu), above 0
// every request of that agenda entry whatever its state (from the agenda, or a search by RAT
// number), 0 the state, technician and text given.
struct Busca {
    int agendamento = 0;
    QString estado = QStringLiteral("P");
    int tecnico = 0;
    Campo campo = Campo::NomeFantasia;
    Criterio criterio = Criterio::ComeceCom;
    QString texto = {}, exclusao = {};
    Periodo periodo = Periodo::Nenhum;
    QDate de = {}, ate = {};
    // The list's column the rows are ordered by (its position in the grid); -1: by customer name.
    int ordem = -1;
};

struct Linha {
    int id = 0, idCliFor = 0, idAgendamento = 0;
    QString nomeCliente, nomeFantasia, solicitante, funcionario, tecnico, obs, obsConclusao, executou, atendimento, situacao;
    QDate dtSolicitacao, dtPrevisao, dtConclusao, dtLancamento, dtStatus;
    QTime hrStatus;
};
// The requests found, by customer name or by the column asked. A RAT-number search whose text holds no digit searches by
// state alone. Every value typed is bound, never written into the statement.
QList<Linha> Pesquisa(const Busca& b);

// "Relatório das Solicitações": the requests listed, grouped by customer (trade name), with the
// conclusion under each description.
Relatorio::Definicao DefinicaoRelacao(const QList<Linha>& linhas);

// The preventive-maintenance text printed on preventive service reports (kept in request 0).
QString TextoPreventiva();
void GravaTextoPreventiva(const QString& texto);

} // namespace Solicitacoes
