#pragma once
// "Clube do Óleo": the services scheduled for a period and, for the one selected, the messaging
// link that offers the customer a reminder.

#include <QDialog>

class DataSet;
class DBGrid;
class QDateEdit;
class QPushButton;

class TformClubeDoOleo : public QDialog {
    Q_OBJECT
public:
    explicit TformClubeDoOleo(QWidget* owner = nullptr);

    QDateEdit *edtDtInicio, *edtDtFim;
    QPushButton *sbFiltra, *spEnviarWhatsApp;
    DBGrid* dbGridAgendamentoServicos;
    DataSet* cdsENS_SERVICO_AGENDADO;

    void sbFiltraClick();
    void spEnviarWhatsAppClick();
};
