#pragma once
// "Reprocessamento ECF": the cancellations of a period in the front end's database marked to be
// captured again, then captured by a pass of the automatic capture. Also the panel a capture pass
// shows while it runs ("Captura Cupom Fiscal").

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class TformEstoqueReprocessaECF : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueReprocessaECF(QWidget* parent = nullptr);
    QDateEdit *dtpDatai, *dtpDataf;
    QPushButton* btnVerificar;
    void btnVerificarClick();
};

// One capture pass with its progress panel; a refusal is shown and ends the pass.
void PassadaDeCaptura(QWidget* pai);
