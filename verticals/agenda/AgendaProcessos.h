#pragma once
// The process agenda: the slots an agenda's office hours give for a day, the appointments booked in
// them (PRO_AGENDAMENTO: "A" active, "C" cancelled, "R" replaced by a new booking), the processes
// of the event sales (PRO_PROCEDIMENTO) booked, cancelled back to unscheduled and concluded, and
// the lists of the window's tabs. A slot holds one active appointment: a booking never overwrites
// another, also when two workstations book the same slot at once.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <stdexcept>

namespace AgendaProcessos {

class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

struct Agenda {
    int codigo = 0;
    QString nome;
    QTime semanaIni, semanaFim, sabadoIni, sabadoFim, domingoIni, domingoFim;
    QTime intervalo;   // length of one slot
};
QList<Agenda> Agendas();   // by name
std::optional<Agenda> AgendaPorCodigo(int codigo);

// The slot times of a day: from the day's opening (Monday to Friday, Saturday or Sunday hours)
// every interval while not later than the closing plus 0.01 day, at most 70; none when the day
// has no office hours or the agenda no interval.
QList<QTime> Horarios(const Agenda& a, const QDate& dia);

struct Agendamento {
    int id = 0;
    int codAgenda = 0;
    int idProcedimento = 0;
    QDate data;
    QTime hora;
    QString detalhamento, observacao, status;
    QDate mudouStatus;
    int idMudouStatus = 0;
    QString motivo, responsavel;   // the reason and the nickname of who changed the status
};
std::optional<Agendamento> AtivoNoHorario(int codAgenda, const QDate& data, const QTime& hora);
std::optional<Agendamento> AgendamentoPorId(int id);
// The process's active appointment, on whichever agenda it was booked.
std::optional<Agendamento> AtivoDoProcesso(int idProcedimento);

// The day grid: five days from `primeiro`; row k holds the k-th slot of each day ("hh:mm", then a
// blank and the commitment when booked), "Sem expediente" in the first row of a day without hours.
struct Grade {
    QList<QDate> dias;
    QStringList titulos;                 // "dd/mm/yyyy" + two blanks + weekday abbreviation
    QList<QStringList> linhas;           // [row][day]
    QList<QStringList> observacoes;      // the booked slot's observation
};
Grade MontaGrade(const Agenda& a, const QDate& primeiro, int dias = 5);
// The weekday abbreviation: "Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sab".
QString DiaAbreviado(const QDate& d);
// A slot text is free when it is the time alone.
inline bool Livre(const QString& textoHorario) { return textoHorario.size() == 5; }

// A booking of a slot, for a process or free-standing, or the re-booking of an appointment.
struct Reserva {
    int codAgenda = 0;
    QDate data;
    QTime hora;
    QString detalhamento;     // the commitment shown in the slot (30 characters)
    QString observacao;
    int idProcedimento = 0;   // the process booked; 0 for a free appointment
    int idSubstituido = 0;    // the appointment being changed: marked "R", its process carried over
    int funcionario = 0;      // who acts (recorded on the replaced appointment), 0 none
};
// Books the slot in one transaction and returns the new appointment's key; the process gets the
// slot's date and time. "Horário já agendado!!!" when the slot holds another active appointment.
int AgendaHorario(const Reserva& r);

// Sets an appointment's status ("C" cancelled or "R" replaced) with the server's date, the acting
// employee (when above 0) and the reason; its process goes back to unscheduled.
void MudaStatus(int idAgendamento, const QString& status, int funcionario, const QString& motivo);
// Cancels the active appointment at the slot ("Não há agendamento neste horário!!!" when none).
void CancelaHorario(int codAgenda, const QDate& data, const QTime& hora, int funcionario, const QString& motivo);
// Concludes a scheduled process on its booked date and time.
void Conclui(int idProcedimento, int funcionario, const QString& observacao);
void AlteraObservacaoProcesso(int idProcedimento, const QString& observacao);

// ---- The tabs' lists -------------------------------------------------------------------------

enum class Aba { SemAgendamento, Agendados, Concluidos };
enum class ColunaData { Evento, Agendamento, Conclusao };
struct FiltroProcessos {
    Aba aba = Aba::SemAgendamento;
    ColunaData coluna = ColunaData::Evento;
    QDate de, ate;
    int codTipoEvento = 0, codProcedimento = 0;
    QString evento, observacao, cliente;   // "contains" tests
};
struct Processo {
    int idProcedimento = 0, idMovimento = 0, codTipoEvento = 0;
    QString tipoEvento, evento, cliente, procedimento, observacao, concluiu, obsConclusao;
    QDate dtEvento, dtAgendamento, dtRealizacao;
    QTime hrEvento, hrAgendamento, hrRealizacao;
};
QList<Processo> Processos(const FiltroProcessos& f);
std::optional<Processo> ProcessoPorId(int idProcedimento);
// The earliest and latest dates of the column among the tab's processes (invalid when none).
QPair<QDate, QDate> Extremos(Aba aba, ColunaData coluna);

QList<Agendamento> Avulsos(const QDate& de, const QDate& ate, const QString& detalhe);
enum class DataCancelamento { Agendamento, Cancelamento };
QList<Agendamento> Cancelados(DataCancelamento coluna, const QDate& de, const QDate& ate, const QString& detalhe);

} // namespace AgendaProcessos
