#pragma once
// "Conversão faturamento SOC": reads the outside occupational-health system's billing export into
// this workstation's staging rows, shows them per customer with their lines, and generates the
// month's receivables from the chosen customer to the end of the list.

#include "verticals/occupational/ConversaoFaturamento.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TformMedTrabConversaoSOC : public QDialog {
    Q_OBJECT
public:
    explicit TformMedTrabConversaoSOC(QWidget* owner = nullptr);

    QLineEdit* edtArquivo;
    QPushButton *btnArquivo, *btnLer, *btnGerar;
    QPlainTextEdit* mmResultado;
    QTableWidget *dbgProcessamento, *dbgDetalhamento;
    QDateEdit* dtEmissao;
    QComboBox* cbMes;
    QSpinBox* speAno;

    void lerArquivo();
    void gerarContas();

private:
    void mostraTotais();
    void mostraDetalhe();
    QList<ConversaoFaturamento::TotalSoc> m_totais;
};
