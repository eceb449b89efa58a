#pragma once
// "Veículos": the customer's active vehicles, prepared by the caller in a dataset (the rows of
// VW_CLIFORVEICULO of one customer, by plate), to pick the one the note is for. "&Confirmar"
// leaves the chosen row current; "&Cancelar" leaves the list past its last row (Eof), which the
// caller reads as no choice.

#include <QDialog>

class DataSet;
class DBGrid;
class QPushButton;

class TformVendaEscolheVeiculo : public QDialog {
    Q_OBJECT
public:
    TformVendaEscolheVeiculo(QWidget* owner, DataSet* veiculos);
    DBGrid* dbgVeiculos;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    void reject() override;

private:
    DataSet* m_veiculos;
};
