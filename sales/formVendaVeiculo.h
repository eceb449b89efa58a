#pragma once
// The service order's notebook on the sale note window's main page: the walk-in vehicle of a
// workshop's order (page 0) or the equipment of a technical assistance order (page 1), bound to
// the note's companion rows. The window shows it on a service note as the business asks
// (`mostra`) and tells it when the note enters or leaves edit; its list boxes report their keys to
// the window (F10 presses their register button, Delete clears them).

#include <QList>
#include <QStackedWidget>

class DataSet;
class DBLookupComboBox;
class QPushButton;
class TformVendaCadastro;

class TpcServicoNota : public QStackedWidget {
public:
    // `cidades` is the window's list of cities, shared with the plate's city.
    TpcServicoNota(QWidget* dono, TformVendaCadastro* janela, DataSet* cidades);

    DBLookupComboBox* dblVeiculo;          // model
    DBLookupComboBox* dblMarca;            // the model's brand
    DBLookupComboBox* dblCor;
    DBLookupComboBox* dblMotor;
    DBLookupComboBox* dblFuncionamento;    // operation type (CODCARBURACAO)
    DBLookupComboBox* dblCombustivel;
    DBLookupComboBox* dblCidPlaca;
    QPushButton* sbCidadeVeiculo;
    // The equipment page: type and model with their registers.
    DBLookupComboBox* dblEquip;
    DBLookupComboBox* dblModeloEquip;
    QPushButton* sbEquipamento;
    QPushButton* sbModeloEquipamento;

    // Shown on a service note only, on the page its business keeps (a vehicle workshop, technical
    // assistance; none where measurements are kept); hidden otherwise.
    void mostra(bool servico);
    // The boxes are typed only while the note is in edit; the equipment's texts stay readable.
    void habilita(bool editando);
    // The boxes of the page not shown are left out of the required-field check (Tag -10).
    void marcaNaoExigidos(bool servico);

private:
    void montaVeiculo(DataSet* cidades);
    void montaEquipamento();

    TformVendaCadastro* m_janela;
    QList<QWidget*> m_camposVeiculo;
    QList<QWidget*> m_camposEquipamento;
};
