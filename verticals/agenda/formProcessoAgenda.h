#pragma once
// "Agendamentos": the process agenda. The month and five-day grids of an agenda's slots; the
// processes of the event sales booked into free slots, re-booked, cancelled back to the
// unscheduled list and concluded; free-standing appointments; and the lists of unscheduled,
// scheduled and concluded processes and of free and cancelled appointments.

#include <QDate>
#include <QTime>
#include <QDialog>

#include <optional>
#include <utility>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class TformProcessoAgenda : public QDialog {
    Q_OBJECT
public:
    explicit TformProcessoAgenda(QWidget* owner = nullptr);

    QTabWidget* pgAgenda;
    // "Agenda"
    QComboBox* cbAgenda;
    QComboBox* cbMes;
    QSpinBox* spAno;
    QPushButton *btnMesAnterior, *btnMesSeguinte, *btnAnoAnterior, *btnAnoSeguinte, *btnVolta5, *btnAvanca5;
    QLabel* lblHoje;
    QTableWidget* dbgMes;
    QTableWidget* dbgDias;
    QPushButton *btnCancelarAgendamento, *btnDetalhar, *btnAlterar, *btnAgendar, *btnCancelaFiltro;
    QPlainTextEdit* mmObservacao;
    // the booking panel (process or free appointment)
    QGroupBox* gbAgendar;
    QLabel* lblAgendarPara;
    QLineEdit *edtData, *edtHora, *edtTipoEvento, *edtEvento, *edtProcedimento, *edtCompromisso;
    QPlainTextEdit* mmDetalhe;
    QPushButton *btnConfirma, *btnCancela;
    // process tabs: shared filters
    QComboBox *cbTipoEvento, *cbProcedimento;
    QLineEdit *edtFiltroEvento, *edtFiltroObservacao, *edtFiltroCliente;
    QDateEdit *dtFiltroInicial, *dtFiltroFinal;
    QComboBox* cbColunaData;
    QTableWidget *dbgSemAgenda, *dbgAgendados, *dbgConcluidos, *dbgAvulsos, *dbgCancelados;
    QPushButton *btnAgendarProcesso, *btnCancelarProcesso, *btnConcluir;
    // "Posicionar no dia ..." of the scheduled and free-appointment tabs
    QPushButton *btnPosicionarEvento, *btnPosicionarAgendamento, *btnPosicionarAvulso;
    // the unscheduled process's observation
    QLineEdit* edtObsProcesso;
    QPushButton *btnAlterarObservacao, *btnSalvarObservacao, *btnCancelarObservacao;

    // The day grid from this day (the month shown follows).
    void mostraDia(const QDate& dia);
    QDate diaSelecionado() const { return m_dia; }
    // Shows the agenda on that day with the slot of that time current (agenda 0: the one shown).
    void posiciona(int codAgenda, const QDate& dia, const QTime& hora);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool direito(QPushButton* b);
    void montaMes();
    void montaDias();
    std::optional<std::pair<QDate, QTime>> horarioAtual(bool* livre = nullptr) const;
    void agendarNaGrade();
    void abrePainel(const QDate& d, const QTime& h, int idAgendamento, bool soLeitura);
    void confirma();
    void entraModoAgendamento(int idProcedimento);
    void saiModoAgendamento();
    void cancelarNaGrade();
    void cancelarProcesso();
    void concluir();
    void listaProcessos();
    void listaAvulsos();
    void listaCancelados();
    void posicionaProcesso(bool noEvento);
    void editaObservacao(bool editar);
    QTableWidget* gradeDaAba() const;
    int m_codAgenda = 0;
    QDate m_dia;
    int m_processo = 0;       // the process being booked (scheduling mode)
    int m_substituido = 0;    // the appointment being changed
};

// "Agendamento": the reason of a cancellation ("CANC") or the observation of a conclusion
// ("CONC"); the text when confirmed.
std::optional<QString> PerguntaProcessoAuxiliar(QWidget* dono, const QString& modo, const QString& data, const QString& hora,
                                                const QString& compromisso);
