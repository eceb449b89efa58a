#pragma once
// "Fabricação": records the production of a quantity of the register's product (a movement of
// TIPO "6": the product's line adds the quantity, each component's line takes what it consumed),
// or lists past productions between two dates, where one can be withdrawn.

#include "platform/data/DataSet.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QSpinBox;

class TformEstoqueFabricar : public QDialog {
    Q_OBJECT
public:
    // modo 1: production of `idMercadoria`; any other: the list of productions.
    TformEstoqueFabricar(QWidget* parent, int modo, int idMercadoria = 0);

    QGroupBox* grpProducao = nullptr;
    QComboBox *dblProdutivo = nullptr, *dblGrade = nullptr;
    QSpinBox* edtQte = nullptr;
    QDateEdit *edtDataFabricacao = nullptr, *edtDTI = nullptr, *edtDTF = nullptr;
    QPushButton *btnFabricar = nullptr, *btnCancelar = nullptr, *btnFiltrar = nullptr, *btnExcluir = nullptr;
    QGroupBox* grpConsulta = nullptr;
    DBGrid* dbgFabricacao = nullptr;
    DataSet* cdsFabricacao = nullptr;

    bool btnFabricarClick();
    void btnFiltrarClick();
    void Excluir1Click();

private:
    int m_idMercadoria;
    int m_autorizou;
};
