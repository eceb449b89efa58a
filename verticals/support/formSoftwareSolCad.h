#pragma once
// "Solicitação": one service request of a customer, registered, concluded, installed, rejected or
// deleted, and scheduled in the technicians' agenda when saved. Shows the customer's contracted
// software and overdue debt (information only).

#include "verticals/support/Solicitacoes.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TformSoftwareSolCad : public QDialog {
    Q_OBJECT
public:
    // `idSolicitacao` 0 or less: a new request; `idTecnico`: the technician handed over (the
    // agenda's logged technician); `idChamada`: the call-logger entry the request answers.
    TformSoftwareSolCad(QWidget* owner, int idSolicitacao, int idTecnico = 0, int idChamada = 0);

    // The request shown last (for the opener to position its list).
    int IdAtual() const { return m_s.id; }

    QGroupBox* gbDados;
    QLineEdit *edtCliente, *edtSolicitante, *edtDtSolicitacao, *edtDtPrevisao, *edtDtConclusao, *edtDtInstalacao;
    QComboBox *cbAnotado, *cbTecnico;
    QPlainTextEdit *mmObs, *mmConclusao;
    QLabel *lblConclusao, *lblObsConclusao, *lblSituacao, *lblDebito;
    QButtonGroup* grpSetor;
    QRadioButton *rbDesenvolvimento, *rbSoftware, *rbHardware;
    QPushButton *btnAlterar, *btnSalvar, *btnCancelar, *btnConcluir, *btnInstalar, *btnRejeitar, *btnNovo, *btnExcluir, *btnFechar;
    // The record navigator over the requests this window has shown: first, previous, next, last.
    QPushButton *navPrimeiro, *navAnterior, *navProximo, *navUltimo;

    // New request: asks the sector; false when the question was closed. With `outra` the customer,
    // technicians and requester of the request shown are kept.
    bool Novo(bool outra = false);
    void Salvar();
    void Cancelar();
    void Concluir();
    void Instalar();
    void Rejeitar();
    void Excluir();
    // Leaving the customer's name; false when the focus must stay in it.
    bool ClienteExit();

private:
    void mostra();
    void leTela();
    void edita(bool sim);
    void mostraCliente();
    bool passo(const std::function<void()>& f);
    // The scheduling panel: false when cancelled.
    bool agenda(const Solicitacoes::Agendamento& proposto);
    void grava();
    // Shows the request at position `i` of those the window has shown.
    void navega(int i);
    void atualizaNavegador();

    Solicitacoes::Solicitacao m_s;
    int m_tecnicoRepassado;
    int m_chamada;
    bool m_editando = false;
    bool m_concluindo = false;
    QString m_clienteLembrado;
    QList<int> m_mostradas;   // the requests shown, in the order they came: the navigator's rows
};
