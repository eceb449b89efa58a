#pragma once
// "Cadastro de Endereços": one address of the customer open in the register (dmCLF->cdsEndCliFor),
// left posted (Salvar) or cancelled. The street is picked from the street list.

#include <QDialog>

class DBEdit;
class DBLookupComboBox;
class QCheckBox;
class QPushButton;

class TformCliForCadEndereco : public QDialog {
    Q_OBJECT
public:
    // `codigo` the CODCLIFORENDERECO to change (0 = new), the address type and the principal flag.
    TformCliForCadEndereco(QWidget* parent, int codigo, int codTipo, bool principal, const QString& legenda);
    ~TformCliForCadEndereco() override;

    DBEdit *dbeLogradouro, *dbeNumero, *dbeComplemento, *dbeCEP;
    DBLookupComboBox *dblTipo, *dblBairro, *dblCidade;
    QPushButton *btnRua, *btnSalvar, *btnCancelar, *btnTipo, *btnBairro, *btnCidade;

    // Opens the street list as a picker and takes what it hands back.
    void btnRuaClick();
    // The small buttons: the lookup register as a picker; the chosen key goes into the address.
    void btnTipoClick();
    void btnBairroClick();
    void btnCidadeClick();
    void btnSalvarClick();
    void btnCancelarClick();

private:
    bool m_gravou = false;
};
