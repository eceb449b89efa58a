#pragma once
// "Emitir Contrato": a contract model (a letter model) chosen and printed filled in with the
// customer's data, through the letter text window. The customer register opens it from its print
// button in photography businesses.

#include <QDialog>

class DBLookupComboBox;
class QPushButton;

class TformVendaContrato : public QDialog {
    Q_OBJECT
public:
    TformVendaContrato(QWidget* parent, int idCliFor);

    DBLookupComboBox* dblCarta;
    QPushButton *btnCarta, *btnImpContrato, *btnFechar;

    void btnCartaClick();
    void btnImpContratoClick();
    // The letter chosen when the box opens (none when the code is not a letter).
    void Preseleciona(int codCarta);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_idCliFor;
};
