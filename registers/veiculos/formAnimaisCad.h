#pragma once
// "Cadastro de Animais": one animal of the customer open in the register (dmCLF->cdsAnimal),
// written with the customer when the register saves; a new animal leaves cdsAnimal's Tag at 99.

#include <QDialog>

class DBEdit;
class DBLookupComboBox;
class QPushButton;

class TformAnimaisCad : public QDialog {
    Q_OBJECT
public:
    TformAnimaisCad(QWidget* parent, int idCliFor, int idAnimal);
    ~TformAnimaisCad() override;

    DBEdit *dbeNome, *dbeDtNascimento, *dbeDtProxTosa, *dbeDtProxBanho;
    DBLookupComboBox *dblRaca, *dblPelagem;
    QPushButton *btnSalvar, *btnCancelar;

    bool btnSalvarClick();
    void btnCancelarClick();

private:
    bool m_novo = false;
};
