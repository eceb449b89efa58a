#pragma once
// "Dados do Endereço": one street of the street register (dmCLF->cdsEnderecoCad).

#include <QDialog>

class DBEdit;
class DBLookupComboBox;
class QLineEdit;
class QPushButton;

class TFormCadLogradouro : public QDialog {
    Q_OBJECT
public:
    // `codigo` 0 = a new street, which takes the city of `codCidade` (the street under the list's cursor).
    TFormCadLogradouro(QWidget* parent, int codigo, int codCidade);
    ~TFormCadLogradouro() override;

    DBEdit *dbeCodigo, *dbeLogradouro, *dbeCEP;
    DBLookupComboBox *dblTipo, *dblBairro, *dblCidade;
    QLineEdit* edtEstado;
    QPushButton *btnSalvar, *btnCancelar;

    // False (with the message) when a field is missing.
    bool btnSalvarClick();
    void btnCancelarClick();
};
