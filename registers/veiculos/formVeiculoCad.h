#pragma once
// "Cadastro de Veículos": one vehicle of the customer open in the register (dmCLF->cdsBuscaVeiculo),
// written with the customer when the register saves.

#include <QDialog>

class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class QPushButton;

class TformVeiculoCad : public QDialog {
    Q_OBJECT
public:
    // `idVeiculo` 0 = a new vehicle.
    TformVeiculoCad(QWidget* parent, int idCliFor, int idVeiculo);
    ~TformVeiculoCad() override;

    DBEdit *dbePlaca, *dbeAno, *dbeAnoModelo, *dbeMediaKm, *dbeKmAtual, *dbeChassi, *dbeRenavam, *dbeFinanciado;
    DBLookupComboBox *dblModelo, *dblCombustivel, *dblCor, *dblMotor, *dblCidade, *dblCategoria;
    DBCheckBox* chkAtivo;
    QPushButton *btnSalvar, *btnCancelar;

    // False when the plate or the model is missing.
    bool btnSalvarClick();
    void btnCancelarClick();

private:
    void novoVeiculo();
    bool m_novo = false;
    int m_idCliFor = 0;
};
