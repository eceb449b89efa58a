#pragma once
// "Solicitações": the service requests searched by state, technician, text and period, the
// service report (RAT) printed for the current row's agenda entry, and the preventive-maintenance
// text of preventive service reports.

#include "verticals/support/Solicitacoes.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

class TformSoftwareSolicitacao : public QDialog {
    Q_OBJECT
public:
    // `agendamento`: -1 opens the list empty (main menu); above 0 the requests of that agenda entry.
    explicit TformSoftwareSolicitacao(QWidget* owner = nullptr, int agendamento = -1);

    QRadioButton* rbPendente;
    QRadioButton* rbConcluida;
    QRadioButton* rbInstalada;
    QRadioButton* rbRejeitada;
    QComboBox* cbTecnico;
    QComboBox* cbCampo;
    QComboBox* cbCriterio;
    QLineEdit* eTexto;
    QLineEdit* eNaoFiltrar;
    QComboBox* cbData;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QPushButton* btnPesquisar;
    QPushButton* btnCancelaFiltro;
    QTableWidget* dbgSolicitacao;
    QPlainTextEdit* mmSolicitacao;
    QPlainTextEdit* mmConclusao;
    QLineEdit* eExecutou;
    QLineEdit* eData;
    QLineEdit* eHora;
    QLineEdit* eAtendimento;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnImprimir;
    QPushButton* btnConfigurar;
    QPushButton* btnFechar;
    QWidget* pnlPreventiva;
    QPlainTextEdit* mmPreventiva;
    QPushButton* btnConfirmaPreventiva;
    QPushButton* btnCancelaPreventiva;

    void Pesquisa();

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostraLinha(int linha);
    void mostraLista(int idAtual);
    // Opens the request register on `id` (0: a new request), then shows the list again positioned on
    // the request the register showed last.
    void abreRegistro(int id);
    void imprime();
    int m_agendamento;
    Solicitacoes::Busca m_busca;
    QList<Solicitacoes::Linha> m_linhas;
};
