#pragma once
// "Agenda Técnica": the pending work of seven technicians, the calls waiting in the call-logger
// column ("Rêmora") and one technician's own list; from here an entry is attended, cancelled,
// reopened, rescheduled or marked, extra entries and notifications are noted, and the entries'
// requests are reached. "Agendamentos Vencidos" lists the overdue entries.

#include "verticals/support/Agenda.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;

// Overdue entries found by the main window and not yet shown (the agenda shows them when opened).
namespace MarcadorVencidos {
bool Pendente();
void Define(bool pendente);
// The main window's check at start-up (software houses): marks when any entry is overdue at the
// server's moment.
void Verifica(const QDateTime& momentoServidor);
} // namespace MarcadorVencidos

class TformSoftwareAgeVencido : public QDialog {
    Q_OBJECT
public:
    TformSoftwareAgeVencido(QWidget* owner, const QDate& hoje, const QTime& agora);
    ~TformSoftwareAgeVencido() override;
    QTableWidget* dbgVencido;
    static bool Aberta();
};

class TformSoftwareAgenda : public QDialog {
    Q_OBJECT
public:
    explicit TformSoftwareAgenda(QWidget* owner = nullptr);
    ~TformSoftwareAgenda() override;

    static constexpr int Tecnicos = 7;
    QTabWidget* pgcAgenda;
    QWidget *tsAgendaA, *tsAgendaB, *tsIndividual;
    QGroupBox* gbRemora;
    QTableWidget* dbgRemora;
    QGroupBox* gbTec[Tecnicos];
    QTableWidget* dbgTec[Tecnicos];
    QTableWidget* dbgIndividual;
    QRadioButton *rbPendente, *rbAtendida, *rbCancelada;
    QLineEdit *edtDtInicial, *edtDtFinal;
    QCheckBox* chkSemData;
    QPushButton *btnFiltrar, *btnLimpaFiltro;
    QPushButton *btnNovo, *btnExtra, *btnSolicitacoes, *btnDetalhamento, *btnStatus, *btnVencido, *btnAtualizar, *btnDadosCliente, *btnFechar;
    QLabel *lblTecLogado, *lblTelefone;
    QMenu *pmStatus, *pmExtra;
    QTimer *timerInicio, *timerRemora;

    int TecnicoLogado() const { return m_tecnico; }
    bool Supervisor() const { return m_supervisor; }
    // The lists again, with the filter on screen.
    void Atualiza();
    // The entry of the current row of the list that last had the focus (nullptr when none).
    const Agenda::Entrada* EntradaAtual() const;

    // The status menu's items on the current entry.
    void MarcaPendente();
    void MarcaCancelado();
    void MarcaAtendido();
    void AlteraAgendamento();
    void VisualizaAgendamento();
    void AgendaIndividual();
    void NovaExtra(Agenda::Extra tipo);
    void AlternaMarca();
    void AbreVencidos();
    void Detalhamento();
    void DadosCliente();
    void Novo();
    void AbreChamada();   // double click in the call-logger column

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void done(int r) override;

private:
    QTableWidget* criaGrade(QWidget* pai, const char* nome, bool individual);
    void preenche(QTableWidget* g, const QList<Agenda::Entrada>& lista, bool remora = false);
    void mudaSituacao();
    void inicio();
    void tickRemora();
    Agenda::Filtro filtro() const;
    bool passo(const std::function<void()>& f);
    // Loads the current entry for an item of the status menu; false when none or refused.
    bool carrega(Agenda::Entrada& e, bool guardaNotificacao);

    int m_tecnico = 0;
    bool m_supervisor = false;
    bool m_estacaoRemora = false;
    bool m_vermelho = false;
    int m_idTecnico[Tecnicos] = {};
    int m_tecnicoIndividual = 0;
    QTableWidget* m_atual = nullptr;
    QHash<QTableWidget*, QList<Agenda::Entrada>> m_linhas;
};
