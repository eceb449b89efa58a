#pragma once
// "SpedPisCofins": the EFD-Contribuições file. Block 0 from the database, blocks A and C with the
// company and the period's model-55 notes, the sample items and blocks M and P; "Gerar TXT" writes
// the file of the period. Opened from the Sintegra window.

#include "fiscal/files/sped/FisSPEDPisCofins.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmSPEDPisCofins : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSPEDPisCofins(QWidget* parent = nullptr);
    ~TFrmSPEDPisCofins() override;

    Sped::EPC::TFisSPEDPisCofins FisSPEDPisCofins1;

    QLineEdit *edtFile, *edBufLinhas;
    QComboBox* cbEstado;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPlainTextEdit *memoError, *memoTXT;
    QPushButton *btnB_0, *btnB_A, *btnB_C, *btnB_D, *btnB_F, *btnB_M, *btnB_P, *btnB_1, *btnVariosBlocos, *btnTXT, *btnError,
        *btnGravarBloco9;

private:
    void gravaArquivo(bool reabilitaP);
    QString m_cnpj;   // the company's CNPJ as block 0 read it
};
