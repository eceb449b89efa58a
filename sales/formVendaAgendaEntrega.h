#pragma once
// "Agendamento de Entrega/Montagem" of a sale: its products, whether the customer took each, the
// delivery and assembly dates and the fitter, edited row by row.

#include "sales/AgendamentoEntrega.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformVendaAgendaEntrega : public QDialog {
    Q_OBJECT
public:
    TformVendaAgendaEntrega(QWidget* owner, int idMovimento);

    QTableWidget* dbgAgendamento;
    QLabel* lblMercadoria;
    QComboBox* cbMontador;         // "Funcionário montador"
    QCheckBox* chkClienteLevou;
    QLineEdit *eEntrega, *eMontagem;
    QPushButton *btnSalvar, *btnFechar;

    void Salvar();

private:
    void mostra();
    void escolhe(int linha);
    int m_idMovimento;
    QList<AgendamentoEntrega> m_linhas;
    int m_atual = -1;
};
