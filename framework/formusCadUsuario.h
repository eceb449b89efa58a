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

    // Opened as a picker from another window's lookup button: a double click or Enter on a row
    // chooses it (Escolhido) and closes the register.
    void PreparaEscolha() { m_escolha = true; }
    int Escolhido = 0;

    void btnNovoClick();
    // Saves the user on screen; false (with a message) when something is missing or wrong.
    bool btnSalvarClick();
    void Seleciona(int idFuncionario);

private:
    void carregaPerfis();
    void carregaUsuarios();
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void escolhe(int linha);
    int m_id = 0;
    bool m_escolha = false;
};

// The users' register as a picker (after the main window's right "Cadastro de Usuários"): the
// ID_FUNCIONARIO of the user chosen, 0 when none was.
int EscolheUsuario(QWidget* dono);
