#pragma once
// "Selecione o Tipo do Cadastro": the person type of a new record ("Física" or "Jurídica"), then
// the register opened for it.

#include <QDialog>

class QRadioButton;
class QPushButton;

class TformCliForEscolheTipo : public QDialog {
    Q_OBJECT
public:
    // `tipo` is the register kind ("C" or "F").
    TformCliForEscolheTipo(QWidget* parent, const QString& tipo);

    QRadioButton *rbFisica, *rbJuridica;
    QPushButton *btnConfirma, *btnCancelar;

    void btnConfirmaClick();

private:
    QString m_tipo;
};
