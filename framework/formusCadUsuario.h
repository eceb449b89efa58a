#pragma once
// The users' register: login, name, profile, password (stored hashed) and active flag.

#include <QDialog>

class QTableWidget;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QPushButton;

class TformusCadUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TformusCadUsuario(QWidget* parent = nullptr);

    QTableWidget* grdUsuarios = nullptr;
    QLineEdit* edtApelido = nullptr;
    QLineEdit* edtNome = nullptr;
    QComboBox* cbPerfil = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLineEdit* edtConfirma = nullptr;
    QCheckBox* chkAtivo = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnSalvar = nullptr;

    void btnNovoClick();
    // Saves the user on screen; false (with a message) when something is missing or wrong.
    bool btnSalvarClick();
    void Seleciona(int idFuncionario);

private:
    void carregaPerfis();
    void carregaUsuarios();
    int m_id = 0;
};
