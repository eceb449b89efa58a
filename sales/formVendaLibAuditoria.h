#pragma once
// "Auditoria de Liberação de Venda": the sales blocked at the counter and released by the credit
// desk in a period of block dates, each with the customer's situation at the block, and the note
// of a release opened for inspection (without "Faturar").

#include <QDialog>

class DataSet;
class DBGrid;
class QDateEdit;
class QPushButton;

class TFormVendaLibAuditoria : public QDialog {
    Q_OBJECT
public:
    explicit TFormVendaLibAuditoria(QWidget* owner = nullptr);
    QDateEdit* dtpInicial;
    QDateEdit* dtpFinal;
    QPushButton* sbFiltra;
    DBGrid* dbgLiberacao;
    QPushButton* btnVisualizar;
    QPushButton* btnImprimir;
    QPushButton* btnFechar;

    void sbFiltraClick();
    void btnVisualizarClick();

private:
    DataSet* m_lista;
};
