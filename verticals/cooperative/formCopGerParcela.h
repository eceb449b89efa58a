#pragma once
// "Gerar Mensalidades": the month's fee candidates filtered by month, member and adhesion date,
// and the generation of one receivable per member.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TformCopGerParcela : public QDialog {
    Q_OBJECT
public:
    explicit TformCopGerParcela(QWidget* owner = nullptr);

    QLineEdit* edtMesAno;
    QComboBox* cbCliente;
    QLineEdit *edtInstrucao1, *edtInstrucao2;
    QDateEdit* dtAdesao;
    QPushButton *btnFiltrar, *btnGerar, *btnFechar;
    QTableWidget* grdCandidatos;
    QLabel* lblStatus;
    QProgressBar* pbProgresso;

    void btnFiltrarClick();
    void btnGerarClick();
};
