#pragma once
// "Resumo CFOP" (the items of a period summed per CFOP) and "Relatório de Notas por Cliente"
// (entries, exits and balance per customer).

#include <QDialog>

class DataSet;
class DBGrid;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;

class TformResumoCFOP : public QDialog {
    Q_OBJECT
public:
    explicit TformResumoCFOP(QWidget* parent = nullptr);
    QDateEdit *dtpDatai, *dtpDataf;
    QComboBox* cbData;
    QPushButton *btnFiltrar, *btnImprimir;
    DBGrid* dbGridResumo;
    DataSet* cdsResumoCFOP;
    void btnFiltrarClick();
    void btnImprimirClick();
};

class TformEstoqueRelCliente : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueRelCliente(QWidget* parent = nullptr);
    QDateEdit *dtpDatai, *dtpDataf;
    QPushButton *btnImpMatricial, *btnFechar;
    QPlainTextEdit* meProc;
    DataSet* cdsRel;
    void btnImpMatricialClick();
};
