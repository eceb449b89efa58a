#pragma once
// "Cadastro de Fabricantes": the manufacturers' register.

#include <QDialog>

class DBEdit;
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
