#pragma once
// "NF Serviço": the municipal service invoice of a service line of the note (number, issue date and
// remark), written for that line ("Grava") or copied to every service line of the note ("Grava em
// todos"); the service and its value are shown.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TformVendaNFServico : public QDialog {
    Q_OBJECT
public:
    TformVendaNFServico(QWidget* owner, int idMovimento, int idServicoOS);

    QLabel *lblServicoNF, *lblValorNF;
    QLineEdit *dbeNumeroNF, *dbeDtEmissaoNF, *dbeObsNF;
    QPushButton *btnGravaNF, *btnCancelaNF, *btngravatodos;

private:
    void grava(bool todos);
    int m_idMovimento, m_idServicoOS;
};
