#pragma once
// "Dados Adicionais": the vehicle plate, RENAVAM and city of a goods line (a requisition line or a
// sale note's item), with the earlier sales of the plate shown when it was sold before.

#include "sales/PecasRequisitadas.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformVendaAdicional : public QDialog {
    Q_OBJECT
public:
    // `item`: the line being edited, left out of the plate's earlier sales (0 for a new line).
    TformVendaAdicional(QWidget* owner, const DadosVeiculoItem& dados, int item = 0);
    // What "Confirma" left (the data given when cancelled).
    const DadosVeiculoItem& dados() const { return m_dados; }

    QLineEdit* dbePlaca;
    QLineEdit* dbeRenavam;
    QComboBox* eCid;
    QGroupBox* gbPlaca;
    QTableWidget* dbgPlaca;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void placaDigitada();
    void cidadeDigitada();
    void confirma();

    DadosVeiculoItem m_dados;
    int m_item;
    int m_codCidade;
    QString m_textoCidade;   // the city box's text when it got the focus
};

// The sale note's "additional data" of a line that carries a plate (installed as its hook).
void DadosAdicionaisItemNota(int idMovimento, int idItem);
