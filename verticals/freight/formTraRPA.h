#pragma once
// "Recibo de Pagamento de Autônomo": the filters of the owners' payment receipts and their print.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFormTraRPA : public QDialog {
    Q_OBJECT
public:
    explicit TFormTraRPA(QWidget* owner = nullptr);
    // Called from a freight: the period is the freight's day, the number and the owner are the
    // freight's, the state follows the freight's, both person kinds.
    TFormTraRPA(QWidget* owner, int codFrete);

    QComboBox* cbCliente;
    QLineEdit* dtInicial;
    QLineEdit* dtFinal;
    QLineEdit* dtRecibo;
    QComboBox* cbVias;
    QLineEdit* edtNumeroFrete;
    QComboBox* cbPessoa;
    QComboBox* cbSituacao;
    QPushButton* btnImprimir;
    QPushButton* btnFechar;

    void Imprime();
};
