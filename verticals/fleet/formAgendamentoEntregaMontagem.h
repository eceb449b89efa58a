#pragma once
// "Agendamento de Entrega/Montagem": the list of the deliveries or assemblies scheduled for a date
// range, of one fitter when chosen.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

class TformAgendamentoEntregaMontagem : public QDialog {
    Q_OBJECT
public:
    explicit TformAgendamentoEntregaMontagem(QWidget* owner = nullptr);

    QRadioButton *rbEntrega, *rbMontagem;
    QComboBox* cbMontador;
    QDateEdit *dtInicial, *dtFinal;
    QPushButton* btnImprimir;

private:
    void imprime();
};
