#pragma once
// "Conferência Rat": the office ticks off the paper service reports the technicians hand in,
// justifies notifications and notes new notifications against a technician.

#include "verticals/support/Agenda.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TformSoftwareConfRat : public QDialog {
    Q_OBJECT
public:
    explicit TformSoftwareConfRat(QWidget* owner = nullptr);

    QComboBox *cbTecnico, *cbTipoData, *cbConferencia;
    QRadioButton *rbPendente, *rbConcluida, *rbCancelado, *rbTodos;
    QLineEdit *edtDtInicial, *edtDtFinal;
    QCheckBox *chkVisita, *chkExtras;
    QTableWidget* dbgConferencia;
    QPlainTextEdit* mmObs;
    QPushButton *btnPesquisar, *btnConferido, *btnJustificar, *btnNotificacao, *btnCancelaFiltro, *btnFechar;

    void Pesquisa();
    void Conferido();
    void Justificar();
    void Notificacao();

private:
    const Agenda::LinhaConferencia* atual() const;
    QList<Agenda::LinhaConferencia> m_linhas;
};
