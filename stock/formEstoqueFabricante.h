/*
 * Declares a Qt dialog that pairs a grid of records with edits and combos for their data, plus
 * buttons to start, store, undo or delete an entry. The widgets are public pointers that start
 * null; btnFechar is the one button without a handler declared here.
 */
#pragma once
// "Cadastro de Fabricantes": the manufacturers' register.

#include <QDialog>

class DBComboBox;
class DBEdit;
class QLabel;
class DBGrid;
class QGroupBox;
class QPushButton;

class TformEstoqueFabricante : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueFabricante(QWidget* parent = nullptr);

    DBGrid* dbgFabricantes = nullptr;
    QGroupBox* gbDados = nullptr;
    DBEdit *dbeNome = nullptr, *dbeNomeFantasia = nullptr, *dbeCNPJ = nullptr, *dbeSite = nullptr, *dbeEmail = nullptr;
    DBComboBox *dblBairro = nullptr, *dblCidade = nullptr;
    QLabel* lblUF = nullptr;
    QPushButton *btnNovo = nullptr, *btnAlterar = nullptr, *btnSalvar = nullptr, *btnCancelar = nullptr,
                *btnExcluir = nullptr, *btnFechar = nullptr;

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

private:
    void ajustaBotoes();
};
